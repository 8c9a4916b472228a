// Tall menus of toolbar dropdown buttons in a real loop, and where the
// highlight lands after a keyboard step. A dropdown whose menu fits on
// neither side of its button shows a copy as a bar title does: its scroll
// items carry out nothing, the mouse resting on one scrolls and the arrow
// keys step and wrap. After each keyboard step the library moves the
// highlight with keys of its own, which must start no further step. Keys
// are posted to the toolbar from a second thread, which also ends a hung loop.
#include "menu_scrolling_fixture.h"
#include "popup_loop.h"
#include "toolbar_fixture.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

constexpr int FIRST_COMMAND = 100;
constexpr int SOURCE_ITEMS = 200;

class MenuScrollingDropdownTest : public TallMenuTest {
protected:
    // A toolbar whose dropdown button shows 200 items, with a separator
    // every ninth when `separators`.
    explicit MenuScrollingDropdownTest(bool separators = true) : separators(separators) {}
    void SetUp() override
    {
        TallMenuTest::SetUp();
        source = CreatePopupMenuEx(-1, 0);
        ASSERT_NE(source, nullptr);
        for (int item = 0; item < SOURCE_ITEMS; ++item) {
            if (separators && item % 9 == 4)
                MenuBarEx();
            else
                MenuItemEx(FIRST_COMMAND + item, L"Item", nullptr, nullptr, nullptr, 0);
        }
        const INT_PTR number = CreateToolBarEx(-1, host->handle(), 16, 16, 0);
        toolBar = ToolBarExID(static_cast<int>(number));
        ASSERT_NE(toolBar, nullptr);
        button = ToolBarDropdownImageButtonEx(-1, reinterpret_cast<INT_PTR>(source), L"Tall", icon(0x3060C0), nullptr,
                                              nullptr, 0x18);
        ASSERT_NE(button, 0);
        showHost();
    }
    // The press on the button's arrow: the toolbar's notification to its parent.
    int openDropdown()
    {
        NMTOOLBARW notification{};
        notification.hdr = {toolBar, static_cast<UINT_PTR>(GetDlgCtrlID(toolBar)), static_cast<UINT>(TBN_DROPDOWN)};
        notification.iItem = button;
        SendMessageW(GetParent(toolBar), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
        return 1;
    }
    LoopResult runDropdown(const std::function<void()>& drive)
    {
        return runLoop(toolBar, [&] { return openDropdown(); }, drive);
    }
    const bool separators;
    HMENU source = nullptr;
    HWND toolBar = nullptr;
    int button = 0;
};

TEST_F(MenuScrollingDropdownTest, OpensAsACopyOfTheLeadingItems)
{
    bool copyShown = false;
    const LoopResult result = runDropdown([&] {
        copyShown = shownMenuHandle == tallMenuCopy && copyCommand(0) == FIRST_COMMAND && copyInALayout() &&
                    copyCommand(copyCount() - 1) == BOTTOM_SCROLL;
        pressKey(toolBar, VK_ESCAPE);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(copyShown);
    EXPECT_EQ(tallMenuCopy, nullptr);
    EXPECT_EQ(GetMenuItemCount(source), SOURCE_ITEMS) << "the source is unchanged";
}

// As on a bar title's copy, the scroll items carry out nothing.
TEST_F(MenuScrollingDropdownTest, ChoosingAScrollItemCarriesOutNothing)
{
    expectCopyChoices(toolBar, host->handle(), FIRST_COMMAND,
                      [&](const std::function<void()>& drive) { return runDropdown(drive); });
}

TEST_F(MenuScrollingDropdownTest, HoverOnTheBottomScrollItemScrolls)
{
    bool started = false, advanced = false, stopped = false;
    const LoopResult result = runDropdown([&] {
        pressKey(toolBar, VK_END);  // the bottom scroll item, by no arrow key
        started = waitWorker(true);
        advanced = driverWait([] { return copyCommand(0) == TOP_SCROLL && copyCommand(2) > FIRST_COMMAND + 1; });
        pressKey(toolBar, VK_UP);  // the last shown item
        stopped = waitWorker(false, 100);
        pressKey(toolBar, VK_ESCAPE);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(started) << "the hover starts the worker";
    EXPECT_TRUE(advanced) << "the first items scroll out";
    EXPECT_TRUE(stopped) << "an ordinary item ends it within a pass";
    EXPECT_EQ(tallMenuCopy, nullptr);
    EXPECT_EQ(scrollThread, nullptr);
}

// Up on the first item wraps to the end layout, Down on the last item back
// to the top layout; neither starts the worker.
TEST_F(MenuScrollingDropdownTest, ArrowKeyPastAnEndWraps)
{
    constexpr int LAST_COMMAND = FIRST_COMMAND + SOURCE_ITEMS - 1;
    bool atEnd = false, atTop = false, workerStarted = false;
    const LoopResult result = runDropdown([&] {
        pressKey(toolBar, VK_DOWN);  // the first item
        pressKey(toolBar, VK_UP);
        atEnd = driverWait([] { return copyCommand(0) == TOP_SCROLL && copyCommand(copyCount() - 1) == LAST_COMMAND; },
                           100);
        workerStarted |= scrollWorkerRunning();
        pressKey(toolBar, VK_DOWN);
        atTop = driverWait(
            [] { return copyCommand(0) == FIRST_COMMAND && copyCommand(copyCount() - 1) == BOTTOM_SCROLL; }, 100);
        workerStarted |= scrollWorkerRunning();
        pressKey(toolBar, VK_ESCAPE);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(atEnd) << "Up on the first item shows the end";
    EXPECT_TRUE(atTop) << "Down on the last item shows the top";
    EXPECT_FALSE(workerStarted);
}

// Where the highlight lands after each keyboard row: a step down selects
// the item before the last two, a step up item 1, a wrap down item 0 and a
// wrap up the last item. The highlight keys the library posts for that
// start no further step. A source without separators, whose highlighted
// separator would move on by itself; the table's rows drive the fixture
// through its public steps.
class MenuScrollingKeysTest : public MenuScrollingDropdownTest {
public:
    MenuScrollingKeysTest() : MenuScrollingDropdownTest(false) {}

    // The one highlighted position, -1 for none, -2 for more than one.
    static int highlight()
    {
        const std::vector<int> found = highlightedCopyItems();
        return found.empty() ? -1 : found.size() == 1 ? found.front() : -2;
    }
    // Moves the highlight to a position with the arrow keys, going through
    // no special item: none highlighted counts as before item 0.
    bool walkTo(int position)
    {
        for (int from = highlight(), guard = 0; from != position && guard < 3 * SOURCE_ITEMS; ++guard) {
            if (from == -2)
                return false;
            pressKey(toolBar, from < position ? VK_DOWN : VK_UP);
            const int expected = from < position ? from + 1 : from - 1;
            if (!driverWait([&] { return highlight() == expected; }, 50))
                return false;
            from = expected;
        }
        return highlight() == position;
    }
    // A keyboard row: the key, then the step it makes, until the copy's
    // layout is `layout` and the highlight has settled.
    bool step(WPARAM key, const std::function<bool()>& layout)
    {
        const std::vector<int> before = copyCommands();
        pressKey(toolBar, key);
        if (!driverWait([&] { return copyCommands() != before && layout(); }, 100))
            return false;
        // The loop answers a sent message once the step has returned to it;
        // a copy tracked again is up once its popup shows and its keys are read.
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(toolBar, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
        driverWait([] {
            return tallMenuShowState == 0 && !tallMenuRetrackRequested && restoreSelectionsPending == 0 &&
                   ownHighlightKeysPending == 0 && visiblePopup();
        }, 200);
        settledHighlight();
        return true;
    }
    // The highlight once it has stayed the same for 100 ms.
    static int settledHighlight()
    {
        int last = highlight(), same = 0;
        for (int poll = 0; poll < 200 && same < 10; ++poll) {
            Sleep(10);
            const int now = highlight();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        return last;
    }
};

bool topLayout() { return copyCommand(0) == FIRST_COMMAND && copyCommand(copyCount() - 1) == BOTTOM_SCROLL; }
bool endLayout() { return copyCommand(0) == TOP_SCROLL && copyCommand(1) == SPACER; }
bool scrolledDown() { return endLayout() && copyCommand(copyCount() - 1) == BOTTOM_SCROLL; }
bool scrolledUp()
{
    return copyCommand(0) == TOP_SCROLL && copyCommand(copyCount() - 2) == SPACER &&
           copyCommand(copyCount() - 1) == BOTTOM_SCROLL;
}

TEST_F(MenuScrollingKeysTest, TheHighlightLandsWhereTheRowSaysAndStartsNoFurtherStep)
{
    using Test = MenuScrollingKeysTest;
    enum class Target { First, Second, BeforeTheLastTwo, Last };
    struct Row {
        const char* name;
        std::function<bool(Test&)> reach;  // to the state before the key
        WPARAM key;
        std::function<bool()> layout;  // the copy after the key's step
        Target target;
    };
    // Down from the last shown item of the top layout lands on the spacer,
    // Down from the last item of a scrolled copy on the bottom scroll item.
    const auto lastShownOfTheTop = [](Test& test) { return test.walkTo(copyCount() - 3); };
    const auto stepsDown = [&](Test& test, int steps) {
        bool done = lastShownOfTheTop(test) && test.step(VK_DOWN, scrolledDown);
        for (int more = 1; more < steps && done; ++more)
            done = test.walkTo(copyCount() - 2) && test.step(VK_DOWN, scrolledDown);
        return done;
    };
    const auto scrolledUpOrTop = [] { return scrolledUp() || topLayout(); };
    const auto firstItem = [](Test& test) { return test.walkTo(0); };
    const Row rows[] = {
        {"Down onto the spacer", lastShownOfTheTop, VK_DOWN, scrolledDown, Target::BeforeTheLastTwo},
        {"Down onto the bottom scroll item",
         [&](Test& test) { return stepsDown(test, 1) && test.walkTo(copyCount() - 2); }, VK_DOWN, scrolledDown,
         Target::BeforeTheLastTwo},
        {"Up onto the spacer", [&](Test& test) { return stepsDown(test, 3) && test.walkTo(2); }, VK_UP,
         scrolledUpOrTop, Target::Second},
        {"Up onto the top scroll item",
         [&](Test& test) {
             return stepsDown(test, 3) && test.walkTo(2) && test.step(VK_UP, scrolledUp) && test.walkTo(1);
         },
         VK_UP, scrolledUpOrTop, Target::Second},
        {"Up past the top", firstItem, VK_UP, endLayout, Target::Last},
        {"Down past the end",
         [&](Test& test) { return firstItem(test) && test.step(VK_UP, endLayout) && test.walkTo(copyCount() - 1); },
         VK_DOWN, topLayout, Target::First},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool reached = false, stepped = false, stable = false, workerIdle = false;
        int expected = -1, landed = -1;
        const LoopResult result = runDropdown([&] {
            reached = row.reach(*this);
            if (!reached)
                return pressKey(toolBar, VK_ESCAPE);
            stepped = step(row.key, row.layout);
            const int count = copyCount();
            switch (row.target) {
            case Target::First:
                expected = 0;
                break;
            case Target::Second:
                expected = 1;
                break;
            case Target::BeforeTheLastTwo:
                expected = count - 3;
                break;
            case Target::Last:
                expected = count - 1;
                break;
            }
            // The keys that moved the highlight have been read: nothing changes after.
            landed = settledHighlight();
            const std::vector<int> settled = copyCommands();
            Sleep(300);
            stable = copyCommands() == settled && highlight() == landed;
            workerIdle = !scrollWorkerRunning() && scrollHoverActive == 0;
            pressKey(toolBar, VK_ESCAPE);
        });
        EXPECT_FALSE(result.rescued);
        ASSERT_TRUE(reached);
        EXPECT_TRUE(stepped) << "the key made its step";
        EXPECT_EQ(landed, expected);
        EXPECT_TRUE(stable) << "no further step";
        EXPECT_TRUE(workerIdle) << "no hover started";
    }
}

}  // namespace
