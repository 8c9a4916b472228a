// Internal interface of the graphics resources: the library's 32-bit image
// and the per-page image part cache.
//
// Sections:
//   1. Image32
//   2. Image part cache (page borders)
#pragma once

#include <windows.h>

#include <cstdint>

namespace tavlin {

// ---- 1. Image32 -------------------------------------------------------------

// How a drawing operation combines with what is already there.
enum class DrawMode {
    SourceOver,  // blend by the source alpha
    WriteAll,    // write all four channels
    AlphaOnly,   // write only the alpha channel
};

// A top-down 32-bit DIB section with straight (not premultiplied) alpha. It
// has a device context only while someone draws on it with GDI.
class Image32 {
public:
    Image32() = default;
    Image32(int width, int height);
    ~Image32();
    Image32(Image32&& other) noexcept;
    Image32& operator=(Image32&& other) noexcept;
    Image32(const Image32&) = delete;
    Image32& operator=(const Image32&) = delete;

    bool valid() const { return bitmap != nullptr; }
    int width() const { return imageWidth; }
    int height() const { return imageHeight; }
    HBITMAP handle() const { return bitmap; }
    // Hands the bitmap to the caller, who then owns it.
    HBITMAP release();

    // Pixels as 0xAARRGGBB, rows top to bottom.
    uint32_t* pixels() { return bits; }
    const uint32_t* pixels() const { return bits; }
    uint32_t& at(int x, int y) { return bits[y * imageWidth + x]; }
    uint32_t at(int x, int y) const { return bits[y * imageWidth + x]; }

    void fill(uint32_t argb, DrawMode mode);

    // A memory DC with the bitmap selected, for GDI and UxTheme drawing.
    HDC beginDrawing();
    void endDrawing();

private:
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
    HDC drawingDC = nullptr;
    HGDIOBJ previousBitmap = nullptr;
};

// Writes the size of an icon or bitmap handle; 1 for an icon, 0 for a bitmap.
int getImageSize(HANDLE image, int* width, int* height);

// ---- 2. Image part cache (page borders) -------------------------------------

struct ImagePartCache;

ImagePartCache* newImagePartCache();
void freeImagePartCache(ImagePartCache* cache);
// Cuts an image into the cache's border pieces; 1 on success.
int sliceBorderImage(ImagePartCache* cache, const Image32& image, int mask, const RECT* slice, const RECT* stretch);

}  // namespace tavlin
