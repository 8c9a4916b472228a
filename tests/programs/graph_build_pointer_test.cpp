// What the pointer does on the shared-library program's graph build: the
// hover text over density plots (the cursor is the session's, so these run
// alone), and the context menu, shown by the real Tavlin.dll and driven by
// keys a second thread posts to its owner.
#include "graph_build_fixture.h"
#include "popup_loop.h"

namespace tavlin::test {
namespace {

using GraphBuildHover = GraphBuildTest;

TEST_F(GraphBuildHover, NamesTheCellOfEachDensityPlotUnderThePointer)
{
    const INT_PTR graph = makeGraph();
    addOverlappingPlots(graph);
    render(graph);
    EXPECT_EQ(hoverText(graph, 100, 160), L"X: 4.0 , Y: 50.0  Density: 5");
    EXPECT_EQ(hoverText(graph, 250, 160), L"X: 10.0 , Y: 50.0  Density: 5  Density: 1");
    // The upper plot's right cell is transparent but still its own.
    EXPECT_EQ(hoverText(graph, 350, 160), L"X: 14.0 , Y: 50.0  Density: 5  Density: 0");
}

struct SingleLineCase {
    const char* name;
    int columns, rows;  // highest indexes
    friend void PrintTo(const SingleLineCase& line, std::ostream* out) { *out << line.name; }
};

class GraphBuildSingleLine : public GraphBuildTest, public testing::WithParamInterface<SingleLineCase> {};

TEST_P(GraphBuildSingleLine, APlotOfOneColumnOrRowIsPaintedAndHovered)
{
    const SingleLineCase& line = GetParam();
    const INT_PTR graph = makeGraph();
    // Blue, red, blue along the one line of cells (blue at the minimum 0, red at the maximum 1,
    // whose integer blend of weight 255 gives 254).
    constexpr COLORREF maximumRed = RGB(254, 0, 0);
    const double values[] = {0, 1, 0};
    GraphDensityPlot* plot = addGraphDensityPlot(graph, 0, 16, 0, 100, values, line.columns, line.rows, 0xFF0000FF,
                                                 0xFFFF0000, L"Line", nullptr, 1);
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(setGraphDensityOptions(graph, plot, 0, 1, 0xFF000000, 1), 1);
    ASSERT_EQ(setGraphDensityLabels(graph, plot, 0, 1, 0), 1);
    render(graph);
    const bool across = line.columns > 0;
    const SIZE size = plotSize(graph);
    // Across the middle, off the tick marks of the edges.
    const int length = across ? size.cx : size.cy, cross = (across ? size.cy : size.cx) / 2 + 13;
    const auto at = [&](int along) { return across ? POINT{along, cross} : POINT{cross, along}; };
    const struct {
        int along;
        COLORREF colour;
        const wchar_t* value;
    } cells[] = {{4, blue, L"0"},
                 {length / 3 - 2, blue, L"0"},
                 {length / 3 + 2, maximumRed, L"1"},
                 {2 * length / 3 - 2, maximumRed, L"1"},
                 {2 * length / 3 + 2, blue, L"0"},
                 {length - 4, blue, L"0"}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.along);
        const POINT point = at(cell.along);
        EXPECT_EQ(plotPixel(graph, point.x, point.y), cell.colour);
        const std::wstring text = hoverText(graph, point.x, point.y);
        const size_t density = text.find(L"  Density: ");
        ASSERT_NE(density, std::wstring::npos) << text;
        EXPECT_EQ(text.substr(density), std::wstring(L"  Density: ") + cell.value) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, GraphBuildSingleLine,
                         testing::Values(SingleLineCase{"OneRow", 2, 0}, SingleLineCase{"OneColumn", 0, 2}),
                         [](const testing::TestParamInfo<SingleLineCase>& info) { return info.param.name; });

// ---- The context menu ------------------------------------------------------------------------

class GraphBuildMenu : public GraphBuildTest {
protected:
    // Opens the menu by a right-button release on the plot, walks down
    // `downs` items, presses Enter, and hands the chosen command on.
    std::vector<WPARAM> choose(INT_PTR graph, int downs)
    {
        HWND page = plotPage(graph);
        // A release right after another without a move between shows nothing.
        SendMessageW(page, WM_MOUSEMOVE, 0, MAKELPARAM(200, 160));
        const LoopResult outcome = runLoop(
            page, [&] { return int(SendMessageW(page, WM_RBUTTONUP, 0, MAKELPARAM(200, 160))); },
            [&] {
                for (int i = 0; i < downs; ++i)
                    pressKey(page, VK_DOWN);
                pressKey(page, VK_RETURN);
            });
        EXPECT_FALSE(outcome.rescued) << "the keys closed the menu";
        for (WPARAM command : outcome.commands)
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        return outcome.commands;
    }
    static void expectRanges(const GraphRecord& record, double xMin, double xMax, double yMin, double yMax)
    {
        EXPECT_NEAR(record.xMin, xMin, 1e-9);
        EXPECT_NEAR(record.xMax, xMax, 1e-9);
        EXPECT_NEAR(record.yMin, yMin, 1e-9);
        EXPECT_NEAR(record.yMax, yMax, 1e-9);
    }
    // The first and last ticks of each axis, the span the plot shows.
    static void expectView(const GraphRecord& record, double left, double right, double bottom, double top)
    {
        EXPECT_NEAR(record.firstXTick, left, 1e-9);
        EXPECT_NEAR(record.lastXTick, right, 1e-9);
        EXPECT_NEAR(record.firstYTick, bottom, 1e-9);
        EXPECT_NEAR(record.lastYTick, top, 1e-9);
    }
};

// Down from the top: Use default ranges, Set ranges, then past the separator Zoom In and Zoom Out.
constexpr int defaultRangesDowns = 1, zoomInDowns = 3, zoomOutDowns = 4;

TEST_F(GraphBuildMenu, ZoomInAndOutAboutTheCentreLandOnTicksThenDefaultRangesRestore)
{
    const INT_PTR graph = makeGraph();
    render(graph);
    GraphRecord& record = *recordOf(graph);
    ASSERT_EQ(choose(graph, zoomInDowns), std::vector<WPARAM>{graphCommandIds[COMMAND_ZOOM_IN]});
    EXPECT_NEAR(record.xMax - record.xMin, 16 / 1.5, 1e-9);
    EXPECT_NEAR(record.yMax - record.yMin, 100 / 1.5, 1e-9);
    // About the page's centre, margins included: near the plot's.
    EXPECT_NEAR((record.xMin + record.xMax) / 2, 8, 0.5);
    EXPECT_NEAR((record.yMin + record.yMax) / 2, 50, 3);
    // The view lands on the ticks around the zoomed ranges: steps of 2 across 400 pixels, 10 up 320.
    expectView(record, 2, 14, 10, 90);
    ASSERT_EQ(choose(graph, zoomOutDowns), std::vector<WPARAM>{graphCommandIds[COMMAND_ZOOM_OUT]});
    expectRanges(record, 0, 16, 0, 100);
    expectView(record, 0, 16, 0, 100);

    // A pan and a zoom, then the default ranges with no pan.
    ASSERT_EQ(scrollGraph(graph, 7, -5, 0), 1);
    choose(graph, zoomInDowns);
    ASSERT_EQ(choose(graph, defaultRangesDowns), std::vector<WPARAM>{graphCommandIds[COMMAND_DEFAULT_RANGES]});
    expectRanges(record, 0, 16, 0, 100);
    expectView(record, 0, 16, 0, 100);
    EXPECT_EQ(record.panX, 0);
    EXPECT_EQ(record.panY, 0);
}

}  // namespace
}  // namespace tavlin::test
