// Gradients: records of a kind and colour stops, and their drawing through
// GDI+. Handles are checked against the set of live gradients, so a stale or
// made-up handle counts as 0.
//
// Sections: the live set, stops, drawing through GDI+, path gradients drawn
// by hand, exported functions.
#include "gdiplus_table.h"
#include "graphics_internal.h"
#include "image_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

namespace tavlin {

namespace {

using namespace Gdiplus;

// ---- The live set ---------------------------------------------------------------------------

// Call with gradientLock held.
Gradient* findGradient(intptr_t handle)
{
    // The handle is only compared as an address and not dereferenced before it is found, so any
    // integer may be passed in. The returned pointer is good only while the lock stays held,
    // because FreeGradient may delete the record afterwards.
    auto* gradient = reinterpret_cast<Gradient*>(handle);
    return liveGradients.count(gradient) ? gradient : nullptr;
}

// ---- Stops -----------------------------------------------------------------------------------

void updateTransparency(Gradient& gradient)
{
    // Must run after every change to the colours, since compositingFor picks the blend mode from
    // this cached flag alone. It scans all stops again, so the flag also clears when the last
    // translucent stop goes.
    gradient.hasTransparency = std::any_of(gradient.colours.begin(), gradient.colours.end(),
                                           [](uint32_t colour) { return (colour >> 24) != 255; });
}

// The colour at a position between the stops, channel by channel.
uint32_t colourAt(const Gradient& gradient, double position)
{
    // Needs at least two stops. With stops at 0, 0.5 and 1, position 0.525 moves i to 1 and gives
    // the fraction 0.025 / 0.5 = 0.05, so a channel going from 255 to 0 becomes 242.
    const auto& positions = gradient.positions;
    const auto& colours = gradient.colours;
    size_t i = 0;
    // The bound on i keeps i + 1 a valid index. A position exactly on a middle stop stays in the
    // segment before it with fraction 1, which yields that stop's own colour.
    while (i + 2 < positions.size() && position > positions[i + 1])
        ++i;
    const double span = positions[i + 1] - positions[i];
    // A zero-width segment would divide by zero, so it takes its first colour. The clamp keeps
    // each channel within 0 to 255, so that no rounding result spills into the next byte.
    const double fraction = span > 0 ? std::clamp((position - positions[i]) / span, 0.0, 1.0) : 0.0;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double from = (colours[i] >> shift) & 0xFF, to = (colours[i + 1] >> shift) & 0xFF;
        result |= static_cast<uint32_t>(std::lround(from + (to - from) * fraction)) << shift;
    }
    return result;
}

// ---- Drawing through GDI+ --------------------------------------------------------------------

bool gdiPlusDrawingBound()
{
    // Lists each GDI+ function that the drawing helpers below call without a null check of their
    // own. A new call in them needs its entry here, or an unbound name would be called through a
    // null pointer.
    return gdiplus.GdipCreateFromHDC && gdiplus.GdipDeleteGraphics && gdiplus.GdipDeleteBrush &&
           gdiplus.GdipFillRectangleI && gdiplus.GdipSetCompositingMode && gdiplus.GdipSetCompositingQuality &&
           gdiplus.GdipSetPixelOffsetMode && gdiplus.GdipSetSmoothingMode && gdiplus.GdipSetInterpolationMode &&
           gdiplus.GdipCreateSolidFill && gdiplus.GdipCreateLineBrushI && gdiplus.GdipSetLinePresetBlend &&
           gdiplus.GdipCreatePathGradientI && gdiplus.GdipSetPathGradientCenterPointI &&
           gdiplus.GdipSetPathGradientPresetBlend && gdiplus.GdipCreatePath && gdiplus.GdipAddPathEllipseI &&
           gdiplus.GdipCreatePathGradientFromPath && gdiplus.GdipDeletePath;
}

// Smoothing and pixel offset are off, so fills cover whole pixels with no softened edges.
void setQuality(GpGraphics* graphics)
{
    gdiplus.GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed);
    gdiplus.GdipSetPixelOffsetMode(graphics, PixelOffsetModeNone);
    gdiplus.GdipSetSmoothingMode(graphics, SmoothingModeNone);
    gdiplus.GdipSetInterpolationMode(graphics, InterpolationModeDefault);
}

CompositingMode compositingFor(const Gradient& gradient)
{
    // Opaque gradients replace what is there, alpha included; others blend over it.
    return gradient.hasTransparency ? CompositingModeSourceOver : CompositingModeSourceCopy;
}

// Meant for gradients whose stops all have one colour, as it reads only the first. If the brush
// cannot be made the fill is skipped, but the graphics object is still released.
void fillSolid(HDC dc, const Gradient& gradient, const RECT& rect)
{
    GpGraphics* graphics = nullptr;
    if (gdiplus.GdipCreateFromHDC(dc, &graphics) != Ok || !graphics)
        return;
    setQuality(graphics);
    GpSolidFill* brush = nullptr;
    gdiplus.GdipCreateSolidFill(gradient.colours.front(), &brush);
    gdiplus.GdipSetCompositingMode(graphics, compositingFor(gradient));
    if (brush)
        gdiplus.GdipFillRectangleI(graphics, brush, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    gdiplus.GdipDeleteGraphics(graphics);
    if (brush)
        gdiplus.GdipDeleteBrush(brush);
}

// Returns a brush the caller must delete. For the ellipse it also hands back a path through the
// last parameter, which the caller must delete even when the result is null; for the rectangle
// that pointer is left untouched.
GpBrush* makePathBrush(const Gradient& gradient, const RECT& rect, GpPath** path)
{
    GpPathGradient* brush = nullptr;
    if (gradient.type == 2) {
        const GpPoint corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                                    {rect.left, rect.bottom}};
        gdiplus.GdipCreatePathGradientI(corners, 4, WrapModeTile, &brush);
    } else {
        gdiplus.GdipCreatePath(FillModeAlternate, path);
        if (*path) {
            gdiplus.GdipAddPathEllipseI(*path, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
            gdiplus.GdipCreatePathGradientFromPath(*path, &brush);
        }
    }
    if (!brush)
        return nullptr;
    // Half the extent is added to the near edge, so the sum of two large coordinates cannot
    // overflow. Edges 10 and 51 give 10 + 41 / 2 = 30.
    const GpPoint centre{rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
    gdiplus.GdipSetPathGradientCenterPointI(brush, &centre);
    // Position 0 is the outer edge and 1 the centre, the same direction as in
    // drawPathGradientByHand. GDI+ requires the first position to be 0 and the last 1, which the
    // exported functions maintain.
    gdiplus.GdipSetPathGradientPresetBlend(brush, reinterpret_cast<const ARGB*>(gradient.colours.data()),
                                           gradient.positions.data(), static_cast<INT>(gradient.colours.size()));
    return brush;
}

// Builds one brush according to the type and fills the rectangle with it. The brush and path start
// as null, so the clean-up at the end serves every branch, including those where creation failed.
void fillGradient(HDC dc, const Gradient& gradient, const RECT& rect)
{
    GpGraphics* graphics = nullptr;
    if (gdiplus.GdipCreateFromHDC(dc, &graphics) != Ok || !graphics)
        return;
    gdiplus.GdipSetCompositingMode(graphics, compositingFor(gradient));
    setQuality(graphics);
    GpBrush* brush = nullptr;
    GpPath* path = nullptr;
    if (gradient.type <= 1) {
        // Horizontal, vertical, or (any negative type) towards the origin.
        const GpPoint from{rect.left, rect.top};
        const GpPoint to = gradient.type == 0 ? GpPoint{rect.right, rect.top}
                           : gradient.type == 1 ? GpPoint{rect.left, rect.bottom}
                                                : GpPoint{0, 0};
        GpLineGradient* line = nullptr;
        // The flipping wrap mode mirrors the colours beyond either end of the line instead of
        // jumping back to the first. This matters for negative types, whose line runs from the
        // corner to the origin and can lie outside the rectangle.
        gdiplus.GdipCreateLineBrushI(&from, &to, gradient.colours.front(), gradient.colours.back(), WrapModeTileFlipX,
                                     &line);
        // The line brush already carries the first and last colours, so a preset blend is needed
        // only when there are stops between them.
        if (line && gradient.colours.size() > 2)
            gdiplus.GdipSetLinePresetBlend(line, reinterpret_cast<const ARGB*>(gradient.colours.data()),
                                           gradient.positions.data(), static_cast<INT>(gradient.colours.size()));
        brush = line;
    } else if (gradient.type <= 3) {
        // A type above 3 reaches neither branch, so the brush stays null and nothing is filled.
        brush = makePathBrush(gradient, rect, &path);
    }
    if (brush)
        gdiplus.GdipFillRectangleI(graphics, brush, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (path)
        gdiplus.GdipDeletePath(path);
    gdiplus.GdipDeleteGraphics(graphics);
    if (brush)
        gdiplus.GdipDeleteBrush(brush);
}

// Whether path brushes honour a preset blend: a three-stop rectangle must show
// its middle stop halfway between the edge and the centre.
bool pathPresetBlendsWork()
{
    // The probe runs once per process, on first use, and its answer is kept. It calls fillGradient
    // directly because going through DrawGradient would ask this function again while the static
    // is still being initialised.
    static const bool works = [] {
        constexpr int side = 40;
        Image32 image(side, side);
        HDC dc = image.beginDrawing();
        if (!dc)
            return false;
        Gradient probe;
        probe.type = 2;
        probe.colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        probe.positions = {0.0f, 0.5f, 1.0f};
        fillGradient(dc, probe, RECT{0, 0, side, side});
        image.endDrawing();
        // Pixel (10, 20) of the 40-pixel square has its centre at dx = (10.5 - 20) / 20 = -0.475,
        // so its stop position is 0.525. That is just past the green stop: about 242 green, 13
        // blue and no red. The thresholds leave room for rounding.
        const uint32_t halfway = image.at(side / 4, side / 2);
        const int red = (halfway >> 16) & 0xFF, green = (halfway >> 8) & 0xFF, blue = halfway & 0xFF;
        return green > 160 && red < 96 && blue < 96;
    }();
    return works;
}

// ---- Path gradients drawn by hand ------------------------------------------------------------

// The stop position of every pixel is 1 − t, t being the distance from the
// centre relative to the edge: max(|dx|/hw, |dy|/hh) for the rectangle,
// √((dx/a)² + (dy/b)²) for the ellipse, outside which nothing is drawn.
void drawPathGradientByHand(HDC dc, const Gradient& gradient, const RECT& rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The size test also protects the divisions by the half extents further down.
    if (width <= 0 || height <= 0 || !gdiAlphaBlend)
        return;
    // Only the part the DC can show is computed.
    RECT area = rect, clip{};
    const int clipType = GetClipBox(dc, &clip);
    if (clipType == NULLREGION)
        return;
    // If the clip box cannot be read, area stays the whole rectangle. Otherwise an empty
    // intersection means there is nothing to show.
    if (clipType != ERROR && !IntersectRect(&area, &rect, &clip))
        return;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    Image32 image(areaWidth, areaHeight);
    if (!image.valid())
        return;
    const double halfWidth = width / 2.0, halfHeight = height / 2.0;
    for (int y = 0; y < areaHeight; ++y) {
        // The offset is measured from the full rectangle, not from the clipped area, so a partial
        // repaint matches a full one. Adding 0.5 samples pixel centres: a height of 4 gives -0.75,
        // -0.25, 0.25 and 0.75, symmetric about the middle.
        const double dy = (area.top + y - rect.top + 0.5 - halfHeight) / halfHeight;
        for (int x = 0; x < areaWidth; ++x) {
            const double dx = (area.left + x - rect.left + 0.5 - halfWidth) / halfWidth;
            const double t = gradient.type == 2 ? std::max(std::fabs(dx), std::fabs(dy)) : std::sqrt(dx * dx + dy * dy);
            // Pixels outside the ellipse keep alpha 0, which leaves the destination unchanged when
            // the image is blended.
            uint32_t value = 0;
            if (t <= 1.0) {
                const uint32_t colour = colourAt(gradient, 1.0 - t);
                const uint32_t alpha = colour >> 24;
                value = alpha << 24;
                // AC_SRC_ALPHA expects colour channels already multiplied by alpha. Adding 127
                // rounds to nearest: red 255 at alpha 128 becomes (32640 + 127) / 255 = 128, while
                // an opaque colour comes through unchanged.
                for (int shift = 0; shift < 24; shift += 8)
                    value |= ((((colour >> shift) & 0xFF) * alpha + 127) / 255) << shift;
            }
            image.at(x, y) = value;
        }
    }
    HDC source = image.beginDrawing();
    if (source) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        gdiAlphaBlend(dc, area.left, area.top, areaWidth, areaHeight, source, 0, 0, areaWidth, areaHeight, blend);
        image.endDrawing();
    }
}

// GDI+ takes x, y, width and height as int: a rectangle whose extents do not
// fit (an edge subtraction that overflows) cannot be filled.
bool extentsFitGdiPlus(const RECT& rect)
{
    // Widening before the subtraction lets the true extent be compared. Edges -2000000000 and
    // 2000000000 give 4000000000, above INT32_MAX, so the rectangle is refused. Passing this test
    // also means the later 32-bit subtractions cannot overflow.
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
    return width >= INT32_MIN && width <= INT32_MAX && height >= INT32_MIN && height <= INT32_MAX;
}

}  // namespace

// The answer holds only for the moment of the call, since the lock is released on return. To use
// the stops, take a copy with copyLiveGradient.
bool isLiveGradient(intptr_t handle)
{
    LockGuard guard(gradientLock);
    return findGradient(handle) != nullptr;
}

// Copying under the lock lets the caller draw without holding it, unaffected by later edits or by
// FreeGradient. When memory runs out the target may be partly assigned, so it must not be used
// after a false result.
bool copyLiveGradient(intptr_t handle, Gradient* copy)
{
    LockGuard guard(gradientLock);
    const Gradient* gradient = findGradient(handle);
    if (!gradient || !copy)
        return false;
    try {
        *copy = *gradient;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace tavlin

using namespace tavlin;

// ---- Exported functions ---------------------------------------------------------------------

extern "C" {

// Starts with the two end stops at 0 and 1 that the other functions rely on when they use front,
// back and neighbouring stops. The type is stored unchecked.
INT_PTR TAVLIN_API CreateGradient(int type, int colour0, int colour1)
try {
    auto* gradient = new (std::nothrow) Gradient;
    if (!gradient)
        return 0;
    try {
        gradient->type = type;
        gradient->colours = {static_cast<uint32_t>(colour0), static_cast<uint32_t>(colour1)};
        gradient->positions = {0.0f, 1.0f};
        updateTransparency(*gradient);
        LockGuard guard(gradientLock);
        // Inserted last, once the record is complete, so no other thread can find a half-built
        // gradient. If the insertion throws, the record is in no set and is simply deleted.
        liveGradients.insert(gradient);
    } catch (const std::bad_alloc&) {
        delete gradient;
        return 0;
    }
    return reinterpret_cast<INT_PTR>(gradient);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetGradient(INT_PTR handle, int type)
try {
    LockGuard guard(gradientLock);
    Gradient* gradient = findGradient(handle);
    if (!gradient)
        return 0;
    gradient->type = type;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetGradientColour(INT_PTR handle, float position, int colour)
try {
    LockGuard guard(gradientLock);
    Gradient* gradient = findGradient(handle);
    // NaN needs its own test because both range comparisons are false for it.
    if (!gradient || std::isnan(position) || position < 0.0f || position > 1.0f)
        return 0;
    auto& positions = gradient->positions;
    auto& colours = gradient->colours;
    if (position == 0.0f) {
        colours.front() = static_cast<uint32_t>(colour);
    } else if (position == 1.0f) {
        colours.back() = static_cast<uint32_t>(colour);
    } else {
        // Stops match by exact float equality. Setting a position that already exists replaces its
        // colour, so positions stay unique.
        const auto same = std::find(positions.begin(), positions.end(), position);
        if (same != positions.end()) {
            colours[static_cast<size_t>(same - positions.begin())] = static_cast<uint32_t>(colour);
        } else {
            try {
                // Colours travel with their positions as pairs through the sort. Adding 0.25 to
                // stops at 0 and 1 gives 0, 0.25, 1; a position strictly between the ends can
                // never displace them.
                std::vector<std::pair<float, uint32_t>> stops;
                for (size_t i = 0; i < positions.size(); ++i)
                    stops.emplace_back(positions[i], colours[i]);
                stops.emplace_back(position, static_cast<uint32_t>(colour));
                std::stable_sort(stops.begin(), stops.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                std::vector<float> newPositions;
                std::vector<uint32_t> newColours;
                for (const auto& stop : stops) {
                    newPositions.push_back(stop.first);
                    newColours.push_back(stop.second);
                }
                // The live vectors change only here, by swaps that do not allocate, so running out
                // of memory earlier leaves the gradient as it was.
                positions.swap(newPositions);
                colours.swap(newColours);
            } catch (const std::bad_alloc&) {
                return 0;
            }
        }
    }
    updateTransparency(*gradient);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetGradientColour(INT_PTR handle, float position)
try {
    LockGuard guard(gradientLock);
    const Gradient* gradient = findGradient(handle);
    // Looks up exact stops and does not interpolate: with stops at 0 and 1, asking for 0.25
    // returns -1, while a handle that is not live returns -2.
    if (!gradient)
        return -2;
    if (position == 0.0f)
        return static_cast<int>(gradient->colours.front());
    if (position == 1.0f)
        return static_cast<int>(gradient->colours.back());
    const auto& positions = gradient->positions;
    const auto same = std::find(positions.begin(), positions.end(), position);
    if (same == positions.end())
        return -1;
    return static_cast<int>(gradient->colours[static_cast<size_t>(same - positions.begin())]);
} TAVLIN_EXPORT_GUARD(-2)

int TAVLIN_API RemoveGradientColour(INT_PTR handle, float position)
try {
    LockGuard guard(gradientLock);
    Gradient* gradient = findGradient(handle);
    // The end stops at 0 and 1 cannot be removed. Exactly -1 asks for all the middle stops to go;
    // other negatives above it pass this test but match no stop and return 0 below.
    if (!gradient || std::isnan(position) || position == 0.0f || position < -1.0f || position >= 1.0f)
        return 0;
    auto& positions = gradient->positions;
    auto& colours = gradient->colours;
    if (position == -1.0f) {
        const uint32_t first = colours.front(), last = colours.back();
        colours.assign({first, last});
        positions.assign({0.0f, 1.0f});
    } else {
        // Compacts both vectors in place, keeping them in step. Removing 0.5 from 0, 0.5, 1 skips
        // index 1, moves the last stop down to it and ends with kept at 2.
        size_t kept = 0;
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] != position) {
                positions[kept] = positions[i];
                colours[kept] = colours[i];
                ++kept;
            }
        if (kept == positions.size())
            return 0;
        positions.resize(kept);
        colours.resize(kept);
    }
    updateTransparency(*gradient);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API FreeGradient(INT_PTR handle)
try {
    Gradient* gradient;
    {
        LockGuard guard(gradientLock);
        gradient = findGradient(handle);
        if (!gradient)
            return 0;
        // Once erased under the lock, the handle can no longer be found, so the record can be
        // deleted outside it. Drawing works on copies and does not lose its stops.
        liveGradients.erase(gradient);
    }
    delete gradient;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API DrawGradient(HDC dc, INT_PTR handle, const RECT* rect)
try {
    if (!dc || !rect || !extentsFitGdiPlus(*rect))
        return 0;
    // The handle is checked before anything is initialised, so a dead one returns 0 without
    // starting the library or GDI+.
    Gradient gradient;
    if (!copyLiveGradient(handle, &gradient))
        return 0;
    ensureLibraryInitialized();
    // From here on the result is 1 even if nothing gets painted: it reports that the arguments
    // were accepted, not that pixels changed.
    if (!initGdiPlus() || !gdiPlusDrawingBound())
        return 1;
    // Two equal stops look the same for every type, so a solid brush serves and the type is not
    // consulted.
    if (gradient.colours.size() == 2 && gradient.colours[0] == gradient.colours[1]) {
        fillSolid(dc, gradient, *rect);
        return 1;
    }
    // Only the rectangle and ellipse types depend on path brushes, so the other types never
    // trigger the probe.
    if ((gradient.type == 2 || gradient.type == 3) && !pathPresetBlendsWork()) {
        drawPathGradientByHand(dc, gradient, *rect);
        return 1;
    }
    fillGradient(dc, gradient, *rect);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
