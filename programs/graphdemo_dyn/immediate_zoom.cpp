// The zooms of this program's graph build: the wheel and the context menu's
// Zoom In and Zoom Out change the ranges at once by a factor of 1.5, about
// the data point under the cursor or the page's centre, within two limits:
// no zoom in once a tick label would need more than 4 decimals, no zoom out
// once a range end would exceed 2^52 in magnitude. The view then snaps to
// the new ticks and the pan puts the point back under its pixel. A Ctrl-drag
// draws a box with a live tooltip of its corners and zooms to it at once on
// release, its edges moved onto tick values.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "graph/graph_internal.h"
#include "graph/graph_numbers.h"
#include "plot_mapping.h"

namespace tavlin {

namespace {

constexpr double zoomFactor = 1.5;
constexpr int maximumDecimals = 4;
constexpr double largestRangeEnd = 4503599627370496.0;  // 2^52
constexpr int wheelNotch = 120;

// The shown view of a record: its ranges and the ticks they snapped to.
struct ShownView {
    double xMin, xMax, yMin, yMax, firstXTick, lastXTick, firstYTick, lastYTick;
    explicit ShownView(const GraphRecord& r)
        : xMin(r.xMin), xMax(r.xMax), yMin(r.yMin), yMax(r.yMax), firstXTick(r.firstXTick), lastXTick(r.lastXTick),
          firstYTick(r.firstYTick), lastYTick(r.lastYTick)
    {
    }
    void restore(GraphRecord& r) const
    {
        r.xMin = xMin;
        r.xMax = xMax;
        r.yMin = yMin;
        r.yMax = yMax;
        r.firstXTick = firstXTick;
        r.lastXTick = lastXTick;
        r.firstYTick = firstYTick;
        r.lastYTick = lastYTick;
    }
};

bool ticksTooFine(const GraphRecord& r)
{
    return decimalCount(r.firstXTick) > maximumDecimals || decimalCount(r.lastXTick) > maximumDecimals ||
           decimalCount(r.firstYTick) > maximumDecimals || decimalCount(r.lastYTick) > maximumDecimals;
}

bool rangeEndTooLarge(double value) { return !std::isfinite(value) || std::fabs(value) > largestRangeEnd; }

int32_t pannedBy(double pan, double pixels) { return roundToInt(pan + pixels); }

// Zooms in (direction 1) or out (-1) about the data point at pixel `at` of a
// window of that client size, as the plot maps it; the pan then puts the
// point back under that pixel in the snapped view.
void zoomAbout(GraphRecord& record, HWND window, POINT at, int direction)
{
    RECT client{};
    GetClientRect(window, &client);
    const double width = client.right, height = client.bottom;
    const PlotMapping before{record, width, height};
    if (!before.maps() || !graphRangesValid(record))
        return;
    if (direction > 0 &&
        (decimalCount(record.lastXTick) > maximumDecimals || decimalCount(record.lastYTick) > maximumDecimals))
        return;
    const double x = before.dataX(at.x), y = before.dataY(at.y);
    const double scale = direction > 0 ? 1 / zoomFactor : zoomFactor;
    const std::array<double, 4> zoomed{x + (record.xMin - x) * scale, x + (record.xMax - x) * scale,
                                       y + (record.yMin - y) * scale, y + (record.yMax - y) * scale};
    // Beyond 2^52 at either end of either axis the ticks stop being exact.
    for (double end : zoomed)
        if (rangeEndTooLarge(end))
            return;
    if (!(zoomed[0] < zoomed[1] && zoomed[2] < zoomed[3]))
        return;
    const ShownView kept(record);
    record.xMin = zoomed[0];
    record.xMax = zoomed[1];
    record.yMin = zoomed[2];
    record.yMax = zoomed[3];
    updateDisplayedRanges(record, width, height);
    const PlotMapping after{record, width, height};
    // A refused zoom puts back the view as shown, its ticks included.
    if ((direction > 0 && ticksTooFine(record)) || !after.maps()) {
        kept.restore(record);
        return;
    }
    const double x2 = after.dataX(at.x), y2 = after.dataY(at.y);
    const int ax = roundToInt(after.px(x)), bx = roundToInt(after.px(x2));
    const int ay = roundToInt(after.up(y) + record.panY), by = roundToInt(after.up(y2) + record.panY);
    record.panX = pannedBy(record.panX, -(double(ax) - bx));
    record.panY = pannedBy(record.panY, double(ay) - by);
    graphcore::plotHovered(record, PanelExID(reinterpret_cast<INT_PTR>(record.plotWindow), 0));
    refreshGraph(reinterpret_cast<INT_PTR>(record.containerWindow));
}

// Where the mouse was when the message came: the program may lag behind it.
POINT messageCursorIn(HWND window)
{
    const DWORD position = GetMessagePos();
    POINT cursor{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    ScreenToClient(window, &cursor);
    return cursor;
}

// The snapped ends of one axis of a box: the first tick of the box's span,
// and the last tick of the span from that first tick on.
struct SnappedAxis {
    double minimum, maximum;
};
SnappedAxis snapToTicks(double minimum, double maximum, double length, double spacing)
{
    const int wanted = wantedTickCount(length, spacing);
    const int count = countAxisTicks(minimum, maximum, wanted);
    const double first = tickValue(minimum, maximum, wanted, 0);
    return {first, tickValue(first, maximum, wanted, count > 1 ? count - 1 : count)};
}

bool snappedAxisUsable(const SnappedAxis& axis)
{
    return std::isfinite(axis.minimum) && std::isfinite(axis.maximum) && axis.minimum < axis.maximum &&
           decimalCount(axis.minimum) <= maximumDecimals && decimalCount(axis.maximum) <= maximumDecimals;
}

// "X: a , Y: b  X2: c , Y2: d" for the box's start and end corners, one
// decimal more than the last tick labels carry.
void showZoomBoxTip(GraphRecord& record, HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const PlotMapping map{record, double(client.right), double(client.bottom)};
    if (!map.maps() || !graphRangesValid(record))
        return;
    const int xDecimals = decimalCount(record.lastXTick) + 1, yDecimals = decimalCount(record.lastYTick) + 1;
    const std::wstring text = L"X: " + fixedText(map.dataX(record.zoomBoxStartX), xDecimals) + L" , Y: " +
                              fixedText(map.dataY(record.zoomBoxStartY), yDecimals) + L"  X2: " +
                              fixedText(map.dataX(record.zoomBoxEndX), xDecimals) + L" , Y2: " +
                              fixedText(map.dataY(record.zoomBoxEndY), yDecimals);
    setGraphTooltip(record, text.c_str());
}

// The zoom to the box from the start corner to `end`; false when refused.
bool zoomToBox(GraphRecord& record, HWND window, POINT end)
{
    if (decimalCount(record.lastXTick) > maximumDecimals || decimalCount(record.lastYTick) > maximumDecimals)
        return false;
    RECT client{};
    GetClientRect(window, &client);
    const double width = client.right, height = client.bottom;
    const PlotMapping map{record, width, height};
    if (!map.maps() || !graphRangesValid(record))
        return false;
    if (end.x == record.zoomBoxStartX || end.y == record.zoomBoxStartY)
        return false;
    const double x1 = map.dataX(record.zoomBoxStartX), x2 = map.dataX(end.x);
    const double y1 = map.dataY(record.zoomBoxStartY), y2 = map.dataY(end.y);
    const double spacing = scaledSize(record.minTickSpacing);
    const SnappedAxis x = snapToTicks(std::min(x1, x2), std::max(x1, x2), width, spacing);
    const SnappedAxis y = snapToTicks(std::min(y1, y2), std::max(y1, y2), height, spacing);
    // A snapped minimum not below its maximum would leave no span to map.
    if (!snappedAxisUsable(x) || !snappedAxisUsable(y))
        return false;
    record.xMin = x.minimum;
    record.xMax = x.maximum;
    record.yMin = y.minimum;
    record.yMax = y.maximum;
    record.panX = record.panY = 0;
    return true;
}

}  // namespace

namespace graphcore {

bool zoomBoxAtOnce(GraphRecord& record, HWND page, int mode)
{
    const INT_PTR container = reinterpret_cast<INT_PTR>(record.containerWindow);
    if (mode == 1 && graphZoomBoxTracking == 0) {
        const POINT start = messageCursorIn(page);
        record.zoomBoxStartX = record.zoomBoxEndX = start.x;
        record.zoomBoxStartY = record.zoomBoxEndY = start.y;
        SetCapture(page);
        record.zoomBoxShown = 1;
        graphZoomBoxTracking = 1;
        graphZoomBoxRecord = &record;
        refreshGraph(container);
        showZoomBoxTip(record, page);
    } else if (mode == 0 && graphZoomBoxTracking == 1 && graphZoomBoxRecord == &record) {
        const POINT end = messageCursorIn(page);
        record.zoomBoxEndX = end.x;
        record.zoomBoxEndY = end.y;
        refreshGraph(container);
        showZoomBoxTip(record, page);
    } else if (mode == -1 && graphZoomBoxTracking == 1 && graphZoomBoxRecord == &record) {
        // Cleared first: the release sends WM_CAPTURECHANGED, which comes back here.
        graphZoomBoxTracking = 0;
        graphZoomBoxRecord = nullptr;
        ReleaseCapture();
        zoomToBox(record, page, messageCursorIn(page));
        record.zoomBoxShown = 0;
        record.zoomBoxStartX = record.zoomBoxStartY = record.zoomBoxEndX = record.zoomBoxEndY = 0;
        refreshGraph(container);
    }
    return true;
}

bool zoomByWheel(GraphRecord& record, HWND page, int distance)
{
    // One zoom per message, however many notches it carries; less than a notch does nothing.
    const int notches = distance / wheelNotch;
    if (notches != 0) {
        zoomAbout(record, page, messageCursorIn(page), notches > 0 ? 1 : -1);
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
