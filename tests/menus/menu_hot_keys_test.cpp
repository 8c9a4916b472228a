// Item shortcuts: keys posted on the test thread, where the hot-key hook
// runs, become WM_COMMAND at the active window's root (popups bind for no
// window) and follow their items.
#include "menu_fixture.h"

#include "core/core_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Keeps one active window for every test, because a popup's shortcut is delivered to the root of
// whichever window is active when the key arrives.
class MenuHotKeyTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        window = std::make_unique<TestWindow>();
        activate(window->handle());
    }
    // The window goes first, while the library that the base class set up is still there: the
    // reverse of SetUp.
    void TearDown() override
    {
        window.reset();
        MenuTest::TearDown();
    }

    // The system may refuse the foreground request, so SetActiveWindow also sets the active window
    // of this thread directly.
    static void activate(HWND target)
    {
        SetForegroundWindow(target);
        SetActiveWindow(target);
    }

    // Presses a key (with Ctrl when asked) and lets the hook see it; the
    // commands the root received since the last call.
    std::vector<int> press(WPARAM key, bool control = false, HWND target = nullptr)
    {
        target = target ? target : window->handle();
        // Clearing here limits the result to this one press. The log is left filled afterwards, so
        // a test can still ask which window received the command.
        seenMessages().clear();
        // Ctrl goes down before the key and up after it, so the key is seen while Ctrl is held.
        if (control)
            postKey(target, WM_KEYDOWN, VK_CONTROL);
        postKey(target, WM_KEYDOWN, key);
        postKey(target, WM_KEYUP, key);
        if (control)
            postKey(target, WM_KEYUP, VK_CONTROL);
        // Posted keys do nothing until this thread takes them from its queue, which is when the
        // hook gets to see them.
        pumpMessages(30);
        std::vector<int> commands;
        for (const SeenMessage& seen : seenMessages())
            if (seen.message == WM_COMMAND)
                commands.push_back(static_cast<int>(LOWORD(seen.wParam)));
        return commands;
    }

    std::unique_ptr<TestWindow> window;
};

using Commands = std::vector<int>;

// Takes one item through disabling, enabling, a new text and removal, and presses the old and the
// new key after each step.
TEST_F(MenuHotKeyTest, AShortcutFollowsItsItem)
{
    HMENU menu = CreatePopupMenuEx(-1, 0);
    const INT_PTR reference = reinterpret_cast<INT_PTR>(menu);
    ASSERT_EQ(MenuItemEx(301, L"Open$F5", nullptr, nullptr, nullptr, 0), 1);
    MenuItemEx(302, L"Plain", nullptr, nullptr, nullptr, 0);
    // The doubled dollar is a literal one and the last dollar has no text after it, so this item
    // has the label "Cost $5$" and no shortcut.
    MenuItemEx(303, L"Cost $$5$", nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(press(VK_F5), Commands{301});
    ASSERT_EQ(DisableMenuItemEx(reference, 301, 1), 1);
    EXPECT_EQ(press(VK_F5), Commands{});
    ASSERT_EQ(DisableMenuItemEx(reference, 301, 0), 1);
    EXPECT_EQ(press(VK_F5), Commands{301});
    // A new text has to drop the F5 binding as well as add Ctrl+O; the two presses below check
    // both halves.
    ASSERT_EQ(SetMenuItemEx(reference, 301, L"Open$Ctrl+O", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(press(VK_F5), Commands{});
    EXPECT_EQ(press('O', true), Commands{301});
    EXPECT_NE(RemoveMenuItemEx(reference, 301, 0), 0);
    EXPECT_EQ(press('O', true), Commands{});
    // Popup bindings are kept under the null window. Nothing may remain there, neither from the
    // removed item nor from 302 and 303, which had no shortcut.
    EXPECT_TRUE(hotKeyMap[nullptr].empty());
}

TEST_F(MenuHotKeyTest, TheLaterItemWinsAndCommand65535BindsAndUnbindsNothing)
{
    HMENU menu = CreatePopupMenuEx(-1, 0);
    const INT_PTR reference = reinterpret_cast<INT_PTR>(menu);
    MenuItemEx(401, L"First$F6", nullptr, nullptr, nullptr, 0);
    MenuItemEx(402, L"Second$F6", nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(press(VK_F6), Commands{402});
    MenuItemEx(403, L"Third$F7", nullptr, nullptr, nullptr, 0);
    // F7 already belongs to 403. An ordinary later item would take it over, as 402 took F6 from
    // 401, but 65535 must leave it alone.
    ASSERT_EQ(MenuItemEx(65535, L"Odd$F7", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(press(VK_F7), Commands{403});
    // Disabling, changing and removing each touch the binding of an ordinary item. For 65535 all
    // three succeed and F7 still yields 403.
    ASSERT_EQ(DisableMenuItemEx(reference, 65535, 1), 1);
    ASSERT_EQ(SetMenuItemEx(reference, 65535, L"Odd$F7", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_NE(RemoveMenuItemEx(reference, 65535, 0), 0);
    EXPECT_EQ(press(VK_F7), Commands{403});
    // Commands above 32767 come back unchanged in the low word.
    MenuItemEx(40000, L"High$F8", nullptr, nullptr, nullptr, 0);
    // 40000 does not fit a signed 16-bit value, where it would read as -25536; LOWORD is unsigned
    // and keeps it.
    EXPECT_EQ(press(VK_F8), Commands{40000});
    EXPECT_EQ(FreeMenuEx(reference), 1);
    EXPECT_EQ(press(VK_F6), Commands{});
    EXPECT_EQ(press(VK_F7), Commands{});
    EXPECT_TRUE(hotKeyMap[nullptr].empty());
}

TEST_F(MenuHotKeyTest, AFailedInsertionKeepsTheBindingOfAnotherItem)
{
    HMENU menu = CreatePopupMenuEx(-1, 0);
    MenuItemEx(501, L"Kept$F9", nullptr, nullptr, nullptr, 0);
    // Forces the insertion itself to fail, for appending and for inserting at a position. If the
    // key were bound regardless, F9 would yield 502 and Ctrl+L would yield 503.
    menuInsertionFails = true;
    EXPECT_EQ(MenuItemEx(502, L"Lost$F9", nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(InsertMenuItemEx(reinterpret_cast<INT_PTR>(menu), 0, 503, L"Lost$Ctrl+L", nullptr, nullptr, nullptr, 0), 0);
    menuInsertionFails = false;
    EXPECT_EQ(press(VK_F9), Commands{501});
    EXPECT_EQ(press('L', true), Commands{});
}

TEST_F(MenuHotKeyTest, AutomaticShortcutsCanBeSwitchedOff)
{
    HMENU menu = CreatePopupMenuEx(-1, 0);
    const INT_PTR reference = reinterpret_cast<INT_PTR>(menu);
    EXPECT_EQ(MenuExAutoHotKeyDisable(1), 0);
    // Added while the switch is on, so F11 is never bound.
    MenuItemEx(601, L"Quiet$F11", nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(press(VK_F11), Commands{});
    MenuExAutoHotKeyDisable(0);
    MenuItemEx(602, L"Loud$F12", nullptr, nullptr, nullptr, 0);
    // F12 was bound while shortcuts were automatic. Switching them off now keeps that binding,
    // even when its item is removed.
    MenuExAutoHotKeyDisable(1);
    EXPECT_NE(RemoveMenuItemEx(reference, 602, 0), 0);
    EXPECT_EQ(press(VK_F12), Commands{602});  // removals are off too
    // The switch is library-wide state, so it is put back before the test ends.
    MenuExAutoHotKeyDisable(0);
}

TEST_F(MenuHotKeyTest, APopupShortcutGoesToTheActiveRoot)
{
    TestWindow other;
    // A child control receives the keys, so a command sent to the focused control instead of a
    // root window would show up as a wrong receiver.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, other.handle(), nullptr,
                                 nullptr, nullptr);
    CreatePopupMenuEx(-1, 0);
    MenuItemEx(701, L"Find$Ctrl+F", nullptr, nullptr, nullptr, 0);
    // Reads the log that the last press left behind. A command delivered twice would give two
    // entries and fail the comparison.
    const auto receivers = [] {
        std::vector<HWND> windows;
        for (const SeenMessage& seen : seenMessages())
            if (seen.message == WM_COMMAND && LOWORD(seen.wParam) == 701)
                windows.push_back(seen.window);
        return windows;
    };
    activate(other.handle());
    press('F', true, child);
    EXPECT_EQ(receivers(), std::vector<HWND>{other.handle()});
    activate(window->handle());
    press('F', true, child);  // pressed in the other window, sent to the active one
    EXPECT_EQ(receivers(), std::vector<HWND>{window->handle()});
}

TEST_F(MenuHotKeyTest, ATwentyItemPopupFiresAndFreesCleanly)
{
    HBITMAP image = solidBitmap(16, 0x2080F0);
    // The system's icon is shared and must not be destroyed; the copy belongs to the test, which
    // destroys it at the end.
    HICON icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    // The first greyed copies and measurements make caches that last.
    HMENU warmUp = CreatePopupMenuEx(-1, UISTYLE_WHIDBEY);
    MenuItemEx(1, L"warm", image, nullptr, nullptr, 0);
    MenuItemEx(2, L"up", icon, nullptr, nullptr, 0);
    CalcMenuItemWidth(warmUp);
    FreeMenuEx(reinterpret_cast<INT_PTR>(warmUp));
    const size_t gdiBefore = liveGdiObjects();
    // MenuItemEx names no menu and adds to the popup created last, so the sub-menu is filled
    // before the main one is created.
    HMENU sub = CreatePopupMenuEx(-1, UISTYLE_OFFICE2007);
    MenuItemEx(899, L"Deep$Ctrl+D", icon, nullptr, nullptr, 0);
    HMENU menu = CreatePopupMenuEx(-1, UISTYLE_WHIDBEY);
    const wchar_t* keys[] = {L"F2", L"F3", L"F4", L"Ctrl+A", L"Ctrl+B", L"Ctrl+E", L"Ctrl+G", L"Ctrl+H"};
    for (int i = 0; i < 20; ++i) {
        std::wstring text = L"Item " + std::to_wstring(i);
        if (i < 8)
            text += std::wstring(L"$") + keys[i];
        // Positions 4, 9, 14 and 19 become separators. The text built for position 4 is dropped,
        // so Ctrl+B is never bound and seven of the eight keys are.
        if (i % 5 == 4) {
            MenuBarEx();
            continue;
        }
        const INT_PTR subMenu = i == 10 ? reinterpret_cast<INT_PTR>(sub) : 0;
        ASSERT_EQ(MenuItemEx(800 + i, text.c_str(), i % 2 ? static_cast<HANDLE>(image) : icon, nullptr, nullptr, subMenu),
                  1);
    }
    ASSERT_EQ(GetMenuItemCount(menu), 20);
    EXPECT_EQ(press(VK_F2), Commands{800});
    EXPECT_EQ(press(VK_F4), Commands{802});
    EXPECT_EQ(press('E', true), Commands{805});
    EXPECT_EQ(press('D', true), Commands{899});
    EXPECT_GT(CalcMenuItemWidth(menu), 0);

    EXPECT_EQ(FreeMenuEx(reinterpret_cast<INT_PTR>(menu)), 1);
    EXPECT_EQ(press(VK_F2), Commands{});
    EXPECT_EQ(press('D', true), Commands{899});  // the sub-menu is a menu of its own
    // -1 frees every menu that is left, here the sub-menu. The second call finds none and still
    // reports success.
    EXPECT_EQ(FreeMenuEx(-1), 1);
    EXPECT_EQ(FreeMenuEx(-1), 1);
    EXPECT_TRUE(menuList.empty());
    EXPECT_TRUE(menuItemList.empty());
    EXPECT_TRUE(hotKeyMap[nullptr].empty());
    // The image already existed when gdiBefore was counted, so it may only be deleted after this
    // comparison.
    EXPECT_EQ(liveGdiObjects(), gdiBefore);
    DestroyIcon(icon);
    DeleteObject(image);
}

}  // namespace
