// Density plots: the cell colours of the integer blend, the cells and rows
// visited, the cell texts and their cache, and bad extents and values.
#include "graph_fixture.h"

#include "graph/graph_density.h"

#include <cmath>
#include <functional>
#include <vector>

namespace tavlin::test {
namespace {

constexpr uint32_t green = 0xFF00FF00, blue = 0xFF0000FF;

// The blend from green to blue by hand: weight a of 255 towards blue.
COLORREF greenToBlue(int a) { return RGB(0, 255 * (256 - a) / 256, 255 * a / 256); }

class GraphDensity : public GraphLayerTest {
protected:
    // A plot of columns x rows cells (counts, not highest indexes) over the extent.
    GraphDensityPlot* add(std::vector<double> values, int columns, int rows, double x1 = 0, double x2 = 16,
                          double y1 = 0, double y2 = 100, GraphColourFunction function = nullptr)
    {
        GraphDensityPlot* plot = addGraphDensityPlot(graph, x1, x2, y1, y2, values.data(), columns - 1, rows - 1,
                                                     green, blue, L"D", function, 1);
        EXPECT_NE(plot, nullptr);
        return plot;
    }
    // Paints one plot into a scratch buffer of the plot's size.
    DensityPaint paintAlone(GraphDensityPlot* plot, double width = 400, double height = 320)
    {
        void* bits = nullptr;
        HBITMAP bitmap = makeDibSection(int(width), int(height), 32, &bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const DensityPaint result = paintDensityPlot(*record, *plot, dc, width, height);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return result;
    }
};

TEST_F(GraphDensity, CellColoursFollowTheIntegerBlend)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<int> weights;  // expected weight towards blue of each cell
    };
    const double nan = std::nan(""), infinity = INFINITY;
    const Case cases[] = {
        {"a ramp", {0, 1, 2, 7}, {0, 36, 73, 255}},
        {"one value: the colour at the minimum", {5, 5, 5, 5}, {0, 0, 0, 0}},
        {"a NaN cell takes the colour at the minimum", {0, nan, 4, 8}, {0, 0, 128, 255}},
        {"an infinite maximum leaves no ramp", {0, 1, 2, infinity}, {0, 0, 0, 0}},
        {"no finite value at all", {nan, nan, nan, nan}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearGraph(graph, 1);
        // Four columns of one row: cells 100 x 320.
        GraphDensityPlot* plot = add(c.values, 4, 1);
        ASSERT_EQ(setGraphDensityLabels(graph, plot, 0, 1, 1), 1);
        render();
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(plotPixel(column * 100 + 50, 160), greenToBlue(c.weights[column])) << column;
            const COLORREF expected = greenToBlue(c.weights[column]);
            EXPECT_EQ(densityCellColour(*plot, c.values[column]),
                      0xFF000000u | GetGValue(expected) << 8 | GetBValue(expected))
                << column;
        }
    }
}

TEST_F(GraphDensity, EmptyOrReversedExtentsPaintWithoutFault)
{
    struct Case {
        const char* name;
        double x1, x2, y1, y2;
        bool cells;
    };
    const Case cases[] = {
        {"no width", 4, 4, 0, 100, false},
        {"no height", 0, 16, 30, 30, false},
        {"reversed across", 16, 0, 0, 100, true},
        {"reversed up", 0, 16, 100, 0, true},
        {"not finite", 0, INFINITY, 0, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearGraph(graph, 1);
        GraphDensityPlot* plot = add({1, 2, 3, 4, 5, 6}, 3, 2, c.x1, c.x2, c.y1, c.y2);
        const DensityPaint painted = paintAlone(plot);
        EXPECT_EQ(painted.cellsFilled > 0, c.cells);
        EXPECT_LE(painted.cellsFilled, 6);
        render();
        if (!c.cells) {
            EXPECT_EQ(inkIn(10, 10, 390, 310), 0);
        }
    }
}

TEST_F(GraphDensity, APlotPannedFarLeftFillsOnlyTheCellsThatReachThePlot)
{
    // 160 columns over 0..160: cells of 25 pixels, the plot 4000 pixels wide.
    GraphDensityPlot* plot = add(std::vector<double>(160, 1.0), 160, 1, 0, 160);
    for (double pan : {0.0, -2000.0, -2010.0, -3990.0, -4100.0}) {
        SCOPED_TRACE(pan);
        record->panX = pan;
        const double left = pan, cellW = 25;
        const int colStart = left < -cellW ? int(std::floor(std::fabs(left) / cellW)) : 0;
        int expected = 0;
        for (int column = colStart; column < 160; ++column) {
            const double cx = left + column * cellW;
            expected += -cellW <= cx && cx < 400;
        }
        EXPECT_EQ(paintAlone(plot).cellsFilled, expected);
    }
    EXPECT_EQ(paintAlone(plot).cellsFilled, 0);
}

TEST_F(GraphDensity, TheCellGridNeedsCellsOfMoreThanTwiceItsWidth)
{
    struct Case {
        int columns;
        bool grid;
    };
    // 400 pixels across: 200 columns give cells of 2, 160 of 2.5.
    for (const Case c : {Case{200, false}, Case{160, true}, Case{4, true}}) {
        SCOPED_TRACE(c.columns);
        clearGraph(graph, 1);
        GraphDensityPlot* plot = add(std::vector<double>(size_t(c.columns), 1.0), c.columns, 1);
        ASSERT_EQ(setGraphDensityOptions(graph, plot, 1, 1, 0xFFFF0000, 1), 1);
        EXPECT_EQ(paintAlone(plot).gridDrawn, c.grid);
    }
    // Four columns: a red line on each inner cell edge, the cells beside it untouched.
    ASSERT_EQ(setGraphDensityLabels(graph, &record->densityPlots.back(), 0, 1, 1), 1);
    render();
    EXPECT_EQ(plotPixel(100, 160), RGB(255, 0, 0));
    EXPECT_EQ(plotPixel(200, 160), RGB(255, 0, 0));
    EXPECT_EQ(plotPixel(101, 160), RGB(0, 255, 0));
    EXPECT_EQ(plotPixel(99, 160), RGB(0, 255, 0));
}

uint32_t __stdcall lightOrDark(const double* value) { return *value < 0 ? 0xFF202020 : 0xFFF0F0F0; }

TEST_F(GraphDensity, LightCellsGetBlackTextAndDarkCellsWhite)
{
    // Two cells of 200 x 320 with a value each; the value font is small and
    // its edges blend into the cell, so the text is told by its lightness.
    add({-12.5, 12.5}, 2, 1, 0, 16, 0, 100, lightOrDark);
    render();
    EXPECT_EQ(plotPixel(20, 20), RGB(0x20, 0x20, 0x20));
    EXPECT_EQ(plotPixel(220, 20), RGB(0xF0, 0xF0, 0xF0));
    const auto pixelsWhere = [&](int left, const std::function<bool(int)>& red) {
        int count = 0;
        for (int y = 145; y < 175; ++y)
            for (int x = left + 70; x < left + 130; ++x)
                count += red(GetRValue(plotPixel(x, y)));
        return count;
    };
    EXPECT_GE(pixelsWhere(0, [](int red) { return red == 255; }), 2);
    EXPECT_EQ(pixelsWhere(0, [](int red) { return red < 0x20; }), 0);
    EXPECT_GE(pixelsWhere(200, [](int red) { return red == 0; }), 2);
    EXPECT_EQ(pixelsWhere(200, [](int red) { return red > 0xF0; }), 0);
}

TEST_F(GraphDensity, CellTextsAreMadeOncePerCellWidth)
{
    // 4 x 2 cells of 100 x 160, one of them not a number.
    GraphDensityPlot* plot = add({1.5, -2, 3, std::nan(""), 5, 6, 7, 8}, 4, 2);
    const auto formatsOf = [&](double width) {
        const uint64_t before = graphWorkCounters.numberFormats;
        const DensityPaint painted = paintAlone(plot, width);
        EXPECT_EQ(painted.textsDrawn, 8);
        return graphWorkCounters.numberFormats - before;
    };
    EXPECT_EQ(formatsOf(400), 8u);
    EXPECT_EQ(formatsOf(400), 0u);  // a repaint reuses the texts
    EXPECT_EQ(formatsOf(360), 8u);  // a new cell width makes them again
    EXPECT_EQ(formatsOf(360), 0u);
    EXPECT_EQ(plot->cellTexts[1].text, L"-2");
    EXPECT_EQ(plot->cellTexts[3].text, L"NaN");
    EXPECT_EQ(plot->cellTexts[3].width, 90);
}

TEST_F(GraphDensity, CellsNarrowerThanAMinusPointZeroShowNoValues)
{
    // The sample of the demo program: 60 x 20 in a 500 x 500 graph.
    clearGraph(graph, 1);
    ASSERT_EQ(resizeGraph(graph, 0, 0, 500, 500, 1), 1);
    ASSERT_EQ(setGraphRanges(graph, 0, 20, 0, 20, 1), 1);
    std::vector<double> values;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 20; ++j)
            values.push_back(std::cos(i / 10.0) * std::sin(j / 10.0));
    GraphDensityPlot* plot = add(values, 60, 20, 0, 20, 0, 20);
    render();
    const DensityPaint painted = paintAlone(plot, record->plotWidth, record->plotHeight);
    EXPECT_EQ(painted.cellsFilled, 1200);
    EXPECT_EQ(painted.textsDrawn, 0);
}

}  // namespace
}  // namespace tavlin::test
