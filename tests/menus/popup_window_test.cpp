// The popup windows of a real DisplayPopupMenuEx loop: where the top popup
// and its sub-menus go, their shadows, clicks on and off the popups, a
// nested call, the selection fade; and the demo of the four looks.
#include "menu_fixture.h"
#include "popup_loop.h"

#include <algorithm>
#include <set>

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Handles of a menu pair. The top menu's second item, at position 1, opens `sub`; the tests keep
// `sub` as well so they can look up its record while it is open.
struct TwoLevelMenu {
    HMENU top = nullptr;
    HMENU sub = nullptr;
};

// "First", "More" (opening sub-menu items 301...) and "Last" (101 to 103).
TwoLevelMenu makeTwoLevelMenu(int style, int subItems = 2, int subStyle = -1)
{
    // The sub-menu must be complete before the top menu is begun. MenuItemEx names no menu and
    // adds to the one created last, and "More" needs the finished handle. Creating `top` earlier
    // would send the 301 items to the wrong menu.
    TwoLevelMenu menu;
    // A negative `subStyle` means the same style as the top menu, so makeTwoLevelMenu(0, 1) gives
    // both style 0.
    menu.sub = CreatePopupMenuEx(-1, subStyle < 0 ? style : subStyle);
    for (int i = 0; i < subItems; ++i)
        MenuItemEx(301 + i, L"Sub-menu item", nullptr, nullptr, nullptr, 0);
    menu.top = CreatePopupMenuEx(-1, style);
    MenuItemEx(101, L"First", nullptr, nullptr, nullptr, 0);
    MenuItemEx(102, L"More", nullptr, nullptr, nullptr, reinterpret_cast<INT_PTR>(menu.sub));
    MenuItemEx(103, L"Last", nullptr, nullptr, nullptr, 0);
    return menu;
}

// Screen coordinates. If GetWindowRect fails, for instance on a null window, the result stays all
// zeros.
RECT windowRect(HWND window)
{
    RECT box{};
    GetWindowRect(window, &box);
    return box;
}

RECT workArea()
{
    // cbSize has to be set before the call, or GetMonitorInfoW fails and the zeroed rectangle
    // comes back. rcWork leaves out the taskbar, which the full monitor rectangle would include.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

// Takes a position and a size, while RECT holds edges. The match is exact and the order of the
// list does not matter.
bool hasRect(const std::vector<RECT>& rects, int x, int y, int width, int height)
{
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) {
        return r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height;
    });
}

// Text for failure messages: a strip from (220,105) to (225,170) prints as "(220,105 5x65) ".
std::wstring describe(const std::vector<RECT>& rects)
{
    std::wstring text;
    for (const RECT& r : rects)
        text += L"(" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right - r.left) +
                L"x" + std::to_wstring(r.bottom - r.top) + L") ";
    return text;
}

// FindWindowW also finds hidden top-level windows, so a false result means the shadows were
// destroyed and not merely hidden.
bool anyShadowWindow()
{
    return FindWindowW(L"Tavlin_DropShadow", nullptr) != nullptr;
}

// What the driver saw while the sub-menu was open.
struct OpenMenus {
    // `top` and `sub` are in screen coordinates; `topClient` starts at 0,0, so its right and
    // bottom are the client width and height.
    RECT top{}, sub{}, topClient{};
    // `topShadows` is taken before the sub-menu opens; `allShadows` is taken afterwards and holds
    // the strips of both popups.
    std::vector<RECT> topShadows, allShadows;
    bool subOpened = false;
};

// Opens "More" with the keys and looks at both popups, then presses `last`.
OpenMenus openSubMenu(HWND owner, WPARAM last)
{
    // Runs on the driver's thread while the menu loop is busy on the test's own. It expects the
    // top popup to be the only one on screen, with nothing selected yet: the first Down selects
    // "First", the second "More".
    OpenMenus seen;
    HWND top = visiblePopup();
    seen.top = windowRect(top);
    GetClientRect(top, &seen.topClient);
    // The result is ignored on purpose: if two strips never appear, the wait runs out and the list
    // is recorded as it stands.
    driverWait([&] { return visibleShadows().size() >= 2; }, 50);
    seen.topShadows = visibleShadows();
    pressKey(owner, VK_DOWN);
    pressKey(owner, VK_DOWN);
    pressKey(owner, VK_RIGHT);
    seen.subOpened = driverWait([&] { return visiblePopups().size() >= 2; });
    // The sub-menu is whichever popup is not the top one, so the order of the list is not relied
    // on.
    for (HWND window : visiblePopups())
        if (window != top)
            seen.sub = windowRect(window);
    // Waits for two strips more than the top popup had, so 2 become 4.
    driverWait([&] { return visibleShadows().size() >= seen.topShadows.size() + 2; }, 50);
    seen.allShadows = visibleShadows();
    // Zero sends no key and leaves both popups open for the caller to look at or act on.
    if (last)
        pressKey(owner, last);
    return seen;
}

class PopupWindowTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The optional puts off building the setting until the base fixture is set up; it then
        // lives as long as the fixture.
        shadows.emplace(TRUE);
        // A pointer resting over a popup could move the selection, and the key counts in these
        // tests start from no selection.
        parkPointer();
    }
    std::optional<DropShadowSetting> shadows;
};

TEST_F(PopupWindowTest, SubMenuOpensBesideItsParentAndRightChoosesFromIt)
{
    struct Case { int style; bool office; };
    // `office` marks the two looks whose popups have a client area smaller than the window,
    // checked further down.
    for (const Case& c : {Case{0, false}, Case{UISTYLE_WHIDBEY, false}, Case{6, true}, Case{UISTYLE_OFFICE2007, true}}) {
        SCOPED_TRACE(c.style);
        TestWindow owner(300, 200);
        // The sub-menu takes the loop's style while it is open.
        const int subStyle = c.style == 0 ? UISTYLE_WHIDBEY : 0;
        // The sub-menu's own style always differs from the loop's, so reading c.style from its
        // record later can only mean that it was changed.
        TwoLevelMenu menu = makeTwoLevelMenu(c.style, 2, subStyle);
        OpenMenus seen;
        int plannedWidth = 0, openStyle = -1;
        // The width and the sub-menu's style are read while the loop runs, before Enter ends it.
        // Passing 0 to openSubMenu keeps the sub-menu open for that second reading.
        LoopResult chosen = runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, 100}, [&] {
            plannedWidth = openPopupWidth;
            seen = openSubMenu(owner.handle(), 0);
            openStyle = menuRecordOfHandle(menu.sub)->style;
            pressKey(owner.handle(), VK_RETURN);
        });
        // `openStyle` starts at -1, which is none of the styles, so a driver that never ran fails
        // here.
        EXPECT_EQ(openStyle, c.style);
        EXPECT_EQ(menuRecordOfHandle(menu.sub)->style, subStyle) << "its own style back";
        EXPECT_EQ(chosen.result, 1);
        EXPECT_FALSE(chosen.rescued);
        EXPECT_EQ(chosen.commands, std::vector<WPARAM>{301}) << "Right, Enter chooses the sub-menu's first item";
        ASSERT_TRUE(seen.subOpened);
        EXPECT_EQ(seen.top.left, 100);
        EXPECT_EQ(seen.top.right - seen.top.left, plannedWidth);
        // The popups overlap by one pixel: with a width of 120 the parent covers x 100 to 219 and
        // the sub-menu starts at 219.
        EXPECT_EQ(seen.sub.left, 100 + plannedWidth - 1) << "the sub-menu starts on the parent's right edge";
        if (c.office) {
            // The frame takes 2 pixels of the width and 4 of the height: a 120 by 70 window has a
            // client area of 118 by 66.
            EXPECT_EQ(seen.topClient.right, seen.top.right - seen.top.left - 2);
            EXPECT_EQ(seen.topClient.bottom, seen.top.bottom - seen.top.top - 4);
        }
        EXPECT_TRUE(popupMenuWindowList.empty());
        EXPECT_EQ(newestPopupWindow, nullptr);
        EXPECT_FALSE(anyShadowWindow()) << "no shadow outlives its popup";
    }
}

TEST_F(PopupWindowTest, ShadowsFrameTheLowerRightOfEachPopup)
{
    TestWindow owner(300, 200);
    // A single sub-menu item keeps the sub-menu short enough to end above its parent's bottom,
    // which the sub-menu checks below depend on.
    TwoLevelMenu menu = makeTwoLevelMenu(0, 1);
    OpenMenus seen;
    runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, 100},
                [&] { seen = openSubMenu(owner.handle(), VK_ESCAPE); });
    const RECT& t = seen.top;
    const int w = t.right - t.left, h = t.bottom - t.top;
    EXPECT_EQ(seen.topShadows.size(), 2u) << describe(seen.topShadows);
    // For a 120 by 70 popup at (100,100) the right strip is at (220,105), 5 wide and 65 high,
    // ending level with the popup's bottom.
    EXPECT_TRUE(hasRect(seen.topShadows, t.right, t.top + 5, 5, h - 5)) << describe(seen.topShadows);
    // For the same popup the bottom strip is at (105,170), 119 wide. It ends at x 224, one pixel
    // short of the right strip's outer edge at 225.
    EXPECT_TRUE(hasRect(seen.topShadows, t.left + 5, t.bottom, w - 1, 5)) << describe(seen.topShadows);
    // The sub-menu ends above its parent's bottom: its strip starts at its own left edge.
    const RECT& s = seen.sub;
    ASSERT_LT(s.bottom, t.bottom);
    EXPECT_TRUE(hasRect(seen.allShadows, s.right, s.top + 5, 5, s.bottom - s.top - 5)) << describe(seen.allShadows);
    // Without the 5 pixel indent on the left, the width is the popup's plus 4, so the strip still
    // ends one pixel short of the right strip's outer edge.
    EXPECT_TRUE(hasRect(seen.allShadows, s.left, s.bottom, s.right - s.left + 4, 5)) << describe(seen.allShadows);
    EXPECT_FALSE(anyShadowWindow());

    // Off in the system: none.
    dropShadowEnabled = FALSE;
    // Starts with one empty rectangle, so the check for an empty list fails if the driver never
    // ran. This local hides the fixture's member of the same name.
    std::vector<RECT> shadows{{}};
    runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, 100}, [&] {
        // There is no event to wait for when nothing should appear, so the driver gives shadows a
        // fixed time to show up.
        Sleep(200);
        shadows = visibleShadows();
        pressKey(owner.handle(), VK_ESCAPE);
    });
    EXPECT_TRUE(shadows.empty()) << describe(shadows);
}

TEST_F(PopupWindowTest, SubMenusStayInsideTheWorkArea)
{
    const RECT work = workArea();
    TestWindow owner(300, 200);
    TwoLevelMenu menu = makeTwoLevelMenu(0, 12);
    // Worked out before any popup exists, because the first position below depends on it.
    const int width = CalcMenuItemWidth(menu.top);

    // Past the right edge: left of the parent, overlapping it by one pixel.
    OpenMenus right;
    // Only 20 pixels are left beside the parent. With a work area ending at 1024 and a width of
    // 120 the parent spans 884 to 1004, so a sub-menu starting at 1003 would cross the edge.
    runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {work.right - width - 20, 100},
                [&] { right = openSubMenu(owner.handle(), VK_ESCAPE); });
    ASSERT_TRUE(right.subOpened);
    EXPECT_EQ(right.sub.right, right.top.left + 1);
    EXPECT_LE(right.sub.bottom, work.bottom);

    // Past the bottom edge: Wine lifts it itself, and the shift down stays inside.
    OpenMenus low;
    runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, work.bottom - 80},
                [&] { low = openSubMenu(owner.handle(), VK_ESCAPE); });
    ASSERT_TRUE(low.subOpened);
    EXPECT_LE(low.sub.bottom, work.bottom);
    // Being inside the work area is not enough: the sub-menu must also still reach below its
    // parent's top edge.
    EXPECT_GT(low.sub.bottom, low.top.top);
    EXPECT_EQ(low.sub.left, low.top.left + width - 1) << "still right of its parent";
}

TEST_F(PopupWindowTest, ClicksEndTheMenuOnlyOutsideEveryPopup)
{
    TestWindow owner(300, 200);
    TwoLevelMenu menu = makeTwoLevelMenu(UISTYLE_WHIDBEY);
    const RECT work = workArea();

    // The click lands near the work area's far corner, well away from a small popup at (100,100).
    LoopResult outside = runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, 100},
                                     [&] { clickAt({work.right - 20, work.bottom - 20}); });
    EXPECT_EQ(outside.result, 1);
    EXPECT_FALSE(outside.rescued) << "the outside click ended the loop";
    EXPECT_TRUE(outside.commands.empty());

    // A parent item clicked while the sub-menu is open, and after it closed.
    auto clickItem = [&](int position) {
        // With a null window GetMenuItemRect finds the popup's window itself and answers in screen
        // coordinates, which the click needs. Positions count from zero: 2 is "Last" (103), 0 is
        // "First" (101). A failed ASSERT leaves only this lambda, so no click is made and the
        // command check fails too.
        RECT item{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, menu.top, static_cast<UINT>(position), &item));
        clickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    };
    LoopResult whileOpen = runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, 100}, [&] {
        openSubMenu(owner.handle(), 0);
        clickItem(2);
    });
    EXPECT_FALSE(whileOpen.rescued);
    EXPECT_EQ(whileOpen.commands, std::vector<WPARAM>{103});

    LoopResult afterClose = runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, 100}, [&] {
        openSubMenu(owner.handle(), VK_LEFT);
        // The click must come after the sub-menu has really gone; otherwise this would repeat the
        // case above.
        driverWait([&] { return visiblePopups().size() == 1; });
        clickItem(0);
    });
    EXPECT_FALSE(afterClose.rescued);
    EXPECT_EQ(afterClose.commands, std::vector<WPARAM>{101});
}

// The owner of the nested test tries to show another menu from inside the loop.
struct NestedCall {
    INT_PTR other = 0;
    // Starts at -1 so that a zero can only come from the nested call.
    int result = -1;
    int calls = 0;
};
// Global because the window procedure has no other way to reach the test's data; the test resets
// it before its loop.
NestedCall nested;

LRESULT CALLBACK nestingOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The menu loop sends WM_MENUSELECT to the owner at each change of selection. A high word of
    // 0xFFFF reports the menu closing and is passed over, so the nested call falls inside the
    // running loop. The count is raised before the call, so a message arriving during it cannot
    // start another.
    if (message == WM_MENUSELECT && nested.calls == 0 && HIWORD(wParam) != 0xFFFF) {
        ++nested.calls;
        nested.result = DisplayPopupMenuEx(nested.other, window, 10, 10);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(PopupWindowTest, ANestedDisplayDuringALoopGivesZeroAndTheLoopGoesOn)
{
    HWND owner = CreateWindowExW(0, registerWindowClass(L"TavlinNestingOwner", nestingOwnerProc), L"",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 300, 200, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    HMENU other = CreatePopupMenuEx(-1, 0);
    MenuItemEx(900, L"Other", nullptr, nullptr, nullptr, 0);
    TwoLevelMenu menu = makeTwoLevelMenu(0);
    nested = {reinterpret_cast<INT_PTR>(other), -1, 0};
    // The first Down triggers the nested call; the other keys must still work after it, with the
    // third Down reaching "Last" (103).
    LoopResult chosen = runMenu(owner, reinterpret_cast<INT_PTR>(menu.top), {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(nested.calls, 1);
    EXPECT_EQ(nested.result, 0);
    EXPECT_FALSE(chosen.rescued);
    EXPECT_EQ(chosen.result, 1);
    EXPECT_EQ(chosen.commands, std::vector<WPARAM>{103}) << "the outer loop still delivers";
    DestroyWindow(owner);
}

TEST_F(PopupWindowTest, SelectionFadeIsOffWhileAStyledMenuIsOpen)
{
    BOOL original = FALSE;
    // Kept so that the last line of the test can put the user's setting back.
    SystemParametersInfoW(SPI_GETSELECTIONFADE, 0, &original, 0);
    auto fade = [] {
        BOOL on = FALSE;
        SystemParametersInfoW(SPI_GETSELECTIONFADE, 0, &on, 0);
        return on;
    };
    // This action takes the value itself in the pointer argument, not the address of a BOOL. The
    // final 0 keeps the change out of the user profile.
    SystemParametersInfoW(SPI_SETSELECTIONFADE, 0, reinterpret_cast<void*>(TRUE), 0);
    if (!fade()) {
        GTEST_SKIP() << "the system keeps no selection fade setting";
    }
    TestWindow owner(300, 200);
    TwoLevelMenu menu = makeTwoLevelMenu(UISTYLE_WHIDBEY);
    // Starts as TRUE so that a driver that never read the setting fails the check.
    BOOL during = TRUE;
    runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(menu.top), {100, 100}, [&] {
        during = fade();
        pressKey(owner.handle(), VK_ESCAPE);
    });
    EXPECT_FALSE(during);
    EXPECT_TRUE(fade()) << "back on after the loop";

    // Left off at shut-down: freeing every menu switches it on.
    SystemParametersInfoW(SPI_SETSELECTIONFADE, 0, reinterpret_cast<void*>(FALSE), 0);
    // Stages by hand the state of a loop that never restored the setting: fade off and the flag
    // raised. FreeMenuEx(-1) must then undo both; the handles in `menu` are not to be used after
    // it.
    selectionFadeDisabled = 1;
    FreeMenuEx(-1);
    EXPECT_TRUE(fade());
    EXPECT_EQ(selectionFadeDisabled, 0);
    // The checks after the skip are all EXPECTs, which do not return on failure, so this line is
    // still reached when one fails.
    SystemParametersInfoW(SPI_SETSELECTIONFADE, 0, reinterpret_cast<void*>(static_cast<intptr_t>(original)), 0);
}

// The demo: each look with its sub-menu open, a shortcut, a checked radio
// item and an image.
TEST_F(PopupWindowTest, DemoPopupInTheFourLooks)
{
    // Xvfb has no compositor: shadow strips would show as solid blocks.
    dropShadowEnabled = FALSE;
    TestWindow owner(500, 400);
    // One bitmap serves the menus of all four looks, so it is deleted only after the last loop.
    HBITMAP image = solidBitmap(16, 0x3070C0);
    struct Look { int style; const wchar_t* name; };
    for (const Look& look : {Look{0, L"native"}, Look{UISTYLE_WHIDBEY, L"whidbey"}, Look{6, L"office2003"},
                             Look{UISTYLE_OFFICE2007, L"office2007"}}) {
        // The sub-menu comes first again, as its handle goes into "More" and items join the newest
        // menu.
        HMENU sub = CreatePopupMenuEx(-1, look.style);
        MenuItemEx(401, L"Sub-menu item", nullptr, nullptr, nullptr, 0);
        MenuItemEx(402, L"Another one", nullptr, nullptr, nullptr, 0);
        HMENU top = CreatePopupMenuEx(-1, look.style);
        MenuItemEx(411, L"Open", image, nullptr, nullptr, 0);
        MenuItemEx(412, L"Save$Ctrl+Shift+S", nullptr, nullptr, nullptr, 0);
        MenuBarEx();
        MenuItemEx(413, L"Small", nullptr, nullptr, nullptr, 0);
        MenuItemEx(414, L"Large", nullptr, nullptr, nullptr, 0);
        SetMenuExItemState(reinterpret_cast<INT_PTR>(top), 414, 2);
        MenuBarEx();
        MenuItemEx(415, L"More", nullptr, nullptr, nullptr, reinterpret_cast<INT_PTR>(sub));
        std::vector<uint32_t> pixels, upperItems;
        RECT area{};
        LoopResult shown = runMenuLoop(owner.handle(), reinterpret_cast<INT_PTR>(top), {60, 60}, [&] {
            pressKey(owner.handle(), VK_UP);  // the last item, "More"
            pressKey(owner.handle(), VK_RIGHT);
            driverWait([&] { return visiblePopups().size() >= 2; });
            Sleep(300);
            // The items above the highlighted one: Wine paints them only
            // when its popup heard its creation.
            RECT top = windowRect(visiblePopup());
            // The sub-menu opens to the right, so the leftmost popup is the parent, whatever order
            // the list has.
            for (HWND window : visiblePopups())
                if (windowRect(window).left < top.left)
                    top = windowRect(window);
            // Reads a band 36 pixels high, inset by 4 to keep the popup's border out of the colour
            // count.
            upperItems = readScreen({top.left + 4, top.top + 4, top.right - 4, top.top + 40}, 100);
            // An empty rectangle to start from. UnionRect ignores empty rectangles, so the area
            // becomes the box around the popups alone.
            area = {50, 50, 50, 50};
            for (HWND window : visiblePopups()) {
                RECT box = windowRect(window);
                UnionRect(&area, &area, &box);
            }
            area.right += 10;
            area.bottom += 10;
            pixels = readScreen(area, 100);
            // Escape closes one level at a time: the first ends the sub-menu, the second the top
            // menu.
            pressKey(owner.handle(), VK_ESCAPE);
            pressKey(owner.handle(), VK_ESCAPE);
        });
        EXPECT_FALSE(shown.rescued) << look.name;
        ASSERT_FALSE(pixels.empty());
        EXPECT_TRUE(savePng(artifactPath(std::wstring(L"popup-looks-") + look.name), pixels, area.right - area.left,
                            area.bottom - area.top));
        // A plain fill gives one colour; three or more mean that something was drawn over the
        // background.
        EXPECT_GE(std::set<uint32_t>(upperItems.begin(), upperItems.end()).size(), 3u) << look.name << ": items painted";
    }
    DeleteObject(image);
}

}  // namespace
