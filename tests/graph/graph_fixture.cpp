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

void GraphTest::render() { refreshGraph(graph); }

COLORREF GraphTest::pixel(int x, int y) const { return GetPixel(GetPanelExDC(graph), x, y); }

RECT GraphTest::plotRect() const
{
    RECT plot{};
    GetWindowRect(record->plotWindow, &plot);
    MapWindowPoints(nullptr, record->containerWindow, reinterpret_cast<POINT*>(&plot), 2);
    return plot;
}

COLORREF GraphTest::plotPixel(int x, int y) const
{
    const RECT plot = plotRect();
    return pixel(plot.left + x, plot.top + y);
}

}  // namespace tavlin::test
