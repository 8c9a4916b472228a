// Rectangular and poly ranges, rulers and features. Every position is rounded
// through the saturating helpers, so far zooms and pans keep GDI coordinates sane.
#include "graph_annotations.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "graph_numbers.h"
#include "graph_primitives.h"
#include "graph_series.h"

namespace tavlin {

namespace {

uint32_t alphaOf(uint32_t colour) { return colour >> 24; }

// Maps data values to plot pixels. px counts rightwards from the left edge, while up is a height
// above the bottom edge, so callers write height - up(y) for a screen row. With a width of 200, a
// span of 0 to 10 and a panX of 5, px(3) is 20 * 3 + 5 = 65. A positive panY lowers the content.
struct Mapping {
    double W, H, xScale, yScale, xMin, yMin, panX, panY;
    Mapping(const GraphRecord& record, double width, double height) : Mapping(record, plotSpan(record), width, height)
    {
    }
    Mapping(const GraphRecord& record, const PlotSpan& span, double width, double height)
        : W(width), H(height), xScale(width / (span.xMax - span.xMin)), yScale(height / (span.yMax - span.yMin)),
          xMin(span.xMin), yMin(span.yMin), panX(record.panX), panY(record.panY)
    {
    }
    double px(double x) const { return xScale * (x - xMin) + panX; }
    double up(double y) const { return yScale * (y - yMin) - panY; }
};

}  // namespace

void paintRanges(const GraphRecord& record, HDC dc, double width, double height)
{
    const Mapping map(record, width, height);
    const int W = roundCoordinate(width), H = roundCoordinate(height);
    for (const GraphRange& range : record.ranges) {
        // Left and right are rounded down. The heights are rounded up, which rounds the screen
        // rows down too once they are subtracted from a whole height. The box then grows by a
        // pixel on each side: edges at 10.4 and 20.7 become 10 and 20, then 9 and 21.
        const double a = std::floor(map.px(range.x1)), b = std::floor(map.px(range.x2));
        const double c = std::ceil(map.up(range.y1)), d = std::ceil(map.up(range.y2));
        int left = roundCoordinate(a - 1), right = roundCoordinate(b + 1);
        int top = roundCoordinate(height - d - 1), bottom = roundCoordinate(height - c + 1);
        if (!(W >= left && 0 <= right && H >= top && 0 <= bottom))
            continue;
        fillSolidRect(dc, float(left), float(top), float(right - left), float(bottom - top), range.colour);
        if (range.outline == 1)
            drawRectOutline(dc, float(left), float(top), float(right - left), float(bottom - top), 1.0f,
                            halfColour(range.colour, 255), 0);
        if (range.label.empty())
            continue;
        // The label is centred in, and clipped to, the part of the box on the plot.
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, W);
        bottom = std::min(bottom, H);
        int w = 0, h = 0;
        measureGraphText(dc, range.label, &w, &h, record.rangeLabelFont);
        // A label wider than the box starts left of it and loses both ends to the clip. One 30
        // wide in a box from 0 to 100 starts at 35.
        const int x = left + (right - left) / 2 - w / 2, y = top + (bottom - top) / 2 - h / 2;
        // IntersectClipRect can only shrink the clip region, so the state is saved and restored
        // around each label; otherwise later ranges would be cut to this box.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, left, top, right, bottom);
        drawGraphText(dc, float(x), float(y), range.label, halfColour(range.colour, alphaOf(range.colour)),
                      record.rangeLabelFont, nullptr);
        RestoreDC(dc, saved);
    }
}

namespace {

// The part of a polygon inside a box (Sutherland-Hodgman); points that are
// not finite are left out.
std::vector<PixelPoint> clipPolygon(std::vector<PixelPoint> points, const PixelBox& box)
{
    // This must come first: an infinite or NaN coordinate would make the crossing fraction below
    // NaN and spread it into new points.
    std::erase_if(points, [](const PixelPoint& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
    // Each edge of the box as: the distance of a point inside it (>= 0 inside).
    const std::function<double(const PixelPoint&)> edges[] = {
        [&](const PixelPoint& p) { return p.x - box.left; }, [&](const PixelPoint& p) { return box.right - p.x; },
        [&](const PixelPoint& p) { return p.y - box.top; }, [&](const PixelPoint& p) { return box.bottom - p.y; }};
    // Each pass cuts against one edge and hands its result to the next. If nothing is left, the
    // inner loop does not run, so the modulo never sees a size of zero.
    for (const auto& inside : edges) {
        std::vector<PixelPoint> kept;
        for (size_t i = 0; i < points.size(); ++i) {
            // The first point is paired with the last, so the points are treated as a closed ring.
            const PixelPoint& from = points[(i + points.size() - 1) % points.size()];
            const PixelPoint& to = points[i];
            const double a = inside(from), b = inside(to);
            // Exactly one end is inside here, so a - b cannot be zero and t lies between 0 and 1.
            // From x = -10 to x = 30 against a left edge at 0, t is -10 / -40 = 0.25 and the new
            // point lands at x = 0. A point on the edge counts as inside.
            if ((a >= 0) != (b >= 0)) {
                const double t = a / (a - b);
                kept.push_back(PixelPoint{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
            }
            if (b >= 0)
                kept.push_back(to);
        }
        points = std::move(kept);
    }
    return points;
}

}  // namespace

void paintPolyRanges(const GraphRecord& record, HDC dc, double width, double height)
{
    const Mapping map(record, width, height);
    const RECT client{0, 0, roundCoordinate(width), roundCoordinate(height)};
    std::vector<PixelPoint> pixels;
    std::vector<Gdiplus::PointF> points;
    for (const GraphPolyRange& range : record.polyRanges) {
        // The record keeps one slot more than its points.
        const size_t count = range.points.empty() ? 0 : range.points.size() - 1;
        pixels.clear();
        bool farOut = false;
        for (size_t i = 0; i < count; ++i) {
            const double x = float(range.points[i].x), y = float(range.points[i].y);
            pixels.push_back(PixelPoint{map.px(x), height - map.up(y)});
            // The negated <= makes a NaN coordinate count as far out too, which sends it through
            // clipPolygon, where it is dropped.
            farOut = farOut || !(std::fabs(pixels.back().x) <= nearCoordinateLimit &&
                                 std::fabs(pixels.back().y) <= nearCoordinateLimit);
        }
        const bool filled = range.filled == 1;
        const uint32_t fill = filled ? range.colour : 0;
        const uint32_t line = filled ? halfColour(range.colour, 255) : range.colour;
        // A polygon far out keeps only its part near the plot; the new edges
        // lie beyond the pen's reach. An open outline is drawn on its own then,
        // its segments clipped as a series' are.
        const bool separateOutline = farOut && range.closed != 1 && range.lineWidth > 0;
        std::vector<PixelPoint> outline;
        // Copied before clipping, because clipPolygon consumes pixels and returns a ring that may
        // run along the box, where an open outline has no line.
        if (separateOutline)
            outline = pixels;
        if (farOut) {
            // With a scale of 1.5 and a line width of 2 the box reaches 7 pixels past the plot on
            // every side.
            const double margin = currentScale() * range.lineWidth + 4;
            pixels = clipPolygon(std::move(pixels), PixelBox{client.left - margin, client.top - margin,
                                                             client.right + margin, client.bottom + margin});
        }
        // One slot more than the points, so data() has an element even when clipping leaves
        // nothing. The count passed on leaves the spare slot out.
        points.assign(pixels.size() + 1, Gdiplus::PointF());
        for (size_t i = 0; i < pixels.size(); ++i)
            points[i] = Gdiplus::PointF(float(roundCoordinate(std::floor(pixels[i].x))),
                                        float(roundCoordinate(std::floor(pixels[i].y))));
        // A clipped polygon is passed as closed, since clipPolygon returns a ring. Line width 0
        // leaves the stroke to the separate outline below.
        drawPolyRange(dc, client, points.data(), int(pixels.size()), fill, line,
                      separateOutline ? 0.0f : float(range.lineWidth), range.dashStyle, range.filled,
                      farOut ? 1 : range.closed, range.label, record.rangeLabelFont);
        if (separateOutline)
            drawClippedPolyline(
                dc, client,
                [&outline](size_t i) {
                    // Floored like the points of the fill, so that the outline stays on its edges.
                    return PixelPoint{std::floor(outline[i].x), std::floor(outline[i].y)};
                },
                int(outline.size()), range.lineWidth, line, range.dashStyle);
    }
}

void paintRulers(const GraphRecord& record, HDC dc, double width, double height)
{
    const Mapping map(record, width, height);
    const int W = roundCoordinate(width), H = roundCoordinate(height);
    for (const GraphRuler& ruler : record.rulers) {
        const uint32_t labelColour = halfColour(ruler.colour, alphaOf(ruler.colour));
        const auto line = [&](double x1, double y1, double x2, double y2) {
            drawGraphLine(dc, float(x1), float(y1), float(x2), float(y2), float(ruler.width), ruler.colour,
                          ruler.dashStyle, 0);
        };
        int w = 0, h = 0;
        if (!ruler.label.empty())
            measureGraphText(dc, ruler.label, &w, &h, ruler.font);
        if (ruler.orientation == 0) {
            const int x = roundCoordinate(std::floor(map.px(ruler.value)));
            // Rulers exactly on either edge of the plot are still drawn.
            if (x < 0 || x > W)
                continue;
            if (ruler.label.empty()) {
                line(x, 0, x, H);
                continue;
            }
            // The line is broken around the label, which is turned and so takes w pixels along it.
            // With H 400 and w 61 the pieces run from 0 to 170 and from 230 to 400.
            const int mid = H / 2;
            line(x, 0, x, mid - w / 2);
            line(x, mid + w / 2, x, H);
            drawRotatedText(dc, float(x), float(mid), ruler.label, labelColour, ruler.font, 270);
        } else {
            const int y = roundCoordinate(std::floor(height - map.up(ruler.value)));
            if (y < 0 || y > H)
                continue;
            if (ruler.label.empty()) {
                line(0, y, W, y);
                continue;
            }
            // The same gap as for the other orientation, here along the width and with the text
            // unturned.
            const int mid = W / 2;
            line(0, y, mid - w / 2, y);
            line(mid + w / 2, y, W, y);
            drawRotatedText(dc, float(mid), float(y), ruler.label, labelColour, ruler.font, 0);
        }
    }
}

void paintFeatures(const GraphRecord& record, HDC dc, double width, double height)
{
    const Mapping map(record, width, height);
    const int W = roundCoordinate(width), H = roundCoordinate(height);
    for (const GraphFeature& feature : record.features) {
        const int x = roundCoordinate(std::floor(map.px(double(feature.x))));
        const int y = roundCoordinate(std::floor(height - map.up(double(feature.y))));
        int w = 0, h = 0;
        measureGraphText(dc, feature.text, &w, &h, feature.font);
        // A square of side w at any angle.
        const int left = roundCoordinate(x - w / 2.0), top = roundCoordinate(y - w / 2.0);
        const int right = roundCoordinate(x + w / 2.0), bottom = roundCoordinate(y + w / 2.0);
        // With w 80, a feature at x = -40 has its right side at 0 and is drawn, while one at -41
        // is skipped.
        if (!(W >= left && 0 <= right && H >= top && 0 <= bottom))
            continue;
        drawRotatedText(dc, float(x), float(y), feature.text, feature.colour, feature.font,
                        roundToInt(double(feature.angle)));
    }
}

}  // namespace tavlin
