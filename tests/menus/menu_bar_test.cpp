// Menu bars under real input: a press on a title opens its menu joined to
// the button, inside the work area, above when below does not fit; the
// mouse along the bar moves the menu; Alt then Down opens from the
// keyboard; a tall menu shows as a trimmed copy. A second thread watches
// the popup, posts keys to the bar (the loop's owner) and ends a hung loop.
#include "popup_loop.h"
#include "toolbar_fixture.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace tavlin;
using namespace tavlin::test;

namespace {

// A key pressed and released through the system's input, which the
// thread's keyboard hook sees.
void typeKey(WORD key)
{
    INPUT input[2] = {};
    for (INPUT& one : input) {
        one.type = INPUT_KEYBOARD;
        one.ki.wVk = key;
        one.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    pumpMessages(100);
}

// What a driven menu showed.
struct Driven {
    RECT popup{};
    bool shown = false;
    bool rescued = false;
};

// Runs `open` on this thread (it starts a menu loop); a second thread waits
// for the popup, gives it to `during`, then posts the keys to the owner.
Driven drive(HWND owner, const std::function<void()>& open, const std::vector<WPARAM>& keys,
             const std::function<void(HWND)>& during = nullptr)
{
    std::atomic<bool> finished{false};
    Driven outcome;
    std::thread driver([&] {
        HWND popup = nullptr;
        driverWait([&] { return (popup = visiblePopup()) != nullptr; });
        if (popup) {
            Sleep(100);
            outcome.shown = true;
            GetWindowRect(popup, &outcome.popup);
            if (during)
                during(popup);
        }
        for (WPARAM key : keys)
            pressKey(owner, key);
        if (!driverWait([] { return visiblePopup() == nullptr; }, 200)) {
            outcome.rescued = true;
            pressKey(owner, VK_ESCAPE);
            pressKey(owner, VK_ESCAPE);
            Sleep(200);
            if (visiblePopup())
                PostMessageW(owner, WM_CANCELMODE, 0, 0);
        }
        finished = true;
    });
    open();
    waitUntil([&] { return finished.load(); }, 15000);
    driver.join();
    pumpMessages(100);
    return outcome;
}

POINT middleOf(HWND window, const RECT& rect)
{
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(window, &point);
    return point;
}

RECT screenRect(HWND window, const RECT& rect)
{
    RECT screen = rect;
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return screen;
}

bool commandSeen(HWND window, int id)
{
    return std::any_of(seenMessages().begin(), seenMessages().end(), [&](const SeenMessage& seen) {
        return seen.window == window && seen.message == WM_COMMAND && LOWORD(seen.wParam) == id;
    });
}

// The items WM_MENUSELECT highlighted, as the owner was told.
std::vector<int>& highlightedItems()
{
    static std::vector<int> items;
    return items;
}

LRESULT CALLBACK watchMenuSelect(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_MENUSELECT && (HIWORD(sent->wParam) & MF_HILITE))
        highlightedItems().push_back(LOWORD(sent->wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class MenuBarTest : public ToolBarTest {
protected:
    void SetUp() override
    {
        ToolBarTest::SetUp();
        parkPointer();
    }
    void TearDown() override
    {
        SetMenuExImageSize(16, 16);
        ToolBarTest::TearDown();
    }
    // A bar of three titles with `items` items each (commands 100 + 100 x
    // title + item); its toolbar.
    HWND barOn(HWND host, int style, int items = 3)
    {
        EXPECT_NE(CreateMenuEx(-1, host, style), 0);
        int title = 0;
        for (const wchar_t* text : {L"File", L"Edit", L"Help"}) {
            MenuTitleEx(text);
            for (int item = 0; item < items; ++item)
                MenuItemEx(100 + 100 * title + item, item == 1 ? L"&Second" : title == 0 && item == 0 ? L"Open$F5" : L"Item",
                           nullptr, nullptr, nullptr, 0);
            ++title;
        }
        HWND bar = nullptr;
        for (const auto& record : menuList)
            if (record->isBar() && record->hostWindow == host)
                bar = record->barWindow;
        return bar;
    }
    int titleId(HWND bar, int index) { return static_cast<int>(buttonAt(bar, index).idCommand); }
    MenuExMenu* title(HWND bar, int index)
    {
        for (const auto& record : menuList)
            if (record->barWindow == bar && record->buttonId == titleId(bar, index) && !record->isPopup())
                return record.get();
        return nullptr;
    }
    // Opens a title with a click and closes it with Escape, the pointer
    // moved off the bar first (the toolbar makes the button under it hot).
    Driven clickTitle(HWND bar, int index, const std::function<void(HWND)>& during = nullptr)
    {
        const POINT point = middleOf(bar, itemRect(bar, titleId(bar, index)));
        RECT client{};
        GetClientRect(bar, &client);
        const POINT away = screenPoint(bar, client.right - 2, client.bottom / 2);
        return drive(bar, [&] { clickAt(point); }, {VK_ESCAPE}, [&](HWND popup) {
            if (during)
                during(popup);
            movePointerTo(away);
        });
    }
    RECT work() const
    {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONEAREST), &monitor);
        return monitor.rcWork;
    }
};

TEST_F(MenuBarTest, PopupOpensJoinedToItsTitle)
{
    struct Case {
        int style;
        int overlap;  // how far the popup's top lies above the title's bottom
    };
    for (const Case c : {Case{0, 1}, Case{UISTYLE_WHIDBEY, 2}, Case{UISTYLE_OFFICE2007, 1}}) {
        SCOPED_TRACE(c.style);
        TestWindow host(400, 200);
        SetWindowPos(host.handle(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        HWND bar = barOn(host.handle(), c.style);
        SetForegroundWindow(host.handle());
        pumpMessages(200);
        const RECT button = screenRect(bar, itemRect(bar, titleId(bar, 1)));
        const Driven opened = clickTitle(bar, 1);
        ASSERT_TRUE(opened.shown);
        EXPECT_FALSE(opened.rescued);
        EXPECT_EQ(opened.popup.top, button.bottom - c.overlap);
        EXPECT_EQ(opened.popup.left, button.left);
        EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1) << "Escape leaves no hot title";
        EXPECT_EQ(menuBarTracking, 0);
        EXPECT_EQ(title(bar, 1)->openedFromButton, 0);
    }
}

// Near the right edge the popup keeps 5 pixels of the work area; near the
// bottom it opens above the title.
TEST_F(MenuBarTest, PopupStaysInsideTheWorkArea)
{
    const RECT area = work();
    TestWindow host(300, 120);
    HWND bar = barOn(host.handle(), 0);
    RECT frame{};
    GetWindowRect(host.handle(), &frame);
    const RECT last = itemRect(bar, titleId(bar, 2));
    // The last title 20 pixels from the right edge, the window at the bottom.
    POINT origin{0, 0};
    ClientToScreen(bar, &origin);
    const int x = frame.left + (area.right - 20) - (origin.x + last.left);
    const int y = area.bottom - (frame.bottom - frame.top);
    SetWindowPos(host.handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(host.handle());
    pumpMessages(200);
    const RECT button = screenRect(bar, itemRect(bar, titleId(bar, 2)));
    const Driven opened = clickTitle(bar, 2);
    ASSERT_TRUE(opened.shown);
    // The loop gets a left 5 pixels inside the work area and the popup
    // window moves back by the clamp (at most 5) once it shows.
    const int width = CalcMenuItemWidth(title(bar, 2)->menuHandle);
    EXPECT_EQ(popupClampShift, button.left + width - area.right + 6);
    EXPECT_EQ(opened.popup.right, area.right - 5 + std::min(5, popupClampShift - 1));
    EXPECT_EQ(opened.popup.bottom, button.top) << "above the title";
    EXPECT_EQ(popupOpensUpward, -1);
}

// The mouse along the bar opens the next title; a press on the open title
// closes it for good.
TEST_F(MenuBarTest, MouseAlongTheBarMovesTheMenu)
{
    TestWindow host(400, 200);
    HWND bar = barOn(host.handle(), UISTYLE_OFFICE2003);
    SetForegroundWindow(host.handle());
    pumpMessages(200);
    const RECT second = screenRect(bar, itemRect(bar, titleId(bar, 1)));
    HMENU secondMenu = title(bar, 1)->menuHandle;
    bool secondShown = false;
    const Driven moved = clickTitle(bar, 0, [&](HWND) {
        movePointerTo({(second.left + second.right) / 2, (second.top + second.bottom) / 2});
        secondShown = driverWait([&] { return shownMenuHandle == secondMenu && visiblePopup(); });
        Sleep(100);
    });
    EXPECT_TRUE(moved.shown);
    EXPECT_TRUE(secondShown) << "title 1 opened after title 0";
    EXPECT_FALSE(moved.rescued);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);

    // A press on the open title closes it, and it stays closed.
    const POINT point = middleOf(bar, itemRect(bar, titleId(bar, 1)));
    const Driven closed = drive(bar, [&] { clickAt(point); }, {}, [&](HWND) { clickAt(point); });
    EXPECT_TRUE(closed.shown);
    EXPECT_FALSE(closed.rescued);
    pumpMessages(300);
    EXPECT_EQ(visiblePopup(), nullptr);
}

// Alt gives the bar the keyboard; Down opens the hot title with its first
// item highlighted; Enter carries the item out.
TEST_F(MenuBarTest, AltThenDownOpensFromTheKeyboard)
{
    TestWindow host(400, 200);
    HWND bar = barOn(host.handle(), UISTYLE_OFFICE2007);
    HWND edit = makeChild(host.handle(), L"EDIT", 0, 100, 20);
    SetWindowPos(edit, nullptr, 10, 100, 100, 20, SWP_NOZORDER);
    SetForegroundWindow(host.handle());
    SetFocus(edit);
    pumpMessages(200);
    highlightedItems().clear();
    HHOOK watch = SetWindowsHookExW(WH_CALLWNDPROC, watchMenuSelect, nullptr, GetCurrentThreadId());
    typeKey(VK_MENU);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 0) << "the first title is hot";
    EXPECT_EQ(GetFocus(), bar);
    seenMessages().clear();
    const Driven opened = drive(bar, [&] { pressKey(bar, VK_DOWN); }, {VK_RETURN});
    UnhookWindowsHookEx(watch);
    EXPECT_TRUE(opened.shown);
    EXPECT_FALSE(opened.rescued);
    ASSERT_FALSE(highlightedItems().empty());
    EXPECT_EQ(highlightedItems().front(), 100) << "the first item";
    EXPECT_TRUE(waitUntil([&] { return commandSeen(host.handle(), 100); }, 3000));
    EXPECT_EQ(GetFocus(), edit) << "the focus goes back";
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);
    EXPECT_EQ(GetAsyncKeyState(VK_DOWN) & 0x8000, 0) << "no key stays held";

    // Alt twice leaves the bar; F10 disabled does nothing.
    typeKey(VK_MENU);
    typeKey(VK_MENU);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);
    MenuExF10Disable(1);
    typeKey(VK_F10);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);
    MenuExF10Disable(0);
    typeKey(VK_F10);
    EXPECT_EQ(GetFocus(), bar) << "F10 gives the bar the keyboard";
    typeKey(VK_ESCAPE);
    EXPECT_EQ(GetFocus(), edit);
}

// The highlight keys the library posts for a tall copy's loop are its own:
// left behind by an ended loop, they neither make a title hot nor open the
// hot one.
TEST_F(MenuBarTest, HighlightKeysLeftByAnEndedLoopDoNothingOnTheBar)
{
    TestWindow host(400, 200);
    HWND bar = barOn(host.handle(), UISTYLE_OFFICE2007);
    for (const int hot : {-1, 0}) {
        SCOPED_TRACE(hot);
        SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(hot), 0);
        bool opened = false;
        runLoop(
            bar,
            [&] {
                for (int key = 0; key < 2; ++key) {
                    postKey(bar, WM_KEYDOWN, VK_DOWN, OWN_KEY_MARK);
                    postKey(bar, WM_KEYUP, VK_DOWN, OWN_KEY_MARK);
                }
                pumpMessages(300);
                return 0;
            },
            [&] {
                opened = true;
                pressKey(bar, VK_ESCAPE);
            });
        EXPECT_FALSE(opened);
        EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), hot);
    }
}

// A title taller than the work area shows its leading items, a spacer and
// the bottom scroll item; the source is unchanged afterwards.
TEST_F(MenuBarTest, TallMenuShowsATrimmedCopy)
{
    TestWindow host(400, 200);
    HWND bar = barOn(host.handle(), 0, 90);
    SetForegroundWindow(host.handle());
    pumpMessages(200);
    HMENU source = title(bar, 0)->menuHandle;
    const int items = GetMenuItemCount(source);
    ASSERT_GT(measurePopupMenuHeight(source), work().bottom - work().top);
    std::vector<int> commands;
    size_t mnemonics = 0;
    const Driven opened = clickTitle(bar, 0, [&](HWND) {
        HMENU copy = tallMenuCopy;
        mnemonics = mnemonicList.size();
        for (int i = 0; copy && i < GetMenuItemCount(copy); ++i)
            commands.push_back(static_cast<int>(GetMenuItemID(copy, i)));
    });
    ASSERT_TRUE(opened.shown);
    ASSERT_GT(commands.size(), 3u);
    EXPECT_LT(commands.size(), static_cast<size_t>(items) + 2);
    EXPECT_EQ(commands[0], 100);
    EXPECT_EQ(static_cast<short>(commands[commands.size() - 2]), -13370);
    EXPECT_EQ(static_cast<short>(commands.back()), -13373);
    EXPECT_EQ(mnemonics, 1u) << "the one \"&\" item";
    EXPECT_LE(opened.popup.bottom, work().bottom);
    EXPECT_EQ(tallMenuCopy, nullptr);
    EXPECT_TRUE(mnemonicList.empty());
    EXPECT_EQ(GetMenuItemCount(source), items);
    EXPECT_EQ(menuRecordOfHandle(source)->openedFromButton, 0);
    seenMessages().clear();
    pressKey(host.handle(), VK_F5);
    pumpMessages(50);
    EXPECT_TRUE(commandSeen(host.handle(), 100)) << "the source's shortcut still fires";

    // With the copy open, an item's "&" key carries it out and closes the menu.
    seenMessages().clear();
    const Driven chosen = clickTitle(bar, 0, [&](HWND) { typeKey('S'); });
    EXPECT_TRUE(chosen.shown);
    EXPECT_FALSE(chosen.rescued);
    EXPECT_TRUE(commandSeen(host.handle(), 101));
    EXPECT_TRUE(mnemonicList.empty());
}

// Once the chevron menu (listing a button whose text holds "$F5") has
// closed, a title of the bar in the same rebar opens once with a click and
// the bar's own F5 still fires.
TEST_F(MenuBarTest, AfterTheChevronMenuATitleOpensOnceAndItsShortcutFires)
{
    TestWindow host(600, 300);
    HWND bar = barOn(host.handle(), UISTYLE_OFFICE2003);
    ASSERT_GT(CreateRebar(-1, host.handle(), nullptr, 0, 0), 0);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ImageList_AddIcon(images, static_cast<HICON>(icon(0x20C040)));
    AddRebarGadget(GetParent(GetParent(bar)), L"", 200, 20, 24, nullptr, 0);
    AddRebarGadget(chevronToolBar(host.handle(), images), L"", 130, 20, 24, nullptr, RBBS_USECHEVRON);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 300, 24), L"", 300, 10, 24, nullptr, 0);
    SetWindowPos(host.handle(), nullptr, 0, 0, 610, 300, SWP_NOMOVE | SWP_NOZORDER);
    HWND rebar = rebarList.back()->window;
    SetForegroundWindow(host.handle());
    pumpMessages(200);

    RECT band{};
    SendMessageW(rebar, RB_GETRECT, 1, reinterpret_cast<LPARAM>(&band));
    MapWindowPoints(rebar, nullptr, reinterpret_cast<POINT*>(&band), 2);
    const POINT chevron{band.right - 8, (band.top + band.bottom) / 2};
    const Driven chevronMenu = drive(rebar, [&] { clickAt(chevron); }, {VK_ESCAPE});
    ASSERT_TRUE(chevronMenu.shown);
    EXPECT_FALSE(chevronMenu.rescued);

    const Driven opened = clickTitle(bar, 0);
    EXPECT_TRUE(opened.shown);
    EXPECT_FALSE(opened.rescued);
    pumpMessages(300);
    EXPECT_EQ(visiblePopup(), nullptr) << "the title opened once";

    seenMessages().clear();
    pressKey(host.handle(), VK_F5);
    pumpMessages(50);
    EXPECT_TRUE(commandSeen(host.handle(), 100)) << "the bar's shortcut still fires";
    FreeRebar(-1);
    ImageList_Destroy(images);
}

// Items so tall that not even an empty copy fits: the menu still opens and
// returns.
TEST_F(MenuBarTest, CopyThatFitsNowhereStillReturns)
{
    TestWindow host(400, 200);
    SetWindowPos(host.handle(), nullptr, 100, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetMenuExImageSize(16, 700);
    HWND bar = barOn(host.handle(), 0, 2);
    SetForegroundWindow(host.handle());
    pumpMessages(200);
    const Driven opened = clickTitle(bar, 0);
    EXPECT_TRUE(opened.shown);
    EXPECT_EQ(tallMenuCopy, nullptr);
    EXPECT_EQ(menuBarTracking, 0);
}

}  // namespace

namespace {

// The demo: an Office 2003 bar of three titles over a toolbar with a split
// and a whole dropdown; every menu opened by the mouse, the titles also
// from the keyboard (Right moves to the next title); a screenshot of an
// open title joined to its popup.
TEST_F(MenuBarTest, DemoBarAndToolBarMenus)
{
    TestWindow host(520, 260);
    SetWindowPos(host.handle(), nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND bar = barOn(host.handle(), UISTYLE_OFFICE2003);
    HMENU recent = CreatePopupMenuEx(-1, UISTYLE_OFFICE2003);
    MenuItemEx(500, L"Recent file", nullptr, nullptr, nullptr, 0);
    MenuItemEx(501, L"Another file", nullptr, nullptr, nullptr, 0);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0x1000000);
    HWND toolBar = ToolBarExID(static_cast<int>(number));
    ToolBarImageButtonEx(-1, L"", icon(0xC03030), nullptr, nullptr, 0);
    const int split = ToolBarDropdownImageButtonEx(-1, reinterpret_cast<INT_PTR>(recent), L"", icon(0x30A030),
                                                   nullptr, nullptr, 0x18);
    const int whole = ToolBarDropdownImageButtonEx(-1, reinterpret_cast<INT_PTR>(recent), L"", icon(0x3030C0),
                                                   nullptr, nullptr, 0x90);
    HWND barPanel = GetParent(GetParent(bar));
    const RECT barRect = rectIn(barPanel, host.handle());
    SetWindowPos(findToolBar(number)->panel, nullptr, 0, barRect.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(host.handle());
    pumpMessages(300);

    // Each title by the mouse; the first one photographed while open.
    for (int index = 0; index < 3; ++index) {
        HMENU menu = title(bar, index)->menuHandle;
        bool shown = false;
        const Driven opened = clickTitle(bar, index, [&](HWND popup) {
            shown = shownMenuHandle == menu;
            if (index != 0)
                return;
            RECT popupRect{}, area = screenRect(bar, itemRect(bar, titleId(bar, 0)));
            GetWindowRect(popup, &popupRect);
            UnionRect(&area, &area, &popupRect);
            InflateRect(&area, 8, 8);
            const auto pixels = readScreen(area);
            savePng(artifactPath(L"menu-bar-office"), pixels, area.right - area.left,
                    area.bottom - area.top);
        });
        EXPECT_TRUE(opened.shown && shown) << index;
        EXPECT_FALSE(opened.rescued);
    }
    // The toolbar's dropdowns: the split one by its arrow, the whole one anywhere.
    for (const int id : {split, whole}) {
        const RECT button = screenRect(toolBar, itemRect(toolBar, id));
        const POINT point{id == split ? button.right - 5 : (button.left + button.right) / 2,
                          (button.top + button.bottom) / 2};
        bool shown = false;
        const Driven opened = drive(toolBar, [&] { clickAt(point); }, {VK_ESCAPE}, [&](HWND) {
            shown = shownMenuHandle == recent && dropdownMenuOpen == 1;
        });
        EXPECT_TRUE(opened.shown && shown) << id;
        EXPECT_EQ(opened.popup.top, button.bottom - 3) << "an Office dropdown overlaps its button by 2 more";
        EXPECT_EQ(dropdownMenuOpen, 0);
    }
    // The titles from the keyboard: Alt, Down opens the first, Right the next.
    typeKey(VK_MENU);
    HMENU second = title(bar, 1)->menuHandle;
    bool movedRight = false;
    const Driven keyed = drive(bar, [&] { pressKey(bar, VK_DOWN); }, {VK_ESCAPE}, [&](HWND) {
        pressKey(bar, VK_RIGHT);
        movedRight = driverWait([&] { return shownMenuHandle == second && visiblePopup(); });
        Sleep(100);
    });
    EXPECT_TRUE(keyed.shown);
    EXPECT_TRUE(movedRight);
    EXPECT_FALSE(keyed.rescued);
    EXPECT_EQ(GetAsyncKeyState(VK_RIGHT) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_DOWN) & 0x8000, 0);
}

}  // namespace

namespace {

// A dropdown whose menu was freed, and a button without a menu, open
// nothing: the notification returns at once with no loop run.
TEST_F(MenuBarTest, ButtonsWithoutAMenuOpenNothing)
{
    TestWindow host(300, 100);
    HMENU menu = CreatePopupMenuEx(-1, 0);
    MenuItemEx(600, L"Item", nullptr, nullptr, nullptr, 0);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    HWND toolBar = ToolBarExID(static_cast<int>(number));
    const int dropdown =
        ToolBarDropdownImageButtonEx(-1, reinterpret_cast<INT_PTR>(menu), L"", icon(0xFF0000), nullptr, nullptr, 0x18);
    const int plain = ToolBarImageButtonEx(-1, L"", icon(0x00FF00), nullptr, nullptr, 0);
    ASSERT_EQ(FreeMenuEx(reinterpret_cast<INT_PTR>(menu)), 1);
    for (const int id : {dropdown, plain}) {
        NMTOOLBARW notification{};
        notification.hdr = {toolBar, static_cast<UINT_PTR>(GetDlgCtrlID(toolBar)), static_cast<UINT>(TBN_DROPDOWN)};
        notification.iItem = id;
        const DWORD start = GetTickCount();
        SendMessageW(GetParent(toolBar), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
        EXPECT_LT(GetTickCount() - start, 1000u) << id;
        EXPECT_EQ(visiblePopup(), nullptr);
        EXPECT_EQ(dropdownMenuOpen, 0);
        EXPECT_EQ(activeMenuBar, toolBar);
    }
}

}  // namespace
