// The shared-library program's graph build, in process over the real
// Tavlin.dll: the view spans the first to the last tick, pans turn into tick
// steps at the paint, and a shrinking step (the last painted graph's, any
// graph's) takes the pan along.
#include "graph_build_fixture.h"

namespace tavlin::test {
namespace {

using GraphTicks = GraphBuildTest;

TEST_F(GraphTicks, TheViewSpansTheFirstToTheLastTickAndAPixelPanMovesIt)
{
    const INT_PTR graph = makeGraph();  // a 400 x 320 plot
    ASSERT_EQ(plotSize(graph).cx, 400);
    GraphRecord* record = recordOf(graph);
    // 1..15 is labelled 0, 2, ..., 16: the plot shows 0 to 16, 25 pixels a unit.
    ASSERT_EQ(setGraphRanges(graph, 1, 15, 0, 100, 1), 1);
    ASSERT_NE(addGraphRange(graph, 4, 8, 0, 100, 0xFFFF0000, 0, L"", 0), nullptr);
    render(graph);
    EXPECT_EQ(record->firstXTick, 0);
    EXPECT_EQ(record->lastXTick, 16);
    EXPECT_EQ(record->firstYTick, 0);
    EXPECT_EQ(record->lastYTick, 100);
    // The range's box is one pixel wider than 4..8 on each side: 99 to 200.
    const int y = 160;
    EXPECT_NE(plotPixel(graph, 98, y), red);
    EXPECT_EQ(plotPixel(graph, 99, y), red);
    EXPECT_EQ(plotPixel(graph, 200, y), red);
    EXPECT_NE(plotPixel(graph, 201, y), red);

    ASSERT_EQ(scrollGraph(graph, 1, 0, 0), 1);
    render(graph);
    EXPECT_NE(plotPixel(graph, 99, y), red);
    EXPECT_EQ(plotPixel(graph, 100, y), red);
    EXPECT_EQ(plotPixel(graph, 201, y), red);
    EXPECT_NE(plotPixel(graph, 202, y), red);
}

TEST_F(GraphTicks, PansTurnIntoTickStepsAndShrinkingStepsTakeThemAlong)
{
    // X 0..16 on 400 pixels: steps of 50 pixels and 2 units.
    const INT_PTR graph = makeGraph();
    GraphRecord* record = recordOf(graph);
    ASSERT_EQ(scrollGraph(graph, 120, 0, 0), 1);
    EXPECT_EQ(record->panX, 20);
    EXPECT_EQ(record->xMin, -4);
    EXPECT_EQ(record->xMax, 12);
    EXPECT_EQ(record->firstXTick, -4);
    EXPECT_EQ(record->lastXTick, 12);
    ASSERT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 0), 1);
    ASSERT_EQ(scrollGraph(graph, 50, 0, 0), 1);
    EXPECT_EQ(record->panX, 50);
    EXPECT_EQ(record->xMin, 0);

    // Y 0..100 on 500 pixels: steps of 50. After a step of 60 a pan of 55 loses 10.
    const INT_PTR tall = makeGraph(520, 620);
    previousYTickStep = 60;
    ASSERT_EQ(scrollGraph(tall, 0, 55, 0), 1);
    EXPECT_EQ(recordOf(tall)->panY, 45);
    EXPECT_EQ(recordOf(tall)->yMin, 0);

    // X 0..8: steps of 75 pixels on 600, of 64 on 512. The wider graph
    // painted last, the narrower one's pan of 66 becomes 55, and stays.
    const INT_PTR wide = makeGraph(720, 440), narrow = makeGraph(632, 440);
    ASSERT_EQ(setGraphRanges(wide, 0, 8, 0, 100, 1), 1);
    ASSERT_EQ(setGraphRanges(narrow, 0, 8, 0, 100, 1), 1);
    render(narrow);
    render(wide);
    EXPECT_EQ(previousXTickStep, 75);
    ASSERT_EQ(scrollGraph(narrow, 66, 0, 0), 1);
    EXPECT_EQ(previousXTickStep, 64);
    EXPECT_EQ(recordOf(narrow)->panX, 55);
    EXPECT_EQ(recordOf(narrow)->xMin, 0);
}

}  // namespace
}  // namespace tavlin::test
