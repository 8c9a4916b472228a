// Helpers of the default-skin tests: reading an image property back the way a
// program does, and the list of every image a default skin renders.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlin::test {

// A bitmap's pixels as GetDIBits gives them (0xAARRGGBB, rows top down).
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};
BitmapPixels readBitmap(HBITMAP bitmap);
// The image a skin property carries as data.
BitmapPixels readSkinImage(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property);

// One rendered image of a default skin, named by where it is stored.
struct RenderedImage {
    const wchar_t* lookupName;
    const wchar_t* component;
    const wchar_t* state;
    const wchar_t* property;
    const wchar_t* label;  // "radio", "check", "glyph", "splitter"
};
const std::vector<RenderedImage>& renderedImages();

constexpr uint32_t argb(int alpha, int red, int green, int blue)
{
    return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
           (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}
// A system colour as an opaque 0xAARRGGBB pixel.
uint32_t opaqueSystemColour(int index);

}  // namespace tavlin::test
