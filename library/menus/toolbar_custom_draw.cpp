// Toolbar custom draw: hostWindowProc's answer to NM_CUSTOMDRAW from our
// toolbars and Office rebars. Buttons are drawn in the themed, Office,
// image-only or the toolbar's own look; separators, dropdown arrows, the
// Office strip behind a toolbar and the rebar grippers are drawn here too,
// and tooltips get their texts. Menu-bar titles are menu_bar_titles.cpp's.
//
// Sections:
//   1. What a notification is about
//   2. Pressed-button shadows
//   3. Strips, grippers and separators
//   4. Button looks
//   5. The notifications
#include "menus_internal.h"

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "core/gdiplus_table.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"
#include "tavlin.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cmath>

namespace tavlin {

namespace {

// ---- 1. What a notification is about --------------------------------------------------------

constexpr BYTE WHOLE_DROPDOWN_STYLE = BTNS_WHOLEDROPDOWN | BTNS_AUTOSIZE;  // 0x90
// readItem compares the whole style byte with these two values, so a dropdown button that carries
// one more style bit, or lacks BTNS_AUTOSIZE, counts as Dropdown::None and is drawn without an
// arrow.
constexpr BYTE SPLIT_DROPDOWN_STYLE = BTNS_DROPDOWN | BTNS_AUTOSIZE;       // 0x18
// Pixels taken from the right end of a split button for its arrow part. A button from 0 to 60 has
// its main part at 0 to 47 and its arrow at 47 to 60.
constexpr int SPLIT_ARROW_WIDTH = 13;
// Compared with the toolbar's own uiStyle, not with the style of the rebar around it.
constexpr int IMAGE_ONLY_STYLE = 0x4000000;

enum class Dropdown { None, Whole, Split };

// The returned pointer stays owned by rebarList and is null for a window that has no entry there.
Rebar* rebarOfWindow(HWND window)
{
    for (const auto& rebar : rebarList)
        if (rebar->window == window)
            return rebar.get();
    return nullptr;
}

ToolBarEx* toolBarOfWindow(HWND window)
{
    for (const auto& toolBar : toolBarList)
        if (toolBar->window == window)
            return toolBar.get();
    return nullptr;
}

// The rebar around the toolbar gives the look; a rebar sending for itself
// gives its own.
int containerStyleOf(HWND sender)
{
    const HWND parent = GetParent(sender);
    // A parent rebar of style 0 does not end the search. The sender is then looked up as a rebar
    // itself, which finds nothing for a toolbar, so the result is 0.
    for (const auto& rebar : rebarList)
        if (rebar->window == parent && rebar->uiStyle != 0)
            return rebar->uiStyle;
    if (const Rebar* rebar = rebarOfWindow(sender))
        return rebar->uiStyle;
    return 0;
}

// The item of one NM_CUSTOMDRAW, with what the looks read of it.
struct Item {
    // Points at the notification's own structure, so an Item must not outlive the handling of that
    // one message.
    NMTBCUSTOMDRAW* draw = nullptr;
    HDC dc = nullptr;
    RECT rect{};
    ToolBarEx* toolBar = nullptr;
    int containerStyle = 0;
    // Owned by toolBarButtonList. The looks read it without a null check, which holds because
    // readItem fails when no entry matches.
    ToolBarExButton* button = nullptr;
    TBBUTTON systemButton{};
    // Position of the button in the toolbar. It also serves as the index into all three image
    // lists, so the lists must be in button order.
    int index = -1;
    Dropdown dropdown = Dropdown::None;
    // The state bits that choose a look: hot 0x40, checked 0x08, and a press
    // (which comes without the hot bit while the toolbar holds the capture)
    // counted as hot and pressed.
    UINT state = 0;
    bool disabled = false;
    // Stays 0 by 0 when the toolbar has no hot image list or the list has no image at this index;
    // the placement then works as if the image took no room.
    SIZE image{};
    std::wstring text;  // as the toolbar holds it, for measuring
};

UINT lookState(UINT itemState)
{
    // A press alone arrives as 0x01 and leaves as 0x41, and a press on a checked button becomes
    // 0x49. The looks compare state with exact values, so other bits such as CDIS_DISABLED must
    // not get through; that one is kept in Item::disabled.
    UINT state = itemState & (CDIS_HOT | CDIS_CHECKED | CDIS_SELECTED);
    if (state & CDIS_SELECTED)
        state |= CDIS_HOT;
    return state;
}

bool hot(const Item& item) { return (item.state & CDIS_HOT) != 0; }
bool pressed(const Item& item) { return (item.state & CDIS_SELECTED) != 0; }
bool checked(const Item& item) { return (item.state & CDIS_CHECKED) != 0; }

// Needs draw and toolBar set beforehand and fills in the rest. On false the item is incomplete and
// must not be drawn from.
bool readItem(Item& item)
{
    const HWND window = item.draw->nmcd.hdr.hwndFrom;
    const UINT_PTR id = item.draw->nmcd.dwItemSpec;
    item.index = static_cast<int>(SendMessageW(window, TB_COMMANDTOINDEX, id, 0));
    if (item.index < 0 ||
        !SendMessageW(window, TB_GETBUTTON, static_cast<WPARAM>(item.index), reinterpret_cast<LPARAM>(&item.systemButton)))
        return false;
    // The value is only compared as an address. The pointer used later comes from the list, so
    // button data that is not one of our records ends in false instead of being read.
    const auto* data = reinterpret_cast<const ToolBarExButton*>(item.systemButton.dwData);
    for (const auto& button : toolBarButtonList)
        if (button.get() == data)
            item.button = button.get();
    if (!item.button)
        return false;
    item.dropdown = item.systemButton.fsStyle == WHOLE_DROPDOWN_STYLE   ? Dropdown::Whole
                    : item.systemButton.fsStyle == SPLIT_DROPDOWN_STYLE ? Dropdown::Split
                                                                        : Dropdown::None;
    item.state = lookState(item.draw->nmcd.uItemState);
    item.disabled = (item.draw->nmcd.uItemState & CDIS_DISABLED) != 0;
    IMAGEINFO info{};
    // The size is taken from the hot list whichever list is drawn later, so the normal and
    // disabled images are placed as if they had the same size.
    if (item.toolBar->hotImages != noImageList && ImageList_GetImageInfo(item.toolBar->hotImages, item.index, &info))
        item.image = {info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top};
    item.text = toolBarButtonText(window, static_cast<int>(id));
    return true;
}

bool isOfficeStyle(int style) { return style == 6 || style == UISTYLE_OFFICE2003 || style == UISTYLE_OFFICE2007; }

// The last argument picks the form of the result: 0 is used as a brush, 2 as a plain colour, and
// 1, in drawOfficeLook, as a shadow colour with alpha. The brushes are not deleted after use here.
HBRUSH officeBrush(int style, int slot) { return reinterpret_cast<HBRUSH>(getOfficeUiColour(style, slot, 0)); }
COLORREF officeColour(int style, int slot) { return static_cast<COLORREF>(getOfficeUiColour(style, slot, 2)); }

void fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    const RECT box{left, top, right, bottom};
    if (brush)
        FillRect(dc, &box, brush);
}

void frame(HDC dc, const RECT& box, HBRUSH brush)
{
    if (brush)
        FrameRect(dc, &box, brush);
}

void drawThemePart(HDC dc, int part, int state, const RECT& box)
{
    // Without the theme function or an open toolbar theme nothing is drawn, and the callers carry
    // on with the image and the text.
    if (uxTheme.DrawThemeBackground && toolbarTheme)
        uxTheme.DrawThemeBackground(toolbarTheme, dc, part, state, &box, nullptr);
}

// A vertical GDI+ gradient between two GDI colours over the box.
void fillVerticalGradient(HDC dc, const RECT& box, COLORREF top, COLORREF bottom)
{
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    // A COLORREF keeps red in its lowest byte while GDI+ wants it above green and blue, with alpha
    // on top: RGB(255, 128, 0) becomes 0xFFFF8000.
    const auto argb = [](COLORREF colour) {
        return 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    };
    // Without GDI+ the box stays unfilled. The Office look still draws its frame, image and text
    // over whatever is there.
    if (!initGdiPlus() || !gdiplus.GdipCreateFromHDC || !gdiplus.GdipCreateLineBrushI || !gdiplus.GdipFillRectangleI)
        return;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gdiplus.GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok || !graphics)
        return;
    // The end must differ from the start, since a line of no length gives the gradient no
    // direction. A box from 10 to 11 would end at 10 and gets 11 instead.
    const Gdiplus::Point start(0, box.top), end(0, std::max(box.bottom - 1, box.top + 1));
    Gdiplus::GpLineGradient* brush = nullptr;
    if (gdiplus.GdipCreateLineBrushI(&start, &end, argb(top), argb(bottom), Gdiplus::WrapModeTileFlipX, &brush) ==
            Gdiplus::Ok &&
        brush) {
        gdiplus.GdipFillRectangleI(graphics, brush, box.left, box.top, box.right - box.left, box.bottom - box.top);
        gdiplus.GdipDeleteBrush(brush);
    }
    gdiplus.GdipDeleteGraphics(graphics);
}

// (a * 135 + b * 121) / 256 per channel: the rounded ends of strips.
COLORREF blendEnd(COLORREF drawn, COLORREF sampled)
{
    // The weights add up to 256, so two equal channels keep their value (200 and 200 give 200),
    // while 255 over 0 gives 134. The result never leaves the byte range.
    const auto channel = [](int a, int b) { return (a * 135 + b * 121) / 256; };
    return RGB(channel(GetRValue(drawn), GetRValue(sampled)), channel(GetGValue(drawn), GetGValue(sampled)),
               channel(GetBValue(drawn), GetBValue(sampled)));
}

// ---- 2. Pressed-button shadows ----------------------------------------------------------------

void destroyEntryWindows(const TitleShadow& entry)
{
    // A slot is null when no shadow was needed on that side, and a window may already be gone. The
    // handles are not cleared, so the callers erase the entry right after this.
    for (HWND shadow : entry.shadows)
        if (shadow && IsWindow(shadow))
            DestroyWindow(shadow);
}

}  // namespace

void removeTitleShadow(HWND toolBar, int left, int top)
{
    // An entry is found by the toolbar and the item's top left corner in client coordinates, the
    // same key makePressedButtonShadows stores. A button that has moved since then no longer
    // matches.
    auto found = std::find_if(titleShadowList.begin(), titleShadowList.end(), [&](const auto& entry) {
        return entry->toolBar == toolBar && entry->left == left && entry->top == top;
    });
    if (found == titleShadowList.end())
        return;
    destroyEntryWindows(**found);
    titleShadowList.erase(found);
}

void destroyTitleShadowsOf(HWND toolBar)
{
    // After an erase the next entry moves into slot i, so the index advances only past entries
    // that are kept.
    for (size_t i = 0; i < titleShadowList.size();) {
        if (titleShadowList[i]->toolBar != toolBar) {
            ++i;
            continue;
        }
        destroyEntryWindows(*titleShadowList[i]);
        titleShadowList.erase(titleShadowList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void makePressedButtonShadows(HWND toolBar, const RECT& item, uint32_t shadowColour)
{
    // Runs before the setting is checked, so repeated drawing of a pressed button does not pile up
    // windows, and old shadows go away even when shadows have been switched off meanwhile.
    removeTitleShadow(toolBar, item.left, item.top);
    // They continue the popup's shadows, which follow the system setting.
    if (!dropShadowEnabled)
        return;
    // Only this copy is turned into screen coordinates. The item itself stays in client
    // coordinates because its corner is the key of the entry.
    RECT screen = item;
    MapWindowPoints(toolBar, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    // Stored with alpha in the top byte and red and blue the other way round.
    const COLORREF colour = RGB((shadowColour >> 16) & 0xFF, (shadowColour >> 8) & 0xFF, shadowColour & 0xFF);
    // For example 0x40112233 gives alpha 64 and the colour RGB(0x11, 0x22, 0x33).
    const int alpha = static_cast<int>(shadowColour >> 24);
    const int width = screen.right - screen.left, height = screen.bottom - screen.top;
    auto entry = std::make_unique<TitleShadow>();
    entry->toolBar = toolBar;
    entry->left = item.left;
    entry->top = item.top;
    // With the popup above, the button's lower edge is free: one shadow runs down the right side
    // from a pixel above the button, and one lies under it, moved 4 pixels to the right.
    if (popupOpensUpward == -1) {
        entry->shadows[0] = createDropShadow(screen.right, screen.top - 1, 5, height + 1, colour, alpha, 4097);
        entry->shadows[1] = createDropShadow(screen.left + 4, screen.bottom, width, 5, colour, alpha, 0);
    } else {
        // With the popup below, the right shadow starts 4 pixels under the button's top. The lower
        // edge gets a shadow only where the popup does not cover it, which the two cases below
        // work out.
        const POINT corner{screen.right, screen.top + 4}, bottomLeft{screen.left, screen.bottom};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // The monitor is chosen by the popup's left edge, not the button's, because a button can
        // reach over the border between two monitors.
        GetMonitorInfoW(MonitorFromPoint({popupScreenLeft, corner.y}, MONITOR_DEFAULTTONEAREST), &monitor);
        int extra = 0;
        if (monitor.rcWork.right < corner.x) {
            // The button sticks out past the work area on the right. With the work area ending at
            // 1920 and the button at 1940, the strip starts at 1920 and is 24 wide, 4 more than
            // the overhang to meet the right shadow.
            entry->shadows[1] = createDropShadow(monitor.rcWork.right, bottomLeft.y,
                                                        corner.x - monitor.rcWork.right + 4, 5, colour, alpha, 2);
            extra = 1;
        } else if (bottomLeft.x < popupScreenLeft) {
            // The popup starts to the right of the button's left edge. With the button at 100 and
            // the popup at 130, the strip runs from 104 for 26 pixels and ends where the popup
            // begins.
            entry->shadows[1] = createDropShadow(bottomLeft.x + 4, bottomLeft.y,
                                                        popupScreenLeft - bottomLeft.x - 4, 5, colour, alpha, 1);
        }
        // The shadow starts 4 pixels down and ends one pixel above the button's bottom, or exactly
        // at the bottom when extra is 1. A button 22 high gets 17 or 18.
        entry->shadows[0] = createDropShadow(corner.x, corner.y, 5, height + extra - 5, colour, alpha, 4097);
    }
    titleShadowList.push_back(std::move(entry));
}

namespace {

// ---- 3. Strips, grippers and separators -----------------------------------------------------

RECT eraseArea(const NMTBCUSTOMDRAW& draw)
{
    RECT area = draw.nmcd.rc;
    // The erase stages come with an empty rectangle.
    if (IsRectEmpty(&area))
        GetClientRect(draw.nmcd.hdr.hwndFrom, &area);
    return area;
}

// The Office strip behind a toolbar of an Office style, its right end rounded.
void drawToolBarStrip(const ToolBarEx& toolBar, const NMTBCUSTOMDRAW& draw)
{
    HDC dc = draw.nmcd.hdc;
    const RECT area = eraseArea(draw);
    // When painting goes to another DC than the recorded one, the recorded pixels are copied over
    // first. The corner samples below must read what lies behind the strip, not what dc happened
    // to hold.
    TrackWin* record = trackRecordOf(toolBar.window);
    if (record && record->clientDC && record->clientDC != dc)
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, record->clientDC, area.left,
               area.top, SRCCOPY);
    SIZE size{};
    SendMessageW(toolBar.window, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    const int width = size.cx + 2, bottom = area.bottom;
    // Both samples have to be taken before the strip is drawn, since it covers these pixels and
    // the rounding puts them back.
    const COLORREF topSample = GetPixel(dc, width - 1, 0), bottomSample = GetPixel(dc, width - 1, bottom - 1);
    const RECT strip{0, 0, width, size.cy};
    drawUiStyleBackground(dc, toolBar.uiStyle, 33, &strip, UIBG_BLITCACHE | UIBG_SAMEHEIGHT);
    if (!isOfficeStyle(toolBar.uiStyle))
        return;
    // The corner pixel is read for the blend before it is overwritten. With a width of 100, the
    // pixel at 99, 0 gets the old background back, and its neighbours at 98, 0 and 99, 1 get the
    // mix of strip and background.
    const COLORREF topBlend = blendEnd(GetPixel(dc, width - 1, 0), topSample);
    SetPixel(dc, width - 1, 0, topSample);
    SetPixel(dc, width - 2, 0, topBlend);
    SetPixel(dc, width - 1, 1, topBlend);
    const COLORREF bottomBlend = blendEnd(GetPixel(dc, width - 1, bottom - 1), bottomSample);
    SetPixel(dc, width - 1, bottom - 1, bottomSample);
    SetPixel(dc, width - 2, bottom - 1, bottomBlend);
    SetPixel(dc, width - 1, bottom - 2, bottomBlend);
}

bool isMenuBarWindow(HWND window)
{
    // The lock is taken here for the search alone; the gripper is drawn before onToolBarCustomDraw
    // takes menuLock for the titles.
    LockGuard guard(menuLock);
    return std::any_of(menuList.begin(), menuList.end(),
                       [&](const auto& record) { return record->barWindow == window && !record->isPopup(); });
}

// A band gripper of an Office rebar: the band end of an Office toolbar's
// strip, then the dots.
void drawOfficeGripper(HWND rebar, HDC dc, RECT rect, int style)
{
    RBHITTESTINFO hit{};
    // The notification does not say which band the gripper belongs to, so a point one pixel inside
    // its corner is hit-tested. With no band there, child stays null and only the dots are drawn.
    hit.pt = {rect.left + 1, rect.top + 1};
    const int band = static_cast<int>(SendMessageW(rebar, RB_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    const HWND child = band >= 0 ? readRebarBand(rebar, band, RBBIM_CHILD).hwndChild : nullptr;
    const ToolBarEx* toolBar = child ? toolBarOfWindow(child) : nullptr;
    if (toolBar && isOfficeStyle(toolBar->uiStyle)) {
        SIZE size{};
        SendMessageW(toolBar->window, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        RECT end = rect;
        // Centres the strip on the gripper's height: a gripper from 0 to 26 and buttons 22 high
        // give 2 to 24. An odd difference rounds up the screen, so 23 high gives 1 to 24.
        end.top = static_cast<int>(std::floor(rect.top + (rect.bottom - rect.top) / 2.0 - size.cy / 2.0));
        end.bottom = end.top + size.cy;
        end.left += 2;
        const int l = end.left, t = end.top, b = end.bottom;
        // Read before the strip covers them; the rounded left end is built from these old pixels
        // and the new ones read after drawing.
        const COLORREF oldTop = GetPixel(dc, l, t), oldNext = GetPixel(dc, l, t + 1), oldBottom = GetPixel(dc, l, b - 1);
        drawUiStyleBackground(dc, toolBar->uiStyle, 33, &end, UIBG_BLITCACHE | UIBG_SAMEHEIGHT);
        const COLORREF newNext = GetPixel(dc, l, t + 1), newBottom = GetPixel(dc, l, b - 2);
        const COLORREF dark = darkenColour(7, newBottom);
        const COLORREF topBlend = blendEnd(newNext, oldNext), bottomBlend = blendEnd(newBottom, oldBottom);
        SetPixel(dc, l, t, oldTop);
        SetPixel(dc, l, t + 1, topBlend);
        SetPixel(dc, l + 1, t, topBlend);
        // The lower corner loses three pixels to the old background where the upper one loses a
        // single pixel, so the bottom is rounded more strongly.
        for (const POINT point : {POINT{l, b - 1}, POINT{l + 1, b - 1}, POINT{l, b - 2}})
            SetPixel(dc, point.x, point.y, oldBottom);
        SetPixel(dc, l, b - 3, bottomBlend);
        SetPixel(dc, l + 1, b - 2, bottomBlend);
        SetPixel(dc, l + 1, b - 3, dark);
    }
    const int height = rect.bottom - rect.top;
    // count is the last index, not the number of dots, because the loop includes it. A height of
    // 26 gives count 3 and start 7, so four dots at 5, 9, 13 and 17 below the top.
    int count = std::min(height / 8, 3);
    int start = rect.top + height / 2 - count * 2;
    // A low menu bar gets three dots. start keeps the value worked out from the old count and
    // moves by one, so at height 26 the dots lie at 6, 10 and 14.
    if (child && isMenuBarWindow(child) && height <= 26) {
        count = 2;
        start += 1;
    }
    const int x = rect.left + (rect.right - rect.left) / 2;
    for (int i = 0; i <= count; ++i) {
        const int y = start + i * 4 - 2;
        // The two squares of 2 by 2 pixels overlap in one pixel. Slot 42 is drawn second and must
        // win there, or the dot would lose a corner.
        fill(dc, x + 1, y + 1, x + 3, y + 3, officeBrush(style, 43));
        fill(dc, x, y, x + 2, y + 2, officeBrush(style, 42));
    }
}

void drawSeparator(const Item& item, bool office)
{
    const RECT& r = item.rect;
    // The separator is two lines of one pixel side by side, the right one set a pixel lower. For
    // an item from 10 to 18 they stand in columns 13 and 14.
    const int mid = r.left + (r.right - r.left) / 2;
    if (office) {
        fill(item.dc, mid - 1, r.top + 5, mid, r.bottom - 6, officeBrush(item.containerStyle, 54));
        fill(item.dc, mid, r.top + 6, mid + 1, r.bottom - 5, officeBrush(item.containerStyle, 55));
    } else if (themesActive) {
        drawThemePart(item.dc, TP_SEPARATOR, 1, r);
    } else {
        fill(item.dc, mid - 1, r.top + 3, mid, r.bottom - 4,
             reinterpret_cast<HBRUSH>(getWhidbeyUiColour(UISTYLE_WHIDBEY, 25)));
        fill(item.dc, mid, r.top + 4, mid + 1, r.bottom - 3, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
}

// ---- 4. Button looks ----------------------------------------------------------------------------

// Where the image and the text go in the themed and Office looks.
struct Placement {
    POINT image{};
    RECT text{};
    int textHeight = 0;
};

Placement placeImageAndText(const Item& item)
{
    // The text is measured with the font selected in the DC, so a MessageFont has to exist before
    // this is called, as in both looks that use it.
    const RECT& r = item.rect;
    RECT measured{};
    DrawTextW(item.dc, item.text.c_str(), static_cast<int>(item.text.size()), &measured, DT_CALCRECT);
    const int textWidth = measured.right - measured.left, textHeight = measured.bottom - measured.top;
    const bool hasText = !item.text.empty();
    Placement place;
    place.textHeight = textHeight;
    // In list style the text stands right of the image and is centred by height. An item 22 high
    // with text 15 high puts the text 3 pixels below the top.
    if (item.toolBar->flags & TBSTYLE_LIST) {
        place.image = {r.left + 3, r.top + 3 + (hasText ? 0 : 1)};
        place.text.left = r.left + item.image.cx;
        place.text.top = r.top + (r.bottom - r.top) / 2 - (textHeight + 2) / 2;
    } else {
        // Image and text are centred as one block with the text below. For an item 40 high, an
        // image of 16 and text of 15, the image starts at 5 and the text at 22.
        place.image.x = static_cast<int>(std::floor(r.left + (r.right - r.left) / 2.0 - item.image.cx / 2.0));
        place.image.y =
            static_cast<int>(std::ceil(r.top + (r.bottom - r.top) / 2.0 - (item.image.cy + textHeight + 2) / 2.0)) + 1;
        place.text.left = r.left;
        place.text.top = place.image.y + item.image.cy + 1;
    }
    place.text.right = r.right;
    if (item.dropdown == Dropdown::Whole) {
        // Moves the image left to make room for the arrow, by 3 pixels without text and by 4 with
        // it.
        place.image.x -= 3 + (hasText ? 1 : 0);
    } else if (item.dropdown == Dropdown::Split) {
        if (!hasText) {
            place.image.x -= 5;
        } else {
            // The image is centred in the width less 11 for the arrow: 51 wide with an image of 16
            // gives 12. This also replaces the x chosen for list style above. The text box moves
            // left by the same 11.
            place.image.x =
                static_cast<int>(std::floor(r.left + (r.right - r.left - 11) / 2.0 - item.image.cx / 2.0));
            place.text.left -= 11;
            place.text.right -= 11;
        }
    }
    place.text.bottom = place.text.top + textHeight;
    // Has to come after the shifts above. Only the left edge moves, to where centred text begins:
    // a box from 0 to 60 with text 30 wide starts at 15 and still ends at 60.
    place.text.left += (place.text.right - place.text.left) / 2 - textWidth / 2;
    return place;
}

// The system's message font, made for one item.
class MessageFont {
public:
    explicit MessageFont(HDC dc) : dc(dc)
    {
        NONCLIENTMETRICSW metrics{};
        // 500 is the size of the structure without its last member, iPaddedBorderWidth. Systems
        // that do not know this member refuse the larger size, and the call would fail.
        metrics.cbSize = 500;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0))
            font = CreateFontIndirectW(&metrics.lfMessageFont);
        // If no font could be made, the DC keeps its own and handle() returns null; the destructor
        // then has only the background mode to restore.
        if (font)
            previous = SelectObject(dc, font);
        previousMode = SetBkMode(dc, TRANSPARENT);
    }
    ~MessageFont()
    {
        // The font must be out of the DC before DeleteObject, because GDI does not delete a font
        // that is still selected.
        SetBkMode(dc, previousMode);
        if (previous)
            SelectObject(dc, previous);
        if (font)
            DeleteObject(font);
    }
    // Two copies would both restore the DC and delete the same font.
    MessageFont(const MessageFont&) = delete;
    MessageFont& operator=(const MessageFont&) = delete;
    HFONT handle() const { return font; }

private:
    HDC dc;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    int previousMode = 0;
};

void drawImage(HIMAGELIST list, int index, HDC dc, POINT at)
{
    if (list && list != noImageList)
        ImageList_Draw(list, index, dc, at.x, at.y, ILD_TRANSPARENT);
}

void drawText(const Item& item, const Placement& place, HFONT font, COLORREF colour)
{
    // The text drawn is the button's own with its markup, while the placement was measured from
    // the text the toolbar holds. The two must show the same words for the centring to fit.
    if (item.button->text.empty())
        return;
    SetTextColor(item.dc, colour);
    RECT box = place.text;
    drawMarkupText(item.dc, item.button->text.c_str(), &box, font, MARKUP_CENTREY | (item.disabled ? MARKUP_NOCOLOUR : 0),
                   nullptr);
}

void drawThemedLook(Item& item)
{
    // Must precede placeImageAndText, which measures with this font, and stays selected until the
    // text is drawn.
    MessageFont font(item.dc);
    const Placement place = placeImageAndText(item);
    const RECT& r = item.rect;
    const bool open = dropdownMenuOpen == 1;
    if (item.dropdown == Dropdown::Split) {
        // Both parts of a split button are drawn even in the normal state, unlike a plain button,
        // which gets no background when idle.
        int buttonState = TS_NORMAL, arrowState = TS_NORMAL;
        if (item.disabled) {
            buttonState = arrowState = TS_DISABLED;
        } else if (pressed(item)) {
            buttonState = arrowState = TS_PRESSED;
        } else if (hot(item)) {
            buttonState = TS_HOT;
            // While a dropdown menu is open, the arrow of a hot button looks pressed and the main
            // part only hot.
            arrowState = open ? TS_PRESSED : TS_HOT;
        }
        drawThemePart(item.dc, TP_SPLITBUTTON, buttonState, {r.left, r.top, r.right - SPLIT_ARROW_WIDTH, r.bottom});
        drawThemePart(item.dc, TP_SPLITBUTTONDROPDOWN, arrowState, {r.right - SPLIT_ARROW_WIDTH, r.top, r.right, r.bottom});
    } else {
        int state = 0;
        // The press is tested first because it can come with the other bits: 0x49 is drawn as
        // pressed, 0x48 as hot and checked. State 0 draws no background.
        if (pressed(item))
            state = TS_PRESSED;
        else if (item.state == (CDIS_HOT | CDIS_CHECKED))
            state = TS_HOTCHECKED;
        else if (item.state == CDIS_HOT)
            state = TS_HOT;
        else if (item.state == CDIS_CHECKED)
            state = TS_CHECKED;
        if (state)
            drawThemePart(item.dc, TP_BUTTON, state, r);
    }
    if (item.dropdown == Dropdown::Whole) {
        // The arrow part starts near the image's right edge and reaches to the end of the button.
        // With the image at 5 and 16 wide that is 20 with text and 17 without.
        const int x = place.image.x + item.image.cx - (item.text.empty() ? 4 : 1);
        drawThemePart(item.dc, TP_SPLITBUTTONDROPDOWN, item.disabled ? TS_DISABLED : TS_NORMAL,
                      {x, r.top, r.right, r.top + item.image.cy});
    }
    COLORREF colour = GetSysColor(COLOR_BTNTEXT);
    if (item.disabled) {
        colour = GetSysColor(COLOR_GRAYTEXT);
        drawImage(item.toolBar->disabledImages, item.index, item.dc, place.image);
    } else if (pressed(item) || checked(item)) {
        // Pressed and checked buttons take the normal image moved one pixel to the right, also
        // while hot.
        drawImage(item.toolBar->normalImages, item.index, item.dc, {place.image.x + 1, place.image.y});
    } else {
        drawImage(hot(item) ? item.toolBar->hotImages : item.toolBar->normalImages, item.index, item.dc, place.image);
    }
    drawText(item, place, font.handle(), colour);
}

void drawOfficeLook(Item& item)
{
    MessageFont font(item.dc);
    const Placement place = placeImageAndText(item);
    const int style = item.containerStyle;
    const bool open = dropdownMenuOpen == 1;
    // Colour slots for the top and bottom of the background; -1 means an idle button without
    // background or frame. Since lookState adds hot to every press, the tests below cover all
    // states but 0.
    int gradient[2] = {-1, -1};
    if (item.state == CDIS_HOT) {
        gradient[0] = open ? 10 : 52;
        gradient[1] = open ? 11 : 53;
    } else if (item.state == (CDIS_HOT | CDIS_SELECTED)) {
        gradient[0] = item.dropdown == Dropdown::Split ? 10 : 44;
        gradient[1] = item.dropdown == Dropdown::Split ? 11 : 45;
    } else if (item.state == CDIS_CHECKED) {
        gradient[0] = 46;
        gradient[1] = 47;
    } else if (item.state & CDIS_CHECKED) {  // hot and checked, pressed or not
        gradient[0] = 44;
        gradient[1] = 45;
    }
    // Only the background and the frames use the smaller box, which leaves the edges of the
    // toolbar's own strip visible. Arrows and shadow keys go on using item.rect.
    RECT r = item.rect;
    if (isOfficeStyle(item.toolBar->uiStyle)) {
        r.top += 1;
        r.bottom -= 2;
    }
    const bool dropdown = item.dropdown != Dropdown::None;
    // The menu of this very button is open when it is drawn pressed while a
    // dropdown menu runs.
    const bool menuOpen = dropdown && open && activeMenuBar == item.toolBar->window && (pressed(item) || hot(item));
    if (gradient[0] >= 0) {
        // The top and bottom rows are left to the frame, which is drawn afterwards and also covers
        // the gradient's first and last column.
        fillVerticalGradient(item.dc, {r.left, r.top + 1, r.right, r.bottom - 1}, officeColour(style, gradient[0]),
                             officeColour(style, gradient[1]));
        if (dropdown) {
            frame(item.dc, r, officeBrush(style, menuOpen ? 12 : 8));
            if (menuOpen)
                makePressedButtonShadows(item.toolBar->window, item.rect,
                                         static_cast<uint32_t>(getOfficeUiColour(style, 20, 1)));
        } else {
            frame(item.dc, r, officeBrush(style, item.state == CDIS_CHECKED ? 48 : 8));
        }
        // The arrow part has its own frame only while the menu is closed; with the menu open, the
        // button keeps one frame around both parts.
        if (item.dropdown == Dropdown::Split && !menuOpen)
            frame(item.dc, {r.right - SPLIT_ARROW_WIDTH, r.top, r.right, r.bottom}, officeBrush(style, 8));
    } else if (dropdown) {
        // A dropdown button back in its idle state gives up the shadows of its open menu. The
        // corner must come from item.rect, as when they were made, or the entry would not be
        // found.
        removeTitleShadow(item.toolBar->window, item.rect.left, item.rect.top);
    }
    const COLORREF arrow = item.disabled ? officeColour(style, 51) : RGB(0, 0, 0);
    const int middle = (item.rect.bottom - item.rect.top) / 2;
    if (item.dropdown == Dropdown::Whole) {
        if (item.text.empty())
            drawDownTriangle(item.dc, item.rect.right - 8, middle + 1, 5, 3, arrow);
        else
            drawDownTriangle(item.dc, place.image.x + item.image.cx + 3, middle - 8, 5, 3, arrow);
    } else if (item.dropdown == Dropdown::Split) {
        // The arrow is centred on the block of image and text. With the image at 5, 16 high, and
        // text 15 high, it starts at 20.
        const int y = static_cast<int>(std::ceil(place.image.y + (item.image.cy + place.textHeight + 2) / 2.0 - 2));
        drawDownTriangle(item.dc, item.rect.right - 9, y, 5, 3, arrow);
    }
    const int ownStyle = item.toolBar->uiStyle;
    const int textSlot = item.disabled ? 51 : hot(item) ? 50 : 49;
    HIMAGELIST images = item.disabled ? item.toolBar->disabledImages
                        : hot(item)   ? item.toolBar->hotImages
                                      : item.toolBar->normalImages;
    drawImage(images, item.index, item.dc, place.image);
    // A toolbar of no Office style of its own reads the rebar's text colours.
    drawText(item, place, font.handle(), officeColour(isOfficeStyle(ownStyle) ? ownStyle : style, textSlot));
}

void drawImageOnlyLook(const Item& item)
{
    // A press is tested before hot because lookState sets the hot bit along with it; the other way
    // round, a pressed button would show the hot image.
    HIMAGELIST images = (checked(item) || pressed(item)) ? item.toolBar->disabledImages
                        : hot(item)                      ? item.toolBar->hotImages
                                                         : item.toolBar->normalImages;
    drawImage(images, item.index, item.dc, {item.rect.left, item.rect.top});
}

// An item of a toolbar that is not a title; the result of the notification.
LRESULT drawToolBarItem(Item& item, LRESULT standing)
{
    const bool ownToolBar = item.toolBar && item.draw->nmcd.hdr.hwndFrom == item.toolBar->window;
    // The system button must have no style and our own record must mark a separator, as an
    // ordinary push button also has style 0.
    const bool separator = ownToolBar && item.systemButton.fsStyle == 0 && item.button->separator == 1;
    if (item.containerStyle == 0 && separator) {
        drawSeparator(item, false);
        return CDRF_SKIPDEFAULT;
    }
    // Comes before the Office test, so with themes active every container style up to 5 gets the
    // themed look, also 0 for no styled rebar. Image-only toolbars are let through to their own
    // look below.
    if (themesActive && item.containerStyle <= 5 && item.toolBar->uiStyle != IMAGE_ONLY_STYLE) {
        drawThemedLook(item);
        return CDRF_SKIPDEFAULT;
    }
    if (isOfficeStyle(item.containerStyle)) {
        if (separator)
            drawSeparator(item, true);
        else
            drawOfficeLook(item);
        return CDRF_SKIPDEFAULT;
    }
    if (ownToolBar && item.toolBar->uiStyle == IMAGE_ONLY_STYLE) {
        drawImageOnlyLook(item);
        return CDRF_SKIPDEFAULT;
    }
    // The toolbar draws the item itself.
    return hot(item) ? CDRF_DODEFAULT : standing;
}

}  // namespace

// ---- 5. The notifications -------------------------------------------------------------------------

LRESULT onToolBarCustomDraw(NMTBCUSTOMDRAW& draw, LRESULT saved)
{
    const HWND sender = draw.nmcd.hdr.hwndFrom;
    ToolBarEx* toolBar = toolBarOfWindow(sender);
    const Rebar* rebar = toolBar ? nullptr : rebarOfWindow(sender);
    // For a window that is neither our toolbar nor a rebar with a style, the caller's result goes
    // back unchanged.
    if (!toolBar && !(rebar && rebar->uiStyle != 0))
        return saved;
    // The control sends the item stages only if the paint stage is answered with this value; with
    // CDRF_DODEFAULT no button would reach the code below.
    const LRESULT standing = CDRF_NOTIFYITEMDRAW;
    const int containerStyle = containerStyleOf(sender);
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREERASE:
        // The strip is drawn only while the toolbar is in composition; otherwise the erase is left
        // to the control.
        if (toolBar && inComposition(trackRecordOf(sender)))
            drawToolBarStrip(*toolBar, draw);
        return standing;
    case CDDS_ITEMPREPAINT:
        break;
    default:
        return standing;
    }
    const RECT& rect = draw.nmcd.rc;
    const int width = rect.right - rect.left;
    if (isOfficeStyle(containerStyle)) {
        // Under an Office style an item exactly 17 wide is left undrawn. This comes before the
        // rebar test and so applies to toolbars too.
        if (width == 17)
            return CDRF_SKIPDEFAULT;
        // A gripper is recognised by its width alone, from 8 to 11 pixels; a band part of another
        // width gets the standing answer.
        if (rebar && width >= 8 && width <= 11) {
            drawOfficeGripper(sender, draw.nmcd.hdc, rect, containerStyle);
            return CDRF_SKIPDEFAULT;
        }
    }
    // From here on toolBar is not null, which readItem and the looks rely on.
    if (rebar)
        return standing;
    {
        // The lock is held through drawMenuBarTitle as well, because the record passed to it
        // belongs to menuList.
        LockGuard guard(menuLock);
        for (const auto& record : menuList)
            if (record->barWindow == sender && record->buttonId == static_cast<int>(draw.nmcd.dwItemSpec) &&
                !record->isPopup())
                return drawMenuBarTitle(draw, *record, standing);
    }
    Item item;
    item.draw = &draw;
    item.dc = draw.nmcd.hdc;
    item.rect = rect;
    item.toolBar = toolBar;
    item.containerStyle = containerStyle;
    // A button without a record of ours is left to the toolbar's own drawing.
    if (!readItem(item))
        return standing;
    return drawToolBarItem(item, standing);
}

bool onToolTipText(NMHDR& header)
{
    // Texts are looked up by command id alone, without the toolbar, so two toolbars sharing an id
    // get the first entry's text.
    auto found = std::find_if(toolBarTooltipList.begin(), toolBarTooltipList.end(), [&](const auto& entry) {
        return static_cast<UINT_PTR>(entry->commandId) == header.idFrom;
    });
    if (found == toolBarTooltipList.end())
        return false;
    ToolBarExTooltip& entry = **found;
    // Any code other than TTN_GETDISPINFOW is answered as the ANSI request, so the caller must
    // pass nothing but these two.
    if (header.code == TTN_GETDISPINFOW) {
        // The tooltip gets a pointer into the entry, not a copy, so the entry and its text must
        // stay unchanged while the tooltip uses them.
        reinterpret_cast<NMTTDISPINFOW&>(header).lpszText = entry.text.data();
        return true;
    }
    // With -1 the size includes the closing zero, so "Save" needs 5 bytes. If the conversion
    // fails, one zero byte remains and the tooltip gets an empty text.
    const int size = WideCharToMultiByte(CP_ACP, 0, entry.text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    entry.narrowText.assign(static_cast<size_t>(std::max(size, 1)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, entry.text.c_str(), -1, entry.narrowText.data(), size, nullptr, nullptr);
    // The bytes are kept in the entry because a local buffer would be gone before the tooltip
    // reads it.
    reinterpret_cast<NMTTDISPINFOA&>(header).lpszText = entry.narrowText.data();
    return true;
}

}  // namespace tavlin
