/*
 * Creates a window holding a graph and reads the drawn result back pixel by pixel. makeGraph has
 * to run first, since it sets the handle and record that the other helpers use. Plot coordinates
 * go from countIn through plotPixel, which adds the plot's offset, to GetPixel on the graph's DC.
 */
#include "graph_fixture.h"

namespace tavlin::test {

void GraphTest::makeGraph(int width, int height)
{
    window = CreateWindowExW(0, registerWindowClass(L"TavlinGraphTestWindow", DefWindowProcW), L"Graph",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 60, height + 80, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    graph = createGraph(window, -1, 0, 0, width, height);
    ASSERT_NE(graph, 0);
    record = findGraph(graph);
    ASSERT_NE(record, nullptr);
}

void GraphTest::makeRangedGraph()
{
    makeGraph(520, 440);
    ASSERT_EQ(setGraphRanges(graph, 0, 100, 0, 100, 0), 1);
    render();
}

void GraphTest::render() { refreshGraph(graph); }

COLORREF GraphTest::pixel(int x, int y) const { return GetPixel(GetPanelExDC(graph), x, y); }

RECT GraphTest::plotRect() const
{
    RECT plot{};
    GetWindowRect(record->plotWindow, &plot);
    // GetWindowRect answers in screen coordinates; mapping both corners as two points makes them
    // relative to the container.
    MapWindowPoints(nullptr, record->containerWindow, reinterpret_cast<POINT*>(&plot), 2);
    return plot;
}

COLORREF GraphTest::plotPixel(int x, int y) const
{
    const RECT plot = plotRect();
    return pixel(plot.left + x, plot.top + y);
}

void GraphLayerTest::SetUp()
{
    GraphTest::SetUp();
    makeGraph(520, 440);
    ASSERT_EQ(setGraphGrid(graph, 0, 0, 1, 0, 0, 1, 0, 0xFF000000, 1, 1), 1);
    ASSERT_EQ(setGraphRanges(graph, 0, 16, 0, 100, 1), 1);
}

int GraphLayerTest::countIn(COLORREF colour, int left, int top, int right, int bottom, int rowStep) const
{
    int count = 0;
    for (int y = top; y < bottom; y += rowStep)
        for (int x = left; x < right; ++x)
            count += plotPixel(x, y) == colour;
    return count;
}

int GraphLayerTest::inkIn(int left, int top, int right, int bottom) const
{
    const int rowStep = bottom - top > 60 ? 3 : 1;
    // Rounded up to equal the rows countIn visits: a height of 100 at step 3 gives 34, offsets 0
    // to 99. One row fewer would lower the ink count by a full width.
    const int rows = (bottom - top + rowStep - 1) / rowStep;
    return (right - left) * rows - countIn(white, left, top, right, bottom, rowStep);
}

}  // namespace tavlin::test
