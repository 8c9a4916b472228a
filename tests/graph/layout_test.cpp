// The container's plot box at the draft and high presets, and the plot
// panel placed on it by the layout.
#include "graph_fixture.h"

namespace tavlin::test {
namespace {

class GraphLayout : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        makeGraph(520, 440);
    }
    PlotBox box(int legendHeight)
    {
        HDC dc = GetDC(record->containerWindow);
        const PlotBox result = computePlotBox(*record, dc, 520, 440, legendHeight);
        ReleaseDC(record->containerWindow, dc);
        return result;
    }
};

TEST_F(GraphLayout, PlotBoxTable)
{
    struct Case {
        const wchar_t* title;
        int quality;
        int legend;
        int x, y;
        double width, height;
    };
    const Case cases[] = {
        {L"", 1, 0, 60, 60, 400, 320},            // bare: 60 - 0 - 10 is not negative
        {L"", 1, 50, 60, 60, 400, 320},           // exactly fits with 10 to spare
        {L"", 1, 60, 60, 70, 400, 310},           // d = -10
        {L"Title", 1, 30, 60, 100, 400, 280},     // 60 + 20 + (30 - 10)
        {L"Title", 1, 0, 60, 70, 400, 310},       // the legend's room less the title padding
        {L"", 2, 0, 188, 188, 520 - 376, 440 - 376},  // 187.5 rounds to 188
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "title '" << c.title << "' quality " << c.quality << " legend " << c.legend);
        record->title = c.title;
        setGraphQuality(c.quality);
        const PlotBox b = box(c.legend);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
    }
}

TEST_F(GraphLayout, AxisTitlesTakeTheirMeasuredHeight)
{
    setGraphAxisTitles(graph, L"Time", L"Value", 0);
    HDC dc = GetDC(record->containerWindow);
    int xWidth = 0, xHeight = 0, yWidth = 0, yHeight = 0;
    measureGraphText(dc, L"Time", &xWidth, &xHeight, record->axisTitleFont);
    measureGraphText(dc, L"Value", &yWidth, &yHeight, record->axisTitleFont);
    ReleaseDC(record->containerWindow, dc);
    ASSERT_GT(xHeight, 0);
    const PlotBox b = box(0);
    EXPECT_EQ(b.x, 60 + yHeight + 20);
    EXPECT_EQ(b.y, 60);
    EXPECT_EQ(b.width, 400 - (yHeight + 20));
    EXPECT_EQ(b.height, 320 - (xHeight + 20));
    // The layout places the plot there.
    const RECT plot = plotRect();
    EXPECT_EQ(plot.left, b.x);
    EXPECT_EQ(plot.top, b.y);
    EXPECT_EQ(plot.right - plot.left, int(b.width));
    EXPECT_EQ(plot.bottom - plot.top, int(b.height));
}

TEST_F(GraphLayout, PlotFollowsTheContainerAndNeverGoesNegative)
{
    RECT plot = plotRect();
    EXPECT_EQ(plot.left, 60);
    EXPECT_EQ(plot.top, 60);
    EXPECT_EQ(plot.right - plot.left, 400);
    EXPECT_EQ(plot.bottom - plot.top, 320);
    ASSERT_EQ(resizeGraph(graph, 0, 0, 300, 250, 0), 1);
    plot = plotRect();
    EXPECT_EQ(plot.right - plot.left, 180);
    EXPECT_EQ(plot.bottom - plot.top, 130);
    // Smaller than both margins: the plot is 0 x 0, not a wrapped size.
    ASSERT_EQ(resizeGraph(graph, 0, 0, 50, 40, 0), 1);
    plot = plotRect();
    EXPECT_EQ(plot.right - plot.left, 0);
    EXPECT_EQ(plot.bottom - plot.top, 0);
    EXPECT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 0), 1);  // paints such a graph without trouble
}

}  // namespace
}  // namespace tavlin::test
