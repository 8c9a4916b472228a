// The zooms of this program's graph build: the wheel and the context menu's
// Zoom In and Zoom Out change the ranges at once by a factor of 1.5, about
// the data point under the cursor or the page's centre, within two limits:
// no zoom in once a tick label would need more than 4 decimals, no zoom out
// once a range end would exceed 2^52 in magnitude.
#include <windows.h>

#include <array>
#include <cmath>

#include "graph/graph_internal.h"
#include "graph/graph_numbers.h"
#include "plot_mapping.h"

namespace tavlin {

namespace {

constexpr double zoomFactor = 1.5;
constexpr int maximumDecimals = 4;
constexpr double largestRangeEnd = 4503599627370496.0;  // 2^52
constexpr int wheelNotch = 120;

// The tick values that the first and the last label of an axis would show.
bool labelsTooFine(double minimum, double maximum, double length, double spacing)
{
    const int wanted = wantedTickCount(length, spacing);
    const int count = countAxisTicks(minimum, maximum, wanted);
    const double first = tickValue(minimum, maximum, wanted, 0);
    const double last = tickValue(minimum, maximum, wanted, count > 1 ? count - 1 : count);
    return decimalCount(first) > maximumDecimals || decimalCount(last) > maximumDecimals;
}

bool rangeEndTooLarge(double value) { return !std::isfinite(value) || std::fabs(value) > largestRangeEnd; }

// Zooms in (direction 1) or out (-1) about the data point at pixel (x, y) of
// a window of that client size, as the plot maps it.
void zoomAbout(GraphRecord& record, HWND window, POINT at, int direction)
{
    RECT client{};
    GetClientRect(window, &client);
    const double width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0 || !graphRangesValid(record))
        return;
    if (direction > 0 &&
        (decimalCount(record.lastXTick) > maximumDecimals || decimalCount(record.lastYTick) > maximumDecimals))
        return;
    const PlotMapping map{record, width, height};
    const double x = map.dataX(at.x), y = map.dataY(at.y);
    // Scaling the ranges about the point keeps it on the same pixel, pan unchanged.
    const double scale = direction > 0 ? 1 / zoomFactor : zoomFactor;
    const std::array<double, 4> zoomed{x + (record.xMin - x) * scale, x + (record.xMax - x) * scale,
                                       y + (record.yMin - y) * scale, y + (record.yMax - y) * scale};
    if (direction > 0) {
        const double spacing = scaledSize(record.minTickSpacing);
        // The labels are those of the plot, whatever window the zoom came through.
        if (labelsTooFine(zoomed[0], zoomed[1], record.plotWidth, spacing) ||
            labelsTooFine(zoomed[2], zoomed[3], record.plotHeight, spacing))
            return;
    } else {
        for (double end : zoomed)
            if (rangeEndTooLarge(end))
                return;
    }
    if (!(zoomed[0] < zoomed[1] && zoomed[2] < zoomed[3]))
        return;
    record.xMin = zoomed[0];
    record.xMax = zoomed[1];
    record.yMin = zoomed[2];
    record.yMax = zoomed[3];
    graphcore::plotHovered(record, PanelExID(reinterpret_cast<INT_PTR>(record.plotWindow), 0));
    refreshGraph(reinterpret_cast<INT_PTR>(record.containerWindow));
}

}  // namespace

namespace graphcore {

bool zoomByWheel(GraphRecord& record, HWND page, int distance)
{
    // One zoom per message, however many notches it carries; less than a notch does nothing.
    const int notches = distance / wheelNotch;
    if (notches != 0) {
        // Where the wheel turned: the cursor may have moved on since.
        const DWORD position = GetMessagePos();
        POINT cursor{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        ScreenToClient(page, &cursor);
        zoomAbout(record, page, cursor, notches > 0 ? 1 : -1);
    }
    return true;
}

void zoomFromMenu(GraphRecord& record, HWND page, int direction)
{
    // The centre of the page the command came through, margins included.
    RECT client{};
    GetClientRect(page, &client);
    zoomAbout(record, page, POINT{client.right / 2, client.bottom / 2}, direction);
}

}  // namespace graphcore

}  // namespace tavlin
