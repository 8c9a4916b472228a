// Internal interface of the graphics resources: the library's 32-bit image,
// decoding, loading and sharing of images, recolouring, border analysis and
// the per-page image part cache.
//
// Sections:
//   1. Image32
//   2. Decoding
//   3. Loading, sharing and conversion
//   4. Recolouring
//   5. Border image analysis
//   6. Image part cache (page borders)
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavlin {

// ---- 1. Image32 -------------------------------------------------------------

// How a drawing operation combines with what is already there.
enum class DrawMode {
    SourceOver,  // blend by the source alpha
    WriteAll,    // write all four channels
    AlphaOnly,   // write only the alpha channel
};

// The largest side of any image the library makes or decodes.
constexpr int maxImageSide = 16384;

// The most pixels a resize holds between its two passes (target width times
// source height): 256 MiB of working values.
constexpr uint64_t maxResizeIntermediatePixels = uint64_t{1} << 24;

// A top-down DIB section of 32 (or 24) bits per pixel with straight, not
// premultiplied, alpha. It has a device context only while someone draws on it
// with GDI. A 24-bit image reads as opaque and ignores written alpha.
class Image32 {
public:
    Image32() = default;
    Image32(int width, int height, int bitsPerPixel = 32);
    ~Image32();
    Image32(Image32&& other) noexcept;
    Image32& operator=(Image32&& other) noexcept;
    Image32(const Image32&) = delete;
    Image32& operator=(const Image32&) = delete;

    bool valid() const { return bitmap != nullptr; }
    int width() const { return imageWidth; }
    int height() const { return imageHeight; }
    int bitsPerPixel() const { return depth; }
    int stride() const { return rowBytes; }
    HBITMAP handle() const { return bitmap; }
    // Hands the bitmap to the caller, who then owns it.
    HBITMAP release();

    // Pixels of a 32-bit image as 0xAARRGGBB, rows top to bottom.
    uint32_t* pixels() { return reinterpret_cast<uint32_t*>(bits); }
    const uint32_t* pixels() const { return reinterpret_cast<const uint32_t*>(bits); }
    uint32_t& at(int x, int y) { return pixels()[y * imageWidth + x]; }
    uint32_t at(int x, int y) const { return pixels()[y * imageWidth + x]; }
    uint8_t* row(int y) { return bits + static_cast<size_t>(y) * static_cast<size_t>(rowBytes); }
    const uint8_t* row(int y) const { return bits + static_cast<size_t>(y) * static_cast<size_t>(rowBytes); }

    // Any depth; coordinates must lie inside the image.
    uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, uint32_t argb);

    // Drawing. Every operation clips to the image and waits for GDI first.
    void fill(uint32_t argb, DrawMode mode);
    void fillBox(int x, int y, int width, int height, uint32_t argb, DrawMode mode);
    void drawImage(const Image32& source, int x, int y, DrawMode mode);
    void drawImage(const Image32& source, int x, int y, const RECT& sourcePart, DrawMode mode);
    // Calls back for every pixel of the box with the pixel's current colour;
    // the returned colour is combined in by the mode.
    using PixelCallback = uint32_t (*)(int x, int y, uint32_t current, void* context);
    void forEachPixel(int x, int y, int width, int height, PixelCallback callback, void* context, DrawMode mode);
    // Draws the source at (x, y) through a per-pixel filter: each covered
    // pixel becomes, all four channels, what the filter makes of the source
    // pixel and the pixel beneath (x and y are the source's coordinates).
    using PixelFilter = uint32_t (*)(int x, int y, uint32_t source, uint32_t target);
    void drawImageFiltered(const Image32& source, int x, int y, PixelFilter filter);
    // Repaints, all four channels, the 4-connected area of pixels whose red,
    // green and blue equal the seed's. Each pixel is painted once, so the fill
    // ends when the colour equals the area's; a seed outside does nothing.
    // Returns the number of pixels painted.
    int floodFill(int x, int y, uint32_t argb);

    // New images: a copy, a part (outside the image reads as 0), and a smooth
    // resize (premultiplied; bilinear when a side grows, area when it shrinks;
    // invalid when its working buffer would exceed maxResizeIntermediatePixels).
    Image32 copy() const;
    Image32 part(int x, int y, int width, int height) const;
    Image32 resized(int width, int height) const;

    // A memory DC with the bitmap selected, for GDI and UxTheme drawing.
    HDC beginDrawing();
    void endDrawing();

private:
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
    int depth = 0;
    int rowBytes = 0;
    HDC drawingDC = nullptr;
    HGDIOBJ previousBitmap = nullptr;
};

// Combines one pixel into another by a drawing mode.
uint32_t blendPixel(uint32_t under, uint32_t over, DrawMode mode);

// ---- 2. Decoding ------------------------------------------------------------

// Decodes PNG, JPEG, BMP or ICO bytes, told apart by their signature, into a
// 32-bit image; an invalid image when the bytes are refused. Touches no window.
Image32 decodeImage(const uint8_t* data, size_t size);
// Reads the file whole and decodes it.
Image32 decodeImageFile(const std::wstring& path);
// Reads a whole image file (at most 1 GiB); false when it cannot be read or is empty.
bool readImageFile(const std::wstring& path, std::vector<uint8_t>& bytes);
// True when the system's icon loader may take the bytes: by their first bytes
// an icon or cursor file or an animated cursor. PNG, JPEG and BMP never are.
bool mayBeIconFile(const uint8_t* data, size_t size);
// The pixels of an icon; alpha from its mask when the colour bitmap has none.
Image32 imageFromIcon(HICON icon);

// ---- 3. Loading, sharing and conversion ------------------------------------

struct SharedImageEntry {
    int32_t referenceCount = 0;
    std::wstring path;  // as the caller passed it to LoadImg
};

// Folder put in front of every LoadImg path; ends in "\" once set.
extern std::wstring imagePath;
extern std::unordered_map<HANDLE, SharedImageEntry> sharedImages;
extern std::unordered_map<std::wstring, HANDLE> sharedImagePaths;

// The header of a top-down DIB of the given size and depth (BI_RGB).
inline BITMAPINFO topDownBitmapInfo(int width, int height, int bitsPerPixel = 32)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// An image handle's bitmaps: an icon's colour and mask bitmaps (deleted with
// this), or a bitmap handle as the colour bitmap.
class ImageBitmaps {
public:
    explicit ImageBitmaps(HANDLE image);
    ~ImageBitmaps();
    ImageBitmaps(const ImageBitmaps&) = delete;
    ImageBitmaps& operator=(const ImageBitmaps&) = delete;
    bool isIcon = false;
    HBITMAP colour = nullptr;
    HBITMAP mask = nullptr;
};

// A bitmap's pixels, rows top to bottom, as 32-bit values, with its depth;
// bitmaps below 32 bits read with alpha 0. Empty values for a handle that is
// no bitmap, has no size or cannot be read.
struct BitmapRows {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<uint32_t> values;
};
BitmapRows readBitmapRows(HBITMAP bitmap);

// Writes the size of an icon or bitmap handle; 1 for an icon, 0 for a bitmap.
int getImageSize(HANDLE image, int* width, int* height);
// A copy of a DIB section's pixels, read without selecting the bitmap (so one
// kept selected in a DC elsewhere copies too). depth 0 keeps the bitmap's
// depth (24 or 32; other depths become 32, opaque). Invalid when the bitmap
// is no DIB section.
Image32 copyBitmapToImage(HBITMAP bitmap, int depth);
// A new 32-bit DIB section of the bitmap with premultiplied alpha; bitmaps of
// other depths count as opaque. 0 for a bitmap without size. Caller owns it.
HBITMAP makePremultipliedBitmap(HBITMAP bitmap);
// The region of the pixels whose 32-bit value differs from the value, the
// bottom row excepted. Caller owns it.
HRGN regionFromImage(const Image32& image, uint32_t value);
// An icon holding the image (through a one-image list, which keeps the alpha
// and gives an all-black mask); 0 on failure.
HICON makeIconFromImage(const Image32& image);

// ---- 4. Recolouring ---------------------------------------------------------

// Hue in degrees, saturation 0-1, and a third value: the value (brightness) as
// colourToHueSatValue writes it, the lightness as hueSatLightToColour reads it.
struct HueColour {
    float hue = 0;
    float saturation = 0;
    float value = 0;
};

int colourToHueSatValue(COLORREF colour, HueColour* record);
COLORREF hueSatLightToColour(const HueColour& record);
// The disabled look of an icon or bitmap for a UI style; a new icon.
HICON makeDisabledImage(HANDLE image, int style);

// Test seam: while set, every recoloured copy fails as if out of memory.
extern bool recolouredCopyFails;
void setRecolouredCopyFailure(bool fail);

// ---- 5. Border image analysis ----------------------------------------------

// Finds slice lines of a framed image (a bitmap, or an icon's colour bitmap);
// 1 after writing them, 0 for an image without size.
int findBorderSliceLines(HANDLE image, RECT* slice);
// The mask of a framed image: opaque white where content must not paint,
// transparent black elsewhere. Invalid for an image without size.
Image32 makeBorderMask(HANDLE image);

// ---- 6. Image part cache (page borders) -------------------------------------

struct ImagePartCache;

// A new, empty cache (0 when it cannot be made), and its freeing with every piece.
ImagePartCache* newImagePartCache();
void freeImagePartCache(ImagePartCache* cache);
// Frees every piece set but keeps the record; the number of sets freed.
int clearImagePartCache(ImagePartCache* cache);
// Cuts a border image (a DIB section, or 0 for none) and a mask (a DIB
// section, 0 derived from the image, -1 none, -2 derived and the image only
// clips) into the cache's pieces. slice: slice-line coordinates inside the
// image, or 0 to find them; stretch: four flags (left, top, right, bottom) or
// 0 to keep the cache's. 1 on success, 0 for a bad bitmap or slice.
int sliceBorderImage(ImagePartCache* cache, HBITMAP image, INT_PTR mask, const RECT* slice, const int32_t* stretch);
int sliceBorderImage(ImagePartCache* cache, const Image32& image, INT_PTR mask, const RECT* slice,
                     const int32_t* stretch);
// The clip region of the cache's mask for an area of that size, in area
// coordinates; owned by the cache (select it, never delete it). 0 without mask.
HRGN getBorderClipRegion(ImagePartCache* cache, const RECT& area);
// Draws the border pieces over the area; 1, or 0 when the cache has no border image.
int drawBorderImage(HDC dc, ImagePartCache* cache, const RECT& area);
// Whether drawBorderImage draws anything for the cache.
bool hasBorderImage(const ImagePartCache* cache);
// A number that changes whenever the cache's pieces or stretch flags change (0 for no cache).
uint32_t imagePartCacheSerial(const ImagePartCache* cache);
// The CRC-32 of zlib and PNG over the bytes.
uint32_t bufferCrc32(const void* memory, size_t length);

}  // namespace tavlin
