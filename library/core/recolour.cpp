// Recoloured copies of icons and bitmaps: ImgBlend, ImgHueBlend, the disabled
// looks of the UI styles, and the hue conversions they use.
//
// Sections: numbers, reading the source, finishing, hue conversions, the
// disabled looks, exported functions.
#include "core_internal.h"
#include "image_internal.h"

#include "skin/skin_internal.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace tavlin {

namespace {

// ---- Numbers ----------------------------------------------------------------------------

// The nearest integer, halves to the even neighbour.
double nearest(double value) { return std::nearbyint(value); }

// Clamps before the cast, since converting a double outside the range of int is undefined. The
// cast drops fractions, so callers round first.
int clampChannel(double value) { return static_cast<int>(std::clamp(value, 0.0, 255.0)); }

// A float argument that is not a number counts as the fallback.
double numberOr(float value, double fallback) { return std::isnan(value) ? fallback : static_cast<double>(value); }

// The overall opacity stops at 1 rather than 0, so an argument of 0, a negative one or NaN all
// count as 1.
double alphaArgument(float alpha) { return std::clamp(numberOr(alpha, 1.0), 1.0, 255.0); }

// Measured in 256ths: 0 leaves the pixel alone and 256 replaces it with the tint colour.
double tintAmount(float amount) { return std::clamp(numberOr(amount, 0.0), 0.0, 256.0); }

// Mixes each channel towards the colour. With amount 64, a channel of 200 and a tint of 100 give
// (64 * 100 + 200 * 192) / 256 = 175. Only the low 24 bits are built, so the top byte of the
// result is zero.
uint32_t tint(uint32_t rgb, COLORREF colour, double amount)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double c = (rgb >> shift) & 0xFF;
        // COLORREF keeps red low; pixels keep blue low.
        const double k = (colour >> (16 - shift)) & 0xFF;
        result |= static_cast<uint32_t>(clampChannel(nearest((amount * k + c * (256.0 - amount)) / 256.0))) << shift;
    }
    return result;
}

// ---- Reading the source -------------------------------------------------------------

struct SourcePixels {
    int width = 0;
    int height = 0;
    // The source bitmap's own bit count; the pixels below are 32-bit whatever it says.
    int depth = 0;
    std::vector<uint32_t> pixels;  // rows top to bottom
    bool maskAlpha = false;        // alpha comes from the mask
    std::vector<uint32_t> mask;    // the mask, as tall as the pixels
};

// Fills the record from an icon or a bitmap. A monochrome icon has no colour bitmap, so it is
// refused here and no recoloured copy is made.
bool readSource(HANDLE image, SourcePixels& source)
{
    const ImageBitmaps bitmaps(image);
    BitmapRows rows = readBitmapRows(bitmaps.colour);
    if (rows.values.empty())
        return false;
    source.width = rows.width;
    source.height = rows.height;
    source.depth = rows.depth;
    source.pixels = std::move(rows.values);
    // Only an icon whose colour bitmap carries no alpha at all takes it from
    // the mask: an alpha icon's mask may be all black.
    if (bitmaps.isIcon && source.depth == 32 &&
        std::none_of(source.pixels.begin(), source.pixels.end(), [](uint32_t p) { return (p >> 24) != 0; })) {
        BitmapRows mask = readBitmapRows(bitmaps.mask);
        // Equal widths let one index address both vectors. A mask taller than the picture is
        // accepted because its rows start at the top too. If the test fails, the pixels keep their
        // own zero alpha.
        if (mask.width == source.width && mask.height >= source.height) {
            source.mask = std::move(mask.values);
            source.maskAlpha = true;
        }
    }
    return true;
}

uint32_t resultAlpha(const SourcePixels& source, size_t index, double alpha)
{
    // Below 32 bits there is no alpha to scale, so each pixel gets the requested opacity itself.
    if (source.depth != 32)
        return static_cast<uint32_t>(nearest(alpha));
    double a = source.pixels[index] >> 24;
    // A set mask bit reads back as white and means transparent; a clear bit reads as black and
    // means opaque.
    if (source.maskAlpha)
        a = (source.mask[index] & 0xFF) ? 0 : 255;
    // Scales the pixel's alpha by the requested opacity: 120 applied to a pixel alpha of 128 gives
    // 120 * 128 / 255, rounded to 60.
    return static_cast<uint32_t>(std::clamp(nearest(alpha * a / 255.0), 0.0, 255.0));
}

// ---- Finishing ----------------------------------------------------------------------------

using PixelRecipe = uint32_t (*)(uint32_t rgb, const void* settings);

// Shared by both exported functions: the recipe changes colour only, while alpha is worked out
// separately and joined on afterwards. The settings pointer is untyped, so it must point to the
// structure that the given recipe casts it to; it is used only during this call.
HANDLE recolour(HANDLE image, double alpha, PixelRecipe recipe, const void* settings, int flags)
{
    SourcePixels source;
    if (!readSource(image, source))
        return nullptr;
    Image32 result(source.width, source.height);
    if (!result.valid())
        return nullptr;
    uint32_t* out = result.pixels();
    for (size_t i = 0; i < source.pixels.size(); ++i)
        out[i] = (resultAlpha(source, i, alpha) << 24) | (recipe(source.pixels[i] & 0x00FFFFFF, settings) & 0x00FFFFFF);
    HANDLE finished = nullptr;
    // Flag 2 returns a new icon, otherwise the bitmap is handed over to the caller. With
    // recolouredCopyFails set the result stays null, which also keeps the source from being freed
    // below.
    if (!recolouredCopyFails)
        finished = (flags & 2) ? static_cast<HANDLE>(makeIconFromImage(result)) : result.release();
    // Through FreeImg, so a shared source only loses one reference; a failed
    // copy leaves the caller the source.
    if ((flags & 4) && finished)
        FreeImg(image);
    return finished;
}

struct BlendSettings {
    bool greyscale;
    COLORREF colour;
    double amount;
    // Multiplies a channel's distance from 128; 1.0 leaves it unchanged.
    double contrastFactor;
    double brightness;
};

// The order is fixed: greyscale, tint, contrast, brightness. The tint therefore colours the grey
// picture, and contrast and brightness act on the tinted one.
uint32_t blendRecipe(uint32_t rgb, const void* data)
{
    const auto& settings = *static_cast<const BlendSettings*>(data);
    if (settings.greyscale) {
        const float red = static_cast<float>((rgb >> 16) & 0xFF), green = static_cast<float>((rgb >> 8) & 0xFF),
                    blue = static_cast<float>(rgb & 0xFF);
        const float sum = 0.2989f * red + 0.587f * green + 0.114f * blue;
        const uint32_t l = static_cast<uint32_t>(clampChannel(nearest(sum)));
        rgb = (l << 16) | (l << 8) | l;
    }
    rgb = tint(rgb, settings.colour, settings.amount);
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double c = (rgb >> shift) & 0xFF;
        // Clamping between the two steps changes the result: with factor 2 and brightness -20, a
        // channel of 200 goes to 272, is cut to 255 and ends at 235, not 252.
        c = clampChannel(nearest((c - 128.0) * settings.contrastFactor + 128.0));
        c = clampChannel(nearest(c + settings.brightness));
        result |= static_cast<uint32_t>(c) << shift;
    }
    return result;
}

struct HueSettings {
    float hue;
    float saturation;
    // Runs from -1 to 1 for lightness arguments from 0 to 1: negative darkens, positive lightens,
    // 0 keeps the pixel's own lightness.
    double lambda;
    COLORREF colour;
    double amount;
};

// Hue and saturation are the same for the whole picture; only lightness comes from the source
// pixel, through its weighted grey level.
uint32_t hueRecipe(uint32_t rgb, const void* data)
{
    const auto& settings = *static_cast<const HueSettings*>(data);
    const double red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    const double l = nearest(0.299 * red + 0.587 * green + 0.114 * blue) / 255.0;
    // A negative lambda scales towards black, a positive one compresses towards white. For a grey
    // level of 0.8, lambda -0.5 gives 0.4 and lambda 0.5 gives 0.9.
    const double lightness =
        settings.lambda < 0 ? l * (settings.lambda + 1.0) : settings.lambda + l * (1.0 - settings.lambda);
    const COLORREF colour =
        hueSatLightToColour(HueColour{settings.hue, settings.saturation, static_cast<float>(lightness)});
    // Back from COLORREF order to pixel order, with red in the high byte, as tint expects.
    const uint32_t pixel = (static_cast<uint32_t>(GetRValue(colour)) << 16) |
                           (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
    return tint(pixel, settings.colour, settings.amount);
}

}  // namespace

// ---- Hue conversions ----------------------------------------------------------------------

int colourToHueSatValue(COLORREF colour, HueColour* record)
{
    // Hue comes out in degrees, saturation and value from 0 to 1. The result is in the record; the
    // return value is 0 on both paths.
    const float r = GetRValue(colour) / 255.0f, g = GetGValue(colour) / 255.0f, b = GetBValue(colour) / 255.0f;
    const float most = std::max({r, g, b}), least = std::min({r, g, b});
    const float delta = most - least;
    record->value = most;
    record->saturation = most == 0.0f ? 0.0f : delta / most;
    // Greys and black have no hue, and leaving here also avoids dividing by a zero delta below.
    if (record->saturation == 0.0f) {
        record->hue = 0;
        return 0;
    }
    float hue;
    if (r == most)
        hue = 60.0f * (g - b) / delta;
    else if (g == most)
        hue = 60.0f * (b - r) / delta + 120.0f;
    else
        hue = 60.0f * (r - g) / delta + 240.0f;
    // Reds that lean to blue come out negative: RGB(255, 0, 128) gives about -30, stored as 330.
    if (hue < 0)
        hue += 360.0f;
    record->hue = hue;
    return 0;
}

COLORREF hueSatLightToColour(const HueColour& record)
{
    // The record's value field is read as lightness here, unlike in colourToHueSatValue, so the
    // two functions are not inverses of each other.
    const double l = record.value, s = record.saturation;
    double channels[3];
    if (s == 0) {
        channels[0] = channels[1] = channels[2] = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        const double h = record.hue / 360.0;
        // Red is sampled a third of the circle ahead of the hue and blue a third behind. Hue 120
        // with saturation 1 and lightness 0.5 gives p = 0 and q = 1, and so pure green.
        const double offsets[3] = {1.0 / 3.0, 0.0, -1.0 / 3.0};
        for (int i = 0; i < 3; ++i) {
            double t = h + offsets[i];
            if (t < 0)
                t += 1;
            if (t > 1)
                t -= 1;
            if (6 * t < 1)
                channels[i] = p + (q - p) * 6 * t;
            else if (2 * t < 1)
                channels[i] = q;
            else if (3 * t < 2)
                channels[i] = p + (q - p) * (2.0 / 3.0 - t) * 6;
            else
                channels[i] = p;
        }
    }
    // Clamped, so lightness outside 0-1 cannot spill into the next channel.
    auto channel = [](double value) {
        // Truncates rather than rounds, so 0.5 becomes 127. NaN is caught first because casting it
        // to a byte is undefined.
        return static_cast<BYTE>(std::isnan(value) ? 0 : std::clamp(std::trunc(value * 255.0), 0.0, 255.0));
    };
    return RGB(channel(channels[0]), channel(channels[1]), channel(channels[2]));
}

// ---- The disabled looks -------------------------------------------------------------------

HICON makeDisabledImage(HANDLE image, int style)
{
    auto uiColour = [](int uiStyle, int slot) {
        return static_cast<int>(static_cast<COLORREF>(getOfficeUiColour(uiStyle, slot, 2)));
    };
    HANDLE result;
    // Each branch passes flag 2, so the result is an icon and the cast at the end holds. Flag 4 is
    // absent, so the source stays with the caller. The default look adds flag 1 for greyscale.
    switch (style) {
    case UISTYLE_WHIDBEY:
        result = ImgBlend(image, 80, 0, 0, 0, 0, 2);
        break;
    case 6:
    case UISTYLE_OFFICE2003:
        result = ImgHueBlend(image, 255, uiColour(UISTYLE_OFFICE2003, 36), 0, 0.64f, RGB(210, 210, 210), 110, 2);
        break;
    case UISTYLE_OFFICE2007:
        result = ImgHueBlend(image, 190, uiColour(UISTYLE_OFFICE2007, 11), -0.1f, 0.49f,
                             uiColour(UISTYLE_OFFICE2007, 10), 80, 2);
        break;
    default:
        result = ImgBlend(image, 120, 0, 0, 0, 0, 3);
        break;
    }
    return static_cast<HICON>(result);
}

}  // namespace tavlin

using namespace tavlin;

// ---- Exported functions ------------------------------------------------------------------

extern "C" {

HANDLE TAVLIN_API ImgBlend(HANDLE image, float alpha, float contrast, float brightness, int colour,
                           float colourAmount, int flags)
try {
    // Contrast 259 would divide by zero, and outside -255..258 the factor turns negative.
    const double clampedContrast = std::clamp(numberOr(contrast, 0.0), -255.0, 258.0);
    // The initialisers are positional and must follow the field order of BlendSettings. Contrast 0
    // gives a factor of 1, and -255 gives 0, which turns every channel to 128 before brightness is
    // added.
    const BlendSettings settings{
        (flags & 1) != 0,
        static_cast<COLORREF>(colour),
        tintAmount(colourAmount),
        ((clampedContrast + 255.0) * 259.0) / (255.0 * (259.0 - clampedContrast)),
        numberOr(brightness, 0.0),
    };
    return recolour(image, alphaArgument(alpha), blendRecipe, &settings, flags);
} TAVLIN_EXPORT_GUARD(nullptr)

HANDLE TAVLIN_API ImgHueBlend(HANDLE image, float alpha, int hueColour, float saturationOffset, float lightness,
                              int blendColour, float blendAmount, int flags)
try {
    HueColour hue;
    colourToHueSatValue(static_cast<COLORREF>(hueColour), &hue);
    // The offset is added to the saturation of the given colour, and the sum is held within 0 to
    // 1.
    const double saturation = std::clamp(hue.saturation + numberOr(saturationOffset, 0.0), 0.0, 1.0);
    // Lightness 0.5, also used for NaN, becomes lambda 0. Values outside 0 to 1 are not clamped
    // here; hueSatLightToColour limits the channels instead.
    const HueSettings settings{
        hue.hue,
        static_cast<float>(saturation),
        numberOr(lightness, 0.5) * 2.0 - 1.0,
        static_cast<COLORREF>(blendColour),
        tintAmount(blendAmount),
    };
    // Flag 1 has no effect on this path, since hueRecipe reads no greyscale setting.
    return recolour(image, alphaArgument(alpha), hueRecipe, &settings, flags);
} TAVLIN_EXPORT_GUARD(nullptr)

}  // extern "C"
