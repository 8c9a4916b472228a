// The shared-library program's graph model, in process over the real
// Tavlin.dll: the graph list under its lock with the record as the windows'
// user data, number-first creation, adders whose arrays end in a spare
// element, and whole-pixel pans that move at once. (Dead graphs, failed
// creations and empty arrays: graph_build_test.cpp.)
#include "graph_build_fixture.h"

#include <limits>
#include <vector>

namespace tavlin::test {
namespace {

using GraphModel = GraphBuildTest;

TEST_F(GraphModel, NumbersComeFromTheCounterAndANumberInUseMakesNothing)
{
    // Drawn by the counter that gave the module's eight command numbers:
    // 65535 - 9 and - 10 for the process's first two graphs.
    const uint16_t counter = graphCommandCounter;
    const INT_PTR first = createGraph(-1, window, 0, 0, 300, 200);
    const INT_PTR second = createGraph(-1, window, 0, 0, 300, 200);
    EXPECT_EQ(first, counter - 1);
    EXPECT_EQ(second, counter - 2);
    if (counter == 65535 - 8) {  // no graph before in this process
        EXPECT_EQ(first, 65535 - 9);
        EXPECT_EQ(second, 65535 - 10);
    }
    const int children = childWindows(window);
    const size_t graphs = graphList.size();
    EXPECT_EQ(createGraph(static_cast<int>(first), window, 0, 0, 300, 200), 0);
    EXPECT_EQ(childWindows(window), children);
    EXPECT_EQ(graphList.size(), graphs);

    // A fixed number gives the container; a drawn number in use is skipped.
    const INT_PTR fixed = createGraph(static_cast<int>(graphCommandCounter - 1), window, 0, 0, 300, 200);
    ASSERT_NE(fixed, 0);
    const HWND fixedWindow = reinterpret_cast<HWND>(fixed);
    EXPECT_EQ(getGraphWindow(graphCommandCounter - 1), fixedWindow);
    const INT_PTR skipped = createGraph(-1, window, 0, 0, 300, 200);
    EXPECT_EQ(skipped, counter - 4);
    EXPECT_EQ(graphCommandCounter, counter - 4);
    EXPECT_FALSE(graphListLock.heldByThisThread());
}

TEST_F(GraphModel, OnlyANumberOrTheContainerNamesAGraph)
{
    const INT_PTR number = makeGraph();
    GraphRecord* record = recordOf(number);
    ASSERT_NE(record, nullptr);
    const INT_PTR container = reinterpret_cast<INT_PTR>(record->containerWindow);
    // The three panels carry the record as user data, and no property.
    for (HWND panel : {record->containerWindow, record->plotWindow, record->legendWindow}) {
        EXPECT_EQ(GetWindowLongPtrW(panel, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(record));
        EXPECT_EQ(GetPropW(panel, L"Tavlin_GraphBuild"), nullptr);
        EXPECT_EQ(GetPropW(panel, L"Tavlin_Graph"), nullptr);
    }
    EXPECT_EQ(setGraphTitle(number, L"By number", 0xFF000000, 0), 1);
    EXPECT_EQ(setGraphTitle(container, L"By window", 0xFF000000, 0), 1);
    EXPECT_EQ(record->title, L"By window");
    for (HWND part : {record->plotWindow, record->legendWindow}) {
        EXPECT_EQ(setGraphTitle(reinterpret_cast<INT_PTR>(part), L"By part", 0xFF000000, 0), 0);
        EXPECT_EQ(addGraphRuler(reinterpret_cast<INT_PTR>(part), 1, 0, L"", 0xFF000000, 1, 0, nullptr, 1), nullptr);
    }
    EXPECT_EQ(record->title, L"By window");
    // getGraphWindow takes the number only.
    EXPECT_EQ(getGraphWindow(number), record->containerWindow);
    EXPECT_EQ(getGraphWindow(container), nullptr);
    EXPECT_EQ(refreshGraph(number), 1);
    EXPECT_EQ(refreshGraph(reinterpret_cast<INT_PTR>(record->plotWindow)), 0);
    EXPECT_FALSE(graphListLock.heldByThisThread());
}

TEST_F(GraphModel, AddersTakeArraysEndingInTheSpareElement)
{
    const INT_PTR graph = makeGraph();
    const GraphPoint points[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    const GraphLineSeries* series = addGraphLine(graph, points, 4, 0xFF0000FF, 1, 0, L"line", 0, 0, 0, 0, 0, 1);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->points.size(), 3u);
    EXPECT_EQ(series->points[2].x, 5);
    const GraphLineSeries* single = addGraphLine(graph, points, 1, 0xFF0000FF, 1, 0, L"", 0, 0, 0, 0, 0, 1);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->points.empty());

    // The whole polygon is copied, its last element the spare slot.
    const GraphPolyRange* polygon = addGraphPolyRange(graph, L"poly", 0x64FF0000, points, 4, 1, 1, 0, 1, 1);
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->points.size(), 4u);
    EXPECT_EQ(polygon->points[3].y, 8);
    const GraphPolyRange* emptyPolygon = addGraphPolyRange(graph, L"", 0, points, 1, 0, 1, 0, 0, 1);
    ASSERT_NE(emptyPolygon, nullptr);
    EXPECT_EQ(emptyPolygon->points.size(), 1u);

    GraphBar bars[] = {{0, 5, 1, 1, 0xFF0000FF, L"one", 0, 0, 0, 0}, {0, 7, 3, 3, 0xFFFF0000, L"two", 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0}};
    const GraphBarSet* set = addGraphBars(graph, bars, 3, 0, 0);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->bars.size(), 3u);
    // Copied: the caller's array stays its own.
    bars[0].endValue = 99;
    EXPECT_EQ(set->bars[0].endValue, 5);
    EXPECT_EQ(std::wstring(set->bars[1].label), L"two");
    const GraphBarSet* noBars = addGraphBars(graph, bars, 1, 0, 1);
    ASSERT_NE(noBars, nullptr);
    EXPECT_EQ(noBars->bars.size(), 1u);

    // A 60 x 20 array: C = 59 and R = 19, the last column and row counted.
    std::vector<double> values(60 * 20, 0.5);
    values.back() = 9;
    values[59 * 20] = -3;
    const GraphDensityPlot* plot =
        addGraphDensityPlot(graph, 0, 16, 0, 100, values.data(), 59, 19, 0xFF00FF00, 0xFF0000FF, L"", nullptr, 0);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->columns, 59);
    EXPECT_EQ(plot->rows, 19);
    EXPECT_EQ(plot->values.size(), values.size());
    EXPECT_EQ(plot->maximum, 9);
    EXPECT_EQ(plot->minimum, -3);
    EXPECT_FALSE(graphListLock.heldByThisThread());
}

// Whether the list's lock was held when the density plot asked for a
// colour, and the window a walk inside that refresh found.
bool lockHeldWhileColouring = false;
INT_PTR innerGraph = 0;
HWND innerWindow = nullptr;
uint32_t __stdcall noteLock(const double*)
{
    lockHeldWhileColouring = graphListLock.heldByThisThread();
    innerWindow = getGraphWindow(innerGraph);
    return 0xFF00FF00;
}

TEST_F(GraphModel, AnOperationHoldsTheListLockThroughItsRefresh)
{
    const INT_PTR graph = makeGraph();
    // Listed after the first: a walk to it inside the first's refresh.
    innerGraph = createGraph(-1, window, 0, 0, 300, 200);
    ASSERT_NE(innerGraph, 0);
    const double values[4] = {1, 2, 3, 4};
    lockHeldWhileColouring = false;
    const GraphDensityPlot* plot = addGraphDensityPlot(graph, 0, 16, 0, 100, values, 1, 1, 0, 0, L"", noteLock, 0);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(lockHeldWhileColouring);
    EXPECT_EQ(innerWindow, getGraphWindow(innerGraph));
    // The outer operation kept its own graph.
    EXPECT_EQ(&recordOf(graph)->densityPlots.back(), plot);
    EXPECT_TRUE(recordOf(innerGraph)->densityPlots.empty());
    EXPECT_FALSE(graphListLock.heldByThisThread());
    // The early return of an output asking for its quality releases it too.
    EXPECT_EQ(copyGraph(graph, 0), 0);
    EXPECT_FALSE(graphListLock.heldByThisThread());
    closeGraphDialogs(*recordOf(graph));
}

TEST_F(GraphModel, PansAreWholePixelsThatSaturate)
{
    const INT_PTR graph = makeGraph();
    GraphRecord* record = recordOf(graph);
    ASSERT_NE(record, nullptr);
    constexpr int32_t most = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(scrollGraph(graph, 3, -2, 1), 1);
    EXPECT_EQ(record->panX, 3);
    EXPECT_EQ(record->panY, -2);
    EXPECT_EQ(scrollGraph(graph, most, least, 1), 1);
    EXPECT_EQ(record->panX, most);
    EXPECT_EQ(record->panY, least);
    EXPECT_EQ(scrollGraph(graph, 1e12, -1e12, 1), 1);
    EXPECT_EQ(record->panX, most);
    EXPECT_EQ(record->panY, least);
    EXPECT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 1), 1);
    EXPECT_EQ(record->panX, 0);
    EXPECT_EQ(record->panY, 0);
}

TEST_F(GraphModel, ADragMovesThePlotAtEachMoveAndNotAfterTheRelease)
{
    const INT_PTR graph = makeGraph();
    GraphRecord* record = recordOf(graph);
    HWND page = plotPage(graph);
    ASSERT_TRUE(record && page);
    POINT start{100, 100};
    ClientToScreen(page, &start);
    SetCursorPos(start.x, start.y);
    setGraphPanning(*record, page, 1);
    EXPECT_EQ(graphPanning, 1);
    EXPECT_EQ(GetCapture(), page);
    SetCursorPos(start.x + 7, start.y - 4);
    setGraphPanning(*record, page, 0);
    EXPECT_EQ(record->panX, 7);
    EXPECT_EQ(record->panY, -4);
    SetCursorPos(start.x + 10, start.y);
    setGraphPanning(*record, page, 0);
    EXPECT_EQ(record->panX, 10);
    EXPECT_EQ(record->panY, 0);
    setGraphPanning(*record, page, -1);
    EXPECT_EQ(graphPanning, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // After the release nothing moves: no glide, and a move is not a drag.
    SetCursorPos(start.x + 30, start.y + 30);
    setGraphPanning(*record, page, 0);
    pumpMessages(200);
    EXPECT_EQ(record->panX, 10);
    EXPECT_EQ(record->panY, 0);
}

}  // namespace
}  // namespace tavlin::test
