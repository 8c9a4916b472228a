// Menu bars and the host-window procedure: title sizes, bar creation and
// freeing, one subclass per window, activation, metrics, theme and sizing
// changes, and records that never outlive their windows.
#include "toolbar_fixture.h"

#include "core/core_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Expected widths come from the library's own measurement plus a fixed extra, so the tests do not
// depend on the size of the menu font.
int textWidth(const wchar_t* text) { return menuTextWidth(text, DT_SINGLELINE); }

// The pointers still belong to menuList and go stale once the bar is freed, so callers ask again
// after such a change. Filtering by kind keeps the bar's placeholder record out of the result.
std::vector<MenuExMenu*> titlesOf(HWND bar)
{
    std::vector<MenuExMenu*> titles;
    for (const auto& record : menuList)
        if (record->kind == MenuKind::BarTitle && record->barWindow == bar)
            titles.push_back(record.get());
    return titles;
}

// Counts instead of searching, so a window that was subclassed twice shows up as 2 and not merely
// as found.
size_t hostRecords(HWND window)
{
    return static_cast<size_t>(std::count_if(subclassedHosts.begin(), subclassedHosts.end(),
                                             [&](const auto& host) { return host->window == window; }));
}

TEST_F(ToolBarTest, TitlesAreSizedToTheirTexts)
{
    // The extra is added to the measured text: a title whose text is 30 pixels wide must get a
    // button of 48 in style 0 and of 46 in either Office style.
    const struct {
        int style;
        int widthExtra;
        int height;
    } cases[] = {{0, 18, 22}, {UISTYLE_OFFICE2003, 16, 19}, {UISTYLE_OFFICE2007, 16, 20}};
    for (const auto& entry : cases) {
        TestWindow host(600, 300);
        // With -1 the call picks the number itself. The result has to be kept, because MenuExID
        // and FreeMenuEx find the bar by it.
        const INT_PTR number = CreateMenuEx(-1, host.handle(), entry.style);
        ASSERT_GT(number, 0);
        HWND bar = reinterpret_cast<HWND>(MenuExID(static_cast<int>(number)));
        ASSERT_TRUE(IsWindow(bar));
        EXPECT_TRUE(findToolBar(reinterpret_cast<intptr_t>(bar))->menuBar);
        EXPECT_EQ(subclassedHosts.empty(), false);
        const wchar_t* texts[] = {L"File", L"Edit", L"Help"};
        for (const wchar_t* text : texts) {
            // The result is 0 although a title was added, and it is also 0 when the popup cannot
            // be created, as TitlesGoOnTheirOwnBar shows. Only the records and buttons tell
            // whether a title exists, hence the count after the loop.
            EXPECT_EQ(MenuTitleEx(text), 0);
            EXPECT_GT(MenuItemEx(-1, L"Item", nullptr, nullptr, nullptr, 0), 0) << "into the new title's popup";
        }
        const std::vector<MenuExMenu*> titles = titlesOf(bar);
        ASSERT_EQ(titles.size(), 3u) << "the placeholder went with the first title";
        for (const MenuExMenu* title : titles) {
            EXPECT_EQ(title->number, number);
            EXPECT_EQ(GetMenuItemCount(title->menuHandle), 1);
            const std::wstring text = toolBarText(bar, title->buttonId);
            EXPECT_EQ(ToolBarExButtonWidth(reinterpret_cast<INT_PTR>(bar), title->buttonId),
                      textWidth(text.c_str()) + entry.widthExtra)
                << text;
        }
        EXPECT_EQ(ToolBarExHeight(reinterpret_cast<INT_PTR>(bar)), entry.height) << std::hex << entry.style;
        // The pointers in titles dangle from here on, so the next check collects them again. The
        // second FreeMenuEx must find nothing under the number and return 0.
        EXPECT_EQ(FreeMenuEx(number), 1);
        EXPECT_TRUE(titlesOf(bar).empty()) << "a bar goes with all its titles";
        EXPECT_FALSE(IsWindow(bar));
        EXPECT_EQ(FreeMenuEx(number), 0);
    }
}

TEST_F(ToolBarTest, TitlesGoOnTheirOwnBar)
{
    TestWindow host(600, 300);
    ASSERT_NE(CreateMenuEx(40, host.handle(), 0), 0);
    HWND bar = reinterpret_cast<HWND>(MenuExID(40));
    MenuTitleEx(L"One");
    const INT_PTR other = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    // The toolbar was created after the bar, yet this title must still join "One" on the bar,
    // giving 2 buttons there and 0 on the toolbar.
    MenuTitleEx(L"Two");
    EXPECT_EQ(buttonCount(bar), 2);
    EXPECT_EQ(buttonCount(ToolBarExID(static_cast<int>(other))), 0);
    EXPECT_EQ(currentToolBar, other) << "the program's toolbar stays current";
    EXPECT_EQ(CreateMenuEx(40, host.handle(), 0), 0) << "a number in use";
    // A new style re-measures every title of the bar.
    EXPECT_EQ(SetMenuExStyle(40, UISTYLE_OFFICE2003), 1);
    // The bar was created in style 0, where the height is 22, so 19 shows that the existing
    // buttons were resized too.
    EXPECT_EQ(ToolBarExHeight(reinterpret_cast<INT_PTR>(bar)), 19);
    for (const MenuExMenu* title : titlesOf(bar)) {
        EXPECT_EQ(title->style, 6);
        EXPECT_EQ(ToolBarExButtonWidth(reinterpret_cast<INT_PTR>(bar), title->buttonId),
                  textWidth(toolBarText(bar, title->buttonId).c_str()) + 16);
    }

    // A failed bar gives its number back; a failed popup leaves the bar as it was.
    toolBarCreationFails = true;
    EXPECT_EQ(CreateMenuEx(41, host.handle(), 0), 0);
    toolBarCreationFails = false;
    // The same number is asked for again on purpose: had the failed attempt kept 41, this call
    // would return 0, as the second request for 40 did.
    ASSERT_NE(CreateMenuEx(41, host.handle(), 0), 0);
    popupCreationFails = true;
    EXPECT_EQ(MenuTitleEx(L"Lost"), 0);
    popupCreationFails = false;
    HWND second = reinterpret_cast<HWND>(MenuExID(41));
    EXPECT_EQ(buttonCount(second), 0);
    // The placeholder is a record without a button. It must survive the failed title, since it is
    // what still ties the empty bar to its number.
    EXPECT_TRUE(std::any_of(menuList.begin(), menuList.end(), [&](const auto& record) {
        return record->barWindow == second && record->kind == MenuKind::BarPlaceholder;
    }));
    EXPECT_EQ(hostRecords(host.handle()), 1u) << "two bars, one subclass";
}

TEST_F(ToolBarTest, OneRecordAndOneCallPerMessage)
{
    TestWindow host(600, 300);
    ASSERT_NE(CreateMenuEx(-1, host.handle(), 0), 0);
    ASSERT_NE(CreateMenuEx(-1, host.handle(), 0), 0);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    ToolBarDropdownImageButtonEx(-1, 0, L"D", nullptr, nullptr, nullptr, 0);
    // A toolbar's messages arrive at its page and not at the host, so the page needs a record of
    // its own beside the one that the two bars share.
    HWND page = findToolBar(number)->page;
    EXPECT_EQ(hostRecords(host.handle()), 1u);
    EXPECT_EQ(hostRecords(page), 1u);
    EXPECT_TRUE(GetWindowLongW(host.handle(), GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_CLIPCHILDREN);
    // A private message that nothing else here sends, so the log counts just the one sent below. A
    // count of 1 shows that hostWindowProc passes it on once, though two bars use the window.
    constexpr UINT probe = WM_APP + 17;
    seenMessages().clear();
    SendMessageW(host.handle(), probe, 0, 0);
    EXPECT_EQ(std::count_if(seenMessages().begin(), seenMessages().end(),
                            [](const SeenMessage& seen) { return seen.message == probe; }),
              1);
    EXPECT_NE(callWndProcHookHandle, nullptr);
    EXPECT_NE(keyboardHookHandle, nullptr);

    TestWindow stranger;
    // Called directly because this window was never subclassed. The procedure must cope with a
    // window for which it has no earlier procedure to call.
    EXPECT_EQ(hostWindowProc(stranger.handle(), probe, 0, 0), 0) << "no record: 0";
}

TEST_F(ToolBarTest, ActivationMarksTheBar)
{
    TestWindow host(600, 300);
    const INT_PTR number = CreateMenuEx(-1, host.handle(), 0);
    HWND bar = reinterpret_cast<HWND>(MenuExID(static_cast<int>(number)));
    MenuTitleEx(L"File");
    MenuTitleEx(L"View");
    // Pending paints are worked off and the rest validated first. Otherwise the bar could already
    // have an update region, and the redraw check below would pass without the activation message
    // doing anything.
    pumpMessages(100);
    ValidateRect(bar, nullptr);
    EXPECT_EQ(SendMessageW(host.handle(), WM_ACTIVATE, WA_INACTIVE, 0), 0);
    for (const MenuExMenu* title : titlesOf(bar))
        EXPECT_EQ(title->hostInactive, 0xFF);
    EXPECT_TRUE(GetUpdateRect(bar, nullptr, FALSE)) << "the bar is redrawn";
    // Each round goes back to inactive first, so the 0 expected afterwards is a real change from
    // 0xFF and not left over from the round before.
    for (WPARAM state : {WA_ACTIVE, WA_CLICKACTIVE}) {
        SendMessageW(host.handle(), WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageW(host.handle(), WM_ACTIVATE, state, 0);
        for (const MenuExMenu* title : titlesOf(bar))
            EXPECT_EQ(title->hostInactive, 0);
    }
}

TEST_F(ToolBarTest, MetricsChangeResizesTitles)
{
    TestWindow host(600, 300);
    const INT_PTR number = CreateMenuEx(-1, host.handle(), 0);
    HWND bar = reinterpret_cast<HWND>(MenuExID(static_cast<int>(number)));
    MenuTitleEx(L"Window");
    const int id = titlesOf(bar).front()->buttonId;
    const int width = ToolBarExButtonWidth(reinterpret_cast<INT_PTR>(bar), id);
    // Width, height and cached background width are all spoiled (5, 40 and 9), so the values
    // checked below can only come from handling the settings message.
    setToolBarButtonWidth(bar, id, 5);
    SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, 40));
    titlesOf(bar).front()->backgroundWidth = 9;
    EXPECT_EQ(SendMessageW(host.handle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0), 0);
    EXPECT_EQ(ToolBarExButtonWidth(reinterpret_cast<INT_PTR>(bar), id), width);
    EXPECT_EQ(ToolBarExHeight(reinterpret_cast<INT_PTR>(bar)), 22);
    // The cached background width is dropped to 0, not kept at the spoiled 9.
    EXPECT_EQ(titlesOf(bar).front()->backgroundWidth, 0);
    EXPECT_NE(menuFont, nullptr);
}

// Counts what the theme table opens and closes.
int openThemes = 0;
// The real functions are kept so that the counting versions can forward to them and the test can
// put them back.
decltype(uxTheme.OpenThemeData) realOpen = nullptr;
decltype(uxTheme.CloseThemeData) realClose = nullptr;
HTHEME WINAPI countingOpen(HWND window, LPCWSTR classes)
{
    HTHEME theme = realOpen(window, classes);
    // Only a handle that was really obtained counts; a failed open adds 0. countingClose mirrors
    // this, so a balanced open and close leaves the counter unchanged.
    openThemes += theme != nullptr;
    return theme;
}
HRESULT WINAPI countingClose(HTHEME theme)
{
    openThemes -= theme != nullptr;
    return realClose(theme);
}

TEST_F(ToolBarTest, ThemeChangesCloseWhatTheyReopen)
{
    TestWindow host;
    CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    if (!uxTheme.OpenThemeData || !uxTheme.CloseThemeData)
        GTEST_SKIP() << "no theme library";
    realOpen = uxTheme.OpenThemeData;
    realClose = uxTheme.CloseThemeData;
    uxTheme.OpenThemeData = countingOpen;
    uxTheme.CloseThemeData = countingClose;
    SendMessageW(host.handle(), WM_THEMECHANGED, 0, 0);
    CreateMenuEx(-1, host.handle(), 0);
    SendMessageW(host.handle(), WM_THEMECHANGED, 0, 0);
    // The baseline is taken after two changes and need not be 0: a theme opened before the
    // functions were swapped is counted only when it closes. One handle leaked per change would
    // end 50 above this value.
    const int after = openThemes;
    for (int i = 0; i < 50; ++i)
        SendMessageW(host.handle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(openThemes, after);
    EXPECT_EQ(themesActive, visualStylesExpected() ? 1 : 0);
    EXPECT_EQ(toolbarTheme != nullptr, visualStylesExpected());
    // The table is shared with later tests, so the real functions must return. The checks above
    // are EXPECTs, which do not leave the test early.
    uxTheme.OpenThemeData = realOpen;
    uxTheme.CloseThemeData = realClose;
}

TEST_F(ToolBarTest, LiveSizingFlag)
{
    TestWindow host;
    CreateMenuEx(-1, host.handle(), 0);
    // WM_SIZING carries a pointer to the drag rectangle, so a real one is passed for whoever
    // handles the message.
    RECT rect{0, 0, 100, 100};
    SendMessageW(host.handle(), WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(windowSizingActive, -1);
    SendMessageW(host.handle(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(windowSizingActive, 0);
    // The flag is set by hand, so the reset may not depend on the host having seen a WM_SIZING
    // first.
    windowSizingActive = -1;
    SendMessageW(host.handle(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(windowSizingActive, 0) << "without a sizing before";
}

// Stands for a procedure that the program installs on top of the library's. It does not call the
// previous one, so hostWindowProc gets no messages while it is in place.
LRESULT CALLBACK programProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ToolBarTest, HostRecordsEndWithTheirWindows)
{
    // Keeps the handle's value beyond the window's life, purely as a key for looking up records.
    HWND dead = nullptr;
    {
        TestWindow host;
        CreateMenuEx(-1, host.handle(), 0);
        dead = host.handle();
        EXPECT_EQ(hostRecords(dead), 1u);
    }
    EXPECT_EQ(hostRecords(dead), 0u) << "forgotten at its destruction";
    // A later window is subclassed whatever handle it gets.
    TestWindow next;
    // If the system reused the old handle and its record were still there, the new window could
    // pass for one already subclassed.
    CreateMenuEx(-1, next.handle(), 0);
    EXPECT_EQ(GetWindowLongPtrW(next.handle(), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&hostWindowProc));

    // Shut-down restores only windows still running the host procedure.
    TestWindow plain, overridden;
    // Must be read before CreateMenuEx replaces the procedure.
    const LONG_PTR original = GetWindowLongPtrW(plain.handle(), GWLP_WNDPROC);
    CreateMenuEx(-1, plain.handle(), 0);
    CreateMenuEx(-1, overridden.handle(), 0);
    SetWindowLongPtrW(overridden.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&programProcedure));
    // Putting the old procedure back on the overridden window would cut out programProcedure, so
    // that window and its record must both stay as they are.
    restoreHostProcedures();
    EXPECT_EQ(GetWindowLongPtrW(plain.handle(), GWLP_WNDPROC), original);
    EXPECT_EQ(GetWindowLongPtrW(overridden.handle(), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&programProcedure));
    EXPECT_EQ(hostRecords(plain.handle()), 0u);
    EXPECT_EQ(hostRecords(overridden.handle()), 1u) << "still in the program's chain";
    // Both windows are made by TestWindow in the same way, so the value read from the plain one
    // serves here too, and the window is destroyed under its usual procedure.
    SetWindowLongPtrW(overridden.handle(), GWLP_WNDPROC, original);
}

}  // namespace

namespace {

TEST_F(ToolBarTest, OwnItemsAreMeasuredForTheirOwner)
{
    TestWindow host;
    CreateMenuEx(-1, host.handle(), 0);
    HMENU menu = CreatePopupMenuEx(-1, 0);
    MenuItemEx(-1, L"Open a file$Ctrl+O", nullptr, nullptr, nullptr, 0);
    // Adds the second entry, so the loop measures both a text item and this one.
    MenuBarEx();
    for (int position = 0; position < 2; ++position) {
        const MENUITEMINFOW info = systemItem(menu, position);
        // Width and height start at 1 and must be overwritten by the host procedure.
        MEASUREITEMSTRUCT measure{ODT_MENU, 0, info.wID, 1, 1, info.dwItemData};
        // An impossible value shows that measuring sets the padding each time: with a glyph size
        // of 16 it would become 14.
        menuGutterPadding = -99;
        SendMessageW(host.handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        const MenuExItem& item = *menuItemOfData(info.dwItemData);
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(static_cast<int>(measure.itemHeight), measureMenuItemHeight(dc, item)) << position;
        DeleteDC(dc);
        EXPECT_EQ(static_cast<int>(measure.itemWidth), measureMenuItemWidth(item)) << position;
        EXPECT_EQ(menuGutterPadding, menuGlyphSize(menuFontPoints()) - 2);
    }
    // Foreign items and other controls are left to the window.
    MEASUREITEMSTRUCT foreign{ODT_MENU, 0, 5, 7, 9, 12345};
    SendMessageW(host.handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&foreign));
    EXPECT_EQ(foreign.itemWidth, 7u);
    EXPECT_EQ(foreign.itemHeight, 9u);
    const MENUITEMINFOW first = systemItem(menu, 0);
    // Here the data does belong to a library item, but the control type is a list box, so the type
    // has to be checked as well as the data.
    MEASUREITEMSTRUCT list{ODT_LISTBOX, 0, first.wID, 7, 9, first.dwItemData};
    SendMessageW(host.handle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&list));
    EXPECT_EQ(list.itemWidth, 7u);
}

TEST(ToolBarDrawing, DarkenedColoursAndTriangles)
{
    // Each channel loses channel * amount / 255, rounded down. With amount 7, 36 loses 252 / 255 =
    // 0 and stays 36, 37 loses 259 / 255 = 1 and becomes 36, and 100 loses 2 and becomes 98.
    const struct {
        int amount;
        COLORREF colour, darkened;
    } cases[] = {{0, RGB(10, 200, 255), RGB(10, 200, 255)},
                 {7, RGB(255, 255, 255), RGB(248, 248, 248)},
                 {7, RGB(36, 37, 100), RGB(36, 36, 98)},
                 {255, RGB(1, 128, 255), RGB(0, 0, 0)},
                 {128, RGB(255, 3, 2), RGB(127, 2, 1)}};
    for (const auto& entry : cases)
        EXPECT_EQ(darkenColour(entry.amount, entry.colour), entry.darkened) << entry.amount;

    // A 5 x 3 arrow: the top row whole, the apex alone at the middle of the bottom row.
    void* bits = nullptr;
    // At 32 bits a row of 9 pixels has no padding, so pixel (x, y) is at y * 9 + x, with the top
    // row first.
    HBITMAP bitmap = makeDibSection(9, 6, 32, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 9, 6, WHITENESS);
    // Left 2, top 1, width 5: row 1 covers columns 2 to 6, row 2 columns 3 to 5, and row 3 only
    // column 4.
    drawDownTriangle(dc, 2, 1, 5, 3, RGB(0, 0, 0));
    // GDI may batch drawing calls, so they are flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    const char* expected[] = {".........", "..#####..", "...###...", "....#....", ".........", "........."};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ((pixels[y * 9 + x] & 0xFFFFFF) == 0, expected[y][x] == '#') << x << "," << y;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

}  // namespace
