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

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF majorGrey = RGB(0xCC, 0xCC, 0xCC);
constexpr COLORREF minorGrey = RGB(0xEA, 0xEA, 0xEA);

}  // namespace tavlin::test
