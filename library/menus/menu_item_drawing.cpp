// Drawing of the owner-drawn items of the library's popup menus: the frame
// shared by every look (lock, paint phases, cached background, off-screen
// single-item redraws, label and shortcut, check marks, images, sub-menu
// arrow, scroll items) and the Whidbey, Office and native looks.
//
// Sections:
//   1. State and helpers
//   2. Pieces shared by the looks
//   3. The library's looks (Whidbey, Office)
//   4. The native look
//   5. The entry
#include "menus_internal.h"

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "menu_item_text.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"

#include <vsstyle.h>

#include <algorithm>

namespace tavlin {

// 0 during a popup's first paint, -1 from the drawing of its last item, and 1 from the next draw
// on, when items are redrawn singly and off-screen. drawMenuItem moves it forward through these
// values.
int popupPaintPhase = 0;
// Top of the item that last had the highlight. A highlighted separator compares its own top with
// it to learn whether the user is moving up or down.
int lastHotItemTop = 0;
// Tells whether the first item was selected when last drawn. If it was, cacheBackground takes no
// copy, as the highlight would be in the picture.
int firstMenuItemHot = 0;
int menuKeyboardNavigation = 0;
// When 1, a disabled item that is selected gets a frame in the Whidbey, Office and classic looks.
// The themed look shows its disabled highlight without asking.
int menuArrowKeyNavigation = 0;
int submenuOpening = 0;
HMENU tallMenuCopy = nullptr;
int tallMenuItemWidth = 0;

namespace {

// ---- 1. State and helpers ---------------------------------------------------------------

enum class ItemState { Normal, Highlighted, Disabled };
// A text item may also be a blank disabled one, since drawMenuItem gives each disabled item the
// kind Text.
enum class ItemKind { Text, Separator, Scroll };
enum class MenuLook { Native, Whidbey, Office };

MenuLook lookOfStyle(int style)
{
    if (style == UISTYLE_WHIDBEY)
        return MenuLook::Whidbey;
    if (style == 6 || style == UISTYLE_OFFICE2007)
        return MenuLook::Office;
    return MenuLook::Native;
}

// One item being drawn: the DC and rectangle it is drawn into, and what it is.
struct ItemDrawing {
    HWND window = nullptr;  // the popup's owner, which drives its keys
    HDC dc = nullptr;
    RECT rect{};
    const MenuExItem* item = nullptr;
    const MenuExMenu* owner = nullptr;
    // Belongs to the caller and is valid just for the length of one drawMenuItem call, so an
    // ItemDrawing must not outlive it.
    const DRAWITEMSTRUCT* request = nullptr;
    ItemState state = ItemState::Normal;
    ItemKind kind = ItemKind::Text;
    MenuLook look = MenuLook::Native;
    int gutter = 0;
    bool checked = false;
    bool selected = false;

    int height() const { return rect.bottom - rect.top; }
};

// The palette functions return a brush for some slots and a colour for others, so a slot must be
// read through the matching helper. The drawing code uses 4, 27 and 29 as text colours. The
// brushes are shared and are not deleted after use.
HBRUSH slotBrush(const ItemDrawing& drawing, int slot)
{
    if (drawing.look == MenuLook::Whidbey)
        return reinterpret_cast<HBRUSH>(getWhidbeyUiColour(UISTYLE_WHIDBEY, slot));
    return reinterpret_cast<HBRUSH>(getOfficeUiColour(drawing.owner->style, slot, 0));
}

COLORREF slotColour(const ItemDrawing& drawing, int slot, int officeMode)
{
    if (drawing.look == MenuLook::Whidbey)
        return static_cast<COLORREF>(getWhidbeyUiColour(UISTYLE_WHIDBEY, slot));
    return static_cast<COLORREF>(getOfficeUiColour(drawing.owner->style, slot, officeMode));
}

void fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    const RECT area{left, top, right, bottom};
    // A missing brush leaves the area as it is. The right and bottom edges are exclusive, so a
    // line one pixel high runs from top to top + 1.
    if (brush)
        FillRect(dc, &area, brush);
}

// A frame of one brush, then its inside inset by one pixel filled with another.
void frameAndFill(HDC dc, const RECT& area, HBRUSH frame, HBRUSH inside)
{
    if (frame)
        FrameRect(dc, &area, frame);
    RECT inner = area;
    InflateRect(&inner, -1, -1);
    if (inside)
        FillRect(dc, &inner, inside);
}

bool isThemedVariant()
{
    // Menu theme parts need common controls newer than 6.0: 6.1 passes, while 6.0 and 5.82 fall
    // back to the classic drawing.
    return themesActive == 1 && menuTheme &&
           (commonControlsMajorVersion > 6 || (commonControlsMajorVersion == 6 && commonControlsMinorVersion > 0));
}

void drawThemePart(HDC dc, int part, int state, const RECT& area)
{
    if (uxTheme.DrawThemeBackground)
        uxTheme.DrawThemeBackground(menuTheme, dc, part, state, &area, nullptr);
}

// ---- 2. Pieces shared by the looks -------------------------------------------------------

void drawMarkup(HDC dc, const std::wstring& text, RECT area, uint32_t flags)
{
    // The rectangle is a copy, so anything drawMarkupText writes into it does not reach the
    // caller.
    if (!text.empty())
        drawMarkupText(dc, text.c_str(), &area, menuFont, flags, nullptr);
}

// The label in its rectangle, the shortcut right-aligned before the arrow column.
void drawItemText(const ItemDrawing& drawing, const RECT& labelRect, COLORREF colour, bool drawShortcut = true)
{
    const MenuItemText parts = splitMenuItemText(drawing.item->text);
    const uint32_t flags = drawing.state == ItemState::Disabled ? static_cast<uint32_t>(MARKUP_NOCOLOUR) : 0u;
    SetTextColor(drawing.dc, colour);
    drawMarkup(drawing.dc, parts.label, labelRect, flags);
    if (!drawShortcut || parts.shortcut.empty())
        return;
    RECT measured{};
    drawMarkupText(drawing.dc, parts.shortcut.c_str(), &measured, menuFont, MARKUP_MEASURE | flags, nullptr);
    // The shortcut ends left of the arrow column. With an item ending at 200 and a check mark
    // width of 15, the end is 179, and a shortcut 40 wide starts at 139.
    const int end = drawing.rect.right - GetSystemMetrics(SM_CXMENUCHECK) - 6;
    drawMarkup(drawing.dc, parts.shortcut,
               {end - (measured.right - measured.left), drawing.rect.top, end, drawing.rect.bottom - 1}, flags);
}

// The image list index an item shows in its state, -1 for none.
int imageIndexOf(const ItemDrawing& drawing)
{
    const MenuExItem& item = *drawing.item;
    if (!item.hasImage || !item.images)
        return -1;
    // The image list holds the normal image at 0, the hot one at 1 and the disabled one at 2. A
    // highlighted item without a hot image falls back to 0.
    switch (drawing.state) {
    case ItemState::Highlighted:
        return item.hasHotImage ? 1 : 0;
    case ItemState::Disabled:
        return 2;
    default:
        return 0;
    }
}

void drawImage(const ItemDrawing& drawing, int x, int y, UINT style)
{
    const int index = imageIndexOf(drawing);
    if (index >= 0)
        ImageList_Draw(drawing.item->images, index, drawing.dc, x, y, style);
}

void drawGlyph(const ItemDrawing& drawing, HIMAGELIST glyph, int x, int y)
{
    if (!glyph)
        return;
    // With no blend colour given, ILD_BLEND50 mixes the glyph half and half with what is already
    // on the DC, which makes it look faded. The background must therefore be painted first.
    if (drawing.state == ItemState::Disabled)
        ImageList_DrawEx(glyph, 0, drawing.dc, x, y, 0, 0, CLR_NONE, CLR_NONE, ILD_BLEND50);
    else
        ImageList_Draw(glyph, 0, drawing.dc, x, y, ILD_TRANSPARENT);
}

// Centres the image: an image 16 high in an item 22 high with its top at 40 starts at 43.
int imageTop(const ItemDrawing& drawing) { return drawing.rect.top + (drawing.height() - drawing.item->imageHeight) / 2; }

// The image of an unchecked item and the check marks of the library's looks.
void drawImageAndCheck(const ItemDrawing& drawing)
{
    const RECT& r = drawing.rect;
    const MenuExItem& item = *drawing.item;
    const bool whidbey = drawing.look == MenuLook::Whidbey;
    if (!drawing.checked) {
        int x = r.left + drawing.gutter / 2 - item.imageWidth / 2;
        int y = imageTop(drawing);
        // In the Whidbey look the image rests one pixel to the right, and on highlighting moves
        // one pixel left and one up, so it seems to lift.
        if (whidbey && drawing.state != ItemState::Highlighted)
            ++x;
        if (whidbey && drawing.state == ItemState::Highlighted)
            --y;
        drawImage(drawing, x, y, ILD_TRANSPARENT);
        return;
    }
    const int centre = r.left + (drawing.gutter + 1) / 2;
    const int middle = r.top + drawing.height() / 2;
    // A plain radio item shows its bullet alone, without the box that the other checked items get.
    if (item.isRadio && !item.imageInCheckBox) {
        drawGlyph(drawing, radioBulletImageList, centre - 3, middle - 3);
        return;
    }
    // The box leaves two pixels round the image, so an image 16 wide gives a side of 20. Right and
    // bottom are counted from left and top, which keeps an odd side exact: 17 runs from centre - 8
    // to centre + 9.
    const int side = item.imageWidth + 4;
    const RECT box{centre - side / 2, middle - side / 2, centre - side / 2 + side, middle - side / 2 + side};
    const int slots[3][2] = {{15, 14}, {17, 16}, {19, 18}};  // frame, fill per state
    // The row is picked by the numeric value of ItemState, so the order of that enum and of the
    // table must stay the same.
    const int* slot = slots[static_cast<int>(drawing.state)];
    if (whidbey)
        frameAndFill(drawing.dc, box, slotBrush(drawing, slot[0]), slotBrush(drawing, slot[1]));
    else if (drawing.state == ItemState::Disabled)
        FrameRect(drawing.dc, &box, slotBrush(drawing, 19));
    else
        drawUiStyleBackground(drawing.dc, drawing.owner->style, slot[0], &box, UIBG_SAMESIZE);
    // The image or check mark goes on last, because the box drawn above would cover it.
    if (item.imageInCheckBox) {
        const int y = imageTop(drawing) - (drawing.state == ItemState::Disabled ? 1 : 0);
        drawImage(drawing, centre - item.imageWidth / 2, y, ILD_TRANSPARENT);
    } else {
        drawGlyph(drawing, checkMarkImageList, centre - 4, middle - 4);
    }
}

// The triangle of a scroll item; a spacer (-3) has none.
void drawScrollTriangle(HDC dc, const RECT& r, int value, int raise)
{
    if (value == -3)
        return;
    // Dividing by 4 and doubling keeps the width even, so half of it is a whole number: a check
    // mark width of 15 gives a triangle 6 wide and 3 high.
    const int cx = 2 * (GetSystemMetrics(SM_CXMENUCHECK) / 4);
    const int cy = cx / 2;
    const int x = r.right / 2 - cx / 2;
    int y = r.top + (r.bottom - r.top) / 2 - cy / 2 - raise;
    POINT points[3];
    // The value -2 puts the apex at the top, for scrolling up. Any other value that gets here puts
    // it at the bottom.
    if (value == -2) {
        y += 1;
        points[0] = {x + cx / 2, y};
        points[1] = {x, y + cy};
        points[2] = {x + cx, y + cy};
    } else {
        y -= 1;
        points[0] = {x + cx / 2, y + cy};
        points[1] = {x, y};
        points[2] = {x + cx, y};
    }
    // Stock objects need no deleting, but the DC's own pen and brush must be selected back.
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, points, 3);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
}

// The sub-menu arrow, drawn on the item's DC after the item; its column is
// then kept from the arrow the system would draw.
void drawSubmenuArrow(const ItemDrawing& drawing, bool byCommand, bool flood, COLORREF floodColour)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    // An item is looked up by its command or by its position. In a menu's draw request hwndItem
    // holds the menu handle, which the lookup by position relies on.
    const BOOL found = byCommand ? GetMenuItemInfoW(drawing.item->menuHandle, drawing.request->itemID, FALSE, &info)
                                 : GetMenuItemInfoW(reinterpret_cast<HMENU>(drawing.request->hwndItem),
                                                    static_cast<UINT>(drawing.item->position), TRUE, &info);
    if (!found || !info.hSubMenu)
        return;
    const RECT& r = drawing.rect;
    const int cx = GetSystemMetrics(SM_CXMENUCHECK) + 2;
    const int cy = drawing.height() - 6;
    if (cy > 0) {
        HDC memory = CreateCompatibleDC(drawing.dc);
        // The bitmap is made from the item's DC, because one made from the fresh memory DC would
        // be monochrome.
        HBITMAP bitmap = CreateCompatibleBitmap(drawing.dc, cx, cy);
        if (memory && bitmap) {
            const HGDIOBJ previous = SelectObject(memory, bitmap);
            RECT area{0, 0, cx, cy};
            DrawFrameControl(memory, &area, DFC_MENU, DFCS_MENUARROW);
            // DrawFrameControl leaves a black arrow on white, and treating white as transparent
            // puts the arrow alone over the item's background.
            TransparentBlt(drawing.dc, r.right - cx, r.top + 3, cx, cy, memory, 0, 0, cx, cy, RGB(255, 255, 255));
            SelectObject(memory, previous);
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        if (flood) {
            HBRUSH brush = CreateSolidBrush(floodColour);
            const HGDIOBJ previous = SelectObject(drawing.dc, brush);
            // The fill recolours the black pixels joined to its starting point, so that point must
            // lie inside the arrow. With a right edge of 200 and cx 17 it is 200 + 8 - 17 - 1 =
            // 190, near the middle of a column from 183 to 200.
            ExtFloodFill(drawing.dc, r.right + cx / 2 - cx - 1, r.top + cy / 2 + 2, RGB(0, 0, 0), FLOODFILLSURFACE);
            SelectObject(drawing.dc, previous);
            DeleteObject(brush);
        }
    }
    // This has to follow the drawing above, which it would otherwise clip away. It also applies to
    // items too low to get an arrow here.
    ExcludeClipRect(drawing.dc, r.right - cx, r.top, r.right, r.bottom - 1);
}

// ---- 3. The library's looks (Whidbey, Office) -------------------------------------------------

void drawWhidbeyItem(const ItemDrawing& drawing)
{
    const RECT& r = drawing.rect;
    HDC dc = drawing.dc;
    const int g = drawing.gutter;
    // Slot 30 fills the area behind the text and slot 13 the gutter, which is one pixel wider than
    // drawing.gutter.
    HBRUSH text = slotBrush(drawing, 30), gutter = slotBrush(drawing, 13);
    if (drawing.kind == ItemKind::Scroll) {
        fill(dc, r.left + g + 1, r.top, r.right, r.bottom, text);
        fill(dc, r.left, r.top, r.left + g + 1, r.bottom, gutter);
        drawScrollTriangle(dc, r, drawing.item->value, 0);
        return;
    }
    if (drawing.kind == ItemKind::Separator) {
        fill(dc, r.left, r.top, r.left + g + 1, r.bottom, gutter);
        fill(dc, r.left + g + 1, r.top, r.right, r.top + 2, text);
        // The line starts at the same offset as the labels, g + 9, so it lines up with the text.
        fill(dc, r.left + g + 9, r.top, r.right - 1, r.top + 1, slotBrush(drawing, 25));
        return;
    }
    const bool highlighted = drawing.state == ItemState::Highlighted;
    // A highlighted item needs just its bottom row filled here, because the highlight frame below
    // covers the rows above it.
    if (highlighted) {
        fill(dc, r.left + g + 1, r.bottom - 1, r.right, r.bottom, text);
    } else {
        fill(dc, r.left + g + 1, r.top, r.right, r.bottom, text);
        fill(dc, r.left, r.top, r.left + g + 1, r.bottom, gutter);
    }
    const RECT highlight{r.left, r.top, r.right, r.bottom - 1};
    if (highlighted)
        frameAndFill(dc, highlight, slotBrush(drawing, 28), slotBrush(drawing, 26));
    else if (drawing.state == ItemState::Disabled && drawing.selected && menuArrowKeyNavigation == 1)
        frameAndFill(dc, highlight, slotBrush(drawing, 28), text);
    const int colourSlot = highlighted ? 27 : drawing.state == ItemState::Disabled ? 29 : 4;
    drawItemText(drawing, {r.left + g + 9, r.top, r.right + g + 9, r.bottom - 1}, slotColour(drawing, colourSlot, 2));
    // Completes the bottom row, whose part right of the gutter was filled at the start.
    if (highlighted)
        fill(dc, r.left, r.bottom - 1, r.left + g + 1, r.bottom, gutter);
    drawImageAndCheck(drawing);
}

// The Office look: paints its background only off-screen (phase 1), as the
// popup's own background lies under the first paint.
void drawOfficeItem(ItemDrawing& drawing, bool offScreen)
{
    // This is a reference, so the shifts below change drawing.rect itself, and drawItem sets it
    // back afterwards.
    RECT& r = drawing.rect;
    HDC dc = drawing.dc;
    const int g = drawing.gutter;
    const bool highlighted = drawing.state == ItemState::Highlighted;
    // One pixel to the right, and one lower unless highlighted.
    OffsetRect(&r, 1, 0);
    if (!highlighted)
        ++r.bottom;
    const bool textItem = drawing.kind == ItemKind::Text;
    // A highlighted text item skips the background, as the highlight paints its own. A scroll item
    // has no highlight fill and needs the background in each state.
    if (offScreen && !(highlighted && drawing.kind != ItemKind::Scroll)) {
        fill(dc, r.left + g + 1, r.top, r.right, r.bottom, slotBrush(drawing, 30));
        const RECT gutter{r.left - 1, r.top, r.left + g + 1, r.bottom};
        drawUiStyleBackground(dc, drawing.owner->style, 13, &gutter, UIBG_SAMEWIDTH);
    }
    if (!highlighted && drawing.kind != ItemKind::Separator)
        --r.right;
    if (drawing.kind == ItemKind::Scroll) {
        RECT triangle = r;
        if (offScreen)
            --triangle.right;
        drawScrollTriangle(dc, triangle, drawing.item->value, highlighted ? 0 : 1);
        return;
    }
    if (drawing.kind == ItemKind::Separator) {
        fill(dc, r.left + g + 9, r.top, r.right + 1, r.top + 1, slotBrush(drawing, 25));
        return;
    }
    // The extra row served the background. A bottom of 42 became 43 above and returns to 42 here,
    // so the label and image are centred in the item's real height.
    if (textItem && !highlighted)
        --r.bottom;
    const RECT highlight{r.left, r.top, r.right, r.bottom - 1};
    if (highlighted)
        frameAndFill(dc, highlight, slotBrush(drawing, 28), slotBrush(drawing, 26));
    else if (drawing.state == ItemState::Disabled && drawing.selected && menuArrowKeyNavigation == 1)
        frameAndFill(dc, highlight, slotBrush(drawing, 28), slotBrush(drawing, 30));
    // Highlighted and disabled text ask the palette for mode 1, and normal text for mode 2.
    const COLORREF colour = highlighted                              ? slotColour(drawing, 27, 1)
                            : drawing.state == ItemState::Disabled ? slotColour(drawing, 29, 1)
                                                                   : slotColour(drawing, 4, 2);
    drawItemText(drawing, {r.left + g + 9, r.top, r.right + g + 9, r.bottom - 1}, colour);
    drawImageAndCheck(drawing);
}

// ---- 4. The native look ------------------------------------------------------------------------

void drawNativeSeparator(const ItemDrawing& drawing, bool themed)
{
    const RECT& r = drawing.rect;
    if (themed) {
        drawThemePart(drawing.dc, MENU_POPUPBACKGROUND, 1, r);
        drawThemePart(drawing.dc, MENU_POPUPGUTTER, 1, {r.left, r.top, r.left + drawing.gutter + 1, r.bottom});
        drawThemePart(drawing.dc, MENU_POPUPSEPARATOR, 1, {r.left + drawing.gutter + 1, r.top, r.right, r.bottom - 1});
        return;
    }
    FillRect(drawing.dc, &r, GetSysColorBrush(COLOR_MENU));
    // A grey line with a light one right below it gives the etched look of a classic separator.
    fill(drawing.dc, r.left + 2, r.top + 3, r.right - 2, r.top + 4, GetSysColorBrush(COLOR_GRAYTEXT));
    fill(drawing.dc, r.left + 2, r.top + 4, r.right - 2, r.top + 5, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

void drawThemedItem(const ItemDrawing& drawing)
{
    const RECT& r = drawing.rect;
    HDC dc = drawing.dc;
    const MenuExItem& item = *drawing.item;
    const bool disabled = drawing.state == ItemState::Disabled;
    // The parts are layered: background, gutter, highlight, then text and marks. A different order
    // would hide the earlier ones.
    drawThemePart(dc, MENU_POPUPBACKGROUND, 1, r);
    drawThemePart(dc, MENU_POPUPGUTTER, 1, {r.left, r.top, r.left + drawing.gutter + 1, r.bottom});
    if (drawing.state == ItemState::Highlighted)
        drawThemePart(dc, MENU_POPUPITEM, MPI_HOT, r);
    else if (disabled && drawing.selected)
        drawThemePart(dc, MENU_POPUPITEM, MPI_DISABLEDHOT, r);
    const int g = drawing.gutter;
    drawItemText(drawing, {r.left + g + 6, r.top, r.right + g + 6, r.bottom - 1},
                 GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    const RECT square{r.left, r.top, r.left + drawing.height(), r.bottom};
    if (drawing.checked) {
        drawThemePart(dc, MENU_POPUPCHECKBACKGROUND, disabled ? MCB_DISABLED : MCB_NORMAL, square);
        // A check mark or bullet takes the place of the image. With imageInCheckBox the code goes
        // on and draws the image over the check background.
        if (!item.imageInCheckBox) {
            const int mark = item.isRadio ? (disabled ? MC_BULLETDISABLED : MC_BULLETNORMAL)
                                          : (disabled ? MC_CHECKMARKDISABLED : MC_CHECKMARKNORMAL);
            drawThemePart(dc, MENU_POPUPCHECK, mark, square);
            return;
        }
    }
    // Over a highlight or check background the image must let what lies below show through.
    // ILD_NORMAL paints with the image list's own background colour, if it has one.
    const UINT style = drawing.state == ItemState::Normal && !drawing.checked ? ILD_NORMAL : ILD_TRANSPARENT;
    drawImage(drawing, r.left + 3, imageTop(drawing), style);
}

void drawClassicItem(const ItemDrawing& drawing)
{
    const RECT& r = drawing.rect;
    HDC dc = drawing.dc;
    const MenuExItem& item = *drawing.item;
    const int w = item.imageWidth;
    switch (drawing.state) {
    case ItemState::Highlighted:
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        break;
    case ItemState::Disabled:
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        if (drawing.selected && menuArrowKeyNavigation == 1)
            FrameRect(dc, &r, GetSysColorBrush(COLOR_MENUHILIGHT));
        break;
    default:
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        break;
    }
    // The classic look places its label by the image width and not by the gutter, so an image 16
    // wide puts the text at 25.
    const RECT label{r.left + w + 9, r.top, r.right + w + 9, r.bottom};
    if (drawing.state == ItemState::Disabled) {
        // Embossed: a light copy one pixel right and down under the grey text.
        drawItemText(drawing, {label.left + 1, label.top + 1, label.right + 1, label.bottom + 1},
                     GetSysColor(COLOR_BTNHIGHLIGHT));
        drawItemText(drawing, label, GetSysColor(COLOR_GRAYTEXT));
    } else {
        drawItemText(drawing, label,
                     GetSysColor(drawing.state == ItemState::Highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    const int centre = r.left + (w + 7) / 2;
    const int middle = r.top + drawing.height() / 2;
    // A checked item shows its glyph and no image, even when imageInCheckBox is set.
    if (drawing.checked) {
        HIMAGELIST glyph = item.isRadio ? radioBulletImageList : checkMarkImageList;
        if (drawing.state == ItemState::Disabled)
            drawGlyph(drawing, glyph, centre - 4, middle - 3);
        else
            drawGlyph(drawing, glyph, centre - (item.isRadio ? 3 : 4), middle - 3);
        return;
    }
    const UINT style = drawing.state == ItemState::Highlighted ? ILD_BLEND25 : ILD_TRANSPARENT;
    drawImage(drawing, r.left + 3, imageTop(drawing), style);
}

void drawNativeItem(const ItemDrawing& drawing)
{
    const bool themed = isThemedVariant();
    // Scroll items look the same with and without themes.
    if (drawing.kind == ItemKind::Scroll) {
        FillRect(drawing.dc, &drawing.rect, GetSysColorBrush(COLOR_MENU));
        drawScrollTriangle(drawing.dc, drawing.rect, drawing.item->value, 0);
    } else if (drawing.kind == ItemKind::Separator) {
        drawNativeSeparator(drawing, themed);
    } else if (themed) {
        drawThemedItem(drawing);
    } else {
        drawClassicItem(drawing);
    }
}

// ---- 5. The entry ------------------------------------------------------------------------------

// A highlighted separator draws nothing; reached by the keyboard, it moves
// the highlight on with a whole key stroke in the direction of travel.
void passHighlightedSeparator(const ItemDrawing& drawing)
{
    if (menuKeyboardNavigation == 1) {
        // With the last highlight at 44, a separator at 38 was reached going up, and one at 50
        // going down.
        const WPARAM key = drawing.rect.top < lastHotItemTop ? VK_UP : VK_DOWN;
        PostMessageW(drawing.window, WM_KEYDOWN, key, 1);
        // Bits 30 and 31 mark a key that was down and is now released, with a repeat count of 1.
        // Both messages are posted, so they are handled after this drawing has ended.
        PostMessageW(drawing.window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }
    // Recorded even for a separator, so that a second one right after it still finds the
    // direction.
    lastHotItemTop = drawing.rect.top;
}

void drawLook(ItemDrawing& drawing, bool offScreen)
{
    switch (drawing.look) {
    case MenuLook::Whidbey:
        drawWhidbeyItem(drawing);
        break;
    case MenuLook::Office:
        drawOfficeItem(drawing, offScreen);
        break;
    default:
        drawNativeItem(drawing);
        break;
    }
}

// The arrow's flood colour and lookup of each look and state.
void drawArrowOf(const ItemDrawing& drawing)
{
    if (drawing.kind != ItemKind::Text)
        return;
    const bool disabled = drawing.state == ItemState::Disabled;
    const bool highlighted = drawing.state == ItemState::Highlighted;
    // The library's looks recolour the arrow for disabled items alone. Otherwise it stays black
    // and the colour passed is ignored.
    if (drawing.look != MenuLook::Native) {
        drawSubmenuArrow(drawing, disabled, disabled,
                         disabled ? slotColour(drawing, 29, 2) : 0);
        return;
    }
    // A disabled item of the themed look goes on to the bitmap arrow below, flooded in grey.
    if (isThemedVariant() && !disabled) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_SUBMENU;
        if (!GetMenuItemInfoW(reinterpret_cast<HMENU>(drawing.request->hwndItem),
                              static_cast<UINT>(drawing.item->position), TRUE, &info) ||
            !info.hSubMenu)
            return;
        const RECT& r = drawing.rect;
        const int left = r.right - GetSystemMetrics(SM_CXMENUCHECK) - 7;
        drawThemePart(drawing.dc, MENU_POPUPSUBMENU, MSM_NORMAL, {left, r.top + 3, r.right, r.top + drawing.height() - 3});
        // The themed arrow's column is five pixels wider than the one drawSubmenuArrow clips, so
        // it needs its own exclusion.
        ExcludeClipRect(drawing.dc, left, r.top, r.right, r.bottom - 1);
        return;
    }
    if (disabled)
        drawSubmenuArrow(drawing, true, true, GetSysColor(COLOR_GRAYTEXT));
    else if (highlighted)
        drawSubmenuArrow(drawing, true, true, RGB(255, 255, 255));
    else
        drawSubmenuArrow(drawing, false, false, 0);
}

// Draws the item, off-screen into a bitmap of its size while single items
// are redrawn, else straight onto the DC.
void drawItem(ItemDrawing& drawing)
{
    if (drawing.kind == ItemKind::Separator && drawing.state == ItemState::Highlighted) {
        passHighlightedSeparator(drawing);
        return;
    }
    const RECT onScreen = drawing.rect;
    if (popupPaintPhase == 1) {
        // The Office look draws one pixel to the right and, unless highlighted, one row lower, so
        // the bitmap must cover that area. An item at 0 to 200 by 20 to 42 becomes 1 to 201 by 20
        // to 43.
        RECT shifted = drawing.rect;
        if (drawing.look == MenuLook::Office) {
            shifted.left += 1;
            shifted.right += 1;
            if (drawing.state != ItemState::Highlighted)
                shifted.bottom += 1;
        }
        const int width = shifted.right - shifted.left, height = shifted.bottom - shifted.top;
        HDC target = drawing.dc;
        HDC memory = CreateCompatibleDC(target);
        HBITMAP bitmap = width > 0 && height > 0 ? CreateCompatibleBitmap(target, width, height) : nullptr;
        if (memory && bitmap) {
            const HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
            // A new memory DC has neither the font nor the background mode of the target, so both
            // are set again.
            const HGDIOBJ previousFont = menuFont ? SelectObject(memory, menuFont) : nullptr;
            SetBkMode(memory, TRANSPARENT);
            drawing.dc = memory;
            // For the Office example the rectangle is {-1, 0, 199, 22} in a bitmap of 200 by 23,
            // which drawOfficeItem's shift turns into {0, 0, 200, 23}.
            drawing.rect = {0, 0, width, height};
            // The Office look shifts the rectangle itself.
            if (drawing.look == MenuLook::Office)
                drawing.rect = {-1, 0, width - 1, height - (drawing.state != ItemState::Highlighted ? 1 : 0)};
            drawLook(drawing, true);
            // The finished item reaches the screen in one copy, so its separate layers do not
            // flicker.
            BitBlt(target, shifted.left, shifted.top, width, height, memory, 0, 0, SRCCOPY);
            if (previousFont)
                SelectObject(memory, previousFont);
            // A bitmap cannot be deleted while it is selected into a DC, so it is taken out first.
            SelectObject(memory, previousBitmap);
            drawing.dc = target;
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        drawing.rect = onScreen;
    } else {
        SetBkMode(drawing.dc, TRANSPARENT);
        drawLook(drawing, false);
        drawing.rect = onScreen;
    }
    // The look's own shift was undone with the rectangle, so it is applied again to put the arrow
    // in the right column.
    if (drawing.look == MenuLook::Office) {
        drawing.rect.left += 1;
        drawing.rect.right += 1;
    }
    // The arrow goes on the real DC, because its clip exclusion must still be in force there when
    // the system draws.
    drawArrowOf(drawing);
    if (drawing.state == ItemState::Highlighted && drawing.kind == ItemKind::Text)
        lastHotItemTop = onScreen.top;
    // Once items are redrawn singly, a disabled item counts as the last position too, whether or
    // not it is selected.
    if (drawing.state == ItemState::Disabled && popupPaintPhase == 1)
        lastHotItemTop = onScreen.top;
}

void cacheBackground(MenuExMenu& owner, HDC dc)
{
    // A copy is worth taking just once the last item of the first paint is drawn, which is phase
    // -1, and for a menu opened from a button. A highlighted first item or a tall menu copy rules
    // it out.
    if (firstMenuItemHot != 0 || popupPaintPhase != -1 || !owner.openedFromButton || owner.isPopup() != 0 ||
        tallMenuCopy)
        return;
    // A copy of the right size is kept, and one of another size is freed and made anew.
    if (owner.backgroundDC && owner.backgroundWidth == owner.popupWidth && owner.backgroundHeight == owner.popupHeight)
        return;
    freeMenuBackground(owner);
    owner.backgroundWidth = owner.popupWidth;
    owner.backgroundHeight = owner.popupHeight;
    owner.backgroundDC = CreateCompatibleDC(dc);
    owner.backgroundBitmap = CreateCompatibleBitmap(dc, owner.popupWidth, owner.popupHeight);
    if (owner.backgroundDC && owner.backgroundBitmap) {
        // The bitmap stays selected for as long as the copy is kept, which is why
        // freeMenuBackground deletes the DC first.
        SelectObject(owner.backgroundDC, owner.backgroundBitmap);
        BitBlt(owner.backgroundDC, 0, 0, owner.popupWidth, owner.popupHeight, dc, 0, 0, SRCCOPY);
    }
}

}  // namespace

void freeMenuBackground(MenuExMenu& owner)
{
    // The bitmap leaves its DC before either is deleted.
    if (owner.backgroundDC)
        DeleteDC(owner.backgroundDC);
    if (owner.backgroundBitmap)
        DeleteObject(owner.backgroundBitmap);
    // With both handles cleared a second call does nothing. The stored size remains, so
    // drawMenuItem also checks the DC before it relies on the copy.
    owner.backgroundDC = nullptr;
    owner.backgroundBitmap = nullptr;
}

int menuGutterWidth(const MenuExItem& item, int style)
{
    // For an image 16 wide and a padding of p, styles 0 to 4 give 21 + p, Office 2007 gives 18 + p
    // and the others 16 + p.
    int gutter = item.imageWidth + menuGutterPadding;
    if (style >= 0 && style < 5)
        gutter += 5;
    else if (style == UISTYLE_OFFICE2007)
        gutter += 2;
    return gutter;
}

bool drawMenuItem(HWND window, const DRAWITEMSTRUCT& request)
{
    if (menuScrollActive == 1)
        return false;
    LockGuard guard(menuLock);
    MenuExItem* item = menuItemOfData(request.itemData);
    if (!item || !item->menu)
        return false;
    MenuExMenu* owner = item->menu;
    // The owner is compared by address and is not read until it has been found in the list.
    if (std::none_of(menuList.begin(), menuList.end(), [&](const auto& record) { return record.get() == owner; }))
        return false;  // an owner no longer listed draws nothing
    const bool selected = (request.itemState & ODS_SELECTED) != 0;
    // This test must come before the next one, or the last item would pass from 0 through -1 to 1
    // in a single call. In a menu of five, items 0 to 3 draw in phase 0, item 4 sets -1, and the
    // next call sets 1.
    if (popupPaintPhase == -1)
        popupPaintPhase = 1;
    if (popupPaintPhase == 0 && item->position == GetMenuItemCount(owner->menuHandle) - 1)
        popupPaintPhase = -1;
    if (item->position == 0)
        firstMenuItemHot = selected ? 1 : 0;
    // With a copy of matching size at hand, unselected items of the first paint are not drawn
    // again. Selected ones go on, as the copy has no highlight.
    if (owner->backgroundWidth == owner->popupWidth && owner->backgroundHeight == owner->popupHeight && !selected &&
        (popupPaintPhase == 0 || popupPaintPhase == -1) && owner->backgroundDC) {
        const RECT& r = request.rcItem;
        // The system would still draw its own sub-menu arrow after this return, so the column is
        // clipped here as well.
        ExcludeClipRect(request.hDC, r.right - GetSystemMetrics(SM_CXMENUCHECK) - 2, r.top, r.right, r.bottom - 1);
        if (popupPaintPhase == -1)
            popupPaintPhase = 1;
        return false;
    }
    ItemDrawing drawing;
    drawing.window = window;
    drawing.dc = request.hDC;
    drawing.rect = request.rcItem;
    drawing.item = item;
    drawing.owner = owner;
    drawing.request = &request;
    drawing.selected = selected;
    drawing.checked = (request.itemState & ODS_CHECKED) != 0;
    // Disabled wins over selected, so the selection is also kept in its own field for the frame of
    // a disabled item.
    drawing.state = (request.itemState & ODS_DISABLED) ? ItemState::Disabled
                    : selected                         ? ItemState::Highlighted
                                                       : ItemState::Normal;
    // Scroll items are told by a negative value before the text is looked at, so one with no text
    // is not taken for a separator.
    drawing.kind = drawing.state == ItemState::Disabled ? ItemKind::Text
                   : item->value < 0                    ? ItemKind::Scroll
                   : item->text.empty()                 ? ItemKind::Separator
                                                        : ItemKind::Text;
    drawing.look = lookOfStyle(owner->style);
    drawing.gutter = menuGutterWidth(*item, owner->style);
    if (owner->isOpen == 1) {
        const bool office = owner->style == 6 || owner->style == 0x1000000 || owner->style == UISTYLE_OFFICE2007;
        // In an open popup the right edge follows the popup's width: 200 gives 196 for the Office
        // styles and 194 for the others.
        drawing.rect.right = owner->popupWidth - (office ? 4 : 6);
    }
    const HGDIOBJ previousFont = menuFont ? SelectObject(request.hDC, menuFont) : nullptr;
    drawItem(drawing);
    if (previousFont)
        SelectObject(request.hDC, previousFont);
    // This comes after drawItem, so that the last item is already on the DC when the popup is
    // copied.
    cacheBackground(*owner, request.hDC);
    return true;
}

}  // namespace tavlin
