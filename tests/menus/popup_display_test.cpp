// DisplayPopupMenuEx's loop, driven by keys a second thread posts to the
// owner once the popup is on screen; that thread also ends a loop the keys
// did not close (Escape, then WM_CANCELMODE). Calls that show nothing.
#include "menu_fixture.h"

#include <atomic>
#include <thread>

using namespace tavlin;
using namespace tavlin::test;

namespace {

HWND visiblePopup()
{
    for (HWND window = FindWindowW(L"#32768", nullptr); window; window = FindWindowExW(nullptr, window, L"#32768", nullptr))
        if (IsWindowVisible(window))
            return window;
    return nullptr;
}

// A key pressed and released, as the menu loop reads it from its owner's queue.
void pressKey(HWND owner, WPARAM key)
{
    test::postKey(owner, WM_KEYDOWN, key);
    test::postKey(owner, WM_KEYUP, key);
    Sleep(30);
}

// Runs the menu with the keys; returns DisplayPopupMenuEx's result and the
// commands the owner received.
struct LoopResult {
    int result = -1;
    std::vector<WPARAM> commands;
    bool rescued = false;
};

LoopResult runMenu(HWND owner, INT_PTR menu, const std::vector<WPARAM>& keys)
{
    std::atomic<bool> done{false};
    LoopResult outcome;
    std::thread driver([&] {
        for (int i = 0; i < 400 && !visiblePopup() && !done; ++i)
            Sleep(10);
        for (WPARAM key : keys)
            pressKey(owner, key);
        for (int i = 0; i < 300 && !done; ++i)
            Sleep(10);
        if (!done) {
            outcome.rescued = true;
            pressKey(owner, VK_ESCAPE);
            pressKey(owner, VK_ESCAPE);
            Sleep(200);
            if (!done)
                PostMessageW(owner, WM_CANCELMODE, 0, 0);
        }
    });
    outcome.result = DisplayPopupMenuEx(menu, owner, 100, 100);
    done = true;
    driver.join();
    // Wine posts the chosen command.
    MSG message{};
    const DWORD end = GetTickCount() + 300;
    while (GetTickCount() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_COMMAND && message.hwnd == owner)
                outcome.commands.push_back(LOWORD(message.wParam));
            else
                DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return outcome;
}

class PopupDisplayTest : public MenuTest {};

TEST_F(PopupDisplayTest, KeysChooseAnItem)
{
    TestWindow owner(300, 200);
    HMENU menu = CreatePopupMenuEx(-1, UISTYLE_WHIDBEY);
    for (int command : {100, 101, 102})
        ASSERT_GT(MenuItemEx(command, L"Item", nullptr, nullptr, nullptr, 0), 0);
    LoopResult chosen = runMenu(owner.handle(), reinterpret_cast<INT_PTR>(menu), {VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(chosen.result, 1);
    EXPECT_FALSE(chosen.rescued);
    EXPECT_EQ(chosen.commands, std::vector<WPARAM>{101});
    EXPECT_EQ(shownMenuHandle, nullptr) << "the loop state is reset";
    EXPECT_EQ(menuRecordOfHandle(menu)->isOpen, 0);

    LoopResult cancelled = runMenu(owner.handle(), reinterpret_cast<INT_PTR>(menu), {VK_ESCAPE});
    EXPECT_EQ(cancelled.result, 1);
    EXPECT_FALSE(cancelled.rescued);
    EXPECT_TRUE(cancelled.commands.empty());
}

TEST_F(PopupDisplayTest, UnknownAndEmptyMenusGiveZero)
{
    TestWindow owner(300, 200);
    HMENU empty = CreatePopupMenuEx(-1, 0);
    EXPECT_EQ(DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(empty), owner.handle(), 10, 10), 0) << "no item anywhere";
    HMENU menu = CreatePopupMenuEx(-1, 0);
    ASSERT_GT(MenuItemEx(200, L"Item", nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(empty), owner.handle(), 10, 10), 0) << "empty popup";
    EXPECT_EQ(DisplayPopupMenuEx(12345, owner.handle(), 10, 10), 0) << "unknown";
    EXPECT_EQ(shownMenuHandle, nullptr);
    // While a loop runs, another call leaves its state alone.
    shownMenuHandle = empty;
    EXPECT_EQ(DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(menu), owner.handle(), 10, 10), 0);
    EXPECT_EQ(shownMenuHandle, empty);
    EXPECT_EQ(menuRecordOfHandle(menu)->isOpen, 0);
    shownMenuHandle = nullptr;
}

}  // namespace
