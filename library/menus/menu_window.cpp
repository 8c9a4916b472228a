// The procedure of the popup-menu windows ("#32768") of our menu loops: one
// record per open window, the frame and background in the menu's look, the
// placement of the top popup and its sub-menus, the shadows once a window is
// shown and the repair of the screen a bar title's popup leaves.
//
// Sections:
//   1. State
//   2. Records
//   3. Frames and backgrounds
//   4. Placement
//   5. Message handlers
//   6. The window procedure
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"

#include <algorithm>

namespace tavlin {

// ---- 1. State -----------------------------------------------------------------------------

std::vector<std::unique_ptr<PopupMenuWindow>> popupMenuWindowList;
// Innermost open popup of the loop. createRecord links a new record to it as parent and moves it
// forward; onDestroy moves it back to the parent. Null tells createRecord that the next window is
// the top popup.
PopupMenuWindow* newestPopupWindow = nullptr;
// Raised by createRecord and lowered by onDestroy; falling below 1 is the sign to give the
// selection fade back.
int openPopupWindowCount = 0;
// Screen position of the popup placed last. placePopup compares a sub-menu's x with the left value
// to learn on which side of its parent the system put it.
int lastPopupLeft = 0, lastPopupBottom = 0;
// 1 while the fade is off because createRecord turned it off. A fade that was already off leaves
// this at 0, so the restore never turns on what the user had disabled.
int selectionFadeDisabled = 0;

namespace {

// The style of the menu that opened the loop, which its sub-menus take.
int loopStyle = 0;
// Set when a window of the loop was destroyed, cleared when one was made:
// a popup left open after its sub-menu closed makes no second set of shadows.
int shadowsBlocked = 0;

enum class PopupLook { System, Whidbey, Office, Other };

// A null menu counts as style 0 and so gets the System look; Office and Whidbey therefore imply a
// menu that is not null.
PopupLook lookOf(const MenuExMenu* menu)
{
    const int style = menu ? menu->style : 0;
    if (style >= 0 && style < 5)
        return PopupLook::System;
    if (style == UISTYLE_WHIDBEY)
        return PopupLook::Whidbey;
    if (style == 6 || style == UISTYLE_OFFICE2007)
        return PopupLook::Office;
    return PopupLook::Other;
}

LRESULT passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return popupMenuSavedProc ? CallWindowProcW(popupMenuSavedProc, window, message, wParam, lParam)
                              : DefWindowProcW(window, message, wParam, lParam);
}

// This SPI action takes the value itself in the pointer argument, not an address, hence the cast.
// The final 0 keeps the change out of the user's profile.
void setSelectionFade(BOOL on)
{
    SystemParametersInfoW(SPI_SETSELECTIONFADE, 0, reinterpret_cast<void*>(static_cast<intptr_t>(on)), 0);
}

// ---- 2. Records ------------------------------------------------------------------------------

bool isLiveRecord(const PopupMenuWindow* record)
{
    // Compares addresses without reading through the pointer, so a record already freed, or
    // unrelated user data of a window, can be tested here.
    return record && std::any_of(popupMenuWindowList.begin(), popupMenuWindowList.end(),
                                 [&](const auto& entry) { return entry.get() == record; });
}

// Runs on the first message of a window that has no record yet. It depends on selectedSubmenu,
// which onSelectItem set just before the system opened the sub-menu, to tell which menu the window
// shows.
PopupMenuWindow& createRecord(HWND window)
{
    popupPaintPhase = 0;
    activeMenuHandle = selectedSubmenu;
    MenuExMenu* opened = openMenuRecord ? openMenuRecord : menuRecordOfHandle(shownMenuHandle);
    // With no popup open this window starts a loop, so its menu's style becomes the one later
    // sub-menus take.
    if (!newestPopupWindow) {
        loopStyle = opened ? opened->style : 0;
        shadowsBlocked = 0;
    }
    auto record = std::make_unique<PopupMenuWindow>();
    record->menu = opened;
    // A window made while another of the loop is open shows a sub-menu.
    if (newestPopupWindow && selectedSubmenu) {
        if (MenuExMenu* submenu = menuRecordOfHandle(selectedSubmenu)) {
            // The sub-menu's own style is kept for onDestroy to put back. The items are refreshed
            // after the change because it is the new style they have to follow.
            record->savedStyle = submenu->style;
            submenu->style = loopStyle;
            refreshMenuItems(selectedSubmenu);
            record->menu = submenu;
        }
    }
    // Null for the top popup; onSelectItem then falls back to shownMenuHandle.
    record->submenuHandle = newestPopupWindow ? selectedSubmenu : nullptr;
    record->parent = newestPopupWindow;
    record->window = window;
    record->savedHotItemTop = lastHotItemTop;
    // The list owns records through unique_ptr, so their addresses hold when the vector grows. The
    // window's user data and the parent links rely on that.
    PopupMenuWindow& made = *popupMenuWindowList.emplace_back(std::move(record));
    newestPopupWindow = &made;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&made));
    // Styles above 4 are those lookOf does not draw as System. The test for 0 stops a second popup
    // from reading the setting after the first has switched it off.
    if (made.menu && made.menu->style > 4 && selectionFadeDisabled == 0) {
        BOOL fade = FALSE;
        SystemParametersInfoW(SPI_GETSELECTIONFADE, 0, &fade, 0);
        if (fade) {
            selectionFadeDisabled = 1;
            setSelectionFade(FALSE);
        }
    }
    if (!tallMenuWindow && tallMenuCopy && !made.parent)
        tallMenuWindow = window;
    ++openPopupWindowCount;
    shadowsBlocked = 0;
    return made;
}

// The image column of the menu's items (they share one image size).
int imageColumnWidth(const MenuExMenu* menu)
{
    if (!menu)
        return 0;
    // The first item found for the menu decides the width; a menu without items gets the bare
    // padding below.
    for (const auto& item : menuItemList)
        if (item->menuHandle == menu->menuHandle)
            return menuGutterWidth(*item, menu->style);
    return menuGutterPadding;
}

// ---- 3. Frames and backgrounds ------------------------------------------------------------

bool cachedBackgroundValid(const MenuExMenu* menu)
{
    // The cached picture counts only while its size equals the popup's present size; after a
    // resize the background is drawn afresh.
    return menu && menu->backgroundDC && menu->backgroundWidth == menu->popupWidth &&
           menu->backgroundHeight == menu->popupHeight;
}

// Callers draw with this brush and do not delete it, unlike the one from dropdownFrameBrush. The
// Office branch reads the menu, which lookOf guarantees is not null for that look.
HBRUSH lookBrush(const MenuExMenu* menu, PopupLook look, int slot)
{
    if (look == PopupLook::Whidbey)
        return reinterpret_cast<HBRUSH>(getWhidbeyUiColour(UISTYLE_WHIDBEY, slot));
    return reinterpret_cast<HBRUSH>(getOfficeUiColour(menu->style, slot, 0));
}

// Right and bottom are exclusive, as FillRect takes them, and a null brush draws nothing.
void fillBox(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    const RECT box{left, top, right, bottom};
    if (brush)
        FillRect(dc, &box, brush);
}

// FrameRect draws a border one pixel wide inside the box, so a box one pixel high comes out as a
// plain horizontal line.
void frameBox(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    const RECT box{left, top, right, bottom};
    if (brush)
        FrameRect(dc, &box, brush);
}

void eraseBackground(HWND window, HDC dc, const MenuExMenu* menu, PopupLook look)
{
    if (cachedBackgroundValid(menu)) {
        BitBlt(dc, 0, 0, menu->backgroundWidth, menu->backgroundHeight, menu->backgroundDC, 0, 0, SRCCOPY);
        return;
    }
    RECT box{};
    GetWindowRect(window, &box);
    const int w = box.right - box.left, h = box.bottom - box.top;
    const int column = imageColumnWidth(menu);
    switch (look) {
    case PopupLook::System:
        fillBox(dc, 0, 0, w, h, GetSysColorBrush(COLOR_MENU));
        break;
    case PopupLook::Whidbey:
        // The two fills meet without overlap: for a column of 24 the gutter covers x 0 to 24 and
        // the item area starts at 25.
        fillBox(dc, column + 1, 0, w, h, lookBrush(menu, look, 30));
        fillBox(dc, 0, 0, column + 1, h, lookBrush(menu, look, 13));
        break;
    case PopupLook::Office: {
        // onNonClientCalcSize takes 2 pixels off the top and 2 off the bottom and 1 off either
        // side, so h - 4 and w - 2 are the client size of the Office look. Change them together.
        const RECT gutter{0, 0, column + 2, h - 4};
        drawUiStyleBackground(dc, menu->style, 13, &gutter, UIBG_SAMEWIDTH);
        fillBox(dc, column + 2, 0, w - 2, h - 4, lookBrush(menu, look, 30));
        break;
    }
    case PopupLook::Other:
        break;
    }
}

// The gap in the top (or, opening upward, bottom) edge where the first
// popup joins its title button.
void drawTitleGap(HWND window, HDC dc, const MenuExMenu* menu, PopupLook look, int h, int upwardBottom)
{
    // The first window to draw its frame claims the title gap and holds it until onDestroy clears
    // it; sub-menus, drawn later, return below.
    if (!firstPopupWindow)
        firstPopupWindow = window;
    if (titleWidth == 0 || window != firstPopupWindow)
        return;
    const int o = titleGapOffset;
    if (look == PopupLook::Whidbey) {
        // The offset shrinks by 2 but does not pass below 0 on that account: 10 gives 8, 1 gives
        // 0, and zero or a negative offset stays. With gap 8 and a title 60 wide the fill runs
        // from x 9 up to 63.
        const int gap = o >= 2 ? o - 2 : o == 1 ? 0 : o;
        if (popupOpensUpward == -1)
            fillBox(dc, gap + 1, h - 1, titleWidth + gap - 5, h, lookBrush(menu, look, 13));
        else
            fillBox(dc, gap + 1, 0, titleWidth + gap - 5, 1, lookBrush(menu, look, 13));
    } else {
        // The same with a step of 4: an offset of 10 gives 6, offsets 1 to 3 give 0. With gap 6
        // and a title 60 wide the fill runs from x 7 up to 65.
        const int gap = o >= 4 ? o - 4 : o >= 1 ? 0 : o;
        if (popupOpensUpward == -1)
            fillBox(dc, gap + 1, h - 1, titleWidth + gap - 1, upwardBottom, lookBrush(menu, look, 30));
        else
            fillBox(dc, gap + 1, 0, titleWidth + gap - 1, 1, lookBrush(menu, look, 30));
    }
}

// The colour of the bar under a dropdown button's bottom, for the frame of its popup.
HBRUSH dropdownFrameBrush()
{
    // Samples the bar 5 pixels above the button's bottom edge. The brush returned is a new one
    // that the caller must delete; without a device context it is black.
    POINT point{titleScreenLeft, titleScreenBottom - 5};
    ScreenToClient(activeMenuBar, &point);
    HDC barDC = GetWindowDC(activeMenuBar);
    const COLORREF colour = barDC ? GetPixel(barDC, point.x, point.y) : 0;
    if (barDC)
        ReleaseDC(activeMenuBar, barDC);
    return CreateSolidBrush(colour);
}

// Themed common controls newer than 6.0 leave a border of the theme's menu
// background around the system look.
void drawThemedSystemBorder(HDC dc, int w, int h)
{
    const bool newer = commonControlsMajorVersion > 6 || (commonControlsMajorVersion == 6 && commonControlsMinorVersion > 0);
    COLORREF colour = 0;
    // If the theme, the function or the colour is missing nothing is drawn, and the system's own
    // border stays as it is.
    if (themesActive != 1 || !newer || !menuTheme || !uxTheme.GetThemeColor ||
        FAILED(uxTheme.GetThemeColor(menuTheme, 9, 1, 3821, &colour)))
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    // Two full-width bands and two side bands between them form a ring 2 pixels wide, one pixel in
    // from the window's edge.
    fillBox(dc, 1, 1, w - 1, 3, brush);
    fillBox(dc, 1, h - 3, w - 1, h - 1, brush);
    fillBox(dc, 1, 3, 3, h - 3, brush);
    fillBox(dc, w - 3, 3, w - 1, h - 3, brush);
    DeleteObject(brush);
}

// Coordinates start at the window's corner, not the client's, so the device context must cover the
// whole window. WM_NCPAINT passes a window DC and printing false; WM_PRINT passes the context it
// was given and printing true.
void drawFrame(HWND window, HDC dc, const MenuExMenu* menu, PopupLook look, bool printing)
{
    RECT box{};
    GetWindowRect(window, &box);
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (look == PopupLook::System) {
        drawThemedSystemBorder(dc, w, h);
        return;
    }
    if (look == PopupLook::Whidbey) {
        frameBox(dc, 1, 1, w - 1, h - 1, lookBrush(menu, look, 30));
        // Each copy doubles one side of the frame just drawn, inward: row 1 onto row 2, column 1
        // onto column 2, and likewise at the bottom and right. The copies run the full width and
        // height and so also touch the outermost pixels, which is why the outer frame comes after
        // them.
        BitBlt(dc, 0, 2, w, 1, dc, 0, 1, SRCCOPY);
        BitBlt(dc, 2, 0, 1, h, dc, 1, 0, SRCCOPY);
        BitBlt(dc, 0, h - 3, w, 1, dc, 0, h - 2, SRCCOPY);
        BitBlt(dc, w - 3, 0, 1, h, dc, w - 2, 0, SRCCOPY);
        if (printing && dropdownMenuOpen == 1 && activeMenuBar) {
            HBRUSH outer = dropdownFrameBrush();
            frameBox(dc, 0, 0, w, h, outer);
            DeleteObject(outer);
        } else {
            frameBox(dc, 0, 0, w, h, lookBrush(menu, look, 12));
        }
        // The gap has to follow the outer frame, which would otherwise paint over it.
        drawTitleGap(window, dc, menu, look, h, h);
        return;
    }
    if (look != PopupLook::Office)
        return;
    if (!printing) {
        // These lines and the outer frame fill exactly the strip onNonClientCalcSize reserves:
        // rows 0 and 1, the last two rows, and one column at either side.
        frameBox(dc, 1, 1, w - 1, 2, lookBrush(menu, look, 30));
        frameBox(dc, 1, h - 2, w - 1, h - 1, lookBrush(menu, look, 30));
        frameBox(dc, 0, 0, w, h, lookBrush(menu, look, 12));
        drawTitleGap(window, dc, menu, look, h, h);
        return;
    }
    // When printing, the area just inside the frame is drawn as well: the gutter's top row and
    // left edge first, then the plain row beside them.
    const int column = imageColumnWidth(menu);
    const RECT gutterTop{1, 2, column + 3, 3};
    drawUiStyleBackground(dc, menu->style, 13, &gutterTop, UIBG_SAMEWIDTH);
    if (cachedBackgroundValid(menu)) {
        BitBlt(dc, 1, 3, 2, menu->backgroundHeight, menu->backgroundDC, 0, 0, SRCCOPY);
    } else {
        const RECT gutterEdge{1, 3, 3, h - 3};
        drawUiStyleBackground(dc, menu->style, 13, &gutterEdge, 0);
    }
    fillBox(dc, column + 3, 2, w, 3, lookBrush(menu, look, 30));
    frameBox(dc, 0, 1, w - 1, h - 1, lookBrush(menu, look, 30));
    // Row 2 is repeated near the bottom and columns w - 5 and w - 4 near the right edge, so both
    // can be copied only once the top row and inner frame are drawn. The outer frame then covers
    // the end pixels the copies overwrote.
    BitBlt(dc, 0, h - 3, w, 1, dc, 0, 2, SRCCOPY);
    BitBlt(dc, w - 3, 0, 2, h, dc, w - 5, 0, SRCCOPY);
    frameBox(dc, 0, 0, w, h, dropdownMenuOpen == 1 && dropdownBorderBrush ? dropdownBorderBrush : lookBrush(menu, look, 12));
    drawTitleGap(window, dc, menu, look, h, h + 1);
}

// ---- 4. Placement -------------------------------------------------------------------------

// Sizes the top popup to the planned width and, once, on the change that
// shows the window, places a sub-menu beside its parent inside the work area.
void placePopup(PopupMenuWindow& record, WINDOWPOS& position, PopupLook look)
{
    ++record.positionCount;
    const bool submenu = record.parent != nullptr;
    const bool office = look == PopupLook::Office;
    // The shift is one less than the clamp and at most 5: a clamp of 4 moves the popup by 3, one
    // of 9 by 5.
    if (!(position.flags & SWP_NOMOVE) && !submenu && popupClampShift > 1)
        position.x += std::min(5, popupClampShift - 1);
    // The size is corrected on every change that carries one, whereas the placement further down
    // runs once per record.
    if (!(position.flags & SWP_NOSIZE)) {
        if (!submenu)
            position.cx = openPopupWidth;
        else if (office)
            position.cx -= 2;
        if (look == PopupLook::Whidbey)
            position.cy -= 1;
        else if (office)
            position.cy -= 3;
    }
    if (!(position.flags & SWP_SHOWWINDOW) || record.placed)
        return;
    record.placed = true;
    RECT box{};
    GetWindowRect(record.window, &box);
    // With SWP_NOSIZE or SWP_NOMOVE set the matching fields of the structure carry no meaning, so
    // the values come from the window itself.
    const int width = position.flags & SWP_NOSIZE ? box.right - box.left : position.cx;
    const int height = position.flags & SWP_NOSIZE ? box.bottom - box.top : position.cy;
    int x = position.flags & SWP_NOMOVE ? box.left : position.x;
    int y = position.flags & SWP_NOMOVE ? box.top : position.y;
    // Until this popup is placed, lastPopupLeft still belongs to its parent. It is kept here
    // before being overwritten below, and onDestroy puts it back.
    if (record.parentLeft == 0)
        record.parentLeft = lastPopupLeft;
    if (submenu) {
        if (x > lastPopupLeft) {
            // Directly under the top popup the x is computed from that popup's planned width: left
            // 100 and width 200 give 299, one pixel over its right edge. Deeper sub-menus just
            // shift the system's own x.
            if (isLiveRecord(record.parent) && record.parent->menu && record.parent->menu->isOpen && !record.parent->parent)
                x = popupScreenLeft + openPopupWidth - 1;
            else
                x += office ? 3 : 5;
        } else if (!office) {
            x -= 2;
        }
        y += 2;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), &monitor)) {
            // A sub-menu that would pass the right edge flips to the other side of its parent:
            // parent left 1700 and width 250 give 1451, again overlapping by one pixel. The bottom
            // is corrected only when no flip took place.
            if (x + width > monitor.rcWork.right)
                x = lastPopupLeft - width + 1;
            else if (y + height > monitor.rcWork.bottom)
                y = monitor.rcWork.bottom - height;
        }
        position.x = x;
        position.y = y;
        // Without clearing this flag the system would ignore the new x and y.
        position.flags &= ~static_cast<UINT>(SWP_NOMOVE);
    }
    // Stored for top popups too, since the sub-menu opened next measures itself against them.
    lastPopupLeft = x;
    lastPopupBottom = y + height;
}

// Repaints in the bar the parts of the saved popup rectangle that the new
// popup does not cover.
void repaintBarUnder(const RECT& now)
{
    // A width of 0 means no earlier popup left an area to repair.
    if (savedPopupArea.width == 0 || !activeMenuBar)
        return;
    const RECT saved{savedPopupArea.left, savedPopupArea.top, savedPopupArea.left + savedPopupArea.width,
                     savedPopupArea.top + savedPopupArea.height};
    auto repaint = [](RECT part) {
        // The part arrives in screen coordinates; the rectangle is mapped as its two corner points
        // into the bar's client area.
        MapWindowPoints(nullptr, activeMenuBar, reinterpret_cast<POINT*>(&part), 2);
        // Drawing in the bar is switched on for this one repaint and off again afterwards, so
        // RedrawWindow has to finish the painting at once through RDW_UPDATENOW.
        SendMessageW(activeMenuBar, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(activeMenuBar, &part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        SendMessageW(activeMenuBar, WM_SETREDRAW, FALSE, 0);
    };
    // If the saved area spans x 100 to 300 and the new popup 150 to 250, the strips 250 to 300 and
    // 100 to 150 are repainted. A popup that starts below the saved area leaves all of it to
    // repaint.
    if (now.right < saved.right)
        repaint({now.right, saved.top, saved.right, saved.bottom});
    if (now.left > saved.left)
        repaint({saved.left, saved.top, now.left, saved.bottom});
    if (now.top > saved.bottom)
        repaint(saved);
}

bool repairsScreen(const PopupMenuWindow& record)
{
    // Under desktop composition windows keep their own surfaces and a closed popup leaves no hole,
    // so the repair is limited to the uncomposed screen and to menus opened from a button.
    return !dwmCompositionEnabled && record.menu && record.menu->openedFromButton;
}

// ---- 5. Message handlers ----------------------------------------------------------------------

LRESULT onDestroy(PopupMenuWindow& record, HWND window, WPARAM wParam, LPARAM lParam)
{
    // The parent may already be gone, so its pointer is looked up in the list before it is read;
    // the same holds for the step back of newestPopupWindow.
    if (isLiveRecord(record.parent))
        activeMenuHandle = record.parent->submenuHandle;
    lastPopupLeft = record.parentLeft;
    if (newestPopupWindow == &record)
        newestPopupWindow = isLiveRecord(record.parent) ? record.parent : nullptr;
    lastHotItemTop = record.savedHotItemTop;
    if (record.replacementShadow)
        DestroyWindow(record.replacementShadow);
    if (record.hiddenShadow && IsWindow(record.hiddenShadow))
        ShowWindow(record.hiddenShadow, SW_SHOWNA);
    // The menu can have been removed while its popup was open. Its pointer is searched in menuList
    // first, and the borrowed style is undone only if it is still there.
    if (record.savedStyle >= 0 && record.menu &&
        std::any_of(menuList.begin(), menuList.end(), [&](const auto& entry) { return entry.get() == record.menu; })) {
        record.menu->style = record.savedStyle;
        refreshMenuItems(record.menu->menuHandle);
    }
    if (firstPopupWindow == window)
        firstPopupWindow = nullptr;
    if (tallMenuWindow == window)
        tallMenuWindow = nullptr;
    // Children of this record move up to its parent, so no link points at the record once it is
    // freed.
    for (auto& other : popupMenuWindowList)
        if (other->parent == &record)
            other->parent = record.parent;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // The record is destroyed here. Everything needed from it has to be read above, and nothing
    // below may touch the reference.
    std::erase_if(popupMenuWindowList, [&](const auto& entry) { return entry.get() == &record; });
    const LRESULT result = passOn(window, WM_DESTROY, wParam, lParam);
    // WM_NCDESTROY still follows. With the saved procedure back in place it bypasses
    // menuWindowProc, which would find no record and create a new one for a dying window.
    if (popupMenuSavedProc)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(popupMenuSavedProc));
    --openPopupWindowCount;
    if (selectionFadeDisabled == 1 && openPopupWindowCount < 1) {
        setSelectionFade(TRUE);
        selectionFadeDisabled = 0;
    }
    shadowsBlocked = 1;
    return result;
}

// The system clearing the selection while the mouse rests on an item keeps
// that item; leaving an item with an open sub-menu deselects its window.
LRESULT onSelectItem(PopupMenuWindow& record, HWND window, WPARAM wParam, LPARAM lParam)
{
    HMENU menu = record.submenuHandle ? record.submenuHandle : shownMenuHandle;
    auto position = static_cast<int>(wParam);
    if (position < 0) {
        POINT mouse{};
        GetCursorPos(&mouse);
        RECT box{};
        GetWindowRect(window, &box);
        const int count = GetMenuItemCount(menu);
        // One past the count stands for no item found; the test for found <= count below rejects
        // it.
        int found = count + 1;
        for (int index = 0; index <= count; ++index) {
            RECT item{};
            if (GetMenuItemRect(nullptr, menu, static_cast<UINT>(index), &item) && item.top <= mouse.y &&
                mouse.y <= item.bottom) {
                found = index;
                break;
            }
        }
        const bool hasSubmenu = GetSubMenu(menu, found) != nullptr;
        // An item with a sub-menu accepts the mouse closer to the left and right edges than a
        // plain one. Outside these limits the position stays negative and the selection is
        // cleared.
        const bool inside = box.top + 1 < mouse.y && mouse.y < box.bottom - 1 &&
                            (hasSubmenu ? box.left < mouse.x && mouse.x < box.right
                                        : box.left + 1 < mouse.x && mouse.x < box.right - 2);
        if (inside && found <= count)
            position = found;
    }
    itemSelected = position >= 0 ? 1 : 0;
    HMENU submenu = position >= 0 ? GetSubMenu(menu, position) : nullptr;
    if (submenu) {
        // If the newly selected item's sub-menu is already open in another window, that window is
        // told to drop its own selection.
        for (const auto& other : popupMenuWindowList)
            if (other->window != window && other->submenuHandle == submenu) {
                // The handle is copied and the loop left right after the call, because the message
                // can re-enter menuWindowProc and change the list being walked.
                HWND showing = other->window;
                MenuLockRelease release;
                SendMessageW(showing, 0x1E5, static_cast<WPARAM>(-1), 0);
                break;
            }
    }
    // createRecord reads this when the system makes the next window, so it must be set before the
    // message is passed on.
    selectedSubmenu = submenu;
    submenuOpening = submenu ? 1 : 0;
    MenuLockRelease release;
    // While the menu scrolls, the system is told that nothing is selected, whatever position was
    // found.
    return passOn(window, 0x1E5, menuScrollActive ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(position), lParam);
}

// While the tall copy scrolls its popup keeps its place, size and order:
// the system may size a shown popup to its changed items. Showing and
// hiding still go through, and so does the change that first shows it.
bool keepsScrollingPopup(const PopupMenuWindow& record, HWND window, WINDOWPOS& position)
{
    if (window != tallMenuWindow || !record.placed || (menuScrollActive != 1 && scrollHoverActive != 1))
        return false;
    // The flags are set even when the result is false: a show or hide then continues through
    // onPositionChanging, but placePopup finds move and size excluded and changes nothing.
    position.flags |= SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    return !(position.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW));
}

LRESULT onPositionChanging(PopupMenuWindow& record, HWND window, WPARAM wParam, LPARAM lParam, PopupLook look)
{
    auto& position = *reinterpret_cast<WINDOWPOS*>(lParam);
    if (keepsScrollingPopup(record, window, position))
        return 0;
    // The shadows are windows of their own and would stay on the screen after their menu is
    // hidden.
    if (position.flags & SWP_HIDEWINDOW)
        for (const auto& set : menuShadowSets)
            if (set->menuWindow == window)
                for (HWND shadow : set->shadows)
                    if (shadow)
                        ShowWindow(shadow, SW_HIDE);
    // For Office the corrected values are in place before the saved procedure sees them; for the
    // other looks that procedure runs first and the corrections are applied to its result.
    if (look == PopupLook::Office) {
        placePopup(record, position, look);
        MenuLockRelease release;
        passOn(window, WM_WINDOWPOSCHANGING, wParam, lParam);
        return 0;
    }
    const LRESULT result = passOn(window, WM_WINDOWPOSCHANGING, wParam, lParam);
    placePopup(record, position, look);
    return look == PopupLook::Whidbey ? 0 : result;
}

// Once shown: the shadows, and for a bar title's popup the repair of what
// the previous one covered.
LRESULT onPositionChanged(PopupMenuWindow& record, HWND window, WPARAM wParam, LPARAM lParam)
{
    const auto& position = *reinterpret_cast<const WINDOWPOS*>(lParam);
    if ((position.flags & SWP_SHOWWINDOW) && record.placed) {
        if (shadowsBlocked != 1)
            createMenuShadows(record);
        if (repairsScreen(record)) {
            RECT now{};
            GetWindowRect(window, &now);
            // Both repairs come before the new area is stored, since repaintBarUnder compares the
            // popup with the previous one's rectangle.
            repaintBarUnder(now);
            repairUncoveredArea(window, record.menu);
            savedPopupArea = {now.left, now.top, now.right - now.left, now.bottom - now.top};
        }
    }
    return passOn(window, WM_WINDOWPOSCHANGED, wParam, lParam);
}

LRESULT onNonClientCalcSize(WPARAM wParam, LPARAM lParam)
{
    if (!wParam)
        return 0;
    // The first rectangle comes in as the window's and goes out as the client's: a window of 200
    // by 300 gets a client area of 198 by 296. drawFrame and eraseBackground count on these
    // margins.
    RECT& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
    client.top += 2;
    client.left += 1;
    client.right -= 1;
    client.bottom -= 2;
    return WVR_REDRAW;
}

LRESULT onCreateOffice(HWND window, WPARAM wParam, LPARAM lParam)
{
    // The system's popup keeps its menu from the creation data, so it hears
    // the creation; the frame styles go afterwards.
    const LRESULT result = passOn(window, WM_CREATE, wParam, lParam);
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~static_cast<LONG>(WS_BORDER | WS_DLGFRAME));
    SetWindowLongW(window, GWL_EXSTYLE,
                   GetWindowLongW(window, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME));
    return result;
}

LRESULT onNonClientPaint(PopupMenuWindow& record, HWND window, WPARAM wParam, LPARAM lParam, PopupLook look)
{
    LRESULT result = 0;
    // The Office frame is drawn entirely by drawFrame, so the system's border is skipped. The
    // other looks let the system paint first and draw over it.
    if (look != PopupLook::Office)
        result = passOn(window, WM_NCPAINT, wParam, lParam);
    HDC dc = GetWindowDC(window);
    if (dc) {
        drawFrame(window, dc, record.menu, look, false);
        ReleaseDC(window, dc);
    }
    return result;
}

LRESULT handleLook(PopupMenuWindow& record, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Taken anew for each message, so a style changed while the popup is open shows from the next
    // message on.
    const PopupLook look = lookOf(record.menu);
    if (look == PopupLook::Other)
        return passOn(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return look == PopupLook::Office ? onCreateOffice(window, wParam, lParam) : passOn(window, message, wParam, lParam);
    case WM_NCCALCSIZE:
        return look == PopupLook::Office ? onNonClientCalcSize(wParam, lParam) : passOn(window, message, wParam, lParam);
    case WM_ERASEBKGND:
        eraseBackground(window, reinterpret_cast<HDC>(wParam), record.menu, look);
        return 0;
    case WM_NCPAINT:
        return onNonClientPaint(record, window, wParam, lParam, look);
    case WM_PRINT: {
        // The system prints its popup first; the frame then goes over it in the same device
        // context.
        const LRESULT result = passOn(window, message, wParam, lParam);
        drawFrame(window, reinterpret_cast<HDC>(wParam), record.menu, look, true);
        return result;
    }
    case WM_WINDOWPOSCHANGING:
        return onPositionChanging(record, window, wParam, lParam, look);
    case WM_WINDOWPOSCHANGED:
        return onPositionChanged(record, window, wParam, lParam);
    case WM_PAINT:
        if (repairsScreen(record)) {
            const LRESULT result = passOn(window, message, wParam, lParam);
            repairUncoveredArea(window, record.menu);
            return result;
        }
        return passOn(window, message, wParam, lParam);
    default:
        return passOn(window, message, wParam, lParam);
    }
}

}  // namespace

PopupMenuWindow* popupWindowRecord(HWND window)
{
    auto* record = reinterpret_cast<PopupMenuWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The user data counts only if it is a listed record made for this very window; otherwise
    // menuWindowProc creates one.
    return isLiveRecord(record) && record->window == window ? record : nullptr;
}

bool pointOnLoopPopup(POINT point)
{
    LockGuard guard(menuLock);
    for (const auto& record : popupMenuWindowList) {
        RECT box{};
        // Takes screen coordinates. As PtInRect counts, the left and top edges are inside and the
        // right and bottom edges are not.
        if (IsWindowVisible(record->window) && GetWindowRect(record->window, &box) && PtInRect(&box, point))
            return true;
    }
    return false;
}

void forgetClosedPopupWindows()
{
    LockGuard guard(menuLock);
    // Drops records whose window vanished without onDestroy having removed them. The shared state
    // is reset only when no record remains, as open popups still use it.
    std::erase_if(popupMenuWindowList, [](const auto& record) { return !IsWindow(record->window); });
    if (popupMenuWindowList.empty()) {
        newestPopupWindow = nullptr;
        openPopupWindowCount = 0;
        firstPopupWindow = nullptr;
        restoreSelectionFade();
    }
}

void restoreSelectionFade()
{
    // Acts only on a fade this code switched off, so a repeated call does nothing.
    if (selectionFadeDisabled == 1) {
        setSelectionFade(TRUE);
        selectionFadeDisabled = 0;
    }
}

// ---- 6. The window procedure -----------------------------------------------------------------

LRESULT CALLBACK menuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Cleared on every message; onSelectItem sets it again when an item is selected.
    itemSelected = 0;
    LockGuard guard(menuLock);
    PopupMenuWindow* record = popupWindowRecord(window);
    if (!record)
        record = &createRecord(window);
    switch (message) {
    case WM_DESTROY:
        return onDestroy(*record, window, wParam, lParam);
    case 0x1E5:  // MN_SELECTITEM, which Wine's loop never sends
        return onSelectItem(*record, window, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
        if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW)
            tallCopyPopupShown(window);
        return handleLook(*record, window, message, wParam, lParam);
    default:
        // The number comes from a call at run time, so it cannot be a case label and is compared
        // here.
        if (message == tallMenuCheckMessage()) {
            checkShownTallCopy(window, true);
            return 0;
        }
        return handleLook(*record, window, message, wParam, lParam);
    }
}

}  // namespace tavlin
