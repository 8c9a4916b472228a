// The legend panel. Its entries and painting come with the legend itself;
// until then every graph's legend is empty, 0 x 0, and takes no room.
#include "graph_internal.h"

#include "graph_core.h"

namespace tavlin {

int layoutGraphLegend(GraphRecord& record)
{
    SetWindowPos(record.legendWindow, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const bool changed = record.legendWidth != 0 || record.legendHeight != 0;
    record.legendWidth = 0;
    record.legendHeight = 0;
    if (changed)
        refreshGraph(reinterpret_cast<INT_PTR>(record.containerWindow));
    return 0;
}

LRESULT CALLBACK graphLegendCallback(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    GraphRecord* record = graphOfWindow(window);
    if (!record)
        return 0;
    switch (message) {
    case WM_NCDESTROY:
        if (window == record->legendWindow)
            RemovePropW(window, MAKEINTATOM(graphcore::graphAtom()));
        break;
    case WM_GETMINMAXINFO:
        allowPresetPage(lParam);
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace tavlin
