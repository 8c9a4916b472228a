// Helpers of the in-process tests of the shared-library program's graph
// build: the build is compiled into the test program, which binds the real
// Tavlin.dll by name when the tests start, as the program does.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "graph/graph_internal.h"
#include "tavlin_graph.h"
#include "test_support.h"

namespace tavlin::test {

// Whether Tavlin.dll was in the process before the binding opened it: a
// linked import would have loaded it with the program.
bool libraryLoadedBeforeBinding();
// The windows below a window, at any depth.
int childWindows(HWND parent);

class GraphBuildTest : public testing::Test {
protected:
    // A visible top-level window of the given client size, the graphs' parent.
    void SetUp() override;
    void TearDown() override;

    // createGraph in the build's argument order, the number first.
    static INT_PTR create(HWND parent, int number, int x, int y, int width, int height);
    // A graph at the window's top-left, ranged 0..16 x 0..100 without grid
    // lines (a 400 x 320 plot at 520 x 440), rendered.
    INT_PTR makeGraph(int width = 520, int height = 440);
    static GraphRecord* recordOf(INT_PTR graph);
    static HWND plotPage(INT_PTR graph);

    // Renders the graph and reads a pixel of its plot (plot client coordinates)
    // from the container's page buffer.
    static void render(INT_PTR graph);
    static COLORREF plotPixel(INT_PTR graph, int x, int y);
    static SIZE plotSize(INT_PTR graph);

    // The hover text with the pointer at a plot client point.
    static std::wstring hoverText(INT_PTR graph, int x, int y);

    HWND window = nullptr;
};

constexpr COLORREF blue = RGB(0, 0, 255);
constexpr COLORREF red = RGB(255, 0, 0);

// Two density plots without value texts or cell grids: the lower one spans the whole plot
// in blue (value 5); the upper one, added later, covers the right half with
// a red cell (1) and a fully transparent one (0).
void addOverlappingPlots(INT_PTR graph);

}  // namespace tavlin::test
