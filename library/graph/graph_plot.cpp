// The plot panel's callback: the white background and the grid at the
// parsed tick values on the erase, and the data layers on the paint.
#include "graph_internal.h"

#include <cmath>

#include "graph_annotations.h"
#include "graph_bars.h"
#include "graph_core.h"
#include "graph_density.h"
#include "graph_even_ticks.h"
#include "graph_numbers.h"
#include "graph_primitives.h"
#include "graph_series.h"

namespace tavlin {

namespace {

constexpr int originDashStyle = 2;  // dots
constexpr uint32_t zoomBoxFill = 0x230000FF, zoomBoxOutline = 0xC80000C8;

// The client size as the painting takes it, stored for the zoom code.
void readPlotSize(GraphRecord& record, HWND window, double& width, double& height)
{
    // Both painting passes call this first, so the stored plot size follows each pass that runs,
    // even one that then returns early because the ranges are unusable.
    RECT client{};
    GetClientRect(window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
    record.plotWidth = roundToInt(width);
    record.plotHeight = roundToInt(height);
}

// The grid at even whole-pixel steps, one step wider than the plot on each
// side so that it covers the plot while panned by less than a step.
void paintEvenGrid(GraphRecord& record, HDC dc, double W, double H)
{
    // The tick fields are refreshed before the early return below, so plotSpan has current values
    // for the data layers even when the steps are too fine to draw a grid.
    updateDisplayedRanges(record, W, H);
    const int spacing = scaledSize(record.minTickSpacing);
    const int majorWidth = scaledSize(record.majorGridWidth), minorWidth = scaledSize(record.minorGridWidth);
    const EvenSteps xSteps = evenSteps(record.xMin, record.xMax, W, spacing);
    const EvenSteps ySteps = evenSteps(record.yMin, record.yMax, H, spacing);
    // Below a pixel per step the lines would pile up: no grid, as no ticks.
    if (!xSteps.drawable() || !ySteps.drawable())
        return;
    // The pan is rounded once and shared by the line positions and the line extents, so the whole
    // grid shifts by the same whole number of pixels.
    const int32_t panX = roundToInt(record.panX), panY = roundToInt(record.panY);
    const bool minorShown = record.minorGridShown == 1;
    const auto widthOf = [&](const EvenGridLine& line) { return line.major ? majorWidth : minorWidth; };
    const auto colourOf = [&](const EvenGridLine& line) {
        return line.major ? record.majorGridColour : record.minorGridColour;
    };
    // Lines start one step before the panned edge and run two steps longer than the plot. With a
    // height of 300, a step of 50 and a pan of 20 they reach from -30 to 370, and with a pan of
    // -49 from -99 to 301.
    const float top = float(panY) - ySteps.exact(), tall = float(H) + 2 * ySteps.exact();
    for (const EvenGridLine& line : evenGridLines(W, panX, xSteps, minorShown, majorWidth, minorWidth))
        fillVerticalLine(dc, float(line.position), top, tall, float(widthOf(line)), colourOf(line), 0);
    const float left = float(panX) - xSteps.exact(), wide = float(W) + 2 * xSteps.exact();
    for (const EvenGridLine& line : evenGridLines(H, panY, ySteps, minorShown, majorWidth, minorWidth))
        fillHorizontalLine(dc, left, float(line.position), wide, float(widthOf(line)), colourOf(line), 0);
}

void paintGrid(GraphRecord& record, HWND window, HDC dc)
{
    double W = 0, H = 0;
    readPlotSize(record, window, W, H);
    const double panXi = roundCoordinate(record.panX), panYi = roundCoordinate(record.panY);
    RECT client{0, 0, LONG(W), LONG(H)};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, white);
    DeleteObject(white);
    // The white fill comes before this test, so a hidden grid or an invalid range still leaves a
    // cleared plot rather than old pixels.
    if (!record.majorGridShown || !graphRangesValid(record))
        return;
    // The choice is made at compile time. Even-step builds leave here, and the code below serves
    // the builds that place lines at tick values.
    if constexpr (GraphBuild::tickPlacement == TickPlacement::EvenSteps) {
        paintEvenGrid(record, dc, W, H);
        return;
    }
    const int spacing = scaledSize(record.minTickSpacing);
    const int majorWidth = scaledSize(record.majorGridWidth), minorWidth = scaledSize(record.minorGridWidth);
    const double xMin = record.xMin, xMax = record.xMax, yMin = record.yMin, yMax = record.yMax;
    const int nx = wantedTickCount(W, spacing), ny = wantedTickCount(H, spacing);
    const int tx = countAxisTicks(xMin, xMax, nx), ty = countAxisTicks(yMin, yMax, ny);
    if (tx == 0 || ty == 0)
        return;  // an axis without ticks has no grid
    const auto xValue = [&](int i) { return tickValue(xMin, xMax, nx, i); };
    const auto yValue = [&](int i) { return tickValue(yMin, yMax, ny, i); };
    // Linear maps from data to pixels: with W 400 and a range of 0 to 10, the value 2.5 lands at
    // 100. The divisor cannot be zero because graphRangesValid has already required min < max.
    const auto mx = [&](double v) { return W / (xMax - xMin) * (v - xMin); };
    const auto my = [&](double v) { return H / (yMax - yMin) * (v - yMin); };
    // The pixel distance between two neighbouring ticks, used as the overhang of the crossing
    // lines. With W 400, a range of 0 to 10 and ticks 2 apart, dx is 80.
    const double dx = roundCoordinate(std::fabs(roundCoordinate(mx(xValue(1))) - mx(xValue(0))));
    const double dy = roundCoordinate(std::fabs(roundCoordinate(my(yValue(1))) - my(yValue(0))));

    const auto vertical = [&](double value, int width, uint32_t colour) {
        double x = panXi + mx(value);
        // A thick line is centred on its value with integer division, so a width of 3 moves left
        // by 1 pixel and a width of 5 by 2.
        if (width > 1)
            x -= width / 2;
        fillVerticalLine(dc, float(x), float(panYi - dy), float(H + 2 * dy), float(width), colour, 0);
    };
    // The loop runs from -1 to tx inclusive, which gives tx + 2 major lines. The extra one at each
    // end comes into view while the plot is panned by less than a step.
    for (int i = -1; i <= tx; ++i) {
        const double value = xValue(i);
        vertical(value, majorWidth, record.majorGridColour);
        // A minor line lies halfway to the next major one, so majors at 2 and 4 give a minor at 3.
        if (record.minorGridShown == 1)
            vertical((value + xValue(i + 1)) / 2, minorWidth, record.minorGridColour);
    }
    const auto horizontal = [&](double value, int width, uint32_t colour) {
        // Pixel rows grow downwards while values grow upwards, so the mapped height is taken from
        // H before the pan moves it.
        double y = panYi + H - my(value);
        if (width > 1)
            y -= width / 2;
        fillHorizontalLine(dc, float(panXi - dx), float(y), float(W + 2 * dx), float(width), colour, 0);
    };
    for (int i = -1; i <= ty; ++i) {
        const double value = yValue(i);
        horizontal(value, majorWidth, record.majorGridColour);
        if (record.minorGridShown == 1)
            horizontal((value + yValue(i + 1)) / 2, minorWidth, record.minorGridColour);
    }
}

void paintLayers(GraphRecord& record, HWND window, HDC dc)
{
    double W = 0, H = 0;
    readPlotSize(record, window, W, H);
    if (!graphRangesValid(record))
        return;
    // Everything below is mapped through this span, not directly through the record's ranges,
    // because the two differ in even-step builds.
    const PlotSpan span = plotSpan(record);
    // graphRangesValid has checked only the minima and maxima, while the even-step span comes from
    // the tick fields. Those need their own test before they become divisors.
    if constexpr (GraphBuild::tickPlacement == TickPlacement::EvenSteps)
        if (!plotSpanMaps(span, W, H))
            return;  // nothing to map onto, or nothing to map from
    // 2. Origin lines through data 0; none on an edge.
    if (record.originLinesShown == 1) {
        // With W 400, a span of -5 to 5 and no pan, ox is 200. oy is measured up from the bottom,
        // so the downward pan is subtracted and the line is drawn at H - oy. As H is whole, ceil
        // there rounds the drawn row the same way as floor rounds the column.
        const double ox = std::floor(W / (span.xMax - span.xMin) * (0 - span.xMin) + record.panX);
        const double oy = std::ceil(H / (span.yMax - span.yMin) * (0 - span.yMin) - record.panY);
        if (0 < oy && oy < H)
            drawHorizontalLine(dc, 0, float(H - oy), float(W), float(record.originLineWidth), record.originLineColour,
                               originDashStyle, 1);
        if (0 < ox && ox < W)
            drawVerticalLine(dc, float(ox), 0, float(H), float(record.originLineWidth), record.originLineColour,
                             originDashStyle, 1);
    }
    // 3-6. Density plots, rectangular ranges, poly ranges and bar sets.
    paintDensityPlots(record, dc, W, H);
    paintRanges(record, dc, W, H);
    paintPolyRanges(record, dc, W, H);
    paintBarSets(record, dc, W, H);
    // 7-8. Line series; their name boxes are moved apart now and drawn after
    // the rulers and features.
    std::vector<SeriesLabelBox> labels = paintLineSeries(record, dc, W, H);
    layoutSeriesLabels(labels);
    // 9-10. Rulers and features.
    paintRulers(record, dc, W, H);
    paintFeatures(record, dc, W, H);
    // 11. The series name boxes.
    drawSeriesLabels(record, dc, labels, W, H);
    // 12. The zoom box, the same from either corner.
    if (record.zoomBoxShown == 1) {
        // The corners are copied before they are swapped, so the record keeps the direction of the
        // drag. A drag from (80, 60) to (20, 10) is drawn at (20, 10) with a size of 60 by 50.
        int x1 = record.zoomBoxStartX, y1 = record.zoomBoxStartY;
        int x2 = record.zoomBoxEndX, y2 = record.zoomBoxEndY;
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        drawFilledRect(dc, float(x1), float(y1), float(x2) - float(x1), float(y2) - float(y1), 1.0f, zoomBoxFill,
                       zoomBoxOutline, 1);
    }
}

}  // namespace

bool graphRangesValid(const GraphRecord& record)
{
    // NaN and infinity fail the finite tests, and an empty or reversed range fails the strict
    // comparisons. Code that divides by max - min relies on this.
    return std::isfinite(record.xMin) && std::isfinite(record.xMax) && std::isfinite(record.yMin) &&
           std::isfinite(record.yMax) && record.xMin < record.xMax && record.yMin < record.yMax;
}

PlotSpan plotSpan(const GraphRecord& record)
{
    // Even-step builds map the data to the first and last tick, which updateDisplayedRanges must
    // have stored earlier. Other builds use the axis ranges as they are.
    if constexpr (GraphBuild::tickPlacement == TickPlacement::EvenSteps)
        return {record.firstXTick, record.lastXTick, record.firstYTick, record.lastYTick};
    else
        return {record.xMin, record.xMax, record.yMin, record.yMax};
}

bool plotSpanMaps(const PlotSpan& span, double width, double height)
{
    // Only a span of zero length is refused here. A reversed one passes, since it still gives a
    // usable divisor.
    return width > 0 && height > 0 && std::isfinite(span.xMin) && std::isfinite(span.xMax) &&
           std::isfinite(span.yMin) && std::isfinite(span.yMax) && span.xMin != span.xMax && span.yMin != span.yMax;
}

void updateDisplayedRanges(GraphRecord& record, double width, double height)
{
    // The ranges are not checked here; paintEvenGrid gets this far only after graphRangesValid has
    // accepted them.
    const int spacing = scaledSize(record.minTickSpacing);
    const DisplayedTicks x = displayedTicks(record.xMin, record.xMax, width, spacing);
    const DisplayedTicks y = displayedTicks(record.yMin, record.yMax, height, spacing);
    record.firstXTick = x.first;
    record.lastXTick = x.last;
    record.firstYTick = y.first;
    record.lastYTick = y.last;
}

LRESULT CALLBACK graphPlotCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GraphRecord* record = graphOfWindow(window);
    if (!record)
        return 0;
    // The callback serves the plot window itself and windows inside it. Mouse actions apply just
    // to a direct child of the plot window.
    const bool onPlotPage = GetParent(window) == record->plotWindow;
    switch (message) {
    case WM_NCDESTROY:
        // Destroying a child page must not drop the record, so only the plot window's own end does
        // that. The record is not used afterwards.
        if (window == record->plotWindow)
            forgetGraphWindow(window);
        break;
    case WM_GETMINMAXINFO:
        allowPresetPage(lParam);
        break;
    case WM_SIZE:
        layoutGraphLegend(*record);
        break;
    case WM_ERASEBKGND:
        // Painting goes into the device context passed in wParam; without one nothing is drawn.
        if (wParam)
            paintGrid(*record, window, reinterpret_cast<HDC>(wParam));
        break;
    case WM_PAINT:
        if (wParam)
            paintLayers(*record, window, reinterpret_cast<HDC>(wParam));
        break;
    case WM_LBUTTONDOWN:
        // Ctrl at the moment of the press chooses the zoom box instead of panning. In both calls 1
        // starts a drag, 0 follows it and -1 ends it.
        if (onPlotPage && (wParam & MK_CONTROL))
            setGraphZoomBox(*record, window, 1);
        else if (onPlotPage)
            setGraphPanning(*record, window, 1);
        break;
    case WM_MOUSEMOVE:
        graphMenuOwner = nullptr;
        if (onPlotPage && (wParam & MK_LBUTTON)) {
            // Ctrl may have been let go since the press, so it is not read again and both kinds of
            // drag are told of the move.
            setGraphPanning(*record, window, 0);
            setGraphZoomBox(*record, window, 0);
        } else if (onPlotPage) {
            graphcore::plotHovered(*record, window);
        }
        break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // A lost capture (a modal box, a focus change) ends the drag as a release does.
        if (onPlotPage) {
            // Giving up the capture on a release also brings WM_CAPTURECHANGED, so these end calls
            // can arrive twice for one drag.
            setGraphPanning(*record, window, -1);
            setGraphZoomBox(*record, window, -1);
        }
        break;
    case WM_RBUTTONUP:
        if (onPlotPage) {
            POINT cursor{};
            // The menu gets screen coordinates from GetCursorPos, whereas lParam holds client
            // ones.
            GetCursorPos(&cursor);
            showGraphContextMenu(*record, window, cursor.x, cursor.y);
        }
        break;
    case WM_MOUSEWHEEL:
        // The wheel delta is signed: the cast turns a high word of 0xFF88 into -120, where an
        // unsigned reading would lose the direction. The record-wide zoom runs only if the first
        // handler declines.
        if (!graphcore::zoomByWheel(*record, window, static_cast<short>(HIWORD(wParam))))
            zoomGraphByWheel(*record, static_cast<short>(HIWORD(wParam)));
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace tavlin
