// Page scrolling: an autoscroll page is moved inside its panel over its
// content (its visible child windows); the two "SCROLLBAR" windows and the
// size box between them are children of the panel, so they stay at its edges
// while the page moves underneath. GUI thread only.
//
// Sections:
//   1. The size box
//   2. Measuring, sizing and laying out
//   3. The bars' messages
//   4. Exported functions
#include "panel_internal.h"

#include "core/core_internal.h"
#include "menus/menus_internal.h"

#include <algorithm>
#include <cstdlib>

namespace tavlin {

// ---- 1. The size box ---------------------------------------------------------------

namespace {

constexpr wchar_t scrollbarBoxClassName[] = L"Tavlin_ScrollbarBox";

// Registers the class on first use. A failure leaves the flag false, so the next call tries again,
// and a class that already exists counts as success.
bool registerScrollbarBoxClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_PARENTDC;
        windowClass.lpfnWndProc = scrollbarBoxProc;
        windowClass.hInstance = panelModule();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = scrollbarBoxClassName;
        registered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return registered;
}

// Compares all four edges. Setting a remembered rectangle's left to -1 therefore forces a new
// layout, because a client rectangle starts at 0 and can never equal it.
bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Visible as its tracking record saw it last (windows of an unhooked thread have none).
bool recordedVisible(HWND window)
{
    if (!window)
        return false;
    // The record alone decides when there is one. The fallback, IsWindowVisible, also needs every
    // parent to be visible.
    if (const TrackWin* record = trackRecordOf(window))
        return record->visible == 1;
    return IsWindowVisible(window) != FALSE;
}

// Left and top are 0, so right and bottom can be used as width and height.
RECT clientRectOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

void hideBoxWhenVisible(const PanelExPage* page)
{
    if (page->sizeBox && recordedVisible(page->sizeBox))
        ShowWindow(page->sizeBox, SW_HIDE);
}

}  // namespace

// Default handling is enough: the class has no background brush, so the default erase paints
// nothing.
LRESULT CALLBACK scrollbarBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- 2. Measuring, sizing and laying out -----------------------------------------------

int computeContentExtents(PanelExPage* page)
{
    // Only direct children with a tracking record that says visible are counted; there is no
    // fallback to IsWindowVisible here. The boxes are mapped into the page's own coordinates, so
    // the result does not depend on how far the page is scrolled.
    LONG right = 0, bottom = 0;
    for (HWND child = GetWindow(page->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const TrackWin* record = trackRecordOf(child);
        if (!record || record->visible != 1)
            continue;
        RECT box{};
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, page->window, reinterpret_cast<POINT*>(&box), 2);
        right = std::max(right, box.right);
        bottom = std::max(bottom, box.bottom);
    }
    // Stores the last pixel used and not the size: a child ending at right edge 600 gives 599, and
    // a page without counted children gives -1.
    page->contentRight = right - 1;
    page->contentBottom = bottom - 1;
    page->extentsStale = 0;
    // Makes layOutPageScrolling go on to resize the page and update its bars after a new
    // measurement.
    page->layoutChanged = 1;
    return 0;
}

// Moves the page by dx and dy from where it is now and sizes it to the larger of content and
// panel. Calling it with 0 and 0 only adjusts the size. The scroll positions are not touched, so a
// caller that moves the page must update them itself.
int resizePageToContent(PanelExPage* page, int dx, int dy)
{
    RECT position{};
    GetWindowRect(page->window, &position);
    MapWindowPoints(nullptr, page->panelWindow, reinterpret_cast<POINT*>(&position), 2);
    const RECT panelClient = clientRectOf(page->panelWindow);
    // Always a pixel larger than the panel's client area.
    int width = std::max<int>(page->contentRight, panelClient.right) + 1;
    int height = std::max<int>(page->contentBottom, panelClient.bottom) + 1;
    // Room for the bar lets the end of the content scroll clear of it. With content up to 599, a
    // panel 400 wide and a bar 17 wide, the page is 617 wide; scrolled to its end at 217, it still
    // reaches the panel's right edge, and pixel 599 lies at 382, just left of the bar.
    if (page->verticalShown && page->verticalBar)
        width += clientRectOf(page->verticalBar).right;
    if (page->horizontalShown && page->horizontalBar)
        height += clientRectOf(page->horizontalBar).bottom;
    const int x = position.left + dx, y = position.top + dy;
    const RECT wanted{x, y, x + width, y + height};
    // Skips the window call when the page was last given exactly this rectangle.
    if (sameRect(wanted, page->pageRect))
        return 0;
    // Nothing is redrawn or copied here; scrollPage refreshes the panel after its moves.
    SetWindowPos(page->window, nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
    page->pageRect = wanted;
    return 0;
}

namespace {

// One axis of updateScrollBars.
struct Axis {
    // The reference members write straight into the page, so an Axis can be passed by value. Bar,
    // never and content are copies taken when the Axis is built.
    HWND bar;
    int32_t& shown;
    int32_t never;
    int32_t& position;
    int32_t& range;
    RECT& layoutRect;
    int32_t content;
    bool horizontal;
};

// Acts only when the state has to change. `never` prevents a bar from being shown, but does not
// hide one that is already visible and needed.
void showOrHideBar(PanelExPage* page, Axis axis, bool needed)
{
    if (!axis.bar)
        return;
    if (needed && !axis.shown && !axis.never) {
        ShowWindow(axis.bar, SW_SHOW);
        axis.shown = 1;
    } else if (!needed && axis.shown) {
        // The bar is set back to 0 before it is hidden, so that it matches the page, which returns
        // to the edge below.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = 0;
        SetScrollInfo(axis.bar, SB_CTL, &info, FALSE);
        // Back to the page's edge on this axis.
        resizePageToContent(page, axis.horizontal ? axis.position : 0, axis.horizontal ? 0 : axis.position);
        // Cleared only after the move above, which needs the old position as its distance.
        axis.position = 0;
        axis.range = 0;
        // Forces layoutScrollBars to place the bar again when it comes back.
        axis.layoutRect.left = -1;
        ShowWindow(axis.bar, SW_HIDE);
        axis.shown = 0;
    }
}

// Gives the bar its range and page size, then moves the page if the bar had to pull its position
// back.
void giveRange(PanelExPage* page, Axis axis, int pageSize)
{
    if (!axis.shown || !axis.bar)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    // The range is inclusive, so the last position is nMax - nPage + 1: content up to 599 with a
    // page of 383 ends at 217.
    info.nMax = axis.content;
    // nPage is unsigned; a negative size from a very small panel would turn into a huge one.
    info.nPage = static_cast<UINT>(std::max(pageSize, 0));
    SetScrollInfo(axis.bar, SB_CTL, &info, FALSE);
    info.fMask = SIF_POS;
    GetScrollInfo(axis.bar, SB_CTL, &info);
    // A smaller range makes the bar lower its position. If content shrinks from 599 to 499 with a
    // page of 383, position 217 becomes 117, and the page moves 100 back towards its start.
    if (info.nPos != axis.position) {
        const int moved = axis.position - info.nPos;
        resizePageToContent(page, axis.horizontal ? moved : 0, axis.horizontal ? 0 : moved);
        axis.position = info.nPos;
        page->layoutChanged = 1;
    }
    if (axis.range != axis.content) {
        axis.range = axis.content;
        page->layoutChanged = 1;
    }
}

}  // namespace

// Decides for an autoscroll page which bars are needed, then sets their ranges. The horizontal
// test uses verticalShown as it was before this call, so a vertical bar that changes now affects
// the horizontal decision only at the next call.
int updateScrollBars(PanelExPage* page)
{
    if (page->autoscroll != 1)
        return 0;
    const RECT client = clientRectOf(page->panelWindow);
    const int32_t contentWidth = page->contentRight, contentHeight = page->contentBottom;
    Axis horizontal{page->horizontalBar,   page->horizontalShown,      page->noHorizontal, page->horizontalPosition,
                    page->horizontalRange, page->horizontalLayoutRect, contentWidth,       true};
    Axis vertical{page->verticalBar,   page->verticalShown,      page->noVertical, page->verticalPosition,
                  page->verticalRange, page->verticalLayoutRect, contentHeight,    false};
    // The horizontal bar is decided first; the vertical one sees its outcome.
    showOrHideBar(page, horizontal,
                  contentWidth >= client.right ||
                      (page->verticalShown && contentWidth >= client.right - scrollBarWidth));
    // Content is a last pixel, so reaching the client size already means overflow. With a client
    // height of 300 and content up to 290, no bar is needed, but a horizontal bar 17 high leaves
    // 283 and makes the vertical one necessary.
    showOrHideBar(page, vertical,
                  contentHeight >= client.bottom ||
                      (page->horizontalShown && contentHeight >= client.bottom - scrollBarHeight));
    // Comes after both decisions, because each bar's page size shrinks by the thickness of the
    // other one.
    giveRange(page, horizontal, client.right - (page->verticalShown ? scrollBarWidth : 0));
    giveRange(page, vertical, client.bottom - (page->horizontalShown ? scrollBarHeight : 0));
    return 0;
}

// Places the bars that are shown along the panel's edges. Each layout rectangle remembers the
// client area its bar was last placed for, so an unchanged panel causes no window moves.
int layoutScrollBars(PanelExPage* page)
{
    const RECT client = clientRectOf(page->panelWindow);
    const bool horizontal = page->horizontalShown && page->horizontalBar;
    const bool vertical = page->verticalShown && page->verticalBar;
    if (horizontal && !vertical) {
        // A visible box means the bar may still stop short of the corner, so it has to be placed
        // again at full width. This must be checked before the box is hidden below.
        if (page->sizeBox && recordedVisible(page->sizeBox))
            page->horizontalLayoutRect.left = -1;
        if (!sameRect(client, page->horizontalLayoutRect)) {
            SetWindowPos(page->horizontalBar, nullptr, 0, client.bottom - scrollBarHeight, client.right,
                         scrollBarHeight, SWP_NOREDRAW);
            page->horizontalLayoutRect = client;
            page->layoutChanged = 1;
        }
        hideBoxWhenVisible(page);
    } else if (vertical && !horizontal) {
        // The same for the vertical bar, which has to grow down over the corner.
        if (page->sizeBox && recordedVisible(page->sizeBox))
            page->verticalLayoutRect.left = -1;
        if (!sameRect(client, page->verticalLayoutRect)) {
            SetWindowPos(page->verticalBar, nullptr, client.right - scrollBarWidth, 0, scrollBarWidth, client.bottom,
                         SWP_NOREDRAW);
            page->verticalLayoutRect = client;
            page->layoutChanged = 1;
        }
        hideBoxWhenVisible(page);
    } else if (horizontal && vertical) {
        // Either rectangle being out of date moves both bars, since each one's length depends on
        // the other being there. In a 400 by 300 client with bars 17 thick, the horizontal bar is
        // 383 wide and the vertical one 283 high.
        if (!sameRect(client, page->horizontalLayoutRect) || !sameRect(client, page->verticalLayoutRect)) {
            // The box is moved with the bars but never shown here.
            HDWP batch = BeginDeferWindowPos(3);
            // Each deferred step returns the handle for the next, or null on failure, so every
            // step checks it before going on.
            if (batch)
                batch = DeferWindowPos(batch, page->horizontalBar, nullptr, 0, client.bottom - scrollBarHeight,
                                       client.right - scrollBarWidth, scrollBarHeight, SWP_NOREDRAW);
            if (batch)
                batch = DeferWindowPos(batch, page->verticalBar, nullptr, client.right - scrollBarWidth, 0,
                                       scrollBarWidth, client.bottom - scrollBarHeight, SWP_NOREDRAW);
            if (batch && page->sizeBox)
                batch = DeferWindowPos(batch, page->sizeBox, nullptr, client.right - scrollBarWidth,
                                       client.bottom - scrollBarHeight, scrollBarWidth, scrollBarHeight, SWP_NOREDRAW);
            if (batch)
                EndDeferWindowPos(batch);
            page->horizontalLayoutRect = client;
            page->verticalLayoutRect = client;
            page->layoutChanged = 1;
        }
    } else {
        hideBoxWhenVisible(page);
    }
    return 0;
}

// Brings an autoscroll page up to date in a fixed order: measure, size the page, decide on the
// bars, place them. A new measurement sets layoutChanged, so the later steps follow it even
// without `force`.
int layOutPageScrolling(PanelExPage* page, bool force)
{
    if (page->autoscroll != 1)
        return 0;
    if (page->extentsStale == 1)
        computeContentExtents(page);
    if (force || page->layoutChanged == 1) {
        resizePageToContent(page, 0, 0);
        updateScrollBars(page);
        // Comes after updateScrollBars, which sets the shown flags that select the layout.
        layoutScrollBars(page);
    }
    return 0;
}

// ---- 3. The bars' messages -------------------------------------------------------------

namespace {

SCROLLINFO readBar(HWND bar, UINT mask)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    GetScrollInfo(bar, SB_CTL, &info);
    return info;
}

// Returns the position the bar accepted, which can differ from the one asked for: with an end
// position of 217, asking for 230 gives 217.
int setBarPosition(HWND bar, int position, bool redraw)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(bar, SB_CTL, &info, redraw ? TRUE : FALSE);
    return readBar(bar, SIF_POS).nPos;
}

// A step towards the start that would pass the range's start ends at it.
int clampedBackStep(int step, const SCROLLINFO& info)
{
    // At position 6 a step of 10 would reach -4, so it is cut by 4 to 6; at position 0 it becomes
    // 0. The sum relies on the range starting at 0, as giveRange sets it.
    if (info.nPos - step < info.nMin)
        step -= std::abs(info.nPos - step);
    return step;
}

}  // namespace

// Handles a scroll message for the panel's current page, and only if it comes from that page's own
// bar. Bar, stored position and page window have to move by the same amount, or later distances
// would be wrong.
int scrollPage(PanelEx* panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    PanelExPage* page = panel->currentPage;
    if (!page || page->autoscroll != 1)
        return 0;
    const bool horizontal = message == WM_HSCROLL;
    HWND bar = horizontal ? page->horizontalBar : page->verticalBar;
    if (!bar || reinterpret_cast<HWND>(lParam) != bar)
        return 0;
    int32_t& position = horizontal ? page->horizontalPosition : page->verticalPosition;
    // A step of 0 means that none was set; the line cases below then use 10.
    const int32_t lineStep = horizontal ? page->horizontalStep : page->verticalStep;
    // A positive distance shows content further left (or up).
    auto move = [&](int distance) {
        resizePageToContent(page, horizontal ? distance : 0, horizontal ? 0 : distance);
    };

    // The horizontal and vertical scroll codes share their values (SB_LINELEFT equals SB_LINEUP,
    // for example), so one switch serves both axes.
    switch (LOWORD(wParam)) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        const int target = HIWORD(wParam);
        // From position 50 to target 80 the distance is -30, so the page moves left or up. The
        // stored position is updated only afterwards, because the distance is taken from it.
        move(position - target);
        setBarPosition(bar, target, LOWORD(wParam) == SB_THUMBTRACK);
        position = target;
        break;
    }
    case SB_LINELEFT:
    case SB_PAGELEFT: {
        const SCROLLINFO info = readBar(bar, SIF_RANGE | SIF_PAGE | SIF_POS);
        const bool line = LOWORD(wParam) == SB_LINELEFT;
        const int step = clampedBackStep(line ? (lineStep ? lineStep : 10) : static_cast<int>(info.nPage), info);
        if (line)
            setBarPosition(bar, info.nPos - step, true);
        // At the start of the range the step is 0, and neither the page nor the position changes.
        if (step > 0) {
            move(step);
            position -= step;
            if (!line)
                setBarPosition(bar, position, true);
        }
        break;
    }
    case SB_LINERIGHT:
    case SB_PAGERIGHT: {
        const SCROLLINFO info = readBar(bar, SIF_RANGE | SIF_PAGE | SIF_POS);
        const int step = LOWORD(wParam) == SB_LINERIGHT ? (lineStep ? lineStep : 10) : static_cast<int>(info.nPage);
        // The bar clamps the position: move only by what it accepted.
        const int moved = setBarPosition(bar, info.nPos + step, true) - info.nPos;
        // At 210 with an end of 217, a step of 10 is accepted as 217, so the page moves by 7; at
        // the end itself it does not move.
        if (moved > 0) {
            move(-moved);
            position += moved;
        }
        break;
    }
    case SB_LEFT: {
        const SCROLLINFO info = readBar(bar, SIF_RANGE);
        setBarPosition(bar, info.nMin, true);
        if (position - info.nMin > 0)
            move(position - info.nMin);
        position = info.nMin;
        break;
    }
    case SB_RIGHT: {
        const SCROLLINFO info = readBar(bar, SIF_RANGE | SIF_POS);
        // Asks for more than the bar can reach and uses what it accepts: for a range up to 599 and
        // a page of 383 that is 217.
        const int now = setBarPosition(bar, info.nMax, true);
        if (now - info.nPos > 0) {
            move(-(now - info.nPos));
            position = now;
        }
        break;
    }
    default:
        break;
    }
    // Needed because resizePageToContent moves the page without redrawing. It also runs for codes
    // that moved nothing.
    refreshPanelWindow(panel->window, nullptr, 0);
    return 0;
}

}  // namespace tavlin

using namespace tavlin;

// ---- 4. Exported functions ---------------------------------------------------------------

namespace {

// None leaves a bar as it is, which differs from asking to hide it.
enum class BarRequest { None, Show, Hide };

// The bar is made at 0, 0 as a child of the panel; layoutScrollBars gives it its real place later.
HWND createBar(HWND panel, DWORD style, int width, int height)
{
    return CreateWindowExW(WS_EX_TRANSPARENT, L"SCROLLBAR", nullptr, style, 0, 0, width, height, panel, nullptr,
                           panelModule(), nullptr);
}

// The box in the corner between the bars, made hidden on first need.
void ensureSizeBox(PanelExPage* page, HWND panelWindow, const RECT& client)
{
    if (page->sizeBox)
        return;
    page->sizeBox = createScrollbarBox(panelWindow, client.right - scrollBarWidth, client.bottom - scrollBarHeight, 0);
    page->sizeBoxRecord = trackRecordOf(page->sizeBox);
}

}  // namespace

extern "C" {

HWND TAVLIN_API createScrollbarBox(HWND parent, int x, int y, int visible)
try {
    ensureLibraryInitialized();
    if (!registerScrollbarBoxClass())
        return nullptr;
    // Any nonzero value means visible; SetPanelExPageScrolling passes the WS_VISIBLE bit itself.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    return CreateWindowExW(WS_EX_TRANSPARENT, scrollbarBoxClassName, nullptr, style, x, y, scrollBarWidth,
                           scrollBarHeight, parent, nullptr, panelModule(), nullptr);
} TAVLIN_EXPORT_GUARD(nullptr)

INT_PTR TAVLIN_API GetPanelExPageScrolling(INT_PTR panelReference, INT_PTR pageReference, int what)
try {
    ensureLibraryInitialized();
    const PanelExPage* page = findPage(panelOf(panelReference), pageReference);
    if (!page)
        return 0;
    // The value is compared as a whole, so it names one item and is not a combination of flags as
    // in SetPanelExPageScrolling.
    switch (what) {
    case PAGESCROLLING_HORIZONTAL:
        return page->horizontalShown;
    case PAGESCROLLING_VERTICAL:
        return page->verticalShown;
    case PAGESCROLLING_AUTO:
        return page->autoscroll;
    case PAGESCROLLING_HORIZONTALBAR:
        return reinterpret_cast<INT_PTR>(page->horizontalBar);
    case PAGESCROLLING_VERTICALBAR:
        return reinterpret_cast<INT_PTR>(page->verticalBar);
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetPanelExPageScrolling(INT_PTR panelReference, INT_PTR pageReference, int flags, int state)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    PanelExPage* page = findPage(panel, pageReference);
    if (!page)
        return 0;

    BarRequest horizontal = BarRequest::None, vertical = BarRequest::None;
    DWORD visibility = 0;
    // Any other state changes no setting and requests nothing, but the call still ends with a
    // layout and returns 1.
    if (state == 0 || state == 1) {
        const bool on = state == 1;
        if (flags & PAGESCROLLING_HORIZONTAL) {
            horizontal = on ? BarRequest::Show : BarRequest::Hide;
            if (on)
                visibility = WS_VISIBLE;
        }
        if (flags & PAGESCROLLING_VERTICAL) {
            vertical = on ? BarRequest::Show : BarRequest::Hide;
            if (on)
                visibility = WS_VISIBLE;
        }
        if (flags & PAGESCROLLING_NOHORIZONTAL)
            page->noHorizontal = on ? 1 : 0;
        if (flags & PAGESCROLLING_NOVERTICAL)
            page->noVertical = on ? 1 : 0;
        if (flags & PAGESCROLLING_AUTO) {
            // Switching autoscroll off clears only this setting; the bars stay as they are unless
            // their own flags are passed too.
            page->autoscroll = on ? 1 : 0;
            if (on) {
                // Installed once and shared through the global handle, for the thread that owns
                // this page's window.
                if (!keyboardHookHandle)
                    keyboardHookHandle = SetWindowsHookExW(WH_KEYBOARD, menuKeyboardHook, nullptr,
                                                           GetWindowThreadProcessId(page->window, nullptr));
                // Autoscroll needs both bars to exist, so that updateScrollBars can show and hide
                // them. The visibility style is not set here, so with this flag alone new bars
                // start hidden.
                horizontal = vertical = BarRequest::Show;
            }
        }
        if (flags & PAGESCROLLING_BARSOUTSIDE)
            page->barsOutsideContent = on ? 1 : 0;
    }
    // New bars of a page that is not the current one are created hidden, or they would appear over
    // another page.
    if (panel->currentPage != page)
        visibility = 0;

    const RECT client = clientRectOf(page->window);
    const HWND panelWindow = panel->window;
    const DWORD barStyle = visibility | WS_CHILD;
    // Neither bar exists and both are wanted, so they are made together with the box for the
    // corner.
    if (horizontal == BarRequest::Show && vertical == BarRequest::Show && !page->horizontalBar && !page->verticalBar) {
        page->horizontalBar = createBar(panelWindow, barStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBS_HORZ |
                                                         SBS_BOTTOMALIGN,
                                        client.right - scrollBarWidth, client.bottom);
        page->verticalBar = createBar(panelWindow, barStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBS_VERT |
                                                       SBS_RIGHTALIGN,
                                      client.right, client.bottom - scrollBarHeight);
        page->sizeBox = createScrollbarBox(panelWindow, client.right - scrollBarWidth, client.bottom - scrollBarHeight,
                                           static_cast<int>(visibility));
        page->horizontalBarRecord = trackRecordOf(page->horizontalBar);
        page->verticalBarRecord = trackRecordOf(page->verticalBar);
        page->sizeBoxRecord = trackRecordOf(page->sizeBox);
        // Shown on request, as a single bar would be; autoscroll shows what the content needs.
        if (page->autoscroll != 1) {
            page->horizontalShown = page->horizontalBar ? 1 : 0;
            page->verticalShown = page->verticalBar ? 1 : 0;
        }
        // The content must be measured before the bars are decided, and the page is sized after
        // that because its size includes the bars now shown.
        computeContentExtents(page);
        updateScrollBars(page);
        resizePageToContent(page, 0, 0);
        layoutScrollBars(page);
    } else if (horizontal == BarRequest::Show && !page->horizontalBar) {
        ensureSizeBox(page, panelWindow, client);
        page->horizontalBar = createBar(panelWindow, barStyle | SBS_HORZ | SBS_BOTTOMALIGN, client.right, client.bottom);
        page->horizontalBarRecord = trackRecordOf(page->horizontalBar);
        // Records that the bar is wanted, even if it was created hidden for a page that is not
        // current.
        page->horizontalShown = page->horizontalBar ? 1 : 0;
    } else if (vertical == BarRequest::Show && !page->verticalBar) {
        ensureSizeBox(page, panelWindow, client);
        page->verticalBar = createBar(panelWindow, barStyle | SBS_VERT | SBS_RIGHTALIGN, client.right, client.bottom);
        page->verticalBarRecord = trackRecordOf(page->verticalBar);
        page->verticalShown = page->verticalBar ? 1 : 0;
    } else {
        // Both bars follow the same rule: a missing bar is skipped, None changes nothing, and
        // SW_SHOWNA shows a bar without activating it.
        auto apply = [](BarRequest request, HWND bar, int32_t& shown) {
            if (!bar)
                return;
            if (request == BarRequest::Show) {
                ShowWindow(bar, SW_SHOWNA);
                shown = 1;
            } else if (request == BarRequest::Hide) {
                ShowWindow(bar, SW_HIDE);
                shown = 0;
            }
        };
        apply(horizontal, page->horizontalBar, page->horizontalShown);
        apply(vertical, page->verticalBar, page->verticalShown);
        if (page->sizeBox && !page->horizontalShown && !page->verticalShown)
            ShowWindow(page->sizeBox, SW_HIDE);
    }
    // Places bars that were only created or shown above. After the branch that makes both, the
    // rectangles already match, so nothing moves again.
    layoutScrollBars(page);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
