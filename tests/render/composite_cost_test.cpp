// What a composite costs in repaints and renders: windows whose buffers are
// current are only copied, many controls created at once are shown by one
// render of their page, and freeing them gives every handle back.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"

#include <commctrl.h>

using namespace tavlin;
using test::TrackedTest;

namespace {

INT_PTR ref(HWND panel) { return reinterpret_cast<INT_PTR>(panel); }

// The screen over a window's client area, read after the messages settled.
std::vector<uint32_t> screenOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return test::readScreen(client);
}

// The pixel at a client point of a window's screenOf.
uint32_t pixelAt(const std::vector<uint32_t>& pixels, HWND window, int x, int y)
{
    RECT client{};
    GetClientRect(window, &client);
    return pixels[static_cast<size_t>(y * client.right + x)];
}

// Runs the loop until a turn handles nothing more.
void settle()
{
    test::pumpMessages(50);
}

}  // namespace

// A visible gradient page on the program's window.
class CompositeCostTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(700, 560, WS_POPUP | WS_VISIBLE);
        panel = test::makePanel(window->handle(), 0, 0, 680, 540);
        ShowWindow(panel.panel, SW_SHOW);
        SetPanelExPageBackground(ref(panel.panel), 0, 3, nullptr, 0, 0, 0, 0, 0, 1);
        settle();
    }
    void TearDown() override
    {
        window.reset();
        TrackedTest::TearDown();
    }
    void destroyFourHundredOneByOne();
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage panel;
};

TEST_F(CompositeCostTest, ListBoxesAreRepaintedOnlyWhenTheirContentChanged)
{
    std::vector<HWND> lists;
    for (int i = 0; i < 3; ++i) {
        HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                                    10 + 210 * i, 10, 190, 240, panel.page, nullptr, nullptr, nullptr);
        for (int k = 0; k < 30; ++k)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"An item"));
        lists.push_back(list);
    }
    HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 270,
                                400, 200, panel.page, nullptr, nullptr, nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 120;
    column.pszText = const_cast<wchar_t*>(L"Name");
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int k = 0; k < 12; ++k) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = k;
        item.pszText = const_cast<wchar_t*>(L"A row");
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    lists.push_back(view);
    settle();
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    settle();
    const std::vector<uint32_t> before = screenOf(panel.page);

    std::vector<std::unique_ptr<test::ProcedureSpy>> spies;
    for (HWND list : lists)
        spies.push_back(std::make_unique<test::ProcedureSpy>(list));
    const uint32_t renders = panel.renders();
    for (int i = 0; i < 3; ++i)
        RefreshPanelEx(ref(panel.panel), nullptr, 0);
    EXPECT_EQ(panel.renders() - renders, 3u);
    for (size_t i = 0; i < spies.size(); ++i)
        EXPECT_EQ(spies[i]->count(WM_PAINT), 0) << "window " << i;
    EXPECT_EQ(screenOf(panel.page), before);

    // A changed list repaints (a selection by drawing the items through its
    // own DC); the others are still only copied.
    SendMessageW(lists[1], LB_SETCURSEL, 2, 0);
    InvalidateRect(lists[1], nullptr, TRUE);
    settle();
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    EXPECT_EQ(spies[1]->count(WM_PAINT), 1);
    EXPECT_EQ(spies[0]->count(WM_PAINT), 0);
    EXPECT_EQ(spies[2]->count(WM_PAINT), 0);
    EXPECT_EQ(spies[3]->count(WM_PAINT), 0);
    RECT item{};
    SendMessageW(lists[1], LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(lists[1], panel.page, reinterpret_cast<POINT*>(&item), 2);
    RECT pageClient{};
    GetClientRect(panel.page, &pageClient);
    const std::vector<uint32_t> after = screenOf(panel.page);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t expected = (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
    const size_t at = static_cast<size_t>((item.top + item.bottom) / 2 * pageClient.right + item.right - 4);
    EXPECT_EQ(after[at] & 0xFFFFFF, expected) << std::hex << after[at];
    EXPECT_NE(before[at], after[at]);
}

TEST_F(CompositeCostTest, FourHundredControlsCreatedInOneGoRenderTheirPageOnceAndFreeingThemLeavesNoHandles)
{
    auto build = [&](HWND page) {
        for (int i = 0; i < 400; ++i) {
            const wchar_t* className = (i % 3 == 0) ? L"Static" : (i % 3 == 1) ? L"Button" : L"Edit";
            CreateWindowExW(0, className, L"x", WS_CHILD | WS_VISIBLE, (i % 20) * 33, (i / 20) * 26, 30, 22, page,
                            nullptr, nullptr, nullptr);
        }
    };
    // One round first: classes, theme data and the system's caches are made once.
    {
        auto warm = test::makePanel(panel.page, 0, 0, 660, 530);
        build(warm.page);
        settle();
        FreePanelEx(ref(warm.panel));
        settle();
    }
    const size_t objects = test::liveGdiObjects();
    const size_t records = liveTrackRecords.size();

    auto filled = test::makePanel(panel.page, 0, 0, 660, 530);
    settle();
    const uint32_t renders = panel.renders();
    build(filled.page);
    EXPECT_EQ(panel.renders(), renders);
    settle();
    EXPECT_EQ(panel.renders() - renders, 1u);
    // What that render showed is what a full refresh shows.
    const std::vector<uint32_t> coalesced = screenOf(panel.page);
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    EXPECT_EQ(screenOf(panel.page), coalesced);

    FreePanelEx(ref(filled.panel));
    settle();
    EXPECT_EQ(test::liveGdiObjects(), objects);
    EXPECT_EQ(liveTrackRecords.size(), records);
}

// Destroying the controls one by one renders their page once, at the next
// turn of the loop, and shows what a full refresh shows; no destroy has the
// system erase the remaining controls. On a scrolling page too, whose layout
// follows.
void CompositeCostTest::destroyFourHundredOneByOne()
{
    auto build = [](HWND page) {
        std::vector<HWND> controls;
        for (int i = 0; i < 400; ++i) {
            const wchar_t* className = (i % 3 == 0) ? L"Static" : (i % 3 == 1) ? L"Button" : L"Edit";
            controls.push_back(CreateWindowExW(0, className, L"x", WS_CHILD | WS_VISIBLE, (i % 20) * 33,
                                               (i / 20) * 26, 30, 22, page, nullptr, nullptr, nullptr));
        }
        settle();
        return controls;
    };
    // One round first: classes, theme data and the system's caches are made once.
    for (HWND control : build(panel.page))
        DestroyWindow(control);
    settle();
    const size_t objects = test::liveGdiObjects();
    const size_t records = liveTrackRecords.size();
    const std::vector<HWND> controls = build(panel.page);
    const std::vector<uint32_t> filled = screenOf(panel.page);

    // The last control watches its siblings go: no destroy has it painted again.
    const uint32_t renders = panel.renders();
    {
        test::ProcedureSpy last(controls.back());
        for (size_t i = 0; i + 1 < controls.size(); ++i)
            DestroyWindow(controls[i]);
        EXPECT_EQ(last.count(WM_NCPAINT) + last.count(WM_ERASEBKGND) + last.count(WM_PAINT), 0);
        EXPECT_FALSE(GetUpdateRect(controls.back(), nullptr, FALSE));
    }
    DestroyWindow(controls.back());
    EXPECT_EQ(panel.renders(), renders);
    settle();
    EXPECT_EQ(panel.renders() - renders, 1u);
    const std::vector<uint32_t> emptied = screenOf(panel.page);
    EXPECT_NE(emptied, filled);
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    EXPECT_EQ(screenOf(panel.page), emptied);
    EXPECT_EQ(test::liveGdiObjects(), objects);
    EXPECT_EQ(liveTrackRecords.size(), records);
}

TEST_F(CompositeCostTest, FourHundredControlsDestroyedOneByOneRenderTheirPageOnce)
{
    destroyFourHundredOneByOne();
}

TEST_F(CompositeCostTest, FourHundredControlsDestroyedOneByOneRenderTheirScrollingPageOnce)
{
    SetPanelExPageScrolling(ref(panel.panel), 0, PAGESCROLLING_AUTO, 1);
    settle();
    destroyFourHundredOneByOne();
}

// The first WM_CTLCOLORSTATIC of a static, before its root has a buffer,
// renders the root once; the static asks again during that render and keeps
// the brush it got, which the outer call must not replace.
TEST_F(CompositeCostTest, AStaticAskingForItsBrushBeforeItsRootHasABufferLeavesNoBrushBehind)
{
    auto round = [&] {
        auto fresh = test::makePanel(window->handle(), 0, 0, 200, 100);
        ShowWindow(fresh.panel, SW_SHOW);
        HWND label = CreateWindowExW(0, L"Static", L"Label", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, fresh.page,
                                     nullptr, nullptr, nullptr);
        EXPECT_EQ(fresh.record()->bufferDC, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        const LRESULT brush =
            SendMessageW(fresh.page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
        DeleteDC(dc);
        EXPECT_NE(brush, 0);
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), trackRecordOf(label)->staticBrush);
        FreePanelEx(ref(fresh.panel));
        settle();
    };
    round();
    const size_t objects = test::liveGdiObjects();
    for (int i = 0; i < 5; ++i)
        round();
    EXPECT_EQ(test::liveGdiObjects(), objects);
}

// Windows with painting pending are painted once, in the one render of a
// refresh: a full refresh composites them all, and a partial one is widened
// to their areas.
TEST_F(CompositeCostTest, WindowsWithPaintingPendingArePaintedOnceByTheOneRenderOfARefresh)
{
    std::vector<HWND> lists;
    for (int i = 0; i < 6; ++i) {
        HWND list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10 + 110 * i, 300, 100,
                                    120, panel.page, nullptr, nullptr, nullptr);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"An item"));
        lists.push_back(list);
    }
    settle();
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "a full refresh" : "a refresh away from the windows");
        std::vector<std::unique_ptr<test::ProcedureSpy>> spies;
        for (HWND list : lists)
            spies.push_back(std::make_unique<test::ProcedureSpy>(list));
        const uint32_t renders = panel.renders();
        for (size_t i = 0; i < lists.size(); ++i) {
            SendMessageW(lists[i], LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(whole ? L"Added" : L"Added again"));
            InvalidateRect(lists[i], nullptr, TRUE);
        }
        RECT away{10, 10, 60, 60};
        RefreshPanelEx(ref(panel.panel), whole ? nullptr : &away, 0);
        EXPECT_EQ(panel.renders() - renders, 1u);
        for (size_t i = 0; i < lists.size(); ++i) {
            EXPECT_EQ(spies[i]->count(WM_PAINT), 1) << "window " << i;
            EXPECT_FALSE(GetUpdateRect(lists[i], nullptr, FALSE)) << "window " << i;
        }
        // What it showed is what a refresh of everything shows.
        const std::vector<uint32_t> shown = screenOf(panel.page);
        RedrawWindow(panel.page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        RefreshPanelEx(ref(panel.panel), nullptr, 0);
        EXPECT_EQ(screenOf(panel.page), shown);
    }
}

// A refresh on the page's thread renders straight into the page, without a
// paint message to it; what the page still had invalid is drawn by that same
// render and validated, so nothing renders again at the next turn of the loop.
TEST_F(CompositeCostTest, ARefreshRendersWithoutAPaintMessageAndTakesWhatThePageStillHadInvalid)
{
    test::ProcedureSpy page(panel.page);
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    settle();
    const std::vector<uint32_t> before = screenOf(panel.page);
    uint32_t renders = panel.renders();

    RECT corner{0, 0, 40, 40};
    RefreshPanelEx(ref(panel.panel), &corner, 0);
    EXPECT_EQ(page.count(WM_PAINT), 0);
    EXPECT_EQ(panel.renders(), renders + 1);

    // The system's own invalid area, far from the refreshed one, goes with it.
    SetPanelExPageBackground(ref(panel.panel), 0, 2, nullptr, 0, 0, 0, 0, 0, 1);
    RECT distant{600, 480, 640, 520};
    InvalidateRect(panel.page, &distant, FALSE);
    renders = panel.renders();
    corner = RECT{0, 0, 40, 40};
    RefreshPanelEx(ref(panel.panel), &corner, 0);
    EXPECT_EQ(panel.renders(), renders + 1);
    EXPECT_FALSE(GetUpdateRect(panel.page, nullptr, FALSE));
    settle();
    EXPECT_EQ(panel.renders(), renders + 1);
    EXPECT_EQ(page.count(WM_PAINT), 0);
    const std::vector<uint32_t> after = screenOf(panel.page);
    const auto at = [&](const std::vector<uint32_t>& pixels, int x, int y) {
        return pixelAt(pixels, panel.page, x, y);
    };
    // Both areas show the new background, the middle still the old one.
    EXPECT_NE(at(after, 20, 20), at(before, 20, 20));
    EXPECT_NE(at(after, 620, 500), at(before, 620, 500));
    EXPECT_EQ(at(after, 300, 250), at(before, 300, 250));
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    EXPECT_EQ(at(screenOf(panel.page), 20, 20), at(after, 20, 20));
    EXPECT_EQ(at(screenOf(panel.page), 620, 500), at(after, 620, 500));

    // A hidden page is left to the paint that showing it brings.
    ShowWindow(panel.panel, SW_HIDE);
    renders = panel.renders();
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    EXPECT_EQ(panel.renders(), renders);
}

// The windows every composite repaints (static texts, a toolbar, a trackbar)
// are repainted only where a refresh reaches them: those outside it are only
// kept, one partly inside paints just the overlap, and a static keeps its
// background brush while the drawing behind it is unchanged.
TEST_F(CompositeCostTest, RepaintsOfEveryCompositeAreClippedToTheRefreshedArea)
{
    struct Placed {
        const wchar_t* className;
        DWORD style;
        RECT place;
    };
    const Placed placed[] = {
        {L"Static", SS_LEFT, {10, 10, 210, 60}},
        {L"Static", SS_LEFT, {300, 10, 500, 60}},
        {TOOLBARCLASSNAMEW, CCS_NORESIZE | CCS_NODIVIDER | TBSTYLE_FLAT, {10, 200, 300, 230}},
        {TRACKBAR_CLASSW, 0, {10, 300, 300, 340}},
    };
    std::vector<HWND> windows;
    for (const Placed& item : placed)
        windows.push_back(CreateWindowExW(0, item.className, L"A static text", WS_CHILD | WS_VISIBLE | item.style,
                                          item.place.left, item.place.top, item.place.right - item.place.left,
                                          item.place.bottom - item.place.top, panel.page, nullptr, nullptr, nullptr));
    settle();
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    settle();
    const std::vector<uint32_t> before = screenOf(panel.page);
    const HBRUSH brush = trackRecordOf(windows[0])->staticBrush;
    ASSERT_NE(brush, nullptr);

    std::vector<std::unique_ptr<test::ProcedureSpy>> spies;
    for (HWND window : windows)
        spies.push_back(std::make_unique<test::ProcedureSpy>(window));
    // Far from every window, then over the first static's right end.
    RECT away{550, 400, 650, 500};
    RefreshPanelEx(ref(panel.panel), &away, 0);
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(spies[i]->count(WM_PAINT), 0) << "window " << i;
    RECT overlap{150, 30, 250, 100};
    RefreshPanelEx(ref(panel.panel), &overlap, 0);
    EXPECT_EQ(spies[0]->count(WM_PAINT), 1);
    // The clip it painted with.
    RECT painted{};
    GetRgnBox(trackRecordOf(windows[0])->clientClip, &painted);
    EXPECT_EQ(painted.left, 140);
    EXPECT_EQ(painted.top, 20);
    EXPECT_EQ(painted.right, 200);
    EXPECT_EQ(painted.bottom, 50);
    for (size_t i = 1; i < windows.size(); ++i)
        EXPECT_EQ(spies[i]->count(WM_PAINT), 0) << "window " << i;
    // Full refreshes repaint it all, with the same brush over the same drawing.
    for (int round = 0; round < 2; ++round)
        RefreshPanelEx(ref(panel.panel), nullptr, 0);
    EXPECT_EQ(trackRecordOf(windows[0])->staticBrush, brush);
    EXPECT_EQ(screenOf(panel.page), before);

    // A new background behind it makes a new brush that shows it.
    SetPanelExPageBackground(ref(panel.panel), 0, 2, nullptr, 0, 0, 0, 0, 0, 1);
    RefreshPanelEx(ref(panel.panel), nullptr, 0);
    const std::vector<uint32_t> changed = screenOf(panel.page);
    const auto at = [&](const std::vector<uint32_t>& pixels, int x, int y) {
        return pixelAt(pixels, panel.page, x, y);
    };
    EXPECT_NE(at(changed, 205, 55), at(before, 205, 55));
    EXPECT_EQ(at(changed, 205, 55), at(changed, 215, 55));
    EXPECT_NE(trackRecordOf(windows[0])->staticBrush, brush);
}

// A small refresh, and the render that a control's own repaint brings at the
// next turn of the loop, ask the system about the windows they reach and
// those with painting pending, not about every window on the page: 400
// windows away from the area cost no more questions than 3. A full refresh
// reaches every window, and asks about none of them once the windows with
// painting pending have painted.
TEST_F(CompositeCostTest, ASmallRefreshAsksTheSystemNothingAboutWindowsAwayFromIt)
{
    HWND nearby = CreateWindowExW(0, L"Static", L"Nearby", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, panel.page,
                                  nullptr, nullptr, nullptr);
    std::vector<HWND> distant;
    const auto addDistant = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int at = static_cast<int>(distant.size());
            const wchar_t* className = (at % 3 == 0) ? L"Static" : (at % 3 == 1) ? L"Button" : L"Edit";
            distant.push_back(CreateWindowExW(0, className, L"x", WS_CHILD | WS_VISIBLE, 200 + (at % 20) * 23,
                                              200 + (at / 20) * 16, 20, 14, panel.page, nullptr, nullptr, nullptr));
        }
        settle();
        RefreshPanelEx(ref(panel.panel), nullptr, 0);
    };
    struct Questions {
        int refresh = 0, repaint = 0, full = 0;
    };
    const auto ask = [&](const wchar_t* text) {
        Questions questions;
        const uint32_t renders = panel.renders();
        test::WindowQuestionCounter counter;
        RECT corner{0, 0, 120, 60};
        RefreshPanelEx(ref(panel.panel), &corner, 0);
        questions.refresh = counter.count();
        SetWindowTextW(nearby, text);
        counter.reset();
        settle();
        questions.repaint = counter.count();
        counter.reset();
        RefreshPanelEx(ref(panel.panel), nullptr, 0);
        questions.full = counter.count();
        EXPECT_EQ(panel.renders() - renders, 3u);
        return questions;
    };
    addDistant(3);
    const Questions few = ask(L"Changed");
    addDistant(397);
    const Questions many = ask(L"Nearby");
    EXPECT_EQ(many.refresh, few.refresh);
    EXPECT_EQ(many.repaint, few.repaint);
    EXPECT_EQ(many.full, few.full);

    // A window with painting pending away from the area is still painted by
    // that render, which is widened to it.
    HWND pending = distant.front();
    test::ProcedureSpy spy(pending);
    InvalidateRect(pending, nullptr, TRUE);
    test::WindowQuestionCounter counter;
    RECT corner{0, 0, 120, 60};
    RefreshPanelEx(ref(panel.panel), &corner, 0);
    EXPECT_EQ(spy.count(WM_PAINT), 1);
    EXPECT_FALSE(GetUpdateRect(pending, nullptr, FALSE));
    EXPECT_LE(counter.count(), many.refresh + 4);
}

// Static texts, trackbars and toolbars, repainted by every composite, get
// their paint from the compositor itself: the same WM_PAINT, the same erase
// of a toolbar inside it, and the same pixels, as through the system's
// redraw, without asking the system to make an update region and take it
// back. The toolbars: a flat transparent one, an opaque one erased with its
// class brush, and the library's Office toolbar, whose strip is drawn at
// its erase.
TEST_F(CompositeCostTest, StaticTextsTrackbarsAndToolBarsArePaintedWithoutAnUpdateRegionOfTheSystem)
{
    struct Placed {
        const wchar_t* className;
        DWORD style, extended;
        RECT place;
    };
    const Placed placed[] = {
        {L"Static", SS_LEFT, 0, {10, 10, 210, 60}},
        {L"Static", SS_CENTER | WS_DISABLED, 0, {300, 10, 500, 60}},
        {L"Static", SS_RIGHT, WS_EX_STATICEDGE, {10, 80, 210, 130}},
        {L"Static", SS_LEFT, 0, {150, 100, 350, 150}},  // overlapping the one before
        {TRACKBAR_CLASSW, TBS_AUTOTICKS, 0, {10, 300, 300, 340}},
        {TRACKBAR_CLASSW, TBS_VERT, 0, {400, 200, 440, 420}},
        {TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN |
                                CCS_NODIVIDER,
         0, {10, 440, 300, 470}},
        {TOOLBARCLASSNAMEW, TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0, {200, 20, 520, 50}},
    };
    constexpr int statics = 4, trackbars = 2, toolBars = 3;
    struct Round {
        std::vector<std::vector<uint32_t>> screens;
        std::vector<int> paints, erases;
        int redraws = 0;
    };
    // Each round on windows of its own, from the same start.
    const auto play = [&](bool direct) {
        composeRepaintsDirectly = direct;
        SetPanelExPageBackground(ref(panel.panel), 0, 3, nullptr, 0, 0, 0, 0, 0, 0);
        std::vector<HWND> windows;
        for (const Placed& item : placed)
            windows.push_back(CreateWindowExW(item.extended, item.className, L"A static text",
                                              WS_CHILD | WS_VISIBLE | item.style, item.place.left, item.place.top,
                                              item.place.right - item.place.left,
                                              item.place.bottom - item.place.top, panel.page, nullptr, nullptr,
                                              nullptr));
        for (size_t i = 0; i < std::size(placed); ++i)
            if (wcscmp(placed[i].className, TOOLBARCLASSNAMEW) == 0)
                test::addTextButtons(windows[i]);
        const INT_PTR office = CreateToolBarEx(-1, panel.page, 16, 16, 0x2000000);
        ToolBarButtonEx(-1, L"Office", 0);
        windows.push_back(ToolBarExID(static_cast<int>(office)));
        SetWindowPos(windows.back(), nullptr, 320, 460, 300, 30, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(windows[4], TBM_SETPOS, TRUE, 40);
        settle();
        Round round;
        std::vector<std::unique_ptr<test::ProcedureSpy>> spies;
        for (HWND window : windows)
            spies.push_back(std::make_unique<test::ProcedureSpy>(window));
        const auto capture = [&] {
            settle();
            round.screens.push_back(screenOf(panel.page));
        };
        RefreshPanelEx(ref(panel.panel), nullptr, 0);
        capture();
        {
            test::WindowQuestionCounter counter;
            RefreshPanelEx(ref(panel.panel), nullptr, 0);
            round.redraws = counter.redraws();
        }
        capture();
        // Part of a static and of a trackbar.
        RECT part{100, 30, 250, 320};
        RefreshPanelEx(ref(panel.panel), &part, 0);
        capture();
        // A new text, a moved thumb, another background.
        SetWindowTextW(windows[0], L"Changed");
        SendMessageW(windows[5], TBM_SETPOS, TRUE, 70);
        SetPanelExPageBackground(ref(panel.panel), 0, 2, nullptr, 0, 0, 0, 0, 0, 0);
        capture();
        // A focused trackbar draws its focus cue.
        SetFocus(windows[4]);
        RefreshPanelEx(ref(panel.panel), nullptr, 0);
        capture();
        for (const auto& spy : spies) {
            round.paints.push_back(spy->count(WM_PAINT));
            round.erases.push_back(spy->count(WM_ERASEBKGND));
        }
        spies.clear();
        SetFocus(window->handle());
        for (HWND window : windows)
            DestroyWindow(window);
        settle();
        return round;
    };
    const Round system = play(false);
    const Round direct = play(true);
    composeRepaintsDirectly = true;
    ASSERT_EQ(direct.screens.size(), system.screens.size());
    for (size_t i = 0; i < direct.screens.size(); ++i) {
        const std::vector<uint32_t>& a = direct.screens[i];
        const std::vector<uint32_t>& b = system.screens[i];
        ASSERT_EQ(a.size(), b.size());
        size_t differing = 0, first = 0;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k] != b[k] && !differing++)
                first = k;
        RECT client{};
        GetClientRect(panel.page, &client);
        EXPECT_EQ(differing, 0u) << "capture " << i << ", first at (" << first % client.right << ", "
                                 << first / client.right << ")";
    }
    EXPECT_EQ(direct.paints, system.paints);
    EXPECT_EQ(direct.erases, system.erases);
    // None is asked to paint through the system.
    EXPECT_EQ(direct.redraws, system.redraws - (statics + trackbars + toolBars));
}
