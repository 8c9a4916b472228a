// The splitter's mouse handling and its window callback: the gripper's
// states and notifications, the drag followed by a low-level mouse hook, the
// collapse to the anchored edge by a click, and layout on resize, skin
// update and destruction.
//
// Sections:
//   1. Notifications and the drag
//   2. The gripper's callback
//   3. The drag hook
//   4. The splitter window's callback
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

namespace tavlin {

namespace {

// ---- 1. Notifications and the drag ---------------------------------------------------------

// The program hears of its splitters at the root of their window tree; wParam
// is the splitter window.
void notify(const SplitterExRecord* splitter, UINT message, LPARAM lParam)
{
    // Posted rather than sent, so the program's handler runs later from its message loop and
    // cannot re-enter the mouse handling in the middle of a state change.
    const HWND root = GetAncestor(splitter->splitterWindow, GA_ROOT);
    if (root)
        PostMessageW(root, message, reinterpret_cast<WPARAM>(splitter->splitterWindow), lParam);
}

void showAndRefresh(SplitterExRecord* splitter, SplitterGripperState state)
{
    showGripperState(splitter, state);
    refreshPanelWindow(splitter->gripperWindow, nullptr, 0);
}

bool isVertical(const SplitterExRecord* splitter) { return (splitter->flags & SPLITTER_VERTICAL) != 0; }

// The press and click tests compare this coordinate alone, so on a vertical splitter a hand that
// slips sideways still clicks.
int32_t alongAxis(const SplitterExRecord* splitter, POINT point) { return isVertical(splitter) ? point.y : point.x; }

// In page coordinates the edges can be compared directly with the page's client rectangle, whose
// left and top are 0.
RECT gripperInPage(const SplitterExRecord* splitter)
{
    RECT gripper{};
    GetWindowRect(splitter->gripperWindow, &gripper);
    MapWindowPoints(HWND_DESKTOP, splitter->splitterPage, reinterpret_cast<POINT*>(&gripper), 2);
    return gripper;
}

// May be called when no hook is set. Clearing the handle lets the next press install a hook and
// makes splitterDragHook ignore a call that still arrives.
void removeDragHook()
{
    if (splitterDragHookHandle)
        UnhookWindowsHookEx(splitterDragHookHandle);
    splitterDragHookHandle = nullptr;
}

// Lays the dragged splitter out for a point in its page, less the grab offset.
void dragTo(POINT point)
{
    SplitterLayout& layout = splitterLayout;
    RECT client{};
    GetClientRect(layout.splitterPage, &client);
    const int32_t coordinate = layout.vertical ? point.y : point.x;
    // -1 marks a grab not yet measured. The first call after a press takes the pointer's distance
    // from the gripper's near edge: pressed at 205 with the gripper at 200 the offset is 5, so
    // this call lays out at 200 and nothing jumps; a later point of 260 gives 255.
    if (layout.grabOffset == -1) {
        RECT gripper{};
        GetWindowRect(layout.gripperWindow, &gripper);
        MapWindowPoints(HWND_DESKTOP, layout.splitterPage, reinterpret_cast<POINT*>(&gripper), 2);
        layout.grabOffset = coordinate - (layout.vertical ? gripper.top : gripper.left);
    }
    layoutSplitterEx(layout, coordinate - layout.grabOffset, client.right, client.bottom);
    refreshPanelWindow(layout.splitterWindow, nullptr, 0);
}

}  // namespace

// ---- 2. The gripper's callback ----------------------------------------------------------------

namespace {

// The record two or three levels above a gripper page (the splitter window).
SplitterExRecord* splitterOfGripperPage(HWND window)
{
    HWND ancestor = GetParent(window);
    ancestor = ancestor ? GetParent(ancestor) : nullptr;
    if (SplitterExRecord* splitter = splitterOfWindow(ancestor))
        return splitter;
    ancestor = ancestor ? GetParent(ancestor) : nullptr;
    return splitterOfWindow(ancestor);
}

// Acts on the first move over the gripper; splitterHover holds off the following ones until a
// leave or a capture change clears it.
LRESULT onGripperMove(SplitterExRecord* splitter)
{
    if (splitterHover)
        return 0;
    // One request yields one WM_MOUSELEAVE, so it is made anew on each entry.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, splitter->gripperPage, 0};
    TrackMouseEvent(&track);
    splitterHover = 1;
    splitterHoverPage = splitter->gripperPage;
    // During a drag (1), or after one with the leave still to come (-1), the look on show stays
    // and no hover is announced.
    if (splitterDragState == 0) {
        notify(splitter, WM_SPLITTERHOVER, 1);
        showAndRefresh(splitter, GRIPPER_HOT);
    }
    return 0;
}

LRESULT onGripperDown(SplitterExRecord* splitter, LPARAM lParam)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    // A second press at the same place along the axis is swallowed, and the stored point is reset
    // so that a third one counts again.
    if (alongAxis(splitter, cursor) == alongAxis(splitter, splitterLastPress)) {
        splitterLastPress = {-1, -1};
        return 0;
    }
    splitterLastPress = cursor;
    notify(splitter, WM_SPLITTERPRESS, lParam);
    showGripperState(splitter, GRIPPER_PRESSED);
    // State 0 is idle, 1 a drag under way and -1 a drag that has ended with the leave still to
    // come; a new drag may start from 0 or -1.
    if (!splitterDragHookHandle && (splitterDragState == 0 || splitterDragState == -1)) {
        splitterLayout = layoutOfSplitter(splitter);
        splitterLayout.grabOffset = -1;
        splitterDragState = 1;
        SetCapture(splitter->gripperWindow);
        POINT point = cursor;
        ScreenToClient(splitter->splitterPage, &point);
        splitterLastDragPoint = point;
        // Runs before the hook is set, so that the grab offset is measured at the pressed point
        // and not at the first move.
        dragTo(point);
        // The low-level hook is called on this thread through its message loop and sees the mouse
        // over other windows too, so the drag goes on outside the gripper.
        splitterDragHookHandle = SetWindowsHookExW(WH_MOUSE_LL, splitterDragHook, panelModule(), 0);
    }
    refreshPanelWindow(splitter->gripperWindow, nullptr, 0);
    return 0;
}

// The gripper's distance from the anchored edge, for the anchors of its orientation.
void storeRestoreDistance(SplitterExRecord* splitter, const RECT& page, const RECT& gripper)
{
    const uint32_t anchor = splitter->anchor;
    if (isVertical(splitter)) {
        if (anchor == SPLITTER_ANCHOR_TOP)
            splitter->restoreDistance = gripper.top;
        else if (anchor == SPLITTER_ANCHOR_BOTTOM)
            splitter->restoreDistance = page.bottom - gripper.bottom;
    } else {
        if (anchor == SPLITTER_ANCHOR_LEFT)
            splitter->restoreDistance = gripper.left;
        else if (anchor == SPLITTER_ANCHOR_RIGHT)
            splitter->restoreDistance = page.right - gripper.right;
    }
}

// The test is exact: with a first minimum of 50, a left-anchored gripper counts as collapsed at 0
// and at 50, but not at 51.
bool isCollapsed(const SplitterExRecord* splitter, const RECT& page, const RECT& gripper)
{
    switch (splitter->anchor) {
    case SPLITTER_ANCHOR_LEFT:
        return gripper.left == 0 || gripper.left == splitter->firstMinimum;
    case SPLITTER_ANCHOR_TOP:
        return gripper.top == 0 || gripper.top == splitter->firstMinimum;
    case SPLITTER_ANCHOR_RIGHT:
        return gripper.right == page.right || gripper.right == page.right - splitter->secondMinimum;
    case SPLITTER_ANCHOR_BOTTOM:
        return gripper.bottom == page.bottom || gripper.bottom == page.bottom - splitter->secondMinimum;
    default:
        return false;
    }
}

void collapseOrRestore(SplitterExRecord* splitter, const RECT& page, const RECT& gripper)
{
    const bool nearAnchor = splitter->anchor == SPLITTER_ANCHOR_LEFT || splitter->anchor == SPLITTER_ANCHOR_TOP;
    const int32_t size = isVertical(splitter) ? gripper.bottom - gripper.top : gripper.right - gripper.left;
    const int32_t extent = isVertical(splitter) ? page.bottom : page.right;
    if (splitter->collapsed) {
        // For a right or bottom anchor the stored distance and the gripper's size come off the
        // extent: 800 - (194 + 6) gives 600, the place where storeRestoreDistance measured it.
        int32_t distance = splitter->restoreDistance;
        if (distance == 0)
            distance = nearAnchor ? splitter->firstMaximum : splitter->secondMaximum + size;
        SetSplitterExAttribute(reinterpret_cast<INT_PTR>(splitter->splitterWindow), 512,
                               nearAnchor ? distance : extent - (distance + size));
        return;
    }
    // A distance stored earlier, by a drag for instance, is kept; only a zero is replaced by the
    // present place.
    if (splitter->restoreDistance == 0)
        storeRestoreDistance(splitter, page, gripper);
    RECT outer{};
    GetClientRect(splitter->splitterWindow, &outer);
    const int32_t outerExtent = isVertical(splitter) ? outer.bottom : outer.right;
    SetSplitterExAttribute(reinterpret_cast<INT_PTR>(splitter->splitterWindow), 512,
                           nearAnchor ? splitter->firstMinimum : outerExtent - (splitter->secondMinimum + size));
}

LRESULT onGripperUp(SplitterExRecord* splitter, LPARAM lParam)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const bool click = alongAxis(splitter, cursor) == alongAxis(splitter, splitterLastPress);
    if (splitter->anchor) {
        RECT page{};
        GetClientRect(splitter->splitterPage, &page);
        const RECT gripper = gripperInPage(splitter);
        // Worked out afresh at each release, because a drag may have moved the gripper onto the
        // edge or off it, and before collapseOrRestore, which chooses its direction by it.
        splitter->collapsed = isCollapsed(splitter, page, gripper) ? 1 : 0;
        if (click)
            collapseOrRestore(splitter, page, gripper);
        else
            storeRestoreDistance(splitter, page, gripper);
    }
    notify(splitter, WM_SPLITTERRELEASE, lParam);
    showAndRefresh(splitter, GRIPPER_HOT);
    // Set before ReleaseCapture, which sends WM_CAPTURECHANGED at once: in a state other than 0,
    // onGripperCaptureChanged leaves the hot look alone.
    splitterDragState = -1;
    ReleaseCapture();
    removeDragHook();
    return 0;
}

LRESULT onGripperLeave(SplitterExRecord* splitter)
{
    splitterHover = 0;
    splitterHoverPage = nullptr;
    // Leaving in mid-drag clears only the hover flags, so the look stays; endDragByHook sends
    // another leave if the button comes up elsewhere.
    if (splitterDragState == 1)
        return 0;
    notify(splitter, WM_SPLITTERHOVER, 0);
    showGripperState(splitter, GRIPPER_NORMAL);
    // The first leave after a drag takes the position and makes the state idle, which lets hover
    // be announced again.
    if (splitterDragState == -1) {
        takeSplitterPosition(splitter);
        splitterDragState = 0;
    }
    refreshPanelWindow(splitter->gripperWindow, nullptr, 0);
    return 0;
}

LRESULT onGripperCaptureChanged(SplitterExRecord* splitter)
{
    if (!splitterHover)
        return 0;
    splitterHover = 0;
    splitterHoverPage = nullptr;
    if (splitterDragState == 0) {
        showGripperState(splitter, GRIPPER_NORMAL);
        SetClassLongPtrW(splitter->gripperPage, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrowCursor));
        refreshPanelWindow(splitter->gripperWindow, nullptr, 0);
    }
    return 0;
}

}  // namespace

// Called by the system through the panel's procedures: nothing may unwind into it.
LRESULT CALLBACK splitterExBarCallback(HWND window, UINT message, WPARAM, LPARAM lParam)
try {
    SplitterExRecord* splitter = splitterOfGripperPage(window);
    if (!splitter || window != splitter->gripperPage)
        return 0;
    switch (message) {
    case WM_MOUSEMOVE:
        return onGripperMove(splitter);
    case WM_LBUTTONDOWN:
        return onGripperDown(splitter, lParam);
    case WM_LBUTTONUP:
        return onGripperUp(splitter, lParam);
    case WM_MOUSELEAVE:
        return onGripperLeave(splitter);
    case WM_CAPTURECHANGED:
        return onGripperCaptureChanged(splitter);
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

// ---- 3. The drag hook -----------------------------------------------------------------------

namespace {

void endDragByHook(const POINT& screen)
{
    removeDragHook();
    ReleaseCapture();
    const HWND gripperPage = splitterLayout.gripperPage;
    // Looked up again by its window, since the layout is a copy that outlives the press and holds
    // no pointer to the record.
    SplitterExRecord* splitter = splitterOfWindow(splitterLayout.splitterWindow);
    // The drag's place becomes the percentage at once, so that a resize
    // before the pointer leaves the gripper keeps it.
    if (splitter && !splitter->firstHidden && !splitter->secondHidden)
        takeSplitterPosition(splitter);
    // Must come before the leave message below: in state 1 onGripperLeave would return early and
    // the normal look would not come back.
    splitterDragState = -1;
    if (IsWindow(gripperPage) && WindowFromPoint(screen) != gripperPage)
        SendMessageW(gripperPage, WM_MOUSELEAVE, 0, 0);
}

}  // namespace

LRESULT CALLBACK splitterDragHook(int code, WPARAM wParam, LPARAM lParam)
try {
    if (code == HC_ACTION && splitterDragHookHandle) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        const HWND page = splitterLayout.splitterPage;
        if (IsWindow(page)) {
            POINT point = event->pt;
            ScreenToClient(page, &point);
            RECT client{};
            GetClientRect(page, &client);
            // This limits the pointer, not the gripper: in a page 800 wide -40 becomes 0 and 950
            // becomes 800, yet with a grab offset of 5 a pointer at 0 asks the layout for -5.
            point.x = point.x < 0 ? 0 : point.x > client.right ? client.right : point.x;
            point.y = point.y < 0 ? 0 : point.y > client.bottom ? client.bottom : point.y;
            const bool moved = splitterLayout.vertical ? point.y != splitterLastDragPoint.y
                                                       : point.x != splitterLastDragPoint.x;
            if (moved)
                dragTo(point);
            splitterLastDragPoint = point;
        }
        // Tested after the move, so that the release point still counts, and outside the page
        // test, so that the drag ends even when the page is gone.
        if (wParam == WM_LBUTTONUP)
            endDragByHook(event->pt);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
} TAVLIN_EXPORT_GUARD(0)

// ---- 4. The splitter window's callback -----------------------------------------------------

namespace {

// A drag of this splitter ends with it, and its hover flag goes.
void endSplitterMouseState(SplitterExRecord* splitter)
{
    // Layout and drag state are shared by the splitters. Resetting them also clears a leftover -1,
    // with which the next splitter would announce no hover.
    if (splitterLayout.splitterWindow == splitter->splitterWindow) {
        if (splitterDragHookHandle) {
            removeDragHook();
            ReleaseCapture();
        }
        splitterDragState = 0;
        splitterLayout = SplitterLayout{};
    }
    if (splitterHoverPage == splitter->gripperPage) {
        splitterHover = 0;
        splitterHoverPage = nullptr;
    }
}

LRESULT onSplitterSkinUpdate(SplitterExRecord* splitter, LPARAM lParam)
{
    const auto skin = static_cast<int32_t>(lParam);
    // A skin of 0 in the message matches whatever skin the splitter has; another number must be
    // the splitter's own. Either way the skin must have automatic update on.
    if ((skin == 0 || skin == splitter->skin) && GetSkinAutoUpdate(splitter->skin) == 1)
        applySplitterSkin(splitter, splitter->skin, std::wstring(), false);
    return 0;
}

}  // namespace

LRESULT CALLBACK splitterExCallback(HWND window, UINT message, WPARAM, LPARAM lParam)
try {
    SplitterExRecord* splitter = recordOfPanelOrPage(window, splitterOfWindow);
    // Messages climbing from the page or the gripper concern the splitter window only.
    if (!splitter || window != splitter->splitterWindow)
        return 0;
    switch (message) {
    case WM_NCDESTROY:
        return freeControlRecord(splitter, window, PropertyAtom::SplitterEx, endSplitterMouseState);
    case WM_SIZE:
        layoutSplitterFromPosition(splitter, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SKINUPDATE:
        // The page procedure passes it with the panel, then with the page: one is enough.
        return onSplitterSkinUpdate(splitter, lParam);
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

}  // namespace tavlin
