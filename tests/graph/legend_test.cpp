// The legend: its size and place over the plot, its wrapping, the room it
// takes from the plot, and its samples and names on the container's buffer.
#include "graph_fixture.h"

#include <functional>
#include <vector>

namespace tavlin::test {
namespace {

class GraphLegend : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        makeGraph(520, 440);
        ASSERT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 1), 1);
    }
    void addNamed(const wchar_t* name, uint8_t inLegend = 1, int shape = 0)
    {
        const GraphPoint points[] = {{2, 20}, {14, 80}};
        ASSERT_NE(addGraphLine(graph, points, 2, 0xFF3399FF, 2, 0, name, shape, 8, 0, inLegend, 0, 1), nullptr);
    }
    int textWidth(const wchar_t* name, int* height = nullptr) const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        int width = 0;
        measureGraphText(dc, name, &width, height, record->legendFont);
        DeleteDC(dc);
        return width;
    }
    // The legend's rectangle in the container's client coordinates.
    RECT legendRect() const
    {
        RECT legend{};
        GetWindowRect(record->legendWindow, &legend);
        MapWindowPoints(nullptr, record->containerWindow, reinterpret_cast<POINT*>(&legend), 2);
        return legend;
    }
};

TEST_F(GraphLegend, NamedSeriesFillOneRowCentredOverThePlot)
{
    addNamed(L"Alpha");
    addNamed(L"", 1);          // no name: no entry
    addNamed(L"Hidden", 0);    // not in the legend
    addNamed(L"Beta");
    addNamed(L"Gamma");
    int h = 0;
    const int widths = textWidth(L"Alpha", &h) + textWidth(L"Beta") + textWidth(L"Gamma");
    ASSERT_GT(h, 0);
    render();
    EXPECT_EQ(record->legendWidth, 15 + 3 * 30 + widths);
    EXPECT_EQ(record->legendHeight, h + 10);
    const RECT legend = legendRect(), plot = plotRect();
    EXPECT_EQ(legend.right - legend.left, record->legendWidth);
    EXPECT_EQ(legend.bottom - legend.top, record->legendHeight);
    EXPECT_EQ(legend.left, plot.left + (plot.right - plot.left) / 2 - record->legendWidth / 2);
    EXPECT_EQ(legend.bottom, plot.top - 10);
    // Without a title a one-row legend fits in the margin: the plot keeps its place.
    EXPECT_EQ(plot.top, 60);
}

TEST_F(GraphLegend, ASamplePaintsItsLineMarkerAndName)
{
    addNamed(L"Alpha", 1, 4);
    render();
    const RECT legend = legendRect();
    int h = 0;
    textWidth(L"Alpha", &h);
    // A white box with a black border inside it.
    EXPECT_EQ(pixel(legend.left, legend.top + 3), RGB(0, 0, 0));
    EXPECT_EQ(pixel(legend.left + 2, legend.top + 2), white);
    // The filled square marker, centred in the 30-pixel slot on the line: (17, 51, 85).
    const int middle = legend.top + 5 + h / 2;
    int marker = 0, text = 0;
    for (int x = legend.left + 5; x < legend.left + 35; ++x)
        marker += pixel(x, middle) == RGB(17, 51, 85);
    for (int y = legend.top + 5; y < legend.top + 5 + h; ++y)
        for (int x = legend.left + 35; x < legend.right - 5; ++x)
            text += pixel(x, y) == RGB(0, 0, 0);
    EXPECT_GE(marker, 6);
    EXPECT_GT(text, 10);
}

TEST_F(GraphLegend, NarrowingWrapsIntoRowsAndMovesThePlotDown)
{
    ASSERT_EQ(setGraphTitle(graph, L"Title", 0xFF000000, 1), 1);
    addNamed(L"First series");
    addNamed(L"Second series");
    addNamed(L"Third series");
    render();
    int h = 0;
    textWidth(L"First series", &h);
    const int oneRow = record->legendHeight, plotTop = plotRect().top;
    EXPECT_EQ(oneRow, h + 10);
    // Only the first two fit in a row now.
    const int twoWide = 5 + 60 + textWidth(L"First series") + textWidth(L"Second series");
    ASSERT_EQ(resizeGraph(graph, 0, 0, 120 + twoWide + 20 + 10, 440, 0), 1);
    render();
    EXPECT_EQ(record->legendHeight, oneRow + h);
    EXPECT_EQ(record->legendWidth, twoWide + 10);
    EXPECT_EQ(plotRect().top, plotTop + h);
    EXPECT_EQ(legendRect().bottom, plotRect().top - 10);

    // clearGraph lays nothing out; the next layout hides the legend and gives the room back.
    ASSERT_EQ(clearGraph(graph, 0), 1);
    EXPECT_EQ(record->legendHeight, oneRow + h);
    ASSERT_EQ(resizeGraph(graph, 0, 0, 520, 440, 0), 1);
    render();
    EXPECT_EQ(record->legendWidth, 0);
    EXPECT_EQ(record->legendHeight, 0);
    EXPECT_EQ(legendRect().right - legendRect().left, 0);
    EXPECT_EQ(plotRect().top, plotTop - oneRow);
}

TEST_F(GraphLegend, EachChangeOfTheLegendRefreshesOnce)
{
    // The nested layout of a refresh must find the new size stored already.
    const auto refreshesOf = [](const std::function<void()>& change) {
        const uint64_t before = graphWorkCounters.refreshes;
        change();
        return graphWorkCounters.refreshes - before;
    };
    EXPECT_EQ(refreshesOf([&] { addNamed(L"First series"); }), 1u);
    EXPECT_EQ(refreshesOf([&] { addNamed(L"Second series"); }), 1u);
    EXPECT_EQ(refreshesOf([&] { addNamed(L"Not in it", 0); }), 0u);
    EXPECT_EQ(refreshesOf([&] { ASSERT_EQ(resizeGraph(graph, 0, 0, 520, 400, 0), 1); }), 0u);
    // Narrow enough to wrap the second entry into a row of its own.
    const int oneWide = 5 + 30 + textWidth(L"First series");
    EXPECT_EQ(refreshesOf([&] { ASSERT_EQ(resizeGraph(graph, 0, 0, 120 + oneWide + 40, 400, 0), 1); }), 1u);
    EXPECT_EQ(refreshesOf([&] { render(); }), 1u);
}

}  // namespace
}  // namespace tavlin::test
