/*
 * Binds and starts the library once for the whole test process, then gives each test its own
 * top-level window to hang graphs on. Tests make a graph, add plots and render it, then read back
 * pixels, sizes or hover text through the graph's record. The record is looked up afresh on each
 * call, so a graph that is gone yields an empty result instead of a stale pointer.
 */
#include "graph_build_fixture.h"

#include <commctrl.h>

#include "bound_core.h"
#include "graph/graph_core.h"
#include "library_binding.h"

namespace tavlin::test {

namespace {

bool loadedBeforeBinding = false;

// The program's start-up, once for the test process: the library bound and
// started, then this build's GDI+ and graph module.
class BoundLibraryEnvironment : public testing::Environment {
    void SetUp() override
    {
        // Asked before bindLibrary, which opens the DLL itself: afterwards the handle would say
        // nothing about a linked import.
        loadedBeforeBinding = GetModuleHandleW(L"Tavlin.dll") != nullptr;
        graphdemo::bindLibrary();
        graphdemo::startGdiPlus();
        initGraphModule();
    }
};

// The initializer registers the environment before main runs; googletest then owns and deletes the
// object, so nothing here may free it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new BoundLibraryEnvironment);

// Red for a positive value, else fully transparent.
uint32_t __stdcall redWherePositive(const double* value) { return *value > 0 ? 0xFFFF0000u : 0x00000000u; }

BOOL CALLBACK countWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

}  // namespace

bool libraryLoadedBeforeBinding() { return loadedBeforeBinding; }

int childWindows(HWND parent)
{
    int count = 0;
    EnumChildWindows(parent, countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

void GraphBuildTest::SetUp()
{
    RECT outer{0, 0, 640, 520};
    // Grows the client size by the frame, which makes left and top negative; hence the differences
    // in the width and height below.
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    window = CreateWindowExW(0, registerWindowClass(L"TavlinGraphBuildTestWindow", DefWindowProcW), L"Graph build",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, outer.right - outer.left,
                             outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
}

void GraphBuildTest::TearDown()
{
    // A test may have destroyed the window itself to see its graphs go.
    if (IsWindow(window))
        DestroyWindow(window);
}

INT_PTR GraphBuildTest::create(HWND parent, int number, int x, int y, int width, int height)
{
    return createGraph(number, parent, x, y, width, height);
}

INT_PTR GraphBuildTest::makeGraph(int width, int height)
{
    const INT_PTR graph = create(window, -1, 0, 0, width, height);
    EXPECT_NE(graph, 0);
    EXPECT_EQ(setGraphGrid(graph, 0, 0, 1, 0, 0, 1, 0, 0xFF000000, 1, 1), 1);
    // On the 400 x 320 plot an x unit is 25 pixels and a y unit 3.2, so plot pixel (100, 160) is X
    // 4, Y 50.
    EXPECT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 0), 1);
    return graph;
}

GraphRecord* GraphBuildTest::recordOf(INT_PTR graph) { return findGraph(graph); }

HWND GraphBuildTest::plotPage(INT_PTR graph)
{
    GraphRecord* record = recordOf(graph);
    return record ? PanelExID(reinterpret_cast<INT_PTR>(record->plotWindow), 0) : nullptr;
}

void GraphBuildTest::render(INT_PTR graph) { refreshGraph(graph); }

COLORREF GraphBuildTest::plotPixel(INT_PTR graph, int x, int y)
{
    GraphRecord* record = recordOf(graph);
    if (!record)
        return CLR_INVALID;
    RECT plot{};
    GetWindowRect(record->plotWindow, &plot);
    // The buffer read is the container's, so the plot's corner is brought into container
    // coordinates and added to x and y.
    MapWindowPoints(nullptr, record->containerWindow, reinterpret_cast<POINT*>(&plot), 2);
    return GetPixel(GetPanelExDC(reinterpret_cast<INT_PTR>(record->containerWindow)), plot.left + x, plot.top + y);
}

SIZE GraphBuildTest::plotSize(INT_PTR graph)
{
    RECT client{};
    if (GraphRecord* record = recordOf(graph))
        GetClientRect(record->plotWindow, &client);
    return {client.right, client.bottom};
}

std::wstring GraphBuildTest::hoverText(INT_PTR graph, int x, int y)
{
    GraphRecord* record = recordOf(graph);
    HWND page = plotPage(graph);
    if (!record || !page)
        return L"";
    POINT screen{x, y};
    ClientToScreen(page, &screen);
    // plotHovered is given no point, so the real cursor has to be in place first.
    SetCursorPos(screen.x, screen.y);
    graphcore::plotHovered(*record, page);
    if (!record->tooltipWindow)
        return L"";
    wchar_t text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = 44;  // as the graph adds its tool
    tool.hwnd = page;
    // The tooltip control finds a tool by hwnd and uId together, so both must match.
    tool.uId = reinterpret_cast<UINT_PTR>(page);
    tool.lpszText = text;
    SendMessageW(record->tooltipWindow, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return text;
}

void addOverlappingPlots(INT_PTR graph)
{
    const double lower[] = {5, 5, 5, 5};
    GraphDensityPlot* plot =
        addGraphDensityPlot(graph, 0, 16, 0, 100, lower, 1, 1, 0xFF0000FF, 0xFF00FF00, L"Lower", nullptr, 1);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(setGraphDensityLabels(graph, plot, 0, 1, 1), 1);
    EXPECT_EQ(setGraphDensityOptions(graph, plot, 0, 1, 0xFF000000, 1), 1);
    // Highest column 1 and row 0 make two cells: 8..12 is red from pixel 200, 12..16 transparent
    // from pixel 300.
    const double upper[] = {1, 0};
    plot = addGraphDensityPlot(graph, 8, 16, 0, 100, upper, 1, 0, 0xFF00FF00, 0xFF00FF00, L"Upper",
                               redWherePositive, 1);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(setGraphDensityOptions(graph, plot, 0, 1, 0xFF000000, 1), 1);
    EXPECT_EQ(setGraphDensityLabels(graph, plot, 0, 1, 0), 1);
}

}  // namespace tavlin::test
