// Drives the linked graph test program: starts it as a child process in its
// folder, checks its two graphs on screen, pans the first with posted arrow
// keys and ends it with Escape or a close.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph_screen.h"
#include "program_run.h"

namespace tavlin::test {
namespace {

// A run of the linked program from its folder.
class GraphDemo : public GraphProgramTest {
protected:
    GraphDemo() : GraphProgramTest(L"graphdemo.exe") {}
};

TEST_F(GraphDemo, GraphsFollowTheWindowSizeAndTheMinimumHolds)
{
    expectHalvesOfTheSampleWindow(window, graphs);

    // Odd halves: both are integer divisions.
    resizeClient(window, 1401, 701);
    const RECT expected[2] = {{40, 40, 40 + 1401 / 2 - 80, 40 + 701 - 80},
                              {1401 / 2, 40, 1401 / 2 + 1401 / 2 - 40, 40 + 701 - 80}};
    auto placed = [&] {
        for (int index = 0; index < 2; ++index) {
            const RECT r = placeInParent(graphs[index]);
            if (!EqualRect(&expected[index], &r))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(waitUntil(placed, 5000));
    for (int index = 0; index < 2; ++index) {
        const RECT r = placeInParent(graphs[index]);
        EXPECT_EQ(r.left, expected[index].left) << "graph " << index;
        EXPECT_EQ(r.top, expected[index].top) << "graph " << index;
        EXPECT_EQ(r.right, expected[index].right) << "graph " << index;
        EXPECT_EQ(r.bottom, expected[index].bottom) << "graph " << index;
    }

    // The window keeps at least 264 x 200.
    SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 264);
    EXPECT_EQ(outer.bottom - outer.top, 200);

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(GraphDemo, DensityPlotShowsItsCellsInABlackGrid)
{
    const RECT plot = clientOnScreen(plotOf(graphs[1]));
    const int width = plot.right - plot.left;
    // A row through the middle of a cell row: the plot's extent is the range,
    // so its 20 rows are a twentieth of the height each.
    const int rowHeight = (plot.bottom - plot.top) / 20;
    const int y = plot.top + rowHeight * 10 + rowHeight / 2;
    // The screen reads black until the window is painted: wait for the blends.
    const auto row = readScreenUntil(RECT{plot.left, y, plot.right, y + 1}, mostlyBlends, 20000);

    // A screenshot for people looking at the run (and the README's).
    pumpMessages(500);
    const RECT shot = clientOnScreen(window);
    savePng(artifactPath(L"graphdemo"), settledRead(shot), shot.right - shot.left, shot.bottom - shot.top);

    // The 60 columns part at black grid lines; between them every pixel is a
    // blend of the minimum green and the maximum blue.
    int blackRuns = 0, blends = 0;
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = row[x];
        if (pixel == black) {
            blackRuns += x == 0 || row[x - 1] != black;
            continue;
        }
        EXPECT_TRUE(isBlend(pixel)) << "x " << x << " " << std::hex << pixel;
        ++blends;
    }
    EXPECT_GE(blackRuns, 58);
    EXPECT_LE(blackRuns, 61);
    EXPECT_GT(blends, width / 2);

    // The first graph's plot is mostly its white background.
    const RECT firstPlot = clientOnScreen(plotOf(graphs[0]));
    EXPECT_TRUE(whiteWithDrawing(settledRead(firstPlot)));

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(GraphDemo, ArrowKeysPanTheFirstGraphAndEscapeEnds)
{
    // The series drawn: the band is no longer plain white.
    expectArrowKeysPanAndEscapeEnds(run, window, plotOf(graphs[0]), whiteWithDrawing);
}

}  // namespace
}  // namespace tavlin::test
