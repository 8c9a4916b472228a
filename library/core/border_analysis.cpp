// Border image analysis: four probes walk inward from the middle of each side
// and note the darkest, most opaque pixel they pass, taken to be the frame.
// findBorderSliceLines places slice lines just inside it; makeBorderMask marks
// the frame and what lies outside it.
//
// Sections: pixels, probes, slice lines, mask.
#include "image_internal.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace tavlin {

namespace {

// ---- Pixels -------------------------------------------------------------------------------

// The pixels of a bitmap (or of an icon's colour bitmap), top to bottom, as
// 32 bits; a bitmap of another depth counts as opaque.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> values;

    uint32_t at(int x, int y) const { return values[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

bool fetchPixels(HANDLE image, Pixels& pixels)
{
    const ImageBitmaps bitmaps(image);
    BitmapRows rows = readBitmapRows(bitmaps.colour);
    if (rows.values.empty())
        return false;
    if (rows.depth != 32)
        for (uint32_t& value : rows.values)
            value |= 0xFF000000u;
    pixels.width = rows.width;
    pixels.height = rows.height;
    pixels.values = std::move(rows.values);
    return true;
}

int brightness(uint32_t pixel)
{
    const float red = static_cast<float>((pixel >> 16) & 0xFF), green = static_cast<float>((pixel >> 8) & 0xFF),
                blue = static_cast<float>(pixel & 0xFF);
    return static_cast<int>(std::nearbyint(0.2989f * red + 0.587f * green + 0.114f * blue));
}

int alphaOf(uint32_t pixel) { return static_cast<int>(pixel >> 24); }

// ---- Probes -------------------------------------------------------------------------------

enum class Side { Top, Left, Bottom, Right };

struct Probe {
    Side side;
    int x, y;
    int bestBrightness = 255;
    int bestAlpha = 0;
    int bestX = 0, bestY = 0;
    bool found = false;
};

struct ProbeSet {
    Probe probes[4];
    int width, height;

    ProbeSet(int w, int h)
        : probes{{Side::Top, w / 2, 0}, {Side::Left, 0, h / 2}, {Side::Bottom, w / 2, h - 1}, {Side::Right, w - 1, h / 2}},
          width(w), height(h)
    {
        for (Probe& probe : probes) {
            probe.bestX = probe.x;
            probe.bestY = probe.y;
        }
    }

    // A probe that has reached its stopping place, or started beyond it, stays.
    bool arrived(const Probe& probe) const
    {
        switch (probe.side) {
        case Side::Top:
            return probe.y >= height / 2;
        case Side::Bottom:
            return probe.y <= height / 2;
        case Side::Left:
            return probe.x >= width / 2;
        case Side::Right:
            return probe.x <= width / 2;
        }
        return true;
    }

    void move(Probe& probe) const
    {
        if (arrived(probe))
            return;
        switch (probe.side) {
        case Side::Top: ++probe.y; break;
        case Side::Bottom: --probe.y; break;
        case Side::Left: ++probe.x; break;
        case Side::Right: --probe.x; break;
        }
    }

    // The point beyond the pixel, towards the middle; kept inside the image,
    // which a side of one or two pixels would otherwise leave.
    void takeBest(Probe& probe, int l, int a) const
    {
        probe.bestBrightness = l;
        probe.bestAlpha = a;
        int x = probe.x, y = probe.y;
        switch (probe.side) {
        case Side::Top: ++y; break;
        case Side::Bottom: --y; break;
        case Side::Left: ++x; break;
        case Side::Right: --x; break;
        }
        probe.bestX = std::clamp(x, 0, width - 1);
        probe.bestY = std::clamp(y, 0, height - 1);
    }

    int steps() const { return width - width / 2; }

    Probe& side(Side which) { return probes[static_cast<int>(which)]; }
};

// The first pass, shared by both procedures; the test of a qualifying pixel differs.
template <typename Qualifies>
void scan(ProbeSet& set, const Pixels& pixels, Qualifies qualifies)
{
    for (int step = 0; step < set.steps(); ++step) {
        for (Probe& probe : set.probes) {
            const uint32_t value = pixels.at(probe.x, probe.y);
            const int l = brightness(value), a = alphaOf(value);
            if (qualifies(probe, l, a))
                set.takeBest(probe, l, a);
        }
        for (Probe& probe : set.probes)
            set.move(probe);
    }
}

}  // namespace

// ---- Slice lines ----------------------------------------------------------------------------

int findBorderSliceLines(HANDLE image, RECT* slice)
{
    Pixels pixels;
    if (!fetchPixels(image, pixels))
        return 0;
    ProbeSet set(pixels.width, pixels.height);
    scan(set, pixels, [](const Probe& probe, int l, int a) { return l <= probe.bestBrightness && a >= probe.bestAlpha; });

    const uint32_t centre = pixels.at(pixels.width / 2, pixels.height / 2);
    const int centreBrightness = brightness(centre), centreAlpha = alphaOf(centre);
    for (Probe& probe : set.probes) {
        probe.x = probe.bestX;
        probe.y = probe.bestY;
        probe.found = false;
    }
    for (int step = 0; step < set.steps(); ++step) {
        for (Probe& probe : set.probes) {
            const uint32_t value = pixels.at(probe.x, probe.y);
            const bool matches = (brightness(value) == centreBrightness && centreAlpha == 255) ||
                                 alphaOf(value) == centreAlpha;
            if (!probe.found && matches) {
                probe.bestX = probe.x;
                probe.bestY = probe.y;
                probe.found = true;
            }
        }
        for (Probe& probe : set.probes)
            set.move(probe);
    }
    if (slice) {
        slice->left = std::clamp(set.side(Side::Left).bestX + 1, 0, pixels.width);
        slice->top = std::clamp(set.side(Side::Top).bestY + 1, 0, pixels.height);
        slice->right = std::clamp(set.side(Side::Right).bestX - 1, 0, pixels.width);
        slice->bottom = std::clamp(set.side(Side::Bottom).bestY - 1, 0, pixels.height);
    }
    return 1;
}

// ---- Mask -------------------------------------------------------------------------------------

Image32 makeBorderMask(HANDLE image)
{
    Pixels pixels;
    if (!fetchPixels(image, pixels))
        return {};
    ProbeSet set(pixels.width, pixels.height);
    scan(set, pixels, [](const Probe& probe, int l, int a) { return l <= probe.bestBrightness || a > probe.bestAlpha; });

    const int left = set.side(Side::Left).bestX, right = set.side(Side::Right).bestX;
    const int top = set.side(Side::Top).bestY, bottom = set.side(Side::Bottom).bestY;
    Image32 mask(pixels.width, pixels.height);
    if (!mask.valid())
        return {};
    constexpr uint32_t white = 0xFFFFFFFFu;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            uint32_t value = white;
            if (x >= left && x <= right && y >= top && y <= bottom) {
                const uint32_t source = pixels.at(x, y);
                const int l = brightness(source), a = alphaOf(source);
                const bool frameLike = std::any_of(std::begin(set.probes), std::end(set.probes), [&](const Probe& p) {
                    return std::abs(l - p.bestBrightness) <= 80 && std::abs(a - p.bestAlpha) <= 80;
                });
                value = frameLike ? white : 0;
            }
            mask.at(x, y) = value;
        }
    // The pockets between a curved frame and the box corners become frame too.
    mask.floodFill(left, top, white);
    mask.floodFill(right, top, white);
    mask.floodFill(left, bottom, white);
    mask.floodFill(right, bottom, white);
    return mask;
}

}  // namespace tavlin
