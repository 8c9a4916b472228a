// The adders and setters: defaults, copies, the density plot's order and
// extremes, and bad input that must add or change nothing.
#include "graph_fixture.h"

#include <cmath>
#include <limits>

namespace tavlin::test {
namespace {

// Drives the adders and setters of a 400 x 300 graph and inspects its record directly instead of
// its pixels. An adder returns a pointer to the element now held in the record's list, or null
// when it refuses; the setters that take a graph answer 1 or 0. Refused calls are followed by
// checks that the lists or fields did not change. Each test gets its own graph from SetUp, but the
// quality preset is global, and the last test expects it to be 1 at the start.
class GraphData : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        makeGraph(400, 300);
    }
};

TEST_F(GraphData, AddersStoreDefaultsAndCopies)
{
    GraphPoint points[] = {{0, 1}, {2, 3}, {4, 5}};
    // The zeros given for line width and marker size stand for the defaults 2 and 8; a positive
    // width, such as the 5 further down, is kept.
    GraphLineSeries* series = addGraphLine(graph, points, 3, 0xFF3399FF, 0, 0, L"Series", 1, 0, 0, 0, 0, 1);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->lineWidth, 2);
    EXPECT_EQ(series->markerSize, 8);
    points[1].y = 99;  // the series keeps its copy
    ASSERT_EQ(series->points.size(), 3u);
    EXPECT_EQ(series->points[1].y, 3);
    EXPECT_EQ(series->name, L"Series");
    EXPECT_EQ(addGraphLine(graph, points, 3, 0, 5, 1, nullptr, 0, 3, 1, 1, 1, 1)->lineWidth, 5);

    // Widths below 1 become 1, shown with -3 and 0, and a null font picks the ruler default.
    GraphRuler* ruler = addGraphRuler(graph, 4.5, 1, L"Limit", 0xFFFF0000, -3, 1, nullptr, 1);
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->width, 1);
    EXPECT_EQ(ruler->font, defaultRulerFont);
    EXPECT_EQ(addGraphRuler(graph, 1, 0, L"", 0, 0, 0, nullptr, 1)->width, 1);
    EXPECT_EQ(addGraphRuler(graph, 1, 0, L"", 0, 7, 0, defaultTitleFont, 1)->font, defaultTitleFont);

    GraphFeature* feature = addGraphFeature(graph, L"Peak", 0xFF000000, nullptr, 1.5f, 2.5f, 45, 1);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->font, defaultGraphFont);
    EXPECT_EQ(feature->angle, 45);

    GraphPolyRange* poly = addGraphPolyRange(graph, L"Area", 0x80FF0000, points, 3, 1, 2, 0, 1, 1);
    ASSERT_NE(poly, nullptr);
    // The size is one more than the count given, so a loop over the vector must stop one early or
    // it takes (0, 0) for a vertex. Bar sets have the same spare slot; line series do not.
    ASSERT_EQ(poly->points.size(), 4u);  // one slot more, left at (0, 0)
    EXPECT_EQ(poly->points[3].x, 0);
    EXPECT_EQ(poly->points[3].y, 0);

    const wchar_t* label = L"Bar one";
    GraphBar bars[2] = {{0, 5, 1, 1, 0xFF00FF00, label, 0, 0, 0, 0}, {0, 3, 2, 2, 0xFF0000FF, nullptr, 0, 0, 0, 0}};
    GraphBarSet* set = addGraphBars(graph, bars, 2, 0, 1);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->bars.size(), 3u);
    // Compares the pointers, not the text, to show that the caller's string is not kept; a null
    // label turns into an empty one.
    EXPECT_NE(set->bars[0].label, label);  // the label is copied
    EXPECT_STREQ(set->bars[0].label, L"Bar one");
    EXPECT_STREQ(set->bars[1].label, L"");
    EXPECT_EQ(set->bars[1].endValue, 3);

    GraphRange* range = addGraphRange(graph, 1, 2, 3, 4, 0x40000000, 1, L"Band", 1);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->label, L"Band");
    // Each list keeps its adding order.
    EXPECT_EQ(&record->lineSeries.front(), series);
    EXPECT_EQ(record->rulers.size(), 3u);
    EXPECT_EQ(&record->rulers.front(), ruler);

    // Count 0 gives an empty element.
    GraphLineSeries* empty = addGraphLine(graph, nullptr, 0, 0, 0, 0, L"", 0, 0, 0, 0, 0, 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->points.empty());
    // The spare slot stays even without points, and null is accepted here because the count is 0.
    EXPECT_EQ(addGraphPolyRange(graph, L"", 0, nullptr, 0, 0, 1, 0, 0, 1)->points.size(), 1u);
    EXPECT_EQ(addGraphBars(graph, nullptr, 0, 1, 1)->bars.size(), 1u);

    // The element pointers obtained above are invalid from here on.
    EXPECT_EQ(clearGraph(graph, 1), 1);
    EXPECT_TRUE(record->lineSeries.empty());
    EXPECT_TRUE(record->rulers.empty());
    EXPECT_TRUE(record->barSets.empty());
    EXPECT_TRUE(record->polyRanges.empty());
    EXPECT_TRUE(record->features.empty());
    EXPECT_TRUE(record->ranges.empty());
}

TEST_F(GraphData, BadCountsAddNothing)
{
    const GraphPoint points[] = {{0, 1}};
    const double values[] = {1, 2, 3, 4};
    const GraphBar bar{};
    EXPECT_EQ(addGraphLine(graph, points, -1, 0, 0, 0, L"", 0, 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(addGraphLine(graph, nullptr, 3, 0, 0, 0, L"", 0, 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(addGraphPolyRange(graph, L"", 0, points, -5, 0, 1, 0, 0, 1), nullptr);
    EXPECT_EQ(addGraphPolyRange(graph, L"", 0, nullptr, 2, 0, 1, 0, 0, 1), nullptr);
    EXPECT_EQ(addGraphBars(graph, &bar, -1, 0, 1), nullptr);
    EXPECT_EQ(addGraphBars(graph, nullptr, 1, 0, 1), nullptr);
    EXPECT_EQ(addGraphDensityPlot(graph, 0, 1, 0, 1, values, -1, 1, 0, 0, L"", nullptr, 1), nullptr);
    EXPECT_EQ(addGraphDensityPlot(graph, 0, 1, 0, 1, values, 1, -1, 0, 0, L"", nullptr, 1), nullptr);
    // The column and row arguments are last indexes, so 0 and 0 still ask for one value, which
    // null cannot supply.
    EXPECT_EQ(addGraphDensityPlot(graph, 0, 1, 0, 1, nullptr, 0, 0, 0, 0, L"", nullptr, 1), nullptr);
    // (C + 1)(R + 1) beyond what memory can hold, and a product that wraps 32 bits.
    EXPECT_EQ(addGraphDensityPlot(graph, 0, 1, 0, 1, values, 0xFFFF, 0xFFFF, 0, 0, L"", nullptr, 1), nullptr);
    // 0xFFFF gives 65536 * 65536 = 2^32 cells, which is 0 in 32 bits, and 0x7FFFFFFF + 1 already
    // overflows an int. The size has to be computed in a wider type and refused before reading, as
    // only four values exist here.
    EXPECT_EQ(addGraphDensityPlot(graph, 0, 1, 0, 1, values, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, L"", nullptr, 1), nullptr);
    EXPECT_TRUE(record->lineSeries.empty());
    EXPECT_TRUE(record->polyRanges.empty());
    EXPECT_TRUE(record->barSets.empty());
    EXPECT_TRUE(record->densityPlots.empty());
    // No graph: nothing at all.
    EXPECT_EQ(addGraphLine(0, points, 1, 0, 0, 0, L"", 0, 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(addGraphRuler(0, 1, 0, L"", 0, 1, 0, nullptr, 1), nullptr);
    EXPECT_EQ(setGraphTitle(0, L"x", 0, 1), 0);
}

TEST_F(GraphData, DensityPlotsReadColumnByColumnAndSkipNaN)
{
    // C = 1, R = 2: column 0 rows 0 to 2, then column 1 rows 0 to 2.
    const double values[] = {1, 2, 3, 4, 5, 6};
    GraphDensityPlot* plot = addGraphDensityPlot(graph, 0, 10, 0, 5, values, 1, 2, 0xFF000000, 0xFFFFFFFF, L"Heat",
                                                 nullptr, 1);
    ASSERT_NE(plot, nullptr);
    // value(c, r) matches values[c * (R + 1) + r], so value(1, 0) is values[3] = 4; read row by
    // row it would be 2.
    EXPECT_EQ(plot->value(0, 0), 1);
    EXPECT_EQ(plot->value(0, 2), 3);
    EXPECT_EQ(plot->value(1, 0), 4);
    EXPECT_EQ(plot->value(1, 2), 6);
    EXPECT_EQ(plot->cellTexts.size(), 6u);
    EXPECT_EQ(plot->minimum, 1);
    EXPECT_EQ(plot->maximum, 6);
    EXPECT_EQ(plot->valuesShown, 1);
    EXPECT_EQ(plot->tooltipValues, 1);
    EXPECT_EQ(plot->cellGridShown, 0);
    EXPECT_EQ(plot->cellGridWidth, 1);
    EXPECT_EQ(plot->cellGridColour, 0xFF000000u);
    EXPECT_EQ(plot->valueFont, defaultDensityValueFont);

    struct Case {
        double values[3];
        double minimum, maximum;
    };
    // Comparisons with NaN are false, so a scan that began with the first value would never leave
    // a leading NaN; the NaN is therefore tried in each position. Infinities do count as values.
    const Case cases[] = {
        {{NAN, 5, 1}, 1, 5},
        {{5, NAN, 1}, 1, 5},
        {{5, 1, NAN}, 1, 5},
        {{-INFINITY, 2, INFINITY}, -INFINITY, INFINITY},
    };
    for (const Case& c : cases) {
        GraphDensityPlot* three = addGraphDensityPlot(graph, 0, 1, 0, 1, c.values, 0, 2, 0, 0, L"", nullptr, 1);
        ASSERT_NE(three, nullptr);
        EXPECT_EQ(three->minimum, c.minimum);
        EXPECT_EQ(three->maximum, c.maximum);
    }
    const double nan[] = {NAN};
    GraphDensityPlot* none = addGraphDensityPlot(graph, 0, 1, 0, 1, nan, 0, 0, 0, 0, L"", nullptr, 1);
    // With no usable value the extremes stay crossed, minimum above maximum, and code that scales
    // by them must expect that.
    EXPECT_EQ(none->minimum, INFINITY);
    EXPECT_EQ(none->maximum, -INFINITY);

    EXPECT_EQ(setGraphDensityOptions(graph, plot, 1, 3, 0xFF112233, 1), 1);
    EXPECT_EQ(plot->cellGridShown, 1);
    EXPECT_EQ(plot->cellGridWidth, 3);
    EXPECT_EQ(setGraphDensityLabels(graph, plot, 0, 0, 1), 1);
    EXPECT_EQ(plot->valuesShown, 0);
    // A plot of another graph, or none, is not this graph's.
    const INT_PTR other = createGraph(window, -1, 0, 0, 200, 200);
    GraphDensityPlot* foreign = addGraphDensityPlot(other, 0, 1, 0, 1, values, 0, 0, 0, 0, L"", nullptr, 1);
    ASSERT_NE(foreign, nullptr);
    // A plot is accepted only together with the graph that holds it, so a valid pointer from
    // another graph answers 0 and its plot stays unchanged.
    EXPECT_EQ(setGraphDensityOptions(graph, foreign, 1, 1, 0, 1), 0);
    EXPECT_EQ(setGraphDensityLabels(graph, nullptr, 1, 1, 1), 0);
    EXPECT_EQ(foreign->cellGridShown, 0);
}

TEST_F(GraphData, RangesMustBeFiniteAndIncreasing)
{
    ASSERT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 1), 1);
    EXPECT_EQ(record->defaultXMax, 16);
    EXPECT_EQ(record->yMax, 100);
    // A mark to show that a refused call leaves the pan alone; an accepted one resets it to 0, as
    // checked after the loop.
    record->panX = 7;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double xMin, xMax, yMin, yMax;
    };
    // A test for min >= max would let NaN through, because it is false for NaN. Infinities can
    // pass even a correct order test, so finiteness matters as well.
    const Case bad[] = {{5, 5, 0, 1}, {0, 1, 3, 3}, {2, 1, 0, 1},  {NAN, 1, 0, 1},
                        {0, NAN, 0, 1}, {0, inf, 0, 1}, {-inf, 0, 0, 1}, {0, 1, 0, inf}};
    for (const Case& c : bad) {
        EXPECT_EQ(setGraphRanges(graph, c.xMin, c.xMax, c.yMin, c.yMax, 0), 0);
        EXPECT_EQ(record->xMin, 0);
        EXPECT_EQ(record->xMax, 16);
        EXPECT_EQ(record->yMin, 0);
        EXPECT_EQ(record->yMax, 100);
        EXPECT_EQ(record->panX, 7);
    }
    EXPECT_EQ(setGraphRanges(graph, -1, 1, -2, 2, 1), 1);
    EXPECT_EQ(record->panX, 0);

    EXPECT_EQ(scrollGraph(graph, 2.5, -1, 1), 1);
    EXPECT_EQ(record->panX, 2.5);
    EXPECT_EQ(record->panY, -1);
    EXPECT_EQ(scrollGraph(graph, NAN, 0, 1), 0);
    // Neither offset is stored unless both are finite: the valid 0 for x is not taken when y is
    // infinite.
    EXPECT_EQ(scrollGraph(graph, 0, inf, 1), 0);
    EXPECT_EQ(record->panX, 2.5);
}

TEST_F(GraphData, SettersAndTheQualityPreset)
{
    EXPECT_EQ(setGraphTitle(graph, L"Title", 0xFF102030, 1), 1);
    EXPECT_EQ(record->title, L"Title");
    EXPECT_EQ(setGraphAxisTitles(graph, L"X", nullptr, 1), 1);
    EXPECT_EQ(record->yAxisTitle, L"");
    EXPECT_EQ(setGraphMargins(graph, 30, 4, 8, 1), 1);
    EXPECT_EQ(record->axisTitlePadding, 8);
    EXPECT_EQ(setGraphTicks(graph, 5, 1, 25, 1), 1);
    EXPECT_EQ(record->minTickSpacing, 25.0);
    EXPECT_EQ(setGraphGrid(graph, 0, 1, 2, 1, 3, 4, 1, 5, 6, 1), 1);
    EXPECT_EQ(record->majorGridShown, 0);
    EXPECT_EQ(record->originLineWidth, 6);
    EXPECT_EQ(setGraphTickMarksShown(graph, 0, 1), 1);
    EXPECT_EQ(setGraphFrame(graph, 3, 0xFF00FF00, 1), 1);
    EXPECT_EQ(setGraphTickColour(graph, 0xFF0000FF, 1), 1);
    EXPECT_EQ(setGraphAxisTitleColour(graph, 0xFF0000FE, 1), 1);
    EXPECT_EQ(setGraphAxisNumberColour(graph, 0xFF0000FD, 1), 1);
    EXPECT_EQ(record->axisNumberColour, 0xFF0000FDu);
    // A font setter whose font cannot be made keeps the old font.
    GraphFont* before = record->titleFont;
    // Number 0 names no graph, so the call answers 0 and the record of this graph is not touched.
    EXPECT_EQ(setGraphTitleFont(0, L"Arial", 10, 0, 1), 0);
    EXPECT_EQ(record->titleFont, before);

    // Only the presets 1 to 3 are taken; the empty 0 and 4 and those past the table are not.
    for (int index : {0, 4, 5, -1, 1000}) {
        // The answer is 0 for an accepted preset as well, so currentGraphQuality has to show
        // whether it was taken.
        EXPECT_EQ(setGraphQuality(index), 0);
        EXPECT_EQ(currentGraphQuality, 1) << index;
    }
    EXPECT_EQ(setGraphQuality(3), 0);
    EXPECT_EQ(currentGraphQuality, 3);
    EXPECT_EQ(scaledSize(60), 375);  // 6.2475 x 60 = 374.85
    EXPECT_EQ(setGraphQuality(2), 0);
    EXPECT_EQ(scaledSize(60), 188);  // 187.5 rounds to even
    EXPECT_EQ(setGraphQuality(1), 0);

    // The preset's page bounds every panel's maximum tracking size.
    MINMAXINFO info{};
    // The 800 is raised to 6906 pixels, while the 5000 comes back as it was.
    info.ptMaxTrackSize = {800, 5000};
    setGraphQuality(3);
    SendMessageW(PanelExID(reinterpret_cast<INT_PTR>(record->plotWindow), 0), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, 6906);
    EXPECT_EQ(info.ptMaxTrackSize.y, 5000);

    EXPECT_EQ(resizeGraph(graph, 5, 6, 300, 250, 1), 1);
    RECT moved{};
    GetWindowRect(record->containerWindow, &moved);
    // GetWindowRect answers in screen coordinates, while resizeGraph takes a position relative to
    // the parent's client area. The RECT is passed as two points, its opposite corners.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&moved), 2);
    EXPECT_EQ(moved.left, 5);
    EXPECT_EQ(moved.bottom - moved.top, 250);
}

}  // namespace
}  // namespace tavlin::test
