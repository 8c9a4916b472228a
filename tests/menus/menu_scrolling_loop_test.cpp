// Tall menus in a real loop: a bar title of 60 items shows its copy; keys
// posted to the bar from a second thread highlight the scroll items, which
// starts and stops the worker thread, step the copy, and close the menu in
// the middle of a pass. After a pass the copy, tracked again, is drawn where
// the system places its items, and Escape or a command there end the menu
// once. The driver also ends a hung loop. On a bar with a
// second title, Left, Right and the mouse switch titles while the worker
// runs, the bar's filter stays out while a stop is under way, and choosing
// a scroll item carries out nothing.
#include "menu_scrolling_fixture.h"
#include "popup_loop.h"
#include "toolbar_fixture.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {


std::vector<int> leadingCommands()
{
    std::vector<int> commands;
    for (int position = 0; position < 4; ++position)
        commands.push_back(copyCommand(position));
    return commands;
}

class MenuScrollingLoopTest : public TallMenuTest {
protected:
    // A bar whose first title holds `tallItems` items (a separator every
    // ninth), and when `secondTitle` a short second title.
    explicit MenuScrollingLoopTest(int tallItems = 60, bool secondTitle = false)
        : tallItems(tallItems), secondTitle(secondTitle)
    {
    }
    void SetUp() override
    {
        TallMenuTest::SetUp();
        ASSERT_NE(CreateMenuEx(-1, host->handle(), 0), 0);
        MenuTitleEx(L"File");
        for (int item = 0; item < tallItems; ++item) {
            if (item % 9 == 4)
                MenuBarEx();
            else
                MenuItemEx(100 + item, item == 0 ? L"Open$F5" : L"Item", nullptr, nullptr, nullptr, 0);
        }
        if (secondTitle) {
            MenuTitleEx(L"Edit");
            for (int item = 0; item < 3; ++item)
                MenuItemEx(1000 + item, L"Short", nullptr, nullptr, nullptr, 0);
        }
        for (const auto& record : menuList)
            if (record->isBar() && record->hostWindow == host->handle())
                bar = record->barWindow;
        ASSERT_NE(bar, nullptr);
        showHost();
    }
    // Opens the first title as its dropdown notification does, and runs its loop.
    int openFirstTitle()
    {
        NMTOOLBARW notification{};
        notification.hdr.hwndFrom = bar;
        notification.hdr.code = TBN_DROPDOWN;
        notification.iItem = static_cast<int>(buttonAt(bar, 0).idCommand);
        return onButtonDropdown(host->handle(), notification, false) ? 1 : 0;
    }
    LoopResult runTitle(const std::function<void()>& drive)
    {
        return runLoop(bar, [&] { return openFirstTitle(); }, drive);
    }
    // Down, one key at a time, until the highlight passes the spacer and the
    // copy steps: true when it did.
    bool stepDownByKeys() const
    {
        const std::vector<int> before = leadingCommands();
        for (int press = 0; press < 80 && leadingCommands() == before; ++press) {
            const int highlight = highlightedPosition();
            pressKey(bar, VK_DOWN);
            driverWait([&] { return highlightedPosition() != highlight || leadingCommands() != before; }, 300);
            // Down onto the spacer steps the copy: no further press meanwhile.
            if (copyCommand(highlightedPosition()) == SPACER)
                driverWait([&] { return leadingCommands() != before; }, 300);
        }
        return leadingCommands() != before;
    }

    HWND bar = nullptr;
    const int tallItems;
    const bool secondTitle;
};

// The system's rectangles of the copy's items in the popup's coordinates;
// empty when they do not stack the items from the popup's top in order.
std::vector<RECT> stackedItemRects(HWND popup)
{
    HMENU copy = tallMenuCopy;
    RECT box{};
    if (!copy || !GetWindowRect(popup, &box))
        return {};
    std::vector<RECT> rects;
    for (int position = 0; position < GetMenuItemCount(copy); ++position) {
        RECT item{};
        if (!GetMenuItemRect(nullptr, copy, static_cast<UINT>(position), &item))
            return {};
        OffsetRect(&item, -box.left, -box.top);
        const bool follows = rects.empty() ? item.top > 0 && item.top < 8 : item.top == rects.back().bottom;
        if (!follows || (copyCommand(position) != SPACER && item.bottom <= item.top))
            return {};
        rects.push_back(item);
    }
    return rects;
}

// Whether the screen shows the copy where the system laid it out: the
// scroll items and every item with text carry drawn pixels in their
// rectangles, and no blank band of two items lies between the scroll items.
bool showsLaidOutCopy(const std::vector<uint32_t>& pixels, int width, const std::vector<RECT>& rects)
{
    if (rects.size() < 3 || pixels.size() < static_cast<size_t>(width) * rects.back().bottom)
        return false;
    const uint32_t background = pixels[static_cast<size_t>(rects[1].top) * width + width - 5];
    auto rowBlank = [&](int y) {
        for (int x = 3; x < width - 3; ++x)
            if (pixels[static_cast<size_t>(y) * width + x] != background)
                return false;
        return true;
    };
    auto drawn = [&](const RECT& rect) {
        for (int y = rect.top; y < rect.bottom; ++y)
            if (!rowBlank(y))
                return true;
        return false;
    };
    HMENU copy = tallMenuCopy;
    for (size_t position = 0; position < rects.size(); ++position) {
        const int command = copyCommand(static_cast<int>(position));
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        GetMenuItemInfoW(copy, static_cast<UINT>(position), TRUE, &info);
        const MenuExItem* item = menuItemOfData(info.dwItemData);
        const bool hasText = item && !item->text.empty();
        if ((command == TOP_SCROLL || command == BOTTOM_SCROLL || hasText) && !drawn(rects[position]))
            return false;
    }
    int blankRun = 0, longest = 0;
    for (int y = rects.front().bottom; y < rects.back().top; ++y) {
        blankRun = rowBlank(y) ? blankRun + 1 : 0;
        longest = std::max(longest, blankRun);
    }
    return longest < 2 * scrollItemHeight;
}

// The copy is up in a popup that shows it as it now is: no re-track under
// way and the system's rectangles stacked. The popup, or 0 after the bound.
HWND settledPopup(std::vector<RECT>* rects = nullptr, int bound = 400)
{
    HWND popup = nullptr;
    std::vector<RECT> stacked;
    driverWait([&] {
        popup = tallMenuShowState == 0 && !scrollWorkerRunning() ? visiblePopup() : nullptr;
        stacked = popup ? stackedItemRects(popup) : std::vector<RECT>{};
        return !stacked.empty();
    }, bound);
    if (rects)
        *rects = stacked;
    return stacked.empty() ? nullptr : popup;
}

TEST_F(MenuScrollingLoopTest, HoverOnTheBottomScrollItemScrollsUntilAnOrdinaryItemIsHighlighted)
{
    bool copyShown = false, started = false, advanced = false, stopped = false;
    int firstBefore = 0;
    const LoopResult result = runTitle([&] {
        copyShown = copyCommand(0) == 100 && copyInALayout();
        firstBefore = copyCommand(0);
        pressKey(bar, VK_END);  // the bottom scroll item, by no arrow key
        started = waitWorker(true);
        advanced = driverWait([] { return copyCommand(0) == TOP_SCROLL && copyCommand(2) > 101; });
        pressKey(bar, VK_UP);  // the last shown item
        stopped = waitWorker(false, 100);
        pressKey(bar, VK_ESCAPE);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(copyShown);
    EXPECT_EQ(firstBefore, 100);
    EXPECT_TRUE(started) << "the hover starts the worker";
    EXPECT_TRUE(advanced) << "the first items scroll out";
    EXPECT_TRUE(stopped) << "an ordinary item ends it within a pass";
    EXPECT_EQ(tallMenuCopy, nullptr);
    EXPECT_EQ(scrollThread, nullptr) << "the drop closed the ended thread";
    EXPECT_EQ(menuScrollActive, 0);
    EXPECT_EQ(scrollHoverActive, 0);

    seenMessages().clear();
    pressKey(host->handle(), VK_F5);
    pumpMessages(50);
    EXPECT_TRUE(std::any_of(seenMessages().begin(), seenMessages().end(), [&](const SeenMessage& seen) {
        return seen.window == host->handle() && seen.message == WM_COMMAND && LOWORD(seen.wParam) == 100;
    })) << "the source's shortcut still fires";
}

TEST_F(MenuScrollingLoopTest, KeyboardStepDuringAHoverWaitsForTheWorker)
{
    bool started = false, valid = false, ended = false;
    const LoopResult result = runTitle([&] {
        pressKey(bar, VK_END);
        started = waitWorker(true);
        // Up then at once Down onto the bottom scroll item: a keyboard step
        // while the pass of the worker goes on.
        postKey(bar, WM_KEYDOWN, VK_UP);
        postKey(bar, WM_KEYUP, VK_UP);
        pressKey(bar, VK_DOWN);
        ended = waitWorker(false, 100);
        Sleep(200);
        valid = copyInALayout();
        pressKey(bar, VK_ESCAPE);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(started);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(valid);
    EXPECT_GE(spacerHeight, 0);
}

TEST_F(MenuScrollingLoopTest, FiftyHoversAndClosingsMidPassLeaveNoHandleOrWorker)
{
    // One loop first: what the loop itself keeps open stays out of the count.
    runTitle([&] { pressKey(bar, VK_ESCAPE); });
    const DWORD baseline = processHandles();

    int starts = 0;
    const LoopResult hovered = runTitle([&] {
        for (int cycle = 0; cycle < 50; ++cycle) {
            // The bottom scroll item scrolls down, the top one back up;
            // a run up may reach the top, and then the next goes down again.
            // A short run up from a shallow scroll may end before it is
            // seen running: the changed copy tells it ran.
            const bool up = cycle % 2 && copyCommand(0) == TOP_SCROLL;
            const std::vector<int> before = leadingCommands();
            pressKey(bar, up ? VK_HOME : VK_END);
            if (driverWait([&] { return scrollWorkerRunning() || leadingCommands() != before; }, 50))
                ++starts;
            pressKey(bar, up ? VK_DOWN : VK_UP);
            waitWorker(false, 100);
            // A pass may end in the copy tracked again: the next key goes
            // to the popup that stays.
            settledPopup();
        }
        pressKey(bar, VK_ESCAPE);
    });
    EXPECT_FALSE(hovered.rescued);
    EXPECT_GE(starts, 40);

    int closedMidPass = 0;
    for (int opening = 0; opening < 50; ++opening) {
        bool running = false;
        const LoopResult closed = runTitle([&] {
            pressKey(bar, VK_END);
            running = waitWorker(true, 50);
            pressKey(bar, VK_ESCAPE);
        });
        closedMidPass += running;
        ASSERT_FALSE(closed.rescued) << opening;
        ASSERT_EQ(scrollThread, nullptr) << opening;
        ASSERT_EQ(tallMenuCopy, nullptr) << opening;
    }
    EXPECT_GE(closedMidPass, 40);
    EXPECT_LE(processHandles(), baseline) << "no handle left by a hover";
}

TEST_F(MenuScrollingLoopTest, EscapeStopsAHoverWithinOnePass)
{
    runTitle([&] { pressKey(bar, VK_ESCAPE); });
    const DWORD baseline = processHandles();
    for (int cycle = 0; cycle < 3; ++cycle) {
        bool running = false, ended = false;
        const LoopResult result = runTitle([&] {
            pressKey(bar, VK_END);
            running = waitWorker(true);
            pressKey(bar, VK_ESCAPE);
            // One pass is about one item of 3 px steps 10 ms apart.
            ended = waitWorker(false, 100);
        });
        EXPECT_FALSE(result.rescued) << cycle;
        EXPECT_TRUE(running) << cycle;
        EXPECT_TRUE(ended) << cycle;
        EXPECT_EQ(scrollThread, nullptr) << cycle;
        EXPECT_EQ(tallMenuCopy, nullptr) << cycle;
        EXPECT_EQ(scrollHoverActive, 0) << cycle;
        EXPECT_EQ(scrollStopRequest, 0) << cycle;
    }
    EXPECT_LE(processHandles(), baseline) << "no handle left by a stopped hover";
}

// While a hover scrolls, the popup keeps its place and size; once it ended,
// the popup can be moved again.
TEST_F(MenuScrollingLoopTest, ScrollingPopupKeepsItsPlaceAndSize)
{
    RECT before{}, during{}, after{};
    bool running = false;
    const LoopResult result = runTitle([&] {
        GetWindowRect(visiblePopup(), &before);
        pressKey(bar, VK_END);
        running = waitWorker(true);
        // The move counts on a window that lived through it while the hover went on.
        for (int attempt = 0; attempt < 50 && IsRectEmpty(&during); ++attempt) {
            HWND popup = visiblePopup();
            if (!popup) {
                Sleep(5);
                continue;
            }
            SetWindowPos(popup, nullptr, before.left + 40, before.top + 30, before.right - before.left + 20,
                         before.bottom - before.top - 50, SWP_NOZORDER | SWP_NOACTIVATE);
            if (!GetWindowRect(popup, &during) || !IsWindowVisible(popup) || scrollHoverActive != 1)
                during = RECT{};
        }
        pressKey(bar, VK_UP);
        waitWorker(false, 100);
        driverWait([] { return scrollHoverActive == 0; });
        HWND settled = settledPopup();
        SetWindowPos(settled, nullptr, before.left + 40, before.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(settled, &after);
        pressKey(bar, VK_ESCAPE);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(running);
    EXPECT_TRUE(EqualRect(&during, &before)) << during.left << "," << during.top << " " << during.right << "," << during.bottom;
    EXPECT_EQ(after.left, before.left + 40) << "not scrolling, the popup moves";
}

// The menu messages the system sends to the windows of the test's thread
// during a run, as a program's window procedure would see them.
class MenuMessageRecorder {
public:
    MenuMessageRecorder()
    {
        recorded().clear();
        hook = SetWindowsHookExW(WH_CALLWNDPROC, record, nullptr, GetCurrentThreadId());
    }
    ~MenuMessageRecorder() { UnhookWindowsHookEx(hook); }
    MenuMessageRecorder(const MenuMessageRecorder&) = delete;
    MenuMessageRecorder& operator=(const MenuMessageRecorder&) = delete;
    // How often a window received a message.
    int count(HWND window, UINT message) const
    {
        return static_cast<int>(std::count_if(recorded().begin(), recorded().end(), [&](const SeenMessage& seen) {
            return seen.window == window && seen.message == message;
        }));
    }

private:
    static std::vector<SeenMessage>& recorded()
    {
        static std::vector<SeenMessage> messages;
        return messages;
    }
    static LRESULT CALLBACK record(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && sent &&
            (sent->message == WM_ENTERMENULOOP || sent->message == WM_EXITMENULOOP ||
             sent->message == WM_INITMENUPOPUP || sent->message == WM_UNINITMENUPOPUP || sent->message == WM_COMMAND))
            recorded().push_back({sent->hwnd, sent->message, sent->wParam, sent->lParam});
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook = nullptr;
};

// After a pass the popup shows the copy where the system's rectangles put
// its items: the top scroll item at the top and no blank band, after a
// hover as after a keyboard step.
TEST_F(MenuScrollingLoopTest, ScrolledCopyIsDrawnWhereTheSystemPlacesItsItems)
{
    enum class Way { Hover, KeyboardStep };
    for (const Way way : {Way::Hover, Way::KeyboardStep}) {
        SCOPED_TRACE(static_cast<int>(way));
        bool scrolled = false, laidOut = false, shown = false;
        const LoopResult result = runTitle([&] {
            if (way == Way::Hover) {
                pressKey(bar, VK_END);
                // Each pass ends in a new track of the copy.
                scrolled = driverWait([] { return copyCommand(0) == TOP_SCROLL && copyCommand(2) > 106; }, 1000);
                pressKey(bar, VK_UP);  // an ordinary item ends the hover
                waitWorker(false, 100);
            } else {
                scrolled = stepDownByKeys();
            }
            std::vector<RECT> rects;
            HWND popup = settledPopup(&rects);
            laidOut = popup != nullptr;
            if (laidOut) {
                RECT box{};
                GetWindowRect(popup, &box);
                const int width = box.right - box.left;
                const std::vector<uint32_t> pixels = readScreenUntil(
                    box, [&](const std::vector<uint32_t>& read) { return showsLaidOutCopy(read, width, rects); });
                shown = showsLaidOutCopy(pixels, width, rects);
                if (!shown)
                    savePng(artifactPath(L"tall-menu-laid-out-failed"), pixels, width, box.bottom - box.top);
            }
            pressKey(bar, VK_ESCAPE);
        });
        EXPECT_FALSE(result.rescued);
        EXPECT_TRUE(scrolled);
        EXPECT_TRUE(laidOut) << "the system's rectangles stack the scrolled items from the top";
        EXPECT_TRUE(shown) << "the items and the top scroll item are drawn there";
    }
}

// Escape in a popup tracked again ends the menu at once: no further loop.
// The bar, the loop's owner, hears of one loop per track; the program's
// window of none, and of no command.
TEST_F(MenuScrollingLoopTest, EscapeAfterARetrackEndsTheMenuAtOnce)
{
    MenuMessageRecorder recorder;
    int loopsBeforeEscape = 0;
    bool settled = false, endedAtOnce = false;
    const LoopResult result = runTitle([&] {
        pressKey(bar, VK_END);
        waitWorker(true);
        pressKey(bar, VK_UP);
        waitWorker(false, 100);
        settled = settledPopup() != nullptr;
        loopsBeforeEscape = recorder.count(bar, WM_ENTERMENULOOP);
        pressKey(bar, VK_ESCAPE);
        endedAtOnce = driverWait([] { return !tallMenuCopy; }, 30);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(settled);
    EXPECT_TRUE(endedAtOnce) << "Escape ends the menu within 300 ms";
    EXPECT_GE(loopsBeforeEscape, 2) << "the scrolled copy was tracked again";
    EXPECT_EQ(recorder.count(bar, WM_ENTERMENULOOP), loopsBeforeEscape) << "no loop after Escape";
    EXPECT_EQ(recorder.count(bar, WM_EXITMENULOOP), loopsBeforeEscape);
    EXPECT_EQ(recorder.count(bar, WM_INITMENUPOPUP), loopsBeforeEscape);
    EXPECT_EQ(recorder.count(bar, WM_UNINITMENUPOPUP), loopsBeforeEscape);
    for (const UINT message : {UINT{WM_ENTERMENULOOP}, UINT{WM_INITMENUPOPUP}, UINT{WM_UNINITMENUPOPUP},
                               UINT{WM_EXITMENULOOP}, UINT{WM_COMMAND}})
        EXPECT_EQ(recorder.count(host->handle(), message), 0) << message;
    EXPECT_TRUE(result.commands.empty());
    EXPECT_EQ(tallMenuShowState, 0);
    EXPECT_FALSE(tallMenuRetrackRequested);
}

// Escape pressed behind a keyboard step that ends in a re-track ends the
// menu at once: the step does not hold the loop, and the popup tracked
// again reads the Escape.
TEST_F(MenuScrollingLoopTest, EscapeBehindAStepEndsTheMenuAtOnce)
{
    MenuMessageRecorder recorder;
    bool ready = false, ended = false;
    DWORD took = 0;
    const LoopResult result = runTitle([&] {
        // Down to the item before the spacer: the next Down steps the copy.
        for (int press = 0; press < 80 && copyCommand(highlightedPosition() + 1) != SPACER; ++press) {
            const int highlight = highlightedPosition();
            pressKey(bar, VK_DOWN);
            driverWait([&] { return highlightedPosition() != highlight; }, 300);
        }
        ready = copyCommand(highlightedPosition() + 1) == SPACER;
        const DWORD start = GetTickCount();
        for (const WPARAM key : {WPARAM{VK_DOWN}, WPARAM{VK_ESCAPE}}) {
            postKey(bar, WM_KEYDOWN, key);
            postKey(bar, WM_KEYUP, key);
        }
        ended = driverWait([] { return !tallMenuCopy; }, 500);
        took = GetTickCount() - start;
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(ended);
    // A step and a re-track take a few hundred milliseconds; the step once
    // held the loop for the worker's whole wait of 2 s.
    EXPECT_LT(took, 2000u);
    EXPECT_LE(recorder.count(bar, WM_ENTERMENULOOP), 2) << "at most the step's re-track, no loop after Escape";
    EXPECT_TRUE(result.commands.empty());
    EXPECT_FALSE(tallMenuRetrackRequested);
}

// A command chosen in a popup tracked again, after a hover and after a
// keyboard step, reaches the owner once. The new popup gets a highlight:
// the one of the popup before after a hover, the item before the last two
// after a step down.
TEST_F(MenuScrollingLoopTest, CommandChosenAfterARetrackReachesTheOwnerOnce)
{
    enum class Way { Hover, KeyboardStep };
    for (const Way way : {Way::Hover, Way::KeyboardStep}) {
        SCOPED_TRACE(static_cast<int>(way));
        MenuMessageRecorder recorder;
        seenMessages().clear();
        int chosen = 0, highlight = -2, expectedHighlight = -1;
        const LoopResult result = runTitle([&] {
            if (way == Way::Hover) {
                pressKey(bar, VK_END);
                waitWorker(true);
                driverWait([] { return copyCommand(0) == TOP_SCROLL; });
                pressKey(bar, VK_UP);  // off the scroll item
                waitWorker(false, 100);
                settledPopup();
            } else {
                stepDownByKeys();
                settledPopup();
                expectedHighlight = GetMenuItemCount(tallMenuCopy) - 3;
            }
            // The keys that move the highlight have all been read.
            driverWait([&] {
                const int now = highlightedPosition();
                return restoreSelectionsPending == 0 && ownHighlightKeysPending == 0 && now >= 0 &&
                       copyCommand(now) >= 100 && (expectedHighlight < 0 || now == expectedHighlight);
            }, 1000);
            Sleep(50);
            highlight = highlightedPosition();
            if (way == Way::Hover)
                expectedHighlight = highlight;
            chosen = copyCommand(highlight);
            pressKey(bar, VK_RETURN);
            driverWait([] { return !tallMenuCopy; }, 100);
        });
        const std::vector<WPARAM> commands = commandsOfRun(result, host->handle());
        EXPECT_FALSE(result.rescued);
        EXPECT_EQ(highlight, expectedHighlight);
        EXPECT_GE(chosen, 100) << "an ordinary item";
        EXPECT_EQ(commands, std::vector<WPARAM>{static_cast<WPARAM>(chosen)}) << "the command once, nothing else";
        EXPECT_GE(recorder.count(bar, WM_ENTERMENULOOP), 2);
        EXPECT_EQ(recorder.count(bar, WM_EXITMENULOOP), recorder.count(bar, WM_ENTERMENULOOP));
    }
}

// Demo: the mouse resting on the bottom scroll item scrolls the title's
// copy, the arrow keys step it further; the popup after scrolling is kept.
TEST_F(MenuScrollingLoopTest, DemoTallTitleScrollsByMouseAndKeys)
{
    bool mouseScrolled = false, keysScrolled = false;
    std::vector<uint32_t> pixels;
    RECT box{};
    const LoopResult result = runTitle([&] {
        GetWindowRect(visiblePopup(), &box);
        const int middle = (box.left + box.right) / 2;
        movePointerTo({middle, box.bottom - 3 - scrollItemHeight / 2});
        mouseScrolled = driverWait([] { return copyCommand(0) == TOP_SCROLL && copyCommand(2) > 104; }, 300);
        movePointerTo({middle, (box.top + box.bottom) / 2});
        waitWorker(false, 100);
        const std::vector<int> before = leadingCommands();
        for (int press = 0; press < 80 && leadingCommands() == before; ++press)
            pressKey(bar, VK_DOWN);
        keysScrolled = leadingCommands() != before;
        // The copy tracked again is up and has its highlight.
        settledPopup();
        driverWait([] { return restoreSelectionsPending == 0 && ownHighlightKeysPending == 0; });
        pixels = readScreen(box, 300);
        pressKey(bar, VK_ESCAPE);
    });
    EXPECT_FALSE(result.rescued);
    EXPECT_TRUE(mouseScrolled) << "resting on the bottom scroll item";
    EXPECT_TRUE(keysScrolled) << "Down onto the bottom scroll item";
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(savePng(artifactPath(L"tall-menu-scrolled"), pixels, box.right - box.left, box.bottom - box.top));
}

// The bar's filter while the tall first title scrolls. The bar has a short
// second title; the run goes on after the first loop, so that a title
// switched to opens and is driven in the same run.
class MenuScrollingBarTest : public MenuScrollingLoopTest {
protected:
    // Enough items that a hover left alone scrolls for seconds.
    MenuScrollingBarTest() : MenuScrollingLoopTest(200, true) {}
    void SetUp() override
    {
        MenuScrollingLoopTest::SetUp();
        const int id = static_cast<int>(buttonAt(bar, 1).idCommand);
        for (const auto& record : menuList)
            if (record->barWindow == bar && record->buttonId == id && !record->isPopup())
                secondMenu = record->menuHandle;
        ASSERT_NE(secondMenu, nullptr);
        const RECT button = itemRect(bar, id);
        secondTitleMiddle = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        ClientToScreen(bar, &secondTitleMiddle);
    }
    void TearDown() override
    {
        scrollStopRequest = 0;
        MenuScrollingLoopTest::TearDown();
    }
    LoopResult runTitles(const std::function<void()>& drive)
    {
        std::atomic<bool> driven{false};
        return runLoop(
            bar,
            [&] {
                const int opened = openFirstTitle();
                waitUntil([&] { return driven.load(); }, 15000);
                return opened;
            },
            [&] {
                drive();
                driven = true;
            });
    }
    bool secondTitleShown() const { return shownMenuHandle == secondMenu && visiblePopup(); }

    HMENU secondMenu = nullptr;
    POINT secondTitleMiddle{};
};

// With two titles Left and Right both lead to the second one.
TEST_F(MenuScrollingBarTest, LeftOrRightDuringAHoverStopsItAndOpensTheNeighbour)
{
    runTitle([&] { pressKey(bar, VK_ESCAPE); });
    const DWORD baseline = processHandles();
    for (const WPARAM key : {WPARAM{VK_LEFT}, WPARAM{VK_RIGHT}}) {
        SCOPED_TRACE(key);
        bool running = false, stopped = false, neighbour = false, copyDropped = false;
        const LoopResult result = runTitles([&] {
            pressKey(bar, VK_END);
            running = waitWorker(true);
            pressKey(bar, key);
            // One pass is about one item of 3 px steps 10 ms apart.
            stopped = waitWorker(false, 100);
            neighbour = driverWait([&] { return secondTitleShown(); });
            copyDropped = !tallMenuCopy && !scrollThread;
            pressKey(bar, VK_ESCAPE);
        });
        EXPECT_FALSE(result.rescued);
        EXPECT_TRUE(running);
        EXPECT_TRUE(stopped) << "the worker ends within a pass";
        EXPECT_TRUE(neighbour) << "the menu goes on to the other title";
        EXPECT_TRUE(copyDropped) << "the copy and the worker's handle went before it opened";
        EXPECT_EQ(scrollThread, nullptr);
        EXPECT_EQ(scrollHoverActive, 0);
        EXPECT_EQ(scrollStopRequest, 0);
        EXPECT_EQ(nextTitleIndex, -1) << "no further title waits to open";
    }
    EXPECT_LE(processHandles(), baseline) << "no handle left by a switch";
}

// The mouse onto the other title while the worker runs: the worker is
// stopped and waited for, and this one move switches the menu.
TEST_F(MenuScrollingBarTest, MouseOnTheOtherTitleDuringAHoverStopsTheWorkerAndSwitches)
{
    runTitle([&] { pressKey(bar, VK_ESCAPE); });
    const DWORD baseline = processHandles();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        parkPointer();
        bool running = false, switched = false, copyDropped = false;
        const LoopResult result = runTitles([&] {
            pressKey(bar, VK_END);
            running = waitWorker(true);
            movePointerTo(secondTitleMiddle);
            // The stop waits at most 2 s for the worker.
            switched = driverWait([&] { return secondTitleShown(); }, 250);
            copyDropped = !tallMenuCopy && !scrollThread;
            pressKey(bar, VK_ESCAPE);
        });
        EXPECT_FALSE(result.rescued);
        EXPECT_TRUE(running);
        EXPECT_TRUE(switched) << "one move onto the other title switches the menu";
        EXPECT_TRUE(copyDropped);
        EXPECT_EQ(scrollThread, nullptr);
        EXPECT_EQ(scrollHoverActive, 0);
        EXPECT_EQ(scrollStopRequest, 0);
    }
    EXPECT_LE(processHandles(), baseline) << "no handle left by a switch";
}

// While a stop of the worker is under way (the request stays up until the
// worker has ended) the bar's filter lets the loop's input by: neither a
// key nor the mouse switches titles, while the loop itself still moves the
// highlight. With the stop through, Right switches again.
TEST_F(MenuScrollingBarTest, InputPassesUnseenWhileTheWorkerIsBeingStopped)
{
    enum class Input { RightKey, MouseOnTheOtherTitle };
    for (const Input input : {Input::RightKey, Input::MouseOnTheOtherTitle}) {
        SCOPED_TRACE(static_cast<int>(input));
        parkPointer();
        bool highlighted = false, stayed = false, switchedAfter = false;
        const LoopResult result = runTitles([&] {
            scrollStopRequest = 1;
            if (input == Input::RightKey)
                pressKey(bar, VK_RIGHT);
            else
                movePointerTo(secondTitleMiddle);
            // The loop takes its input in order: once Down has highlighted
            // the first item, the input before it has gone by.
            pressKey(bar, VK_DOWN);
            highlighted = driverWait([] { return copyItemHighlighted(0); }, 100);
            stayed = tallMenuCopy && shownMenuHandle == tallMenuCopy && nextTitleIndex == -1;
            scrollStopRequest = 0;
            pressKey(bar, VK_RIGHT);
            switchedAfter = driverWait([&] { return secondTitleShown(); });
            pressKey(bar, VK_ESCAPE);
        });
        scrollStopRequest = 0;
        EXPECT_FALSE(result.rescued);
        EXPECT_TRUE(highlighted) << "the loop itself went on";
        EXPECT_TRUE(stayed) << "the filter saw nothing while the stop was under way";
        EXPECT_TRUE(switchedAfter) << "Right switches once the stop is through";
    }
}

// The scroll items carry out nothing; Enter on an ordinary item still
// carries it out.
TEST_F(MenuScrollingBarTest, ChoosingAScrollItemCarriesOutNothing)
{
    expectCopyChoices(bar, host->handle(), 100,
                      [&](const std::function<void()>& drive) { return runTitles(drive); });
}

}  // namespace
