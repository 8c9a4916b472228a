// Toolbars under real input: a click reaches the program as WM_COMMAND, and
// an embedded combo box keeps its hot frame while the pointer is over it or
// its edit field and loses it outside.
#include "toolbar_fixture.h"

#include "core/core_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Matches on the receiving window and the low word of wParam, so the notification code in the high
// word is ignored. A nonzero lParam is required because a control puts its own handle there, while
// menu and accelerator commands leave it 0.
bool commandSeen(HWND window, int id)
{
    return std::any_of(seenMessages().begin(), seenMessages().end(), [&](const SeenMessage& seen) {
        return seen.window == window && seen.message == WM_COMMAND && LOWORD(seen.wParam) == id && seen.lParam != 0;
    });
}

// The rectangle is in the window's client coordinates and the result in screen coordinates, as the
// pointer helpers need. A rectangle from 10 to 50 gives 30 before the window's origin is added.
POINT middleOf(HWND window, const RECT& rect)
{
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(window, &point);
    return point;
}

TEST_F(ToolBarTest, ClickReachesTheProgram)
{
    TestWindow host(500, 200);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0);
    HWND window = ToolBarExID(static_cast<int>(number));
    ToolBarImageButtonEx(-1, L"Open", icon(0xFF0000), nullptr, nullptr, 0);
    // The click goes to the second button, so a hit on the first one would not carry the expected
    // id.
    const int save = ToolBarImageButtonEx(-1, L"Save", icon(0x00FF00), nullptr, nullptr, 0);
    SetForegroundWindow(host.handle());
    pumpMessages(200);
    // Cleared after the setup has been pumped, so only a command caused by the click can satisfy
    // the wait.
    seenMessages().clear();
    clickAt(middleOf(window, itemRect(window, save)));
    EXPECT_TRUE(waitUntil([&] { return commandSeen(host.handle(), save); }, 5000));
}

TEST_F(ToolBarTest, ComboHotFrameFollowsThePointer)
{
    TestWindow host(500, 200);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0x1000000);
    ToolBarEx& record = *findToolBar(number);
    ToolBarButtonEx(-1, L"Before", 0);
    HWND combo = makeChild(host.handle(), L"ComboBox", CBS_DROPDOWN, 120, 120);
    const int id = ToolBarExGadget(-1, combo, 2, 2, 2, 2, 1);
    ASSERT_NE(id, 0);
    // A reference, not a copy: the waits below read the live state that the window procedures
    // change.
    ToolBarExButton& button = *buttonOfToolBar(record, id);
    // CBS_DROPDOWN gives the combo an edit child; a drop-down list style would have none and the
    // test could not go on.
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    SetForegroundWindow(host.handle());
    pumpMessages(200);
    RECT comboClient{}, editRect{};
    GetClientRect(combo, &comboClient);
    GetWindowRect(edit, &editRect);
    // Brings the edit's screen rectangle into the combo's client coordinates, which middleOf
    // expects; the two corners are mapped as two points.
    MapWindowPoints(nullptr, combo, reinterpret_cast<POINT*>(&editRect), 2);
    POINT dropPart{comboClient.right - 6, comboClient.bottom / 2};
    ClientToScreen(combo, &dropPart);

    // The frame shows on the page's buffer while hot.
    PanelEx* panel = panelOfWindow(record.panel);
    ASSERT_NE(panel, nullptr);
    // Repaints the panel first, then reads the combo's client area from the panel's DC, so each
    // call returns a current picture.
    const auto frameColour = [&] {
        RefreshPanelEx(reinterpret_cast<INT_PTR>(record.panel), nullptr, 0);
        RECT area = comboClient;
        MapWindowPoints(combo, record.panel, reinterpret_cast<POINT*>(&area), 2);
        return readPixels(GetPanelExDC(reinterpret_cast<INT_PTR>(record.panel)), area);
    };
    // The top border, left of the drop-down button.
    const auto topBorder = [&](const std::vector<uint32_t>& pixels) {
        // Takes the start of the first pixel row: with a client 120 wide, the 100 pixels from x =
        // 0 to 99.
        return std::vector<uint32_t>(pixels.begin(), pixels.begin() + (comboClient.right - 20));
    };
    RECT hostClient{};
    GetClientRect(host.handle(), &hostClient);
    const POINT outside = screenPoint(host.handle(), hostClient.right / 2, hostClient.bottom - 10);
    // The pointer may rest where an earlier test left it.
    movePointerTo(outside);
    // The cold picture is the reference for both later comparisons, so it is taken only once the
    // state is known to be 0.
    ASSERT_TRUE(waitUntil([&] { return button.controlState == 0; }, 5000));
    const std::vector<uint32_t> cold = frameColour();

    movePointerTo(dropPart);
    EXPECT_TRUE(waitUntil([&] { return (button.controlState & COMBO_HOT) != 0; }, 5000));
    const std::vector<uint32_t> hot = frameColour();
    savePng(artifactPath(L"toolbar-combo-hot.png"), hot, comboClient.right, comboClient.bottom);
    savePng(artifactPath(L"toolbar-combo-cold.png"), cold, comboClient.right, comboClient.bottom);
    EXPECT_NE(topBorder(hot), topBorder(cold)) << "the hot frame is drawn";
    // The border is one unbroken colour, that of the top left pixel.
    EXPECT_EQ(topBorder(hot), std::vector<uint32_t>(comboClient.right - 20, hot[0]));
    movePointerTo(middleOf(combo, editRect));
    // A fixed pause instead of a wait: the bit is already set, so a wait would succeed at once and
    // miss a frame lost on the way from the combo to its edit child.
    pumpMessages(300);
    EXPECT_TRUE(button.controlState & COMBO_HOT) << "the edit belongs to the combo";

    // A close-up over the edit keeps the combo hot.
    button.controlState |= COMBO_DROPPED;
    SendMessageW(record.page, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(button.controlState, COMBO_HOT);

    movePointerTo(outside);
    EXPECT_TRUE(waitUntil([&] { return button.controlState == 0; }, 5000)) << "left from the edit";
    EXPECT_EQ(topBorder(frameColour()), topBorder(cold)) << "no frame stays";

    // A close-up elsewhere clears both states.
    button.controlState = COMBO_HOT | COMBO_DROPPED;
    // The pointer is outside now, so hot goes together with dropped. The control id is 0 here and
    // only lParam names the combo.
    SendMessageW(record.page, WM_COMMAND, MAKEWPARAM(0, CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(button.controlState, 0);
    SendMessageW(record.page, WM_COMMAND, MAKEWPARAM(0, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(button.controlState, COMBO_DROPPED);
}

}  // namespace

namespace {

// The whole set on one window: a three-title menu bar and an image toolbar
// with a dropdown, a separator and a combo gadget; a screenshot is kept.
TEST_F(ToolBarTest, DemoWindowWithBarAndToolBar)
{
    TestWindow host(520, 220);
    const INT_PTR bar = CreateMenuEx(-1, host.handle(), UISTYLE_OFFICE2003);
    ASSERT_NE(bar, 0);
    for (const wchar_t* title : {L"File", L"Edit", L"Help"}) {
        // Neither call names a menu, so the order of the calls ties each item to the title made
        // just before it.
        MenuTitleEx(title);
        MenuItemEx(-1, L"Item", nullptr, nullptr, nullptr, 0);
    }
    HMENU recent = CreatePopupMenuEx(-1, UISTYLE_OFFICE2003);
    MenuItemEx(-1, L"Recent", nullptr, nullptr, nullptr, 0);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, 0x1000000 | TBSTYLE_LIST);
    HWND toolBar = ToolBarExID(static_cast<int>(number));
    const int open = ToolBarImageButtonEx(-1, L"Open", icon(0xC03030), nullptr, nullptr, 0);
    ToolBarDropdownImageButtonEx(-1, reinterpret_cast<INT_PTR>(recent), L"Recent", icon(0x30A030), nullptr,
                                 nullptr, 0);
    ToolBarSeparatorEx();
    HWND combo = makeChild(host.handle(), L"ComboBox", CBS_DROPDOWNLIST, 110, 120);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"100%"));
    // Selects the entry so that the closed combo shows a text in the screenshot.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    ASSERT_NE(ToolBarExGadget(-1, combo, 2, 2, 2, 2, 1), 0);
    // The toolbar goes below the bar.
    HWND barPanel = GetParent(GetParent(reinterpret_cast<HWND>(MenuExID(static_cast<int>(bar)))));
    RECT barRect = rectIn(barPanel, host.handle());
    // The bar's bottom edge is already in the host's client coordinates, the ones a child is
    // placed by; the flags make the zero size and the null order ignored.
    SetWindowPos(findToolBar(number)->panel, nullptr, 0, barRect.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(host.handle());
    pumpMessages(300);

    seenMessages().clear();
    clickAt(middleOf(toolBar, itemRect(toolBar, open)));
    EXPECT_TRUE(waitUntil([&] { return commandSeen(host.handle(), open); }, 5000));

    RECT window{};
    GetWindowRect(host.handle(), &window);
    const std::vector<uint32_t> pixels = readScreen(window, 300);
    savePng(artifactPath(L"toolbar-demo.png"), pixels, window.right - window.left, window.bottom - window.top);
    // The toolbar's own drawing, beside the composite.
    {
        void* bits = nullptr;
        HBITMAP bitmap = makeDibSection(200, 40, 32, &bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(toolBar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        const std::vector<uint32_t> own = readPixels(dc, RECT{0, 0, 200, 40});
        savePng(artifactPath(L"toolbar-own.png"), own, 200, 40);
        // A bitmap cannot be deleted while a DC holds it, so the old one goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

}  // namespace
