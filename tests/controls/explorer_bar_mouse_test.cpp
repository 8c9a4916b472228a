// Explorer bars under the real pointer: an item click posts one command to
// the bar's parent and a header click none; three groups close and open by
// header clicks, with screenshots mid-way and at rest.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "panel_fixture.h"

#include <algorithm>
#include <memory>

using namespace tavlin;
using test::TrackedTest;
using test::clientHeight;
using test::placeInParent;

namespace {

// The API takes a bar as a window handle or a number in one INT_PTR; this passes the handle.
INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

class ExplorerBarMouseTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(260, 560, WS_POPUP | WS_VISIBLE);
        // Topmost at a fixed place, so that clicks on screen points land on this window and not on
        // one lying over it.
        SetWindowPos(window->handle(), HWND_TOPMOST, 40, 40, 260, 560, SWP_SHOWWINDOW);
        // At x 250 the pointer is over the window but right of the 240 wide bar, so no button
        // starts out under it.
        test::movePointerTo(test::screenPoint(window->handle(), 250, 550));
        test::pumpMessages(100);
    }
    void TearDown() override
    {
        // Takes the pointer off the window, which covers 40 to 300 by 40 to 600, before the window
        // goes away.
        test::movePointerTo({1023, 767});
        window.reset();
        TrackedTest::TearDown();
    }
    // A bar in the built-in skin with three groups of `items` items each.
    void makeBar(int items)
    {
        bar = reinterpret_cast<HWND>(CreateExplorerBar(window->handle(), 0, 0, 0, 240, 560, 0));
        ASSERT_TRUE(bar);
        record = explorerBarOfWindow(bar);
        for (const wchar_t* name : {L"Files", L"Places", L"Details"}) {
            ASSERT_NE(0, AddExplorerBarGroup(ref(bar), name, 0));
            // Position -1 puts an item in the last group, the one just added. The numbers start
            // again at 100 in the next group, which is allowed because a number need be unique
            // within its own group alone.
            for (int item = 0; item < items; ++item)
                ASSERT_NE(0, ExplorerBarItem(ref(bar), -1, 100 + item, L"Item"));
        }
        // Lets what building the bar sent arrive before the list is cleared, so that commands()
        // counts the test's own clicks.
        test::pumpMessages(200);
        test::seenMessages().clear();
    }
    const ExplorerBarGroupRecord& group(size_t index) const { return *record->groups[index]; }
    void clickHeader(size_t index) const { test::clickAt(test::screenPoint(group(index).headerWindow, 30, 8)); }
    // Counts WM_COMMAND at the parent whatever its wParam, so a command carrying a header's number
    // would show too.
    int commands() const
    {
        return static_cast<int>(std::count_if(test::seenMessages().begin(), test::seenMessages().end(),
                                              [&](const test::SeenMessage& m) {
                                                  return m.window == window->handle() && m.message == WM_COMMAND;
                                              }));
    }
    bool atRest(size_t index, int height) const
    {
        return test::waitUntil([&] { return clientHeight(group(index).groupPanel) == height; });
    }
    void screenshot(const wchar_t* name) const
    {
        RECT onScreen{};
        GetWindowRect(bar, &onScreen);
        const int width = onScreen.right - onScreen.left, height = onScreen.bottom - onScreen.top;
        const auto pixels = test::readScreen(onScreen, 20);
        // A failed assertion leaves this helper and not the test; it keeps a capture of the wrong
        // size from savePng.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
        EXPECT_TRUE(test::savePng(test::artifactPath(name), pixels, width, height));
    }

    std::unique_ptr<test::TestWindow> window;
    HWND bar = nullptr;
    ExplorerBarRecord* record = nullptr;
};

}  // namespace

TEST_F(ExplorerBarMouseTest, ItemClickPostsOneCommandAndHeaderClickNone)
{
    makeBar(2);
    const HWND item = group(1).items[1].buttonWindow;
    test::clickAt(test::screenPoint(item, 20, 8));
    ASSERT_TRUE(test::waitUntil([&] { return commands() == 1; }, 5000));
    const auto command = std::find_if(test::seenMessages().begin(), test::seenMessages().end(),
                                      [&](const test::SeenMessage& m) { return m.message == WM_COMMAND; });
    // Item index 1 carries 100 + 1. The whole wParam is compared, so its high word, the
    // notification code, must be 0 as well.
    EXPECT_EQ(101u, command->wParam);
    EXPECT_EQ(0, command->lParam);

    test::seenMessages().clear();
    clickHeader(0);
    ASSERT_TRUE(test::waitUntil([&] { return GetExplorerBarGroupState(ref(bar), 0) == 1; }, 5000));
    // A command posted late by the header click can still arrive here, before the count is
    // checked.
    test::pumpMessages(300);
    EXPECT_EQ(0, commands());
    EXPECT_EQ(1, GetButtonExState(group(0).headerNumber));
}

TEST_F(ExplorerBarMouseTest, ThreeGroupsCloseAndOpenByClicks)
{
    makeBar(6);
    const int openHeight = clientHeight(group(0).groupPanel);
    // Keeps the mid-way range below from being empty: with an open height of 61 it runs from 1 to
    // 40.
    ASSERT_GT(openHeight, 60);

    clickHeader(0);
    ASSERT_TRUE(test::waitUntil([&] {
        const int height = clientHeight(group(0).groupPanel);
        return height > 0 && height < openHeight - 20;
    }));
    screenshot(L"explorer-bar-closing");
    // A closing group moves the headers below it up, so the next click waits until they stand
    // still; its screen point could be out of date otherwise.
    ASSERT_TRUE(atRest(0, 0));
    clickHeader(1);
    ASSERT_TRUE(atRest(1, 0));
    clickHeader(2);
    ASSERT_TRUE(atRest(2, 0));
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(1, GetExplorerBarGroupState(ref(bar), static_cast<int>(index)));
    // The headers now follow each other with only the group paddings between.
    const ExplorerBarEdges padding = record->groupPadding;
    for (size_t index = 1; index < 3; ++index)
        EXPECT_EQ(placeInParent(group(index - 1).headerWindow).bottom + padding.bottom + padding.top,
                  placeInParent(group(index).headerWindow).top);
    screenshot(L"explorer-bar-closed");

    // From the bottom up, so that no opening group moves a header still to be clicked.
    for (size_t index = 3; index-- > 0;)
        clickHeader(index);
    for (size_t index = 0; index < 3; ++index)
        ASSERT_TRUE(atRest(index, openHeight));
    screenshot(L"explorer-bar-open");
}
