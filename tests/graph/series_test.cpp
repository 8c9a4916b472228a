// Line series, markers and name boxes, read back from the composited buffer,
// and the name-box layout on its own.
#include "graph_fixture.h"

#include "graph/graph_series.h"

#include <vector>

namespace tavlin::test {
namespace {

class GraphSeries : public GraphLayerTest {
protected:
    GraphLineSeries* add(std::vector<GraphPoint> points, uint32_t colour, int shape, uint8_t markersOnly,
                         const wchar_t* name = L"", uint8_t nameOnPlot = 0)
    {
        return addGraphLine(graph, points.data(), int(points.size()), colour, 2, 0, name, shape, 8, markersOnly, 0,
                            nameOnPlot, 1);
    }
    static constexpr uint32_t blue = 0xFF3399FF;            // (51, 153, 255)
    static constexpr COLORREF markerBlue = RGB(17, 51, 85);  // each channel / 3
};

TEST_F(GraphSeries, MarkersOnlyLeaveNoLineBetweenThePoints)
{
    // (2, 50) and (14, 50) sit at plot (50, 160) and (350, 160).
    add({{2, 50}, {14, 50}}, blue, 1, 1);
    render();
    EXPECT_EQ(plotPixel(50, 160), markerBlue);
    EXPECT_EQ(plotPixel(350, 160), markerBlue);
    EXPECT_EQ(inkIn(70, 150, 330, 170), 0);
    clearGraph(graph, 1);
    add({{2, 50}, {14, 50}}, blue, 1, 0);
    render();
    EXPECT_EQ(plotPixel(50, 160), markerBlue);  // the marker lies over the line
    EXPECT_GT(countIn(RGB(51, 153, 255), 70, 150, 330, 170), 250);
}

TEST_F(GraphSeries, EveryShapeFromOneToElevenDrawsAndOthersDoNot)
{
    struct Case {
        int shape;
        bool drawn;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true},  {3, true},  {4, true},   {5, true}, {6, true},
                          {7, true},  {8, true}, {9, true},  {10, true}, {11, true},  {12, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        clearGraph(graph, 1);
        add({{2, 50}, {14, 50}}, blue, c.shape, 0);
        render();
        // The line itself is drawn for every shape.
        EXPECT_GT(countIn(RGB(51, 153, 255), 70, 150, 330, 170), 250);
        EXPECT_EQ(countIn(markerBlue, 44, 154, 57, 167) > 0, c.drawn);
        EXPECT_EQ(countIn(markerBlue, 30, 130, 370, 190) > 0, c.drawn);
    }
}

TEST_F(GraphSeries, ASeriesOffThePlotDrawsOnlyANameBoxThatReachesIt)
{
    // Far left of the plot, beyond the widened cull rectangle: highest point at (-75, 128).
    // Tick marks reach 8 pixels into the plot; the tests keep 10 away from its edges.
    add({{-10, 50}, {-3, 60}}, blue, 1, 0, L"S", 1);
    render();
    EXPECT_EQ(inkIn(10, 10, 390, 310), 0);
    clearGraph(graph, 1);
    add({{-10, 50}, {-3, 60}}, blue, 1, 0, L"A rather long series name to reach the plot", 1);
    int w = 0, h = 0;
    measureGraphText(GetPanelExDC(graph), L"A rather long series name to reach the plot", &w, &h,
                     record->seriesLabelFont);
    ASSERT_GT(w, 100);
    render();
    EXPECT_EQ(countIn(RGB(51, 153, 255), 0, 0, 400, 320, 3), 0);
    EXPECT_EQ(countIn(markerBlue, 0, 0, 400, 320, 3), 0);
    EXPECT_GT(inkIn(10, 126, 40, 128 + h + 6), 0);
    EXPECT_EQ(inkIn(10, 10, 390, 120), 0);
    EXPECT_EQ(inkIn(10, 128 + h + 8, 390, 310), 0);
}

TEST_F(GraphSeries, ATranslucentSeriesGivesATranslucentWhiteBox)
{
    // A large opaque marker of (85, 0, 0) lies under the box of a series of alpha 0x80
    // whose only point sits at (100, 160); the box starts 2 right of it.
    add({{4, 50}}, 0xFFFF0000, 4, 1);
    record->lineSeries.back().markerSize = 60;
    add({{4, 50}}, 0x803399FF, 0, 0, L"...", 1);
    render();
    EXPECT_EQ(plotPixel(90, 180), RGB(85, 0, 0));
    // Inside the box's straight left side, above the dots of the text.
    const COLORREF inside = plotPixel(105, 164);
    EXPECT_NEAR(GetRValue(inside), 170, 2);
    EXPECT_NEAR(GetGValue(inside), 128, 2);
    EXPECT_NEAR(GetBValue(inside), 128, 2);
}

// A box of 20 x 10 at (x, y); with the draft pad of 2 its padded size is 24 x 14.
SeriesLabelBox labelAt(float x, float y) { return SeriesLabelBox{x, y, 20, 10, L"n", 0xFF000000}; }

TEST_F(GraphSeries, OverlappingNameBoxesMoveStraightDown)
{
    struct Case {
        const char* name;
        std::vector<float> startY;
        std::vector<float> expectedY;
    };
    const Case cases[] = {
        {"apart", {0, 40}, {0, 40}},
        {"touching edges stay", {0, 14}, {0, 14}},
        {"second below the first", {0, 3}, {0, 14}},
        {"three stacked", {0, 1, 2}, {0, 14, 28}},
        {"a chain of moves", {10, 0, 5}, {10, 24, 38}},
        {"a later turn moves an earlier box", {16, 0, 2}, {28, 0, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SeriesLabelBox> boxes;
        for (float y : c.startY)
            boxes.push_back(labelAt(0, y));
        layoutSeriesLabels(boxes);
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].y, c.expectedY[i]) << i;
            EXPECT_EQ(boxes[i].x, 0) << i;
        }
    }
}

}  // namespace
}  // namespace tavlin::test
