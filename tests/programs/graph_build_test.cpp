// The shared-library program's graph build in this process, over the real
// Tavlin.dll bound by name: overlapping density plots, the end of a graph
// whose container goes, a creation that fails part-way, and adders given
// empty arrays.
#include "graph_build_fixture.h"

#include <vector>

#include "library_binding.h"

namespace tavlin::test {
namespace {

TEST(GraphBuildBinding, TheLibraryIsOpenedByNameOnlyAtStart)
{
    // An import of Tavlin.dll would have loaded it with the test program.
    EXPECT_FALSE(libraryLoadedBeforeBinding());
    HMODULE library = GetModuleHandleW(L"Tavlin.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(graphdemo::libraryBinding.library, library);
    EXPECT_EQ(reinterpret_cast<void*>(graphdemo::libraryBinding.CreatePanelEx),
              reinterpret_cast<void*>(GetProcAddress(library, "CreatePanelEx")));
    // The graph's calls into the core go through this program's forwarders.
    HMODULE program = GetModuleHandleW(nullptr);
    MEMORY_BASIC_INFORMATION forwarder{};
    VirtualQuery(reinterpret_cast<void*>(&::CreatePanelEx), &forwarder, sizeof forwarder);
    EXPECT_EQ(forwarder.AllocationBase, program);
}

// ---- Density plots ----------------------------------------------------------------------------

using GraphBuildDensity = GraphBuildTest;

TEST_F(GraphBuildDensity, TheUpperPlotCoversTheLowerOnlyWhereItPaints)
{
    const INT_PTR graph = makeGraph();
    addOverlappingPlots(graph);
    render(graph);
    ASSERT_EQ(plotSize(graph).cx, 400);
    ASSERT_EQ(plotSize(graph).cy, 320);
    // Rows and columns off the tick marks. Left half: the upper plot is absent. 8..12: its red cell. 12..16: its transparent cell.
    for (int y : {20, 150, 300}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(plotPixel(graph, 12, y), blue);
        EXPECT_EQ(plotPixel(graph, 199, y), blue);
        EXPECT_EQ(plotPixel(graph, 201, y), red);
        EXPECT_EQ(plotPixel(graph, 298, y), red);
        EXPECT_EQ(plotPixel(graph, 302, y), blue);
        EXPECT_EQ(plotPixel(graph, 388, y), blue);
    }
}

// ---- The end of a graph -----------------------------------------------------------------------

class GraphBuildLifetime : public GraphBuildTest {
protected:
    INT_PTR makeFullGraph(int number);
};

// A graph with a font, a line, a density plot and a tooltip, rendered.
INT_PTR GraphBuildLifetime::makeFullGraph(int number)
{
    const INT_PTR graph = create(window, number, 0, 0, 520, 440);
    if (!graph)
        return 0;
    setGraphTitleFont(graph, L"Arial", 20, 0, 1);
    setGraphRanges(graph, 0, 16, 0, 100, 1);
    const GraphPoint points[] = {{0, 0}, {8, 50}, {16, 20}, {0, 0}};
    addGraphLine(graph, points, 4, 0xFF0000FF, 2, GRAPHDASH_SOLID, L"Line", 1, 6, 0, 1, 1, 1);
    const double values[] = {1, 2, 3, 4};
    addGraphDensityPlot(graph, 0, 8, 0, 50, values, 1, 1, 0xFF0000FF, 0xFFFF0000, L"Density", nullptr, 1);
    refreshGraph(graph);
    if (GraphRecord* record = findGraph(graph))
        setGraphTooltip(*record, L"tip");
    return graph;
}

TEST_F(GraphBuildLifetime, ADestroyedContainerTakesItsRecordAndItsObjects)
{
    constexpr int number = 4000;
    // The first graph makes what the library keeps for all (fonts, buffers).
    ASSERT_NE(makeFullGraph(number), 0);
    DestroyWindow(getGraphWindow(number));
    const size_t objects = liveGdiObjects(), graphs = graphList.size();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(makeFullGraph(number), 0) << "the number is free again";
        HWND container = getGraphWindow(number);
        ASSERT_NE(container, nullptr);
        ASSERT_TRUE(DestroyWindow(container));
        EXPECT_EQ(getGraphWindow(number), nullptr);
        EXPECT_EQ(setGraphTitle(number, L"Gone", 0xFF000000, 0), 0);
        EXPECT_EQ(refreshGraph(number), 0);
        EXPECT_EQ(scrollGraph(number, 5, 5, 0), 0);
        EXPECT_EQ(setGraphRanges(reinterpret_cast<INT_PTR>(container), 0, 1, 0, 1, 0), 0);
        EXPECT_EQ(graphList.size(), graphs);
        EXPECT_EQ(liveGdiObjects(), objects);
    }
}

TEST_F(GraphBuildLifetime, AGraphGoesWithItsParentWindow)
{
    constexpr int number = 4001;
    ASSERT_NE(makeFullGraph(number), 0);
    DestroyWindow(window);
    EXPECT_EQ(getGraphWindow(number), nullptr);
    EXPECT_EQ(setGraphTitle(number, L"Gone", 0xFF000000, 0), 0);
    EXPECT_EQ(refreshGraph(number), 0);
}

// ---- A creation that fails part-way -----------------------------------------------------------

using GraphBuildCreation = GraphBuildTest;

// Refuses the refusedAt-th window created on this thread while installed.
struct CreationRefusal {
    static inline int created = 0, refusedAt = 0;
    HHOOK hook;
    explicit CreationRefusal(int at)
    {
        created = 0;
        refusedAt = at;
        hook = SetWindowsHookExW(WH_CBT, procedure, nullptr, GetCurrentThreadId());
    }
    ~CreationRefusal() { UnhookWindowsHookEx(hook); }
    static LRESULT CALLBACK procedure(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND && ++created == refusedAt)
            return 1;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

TEST_F(GraphBuildCreation, AFailureAtAnyWindowLeavesNoRecordAndNothingMade)
{
    constexpr int number = 4002;
    // A graph made and destroyed first: what the library keeps for all stays out of the count.
    ASSERT_NE(create(window, number, 0, 0, 520, 440), 0);
    DestroyWindow(getGraphWindow(number));
    const size_t objects = liveGdiObjects();
    int failures = 0;
    for (int refusedAt = 1;; ++refusedAt) {
        SCOPED_TRACE(refusedAt);
        INT_PTR graph = 0;
        int windowsMade = 0;
        {
            CreationRefusal refusal(refusedAt);
            graph = create(window, number, 0, 0, 520, 440);
            windowsMade = CreationRefusal::created;
        }
        if (graph) {
            // A window it could do without: the graph is whole.
            GraphRecord* record = recordOf(graph);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(IsWindow(record->containerWindow) && IsWindow(record->plotWindow) &&
                        IsWindow(record->legendWindow));
            DestroyWindow(record->containerWindow);
            if (windowsMade < refusedAt)
                break;  // nothing was refused: every window is covered
            continue;
        }
        ++failures;
        EXPECT_EQ(childWindows(window), 0);
        EXPECT_EQ(getGraphWindow(number), nullptr);
        EXPECT_EQ(liveGdiObjects(), objects);
        ASSERT_LT(refusedAt, 40);
    }
    EXPECT_GE(failures, 3) << "the container, plot and legend panels";
    EXPECT_EQ(childWindows(window), 0);
}

TEST_F(GraphBuildCreation, AParentThatIsNoWindowGetsNoGraph)
{
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(create(gone, -1, 0, 0, 520, 440), 0);
    EXPECT_EQ(create(gone, 4003, 0, 0, 520, 440), 0);
    EXPECT_EQ(create(nullptr, 4003, 0, 0, 520, 440), 0);
    EXPECT_NE(create(window, 4003, 0, 0, 520, 440), 0) << "the failures kept no number";
}

// ---- Adders ----------------------------------------------------------------------------------

using GraphBuildAdders = GraphBuildTest;

TEST_F(GraphBuildAdders, AnEmptyArrayAddsNothingAndOneElementAnEmptyElement)
{
    const INT_PTR graph = makeGraph();
    GraphRecord* record = recordOf(graph);
    ASSERT_NE(record, nullptr);
    const GraphPoint points[] = {{1, 1}, {2, 2}};
    const GraphBar bars[] = {{0, 5, 1, 1, 0xFF0000FF, L"Bar", 0, 0, 0, 0}};
    EXPECT_EQ(addGraphLine(graph, points, 0, 0xFF0000FF, 1, GRAPHDASH_SOLID, L"Empty", 0, 0, 0, 1, 0, 0), nullptr);
    EXPECT_EQ(addGraphPolyRange(graph, L"Empty", 0xFF0000FF, points, 0, 1, 1, GRAPHDASH_SOLID, 1, 0), nullptr);
    EXPECT_EQ(addGraphBars(graph, bars, 0, 0, 0), nullptr);
    EXPECT_EQ(addGraphLine(graph, nullptr, 2, 0xFF0000FF, 1, GRAPHDASH_SOLID, L"None", 0, 0, 0, 1, 0, 0), nullptr);
    EXPECT_EQ(addGraphBars(graph, nullptr, 1, 0, 0), nullptr);
    EXPECT_EQ(addGraphDensityPlot(graph, 0, 1, 0, 1, nullptr, 0, 0, 0xFF0000FF, 0xFFFF0000, L"None", nullptr, 0),
              nullptr);
    EXPECT_TRUE(record->lineSeries.empty());
    EXPECT_TRUE(record->polyRanges.empty());
    EXPECT_TRUE(record->barSets.empty());
    EXPECT_TRUE(record->densityPlots.empty());

    // The one element is the spare last one: the elements are empty and paint
    // nothing on the plot (the series shows neither in the legend, which lies
    // over the plot, nor in a name box, which an empty series puts at 0, 0).
    GraphLineSeries* series =
        addGraphLine(graph, points, 1, 0xFF0000FF, 1, GRAPHDASH_SOLID, L"One", 1, 6, 0, 0, 0, 1);
    ASSERT_NE(series, nullptr);
    EXPECT_NE(addGraphPolyRange(graph, L"One", 0xFF0000FF, points, 1, 1, 1, GRAPHDASH_SOLID, 1, 1), nullptr);
    EXPECT_NE(addGraphBars(graph, bars, 1, 0, 0), nullptr);
    for (int y : {20, 150, 300})
        for (int x : {12, 60, 150, 388})
            EXPECT_EQ(plotPixel(graph, x, y), RGB(255, 255, 255)) << x << ", " << y;
}

}  // namespace
}  // namespace tavlin::test
