// Rebar band edges dragged with the pointer: the host grows with a last-row
// band up to the screen's edges, never while maximised, and a band keeps
// its row's tallest plain band plus 4; two sizable bands share their edge;
// a toolbar band dragged between rows keeps its height in step with its rows.
// The demo: a menu bar and two toolbars in an Office rebar.
#include "toolbar_fixture.h"

#include <atomic>
#include <thread>

using namespace tavlin;
using namespace tavlin::test;

namespace {

constexpr int sizableBand = 0x800000;

RECT bandRect(HWND rebar, int index)
{
    RECT box{};
    SendMessageW(rebar, RB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&box));
    return box;
}

int windowHeight(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame.bottom - frame.top;
}

// Drags from a point of the rebar's client area by (dx, dy) in a few steps;
// `held` runs before the button is released.
void drag(HWND rebar, POINT from, int dx, int dy, const std::function<void()>& held = nullptr)
{
    POINT start = from;
    ClientToScreen(rebar, &start);
    movePointerTo(start);
    pressLeftButton(true);
    for (int step = 1; step <= 4; ++step)
        movePointerTo(POINT{start.x + dx * step / 4, start.y + dy * step / 4});
    if (held)
        held();
    pressLeftButton(false);
    pumpMessages(50);
}

void dragDown(HWND rebar, POINT from, int dy) { drag(rebar, from, 0, dy); }

RECT frameOf(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame;
}

int bandChildHeight(HWND rebar, int index)
{
    return static_cast<int>(readRebarBand(rebar, index, RBBIM_CHILDSIZE).cyMinChild);
}

class RebarInputTest : public ToolBarTest {
protected:
    // A rebar on the host placed at (x, y) in front; its window.
    HWND rebarInFront(HWND host, int x, int y, int width, int height, int flags = 0)
    {
        SetWindowPos(host, HWND_TOP, x, y, width, height, SWP_SHOWWINDOW);
        SetForegroundWindow(host);
        return RebarID(static_cast<int>(CreateRebar(-1, host, nullptr, flags, 0)));
    }
    // Sizes the host once more so that the bands are laid out.
    static void layOut(HWND host)
    {
        const RECT frame = frameOf(host);
        SetWindowPos(host, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 1,
                     SWP_NOMOVE | SWP_NOZORDER);
        pumpMessages(50);
    }
    // An Office toolbar of image buttons on its own panel: the toolbar window.
    HWND demoToolBar(HWND host, std::initializer_list<const wchar_t*> texts)
    {
        const INT_PTR number = CreateToolBarEx(-1, host, 16, 16, UISTYLE_OFFICE2007 | TBSTYLE_LIST);
        uint32_t colour = 0x3060C0;
        for (const wchar_t* text : texts) {
            ToolBarImageButtonEx(-1, text, icon(colour), nullptr, nullptr, 0);
            colour = (colour * 7 + 0x305020) & 0xFFFFFF;
        }
        return ToolBarExID(static_cast<int>(number));
    }
};

TEST_F(RebarInputTest, ALastRowBandsBottomEdgeGrowsTheHost)
{
    TestWindow host(500, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND rebar = rebarInFront(host.handle(), 50, 50, 500, 300);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 30), L"", 200, 10, 30, nullptr, sizableBand);
    layOut(host.handle());
    const RECT before = bandRect(rebar, 0);
    const int hostBefore = windowHeight(host.handle());
    dragDown(rebar, POINT{100, before.bottom}, 30);
    ASSERT_TRUE(waitUntil([&] { return windowHeight(host.handle()) != hostBefore; }, 3000));
    const RECT after = bandRect(rebar, 0);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 30);
    EXPECT_EQ(windowHeight(host.handle()), hostBefore + 30);
    EXPECT_EQ(rebarBandBeingSized, -1) << "the drag ended with the button";
    EXPECT_EQ(windowSizingActive, 0);
}

TEST_F(RebarInputTest, TwoSizableBandsShareTheirEdgeWithinLimits)
{
    TestWindow host(500, 400, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Rows of their own heights: without RBS_VARHEIGHT every row is as tall as the tallest.
    HWND rebar = rebarInFront(host.handle(), 50, 50, 500, 400, RBS_VARHEIGHT);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 40), L"", 200, 10, 40, nullptr, sizableBand);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 40), L"", 200, 10, 40, nullptr,
                   sizableBand | RBBS_BREAK);
    layOut(host.handle());
    const RECT first = bandRect(rebar, 0);
    const RECT second = bandRect(rebar, 1);
    ASSERT_GT(second.top, first.top) << "two rows";
    const int hostBefore = windowHeight(host.handle());
    dragDown(rebar, POINT{100, first.bottom}, 200);
    pumpMessages(100);
    const RECT moved = bandRect(rebar, 1);
    EXPECT_EQ(windowHeight(host.handle()), hostBefore) << "the edge between them moved, not the host";
    EXPECT_GT(bandRect(rebar, 0).bottom, first.bottom);
    EXPECT_GE(moved.bottom - bandRect(rebar, 0).bottom, 0);
    EXPECT_LE(bandRect(rebar, 0).bottom, second.bottom - 6) << "6 px from the far edge";
    EXPECT_EQ(moved.bottom, second.bottom) << "the neighbour is not pushed";
}

TEST_F(RebarInputTest, TheHostGrowsByABandEdgeUpToTheScreensEdges)
{
    RECT desktop{};
    GetClientRect(GetDesktopWindow(), &desktop);
    struct Case {
        const char* edge;
        int top;    // the host's top on the screen
        int dy;     // the first drag, then one far past the screen's edge
        bool topEdge;
    };
    for (const Case& c : {Case{"top", 120, -40, true}, Case{"bottom", static_cast<int>(desktop.bottom) - 400, 40, false}}) {
        SCOPED_TRACE(c.edge);
        TestWindow host(500, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        HWND rebar = rebarInFront(host.handle(), 50, c.top, 500, 300);
        AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 30), L"", 200, 10, 30, nullptr, sizableBand);
        layOut(host.handle());
        const RECT band = bandRect(rebar, 0);
        const RECT before = frameOf(host.handle());
        const POINT edge{100, c.topEdge ? band.top : band.bottom};
        drag(rebar, edge, 0, c.dy);
        RECT after = frameOf(host.handle());
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 40);
        EXPECT_EQ(c.topEdge ? after.bottom : after.top, c.topEdge ? before.bottom : before.top) << "the other edge stays";
        EXPECT_EQ(bandChildHeight(rebar, 0), 30 + 40);

        drag(rebar, c.topEdge ? edge : POINT{100, bandRect(rebar, 0).bottom}, 0, c.dy * 40);
        after = frameOf(host.handle());
        if (c.topEdge)
            EXPECT_EQ(after.top, 0) << "not above the screen's top";
        else
            EXPECT_EQ(after.bottom, desktop.bottom) << "not below the screen's bottom";
        EXPECT_EQ(bandChildHeight(rebar, 0), 30 + (after.bottom - after.top) - (before.bottom - before.top))
            << "the band grew with the host";
        EXPECT_EQ(rebarBandBeingSized, -1);
    }
}

TEST_F(RebarInputTest, ABandKeepsItsRowsTallestPlainBandPlusFour)
{
    TestWindow host(500, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND rebar = rebarInFront(host.handle(), 50, 50, 500, 300);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 40), L"", 200, 10, 40, nullptr, 0);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 60), L"", 200, 10, 60, nullptr, sizableBand);
    layOut(host.handle());
    const RECT band = bandRect(rebar, 1);
    ASSERT_EQ(band.top, bandRect(rebar, 0).top) << "one row";
    const int hostBefore = windowHeight(host.handle());
    dragDown(rebar, POINT{300, band.bottom}, -50);
    EXPECT_EQ(bandChildHeight(rebar, 1), 40 + 4);
    EXPECT_EQ(windowHeight(host.handle()), hostBefore - 16) << "the host shrank with the band";
    // Pressed again on the new edge, it gives no more.
    dragDown(rebar, POINT{300, bandRect(rebar, 1).bottom}, -20);
    EXPECT_EQ(bandChildHeight(rebar, 1), 40 + 4);
    EXPECT_EQ(windowHeight(host.handle()), hostBefore - 16);
}

// Without a window manager Wine restores a maximised window at once; this
// host refuses that while the test holds it maximised. Its maximised place
// keeps clear of the screen's edges, which would stop a drag on their own.
bool holdMaximised = false;

LRESULT CALLBACK staysMaximised(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE && holdMaximised)
        return 0;
    if (message == WM_GETMINMAXINFO) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMaxPosition = POINT{100, 100};
        limits->ptMaxSize = POINT{600, 400};
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(RebarInputTest, AMaximisedHostIsNotSizedByABandEdge)
{
    const ProgramWindow window(L"TavlinMaximisedHost", staysMaximised, 50, 50, 500, 300);
    HWND host = window.handle();
    ASSERT_NE(host, nullptr);
    HWND rebar = rebarInFront(host, 50, 50, 500, 300);
    AddRebarGadget(makeChild(host, L"STATIC", 0, 200, 30), L"", 200, 10, 30, nullptr, sizableBand);
    holdMaximised = true;
    ShowWindow(host, SW_MAXIMIZE);
    pumpMessages(200);
    ASSERT_TRUE(IsZoomed(host));
    const RECT before = frameOf(host);
    dragDown(rebar, POINT{100, bandRect(rebar, 0).bottom}, 40);
    pumpMessages(100);
    EXPECT_TRUE(IsZoomed(host));
    const RECT after = frameOf(host);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the host keeps its place";
    EXPECT_EQ(bandChildHeight(rebar, 0), 30);
    EXPECT_EQ(rebarBandBeingSized, -1);
    EXPECT_EQ(windowSizingActive, 0);
    holdMaximised = false;
}

TEST_F(RebarInputTest, AToolBarBandDraggedBetweenRowsFollowsItsRows)
{
    TestWindow host(400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND rebar = rebarInFront(host.handle(), 50, 50, 400, 300, RBS_VARHEIGHT | RBS_BANDBORDERS);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, TBSTYLE_WRAPABLE);
    HWND toolBar = ToolBarExID(static_cast<int>(number));
    for (int i = 0; i < 8; ++i)
        ToolBarImageButtonEx(-1, L"Item", icon(0x3030C0), nullptr, nullptr, 0);
    // The toolbar itself is the band's child; its empty panel stays out of the way.
    ShowWindow(findToolBar(number)->panel, SW_HIDE);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 30), L"", 150, 10, 30, nullptr, 0);
    AddRebarGadget(toolBar, L"", 300, 10, 0, nullptr, RBBS_BREAK);
    layOut(host.handle());
    const int buttonHeight = HIWORD(SendMessageW(toolBar, TB_GETBUTTONSIZE, 0, 0));
    ASSERT_EQ(SendMessageW(toolBar, TB_GETROWS, 0, 0), 1);
    ASSERT_EQ(bandChildHeight(rebar, 1), buttonHeight);

    // Up by the gripper into the first row: narrower, two rows, a taller band
    // while the button is still down.
    RECT band = bandRect(rebar, 1);
    int heldHeight = 0;
    drag(rebar, POINT{band.left + 3, (band.top + band.bottom) / 2}, 250 - 3, 10 - (band.top + band.bottom) / 2,
         [&] {
             movePointerTo(screenPoint(rebar, 251, 10));
             heldHeight = bandChildHeight(rebar, 1);
         });
    ASSERT_EQ(SendMessageW(rebar, RB_GETROWCOUNT, 0, 0), 1) << "one row";
    ASSERT_EQ(SendMessageW(toolBar, TB_GETROWS, 0, 0), 2);
    EXPECT_EQ(heldHeight, 2 * buttonHeight);
    EXPECT_EQ(bandChildHeight(rebar, 1), 2 * buttonHeight);
    EXPECT_EQ(findToolBar(number)->rowCount, 2);

    // Down into a row of its own again: one row, its own height back.
    band = bandRect(rebar, 1);
    drag(rebar, POINT{band.left + 3, (band.top + band.bottom) / 2}, 0, 150);
    ASSERT_EQ(SendMessageW(rebar, RB_GETROWCOUNT, 0, 0), 2);
    ASSERT_EQ(SendMessageW(toolBar, TB_GETROWS, 0, 0), 1);
    EXPECT_EQ(bandChildHeight(rebar, 1), buttonHeight);
    EXPECT_EQ(rebarSizing.bandDragRebar, nullptr) << "the drag ended";
}

// The screen around a window: its frame and room beside and below it for a menu.
RECT shotArea(HWND window)
{
    RECT area = frameOf(window);
    area.right += 160;
    area.bottom += 160;
    return area;
}

void saveShot(const RECT& area, const wchar_t* name)
{
    savePng(artifactPath(name), readScreen(area, 300), area.right - area.left, area.bottom - area.top);
}

int idealWidth(HWND toolBar)
{
    SIZE size{};
    SendMessageW(toolBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size.cx;
}

// The whole set: a menu bar and two toolbars in an Office rebar with a
// sizable band below them. The host is resized, the second toolbar's gripper
// narrows the first, the sizable band's edge grows the host, and the first
// toolbar's chevron is opened by the pointer and closed by Escape.
TEST_F(RebarInputTest, DemoOfficeRebarWithMenuBarAndToolBars)
{
    TestWindow window(700, 360, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND host = window.handle();
    HWND rebar = rebarInFront(host, 60, 60, 700, 360, UISTYLE_OFFICE2007 | RBS_VARHEIGHT | RBS_BANDBORDERS);
    ASSERT_NE(rebar, nullptr);

    const INT_PTR bar = CreateMenuEx(-1, host, UISTYLE_OFFICE2007);
    ASSERT_NE(bar, 0);
    for (const wchar_t* title : {L"File", L"Edit", L"View", L"Help"}) {
        MenuTitleEx(title);
        MenuItemEx(-1, L"Item", nullptr, nullptr, nullptr, 0);
    }
    HWND barToolBar = reinterpret_cast<HWND>(MenuExID(static_cast<int>(bar)));
    HWND barPanel = GetParent(GetParent(barToolBar));
    AddRebarGadget(barPanel, L"", idealWidth(barToolBar), 40, GetMenuExBarHeight(bar), nullptr, 0);

    HWND edit = demoToolBar(host, {L"New", L"Open", L"Save", L"Cut", L"Copy", L"Paste"});
    HWND format = demoToolBar(host, {L"Bold", L"Italic", L"Find"});
    const int editBand = AddRebarGadget(findToolBar(reinterpret_cast<intptr_t>(edit))->panel, L"", idealWidth(edit), 40,
                                        ToolBarExHeight(reinterpret_cast<INT_PTR>(edit)), nullptr,
                                        RBBS_BREAK | RBBS_USECHEVRON);
    const int formatBand = AddRebarGadget(findToolBar(reinterpret_cast<intptr_t>(format))->panel, L"",
                                          idealWidth(format), 40, ToolBarExHeight(reinterpret_cast<INT_PTR>(format)),
                                          nullptr, RBBS_USECHEVRON);
    HWND search = makeChild(host, L"EDIT", WS_BORDER, 200, 24);
    SetWindowTextW(search, L"Search");
    AddRebarGadget(search, L"Find", 300, 100, 24, nullptr, RBBS_BREAK | sizableBand);
    layOut(host);
    saveShot(shotArea(host), L"rebar-demo-start");

    // The rebar follows the host's width.
    SetWindowPos(host, nullptr, 0, 0, 620, 360, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages(100);
    RECT client{};
    GetClientRect(host, &client);
    EXPECT_EQ(placeInParent(rebar).right, client.right);

    // The second toolbar's gripper, dragged left, cuts the first one off.
    const int editIndex = static_cast<int>(SendMessageW(rebar, RB_IDTOINDEX, static_cast<WPARAM>(editBand), 0));
    const int formatIndex = static_cast<int>(SendMessageW(rebar, RB_IDTOINDEX, static_cast<WPARAM>(formatBand), 0));
    const RECT editBefore = bandRect(rebar, editIndex);
    const RECT formatBox = bandRect(rebar, formatIndex);
    ASSERT_EQ(formatBox.top, editBefore.top) << "the toolbars share a row";
    drag(rebar, POINT{formatBox.left + 3, (formatBox.top + formatBox.bottom) / 2}, -150, 0);
    const RECT editAfter = bandRect(rebar, editIndex);
    EXPECT_LT(editAfter.right, editBefore.right) << "the first toolbar's band is narrower";

    // The sizable band's bottom edge grows the host.
    const int hostBefore = windowHeight(host);
    drag(rebar, POINT{200, bandRect(rebar, 3).bottom}, 0, 30);
    EXPECT_EQ(windowHeight(host), hostBefore + 30);
    saveShot(shotArea(host), L"rebar-demo");

    // The chevron at the band's right end opens the cut-off buttons; a second
    // thread takes the picture and closes the menu.
    const DWORD guiThread = GetCurrentThreadId();
    const RECT area = shotArea(host);
    std::atomic<bool> done{false}, shown{false};
    std::thread closer([&] {
        const auto inMenu = [&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(guiThread, &info) && (info.flags & GUI_INMENUMODE) != 0;
        };
        for (int i = 0; i < 500 && !inMenu() && !done; ++i)
            Sleep(10);
        if (done)
            return;
        shown = true;
        Sleep(300);
        saveShot(area, L"rebar-demo-chevron");
        postKey(rebar, WM_KEYDOWN, VK_ESCAPE);
        postKey(rebar, WM_KEYUP, VK_ESCAPE);
        for (int i = 0; i < 300 && inMenu(); ++i)
            Sleep(10);
        if (inMenu())
            PostMessageW(rebar, WM_CANCELMODE, 0, 0);
    });
    const RECT cut = bandRect(rebar, editIndex);
    clickAt(screenPoint(rebar, cut.right - 8, (cut.top + cut.bottom) / 2));
    pumpMessages(100);
    done = true;
    closer.join();
    EXPECT_TRUE(shown) << "the chevron opened a menu";
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(guiThread, &info);
    EXPECT_EQ(info.flags & GUI_INMENUMODE, 0u) << "Escape closed it";
}

}  // namespace
