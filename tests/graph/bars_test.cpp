// Bar sets: the extents of point bars, the rectangles the paint writes, the
// shading, and where the value texts go and how they shorten.
#include "graph_fixture.h"

#include "graph/graph_bars.h"

#include <string>
#include <vector>

namespace tavlin::test {
namespace {

// Checks bar sets from geometry to pixels: barExtent and shortenBarValue are called directly,
// while the other tests add a set, render, and then read either the rectangles the paint stored in
// each bar or the pixels of the buffer. The helpers build a bar whose two positions are equal, so
// that its width comes from its neighbours, or one with both edges given. Under the fixture's
// starting ranges an x unit is 25 pixels and a y unit 3.2, with y = 0 at pixel 320.
GraphBar pointBar(double at, double base, double end, uint32_t colour = 0xFF3399FF, const wchar_t* label = L"")
{
    return GraphBar{base, end, at, at, colour, label, 0, 0, 0, 0};
}

GraphBar spanBar(double from, double to, double base, double end, uint32_t colour = 0xFF3399FF,
                 const wchar_t* label = L"")
{
    return GraphBar{base, end, from, to, colour, label, 0, 0, 0, 0};
}

class GraphBars : public GraphLayerTest {
protected:
    GraphBarSet* add(std::vector<GraphBar> bars, uint8_t orientation = 0)
    {
        // The graph copies the bars, so the vector may go when this returns. The pointer belongs
        // to the graph and ends with clearGraph.
        GraphBarSet* set = addGraphBars(graph, bars.data(), int(bars.size()), orientation, 1);
        EXPECT_NE(set, nullptr);
        return set;
    }
    int valueHeight(const wchar_t* text, int* width = nullptr) const
    {
        int w = 0, h = 0;
        measureGraphText(GetPanelExDC(graph), text, &w, &h, record->barValueFont);
        if (width)
            *width = w;
        return h;
    }
    static constexpr COLORREF black = RGB(0, 0, 0);
};

TEST_F(GraphBars, PointBarsReachHalfwayToTheirNeighbours)
{
    struct Case {
        const char* name;
        std::vector<GraphBar> bars;
        std::vector<std::pair<double, double>> extents;
    };
    // An edge between two point bars lies midway, and an end bar mirrors its one inner gap: at 0,
    // 1 and 5, the last bar starts at (1 + 5) / 2 = 3 and so ends at 5 + 2 = 7. A neighbour with
    // its own edges is met at its edge, here 4.2, not at a midpoint.
    const Case cases[] = {
        {"six in a row, the ends as wide as the rest",
         {pointBar(1, 0, 1), pointBar(2, 0, 1), pointBar(3, 0, 1), pointBar(4, 0, 1), pointBar(5, 0, 1),
          pointBar(6, 0, 1)},
         {{0.5, 1.5}, {1.5, 2.5}, {2.5, 3.5}, {3.5, 4.5}, {4.5, 5.5}, {5.5, 6.5}}},
        {"a lone bar is two wide", {pointBar(3, 0, 1)}, {{2, 4}}},
        {"an explicit neighbour's edge stops it",
         {pointBar(2, 0, 1), pointBar(4, 0, 1), spanBar(4.2, 4.8, 0, 1)},
         {{1, 3}, {3, 4.2}, {4.2, 4.8}}},
        {"uneven spacing", {pointBar(0, 0, 1), pointBar(1, 0, 1), pointBar(5, 0, 1)}, {{-0.5, 0.5}, {0.5, 3}, {3, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.bars.size(); ++i) {
            const BarExtent extent = barExtent(c.bars.data(), int(c.bars.size()), int(i));
            EXPECT_DOUBLE_EQ(extent.low, c.extents[i].first) << i;
            EXPECT_DOUBLE_EQ(extent.high, c.extents[i].second) << i;
        }
    }
}

TEST_F(GraphBars, EveryPaintWritesTheDrawnRectangleOfEveryBar)
{
    std::vector<GraphBar> row;
    for (int c = 1; c <= 6; ++c)
        row.push_back(pointBar(c, 0, 50));
    GraphBarSet* set = add(row);
    // Bars far right of the plot, and one turned down.
    GraphBarSet* off = add({pointBar(100, 0, 50), pointBar(102, 0, 50)});
    // Base 80 and end 20 swap the ends, but drawnTop still holds the smaller pixel value: 320 - 80
    // * 3.2 = 64.
    GraphBarSet* down = add({spanBar(10, 12, 80, 20)});
    render();
    for (int c = 1; c <= 6; ++c) {
        const GraphBar& bar = set->bars[c - 1];
        EXPECT_FLOAT_EQ(bar.drawnLeft, 25 * (c - 0.5f)) << c;
        EXPECT_FLOAT_EQ(bar.drawnRight, 25 * (c + 0.5f)) << c;
        EXPECT_FLOAT_EQ(bar.drawnTop, 160) << c;
        EXPECT_FLOAT_EQ(bar.drawnBottom, 320) << c;
    }
    // Bars out of view get unclipped rectangles too: 100 and 102 lie two apart, so they reach from
    // 99 to 103, or 2475 to 2575 pixels.
    EXPECT_FLOAT_EQ(off->bars[0].drawnLeft, 25 * 99.0f);
    EXPECT_FLOAT_EQ(off->bars[1].drawnRight, 25 * 103.0f);
    EXPECT_FLOAT_EQ(down->bars[0].drawnLeft, 250);
    EXPECT_FLOAT_EQ(down->bars[0].drawnRight, 300);
    EXPECT_FLOAT_EQ(down->bars[0].drawnTop, 64);
    EXPECT_FLOAT_EQ(down->bars[0].drawnBottom, 256);
}

TEST_F(GraphBars, ABarIsShadedFromADarkerEdgeToItsColourAndLabelledInHalfColour)
{
    add({spanBar(4, 8, 0, 50, 0xFFFF0000, L"Label")});
    render();
    // Away from the label in the middle: the centre column is the bar colour.
    EXPECT_EQ(plotPixel(150, 170), RGB(255, 0, 0));
    // The bar covers x 100 to 200, so column 100 is its outline and 101 the first shaded column,
    // darker than the full 255 at the centre.
    const COLORREF edge = plotPixel(101, 170), outline = plotPixel(100, 170);
    EXPECT_NEAR(GetRValue(edge), 141, 6);
    EXPECT_EQ(GetGValue(edge), 0);
    EXPECT_LT(GetRValue(outline), 100);
    EXPECT_GT(countIn(RGB(127, 0, 0), 130, 200, 170, 290), 5);
    // Nothing of the label outside the bar.
    EXPECT_EQ(countIn(RGB(127, 0, 0), 0, 0, 98, 320, 2), 0);
}

TEST_F(GraphBars, ValueTextsSitAtTheBarsEnd)
{
    int w = 0;
    const int h = valueHeight(L"20", &w);
    ASSERT_GT(h, 0);
    // A vertical bar over 7..9 (175..225): 20 to 80 spans y 64..256.
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "turned down" : "up");
        clearGraph(graph, 1);
        add({down ? pointBar(8, 80, 20) : pointBar(8, 20, 80)});
        render();
        const int above = countIn(black, 185, 64 - 2 * h, 215, 64);
        const int below = countIn(black, 185, 257, 215, 257 + 2 * h);
        EXPECT_EQ(above > 0, !down);
        EXPECT_EQ(below > 0, down);
    }
    // Horizontal bars over -8..8: 0 to -3 spans x 125..200, its value 1.6h left of it.
    ASSERT_EQ(setGraphRanges(graph, -8, 8, 0, 100, 1), 1);
    const int hn = valueHeight(L"-3", &w);
    for (double end : {-3.0, 3.0}) {
        SCOPED_TRACE(end);
        clearGraph(graph, 1);
        add({pointBar(50, 0, end)}, 1);
        render();
        // At 25 pixels a unit with 0 at 200, -3 ends at 125 and 3 at 275. The gap scales with the
        // text's height: for a height of 10, the text starts at 109 or 281.
        const int textLeft = end < 0 ? int(125 - 1.6 * hn) : int(275 + 0.6 * hn);
        EXPECT_GT(countIn(black, textLeft - 2, 140, textLeft + w + 2, 180), 0);
        // Tick marks reach 8 pixels into the plot.
        EXPECT_EQ(countIn(black, 10, 140, textLeft - 3, 180), 0);
        EXPECT_EQ(countIn(black, textLeft + w + 3, 140, 390, 180), 0);
    }
}

TEST_F(GraphBars, AValueNarrowerThanItsBarLosesDigitsThenEverything)
{
    const auto sixPerCharacter = [](const std::wstring& text) { return 6 * int(text.size()); };
    // An empty text that does not measure 0 still ends the shortening.
    const auto alwaysFive = [](const std::wstring&) { return 5; };
    struct Case {
        const wchar_t* text;
        int barWidth;
        bool emptyMeasuresZero;
        const wchar_t* expected;
    };
    // A text has to be narrower than the bar, not equal to it. "12.5" at 6 a character measures
    // 24; in 20 it loses the 5 and then the bare point, leaving "12". In a bar of 12 those 12
    // pixels still do not fit, so nothing is left. Digits before the point are not dropped one by
    // one, since "125" shown as "1" would be another number.
    const Case cases[] = {
        {L"12.5", 30, true, L"12.5"}, {L"12.5", 20, true, L"12"}, {L"12.5", 12, true, L""},
        {L"1.25", 20, true, L"1.2"},  {L"125", 10, true, L""},    {L"7", 3, false, L""},
        {L"7.5", 3, false, L""},      {L"", 3, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " in " + std::to_string(c.barWidth));
        const std::function<int(const std::wstring&)> measure =
            c.emptyMeasuresZero ? std::function<int(const std::wstring&)>(sixPerCharacter) : alwaysFive;
        int width = measure(c.text);
        EXPECT_EQ(shortenBarValue(c.text, c.barWidth, width, measure), c.expected);
    }
}

}  // namespace
}  // namespace tavlin::test
