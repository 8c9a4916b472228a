// The hover tooltip of this program's graph build: resting the mouse on a
// plot shows the data coordinates under it, the value of each density cell
// under it and the end value of the first bar under it.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "graph/graph_internal.h"
#include "graph/graph_numbers.h"
#include "plot_mapping.h"

namespace tavlin {

namespace {

int clampedCell(double offset, double cellSize, int highest)
{
    return std::clamp(floorToInt(offset / cellSize), 0, highest);
}

// "  Density: " and the value of the cell painted under the cursor; nothing
// when the plot's cells have no size.
std::wstring densityPart(const GraphDensityPlot& plot, const PlotMapping& map, POINT cursor)
{
    // The cells part the box into C + 1 columns and R + 1 rows, row 0 on top.
    const double left = map.px(plot.x1), right = map.px(plot.x2);
    const double top = map.py(plot.y2), bottom = map.py(plot.y1);
    const double cellWidth = (right - left) / (plot.columns + 1), cellHeight = (bottom - top) / (plot.rows + 1);
    if (!std::isfinite(cellWidth) || !std::isfinite(cellHeight) || cellWidth == 0 || cellHeight == 0)
        return L"";
    const int column = clampedCell(cursor.x - left, cellWidth, plot.columns);
    const int row = clampedCell(cursor.y - top, cellHeight, plot.rows);
    return L"  Density: " + defaultText(plot.value(column, row));
}

bool insideBar(const GraphBar& bar, POINT cursor)
{
    return cursor.x >= roundToInt(bar.drawnLeft) && cursor.x <= roundToInt(bar.drawnRight) &&
           cursor.y >= roundToInt(bar.drawnTop) && cursor.y <= roundToInt(bar.drawnBottom);
}

}  // namespace

namespace graphcore {

void plotHovered(GraphRecord& record, HWND page)
{
    RECT client{};
    GetClientRect(page, &client);
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(page, &cursor);
    const PlotMapping map{record, double(client.right), double(client.bottom)};
    if (!map.maps() || !graphRangesValid(record))
        return;
    const double x = map.dataX(cursor.x), y = map.dataY(cursor.y);
    // One decimal more than the last tick label carries.
    std::wstring text = L"X: " + fixedText(x, decimalCount(record.lastXTick) + 1) + L" , Y: " +
                        fixedText(y, decimalCount(record.lastYTick) + 1);
    for (const GraphDensityPlot& plot : record.densityPlots)
        if (plot.tooltipValues == 1 && plot.x1 <= x && x <= plot.x2 && plot.y1 <= y && y <= plot.y2)
            text += densityPart(plot, map, cursor);
    for (const GraphBarSet& set : record.barSets) {
        // The last slot is the spare one the adder keeps.
        const auto end = set.bars.empty() ? set.bars.end() : set.bars.end() - 1;
        const auto hit = std::find_if(set.bars.begin(), end, [&](const GraphBar& bar) { return insideBar(bar, cursor); });
        if (hit != end) {
            text += L"  Value: " + defaultText(hit->endValue);
            break;
        }
    }
    setGraphTooltip(record, text.c_str());
}

}  // namespace graphcore

}  // namespace tavlin
