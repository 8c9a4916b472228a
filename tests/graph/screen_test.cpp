// A demo graph on the screen: title, axis titles, grid, ticks, numbers,
// frame, two series with markers and name boxes, and the legend, kept as a
// screenshot.
#include "graph_fixture.h"

namespace tavlin::test {
namespace {

using GraphScreen = GraphTest;

TEST_F(GraphScreen, DemoGraphShowsGridTicksNumbersAndFrame)
{
    makeGraph(520, 440);
    ASSERT_EQ(setGraphTitle(graph, L"Demo graph", 0xFF000000, 1), 1);
    ASSERT_EQ(setGraphAxisTitles(graph, L"Time (s)", L"Level (%)", 1), 1);
    ASSERT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 1), 1);
    const GraphPoint rising[] = {{1, 10}, {4, 35}, {8, 50}, {12, 80}, {15, 90}};
    const GraphPoint falling[] = {{1, 85}, {5, 70}, {9, 40}, {13, 25}, {15, 15}};
    ASSERT_NE(addGraphLine(graph, rising, 5, 0xFF3399FF, 2, 0, L"Rising", 1, 8, 0, 1, 1, 1), nullptr);
    ASSERT_NE(addGraphLine(graph, falling, 5, 0xFFCC3333, 2, 0, L"Falling", 9, 8, 0, 1, 1, 1), nullptr);
    ASSERT_EQ(refreshGraph(graph), 1);
    UpdateWindow(window);
    RECT plot = plotRect();
    MapWindowPoints(record->containerWindow, nullptr, reinterpret_cast<POINT*>(&plot), 2);
    RECT area{};
    GetWindowRect(record->containerWindow, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<uint32_t> screen = readScreen(area);
    ASSERT_EQ(screen.size(), size_t(width) * height);
    savePng(artifactPath(L"graph-demo"), screen, width, height);
    const auto at = [&](LONG x, LONG y) { return screen[size_t(y - area.top) * width + (x - area.left)]; };
    // The grid line of x = 0 runs along the plot's left edge; the minor line of x = 1 beside it.
    const double unit = double(plot.right - plot.left) / 16;
    const LONG row = plot.top + 20;  // below the tick marks, above the first line
    int major = 0, minor = 0;
    for (LONG x = plot.left; x < plot.right; ++x) {
        major += at(x, row) == 0xCCCCCC;
        minor += at(x, row) == 0xEAEAEA;
    }
    EXPECT_GE(major, 8);
    EXPECT_GE(minor, 8);
    EXPECT_EQ(at(LONG(plot.left + unit * 1 + 0.5), row), 0xEAEAEAu);
    // The frame around the plot and dark text (numbers) below it.
    EXPECT_EQ(at(plot.left - 1, (plot.top + plot.bottom) / 2), 0x848484u);
    int dark = 0;
    for (LONG y = plot.bottom + 4; y < plot.bottom + 20; ++y)
        for (LONG x = plot.left; x < plot.right; ++x)
            dark += (at(x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 20);
}

}  // namespace
}  // namespace tavlin::test
