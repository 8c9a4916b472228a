// Line series: the polyline and markers of each series that reaches the
// plot, and the boxes with the series names beside their highest points.
#include "graph_series.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graph_numbers.h"
#include "graph_primitives.h"

namespace tavlin {

namespace {

// Edges included, as the cull test takes them.
bool boxesMeet(const RECT& a, const RECT& b)
{
    // Touching edges count, so the box of a level or upright segment, which has no height or no
    // width, can still meet the plot. A strict comparison would lose a flat line lying exactly on
    // the plot's border.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Boxes that only share an edge do not overlap: a box moved below
// another touches it, and must not push it back down in turn.
bool boxesOverlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Each edge is rounded by itself, not the origin and then the size, so the whole-pixel width can
// differ by one from the rounded difference of the edges.
RECT roundedBox(double left, double top, double right, double bottom)
{
    return RECT{roundCoordinate(left), roundCoordinate(top), roundCoordinate(right), roundCoordinate(bottom)};
}

// Layout and drawing both take their padding from here, so the room reserved when boxes are moved
// apart is the room they fill when drawn.
int labelPad() { return roundToInt(2 * currentScale()); }

// Clips the segment a-b to the box (Liang-Barsky); false when no part of it
// lies inside or a point is not finite.
bool clipSegment(const PixelBox& box, PixelPoint& a, PixelPoint& b, bool& startMoved, bool& endMoved)
{
    // A NaN makes the comparisons further down false, so without this test it would pass as a
    // segment inside the box.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    // For left, right, top and bottom, p is the movement towards the outside of that edge and q
    // the distance from a to it, negative when a is outside. With a box from 0 to 100 and x going
    // from -50 to 150, left gives -50 / -200 = 0.25 and right 150 / 200 = 0.75, which are x = 0
    // and x = 100.
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    for (int edge = 0; edge < 4; ++edge) {
        // A segment parallel to an edge cannot cross it: it is wholly outside, or that edge sets
        // no limit. This also keeps the division below from having a zero divisor.
        if (p[edge] == 0) {
            if (q[edge] < 0)
                return false;
            continue;
        }
        const double t = q[edge] / p[edge];
        // A negative p means the segment is heading inwards, so the crossing is an entry and can
        // only raise t0; otherwise it is an exit and can only lower t1.
        if (p[edge] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    startMoved = t0 > 0;
    endMoved = t1 < 1;
    // Both ends are worked out before either is stored, because the end also depends on the
    // unclipped a.
    const PixelPoint start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    b = end;
    return true;
}

}  // namespace

RECT visibleCullRect(const GraphRecord& record, double width, double height)
{
    // Even tick steps keep no tick distance: the plot itself.
    if constexpr (GraphBuild::tickPlacement == TickPlacement::EvenSteps)
        return RECT{0, 0, roundCoordinate(width), roundCoordinate(height)};
    return RECT{-record.xTickDistance, -record.yTickDistance, roundCoordinate(width) + record.xTickDistance,
                roundCoordinate(height) + record.yTickDistance};
}

std::vector<SeriesLabelBox> paintLineSeries(const GraphRecord& record, HDC dc, double W, double H)
{
    std::vector<SeriesLabelBox> boxes;
    const RECT visible = visibleCullRect(record, W, H);
    const RECT client{0, 0, roundCoordinate(W), roundCoordinate(H)};
    const PlotSpan span = plotSpan(record);
    const double xScale = W / (span.xMax - span.xMin), yScale = H / (span.yMax - span.yMin);
    for (const GraphLineSeries& series : record.lineSeries) {
        // One slot more than there are points; an empty series keeps (0, 0) for its box.
        std::vector<Gdiplus::PointF> points(series.points.size() + 1);
        bool seen = false, farOut = false;
        const auto pixels = [&](size_t i) {
            // The pan is added after scaling, so it is in pixels. Screen y grows downwards, hence
            // the subtraction from H: with H = 300, 2 pixels per unit and a value 50 above yMin, y
            // is 300 - 100 = 200 before panning.
            const double x = float(series.points[i].x), y = float(series.points[i].y);
            return PixelPoint{xScale * (x - span.xMin) + record.panX, H - yScale * (y - span.yMin) + record.panY};
        };
        size_t highest = 0;
        // A start far below an ordinary plot lets the first ordinary point take over. If no point
        // does, index 0 stays and the name box uses the first slot.
        int highestY = 16777215;
        // At even tick steps the whole series' box decides, edges included.
        constexpr bool wholeBox = GraphBuild::tickPlacement == TickPlacement::EvenSteps;
        // The extent starts inside out, so the first point replaces all four edges.
        RECT extent{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (size_t i = 0; i < series.points.size(); ++i) {
            const PixelPoint pixel = pixels(i);
            const double px = pixel.x, py = pixel.y;
            points[i] = Gdiplus::PointF(float(px), float(py));
            // Written as "not within the limit" so that NaN, which fails both comparisons, also
            // counts as far out.
            farOut = farOut || !(std::fabs(px) <= nearCoordinateLimit && std::fabs(py) <= nearCoordinateLimit);
            if (wholeBox) {
                const int x = roundCoordinate(px), y = roundCoordinate(py);
                extent = RECT{std::min<LONG>(extent.left, x), std::min<LONG>(extent.top, y),
                              std::max<LONG>(extent.right, x), std::max<LONG>(extent.bottom, y)};
                // Plain assignment is enough: the extent only grows, so once it meets the client
                // rectangle it keeps meeting it.
                seen = boxesMeet(extent, client);
            } else if (!seen) {
                // The first point has no segment yet and is tested as a one-pixel box. Later
                // points test the box around the segment from the previous point, so a line
                // crossing the plot with both ends outside is still found.
                const RECT box = i == 0 ? roundedBox(px, py, px + 1, py + 1)
                                        : roundedBox(std::min<double>(points[i - 1].X, px),
                                                     std::min<double>(points[i - 1].Y, py),
                                                     std::max<double>(points[i - 1].X, px),
                                                     std::max<double>(points[i - 1].Y, py));
                seen = boxesMeet(box, visible);
            }
            if (py < highestY) {
                highest = i;
                highestY = roundCoordinate(py);
            }
        }
        const int count = int(series.points.size());
        if (seen) {
            if (!series.markersOnly) {
                if (farOut)
                    drawClippedPolyline(dc, client, pixels, count, series.lineWidth, series.colour, series.dashStyle);
                else
                    drawPolyline(dc, client, points.data(), count, series.lineWidth, series.colour,
                                 series.dashStyle);
            }
            drawSeriesMarkers(dc, visible, series, points);
        }
        // This stands outside the `seen` test, so a culled series still gets a name box that takes
        // part in the layout; drawSeriesLabels drops it if it ends up off the plot.
        if (!series.name.empty() && series.nameOnPlot == 1) {
            int w = 0, h = 0;
            measureGraphText(dc, series.name, &w, &h, record.seriesLabelFont);
            boxes.push_back(
                SeriesLabelBox{points[highest].X, points[highest].Y, float(w), float(h), series.name, series.colour});
        }
    }
    return boxes;
}

void drawClippedPolyline(HDC dc, const RECT& client, const std::function<PixelPoint(size_t)>& pointAt, int count,
                         int width, uint32_t colour, int dashStyle)
{
    // The segments are clipped to the plot widened by more than the pen, so
    // what shows keeps its place and slope. Each run of segments that stays
    // inside is one polyline; a clipped end ends its run, so no line joins two.
    const double margin = currentScale() * width + 4;
    const PixelBox box{client.left - margin, client.top - margin, client.right + margin, client.bottom + margin};
    std::vector<Gdiplus::PointF> run;
    const auto flush = [&] {
        if (run.size() >= 2)
            drawPolyline(dc, client, run.data(), int(run.size()), width, colour, dashStyle);
        run.clear();
    };
    for (int i = 0; i + 1 < count; ++i) {
        // These are copies that clipSegment may change. The next segment fetches its start afresh,
        // so clipping one segment does not bend its neighbour.
        PixelPoint a = pointAt(size_t(i)), b = pointAt(size_t(i) + 1);
        bool startMoved = false, endMoved = false;
        if (!clipSegment(box, a, b, startMoved, endMoved)) {
            flush();
            continue;
        }
        if (startMoved)
            flush();
        // Inside a run the start equals the end already stored, so only b is added: three points
        // inside give a run of three, not four.
        if (run.empty())
            run.emplace_back(float(a.x), float(a.y));
        run.emplace_back(float(b.x), float(b.y));
        if (endMoved)
            flush();
    }
    flush();
}

int drawSeriesMarkers(HDC dc, const RECT& visible, const GraphLineSeries& series,
                      const std::vector<Gdiplus::PointF>& points)
{
    if (series.markerShape == 0)
        return 0;
    // Half the scaled size lets a marker centred outside show its inner part. With half = 5 and a
    // left edge of 0, a centre at x = -5 is drawn and one at -6 is not.
    const double half = currentScale() * series.markerSize / 2;
    // `points` has a spare slot at its end; the series' own size keeps a marker from being drawn
    // for it.
    for (size_t i = 0; i < series.points.size() && i < points.size(); ++i) {
        const double px = points[i].X, py = points[i].Y;
        if (visible.left <= px + half && visible.right >= px - half && visible.top <= py + half &&
            visible.bottom >= py - half)
            drawMarker(dc, points[i].X, points[i].Y, series.markerShape, series.colour, series.markerSize);
    }
    return 0;
}

void layoutSeriesLabels(std::vector<SeriesLabelBox>& boxes)
{
    const int pad = labelPad();
    const auto paddedWidth = [pad](const SeriesLabelBox& box) { return roundCoordinate(box.width + 2.0 * pad); };
    const auto paddedHeight = [pad](const SeriesLabelBox& box) { return roundCoordinate(box.height + 2.0 * pad); };
    // A move can create an overlap with a box already compared, which the second pass catches.
    // There is no test that everything is clear afterwards.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t a = 0; a < boxes.size(); ++a) {
            for (size_t b = 0; b < boxes.size(); ++b) {
                if (a == b)
                    continue;
                const SeriesLabelBox& first = boxes[a];
                SeriesLabelBox& other = boxes[b];
                const RECT firstBox = roundedBox(first.x, first.y, double(first.x) + paddedWidth(first),
                                                 double(first.y) + paddedHeight(first));
                const int otherLeft = roundCoordinate(other.x), otherTop = roundCoordinate(other.y);
                const RECT otherBox{otherLeft, otherTop, otherLeft + paddedWidth(other),
                                    otherTop + paddedHeight(other)};
                // Only the later-tested box moves, and only in y. If the first is at y = 10 with
                // padded height 24 and the other at 15, the other goes to 34.
                if (boxesOverlap(firstBox, otherBox))
                    other.y = float(double(first.y) + paddedHeight(first));
            }
        }
    }
}

void drawSeriesLabels(const GraphRecord& record, HDC dc, const std::vector<SeriesLabelBox>& boxes, double W,
                      double H)
{
    const int pad = labelPad();
    const RECT client{0, 0, roundCoordinate(W), roundCoordinate(H)};
    for (const SeriesLabelBox& box : boxes) {
        if (box.text.empty())
            continue;
        const uint32_t alpha = box.colour & 0xFF000000u;
        const uint32_t dark = halfColour(box.colour, box.colour >> 24);
        // All boxes shift right by the same padding, so the distances settled by
        // layoutSeriesLabels still hold.
        const double x = double(box.x) + pad, y = box.y;
        const int width = roundCoordinate(box.width + 2.0 * pad), height = roundCoordinate(box.height + 2.0 * pad);
        const RECT outline = roundedBox(x, y, x + width, y + height);
        // Boxes pushed off the plot by the layout are not drawn.
        if (!boxesMeet(outline, client))
            continue;
        drawRoundedRect(dc, roundCoordinate(x), roundCoordinate(y), width, height, 10, 2, alpha | 0x00FFFFFFu, dark);
        drawGraphText(dc, float(x + pad), float(y + pad), box.text, dark, record.seriesLabelFont, nullptr);
    }
}

}  // namespace tavlin
