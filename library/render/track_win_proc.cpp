// The tracked-window procedure: keeps each record current (visibility, parent,
// links, transparency), suppresses and diverts the painting of windows in a
// composition, applies size limits, and frees the record with its window.
//
// Sections:
//   1. Show, hide and re-parenting
//   2. Size limits
//   3. Painting messages
//   4. Paint suspension and transparency
//   5. The procedure
#include "render_internal.h"

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "panel/panel_internal.h"

#include <string>

namespace tavlin {

namespace {

// A hidden or dead gripper sends no leave: the hover flag holds only while
// the cursor is over its gripper page; otherwise the page hears the leave
// (or the flag goes with a dead page) and the move is passed on.
bool splitterHoverHolds()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const HWND page = splitterHoverPage;
    if (page && IsWindow(page) && IsWindowVisible(page) && WindowFromPoint(cursor) == page)
        return true;
    if (page && IsWindow(page)) {
        SendMessageW(page, WM_MOUSELEAVE, 0, 0);
    }
    splitterHover = 0;
    splitterHoverPage = nullptr;
    return false;
}

LRESULT passOn(const TrackWin* record, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(record->savedProc, window, message, wParam, lParam);
}

bool hasTransparentStyle(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }

// ---- 1. Show, hide and re-parenting --------------------------------------------

// What WM_SHOWWINDOW does for the record, also run when SetWindowPos shows or
// hides a window without that message.
void noteShown(TrackWin* record, HWND window, bool shown)
{
    if (shown)
        if (TrackWin* control = trackRecordOf(findPageControl(window, nullptr)))
            control->visible = 1;
    record->visible = shown ? 1 : 0;

    HWND oldParent = nullptr;
    bool reparented = false;
    const HWND parent = GetParent(window);
    if (parent != record->parent) {
        reparented = true;
        oldParent = record->parent;
        TrackWin* oldParentTrack = record->parentTrack;
        record->parent = parent;
        setParentTrack(record, trackRecordOf(parent));
        if (oldParentTrack)
            linkComposition(oldParentTrack, nullptr, nullptr);
        releaseStaticBrush(record);
    }
    linkComposition(record, nullptr, nullptr);

    PanelExPage* page = pageOfWindow(record->parent);
    if (!page && reparented)
        page = pageOfWindow(oldParent);
    if (inComposition(record)) {
        setControlTransparent(window, 1, 0);
    } else if (hasTransparentStyle(window)) {
        setControlTransparent(window, 0, 0);
        if (record->ownPanel && record->ownPanel->currentPage) {
            page = record->ownPanel->currentPage;
            page->renderMode = RENDERMODE_SELF;
        }
    }

    if (page && page->autoscroll == 1) {
        if (page->window == record->parent) {
            if (shown) {
                const RECT box = windowRectIn(window, page->window);
                if (box.right > page->contentRight || box.bottom > page->contentBottom)
                    page->layoutChanged = 1;
                if (box.right > page->contentRight)
                    page->contentRight = box.right - 1;
                if (box.bottom > page->contentBottom)
                    page->contentBottom = box.bottom - 1;
            } else {
                page->extentsStale = 1;
            }
        } else if (reparented && page->window == oldParent) {
            page->extentsStale = 1;
        }
    }
    // Scrolling or not: the invalidation of a nested page reaches no root, so
    // a hidden control would stay on the screen. Only the window's area is
    // marked (the whole panel on a scrolling page, whose layout the mark
    // brings up to date and may move every window), so that showing or
    // destroying many windows renders the page once and no hide makes the
    // system erase every sibling again.
    if (page && page->autoscroll == 1) {
        markPanelArea(page->panelWindow, nullptr);
    } else if (page) {
        // A window that left the page, or one on a page not shown, marks the whole panel.
        RECT box = windowRectIn(window, page->window);
        const bool onShownPage = !reparented && page->panel && page->panel->currentPage == page;
        markPanelArea(page->panelWindow, onShownPage ? &box : nullptr);
    }
    record->hadTransparentStyle = hasTransparentStyle(window) ? 1 : 0;
}

// ---- 2. Size limits ------------------------------------------------------------------

// Keeps the size within the record's limits. The edge that does not move stays
// put; the comparison is made in the coordinates WINDOWPOS uses (the parent's
// client area for a child window), and a plain move or resize is left alone
// on the axis it does not change.
void clampWindowPos(const TrackWin& record, HWND window, WINDOWPOS& position)
{
    if (position.flags & SWP_NOSIZE)
        return;
    RECT current{};
    GetWindowRect(window, &current);
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)
        if (HWND parent = GetParent(window))
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&current), 2);
    const bool moves = !(position.flags & SWP_NOMOVE);
    auto clamp = [moves](int& size, int& origin, LONG currentOrigin, int minimum, int maximum) {
        if (minimum > 0 && size < minimum) {
            if (moves && origin > currentOrigin)
                origin += size - minimum;
            size = minimum;
        } else if (maximum > 0 && size > maximum) {
            if (moves && origin < currentOrigin)
                origin += size - maximum;
            size = maximum;
        }
    };
    clamp(position.cx, position.x, current.left, record.minWidth, record.maxWidth);
    clamp(position.cy, position.y, current.top, record.minHeight, record.maxHeight);
}

// ---- 3. Painting messages -------------------------------------------------------------

// Validates without drawing.
LRESULT paintNothing(HWND window)
{
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    paint.fErase = FALSE;
    SetRectEmpty(&paint.rcPaint);
    EndPaint(window, &paint);
    return 1;
}

// The frame of a container or month calendar, drawn into its diverted window
// DC by its extended style. False when there is no diverted DC to draw into.
bool drawHostedFrame(TrackWin* record, HWND window)
{
    HDC dc = divertDC(record, nullptr, DIVERTED_WINDOW_DC, 0, 0);
    if (!dc)
        return false;
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT frame{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    const LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
    if (extended & WS_EX_CLIENTEDGE) {
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        DrawEdge(dc, &frame, BDR_SUNKENINNER, BF_RECT | BF_ADJUST);
        DrawEdge(dc, &frame, BDR_SUNKENINNER, BF_RECT | BF_FLAT);
    } else if (extended & WS_EX_STATICEDGE) {
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
    } else if (extended & WS_EX_WINDOWEDGE) {
        DrawEdge(dc, &frame, BDR_RAISEDOUTER, BF_RECT | BF_ADJUST);
        DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT | BF_FLAT);
    } else if (!(extended & WS_EX_DLGMODALFRAME) && (GetWindowLongW(window, GWL_STYLE) & WS_BORDER)) {
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_MONO);
    }
    return true;
}

// The frame the system's non-client painting gives a window of these
// styles, drawn into its diverted window DC before the window's own
// non-client paint: a window that draws its frame itself paints over it, and
// where the system's painting never reaches the buffer it stands in for it.
// Caption, sizing and dialog frames are left to the system.
void drawSystemFrame(TrackWin* record, HWND window)
{
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
    if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (extended & WS_EX_DLGMODALFRAME))
        return;
    if (!(extended & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)) && !(style & WS_BORDER))
        return;
    HDC dc = divertDC(record, nullptr, DIVERTED_WINDOW_DC, 0, 0);
    if (!dc || dc == record->nullDC)
        return;
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT frame{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    if (extended & WS_EX_STATICEDGE)
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (style & WS_BORDER) {
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&frame, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
    }
    if (extended & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

LRESULT onNcPaint(TrackWin* record, HWND window, WPARAM wParam, LPARAM lParam)
{
    if (inComposition(record) && record->paintSuspend > 0)
        return 0;
    if (inComposition(record) && (record->kind == KIND_CONTAINER || record->kind == KIND_MONTHCAL) &&
        drawHostedFrame(record, window))
        return 0;
    if (!paintingDiverted(record))
        return passOn(record, window, WM_NCPAINT, wParam, lParam);
    if (hostedNonClientPaintingUndiverted() && !isPanelOrPage(record))
        drawSystemFrame(record, window);
    ++record->dcNesting;
    RECT marked{};
    const bool measuring = armNonClientProbe(record, marked);
    const LRESULT result = passOn(record, window, WM_NCPAINT, wParam, lParam);
    record = trackRecordOf(window);
    if (!record)
        return result;
    if (measuring)
        finishNonClientProbe(record, marked);
    // The system's bars never reached the buffer: the library's go there,
    // a dragged thumb where the pointer holds it.
    redrawEmulatedScrollBars(record, 1);
    return result;
}

// The system's hover tracking of a window's scroll bars redraws its own bars
// straight to the screen, the thumb at the scroll position: as the pointer
// moves over them, and as its poll notices that the pointer left (some
// 200 ms later, also while the library drags the thumb elsewhere). Where the
// library runs the bars, its bars go over them again.
LRESULT onNcHover(TrackWin* record, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = passOn(record, window, message, wParam, lParam);
    const bool overBars = message == WM_NCMOUSELEAVE || wParam == HTVSCROLL || wParam == HTHSCROLL;
    if (TrackWin* still = trackRecordOf(window);
        overBars && still && isHosted(still) && libraryDrawsHostedScrollBars())
        redrawEmulatedScrollBars(still, 1);
    return result;
}

LRESULT onEraseBackground(TrackWin* record, HWND window, WPARAM wParam, LPARAM lParam)
{
    if (inComposition(record) && record->paintSuspend > 0)
        return 1;
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (!isPanelOrPage(record)) {
        // Panels on this window draw themselves: keep the erase off them.
        // The kept list asks the system nothing.
        for (HWND child : childWindowsInOrder(record)) {
            const TrackWin* childRecord = trackRecordOf(child);
            if (childRecord && childRecord->kind == KIND_PANELEX && childRecord->visible) {
                const RECT box = windowRectIn(child, window);
                ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
            }
        }
    }
    if (isHosted(record)) {
        if (record->libraryErases) {
            // A tab control paints only its tabs and frame: the page drawing
            // shows through the rest. Other kinds paint all they cover.
            HDC diverted = record->kind == KIND_TAB ? divertDC(record, dc, DIVERTED_CLIENT_DC, 0, 0) : nullptr;
            if (diverted) {
                RECT client{};
                GetClientRect(window, &client);
                copyDrawingBehind(record, window, diverted, client);
            }
            return 1;
        }
        // The erase of a paint the compositor sent has the diverted DC already.
        HDC diverted = dc == record->clientDC ? dc : divertDC(record, dc, DIVERTED_CLIENT_DC, 0, 0);
        return passOn(record, window, WM_ERASEBKGND, diverted ? reinterpret_cast<WPARAM>(diverted) : wParam, lParam);
    }
    return passOn(record, window, WM_ERASEBKGND, wParam, lParam);
}

LRESULT onSize(TrackWin* record, HWND window, WPARAM wParam, LPARAM lParam)
{
    if (!record->visible || !isHosted(record))
        return passOn(record, window, WM_SIZE, wParam, lParam);
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    const LRESULT result = passOn(record, window, WM_SIZE, wParam, lParam);
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    // The window may have gone while it handled its size.
    record = trackRecordOf(window);
    if (record && record->paintSuspend == 0)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return result;
}

LRESULT onWindowPosChanging(TrackWin* record, HWND window, WPARAM wParam, LPARAM lParam)
{
    auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
    if (record->kind == KIND_REBAR && position) {
        for (size_t i = 0; i < rebarList.size(); ++i) {
            if (rebarList[i]->window == window) {
                currentRebar = static_cast<int>(i);
                // Without a size the bar height is asked for.
                notifyRebarHeight((position->flags & SWP_NOSIZE) ? 0 : position->cy);
                break;
            }
        }
    }
    releaseStaticBrush(record);
    // 0x8000: minimising, maximising or restoring; the system sizes those.
    if (record->sizeLimited == 1 && position && !(position->flags & 0x8000))
        clampWindowPos(*record, window, *position);
    return passOn(record, window, WM_WINDOWPOSCHANGING, wParam, lParam);
}

LRESULT onWindowPosChanged(TrackWin* record, HWND window, WPARAM wParam, LPARAM lParam)
{
    const TrackWin* parent = record->parentTrack;
    if (parent && parent->kind == KIND_PANELEXPAGE && parent->ownPage) {
        PanelExPage* page = parent->ownPage;
        if (page->autoscroll == 1 && page->panel && page->panel->currentPage == page)
            page->extentsStale = 1;
    }
    // SetWindowPos and DeferWindowPos show and hide without WM_SHOWWINDOW.
    if (const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam)) {
        if (!(position->flags & SWP_NOZORDER)) {
            forgetChildOrder(record->parentTrack);
            // Re-parented (the record learns of it later): the new parent's too.
            if (HWND parent = GetParent(window); parent != record->parent)
                forgetChildOrder(trackRecordOf(parent));
        }
        if ((position->flags & SWP_SHOWWINDOW) && !record->visible)
            noteShown(record, window, true);
        else if ((position->flags & SWP_HIDEWINDOW) && record->visible)
            noteShown(record, window, false);
        record = trackRecordOf(window);
        if (!record)
            return 0;
    }
    return passOn(record, window, WM_WINDOWPOSCHANGED, wParam, lParam);
}

}  // namespace

// ---- 4. Paint suspension and transparency ---------------------------------------------

int adjustPaintSuspend(TrackWin* record, int raise, int childCall)
{
    if (raise == 1) {
        if (record->paintSuspend < INT8_MAX)
            ++record->paintSuspend;
    } else if (--record->paintSuspend < 0) {
        record->paintSuspend = 0;
    }
    if (!childCall) {
        // Pending client and frame painting is dropped.
        ValidateRect(record->window, nullptr);
        RedrawWindow(record->window, nullptr, nullptr, RDW_VALIDATE | RDW_FRAME);
    }
    for (HWND child = GetWindow(record->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (TrackWin* childRecord = trackRecordOf(child))
            adjustPaintSuspend(childRecord, raise, 1);
    return 0;
}

int setControlTransparent(HWND window, int on, int depth)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    debugLog(std::wstring(L"*** setControlTransparent: ") + name + L" " + std::to_wstring(on));
    if (depth == 0 && on == 1)
        window = findPageControl(window, nullptr);
    const TrackWin* record = trackRecordOf(window);
    if (!record)
        return 0;
    const LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
    if (on == 1 && window != record->rootWindow && window != record->rootPageWindow) {
        if (!(extended & WS_EX_TRANSPARENT))
            SetWindowLongW(window, GWL_EXSTYLE, extended | WS_EX_TRANSPARENT);
        if (record->kind == KIND_STATIC || record->kind == KIND_GROUPBOX || record->kind == KIND_SPLITTERWINDOW)
            SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    } else if (on == 0 && (extended & WS_EX_TRANSPARENT)) {
        SetWindowLongW(window, GWL_EXSTYLE, extended & ~WS_EX_TRANSPARENT);
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        setControlTransparent(child, on, depth + 1);
    return 0;
}

// ---- 5. The procedure -------------------------------------------------------------------

LRESULT CALLBACK trackWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TrackWin* record = trackRecordOf(window);
    if (!record)
        return 0;
    if (isHosted(record) && libraryDrawsHostedScrollBars() &&
        emulateScrollBars(record, window, message, wParam, lParam))
        return 0;
    if (record->kind == KIND_COMBOBOX || record->kind == KIND_COMBOEDIT)
        if (LRESULT painted = handleToolBarExCombo(record, window, message, wParam, lParam))
            return painted;

    switch (message) {
    case WM_NCDESTROY: {
        const LRESULT result = passOn(record, window, message, wParam, lParam);
        forgetCaretWindow(window);
        freeTrackWin(record);
        return result;
    }
    case WM_MOUSEMOVE:
        if (splitterHover && GetAncestor(window, GA_ROOT) == window && splitterHoverHolds())
            return 0;
        break;
    case WM_WINDOWPOSCHANGING:
        return onWindowPosChanging(record, window, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
        return onWindowPosChanged(record, window, wParam, lParam);
    case WM_SETREDRAW:
        if (inComposition(record)) {
            adjustPaintSuspend(record, 1 - static_cast<int>(wParam), 0);
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        noteShown(record, window, wParam != 0);
        record = trackRecordOf(window);
        if (!record)
            return 0;
        break;
    case WM_PAINT:
        addCollectedPaint(record, window);
        if (inComposition(record) && record->paintSuspend > 0)
            return paintNothing(window);
        // Group boxes on pages are composited by printing them.
        if (record->kind == KIND_GROUPBOX && record->parentTrack && record->parentTrack->kind == KIND_PANELEXPAGE)
            return paintNothing(window);
        break;
    case WM_NCPAINT:
        return onNcPaint(record, window, wParam, lParam);
    case WM_NCMOUSEMOVE:
    case WM_NCMOUSELEAVE:
        return onNcHover(record, window, message, wParam, lParam);
    case WM_ERASEBKGND:
        return onEraseBackground(record, window, wParam, lParam);
    case WM_SIZE:
        return onSize(record, window, wParam, lParam);
    default:
        break;
    }
    return passOn(record, window, message, wParam, lParam);
}

}  // namespace tavlin
