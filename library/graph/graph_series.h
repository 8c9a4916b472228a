// Line series, their markers and their name boxes: step 7 of the plot's
// paint collects the boxes, step 8 moves them apart, step 11 draws them.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <string>
#include <vector>

#include "graph_internal.h"
#include "graph_primitives.h"

namespace tavlin {

// One series name box during one paint: the top-left before padding.
struct SeriesLabelBox {
    float x = 0, y = 0;
    float width = 0, height = 0;
    std::wstring text;
    uint32_t colour = 0;
};

// The client rectangle widened by one tick distance on every side.
RECT visibleCullRect(const GraphRecord& record, double width, double height);
// Draws every series of the record on a W x H plot; returns the name boxes.
std::vector<SeriesLabelBox> paintLineSeries(const GraphRecord& record, HDC dc, double width, double height);
// A polyline with points far off the plot (beyond nearCoordinateLimit, or not
// finite): its segments are clipped to near the client rectangle, the visible
// parts keeping their slopes.
void drawClippedPolyline(HDC dc, const RECT& client, const std::function<PixelPoint(size_t)>& pointAt, int count,
                         int width, uint32_t colour, int dashStyle);
int drawSeriesMarkers(HDC dc, const RECT& visible, const GraphLineSeries& series,
                      const std::vector<Gdiplus::PointF>& points);
// Moves overlapping boxes straight down, two passes.
void layoutSeriesLabels(std::vector<SeriesLabelBox>& boxes);
void drawSeriesLabels(const GraphRecord& record, HDC dc, const std::vector<SeriesLabelBox>& boxes, double width,
                      double height);

}  // namespace tavlin
