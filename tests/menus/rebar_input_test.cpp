// Rebar band edges dragged with the pointer: the host grows with a last-row
// band, and two sizable bands share their edge.
#include "toolbar_fixture.h"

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

// Drags from a point of the rebar's client area down by dy.
void dragDown(HWND rebar, POINT from, int dy)
{
    POINT start = from;
    ClientToScreen(rebar, &start);
    movePointerTo(start);
    pressLeftButton(true);
    for (int step = 1; step <= 3; ++step)
        movePointerTo(POINT{start.x, start.y + dy * step / 3});
    pressLeftButton(false);
    pumpMessages(50);
}

class RebarInputTest : public ToolBarTest {};

TEST_F(RebarInputTest, ALastRowBandsBottomEdgeGrowsTheHost)
{
    TestWindow host(500, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(host.handle(), HWND_TOP, 50, 50, 500, 300, SWP_SHOWWINDOW);
    SetForegroundWindow(host.handle());
    const INT_PTR number = CreateRebar(-1, host.handle(), nullptr, 0, 0);
    HWND rebar = RebarID(static_cast<int>(number));
    HWND child = makeChild(host.handle(), L"STATIC", 0, 200, 30);
    AddRebarGadget(child, L"", 200, 10, 30, nullptr, sizableBand);
    SetWindowPos(host.handle(), nullptr, 0, 0, 500, 301, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages(50);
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
    SetWindowPos(host.handle(), HWND_TOP, 50, 50, 500, 400, SWP_SHOWWINDOW);
    SetForegroundWindow(host.handle());
    // Rows of their own heights: without RBS_VARHEIGHT every row is as tall as the tallest.
    const INT_PTR number = CreateRebar(-1, host.handle(), nullptr, RBS_VARHEIGHT, 0);
    HWND rebar = RebarID(static_cast<int>(number));
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 40), L"", 200, 10, 40, nullptr, sizableBand);
    AddRebarGadget(makeChild(host.handle(), L"STATIC", 0, 200, 40), L"", 200, 10, 40, nullptr,
                   sizableBand | RBBS_BREAK);
    SetWindowPos(host.handle(), nullptr, 0, 0, 500, 401, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages(50);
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

}  // namespace
