// Recoloured copies (ImgBlend, ImgHueBlend, the disabled looks) and the hue
// conversions, on a 4 × 4 fixture of known pixels.
#include <gtest/gtest.h>

#include "core/image_internal.h"
#include "image_test_support.h"
#include "tavlin.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Recolours small known images and compares single result pixels with worked-out values, so a
// change in rounding, clamping or channel order shows up as a wrong number. Rows of the two blend
// tables pick a pixel by its index in the shared fixture. pixelsOfResult reads and frees a result
// in one step, while a source stays with the test unless flag 4 hands it over. Other tests follow
// share counts, a forced copy failure, the hue conversions alone and the disabled looks.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Index: 0 red, 1 green, 2 blue, 3 white, 4 black, 5 grey 128,
// 6 (200, 100, 50) at alpha 128, 7 transparent, then greys 64 and 192.
const std::vector<uint32_t> fixture = {
    0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0x80C86432u, 0x00000000u,
    0xFF404040u, 0xFFC0C0C0u, 0xFF404040u, 0xFFC0C0C0u, 0xFF404040u, 0xFFC0C0C0u, 0xFF404040u, 0xFFC0C0C0u,
};

// Reads the pixels into a vector first and then frees the handle. Callers must finish their own
// checks on the handle, such as isIcon or ImgWidth, before passing it in, and must not free it
// again.
std::vector<uint32_t> pixelsOfResult(HANDLE result)
{
    std::vector<uint32_t> pixels = readHandlePixels(result).pixels;
    FreeImg(result);
    return pixels;
}

}  // namespace

TEST(ImgBlendTest, ArgumentTable)
{
    // One ImgBlend call, the fixture index to look at and the pixel wanted there as 0xAARRGGBB.
    // COLORREF keeps red in its lowest byte, so RGB(0, 0, 255) is 0xFF0000 as an argument but
    // 0x0000FF in an expected pixel.
    struct Case {
        const char* name;
        float alpha, contrast, brightness;
        COLORREF colour;
        float amount;
        int flags;
        int pixel;
        uint32_t expected;
    };
    // Greyscale weights the channels by about 0.299, 0.587 and 0.114, so full red gives 255 ×
    // 0.299 = 76 = 0x4C. Alpha multiplies: 128 × 80 / 255 = 40 = 0x28. Contrast spreads values
    // away from 128, so grey 128 stays while 64 falls to 0 and 192 rises to 255. Tint is a share
    // of 256: white with 128 of black is 127.5, which rounds to the even 128.
    const Case cases[] = {
        {"greyscale red", 255, 0, 0, 0, 0, 1, 0, 0xFF4C4C4Cu},
        {"greyscale green", 255, 0, 0, 0, 0, 1, 1, 0xFF969696u},
        {"greyscale blue", 255, 0, 0, 0, 0, 1, 2, 0xFF1D1D1Du},
        {"alpha 80 of alpha 128", 80, 0, 0, 0, 0, 0, 6, 0x28C86432u},
        {"alpha 80 of opaque", 80, 0, 0, 0, 0, 0, 0, 0x50FF0000u},
        {"alpha 0 is raised to 1", 0, 0, 0, 0, 0, 0, 0, 0x01FF0000u},
        {"alpha 300 is lowered to 255", 300, 0, 0, 0, 0, 0, 6, 0x80C86432u},
        {"alpha NaN counts as 1", notANumber, 0, 0, 0, 0, 0, 0, 0x01FF0000u},
        {"brightness -300", 255, 0, -300, 0, 0, 0, 3, 0xFF000000u},
        {"brightness keeps alpha", 255, 0, -300, 0, 0, 0, 6, 0x80000000u},
        {"brightness +10", 255, 0, 10, 0, 0, 0, 5, 0xFF8A8A8Au},
        {"contrast 255 keeps 128", 255, 255, 0, 0, 0, 0, 5, 0xFF808080u},
        {"contrast 255 pushes 64 down", 255, 255, 0, 0, 0, 0, 8, 0xFF000000u},
        {"contrast 255 pushes 192 up", 255, 255, 0, 0, 0, 0, 9, 0xFFFFFFFFu},
        {"contrast 259 does not divide by zero", 255, 259, 0, 0, 0, 0, 6, 0x80FF0000u},
        {"contrast 1000 does not invert", 255, 1000, 0, 0, 0, 0, 6, 0x80FF0000u},
        {"contrast -1000 does not invert", 255, -1000, 0, 0, 0, 0, 0, 0xFF808080u},
        {"contrast NaN counts as 0", 255, notANumber, 0, 0, 0, 0, 6, 0x80C86432u},
        {"brightness NaN counts as 0", 255, 0, notANumber, 0, 0, 0, 6, 0x80C86432u},
        {"tint 256 replaces", 255, 0, 0, RGB(0, 0, 255), 256, 0, 0, 0xFF0000FFu},
        {"tint 128 halves, halves to even", 255, 0, 0, RGB(0, 0, 0), 128, 0, 3, 0xFF808080u},
        {"tint above 256 clamps", 255, 0, 0, RGB(0, 0, 255), 300, 0, 0, 0xFF0000FFu},
        {"tint below 0 clamps", 255, 0, 0, RGB(0, 0, 255), -10, 0, 0, 0xFFFF0000u},
        {"tint NaN counts as 0", 255, 0, 0, RGB(0, 0, 255), notANumber, 0, 0, 0xFFFF0000u},
    };
    HBITMAP source = makeBitmap(4, 4, fixture);
    for (const Case& c : cases) {
        HANDLE result = ImgBlend(source, c.alpha, c.contrast, c.brightness, static_cast<int>(c.colour), c.amount, c.flags);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_FALSE(isIcon(result)) << c.name;
        EXPECT_EQ(pixelsOfResult(result)[static_cast<size_t>(c.pixel)], c.expected) << c.name;
    }
    // Neutral arguments must hand back the whole fixture unchanged, including the half-transparent
    // pixel 6 and the transparent pixel 7.
    EXPECT_EQ(pixelsOfResult(ImgBlend(source, 255, 0, 0, 0, 0, 0)), fixture);
    EXPECT_TRUE(alive(source));
    DeleteObject(source);
}

TEST(ImgBlendTest, OpaqueSourcesAndFailures)
{
    // A 24-bit bitmap has no alpha, so the copy treats it as opaque: pixel 6 keeps its colour but
    // gets alpha 255, and the transparent pixel 7 turns into solid black.
    HBITMAP opaque = makeBitmap24(4, 4, fixture);
    const auto copy = pixelsOfResult(ImgBlend(opaque, 255, 0, 0, 0, 0, 0));
    ASSERT_EQ(copy.size(), 16u);
    EXPECT_EQ(copy[6], 0xFFC86432u);
    EXPECT_EQ(copy[7], 0xFF000000u);
    EXPECT_EQ(pixelsOfResult(ImgBlend(opaque, 80, 0, 0, 0, 0, 0))[6], 0x50C86432u);
    DeleteObject(opaque);
    EXPECT_EQ(ImgBlend(nullptr, 255, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(ImgHueBlend(reinterpret_cast<HANDLE>(0x1234), 255, 0, 0, 0.5f, 0, 0, 2), nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    EXPECT_EQ(ImgBlend(font, 255, 0, 0, 0, 0, 0), nullptr);
    DeleteObject(font);
}

TEST(ImgBlendTest, IconTransparencySurvives)
{
    // An old-style icon (no alpha at all) takes it from the mask.
    std::vector<uint32_t> noAlpha(16, 0x00FF0000u);
    std::vector<bool> hidden(16, false);
    hidden[0] = hidden[5] = true;
    HICON oldStyle = makeIcon(4, 4, noAlpha, hidden);
    // Flag 2 asks for an icon. Alpha 200 shows only on visible pixels, as 0xC8, while those hidden
    // by the mask stay at 0.
    const auto fromMask = pixelsOfResult(ImgBlend(oldStyle, 200, 0, 0, 0, 0, 2));
    ASSERT_EQ(fromMask.size(), 16u);
    EXPECT_EQ(fromMask[0] >> 24, 0u);
    EXPECT_EQ(fromMask[5] >> 24, 0u);
    EXPECT_EQ(fromMask[1], 0xC8FF0000u);
    DestroyIcon(oldStyle);

    // An alpha icon with an all-black mask keeps its transparent pixels.
    HICON alphaIcon = makeIcon(4, 4, fixture, std::vector<bool>(16, false));
    // The fixture has real alpha, so that decides, and the mask, which hides nothing, must not
    // turn pixel 7 opaque.
    EXPECT_EQ(pixelsOfResult(ImgBlend(alphaIcon, 255, 0, 0, 0, 0, 2)), fixture);
    DestroyIcon(alphaIcon);

    // So do an icon made by LoadImg's flag 2 and an old-style .ico file.
    for (const char* file : {"pngsuite/basn6a08.png", "visupng/VisualPng.ico"}) {
        HANDLE icon = LoadImg(pngContribFile(file).c_str(), 0, 0, 2);
        ASSERT_TRUE(isIcon(icon)) << file;
        const auto before = readHandlePixels(icon).pixels;
        HANDLE copy = ImgBlend(icon, 255, 0, 0, 0, 0, 2);
        EXPECT_TRUE(isIcon(copy)) << file;
        EXPECT_EQ(pixelsOfResult(copy), before) << file;
        FreeImg(icon);
    }
}

TEST(ImgBlendTest, FlagFourFreesTheSourceThroughItsShareCount)
{
    const std::wstring png = pngContribFile("pngsuite/basn6a08.png");
    // Two loads of one path with flag 4 give the same handle and two references. ImgBlend drops
    // one, the next load adds one, ImgHueBlend (flags 6, so icon and release together) drops one,
    // and the last FreeImg takes the count from 1 to 0 and destroys the image.
    HANDLE shared = LoadImg(png.c_str(), 0, 0, 4);
    ASSERT_EQ(LoadImg(png.c_str(), 0, 0, 4), shared);
    HANDLE copy = ImgBlend(shared, 255, 0, 0, 0, 0, 4);
    ASSERT_NE(copy, nullptr);
    FreeImg(copy);
    EXPECT_TRUE(alive(shared));
    EXPECT_EQ(LoadImg(png.c_str(), 0, 0, 4), shared);
    copy = ImgHueBlend(shared, 255, 0, 0, 0.5f, 0, 0, 6);
    EXPECT_TRUE(isIcon(copy));
    FreeImg(copy);
    EXPECT_TRUE(alive(shared));
    EXPECT_EQ(FreeImg(shared), 1);
    EXPECT_FALSE(alive(shared));
    EXPECT_TRUE(sharedImages.empty());

    // Unshared bitmaps and icons are simply destroyed.
    HBITMAP bitmap = makeBitmap(4, 4, fixture);
    FreeImg(ImgBlend(bitmap, 255, 0, 0, 0, 0, 4));
    EXPECT_FALSE(alive(bitmap));
    HICON icon = makeIcon(4, 4, fixture, std::vector<bool>(16, false));
    FreeImg(ImgBlend(icon, 255, 0, 0, 0, 0, 6));
    EXPECT_FALSE(alive(icon));
}

TEST(ImgBlendTest, FlagFourKeepsTheSourceWhenTheCopyFails)
{
    const std::wstring png = pngContribFile("pngsuite/basn6a08.png");
    HANDLE shared = LoadImg(png.c_str(), 0, 0, 4);
    HBITMAP bitmap = makeBitmap(4, 4, fixture);
    HICON icon = makeIcon(4, 4, fixture, std::vector<bool>(16, false));
    ASSERT_NE(shared, nullptr);
    // Makes the copy step fail on demand, with sources that are otherwise good. The setting
    // outlasts the call, so it must be turned off again below or later tests would get null as
    // well.
    setRecolouredCopyFailure(true);
    // Each source has a single owner, so one wrong release by any of these calls would already
    // make alive false.
    for (HANDLE source : {shared, static_cast<HANDLE>(bitmap), static_cast<HANDLE>(icon)}) {
        for (int flags : {4, 6}) {
            EXPECT_EQ(ImgBlend(source, 255, 0, 0, 0, 0, flags), nullptr) << flags;
            EXPECT_EQ(ImgHueBlend(source, 255, 0, 0, 0.5f, 0, 0, flags), nullptr) << flags;
            EXPECT_TRUE(alive(source)) << flags;
        }
    }
    setRecolouredCopyFailure(false);
    // The shared image still holds its one reference, and its pixels.
    EXPECT_EQ(readHandlePixels(bitmap).pixels, fixture);
    EXPECT_EQ(FreeImg(shared), 1);
    EXPECT_FALSE(alive(shared));
    EXPECT_TRUE(sharedImages.empty());
    FreeImg(bitmap);
    FreeImg(icon);
}

TEST(ImgHueBlendTest, RepaintsInOneHueKeepingBrightness)
{
    HBITMAP source = makeBitmap(4, 4, fixture);
    struct Case {
        const char* name;
        COLORREF hue;
        float saturationOffset, lightness;
        COLORREF blend;
        float amount;
        int pixel;
        uint32_t expected;
    };
    // The pixel's grey serves as its lightness at the neutral setting 0.5. Red has grey 76: at
    // full saturation the strongest channel is twice that, 152 = 0x98, and with saturation lowered
    // by 1 it is plain 76 = 0x4C. Pixel 6 has 59.8 + 58.7 + 5.7 = 124 = 0x7C. Lightness 0 and 1
    // give black and white even from the opposite pixel, and values beyond them stop there.
    const Case cases[] = {
        {"black stays black", RGB(255, 0, 0), 0, 0.5f, 0, 0, 4, 0xFF000000u},
        {"white stays white", RGB(255, 0, 0), 0, 0.5f, 0, 0, 3, 0xFFFFFFFFu},
        {"red by its own weighting", RGB(255, 0, 0), 0, 0.5f, 0, 0, 0, 0xFF980000u},
        {"no saturation: its grey", RGB(255, 0, 0), -1, 0.5f, 0, 0, 0, 0xFF4C4C4Cu},
        {"alpha kept", RGB(255, 0, 0), -1, 0.5f, 0, 0, 6, 0x807C7C7Cu},
        {"lightness 0 is black", RGB(0, 0, 255), 0, 0, 0, 0, 3, 0xFF000000u},
        {"lightness 1 is white", RGB(0, 0, 255), 0, 1, 0, 0, 4, 0xFFFFFFFFu},
        {"lightness 2 does not spill", RGB(0, 0, 255), 0, 2, 0, 0, 4, 0xFFFFFFFFu},
        {"lightness -1 does not spill", RGB(0, 0, 255), 0, -1, 0, 0, 3, 0xFF000000u},
        {"lightness NaN counts as 0.5", RGB(255, 0, 0), -1, notANumber, 0, 0, 0, 0xFF4C4C4Cu},
        {"then the tint", RGB(255, 0, 0), 0, 0.5f, RGB(0, 0, 255), 256, 3, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        HANDLE result = ImgHueBlend(source, 255, static_cast<int>(c.hue), c.saturationOffset, c.lightness,
                                    static_cast<int>(c.blend), c.amount, 0);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(pixelsOfResult(result)[static_cast<size_t>(c.pixel)], c.expected) << c.name;
    }
    DeleteObject(source);
}

TEST(HueConversionTest, HueSatValueAndBack)
{
    struct ToHue {
        COLORREF colour;
        float hue, saturation, value;
    };
    // Hue is in degrees, the others run from 0 to 1. For (100, 150, 50) green is largest, so the
    // hue is 60 × (2 + (50 − 100) / 100) = 90, saturation 100 / 150 and value 150 / 255. For (255,
    // 0, 128) the raw hue is −30.12 and wraps to 329.88. Greys and black report hue and saturation
    // 0.
    const ToHue toHue[] = {
        {RGB(255, 0, 0), 0, 1, 1},           {RGB(0, 0, 255), 240, 1, 1},     {RGB(255, 128, 0), 30.1176f, 1, 1},
        {RGB(100, 150, 50), 90, 0.6667f, 0.5882f}, {RGB(0, 0, 0), 0, 0, 0}, {RGB(128, 128, 128), 0, 0, 0.502f},
        {RGB(255, 0, 128), 329.88f, 1, 1},
    };
    for (const ToHue& c : toHue) {
        HueColour record;
        EXPECT_EQ(colourToHueSatValue(c.colour, &record), 0);
        EXPECT_NEAR(record.hue, c.hue, 0.01f) << std::hex << c.colour;
        EXPECT_NEAR(record.saturation, c.saturation, 0.001f) << std::hex << c.colour;
        EXPECT_NEAR(record.value, c.value, 0.001f) << std::hex << c.colour;
    }
    struct ToColour {
        float hue, saturation, lightness;
        COLORREF expected;
    };
    // The third number is a lightness here, though it travels in the record's value field.
    // Channels are cut, not rounded: 0.5 × 255 = 127.5 gives 127. Lightness outside 0 to 1 clamps
    // to black or white.
    const ToColour toColour[] = {
        {0, 0, 0.5f, RGB(127, 127, 127)}, {0, 1, 0.5f, RGB(255, 0, 0)},    {120, 1, 0.5f, RGB(0, 255, 0)},
        {240, 1, 0.25f, RGB(0, 0, 127)},  {0, 0, 1.5f, RGB(255, 255, 255)}, {0, 0, -0.5f, RGB(0, 0, 0)},
        {0, 1, 1.5f, RGB(255, 255, 255)},
    };
    for (const ToColour& c : toColour)
        EXPECT_EQ(hueSatLightToColour(HueColour{c.hue, c.saturation, c.lightness}), c.expected)
            << c.hue << " " << c.saturation << " " << c.lightness;
}

TEST(DisabledImageTest, EveryStyleGivesAnIconOfTheSameSize)
{
    HBITMAP source = makeBitmap(4, 4, fixture);
    struct Case {
        int style;
        uint32_t alpha;  // of an opaque pixel
    };
    const Case cases[] = {{0, 120}, {UISTYLE_WHIDBEY, 80}, {6, 255}, {UISTYLE_OFFICE2003, 255}, {UISTYLE_OFFICE2007, 190},
                          {0x4000000, 120}};
    for (const Case& c : cases) {
        HICON icon = makeDisabledImage(source, c.style);
        ASSERT_TRUE(isIcon(icon)) << c.style;
        // The width is read before pixelsOfResult frees the icon.
        EXPECT_EQ(ImgWidth(icon), 4);
        const auto pixels = pixelsOfResult(icon);
        EXPECT_EQ(pixels[3] >> 24, c.alpha) << c.style;
        EXPECT_EQ(pixels[7] >> 24, 0u) << c.style;
    }
    // Outside the table: grey at alpha 120.
    const auto grey = pixelsOfResult(makeDisabledImage(source, 0));
    // 0x78 is the alpha 120 and 0x4C the grey of full red, as in the ImgBlend table.
    EXPECT_EQ(grey[0], 0x784C4C4Cu);
    // Whidbey keeps the colours.
    EXPECT_EQ(pixelsOfResult(makeDisabledImage(source, UISTYLE_WHIDBEY))[0], 0x50FF0000u);
    EXPECT_TRUE(alive(source));
    DeleteObject(source);
}
