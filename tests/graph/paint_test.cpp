// The plot's background and grid, the container's ticks, numbers and frame,
// and the pan conversion, read back from the composited buffer.
#include "graph_fixture.h"

#include <cmath>
#include <vector>

namespace tavlin::test {
namespace {

// A 520 x 440 container: the plot is 400 x 320 at (60, 60). With the default
// spacing of 40, 0..16 gets ticks 0, 2, ..., 16 (25 pixels a unit) and 0..100
// ticks 0, 10, ..., 100 (3.2 pixels a unit).
class GraphPaint : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        makeGraph(520, 440);
    }
    void showRanges(double xMin, double xMax, double yMin, double yMax)
    {
        ASSERT_EQ(setGraphRanges(graph, xMin, xMax, yMin, yMax, 0), 1);
    }
    // Pixels of the plot's row y from x0 to x1 (excluded).
    std::vector<COLORREF> plotRow(int y, int x0, int x1) const
    {
        std::vector<COLORREF> row;
        for (int x = x0; x < x1; ++x)
            row.push_back(plotPixel(x, y));
        return row;
    }
    // Pixels of a colour in the plot, away from the tick marks along its edges.
    int countInPlot(COLORREF colour) const
    {
        int count = 0;
        for (int y = 10; y < 310; y += 3)
            for (int x = 10; x < 390; ++x)
                count += plotPixel(x, y) == colour;
        return count;
    }
    static constexpr int plotSamples = 380 * 100;
    // Pixels of a container rectangle that differ from the page behind the graph.
    int inkIn(int left, int top, int right, int bottom) const
    {
        const COLORREF page = pixel(2, 2);
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += pixel(x, y) != page;
        return count;
    }
};

TEST_F(GraphPaint, InvalidRangesShowWhiteAndTheFrameOnly)
{
    render();
    EXPECT_EQ(countInPlot(white), plotSamples);
    // The frame lies just outside the plot; nothing is drawn below or left of it.
    EXPECT_EQ(pixel(59, 200), RGB(0x84, 0x84, 0x84));
    EXPECT_EQ(pixel(460, 200), RGB(0x84, 0x84, 0x84));
    EXPECT_EQ(pixel(200, 380), RGB(0x84, 0x84, 0x84));
    EXPECT_EQ(inkIn(0, 384, 520, 440), 0);
    EXPECT_EQ(inkIn(0, 0, 56, 440), 0);

    // Ranges set behind the setter's back, infinite or NaN, count as invalid too.
    showRanges(0, 16, 0, 100);
    for (double bad : {INFINITY, NAN}) {
        record->xMax = bad;
        render();
        EXPECT_EQ(countInPlot(white), plotSamples) << bad;
        EXPECT_EQ(inkIn(0, 384, 520, 440), 0) << bad;
    }
}

TEST_F(GraphPaint, GridLinesSitAtTheParsedTicks)
{
    showRanges(0, 16, 0, 100);
    EXPECT_EQ(record->xTickDistance, 50);
    EXPECT_EQ(record->yTickDistance, 32);
    EXPECT_EQ(record->plotWidth, 400);
    EXPECT_EQ(record->plotHeight, 320);
    // Row 10 crosses no horizontal line: major lines every 50 pixels, minor between, width 1 exactly.
    for (int tick = 0; tick < 8; ++tick) {
        const int major = 50 * tick, minor = 50 * tick + 25;
        SCOPED_TRACE(tick);
        EXPECT_EQ(plotPixel(major, 10), majorGrey);
        EXPECT_EQ(plotPixel(minor, 10), minorGrey);
        EXPECT_EQ(plotPixel(major + 1, 10), white);
        EXPECT_EQ(plotPixel(minor - 1, 10), white);
        EXPECT_EQ(plotPixel(minor + 1, 10), white);
    }
    // Column 10: horizontal major lines at 320 - 32k, minor ones 16 above them.
    for (int tick = 1; tick < 10; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_EQ(plotPixel(10, 320 - 32 * tick), majorGrey);
        EXPECT_EQ(plotPixel(10, 320 - 32 * tick + 16), minorGrey);
        EXPECT_EQ(plotPixel(10, 320 - 32 * tick + 1), white);
    }
    // Width 2 is centred on the tick: pixels 99 and 100 for the tick at 100.
    setGraphGrid(graph, 1, 0xFFCCCCCC, 2, 1, 0xFFEAEAEA, 1, 0, 0xFF000000, 1, 0);
    EXPECT_EQ(plotPixel(98, 10), white);
    EXPECT_EQ(plotPixel(99, 10), majorGrey);
    EXPECT_EQ(plotPixel(100, 10), majorGrey);
    EXPECT_EQ(plotPixel(101, 10), white);
    // The minor grid is never drawn without the major grid.
    setGraphGrid(graph, 0, 0xFFCCCCCC, 1, 1, 0xFFEAEAEA, 1, 0, 0xFF000000, 1, 0);
    EXPECT_EQ(countInPlot(white), plotSamples);
}

TEST_F(GraphPaint, TheHighPresetScalesMarginsTicksAndGrid)
{
    ASSERT_EQ(setGraphQuality(2), 0);
    ASSERT_EQ(resizeGraph(graph, 0, 0, 1600, 1400, 1), 1);
    showRanges(0, 16, 0, 100);
    // The margin is 188 and the spacing 125: the same ticks on a plot of 1224 x 1024.
    const RECT plot = plotRect();
    EXPECT_EQ(plot.left, 188);
    EXPECT_EQ(plot.right - plot.left, 1224);
    EXPECT_EQ(record->xTickDistance, 153);
    EXPECT_EQ(record->lastXTick, 18);
    // Grid lines 3 wide, centred: the tick at 2 covers 152 to 154.
    EXPECT_EQ(plotPixel(151, 130), white);
    EXPECT_EQ(plotPixel(152, 130), majorGrey);
    EXPECT_EQ(plotPixel(154, 130), majorGrey);
    EXPECT_EQ(plotPixel(155, 130), white);
    // Tick marks 25 long and 6 wide from the top edge: the tick at 2 starts at 188 + 153 - 3.
    EXPECT_EQ(pixel(188 + 150, 188 + 24), RGB(0, 0, 0));
    EXPECT_EQ(pixel(188 + 155, 188), RGB(0, 0, 0));
    EXPECT_NE(pixel(188 + 156, 188), RGB(0, 0, 0));
    EXPECT_NE(pixel(188 + 150, 188 + 26), RGB(0, 0, 0));
}

TEST_F(GraphPaint, OriginLinesPassThroughZeroButNotOnAnEdge)
{
    setGraphGrid(graph, 0, 0, 1, 0, 0, 1, 1, 0xFF000000, 1, 1);
    showRanges(0, 16, 0, 100);
    EXPECT_EQ(countInPlot(RGB(0, 0, 0)), 0);  // zero lies on both edges
    showRanges(-8, 8, -50, 50);
    int vertical = 0, horizontal = 0;
    for (int i = 0; i < 320; ++i)
        vertical += plotPixel(200, i) == RGB(0, 0, 0);
    for (int i = 0; i < 400; ++i)
        horizontal += plotPixel(i, 160) == RGB(0, 0, 0);
    // Dotted lines: some pixels dark, not all.
    EXPECT_GT(vertical, 40);
    EXPECT_LT(vertical, 320);
    EXPECT_GT(horizontal, 50);
    EXPECT_LT(horizontal, 400);
    EXPECT_EQ(plotPixel(150, 100), white);
}

TEST_F(GraphPaint, ZoomBoxLooksTheSameFromEitherCorner)
{
    showRanges(0, 16, 0, 100);
    const auto capture = [&]() {
        render();
        std::vector<COLORREF> pixels;
        for (int y = 60; y < 180; ++y)
            for (int x = 80; x < 230; ++x)
                pixels.push_back(plotPixel(x, y));
        return pixels;
    };
    const std::vector<COLORREF> none = capture();
    record->zoomBoxShown = 1;
    record->zoomBoxStartX = 100;
    record->zoomBoxStartY = 80;
    record->zoomBoxEndX = 200;
    record->zoomBoxEndY = 160;
    const std::vector<COLORREF> downRight = capture();
    std::swap(record->zoomBoxStartX, record->zoomBoxEndX);
    std::swap(record->zoomBoxStartY, record->zoomBoxEndY);
    const std::vector<COLORREF> upLeft = capture();
    EXPECT_EQ(downRight, upLeft);
    EXPECT_NE(downRight, none);
    // The fill is a translucent blue over the plot's white.
    const COLORREF inside = plotPixel(140, 110);
    EXPECT_LT(GetRValue(inside), 255);
    EXPECT_EQ(GetBValue(inside), 255);
}

TEST_F(GraphPaint, AxisNumbersAreCentredUnderTheirTicks)
{
    showRanges(0, 16, 0, 100);
    HDC dc = GetDC(record->containerWindow);
    int width = 0, height = 0;
    measureGraphText(dc, L"8", &width, &height, record->axisNumberFont);
    ReleaseDC(record->containerWindow, dc);
    ASSERT_GT(width, 0);
    // The tick at 8 is 2 pixels wide at 60 + 200 - 1; its number starts 6 below the plot.
    const COLORREF page = pixel(2, 2);
    int left = 10000, right = -1;
    for (int y = 380 + 6; y < 380 + 6 + height; ++y)
        for (int x = 235; x < 285; ++x)
            if (pixel(x, y) != page) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right + 1) / 2.0, 260, 2.0);
    EXPECT_LE(right - left + 1, width + 1);
    // Tick marks on the top edge, inside the plot: 8 long, 2 wide.
    EXPECT_EQ(pixel(259, 60), RGB(0, 0, 0));
    EXPECT_EQ(pixel(260, 67), RGB(0, 0, 0));
    EXPECT_NE(pixel(260, 69), RGB(0, 0, 0));
    // Y numbers lie left of the plot, right-aligned 6 pixels from it.
    EXPECT_GT(inkIn(20, 60, 54, 380), 0);
    EXPECT_EQ(inkIn(54, 70, 57, 370), 0);
}

TEST_F(GraphPaint, PansTurnIntoWholeTickSteps)
{
    showRanges(0, 16, 0, 100);
    ASSERT_EQ(record->xTickDistance, 50);
    // Exactly one tick distance is not converted.
    ASSERT_EQ(scrollGraph(graph, 50, 0, 0), 1);
    EXPECT_EQ(record->xMin, 0);
    EXPECT_EQ(record->panX, 50);
    // 2.5 distances: two steps of 2 down, half a distance left.
    ASSERT_EQ(scrollGraph(graph, 75, 0, 0), 1);
    EXPECT_EQ(record->xMin, -4);
    EXPECT_EQ(record->xMax, 12);
    EXPECT_EQ(record->panX, 25);
    // Dragging down moves the Y range up, by the step near its top.
    ASSERT_EQ(scrollGraph(graph, 0, 32 * 2.5, 0), 1);
    EXPECT_EQ(record->yMin, 20);
    EXPECT_EQ(record->yMax, 120);
    EXPECT_EQ(record->panY, 16);
    ASSERT_EQ(scrollGraph(graph, -25 - 50 * 3, -16 - 32 * 3, 0), 1);
    EXPECT_EQ(record->xMin, 0);
    EXPECT_EQ(record->yMin, 0);
    EXPECT_EQ(record->panX, -50);
    EXPECT_EQ(record->panY, -32);
    // The grid moves with the remaining offset: the major line at 0 sits 50 pixels left of its place.
    EXPECT_EQ(plotPixel(50 * 2 - 50, 10), majorGrey);

    // A huge pan returns at once and leaves less than a distance.
    ASSERT_EQ(scrollGraph(graph, 1e300, -1e300, 0), 1);
    EXPECT_GT(record->panX, 0);
    EXPECT_LE(record->panX, 50);
    EXPECT_LT(record->panY, 0);
    EXPECT_GE(record->panY, -32);
    EXPECT_TRUE(std::isfinite(record->xMin));
    render();
}

}  // namespace
}  // namespace tavlin::test
