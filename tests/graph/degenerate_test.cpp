// Far zooms, far pans and bad data: every layer paints without a fault, and
// what reaches the plot is still drawn where it belongs.
#include "graph_fixture.h"

#include <cmath>
#include <vector>

namespace tavlin::test {
namespace {

class GraphDegenerate : public GraphLayerTest {
protected:
    GraphLineSeries* addLine(std::vector<GraphPoint> points, const wchar_t* name = L"", uint8_t nameOnPlot = 0)
    {
        return addGraphLine(graph, points.data(), int(points.size()), blue, 2, 0, name, 0, 8, 0, 0, nameOnPlot, 1);
    }
    // One element of every kind over the whole default view.
    void addEveryLayer()
    {
        const std::vector<double> cells = {1, 2, 3, 4};
        ASSERT_NE(addGraphDensityPlot(graph, 0, 16, 0, 100, cells.data(), 1, 1, 0xFF00FF00, 0xFF0000FF, L"", nullptr,
                                      1),
                  nullptr);
        ASSERT_NE(addGraphRange(graph, 2, 14, 10, 90, 0x80FF0000, 1, L"Range", 1), nullptr);
        const GraphPoint corners[] = {{2, 10}, {14, 10}, {8, 90}};
        ASSERT_NE(addGraphPolyRange(graph, L"Poly", 0x8000FF00, corners, 3, 1, 2, 0, 1, 1), nullptr);
        const GraphBar bars[] = {{0, 60, 5, 5, 0xFFFFFF00, L"Bar", 0, 0, 0, 0}, {0, 40, 11, 11, 0xFF00FFFF, L"", 0, 0, 0, 0}};
        ASSERT_NE(addGraphBars(graph, bars, 2, 0, 1), nullptr);
        ASSERT_NE(addGraphRuler(graph, 8, 0, L"Ruler", 0xFF000080, 1, 0, nullptr, 1), nullptr);
        ASSERT_NE(addGraphFeature(graph, L"Feature", 0xFF800000, nullptr, 8, 50, 30, 1), nullptr);
    }
    static constexpr uint32_t blue = 0xFF3399FF;
    static constexpr COLORREF lineBlue = RGB(51, 153, 255);
};

TEST_F(GraphDegenerate, AHugeZoomKeepsTheVisiblePartOfALine)
{
    // Through the view's centre with a slope of -5 pixels a pixel at this zoom;
    // the ends lie 1.6e12 pixels off the plot.
    addLine({{0, 0}, {16, 100}});
    ASSERT_EQ(setGraphRanges(graph, 8 - 1e-9, 8 + 1e-9, 50 - 1e-9, 50 + 1e-9, 1), 1);
    render();
    EXPECT_GT(countIn(lineBlue, 195, 155, 205, 165), 0);
    EXPECT_GT(countIn(lineBlue, 214, 58, 226, 62), 0);
    EXPECT_GT(countIn(lineBlue, 174, 258, 186, 262), 0);
    EXPECT_EQ(countIn(lineBlue, 10, 10, 150, 310, 3), 0);
    EXPECT_EQ(countIn(lineBlue, 250, 10, 390, 310, 3), 0);
}

TEST_F(GraphDegenerate, APolyRangeFarOutKeepsItsVisibleEdges)
{
    // A triangle whose corners lie 1e7 units off: its first edge
    // x = 8 + (y - 50) / 2 crosses the view, the inside on its left. Corners
    // merely held within +-2^24 pixels would move that edge through the
    // plot's top-left corner.
    const GraphPoint corners[] = {{8 - 1e7, 50 - 2e7}, {8 + 1e7, 50 + 2e7}, {8 - 1e7, 50 + 2e7}};
    // 25 pixels a unit across, 20 up: the edge runs through (200, 160) and (250, 80).
    ASSERT_EQ(setGraphRanges(graph, 0, 16, 42, 58, 1), 1);
    const COLORREF green = RGB(0, 255, 0);
    addGraphPolyRange(graph, L"", 0xFF00FF00, corners, 3, 1, 0, 0, 1, 1);
    render();
    EXPECT_EQ(plotPixel(150, 160), green);
    EXPECT_EQ(plotPixel(250, 160), white);
    EXPECT_EQ(plotPixel(230, 80), green);
    EXPECT_EQ(plotPixel(270, 80), white);
    // Open and not filled: only that edge shows of its outline.
    clearGraph(graph, 1);
    addGraphPolyRange(graph, L"", 0xFF0000FF, corners, 3, 0, 2, 0, 0, 1);
    render();
    const COLORREF blue = RGB(0, 0, 255);
    EXPECT_GT(countIn(blue, 195, 155, 205, 165), 0);
    EXPECT_GT(countIn(blue, 245, 75, 255, 85), 0);
    // The edge runs from x = 100 at the bottom to 300 at the top.
    EXPECT_EQ(plotPixel(150, 160), white);
    EXPECT_EQ(countIn(blue, 10, 10, 95, 310, 3), 0);
    EXPECT_EQ(countIn(blue, 305, 10, 390, 310, 3), 0);
}

TEST_F(GraphDegenerate, EveryLayerPaintsAtFarZoomsAndPans)
{
    addEveryLayer();
    addLine({{0, 0}, {16, 100}}, L"Series", 1);
    struct Case {
        const char* name;
        double xMin, xMax, yMin, yMax, panX, panY;
    };
    const Case cases[] = {
        {"the default view", 0, 16, 0, 100, 0, 0},
        {"a huge zoom in", 8 - 1e-9, 8 + 1e-9, 50 - 1e-9, 50 + 1e-9, 0, 0},
        {"a zoom onto an edge", 2 - 1e-12, 2 + 1e-12, 10 - 1e-12, 10 + 1e-12, 0, 0},
        {"a huge zoom out", -1e300, 1e300, -1e300, 1e300, 0, 0},
        {"a far pan", 0, 16, 0, 100, 1e15, -1e15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(setGraphRanges(graph, c.xMin, c.xMax, c.yMin, c.yMax, 1), 1);
        record->panX = c.panX;
        record->panY = c.panY;
        EXPECT_EQ(refreshGraph(graph), 1);
        EXPECT_NE(plotPixel(200, 160), CLR_INVALID);
    }
    // Zoomed into the line's middle, it still shows over all the layers below it.
    ASSERT_EQ(setGraphRanges(graph, 8 - 1e-9, 8 + 1e-9, 50 - 1e-9, 50 + 1e-9, 1), 1);
    record->panX = record->panY = 0;
    render();
    EXPECT_GT(countIn(lineBlue, 195, 155, 205, 165), 0);
}

TEST_F(GraphDegenerate, BadDataPaintsWithoutAFault)
{
    const double nan = std::nan("");
    // A point that is not a number breaks the line: no ink from (1, 10) to (3, 30).
    addLine({{1, 10}, {nan, 20}, {3, 30}, {4, 40}});
    const GraphPoint none[1] = {};
    ASSERT_NE(addGraphLine(graph, none, 0, 0xFFFF0000, 2, 0, L"Empty", 1, 8, 0, 1, 1, 1), nullptr);
    ASSERT_NE(addGraphPolyRange(graph, L"No points", 0xFF00FF00, none, 0, 1, 2, 0, 1, 1), nullptr);
    ASSERT_NE(addGraphBars(graph, nullptr, 0, 0, 1), nullptr);
    const double nans[] = {nan, nan, nan, nan};
    ASSERT_NE(addGraphDensityPlot(graph, 0, 16, 0, 100, nans, 1, 1, 0xFF00FF00, 0xFF0000FF, L"", nullptr, 1),
              nullptr);
    const GraphPoint distant[] = {{INFINITY, 50}, {8, nan}, {1e300, -1e300}};
    ASSERT_NE(addGraphPolyRange(graph, L"Far", 0xFF0000FF, distant, 3, 1, 2, 0, 1, 1), nullptr);
    ASSERT_NE(addGraphFeature(graph, L"Nowhere", 0xFF000000, nullptr, nan, INFINITY, nan, 1), nullptr);
    ASSERT_NE(addGraphRuler(graph, nan, 0, L"", 0xFF000000, 1, 0, nullptr, 1), nullptr);
    render();
    // The NaN density is all the colour at the minimum; the line's good segment shows.
    EXPECT_EQ(plotPixel(20, 30), RGB(0, 255, 0));
    EXPECT_EQ(plotPixel(87, 208), lineBlue);
    EXPECT_NE(plotPixel(50, 256), lineBlue);
    // The empty series's name box sits at the plot's top-left.
    EXPECT_GT(countIn(RGB(127, 0, 0), 0, 0, 60, 30), 5);
}

}  // namespace
}  // namespace tavlin::test
