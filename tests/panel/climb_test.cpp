// Messages climbing from nested pages to the program's window, driven by
// real clicks (SendInput), and the page cursor under the pointer. These
// tests move the pointer, so the program runs alone.
#include <gtest/gtest.h>

#include "menus/menus_internal.h"
#include "panel_fixture.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// Passing -1 for lParam matches every lParam, so a real lParam of -1 cannot be singled out. Window
// and message must match exactly, and each match adds 1 through the bool-to-int conversion.
int countSeen(const std::vector<test::SeenMessage>& seen, HWND window, UINT message, LPARAM lParam)
{
    int n = 0;
    for (const test::SeenMessage& m : seen)
        n += m.window == window && m.message == message && (lParam == -1 || m.lParam == lParam);
    return n;
}

}  // namespace

// The program window holds an outer panel with an inner panel at (40, 30) on
// its page.
class ClimbTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        // The recorders outlive a test, so their messages and set answers are wiped here, before
        // the new panels can call back into them.
        for (auto* r : {&test::recorder<1>(), &test::recorder<2>(), &test::recorder<3>()})
            *r = {};
        // The clicks are real input and reach only what is on the screen, so the window has to be
        // visible.
        window = std::make_unique<test::TestWindow>(500, 400, WS_POPUP | WS_VISIBLE);
        outer = test::makePanel(window->handle(), 0, 0, 400, 300, test::recordingCallback<1>);
        inner = test::makePanel(outer.page, 40, 30, 200, 150, test::recordingCallback<2>);
        // Pumping first lets the messages of creation arrive, so that the clear below removes them
        // and a test counts only what it causes itself.
        test::pumpMessages(100);
        test::seenMessages().clear();
    }
    void TearDown() override
    {
        // Takes the pointer to a fixed place, so the next test does not start with it where this
        // one clicked.
        SetCursorPos(1023, 767);
        TrackedTest::TearDown();
    }
    // Destroyed with the fixture object, after TearDown has run.
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage outer, inner;
};

// The inner page's point stays untranslated at every level. Translated, (7, 9) would become (47,
// 39) on the outer page, because the inner panel sits at (40, 30), and the exact lParam match
// would fail.
TEST_F(ClimbTest, AClickInNestedPanelsReachesBothCallbacksAndTheProgramWindow)
{
    test::clickAt(test::screenPoint(inner.page, 7, 9));
    const LPARAM innerPoint = MAKELPARAM(7, 9);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
        // Each page tells its panel's callback and passes the message up, with
        // the innermost page's coordinates all the way.
        EXPECT_EQ(countSeen(test::recorder<2>().seen, inner.page, message, innerPoint), 1) << message;
        EXPECT_EQ(countSeen(test::recorder<1>().seen, outer.page, message, innerPoint), 1) << message;
        EXPECT_EQ(countSeen(test::seenMessages(), window->handle(), message, innerPoint), 1) << message;
    }
}

TEST_F(ClimbTest, CommandsClimbUntilACallbackHandlesThem)
{
    // For a child window the menu argument carries the control number, here 77, which comes back
    // in the low word of WM_COMMAND.
    HWND button = CreateWindowExW(0, L"Button", L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 30,
                                  inner.page, reinterpret_cast<HMENU>(77), nullptr, nullptr);
    // (40, 15) is the middle of the 80 by 30 button.
    const POINT centre = test::screenPoint(button, 40, 15);
    test::clickAt(centre);
    // The callbacks see commands with their panel's window.
    EXPECT_EQ(countSeen(test::recorder<2>().seen, inner.panel, WM_COMMAND, -1), 1);
    EXPECT_EQ(countSeen(test::recorder<1>().seen, outer.panel, WM_COMMAND, -1), 1);
    // Fatal on failure, since the loop below would check nothing if no command had arrived. The
    // lParam of a control's command is the control's window.
    ASSERT_EQ(countSeen(test::seenMessages(), window->handle(), WM_COMMAND, reinterpret_cast<LPARAM>(button)), 1);
    for (const test::SeenMessage& m : test::seenMessages()) {
        if (m.message == WM_COMMAND) {
            EXPECT_EQ(m.wParam, MAKEWPARAM(77, BN_CLICKED));
        }
    }

    // A callback that answers non-zero stops the climb.
    test::recorder<2>().answers[WM_COMMAND] = 1;
    test::clickAt(centre);
    // Nothing was cleared between the two clicks, so the counts are totals: the inner callback
    // goes from 1 to 2, while the outer callback and the program window stay at the 1 of the first
    // click.
    EXPECT_EQ(countSeen(test::recorder<2>().seen, inner.panel, WM_COMMAND, -1), 2);
    EXPECT_EQ(countSeen(test::recorder<1>().seen, outer.panel, WM_COMMAND, -1), 1);
    EXPECT_EQ(countSeen(test::seenMessages(), window->handle(), WM_COMMAND, -1), 1);
}

TEST_F(ClimbTest, AHitTransparentPageLetsClicksThrough)
{
    // The outer panel ends at x = 400, so at 410 only the bare program window lies beneath this
    // panel.
    const INT_PTR through = CreatePanelEx(Tavlin_Any, window->handle(), 410, 10, 80, 80, test::recordingCallback<3>);
    HWND page = AddPanelExImagePage(through, -1, nullptr, 0, 0, 0, 0, PANELEXPAGE_HITTRANSPARENT);
    test::pumpMessages(50);
    test::seenMessages().clear();
    test::clickAt(test::screenPoint(page, 40, 40));
    EXPECT_EQ(test::recorder<3>().count(WM_LBUTTONDOWN), 0);
    // The page's (40, 40) plus the panel's (410, 10) is (450, 50): the program window gets the
    // click directly, in its own coordinates.
    EXPECT_EQ(countSeen(test::seenMessages(), window->handle(), WM_LBUTTONDOWN, MAKELPARAM(450, 50)), 1);
}

TEST_F(ClimbTest, NotificationsClimbWhateverTheCallbackSaysExceptFromToolBars)
{
    // A non-zero answer that would stop a command; for a notification it must not stop the climb.
    test::recorder<2>().answers[WM_NOTIFY] = 5;
    // Only the handle is needed, as the sender named in the header. The control is never shown, so
    // it takes no clicks that could add notifications.
    HWND control = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 10, 10, inner.page, nullptr, nullptr, nullptr);
    NMHDR header{control, 12, NM_CLICK};
    // SendMessageW returns after the message is handled, so the counts can be read without
    // pumping.
    SendMessageW(inner.page, WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(countSeen(test::recorder<2>().seen, inner.page, WM_NOTIFY, -1), 1);
    EXPECT_EQ(countSeen(test::seenMessages(), window->handle(), WM_NOTIFY, -1), 1);

    // A ToolBarEx toolbar's notifications stay with the callback.
    auto toolBar = std::make_unique<ToolBarEx>();
    // Entering the plain static control in the toolbar list is enough to have its notifications
    // treated as a toolbar's.
    toolBar->window = control;
    toolBarList.push_back(std::move(toolBar));
    // With the climb cut off, the callback's own answer, 5, becomes the result of the message.
    EXPECT_EQ(SendMessageW(inner.page, WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header)), 5);
    // The list is global; an entry left in it would name this test's window after that is gone.
    toolBarList.clear();
    EXPECT_EQ(countSeen(test::recorder<2>().seen, inner.page, WM_NOTIFY, -1), 2);
    EXPECT_EQ(countSeen(test::seenMessages(), window->handle(), WM_NOTIFY, -1), 1);
}

TEST_F(ClimbTest, PageCursorIsStoredAndAppliedUnderThePointer)
{
    const INT_PTR panel = reinterpret_cast<INT_PTR>(inner.panel);
    HWND page = inner.page;
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    // The first half needs the pointer off the page, where a new cursor is stored but not applied.
    SetCursorPos(-100, -100);
    test::pumpMessages(50);
    // The cross is a marker: if the setter applied the arrow now, GetCursor would no longer return
    // it.
    SetCursor(cross);
    // 32512 is the resource number of IDC_ARROW. A system cursor number is turned into the loaded
    // handle, and that handle is returned and stored.
    EXPECT_EQ(SetPanelExPageCursor(panel, 0, 32512), reinterpret_cast<INT_PTR>(arrow));
    EXPECT_EQ(pageOfWindow(page)->cursor, reinterpret_cast<INT_PTR>(arrow));
    EXPECT_EQ(GetCursor(), cross);  // the pointer is elsewhere

    const POINT inside = test::screenPoint(page, 20, 20);
    SetCursorPos(inside.x, inside.y);
    test::pumpMessages(50);
    // The rest means nothing if another window covers the point, hence the fatal check.
    ASSERT_EQ(WindowFromPoint(inside), page);
    SetCursor(cross);
    EXPECT_EQ(SetPanelExPageCursor(panel, reinterpret_cast<INT_PTR>(page), 32512), reinterpret_cast<INT_PTR>(arrow));
    EXPECT_EQ(GetCursor(), arrow);
    SetCursor(arrow);
    // A real cursor handle, unlike a resource number, is taken as it is.
    EXPECT_EQ(SetPanelExPageCursor(panel, 0, reinterpret_cast<INT_PTR>(cross)), reinterpret_cast<INT_PTR>(cross));
    EXPECT_EQ(GetCursor(), cross);
    SetCursor(cross);
    EXPECT_EQ(SetPanelExPageCursor(panel, 0, -1), -1);  // negative: left alone
    EXPECT_EQ(GetCursor(), cross);
    // The result is 0 although the arrow is applied, so the result alone does not show what was
    // set.
    EXPECT_EQ(SetPanelExPageCursor(panel, 0, 0), 0);  // 0: the arrow
    EXPECT_EQ(GetCursor(), arrow);
    // There is one page, at index 0, so index 1 names none.
    EXPECT_EQ(SetPanelExPageCursor(panel, 1, 0), 0);
}

