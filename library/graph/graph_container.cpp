// The container panel's callback: the layout that places the plot, and the
// paint of the title, axis titles, tick marks, axis numbers and frame. The
// paint also turns the pan offsets into whole tick steps of the ranges.
#include "graph_internal.h"

#include <algorithm>
#include <cmath>

#include "graph_core.h"
#include "graph_even_ticks.h"
#include "graph_numbers.h"
#include "graph_primitives.h"

namespace tavlin {

namespace {

// Sizes of the layout at the current preset.
struct ScaledSizes {
    int margin, titlePadding, axisTitlePadding, labelGap, spacing, tickLength, tickWidth;
    explicit ScaledSizes(const GraphRecord& record)
        : margin(scaledSize(record.outerMargin)),
          titlePadding(scaledSize(record.titlePadding)),
          axisTitlePadding(scaledSize(record.axisTitlePadding)),
          labelGap(scaledSize(record.labelGap)),
          spacing(scaledSize(record.minTickSpacing)),
          tickLength(scaledSize(record.tickLength)),
          tickWidth(scaledSize(record.tickWidth))
    {
    }
};

int legendClientHeight(const GraphRecord& record)
{
    RECT legend{};
    if (record.legendWindow)
        GetClientRect(record.legendWindow, &legend);
    return legend.bottom - legend.top;
}

void layoutContainer(GraphRecord& record, HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    const PlotBox box = currentPlotBox(record, dc, client.right, client.bottom);
    ReleaseDC(window, dc);
    // A plot box smaller than nothing still moves the plot, at size 0.
    MoveWindow(record.plotWindow, box.x, box.y, std::max(0, roundCoordinate(box.width)),
               std::max(0, roundCoordinate(box.height)), FALSE);
}

// One axis as the paint sees it: the wanted count, the tick count and the tick values.
struct PaintAxis {
    double minimum, maximum;
    int wanted = 2, count = 2;
    double value(int index) const { return tickValue(minimum, maximum, wanted, index); }
    std::wstring label(int index) const
    {
        std::wstring text = formatTickLabel(minimum, maximum, wanted, index);
        if (static_cast<float>(parseNumber(text)) == 0)
            text = L"0";
        return text;
    }
};

// Whole tick steps of a pan offset: the offset keeps what is left, at most one
// tick distance. Many steps are taken at once, so a huge offset costs no more.
template <class PanOffset>
void convertPan(PanOffset& pan, int distance, double step, double& minimum, double& maximum, int direction)
{
    constexpr int repeatedSteps = 64;
    const double d = distance;
    if (!(pan > d) && !(pan < -d))
        return;
    const double sign = pan > d ? 1 : -1;
    const double steps = std::ceil(std::fabs(pan) / d) - 1;
    if (steps < repeatedSteps) {
        for (int i = 0; i < repeatedSteps && (sign > 0 ? pan > d : pan < -d); ++i) {
            minimum -= direction * sign * step;
            maximum -= direction * sign * step;
            pan -= sign * d;
        }
        return;
    }
    minimum -= direction * sign * step * steps;
    maximum -= direction * sign * step * steps;
    // The remainder exactly, as the repeated subtraction would leave it.
    const double rest = std::fmod(std::fabs(pan), d);
    pan = sign * (rest == 0 ? d : rest);
}

// The plot box in the container's client area of cw x ch pixels.
struct PlotFrame {
    int x, y;
    double W, H;
    int cw, ch;
};

// A tick mark at p on the plot's top and bottom edges, clipped to its span.
void drawXTickMarks(const GraphRecord& record, HDC dc, const ScaledSizes& sizes, const PlotFrame& f, int p)
{
    const int tl = sizes.tickLength, tw = sizes.tickWidth;
    if (record.tickMarksShown != 1 || !(f.x <= double(p) + tw && double(p) + tw <= roundCoordinate(f.x + f.W + tw)))
        return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, f.x, 0, roundCoordinate(f.x + f.W), f.ch);
    fillVerticalLine(dc, float(p), float(f.y), float(tl), float(tw), record.tickColour, 0);
    fillVerticalLine(dc, float(p), float(roundCoordinate(f.y + f.H) - tl), float(tl), float(tw), record.tickColour,
                     0);
    RestoreDC(dc, saved);
}

// A number centred under the tick at p, g below the plot.
void drawXNumber(const GraphRecord& record, HDC dc, const ScaledSizes& sizes, const PlotFrame& f, int p,
                 const std::wstring& text)
{
    int a = 0, b = 0;
    measureGraphText(dc, text, &a, &b, record.axisNumberFont);
    drawGraphText(dc, float(p) - (float(a) / 2 - float(sizes.tickWidth) / 2),
                  float(roundCoordinate(f.y + f.H) + sizes.labelGap), text, record.axisNumberColour,
                  record.axisNumberFont, nullptr);
}

// A tick mark at p on the plot's left and right edges, clipped to its span.
void drawYTickMarks(const GraphRecord& record, HDC dc, const ScaledSizes& sizes, const PlotFrame& f, int p)
{
    const int tl = sizes.tickLength, tw = sizes.tickWidth;
    if (record.tickMarksShown != 1 || !(f.y <= double(p) + tw && double(p) + tw <= roundCoordinate(f.y + f.H + tw)))
        return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, f.y, f.cw, roundCoordinate(f.y + f.H));
    fillHorizontalLine(dc, float(f.x), float(p), float(tl), float(tw), record.tickColour, 0);
    fillHorizontalLine(dc, float(roundCoordinate(f.x + f.W) - tl), float(p), float(tl), float(tw), record.tickColour,
                       0);
    RestoreDC(dc, saved);
}

// A number right-aligned g left of the plot, centred on the tick at p.
void drawYNumber(const GraphRecord& record, HDC dc, const ScaledSizes& sizes, const PlotFrame& f, int p,
                 const std::wstring& text)
{
    int a = 0, b = 0;
    measureGraphText(dc, text, &a, &b, record.axisNumberFont);
    drawGraphText(dc, float(f.x - (a + sizes.labelGap)), float(p) - (float(b) / 2 - float(sizes.tickWidth) / 2), text,
                  record.axisNumberColour, record.axisNumberFont, nullptr);
}

// Steps 7 to 11 with the ticks at their values; false when two ticks fall
// on one pixel (no ticks, numbers or frame).
bool paintTicksAtValues(GraphRecord& record, HDC dc, const ScaledSizes& sizes, const PlotFrame& f)
{
    const int x = f.x, y = f.y;
    const double W = f.W, H = f.H;
    const int tw = sizes.tickWidth;
    // 7. Tick counts and values.
    PaintAxis xAxis{record.xMin, record.xMax};
    PaintAxis yAxis{record.yMin, record.yMax};
    xAxis.wanted = wantedTickCount(W, sizes.spacing);
    yAxis.wanted = wantedTickCount(H, sizes.spacing);
    xAxis.count = std::max(2, countAxisTicks(xAxis.minimum, xAxis.maximum, xAxis.wanted));
    yAxis.count = std::max(2, countAxisTicks(yAxis.minimum, yAxis.maximum, yAxis.wanted));
    // 8. Tick distances.
    const auto px = [&](double v) { return W / (xAxis.maximum - xAxis.minimum) * (v - xAxis.minimum); };
    const auto py = [&](double v) { return H / (yAxis.maximum - yAxis.minimum) * (v - yAxis.minimum); };
    record.xTickDistance = std::abs(roundCoordinate(px(xAxis.value(1))) - roundCoordinate(px(xAxis.value(0))));
    record.yTickDistance = std::abs(roundCoordinate(py(yAxis.value(1))) - roundCoordinate(py(yAxis.value(0))));
    if (record.xTickDistance <= 0 || record.yTickDistance <= 0)
        return false;  // no room for two ticks: titles only
    const int h = tw / 2 + tw % 2;  // tw / 2 rounded, halves up

    // 9. X pan conversion, then 10. the X ticks and numbers. The
    // animation thread adds to the pan meanwhile: converted under the lock.
    {
        graphcore::LockGuard fields(record.fieldLock);
        convertPan(record.panX, record.xTickDistance, std::fabs(xAxis.value(1) - xAxis.value(2)), record.xMin,
                   record.xMax, 1);
        xAxis.minimum = record.xMin;
        xAxis.maximum = record.xMax;
    }
    record.firstXTick = xAxis.value(-1);
    record.lastXTick = xAxis.value(xAxis.count);
    for (int i = -1; i <= xAxis.count; ++i) {
        int p = roundCoordinate(x + px(xAxis.value(i)));
        if (tw > 1)
            p -= tw / 2;
        p = roundCoordinate(p + record.panX);
        drawXTickMarks(record, dc, sizes, f, p);
        if (x <= double(p) + h && double(p) + h <= x + W)
            drawXNumber(record, dc, sizes, f, p, xAxis.label(i));
    }

    // 11. Y pan conversion, ticks and numbers.
    {
        graphcore::LockGuard fields(record.fieldLock);
        convertPan(record.panY, record.yTickDistance,
                   std::fabs(yAxis.value(yAxis.count - 1) - yAxis.value(yAxis.count - 2)), record.yMin,
                   record.yMax, -1);
        yAxis.minimum = record.yMin;
        yAxis.maximum = record.yMax;
    }
    record.firstYTick = yAxis.value(-1);
    record.lastYTick = yAxis.value(yAxis.count);
    for (int i = -1; i <= yAxis.count; ++i) {
        int p = roundCoordinate((y + H) - py(yAxis.value(i)));
        if (tw > 1)
            p -= tw / 2;
        p = roundCoordinate(p + record.panY);
        drawYTickMarks(record, dc, sizes, f, p);
        if (y <= double(p) + h && double(p) + h <= y + H)
            drawYNumber(record, dc, sizes, f, p, yAxis.label(i));
    }
    return true;
}

// Steps 7 to 11 at even whole-pixel steps: the ticks and numbers sit at
// exact steps across the plot, and the view spans the first to the last
// tick. False when a step is below one pixel (no ticks, numbers or frame).
bool paintEvenTicks(GraphRecord& record, HDC dc, const ScaledSizes& sizes, const PlotFrame& f)
{
    const int tw = sizes.tickWidth;
    const EvenSteps xSteps = evenSteps(record.xMin, record.xMax, f.W, sizes.spacing);
    const EvenSteps ySteps = evenSteps(record.yMin, record.yMax, f.H, sizes.spacing);
    if (!xSteps.drawable() || !ySteps.drawable())
        return false;
    int32_t panX = roundToInt(record.panX), panY = roundToInt(record.panY);
    // A shrinking step (this graph's, or the last painted graph's) takes the pan along, Y first.
    panY = panAfterShrinkingStep(panY, ySteps.step, previousYTickStep);
    previousYTickStep = ySteps.step;
    panX = panAfterShrinkingStep(panX, xSteps.step, previousXTickStep);
    previousXTickStep = xSteps.step;

    const auto tickOf = [](const EvenSteps& steps, int first, int second) {
        return [&steps, first, second](double minimum, double maximum) {
            return std::fabs(tickValue(minimum, maximum, steps.wanted, first) -
                             tickValue(minimum, maximum, steps.wanted, second));
        };
    };
    {
        graphcore::LockGuard fields(record.fieldLock);
        convertEvenPan(panX, xSteps, record.xMin, record.xMax, 1, tickOf(xSteps, 1, 2));
        record.panX = panX;
    }
    PaintAxis xAxis{record.xMin, record.xMax, xSteps.wanted, xSteps.count};
    for (const EvenTick& tick : evenAxisTicks(f.x, f.W, panX, xSteps, tw)) {
        drawXTickMarks(record, dc, sizes, f, tick.position);
        if (tick.numbered)
            drawXNumber(record, dc, sizes, f, tick.position, xAxis.label(tick.place));
    }
    record.firstXTick = xAxis.value(0);
    record.lastXTick = xAxis.value(xSteps.count - 1);

    {
        graphcore::LockGuard fields(record.fieldLock);
        convertEvenPan(panY, ySteps, record.yMin, record.yMax, -1,
                       tickOf(ySteps, ySteps.count - 1, ySteps.count - 2));
        record.panY = panY;
    }
    // Measured from the top: the top tick carries the last label.
    PaintAxis yAxis{record.yMin, record.yMax, ySteps.wanted, ySteps.count};
    for (const EvenTick& tick : evenAxisTicks(f.y, f.H, panY, ySteps, tw)) {
        drawYTickMarks(record, dc, sizes, f, tick.position);
        if (tick.numbered)
            drawYNumber(record, dc, sizes, f, tick.position, yAxis.label(ySteps.count - 1 - tick.place));
    }
    record.firstYTick = yAxis.value(0);
    record.lastYTick = yAxis.value(ySteps.count - 1);
    return true;
}

void paintContainer(GraphRecord& record, HWND window, HDC dc)
{
    RECT client{};
    GetClientRect(window, &client);
    const int cw = client.right, ch = client.bottom;
    const ScaledSizes sizes(record);
    const int m = sizes.margin, tp = sizes.titlePadding, ap = sizes.axisTitlePadding;

    // 1. The title, centred over the plot in the band above it.
    if (!record.title.empty()) {
        int a = 0, b = 0;
        measureGraphText(dc, record.title, &a, &b, record.titleFont);
        RECT plot{};
        GetWindowRect(record.plotWindow, &plot);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&plot), 2);
        drawGraphText(dc, float((plot.left + plot.right) / 2 - a / 2), float((m + 2 * tp) / 2 - b / 2), record.title,
                      record.titleColour, record.titleFont, nullptr);
    }
    // 2-5. The plot box, with the axis titles drawn beside it.
    const PlotBox box = currentPlotBox(record, dc, cw, ch);
    const PlotBox titled = computePlotBox(record, dc, cw, ch, -1);
    if (!record.xAxisTitle.empty()) {
        int a = 0, b = 0;
        measureGraphText(dc, record.xAxisTitle, &a, &b, record.axisTitleFont);
        drawGraphText(dc, float(roundCoordinate(titled.x + titled.width / 2 - a / 2.0)), float(ch - (2 * ap + b)),
                      record.xAxisTitle, record.axisTitleColour, record.axisTitleFont, nullptr);
    }
    if (!record.yAxisTitle.empty()) {
        int a = 0, b = 0;
        measureGraphText(dc, record.yAxisTitle, &a, &b, record.axisTitleFont);
        drawRotatedText(dc, float(2 * ap + b / 2), float(roundCoordinate(titled.y + titled.height / 2)),
                        record.yAxisTitle, record.axisTitleColour, record.axisTitleFont, 270);
    }
    const int x = box.x, y = box.y;
    const double W = box.width, H = box.height;

    // 6. Invalid ranges: titles and frame.
    bool framed = true;
    if (graphRangesValid(record)) {
        const PlotFrame frame{x, y, W, H, cw, ch};
        if constexpr (GraphBuild::tickPlacement == TickPlacement::EvenSteps)
            framed = paintEvenTicks(record, dc, sizes, frame);
        else
            framed = paintTicksAtValues(record, dc, sizes, frame);
    }
    // 12. The frame, just outside the plot box.
    if (framed)
        drawRectOutline(dc, float(x), float(y), float(W), float(H), float(record.frameWidth), record.frameColour, 1);
}

void destroyRecord(GraphRecord* record, HWND window)
{
    // The program's build takes the record out of its list and frees it under the lock.
    GraphListGuard list;
    forgetGraphWindow(window);
    // Owned by the top-level window, the dialogs would outlive the record.
    closeGraphDialogs(*record);
    // So would the tooltip, a popup of the plot's page.
    if (record->tooltipWindow)
        DestroyWindow(record->tooltipWindow);
    endGraphInteraction(record);
    releaseGraphFont(record->titleFont);
    releaseGraphFont(record->axisTitleFont);
    releaseGraphFont(record->axisNumberFont);
    releaseGraphFont(record->seriesLabelFont);
    releaseGraphNumber(*record);
    delete record;
}

}  // namespace

PlotBox computePlotBox(const GraphRecord& record, HDC dc, int clientWidth, int clientHeight, int legendHeight)
{
    const ScaledSizes sizes(record);
    const int m = sizes.margin, tp = sizes.titlePadding, ap = sizes.axisTitlePadding;
    PlotBox box;
    box.x = m;
    box.y = m;
    box.width = double(clientWidth) - 2.0 * m;
    box.height = double(clientHeight) - 2.0 * m;
    if (!record.title.empty()) {
        box.y += 2 * tp;
        box.height -= 2 * tp;
    }
    if (!record.xAxisTitle.empty()) {
        int hx = 0;
        measureGraphText(dc, record.xAxisTitle, nullptr, &hx, record.axisTitleFont);
        box.height -= hx + 2 * ap;
    }
    if (!record.yAxisTitle.empty()) {
        int hy = 0;
        measureGraphText(dc, record.yAxisTitle, nullptr, &hy, record.axisTitleFont);
        box.x += hy + 2 * ap;
        box.width -= hy + 2 * ap;
    }
    if (legendHeight < 0)
        return box;  // steps 1 to 4 only
    const int lh = legendHeight;
    if (!record.title.empty()) {
        box.y += lh - tp;
        box.height -= lh - tp;
    } else {
        const int d = roundToInt((double(m) - lh) - 10 * currentScale());
        if (d < 0) {
            box.y -= d;
            box.height += d;
        }
    }
    return box;
}

PlotBox currentPlotBox(const GraphRecord& record, HDC dc, int clientWidth, int clientHeight)
{
    return computePlotBox(record, dc, clientWidth, clientHeight, legendClientHeight(record));
}

LRESULT CALLBACK graphCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GraphRecord* record = graphOfWindow(window);
    if (!record)
        return 0;
    switch (message) {
    case WM_NCDESTROY:
        // Only the container carries the record; its page's end leaves it.
        if (window == record->containerWindow)
            destroyRecord(record, window);
        break;
    case WM_GETMINMAXINFO:
        allowPresetPage(lParam);
        break;
    case WM_SIZE:
        layoutContainer(*record, window);
        break;
    case WM_PAINT:
        if (wParam)
            paintContainer(*record, window, reinterpret_cast<HDC>(wParam));
        break;
    case WM_MOUSEMOVE:
        graphMenuOwner = nullptr;
        break;
    case WM_RBUTTONUP:
        // The container's page: releases over the plot and the legend come up to it too.
        if (GetParent(window) == record->containerWindow) {
            POINT cursor{};
            GetCursorPos(&cursor);
            showGraphContextMenu(*record, window, cursor.x, cursor.y);
        }
        break;
    case WM_COMMAND:
        handleGraphCommand(*record, window, message, wParam, lParam);
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace tavlin
