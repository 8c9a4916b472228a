// A demo graph on the screen: title, axis titles, grid, ticks, numbers,
// frame, every data layer, two series with markers and name boxes, and the
// legend, kept as a screenshot.
#include "graph_fixture.h"

#include "graph/graph_density.h"

#include <cstdlib>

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
    // The other layers keep to the lower part and the right, clear of the grid row read below.
    const double cells[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    GraphDensityPlot* density =
        addGraphDensityPlot(graph, 12, 16, 0, 30, cells, 3, 2, 0xFF00FF00, 0xFF0000FF, L"Density", nullptr, 1);
    ASSERT_NE(density, nullptr);
    ASSERT_EQ(setGraphDensityOptions(graph, density, 1, 1, 0xFF000000, 1), 1);
    ASSERT_NE(addGraphRange(graph, 1, 4, 45, 70, 0x64FF0000, 1, L"Range", 1), nullptr);
    const GraphPoint triangle[] = {{5, 55}, {9, 55}, {7, 75}};
    ASSERT_NE(addGraphPolyRange(graph, L"Poly", 0x6400A000, triangle, 3, 1, 2, 0, 1, 1), nullptr);
    const GraphBar bars[] = {{0, 22.5, 9, 9, 0xFFFF9900, L"Bar", 0, 0, 0, 0},
                             {0, 12, 10, 10, 0xFF9933CC, L"Two", 0, 0, 0, 0}};
    ASSERT_NE(addGraphBars(graph, bars, 2, 0, 1), nullptr);
    ASSERT_NE(addGraphRuler(graph, 40, 1, L"Limit", 0xFF008080, 1, 1, nullptr, 1), nullptr);
    ASSERT_NE(addGraphFeature(graph, L"Peak", 0xFF800080, nullptr, 3, 25, 30, 1), nullptr);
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
    // A density cell away from its value text and the series, the bar
    // colour in the bar's middle, and the range's top outline.
    const double up = double(plot.bottom - plot.top) / 100;
    EXPECT_EQ(at(LONG(plot.left + unit * 15.8), LONG(plot.bottom - up * 28)),
              densityCellColour(*density, 9) & 0xFFFFFF);
    // Below the bar's large label. The bar is an even number of pixels wide:
    // its two middle columns lie just short of the colour.
    bool barColour = false;
    for (LONG x = LONG(plot.left + unit * 8.5) + 2; x < LONG(plot.left + unit * 9.5) - 2; ++x) {
        const uint32_t c = at(x, LONG(plot.bottom - up * 2));
        barColour = barColour || ((c >> 16) >= 0xF0 && std::abs(int((c >> 8) & 0xFF) - 0x99) <= 8 && (c & 0xFF) == 0);
    }
    EXPECT_TRUE(barColour);
    EXPECT_EQ(at(LONG(plot.left + unit * 2.5), LONG(plot.bottom - up * 70) - 1), 0x7F0000u);
}

}  // namespace
}  // namespace tavlin::test
