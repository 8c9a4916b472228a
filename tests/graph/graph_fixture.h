// Helpers of the graph window tests: a started library with a plain window
// holding one graph, and reads of the graph's composited pixels.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "graph/graph_internal.h"
#include "graph/graph_primitives.h"
#include "panel_fixture.h"
#include "tavlin_graph.h"

namespace tavlin::test {

class GraphTest : public TrackedTest {
protected:
    // A graph of `width` x `height` at the window's top-left.
    void makeGraph(int width = 520, int height = 440);
    // The same over 0..100 on both axes, rendered: a 400 x 320 plot.
    void makeRangedGraph();
    void TearDown() override
    {
        setGraphQuality(1);
        TrackedTest::TearDown();
    }

    // Lays the graph out, renders it and reads a pixel of the container's buffer
    // (container client coordinates).
    void render();
    COLORREF pixel(int x, int y) const;
    // A pixel of the plot (plot client coordinates).
    COLORREF plotPixel(int x, int y) const;
    // The plot's client rectangle in the container's client coordinates.
    RECT plotRect() const;

    HWND window = nullptr;
    INT_PTR graph = 0;
    GraphRecord* record = nullptr;
};

// A 520 x 440 graph without grid over 0..16 x 0..100: its plot is 400 x 320,
// 25 pixels a unit across and 3.2 up, for tests of the data layers.
class GraphLayerTest : public GraphTest {
protected:
    void SetUp() override;
    // Plot pixels of a colour within a plot rectangle, on every rowStep-th row.
    int countIn(COLORREF colour, int left, int top, int right, int bottom, int rowStep = 1) const;
    // Plot pixels that are not white; large areas are read on every third row.
    int inkIn(int left, int top, int right, int bottom) const;
};

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF majorGrey = RGB(0xCC, 0xCC, 0xCC);
constexpr COLORREF minorGrey = RGB(0xEA, 0xEA, 0xEA);

}  // namespace tavlin::test
