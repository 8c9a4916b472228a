// The graph's drawing primitives. Each opens a GDI+ graphics object of its
// own on the device context, sets the quality it needs, draws and deletes
// every object it made. Rectangles keep their edges near the buffer, where
// GDI+ draws them quickly; line ends are rounded with saturation at +-2^24.
#include "graph_primitives.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graph_core.h"
#include "graph_internal.h"
#include "graph_numbers.h"

namespace tavlin {

namespace {

using namespace Gdiplus;

// Polygon: fast compositing and no pixel offset, but smoothed edges.
enum class Quality { Crisp, Smooth, Plain, Polygon, Defaults };

bool graphGdiPlusBound()
{
    // Canvas makes this test once per primitive, which is why the drawing code calls table entries
    // without checking them for null. A primitive that starts using another entry must add it to
    // this list.
    const GdiPlusTable& g = graphcore::gdiPlus();
    return g.GdipCreateFromHDC && g.GdipDeleteGraphics && g.GdipSetCompositingQuality && g.GdipSetPixelOffsetMode &&
           g.GdipSetSmoothingMode && g.GdipCreateSolidFill && g.GdipDeleteBrush && g.GdipCreatePen1 &&
           g.GdipDeletePen && g.GdipSetPenStartCap && g.GdipSetPenEndCap && g.GdipSetPenDashStyle &&
           g.GdipFillRectangle && g.GdipDrawRectangle && g.GdipDrawLineI && g.GdipCreatePath &&
           g.GdipAddPathArc && g.GdipClosePathFigure && g.GdipFillPath && g.GdipDrawPath && g.GdipDeletePath &&
           g.GdipCreateLineBrush && g.GdipSetLinePresetBlend && g.GdipCreateFontFromDC && g.GdipDeleteFont &&
           g.GdipMeasureString && g.GdipDrawString && g.GdipSetClipPath && g.GdipRotateWorldTransform &&
           g.GdipTranslateWorldTransform && g.GdipResetWorldTransform && g.GdipDrawLines && g.GdipFillEllipse &&
           g.GdipDrawEllipse && g.GdipAddPathLine && g.GdipAddPathLine2 && g.GdipAddPathPolygon;
}

// The graphics object of one primitive call.
class Canvas {
public:
    // A null device context, an incomplete function table or a failed creation leaves the canvas
    // empty. Callers must test it before drawing, and on failure they simply draw nothing.
    Canvas(HDC dc, Quality quality)
    {
        if (!dc || !graphGdiPlusBound())
            return;
        const GdiPlusTable& g = graphcore::gdiPlus();
        if (g.GdipCreateFromHDC(dc, &graphics) != Ok) {
            // The pointer is cleared so that the destructor does not try to delete an object that
            // was not created.
            graphics = nullptr;
            return;
        }
        switch (quality) {
        case Quality::Crisp:
            // Without smoothing, a thin fill at a fractional coordinate is not blended over two
            // pixel columns, which keeps grid lines sharp.
            g.GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed);
            g.GdipSetPixelOffsetMode(graphics, PixelOffsetModeNone);
            g.GdipSetSmoothingMode(graphics, SmoothingModeNone);
            break;
        case Quality::Smooth:
            g.GdipSetCompositingQuality(graphics, CompositingQualityHighQuality);
            g.GdipSetSmoothingMode(graphics, SmoothingModeHighQuality);
            break;
        case Quality::Plain:
            // Only compositing is changed here; pixel offset and smoothing stay as GDI+ sets them
            // for a new graphics object.
            g.GdipSetCompositingQuality(graphics, CompositingQualityHighQuality);
            break;
        case Quality::Polygon:
            g.GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed);
            g.GdipSetPixelOffsetMode(graphics, PixelOffsetModeNone);
            g.GdipSetSmoothingMode(graphics, SmoothingModeHighQuality);
            break;
        case Quality::Defaults:
            break;
        }
    }
    ~Canvas()
    {
        if (graphics)
            graphcore::gdiPlus().GdipDeleteGraphics(graphics);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    explicit operator bool() const { return graphics != nullptr; }
    GpGraphics* get() const { return graphics; }

private:
    GpGraphics* graphics = nullptr;
};

// A GDI+ object that the primitive made, deleted with it.
template <typename Object, auto GdiPlusTable::*Delete>
struct GdiPlusDeleter {
    // The delete function is a table member chosen at compile time and looked up when the object
    // dies. unique_ptr skips the call for a null pointer, so a failed creation needs no special
    // handling.
    void operator()(Object* object) const { (graphcore::gdiPlus().*Delete)(object); }
};
using BrushPointer = std::unique_ptr<GpBrush, GdiPlusDeleter<GpBrush, &GdiPlusTable::GdipDeleteBrush>>;
using PenPointer = std::unique_ptr<GpPen, GdiPlusDeleter<GpPen, &GdiPlusTable::GdipDeletePen>>;
using FontPointer = std::unique_ptr<GpFont, GdiPlusDeleter<GpFont, &GdiPlusTable::GdipDeleteFont>>;
using PathPointer = std::unique_ptr<GpPath, GdiPlusDeleter<GpPath, &GdiPlusTable::GdipDeletePath>>;

BrushPointer solidBrush(uint32_t colour)
{
    // A failed creation leaves the pointer null, and the caller receives an empty BrushPointer.
    GpSolidFill* brush = nullptr;
    graphcore::gdiPlus().GdipCreateSolidFill(colour, &brush);
    return BrushPointer(brush);
}

// A pixel pen with round caps.
PenPointer roundPen(uint32_t colour, float width)
{
    const GdiPlusTable& g = graphcore::gdiPlus();
    GpPen* pen = nullptr;
    // The width is in pixels and is not scaled here, so callers multiply it by currentScale first.
    // An empty pointer reports failure, and callers test for it before stroking.
    if (g.GdipCreatePen1(colour, width, UnitPixel, &pen) != Ok)
        return nullptr;
    g.GdipSetPenStartCap(pen, LineCapRound);
    g.GdipSetPenEndCap(pen, LineCapRound);
    return PenPointer(pen);
}

// A GDI+ font of the font selected in the device context.
FontPointer fontOfDc(HDC dc)
{
    // The result depends on what is selected in the device context at this moment, so a
    // FontSelection has to be alive before this is called.
    GpFont* font = nullptr;
    graphcore::gdiPlus().GdipCreateFontFromDC(dc, &font);
    return FontPointer(font);
}

// The graph font selected for the call; the previous font goes back, so the
// graph font is never left in a long-lived device context.
class FontSelection {
public:
    FontSelection(HDC dc, const GraphFont* font) : dc(dc)
    {
        HFONT handle = graphFontHandle(font);
        // If there is no handle, nothing is selected and the text uses the font already in the
        // device context. `previous` then stays null and the destructor has nothing to put back.
        if (handle)
            previous = static_cast<HFONT>(SelectObject(dc, handle));
    }
    ~FontSelection()
    {
        if (previous)
            SelectObject(dc, previous);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    HDC dc;
    HFONT previous = nullptr;
};

// What a text primitive draws with: the graph font selected, a smooth
// graphics object, the GDI+ font of the selection and a brush.
struct TextDrawing {
    TextDrawing(HDC dc, const GraphFont* graphFont, uint32_t colour)
        : selection(dc, graphFont), canvas(dc, Quality::Smooth)
    {
        // Font and brush stay empty when there is no canvas, so users of this struct test the
        // canvas before anything else.
        if (canvas) {
            font = fontOfDc(dc);
            brush = solidBrush(colour);
        }
    }
    // The order of these members matters. The selection is made first, so fontOfDc sees the graph
    // font, and it is undone last. The brush and the GDI+ font are deleted before the graphics
    // object they were used with.
    FontSelection selection;
    Canvas canvas;
    FontPointer font;
    BrushPointer brush;
};

// A rectangle with its edges kept near the device context's clip box, `margin`
// pixels outside it (or within +-2^24 when the box is unknown): the part that
// shows is unchanged, and GDI+ never fills or strokes far beyond the buffer.
// False when the rectangle has no position.
bool clampRect(HDC dc, float& x, float& y, float& width, float& height, float margin)
{
    // Testing the sums is enough: a NaN or infinity in either the position or the size makes the
    // sum non-finite.
    if (!std::isfinite(x + width) || !std::isfinite(y + height))
        return false;
    const float low = -float(coordinateLimit), high = float(coordinateLimit);
    RECT box{};
    float boxLeft = low, boxTop = low, boxRight = high, boxBottom = high;
    // Both a failed query and an empty clip region fall through to the wide limits.
    if (GetClipBox(dc, &box) > NULLREGION) {
        boxLeft = std::max(low, float(box.left) - margin);
        boxTop = std::max(low, float(box.top) - margin);
        boxRight = std::min(high, float(box.right) + margin);
        boxBottom = std::min(high, float(box.bottom) + margin);
    }
    // The edges are clamped rather than the size. With a clip box of 0 to 400 and a margin of 1, x
    // -5000 and width 10000 become -1 and 402. A rectangle from 500 to 550 collapses to zero width
    // at 401.
    const float left = std::clamp(x, boxLeft, boxRight), right = std::clamp(x + width, boxLeft, boxRight);
    const float top = std::clamp(y, boxTop, boxBottom), bottom = std::clamp(y + height, boxTop, boxBottom);
    x = left;
    y = top;
    width = right - left;
    height = bottom - top;
    return true;
}

RectF measureIn(GpGraphics* graphics, GpFont* font, const std::wstring& text, float x, float y)
{
    // A layout box of zero size puts no limit on the text, so it is measured without wrapping. The
    // length of -1 tells GDI+ to read up to the terminating null.
    RectF layout(x, y, 0, 0), box(0, 0, 0, 0);
    graphcore::gdiPlus().GdipMeasureString(graphics, text.c_str(), -1, font, &layout, nullptr, &box, nullptr,
                                           nullptr);
    return box;
}

int drawStraightLine(HDC dc, float x1, float y1, float x2, float y2, float width, uint32_t colour, int dashStyle,
                     bool setDash, Quality quality)
{
    // The horizontal, vertical and free line primitives all end here. The width arrives already
    // scaled, because each of them has its own rule for scaling.
    Canvas canvas(dc, quality);
    if (!canvas)
        return 0;
    const PenPointer pen = roundPen(colour, width);
    if (!pen)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    // A new pen is solid, so callers that skip the dash style get an unbroken line.
    if (setDash)
        g.GdipSetPenDashStyle(pen.get(), static_cast<DashStyle>(dashStyle));
    // The integer call needs whole coordinates, so the ends are rounded here. Lines do not pass
    // through clampRect and rely on the saturation of this rounding for far-off points.
    g.GdipDrawLineI(canvas.get(), pen.get(), roundCoordinate(x1), roundCoordinate(y1), roundCoordinate(x2),
                    roundCoordinate(y2));
    return 0;
}

}  // namespace

int fillSolidRect(HDC dc, float x, float y, float width, float height, uint32_t colour)
{
    // The line fills come through here too, so a grid line that reaches past the plot is cut to
    // just outside the clip box. One pixel of margin is enough as a fill has no stroke.
    if (!clampRect(dc, x, y, width, height, 1))
        return 0;
    Canvas canvas(dc, Quality::Crisp);
    if (!canvas)
        return 0;
    const BrushPointer brush = solidBrush(colour);
    graphcore::gdiPlus().GdipFillRectangle(canvas.get(), brush.get(), x, y, width, height);
    return 0;
}

int fillVerticalLine(HDC dc, float x, float y, float length, float thickness, uint32_t colour, int scale)
{
    // Only the thickness is scaled, not the position or length. The grid passes 0 because its
    // widths have already gone through scaledSize, and scaling them again would make them too
    // thick.
    if (scale == 1)
        thickness *= static_cast<float>(currentScale());
    return fillSolidRect(dc, x, y, thickness, length, colour);
}

int fillHorizontalLine(HDC dc, float x, float y, float length, float thickness, uint32_t colour, int scale)
{
    // For a horizontal line the thickness becomes the height of the rectangle and the length its
    // width, the reverse of the vertical case.
    if (scale == 1)
        thickness *= static_cast<float>(currentScale());
    return fillSolidRect(dc, x, y, length, thickness, colour);
}

int drawGraphLine(HDC dc, float x1, float y1, float x2, float y2, float width, uint32_t colour, int dashStyle,
                  int antiAlias)
{
    // The width is scaled on every call, unlike in the horizontal and vertical versions, where a
    // flag decides. Dash style 0 leaves the pen solid, and only antiAlias 1 gives smoothed edges.
    return drawStraightLine(dc, x1, y1, x2, y2, width * static_cast<float>(currentScale()), colour, dashStyle,
                            dashStyle != 0, antiAlias == 1 ? Quality::Smooth : Quality::Crisp);
}

int drawHorizontalLine(HDC dc, float x, float y, float length, float width, uint32_t colour, int dashStyle,
                       int scale)
{
    if (scale == 1)
        width *= static_cast<float>(currentScale());
    // The dash style is set even when it is 0, which is the solid style in GDI+. The line has no
    // smoothing, since it runs along the pixel rows.
    return drawStraightLine(dc, x, y, x + length, y, width, colour, dashStyle, true, Quality::Crisp);
}

int drawVerticalLine(HDC dc, float x, float y, float length, float width, uint32_t colour, int dashStyle, int scale)
{
    if (scale == 1)
        width *= static_cast<float>(currentScale());
    return drawStraightLine(dc, x, y, x, y + length, width, colour, dashStyle, true, Quality::Crisp);
}

int drawRectOutline(HDC dc, float x, float y, float width, float height, float penWidth, uint32_t colour,
                    int outside)
{
    const float pw = static_cast<float>(currentScale()) * penWidth;
    // The rectangle grows so that the stroke falls around the given area instead of over it. With
    // a pen of 3, x moves by 1 - 3 = -2 and the width grows by 3.
    if (outside == 1) {
        x = x + std::floor(pw / 2) - pw;
        y = y + std::floor(pw / 2) - pw;
        width += pw;
        height += pw;
    }
    // Half of the stroke lies on each side of the edge. The margin is wider than the whole pen, so
    // the stroke of an edge moved by the clamping stays out of view.
    if (!clampRect(dc, x, y, width, height, pw + 2))
        return 0;
    Canvas canvas(dc, Quality::Plain);
    if (!canvas)
        return 0;
    // The outline needs only a pen; if none could be made, nothing is drawn.
    if (const PenPointer pen = roundPen(colour, pw))
        graphcore::gdiPlus().GdipDrawRectangle(canvas.get(), pen.get(), x, y, width, height);
    return 0;
}

int drawFilledRect(HDC dc, float x, float y, float width, float height, float penWidth, uint32_t fillColour,
                   uint32_t outlineColour, int outside)
{
    const float pw = static_cast<float>(currentScale()) * penWidth;
    // First the rectangle shrinks so that the outline stays within the given area. With a pen of
    // 3, x 10 and width 100 become 11 and 97.
    x += std::floor(pw / 2);
    y += std::floor(pw / 2);
    width -= pw;
    height -= pw;
    // The outside variant undoes the shrinking and goes as far the other way. In the same example
    // x becomes 8 and the width 103.
    if (outside == 1) {
        x -= pw;
        y -= pw;
        width += 2 * pw;
        height += 2 * pw;
    }
    if (!clampRect(dc, x, y, width, height, pw + 2))
        return 0;
    Canvas canvas(dc, Quality::Plain);
    if (!canvas)
        return 0;
    const BrushPointer brush = solidBrush(fillColour);
    const PenPointer pen = roundPen(outlineColour, pw);
    const GdiPlusTable& g = graphcore::gdiPlus();
    // The fill goes first so that the outline lies on top where they overlap. Without a pen the
    // fill alone is still drawn.
    g.GdipFillRectangle(canvas.get(), brush.get(), x, y, width, height);
    if (pen)
        g.GdipDrawRectangle(canvas.get(), pen.get(), x, y, width, height);
    return 0;
}

int drawRoundedRect(HDC dc, int x, int y, int width, int height, int cornerSize, int penWidth, uint32_t fillColour,
                    uint32_t outlineColour)
{
    Canvas canvas(dc, Quality::Smooth);
    if (!canvas)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    GpPath* created = nullptr;
    if (g.GdipCreatePath(FillModeAlternate, &created) != Ok || !created)
        return 0;
    const PathPointer path(created);
    // cornerSize is the diameter of the corner arcs, so 10 gives a radius of 5. It is used
    // unscaled, while the pen width below is multiplied by the current scale.
    const float d = static_cast<float>(cornerSize);
    const float left = float(x), top = float(y), right = float(x) + float(width), bottom = float(y) + float(height);
    // The arcs go clockwise from the left edge: top left, top right, bottom right, bottom left.
    // GDI+ joins consecutive arcs with straight lines, and closing the figure adds the left side,
    // so changing the order would make the edges cross.
    g.GdipAddPathArc(path.get(), left, top, d, d, 180, 90);
    g.GdipAddPathArc(path.get(), right - d, top, d, d, 270, 90);
    g.GdipAddPathArc(path.get(), right - d, bottom - d, d, d, 0, 90);
    g.GdipAddPathArc(path.get(), left, bottom - d, d, d, 90, 90);
    g.GdipClosePathFigure(path.get());
    const BrushPointer brush = solidBrush(fillColour);
    const PenPointer pen = roundPen(outlineColour, static_cast<float>(currentScale()) * float(penWidth));
    g.GdipFillPath(canvas.get(), brush.get(), path.get());
    if (pen)
        g.GdipDrawPath(canvas.get(), pen.get(), path.get());
    return 0;
}

int drawPolyline(HDC dc, const RECT&, const PointF* points, int count, int width, uint32_t colour, int dashStyle)
{
    if (!points || count < 1)
        return 0;
    Canvas canvas(dc, Quality::Smooth);
    if (!canvas)
        return 0;
    const PenPointer pen = roundPen(colour, static_cast<float>(currentScale()) * float(width));
    if (!pen)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    // The style is set on every call; 0 keeps the line solid.
    g.GdipSetPenDashStyle(pen.get(), static_cast<DashStyle>(dashStyle));
    g.GdipDrawLines(canvas.get(), pen.get(), points, count);
    return 0;
}

int drawPolyRange(HDC dc, const RECT& client, const PointF* points, int count, uint32_t fillColour,
                  uint32_t lineColour, float lineWidth, int dashStyle, uint8_t filled, uint8_t closed,
                  const std::wstring& label, const GraphFont* font)
{
    if (!points || count < 1)
        return 0;
    RECT box{client.right, client.bottom, 0, 0};
    for (int i = 0; i < count; ++i) {
        const int x = roundCoordinate(points[i].X), y = roundCoordinate(points[i].Y);
        box.left = std::min<LONG>(box.left, x);
        box.right = std::max<LONG>(box.right, x);
        box.top = std::min<LONG>(box.top, y);
        box.bottom = std::max<LONG>(box.bottom, y);
    }
    if (client.right < box.left || client.left > box.right || client.bottom < box.top || client.top > box.bottom)
        return 0;
    Canvas canvas(dc, Quality::Polygon);
    if (!canvas)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    const BrushPointer brush = solidBrush(fillColour);
    GpPen* createdPen = nullptr;
    // This pen is made without round caps, unlike those from roundPen. If it fails, the fill and
    // the label are still drawn.
    if (g.GdipCreatePen1(lineColour, static_cast<float>(currentScale()) * lineWidth, UnitPixel, &createdPen) != Ok)
        createdPen = nullptr;
    const PenPointer pen(createdPen);
    if (pen)
        g.GdipSetPenDashStyle(pen.get(), static_cast<DashStyle>(dashStyle));
    // The outline and the fill need separate paths because an open outline leaves out the edge
    // from the last point to the first, while the filled area is bounded by it.
    const auto newPath = [&g]() {
        GpPath* created = nullptr;
        if (g.GdipCreatePath(FillModeAlternate, &created) != Ok)
            created = nullptr;
        return PathPointer(created);
    };
    const PathPointer outline = newPath(), fill = newPath();
    if (!outline || !fill)
        return 0;
    // With three points and `closed` not 1, the outline has two sides; closing the figure adds the
    // third.
    g.GdipAddPathLine2(outline.get(), points, count);
    if (closed == 1)
        g.GdipClosePathFigure(outline.get());
    // This borrows one of the two paths above and owns nothing. It stays valid for the label
    // because both paths live until the function returns.
    GpPath* clip = nullptr;
    if (filled == 1) {
        g.GdipAddPathPolygon(fill.get(), points, count);
        g.GdipClosePathFigure(fill.get());
        g.GdipFillPath(canvas.get(), brush.get(), fill.get());
        clip = fill.get();
    }
    // A width of 0 means no outline. When one is drawn, its path replaces the fill path as the
    // clip for the label; with neither, the label is drawn unclipped.
    if (lineWidth > 0 && pen) {
        g.GdipDrawPath(canvas.get(), pen.get(), outline.get());
        clip = outline.get();
    }
    if (!label.empty()) {
        int w = 0, h = 0;
        measureGraphText(dc, label, &w, &h, font);
        const uint32_t colour = filled == 1 ? (fillColour & 0xFF000000u) | (lineColour & 0xFFFFFFu) : lineColour;
        // The label is centred on the bounding box of the points, not on the area's centroid. A
        // box from 100 to 300 and a text 40 wide give x 180.
        const float x = float(box.left) + float(box.right - box.left) / 2 - float(w) / 2;
        const float y = float(box.top) + float(box.bottom - box.top) / 2 - float(h) / 2;
        drawGraphText(dc, x, y, label, colour, font, clip);
    }
    return 0;
}

int drawMarker(HDC dc, float x, float y, int shape, uint32_t colour, int size)
{
    // An unknown shape returns before any GDI+ object is made.
    if (shape < 1 || shape > 11)
        return 0;
    Canvas canvas(dc, Quality::Smooth);
    if (!canvas)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    const float scale = static_cast<float>(currentScale());
    // The size is the full extent of the marker, centred on the point. Size 8 at scale 1.5 gives m
    // 12, half 6 and a pen of 3.
    const float m = scale * float(size), pw = scale * 2.0f, half = m / 2;
    // Markers are a dark, opaque shade of the series colour.
    const uint32_t dark = 0xFF000000u | ((((colour >> 16) & 0xFF) / 3) << 16) | ((((colour >> 8) & 0xFF) / 3) << 8) |
                          ((colour & 0xFF) / 3);
    // Fill and stroke share the dark colour. Each channel is divided by 3 in whole numbers and the
    // alpha is replaced, so 0x80C06030 becomes 0xFF402010.
    const BrushPointer brush = solidBrush(dark);
    GpPen* createdPen = nullptr;
    g.GdipCreatePen1(dark, pw, UnitPixel, &createdPen);
    const PenPointer pen(createdPen);
    if (!brush || !pen)
        return 0;
    // Each corner is joined to the next, and the remainder takes the last one back to the first:
    // with three corners, index 2 connects to index 0. An empty pointer is returned if the path
    // could not be made.
    const auto closedPath = [&](std::initializer_list<PointF> corners) {
        GpPath* created = nullptr;
        if (g.GdipCreatePath(FillModeAlternate, &created) != Ok)
            created = nullptr;
        PathPointer path(created);
        if (path) {
            const PointF* corner = corners.begin();
            for (size_t i = 0; i < corners.size(); ++i)
                g.GdipAddPathLine(path.get(), corner[i].X, corner[i].Y, corner[(i + 1) % corners.size()].X,
                                  corner[(i + 1) % corners.size()].Y);
            g.GdipClosePathFigure(path.get());
        }
        return path;
    };
    // The corners of the triangle shapes. The apex sits half a pen width below the top of the
    // marker's box, so with y 100, m 10 and a pen of 2 it is at 96 and the base at 105.
    const PointF left(x - half, y + half), apex(x, y + pw / 2 - half), right(x + half, y + half);
    switch (shape) {
    case 1:
        g.GdipFillEllipse(canvas.get(), brush.get(), x - half, y - half, m, m);
        break;
    case 2:
        g.GdipDrawEllipse(canvas.get(), pen.get(), x - half, y - half, m, m);
        break;
    case 3:
        g.GdipDrawRectangle(canvas.get(), pen.get(), x - half, y - half, m, m);
        break;
    case 4:
        g.GdipFillRectangle(canvas.get(), brush.get(), x - half, y - half, m, m);
        break;
    case 5: {
        // Open: the two slopes without the base.
        const PointF slopes[] = {left, apex, right};
        g.GdipDrawLines(canvas.get(), pen.get(), slopes, 3);
        break;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        // Shapes 6 and 7 use the triangle, 8 and 9 a diamond through the middle of each side of
        // the box. Within each pair the odd number is filled and the even one outlined.
        const PathPointer path = shape <= 7 ? closedPath({left, apex, right})
                                            : closedPath({PointF(x - half, y), PointF(x, y - half),
                                                          PointF(x + half, y), PointF(x, y + half)});
        if (!path)
            break;
        if (shape == 7 || shape == 9)
            g.GdipFillPath(canvas.get(), brush.get(), path.get());
        else
            g.GdipDrawPath(canvas.get(), pen.get(), path.get());
        break;
    }
    case 10:
    case 11: {
        // The plus is two filled bars, each one pen width thick and m long, which cross at the
        // point.
        g.GdipFillRectangle(canvas.get(), brush.get(), x - half, y - pw / 2, m, pw);
        g.GdipFillRectangle(canvas.get(), brush.get(), x - pw / 2, y - half, pw, m);
        if (shape == 11) {
            // Dividing by 2.7 rather than 2 keeps the diagonals about as long as the bars: for m
            // 27, d is 10 and a diagonal reaches about 14.1 from the centre, against 13.5 for a
            // bar.
            const float d = m / 2.7f;
            g.GdipDrawLineI(canvas.get(), pen.get(), roundCoordinate(x - d), roundCoordinate(y - d),
                            roundCoordinate(x + d), roundCoordinate(y + d));
            g.GdipDrawLineI(canvas.get(), pen.get(), roundCoordinate(x + d), roundCoordinate(y - d),
                            roundCoordinate(x - d), roundCoordinate(y + d));
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

int fillGradientRect(HDC dc, const RECT& rectangle, uint32_t edgeColour, uint32_t centreColour, int direction)
{
    Canvas canvas(dc, Quality::Defaults);
    if (!canvas)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    // The gradient runs between these two points: left to right for direction 0, top to bottom for
    // any other value.
    const PointF start(float(rectangle.left), float(rectangle.top));
    const PointF end = direction == 0 ? PointF(float(rectangle.right), float(rectangle.top))
                                      : PointF(float(rectangle.left), float(rectangle.bottom));
    GpLineGradient* gradient = nullptr;
    if (g.GdipCreateLineBrush(&start, &end, edgeColour, edgeColour, WrapModeTileFlipX, &gradient) != Ok || !gradient)
        return 0;
    // Ownership passes to the pointer at once, so the brush is deleted on each later way out. The
    // raw pointer is kept only for the call that needs the gradient type.
    const BrushPointer brush(gradient);
    // Three stops make a symmetrical blend, with the edge colour at both ends and the centre
    // colour halfway.
    const ARGB colours[] = {edgeColour, centreColour, edgeColour};
    const REAL positions[] = {0.0f, 0.5f, 1.0f};
    g.GdipSetLinePresetBlend(gradient, colours, positions, 3);
    // The brush spans the whole rectangle; only the part near the buffer is filled.
    float x = float(rectangle.left), y = float(rectangle.top);
    float width = float(rectangle.right - rectangle.left), height = float(rectangle.bottom - rectangle.top);
    if (clampRect(dc, x, y, width, height, 1))
        g.GdipFillRectangle(canvas.get(), brush.get(), x, y, width, height);
    return 0;
}

int measureGraphText(HDC dc, const std::wstring& text, int* width, int* height, const GraphFont* font)
{
    // The count goes up for each call, even if no canvas can be made. It is a count of requests
    // and not of successful measurements.
    ++graphWorkCounters.textMeasures;
    int measuredWidth = 0, measuredHeight = 0;
    {
        // The inner block gives the device context its previous font back before the results are
        // written.
        FontSelection selection(dc, font);
        Canvas canvas(dc, Quality::Defaults);
        if (canvas) {
            const FontPointer font = fontOfDc(dc);
            const RectF box = measureIn(canvas.get(), font.get(), text, 0, 0);
            // The offset that GDI+ reports for the box is taken off its size before rounding.
            // Without a canvas both sizes stay 0, and the function still returns 1.
            measuredWidth = roundToInt(box.Width - box.X);
            measuredHeight = roundToInt(box.Height - box.Y);
        }
    }
    // Either output pointer may be null, as when formatAxisNumber asks for the width alone.
    if (width)
        *width = measuredWidth;
    if (height)
        *height = measuredHeight;
    return 1;
}

int drawGraphText(HDC dc, float x, float y, const std::wstring& text, uint32_t colour, const GraphFont* font,
                  void* clipPath)
{
    const TextDrawing drawing(dc, font, colour);
    if (!drawing.canvas)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    GpGraphics* const graphics = drawing.canvas.get();
    // The clip belongs to this call's own graphics object and ends with it. The path remains the
    // caller's and has to outlive the call; a null one means no clipping.
    if (clipPath)
        g.GdipSetClipPath(graphics, static_cast<GpPath*>(clipPath), CombineModeReplace);
    // An empty layout box never wraps: the measured one can be a hair too
    // narrow for its own text, and a minus sign is a break opportunity.
    const RectF box = measureIn(graphics, drawing.font.get(), text, x, y);
    const RectF origin(box.X, box.Y, 0, 0);
    g.GdipDrawString(graphics, text.c_str(), -1, drawing.font.get(), &origin, nullptr, drawing.brush.get());
    return 0;
}

int drawRotatedText(HDC dc, float x, float y, const std::wstring& text, uint32_t colour, const GraphFont* font,
                    int angle)
{
    const TextDrawing drawing(dc, font, colour);
    if (!drawing.canvas)
        return 0;
    const GdiPlusTable& g = graphcore::gdiPlus();
    GpGraphics* const graphics = drawing.canvas.get();
    // Measuring at the origin gives the size needed to centre the text, before any transform is
    // set.
    const RectF box = measureIn(graphics, drawing.font.get(), text, 0, 0);
    // Appending makes the rotation act first, about the origin, and the move to (x, y) second. In
    // the other order the position itself would be turned about the corner of the surface.
    g.GdipRotateWorldTransform(graphics, static_cast<REAL>(angle), MatrixOrderAppend);
    g.GdipTranslateWorldTransform(graphics, x, y, MatrixOrderAppend);
    // Half the size is subtracted so that the middle of the text falls on (x, y). A box of 60 by
    // 20 starts at (-30, -10), and at 90 degrees it covers about 20 by 60 around the point.
    const RectF target(-(box.Width - box.X) / 2, -(box.Height - box.Y) / 2, 0, 0);
    g.GdipDrawString(graphics, text.c_str(), -1, drawing.font.get(), &target, nullptr, drawing.brush.get());
    g.GdipResetWorldTransform(graphics);
    return 0;
}

std::wstring formatAxisNumber(HDC dc, double value, int maxWidth, const GraphFont* font)
{
    ++graphWorkCounters.numberFormats;
    // This overload adds only the measuring: the other one chooses the text and calls back for the
    // pixel width of what it tries. Each callback selects the font and opens a canvas anew, so the
    // cost grows with the number of tries.
    return formatAxisNumber(value, maxWidth, [dc, font](const std::wstring& text) {
        int width = 0;
        measureGraphText(dc, text, &width, nullptr, font);
        return width;
    });
}

}  // namespace tavlin
