// The legend panel: the named series of the graph in rows, each a short line
// sample with one marker and the name, in a white box centred over the plot.
#include "graph_internal.h"

#include <algorithm>
#include <cmath>

#include "graph_core.h"
#include "graph_numbers.h"
#include "graph_primitives.h"

namespace tavlin {

namespace {

// The paint and both layout passes filter with this one test, so they agree on which series take a
// place. The flag must be exactly 1, and an unnamed series is left out even when flagged.
bool inLegend(const GraphLineSeries& series) { return series.inLegend == 1 && !series.name.empty(); }

struct LegendSizes {
    int pad = 0;
    double sample = 0;  // the width of an entry's line sample, not rounded
};

// Both follow the current quality preset: a scale of 2 gives a pad of 10 and a sample of 60.
LegendSizes legendSizes()
{
    const double s = currentScale();
    return LegendSizes{roundToInt(5 * s), 30 * s};
}

// The new size is stored before the refresh: the refresh lays the plot out
// again, whose WM_SIZE comes back here and must find the size unchanged.
void storeLegendSize(GraphRecord& record, int width, int height)
{
    // Compared before the fields are overwritten; an unchanged size ends the cycle of layout and
    // refresh.
    const bool changed = width != record.legendWidth || height != record.legendHeight;
    record.legendWidth = width;
    record.legendHeight = height;
    if (changed)
        refreshGraph(reinterpret_cast<INT_PTR>(record.containerWindow));
}

void paintLegend(const GraphRecord& record, HWND window, HDC dc)
{
    RECT client{};
    GetClientRect(window, &client);
    const float W = float(client.right - client.left), H = float(client.bottom - client.top);
    drawFilledRect(dc, 0, 0, W, H, 1, 0xFFFFFFFF, 0xFF000000, 0);
    const LegendSizes sizes = legendSizes();
    const double s = currentScale();
    double x = sizes.pad, y = sizes.pad;
    for (const GraphLineSeries& series : record.lineSeries) {
        if (!inLegend(series))
            continue;
        int w = 0, h = 0;
        measureGraphText(dc, series.name, &w, &h, record.legendFont);
        // With a pad of 5, a sample of 30 and names 40, 50 and 20 wide, the layout makes W 165.
        // The first two entries bring x to 75 and 155; the third would end at 205, past 160, so it
        // starts a new row at x 5.
        if (W - sizes.pad < x + sizes.sample + w) {
            x = sizes.pad;
            y += h;
        }
        const float middle = float(y) + float(h) / 2;
        drawGraphLine(dc, float(x + sizes.pad), middle, float(x + sizes.sample - sizes.pad), middle,
                      float(series.lineWidth), series.colour, series.dashStyle, 0);
        const int markerSize = roundToInt(series.markerSize * s);
        // Centres the marker along the sample by taking off half its scaled size: at scale 1, x 5
        // and size 8 this is 5 + 5 + 13.75 - 4 = 19.75, raised to 20.
        const float markerX = std::ceil(float(x) + float(sizes.pad) +
                                        (float(sizes.sample) - float(sizes.pad) / 2) / 2 - float(markerSize) / 2);
        drawMarker(dc, markerX, middle, series.markerShape, series.colour, series.markerSize);
        drawGraphText(dc, float(x + sizes.sample), float(y), series.name, 0xFF000000, record.legendFont, nullptr);
        x = roundCoordinate(x + sizes.sample + w);
    }
}

}  // namespace

// Sizes the panel in two passes, first the width of the first row, then the height of all rows
// wrapped to that width, and places it above the plot.
int layoutGraphLegend(GraphRecord& record)
{
    RECT plot{};
    GetClientRect(record.plotWindow, &plot);
    // The panel is positioned in container coordinates, so both corners of the plot's client
    // rectangle are converted.
    MapWindowPoints(record.plotWindow, record.containerWindow, reinterpret_cast<POINT*>(&plot), 2);
    HDC dc = CreateCompatibleDC(nullptr);
    const LegendSizes sizes = legendSizes();
    const double s = currentScale();
    const int limit = roundCoordinate((plot.right - plot.left) - 20 * s);
    // The first row's width.
    int x = sizes.pad, rowWidth = 0;
    for (const GraphLineSeries& series : record.lineSeries) {
        if (!inLegend(series))
            continue;
        int w = 0;
        measureGraphText(dc, series.name, &w, nullptr, record.legendFont);
        x = roundCoordinate(x + sizes.sample + w);
        if (x > limit - sizes.pad)
            break;
        rowWidth = std::max(rowWidth, x);
    }
    // Reached with no entries, or when the first alone exceeds the limit: the panel then shrinks
    // to nothing.
    if (rowWidth == 0) {
        SetWindowPos(record.legendWindow, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        DeleteDC(dc);
        storeLegendSize(record, 0, 0);
        return 0;
    }
    // The height: the layout's later rows start at 0, where the paint starts them at pad.
    double rowX = sizes.pad;
    int height = 0;
    for (const GraphLineSeries& series : record.lineSeries) {
        if (!inLegend(series))
            continue;
        int w = 0, h = 0;
        measureGraphText(dc, series.name, &w, &h, record.legendFont);
        // A height of 0 marks the first entry, which brings the top and bottom padding with it.
        if (height == 0)
            height = h + 2 * sizes.pad;
        if (rowWidth < rowX + sizes.sample + w) {
            rowX = 0;
            height += h;
        }
        rowX = roundCoordinate(rowX + sizes.sample + w);
    }
    DeleteDC(dc);
    const int width = rowWidth + 2 * sizes.pad;
    const int left = plot.left + (plot.right - plot.left) / 2 - width / 2;
    const int top = roundCoordinate((plot.top - height) - 10 * s);
    SetWindowPos(record.legendWindow, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Comes last because the refresh it may start can run this layout again.
    storeLegendSize(record, width, height);
    return 0;
}

LRESULT CALLBACK graphLegendCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GraphRecord* record = graphOfWindow(window);
    if (!record)
        return 0;
    switch (message) {
    case WM_NCDESTROY:
        if (window == record->legendWindow)
            forgetGraphWindow(window);
        break;
    // Lets the panel grow as large as the preset's page.
    case WM_GETMINMAXINFO:
        allowPresetPage(lParam);
        break;
    case WM_PAINT:
        // The device context arrives in wParam; without one nothing is drawn.
        if (wParam)
            paintLegend(*record, window, reinterpret_cast<HDC>(wParam));
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace tavlin
