// The tracked-window procedure: paint suspension, size limits, what reaches
// the window's own procedure in a composition, and visibility kept current.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "panel_fixture.h"
#include "render/render_internal.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// The size is fixed at 80 by 40; a test that needs another size moves the window afterwards, and
// one that needs it hidden calls CreateWindowExW itself. The composite test samples (40, 20)
// because that is the middle of this size.
HWND child(const wchar_t* className, HWND parent, DWORD style = 0, int x = 10, int y = 10)
{
    return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, x, y, 80, 40, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// GetWindowRect answers in screen coordinates. With a parent, both corners are mapped into its
// client area, which is the space SetWindowPos uses for a child; without one the screen
// coordinates stand, as SetWindowPos uses them for a top-level window.
RECT rectIn(HWND window, HWND parent)
{
    RECT r{};
    GetWindowRect(window, &r);
    if (parent)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

class TrackWinProcTest : public TrackedTest {};

TEST_F(TrackWinProcTest, SetRedrawInACompositionMovesTheSuspendCountOfTheWholeSubtree)
{
    test::TestWindow window(400, 300);
    auto outer = test::makePanel(window.handle(), 0, 0, 300, 200);
    HWND holder = child(L"Static", outer.page);
    HWND inner = child(L"Button", holder);
    auto nested = test::makePanel(outer.page, 100, 100, 100, 80);
    // Panels, pages and ordinary controls are all in the list, and the nested panel with its page
    // too, so a count that stopped at an inner panel would show up as an unequal entry.
    const std::vector<HWND> subtree = {outer.panel, outer.page, holder, inner, nested.panel, nested.page};
    // A non-null rootPanel means the window takes part in a composition. The counts below are
    // about such windows, so the test stops here if one was left out.
    for (HWND w : subtree)
        ASSERT_NE(trackRecordOf(w)->rootPanel, nullptr);

    auto counts = [&] {
        std::vector<int> values;
        for (HWND w : subtree)
            values.push_back(trackRecordOf(w)->paintSuspend);
        return values;
    };
    // Suspensions nest: two FALSE and one TRUE take each count through 1, 2 and 1, so painting
    // stays off until the second TRUE.
    SendMessageW(outer.panel, WM_SETREDRAW, FALSE, 0);
    SendMessageW(outer.panel, WM_SETREDRAW, FALSE, 0);
    SendMessageW(outer.panel, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(counts(), std::vector<int>(subtree.size(), 1));
    SendMessageW(outer.panel, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(counts(), std::vector<int>(subtree.size(), 0));
    // One TRUE more than there were FALSE leaves the count at 0. If it fell to -1, the next FALSE
    // would only bring it back to 0 and suspend nothing.
    SendMessageW(outer.panel, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(counts(), std::vector<int>(subtree.size(), 0));
    // The windows' own visibility is untouched, and TRUE repaints nothing by itself.
    EXPECT_TRUE(IsWindowVisible(holder));
    // The panel has a redrawOff field of its own beside the counts in the tracking records, and it
    // must end at 0 with them.
    EXPECT_EQ(outer.record()->redrawOff, 0);

    // While suspended, a hosted window validates without painting.
    test::ProcedureSpy spy(inner);
    // This time the message goes to an ordinary control inside the page, not to the panel; the
    // suspension still has to reach its child.
    SendMessageW(holder, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(inner, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT straight to the window when its update region is not empty, so
    // no message loop is needed before the count is read.
    UpdateWindow(inner);
    EXPECT_EQ(spy.count(WM_PAINT), 0);
    // The update region has to be empty as well: the system keeps producing WM_PAINT for a window
    // as long as part of it is invalid.
    EXPECT_FALSE(GetUpdateRect(inner, nullptr, FALSE));
    SendMessageW(holder, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(inner, nullptr, TRUE);
    UpdateWindow(inner);
    // Painting resumes; the root's compositor may repaint the window too.
    EXPECT_GE(spy.count(WM_PAINT), 1);
}

// When a requested size is out of range, the limit is applied at the edge being dragged. Dragging
// the left edge right by 80 asks for x 80 and width 220; the width becomes 250, the right edge
// stays at 300, and so x ends at 50. Dragging the right edge instead keeps x at 0 and ends at 250.
TEST_F(TrackWinProcTest, SizeLimitsKeepTheEdgeThatDoesNotMove)
{
    test::TestWindow host(500, 400);
    HWND popup = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    HWND inner = child(L"Static", host.handle(), 0, 50, 60);
    // The helper makes an 80 by 40 window, so the child is brought to the starting size before any
    // limits are set.
    MoveWindow(inner, 50, 60, 300, 200, FALSE);

    // The changes are given as position and size, but the expected rectangle holds edges. With
    // SWP_NOSIZE the asked width of 100 is ignored and the size stays 300 by 200. With SWP_NOMOVE
    // the asked x is ignored, so the width of 200 grows to 250 from a left edge that stays at 0.
    struct Case {
        const char* what;
        int dx, dy, dWidth, dHeight;  // change asked of (x, y, width, height)
        UINT flags;
        RECT expected;                // relative to the start (0, 0, 300, 200)
    };
    // Limits: width 250..350, height 150..250.
    const Case cases[] = {
        {"left edge dragged right", 80, 0, -80, 0, 0, {50, 0, 300, 200}},
        {"right edge dragged left", 0, 0, -80, 0, 0, {0, 0, 250, 200}},
        {"top edge dragged down", 0, 90, 0, -90, 0, {0, 50, 300, 200}},
        {"left edge dragged left", -90, 0, 90, 0, 0, {-50, 0, 300, 200}},
        {"bottom edge dragged down", 0, 0, 0, 80, 0, {0, 0, 300, 250}},
        {"plain move", 40, 30, -200, -150, SWP_NOSIZE, {40, 30, 340, 230}},
        {"resize without moving", 70, 0, -100, 0, SWP_NOMOVE, {0, 0, 250, 200}},
    };
    // Both sorts of window run through the same table, because their positions are in different
    // coordinates: screen for the popup, the host's client area for the child.
    for (HWND window : {popup, inner}) {
        const HWND parent = window == inner ? host.handle() : nullptr;
        // The arguments are minimum width, minimum height, maximum width and maximum height.
        LimitWindowSize(window, 250, 150, 350, 250);
        for (const Case& c : cases) {
            const RECT start = rectIn(window, parent);
            // The start is wherever the previous case left the window, and the expectations are
            // measured from there, so no case has to return to a fixed place.
            const RECT wanted{start.left, start.top, start.left + 300, start.top + 200};
            // Restores 300 by 200, since the case before may have left another size, such as 250
            // wide. This size is inside the limits and is not altered.
            SetWindowPos(window, nullptr, wanted.left, wanted.top, 300, 200, SWP_NOZORDER);
            SetWindowPos(window, nullptr, wanted.left + c.dx, wanted.top + c.dy, 300 + c.dWidth, 200 + c.dHeight,
                         SWP_NOZORDER | c.flags);
            const RECT now = rectIn(window, parent);
            EXPECT_EQ(now.left - wanted.left, c.expected.left) << c.what << (parent ? " (child)" : " (top-level)");
            EXPECT_EQ(now.top - wanted.top, c.expected.top) << c.what << (parent ? " (child)" : " (top-level)");
            EXPECT_EQ(now.right - wanted.left, c.expected.right) << c.what << (parent ? " (child)" : " (top-level)");
            EXPECT_EQ(now.bottom - wanted.top, c.expected.bottom) << c.what << (parent ? " (child)" : " (top-level)");
        }
    }
    // The popup has neither parent nor owner whose destruction would take it along.
    DestroyWindow(popup);
}

TEST_F(TrackWinProcTest, MaximisingALimitedWindowIsNotClamped)
{
    HWND window = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    // The window starts at 300 by 200, inside the maximum, so only maximising asks for more than
    // the limits allow.
    LimitWindowSize(window, 0, 0, 320, 220);
    ShowWindow(window, SW_MAXIMIZE);
    RECT outer{};
    GetWindowRect(window, &outer);
    // Had the limit been applied, the width would be 320 at most.
    EXPECT_GT(outer.right - outer.left, 320);
    ShowWindow(window, SW_RESTORE);
    GetWindowRect(window, &outer);
    // Restoring returns to the size from before maximising, which must not have been changed by
    // the limit either.
    EXPECT_EQ(outer.right - outer.left, 300);
    DestroyWindow(window);
}

TEST_F(TrackWinProcTest, GroupBoxesOnPagesNeverPaintThemselves)
{
    test::TestWindow window(400, 300);
    auto panel = test::makePanel(window.handle(), 0, 0, 300, 200);
    HWND onPage = child(L"Button", panel.page, BS_GROUPBOX);
    // The second group box hangs under a static outside the panel. It is the control case: same
    // class and style, but no composition around it.
    HWND holder = child(L"Static", window.handle(), 0, 300, 0);
    HWND onWindow = child(L"Button", holder, BS_GROUPBOX);
    test::ProcedureSpy pageSpy(onPage), windowSpy(onWindow);
    for (HWND box : {onPage, onWindow}) {
        InvalidateRect(box, nullptr, TRUE);
        UpdateWindow(box);
    }
    EXPECT_EQ(pageSpy.count(WM_PAINT), 0);
    // The box's own procedure saw no WM_PAINT, yet nothing is left invalid, so the tracked
    // procedure must validate the window itself.
    EXPECT_FALSE(GetUpdateRect(onPage, nullptr, FALSE));
    EXPECT_EQ(windowSpy.count(WM_PAINT), 1);
}

TEST_F(TrackWinProcTest, HostedWindowsEraseByTheirKind)
{
    test::TestWindow window(400, 300);
    auto panel = test::makePanel(window.handle(), 0, 0, 300, 200);
    HWND edit = child(L"Edit", panel.page);
    HWND combo = child(L"ComboBox", panel.page, CBS_DROPDOWNLIST, 10, 80);
    // Same class as the first edit but placed on the plain window, which shows that being in a
    // composition matters as well as the kind.
    HWND outside = child(L"Edit", window.handle(), 0, 300, 10);
    test::ProcedureSpy editSpy(edit), comboSpy(combo), outsideSpy(outside);
    for (HWND w : {edit, combo, outside}) {
        HDC dc = GetDC(w);
        // WM_ERASEBKGND carries the device context in wParam. Sending it directly avoids depending
        // on whether the system finds anything to erase.
        SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(w, dc);
    }
    EXPECT_EQ(editSpy.count(WM_ERASEBKGND), 0);  // the library erases edits in a composition
    EXPECT_EQ(comboSpy.count(WM_ERASEBKGND), 1);
    EXPECT_EQ(outsideSpy.count(WM_ERASEBKGND), 1);
}

TEST_F(TrackWinProcTest, ShowingAndHidingKeepVisibilityAndTransparencyCurrent)
{
    test::TestWindow window(400, 300);
    auto outer = test::makePanel(window.handle(), 0, 0, 300, 200);
    // A child of an ordinary window in the composition is not transparent at creation...
    HWND holder = child(L"Static", outer.page);
    // Created without WS_VISIBLE, so its record has to start with visible at 0.
    HWND deep = CreateWindowExW(0, L"Button", L"", WS_CHILD, 0, 0, 20, 20, holder, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    EXPECT_FALSE(GetWindowLongW(deep, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_EQ(trackRecordOf(deep)->visible, 0);
    // ...and is once shown.
    ShowWindow(deep, SW_SHOW);
    EXPECT_TRUE(GetWindowLongW(deep, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_EQ(trackRecordOf(deep)->visible, 1);
    // Showing the child must leave its parent's record as it was.
    EXPECT_EQ(trackRecordOf(holder)->visible, 1);

    // SetWindowPos and DeferWindowPos show and hide without WM_SHOWWINDOW.
    auto nested = test::makePanel(outer.page, 50, 50, 100, 80);
    ASSERT_EQ(trackRecordOf(nested.panel)->visible, 1);
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; the call does
    // nothing but hide.
    SetWindowPos(nested.panel, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_EQ(trackRecordOf(nested.panel)->visible, 0);
    HDWP batch = BeginDeferWindowPos(1);
    // DeferWindowPos can return a different handle from the one passed in, so the result replaces
    // the old one. The panel is shown only when EndDeferWindowPos runs.
    batch = DeferWindowPos(batch, nested.panel, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    EndDeferWindowPos(batch);
    EXPECT_EQ(trackRecordOf(nested.panel)->visible, 1);
}

TEST_F(TrackWinProcTest, ControlsOnAScrollingPageKeepItsExtents)
{
    test::TestWindow window(400, 300);
    auto panel = test::makePanel(window.handle(), 0, 0, 300, 200);
    PanelExPage* page = pageOfWindow(panel.page);
    page->autoscroll = 1;  // what page scrolling switches on
    // -1 stands for extents that are not measured, the same value that hiding a control leaves
    // below.
    page->contentRight = page->contentBottom = -1;
    HWND button = CreateWindowExW(0, L"Button", L"", WS_CHILD, 30, 40, 80, 40, panel.page, nullptr, nullptr, nullptr);
    ShowWindow(button, SW_SHOW);
    // The extents are the last pixels covered: 30 + 80 - 1 = 109 across and 40 + 40 - 1 = 79 down.
    EXPECT_EQ(page->contentRight, 109);
    EXPECT_EQ(page->contentBottom, 79);
    // Any move or size of a child leaves the extents to be measured again:
    // the next refresh finds them smaller.
    MoveWindow(button, 0, 0, 10, 10, FALSE);
    RefreshPanelEx(reinterpret_cast<INT_PTR>(panel.panel), nullptr, 0);
    // The button now covers 0 to 9 both ways, so the extents can shrink as well as grow.
    EXPECT_EQ(page->contentRight, 9);
    EXPECT_EQ(page->contentBottom, 9);
    // Hiding marks them stale; the refresh that follows measures them again.
    ShowWindow(button, SW_HIDE);
    // Read straight after the hide: the new measurement has not yet been made when ShowWindow
    // returns.
    EXPECT_EQ(page->contentRight, -1);
    page->autoscroll = 0;
}

TEST_F(TrackWinProcTest, MouseMovesToTopLevelWindowsPauseWhileASplitterIsHovered)
{
    test::TestWindow window(400, 300);
    // Above the windows of tests running beside this one, which sit where TestWindow puts them.
    SetWindowPos(window.handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // A static is transparent to WindowFromPoint: a button stands for the gripper page.
    HWND inner = child(L"Button", window.handle());
    // Enlarged to 100 by 100 at the client origin, which makes (50, 50) its middle.
    SetWindowPos(inner, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
    test::ProcedureSpy top(window.handle()), below(inner);
    // The flag holds while the cursor is over the hovered gripper page.
    POINT centre{50, 50};
    ClientToScreen(inner, &centre);
    SetCursorPos(centre.x, centre.y);
    // If another window lay under the cursor, the hover would not hold and the checks below would
    // mean nothing, so the test stops unless the hit test finds the button.
    ASSERT_TRUE(test::waitUntil([&] { return WindowFromPoint(centre) == inner; }));
    // The hover state is a pair of globals, the flag and the page it belongs to; both are set by
    // hand in place of a real hover.
    splitterHover = 1;
    splitterHoverPage = inner;
    SendMessageW(window.handle(), WM_MOUSEMOVE, 0, 0);
    SendMessageW(inner, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(top.count(WM_MOUSEMOVE), 0);
    // Hidden, the page hears a leave and the moves go on.
    ShowWindow(inner, SW_HIDE);
    SendMessageW(window.handle(), WM_MOUSEMOVE, 0, 0);
    // The move to the top-level window is what finds the hover out of date and clears the flag.
    EXPECT_EQ(splitterHover, 0);
    EXPECT_EQ(below.count(WM_MOUSELEAVE), 1);
    SendMessageW(window.handle(), WM_MOUSEMOVE, 0, 0);
    // The two are the moves sent after the hide. The one that ended the hover is itself delivered,
    // and the one sent during it stays lost.
    EXPECT_EQ(top.count(WM_MOUSEMOVE), 2);
    // This one was sent while the flag was set: moves to a child window pass even then.
    EXPECT_EQ(below.count(WM_MOUSEMOVE), 1);
}

namespace {

// A hosted window that is all one colour, by its class's background.
const wchar_t* solidClass()
{
    // DefWindowProcW fills the background with the class brush, so the window needs no painting
    // code. The brush is static so that later calls hand over the same one.
    static HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    return test::registerWindowClass(L"TavlinTrackWinProcSolid", DefWindowProcW, nullptr, green);
}

}  // namespace

TEST_F(TrackWinProcTest, AControlHiddenAndShownOnANestedPageLeavesAndReturnsToTheComposite)
{
    // The nested page does not scroll: its control's show and hide alone refresh the root.
    test::TestWindow window(400, 300);
    auto outer = test::makePanel(window.handle(), 0, 0, 300, 200);
    auto nested = test::makePanel(outer.page, 40, 30, 200, 140);
    HWND control = child(solidClass(), nested.page, 0, 20, 20);
    ASSERT_NE(trackRecordOf(control)->rootPanel, nullptr);
    const INT_PTR root = reinterpret_cast<INT_PTR>(outer.panel);
    RefreshPanelEx(root, nullptr, 0);
    // The control's middle in the root's buffer.
    POINT middle{40, 20};
    // The mapping goes from the control through the nested panel to the outer page, whose
    // coordinates are used to read the root's buffer.
    MapWindowPoints(control, outer.page, &middle, 1);
    // Reads the buffer and not the screen, so windows lying over this one cannot change the
    // answer.
    auto composited = [&] { return GetPixel(GetPanelExDC(root), middle.x, middle.y); };
    // The colour has to be there first; otherwise the wait for it to go after the hide would
    // succeed at once and prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return composited() == RGB(0, 200, 0); }));

    ShowWindow(control, SW_HIDE);
    // No RefreshPanelEx call is made from here on. The buffer is polled because the change need
    // not have reached it when ShowWindow returns.
    EXPECT_TRUE(test::waitUntil([&] { return composited() != RGB(0, 200, 0); }, 3000));
    ShowWindow(control, SW_SHOW);
    EXPECT_TRUE(test::waitUntil([&] { return composited() == RGB(0, 200, 0); }, 3000));
    // SetWindowPos shows and hides without WM_SHOWWINDOW.
    SetWindowPos(control, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(test::waitUntil([&] { return composited() != RGB(0, 200, 0); }, 3000));
    SetWindowPos(control, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(test::waitUntil([&] { return composited() == RGB(0, 200, 0); }, 3000));
}
