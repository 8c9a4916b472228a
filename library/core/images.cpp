// Images by path: ImgPath, LoadImg (optionally shared by path with a
// reference count), FreeImg, ImgWidth, ImgHeight; and the conversions the
// border cache builds on.
//
// Sections: measuring handles, icons from images, loading and sharing,
// conversions, exported functions.
#include "core_internal.h"
#include "image_internal.h"

#include <commctrl.h>

#include <algorithm>
#include <new>
#include <vector>

namespace tavlin {

// ---- Measuring handles ----------------------------------------------------------------

namespace {

// The size of a bitmap handle; false for a handle that is no bitmap.
bool bitmapSize(HBITMAP bitmap, int* width, int* height)
{
    BITMAP info{};
    // The type check comes first because GetObjectW also fills its buffer for pens, brushes and
    // other GDI objects, whose bytes would then be read as a BITMAP. On failure the outputs stay
    // untouched, so callers set them to zero beforehand.
    if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP || !GetObjectW(bitmap, sizeof info, &info))
        return false;
    *width = info.bmWidth;
    *height = info.bmHeight;
    return true;
}

// The size ImgWidth and ImgHeight report: an icon's colour bitmap (a
// monochrome icon gives 0), else the handle as a bitmap.
void reportedSize(HANDLE image, int* width, int* height)
{
    *width = *height = 0;
    // Kept as a named local so that an icon's bitmaps stay alive until bitmapSize has read them;
    // the destructor then deletes them.
    const ImageBitmaps bitmaps(image);
    bitmapSize(bitmaps.colour, width, height);
}

}  // namespace

// Opens a handle of either kind. GetIconInfo creates new bitmaps that this object owns, while a
// handle it refuses is borrowed as it stands and assumed to be a bitmap. Code that reads the
// colour member therefore checks the object type itself.
ImageBitmaps::ImageBitmaps(HANDLE image)
{
    ICONINFO info{};
    isIcon = image && GetIconInfo(static_cast<HICON>(image), &info);
    colour = isIcon ? info.hbmColor : static_cast<HBITMAP>(image);
    mask = isIcon ? info.hbmMask : nullptr;
}

ImageBitmaps::~ImageBitmaps()
{
    // A borrowed bitmap still belongs to the caller, so only the copies made by GetIconInfo are
    // deleted.
    if (!isIcon)
        return;
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
}

// Converts a bitmap of whatever depth to 32-bit pixels. An empty values vector is the sign of
// failure, whether the handle, the memory or the read was at fault.
BitmapRows readBitmapRows(HBITMAP bitmap)
{
    BitmapRows rows;
    BITMAP info{};
    if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP || !GetObjectW(bitmap, sizeof info, &info) ||
        info.bmWidth <= 0 || info.bmHeight <= 0)
        return rows;
    try {
        // The sides are widened before multiplying, so the product is not formed in int.
        rows.values.resize(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
    } catch (const std::bad_alloc&) {
        return rows;
    }
    BITMAPINFO header = topDownBitmapInfo(info.bmWidth, info.bmHeight, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits returns the number of rows it copied, and 0 on failure. Clearing the vector then
    // keeps half-written or zeroed pixels from passing as an image.
    if (!dc || GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), rows.values.data(), &header,
                         DIB_RGB_COLORS) <= 0)
        rows.values.clear();
    if (dc)
        DeleteDC(dc);
    if (!rows.values.empty()) {
        rows.width = info.bmWidth;
        rows.height = info.bmHeight;
        // The depth is the bitmap's own, not the 32 bits it was read at, so that readSource can
        // tell whether the high byte may hold alpha.
        rows.depth = info.bmBitsPixel;
    }
    return rows;
}

// Returns 1 for an icon and 0 for anything else, including a null handle, whose size comes out as
// 0 by 0. A 16 x 16 monochrome icon reports 16 x 32, because its mask stacks two halves. Either
// output pointer may be null.
int getImageSize(HANDLE image, int* width, int* height)
{
    int w = 0, h = 0;
    const ImageBitmaps bitmaps(image);
    // A monochrome icon has only its mask, twice the icon's height.
    bitmapSize(bitmaps.colour ? bitmaps.colour : bitmaps.mask, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return bitmaps.isIcon ? 1 : 0;
}

// ---- Icons from images -------------------------------------------------------------------

HICON makeIconFromImage(const Image32& image)
{
    // Uses a temporary image list as the converter: it stores the 32-bit pixels with their alpha
    // and builds an icon from them. The image itself is only read and remains the caller's.
    if (!image.valid())
        return nullptr;
    GdiFlush();
    HIMAGELIST list = ImageList_Create(image.width(), image.height(), ILC_COLOR32 | ILC_MASK, 0, 0);
    if (!list)
        return nullptr;
    HICON icon = nullptr;
    // ImageList_Add returns the index of the new entry, which is 0 in an empty list, and -1 on
    // failure.
    if (ImageList_Add(list, image.handle(), nullptr) == 0)
        icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    // The icon does not depend on the list, so the list can go at once; the caller must destroy
    // the icon.
    ImageList_Destroy(list);
    return icon;
}

// ---- Loading and sharing ---------------------------------------------------------------

namespace {

// Loads a file as LoadImg does, without sharing.
HANDLE loadImageFile(const std::wstring& fullPath, int width, int height, int flags)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    // Missing files, directories and empty files are turned away before anything is read.
    if (!GetFileAttributesExW(fullPath.c_str(), GetFileExInfoStandard, &attributes) ||
        (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes.nFileSizeHigh == 0 && attributes.nFileSizeLow == 0))
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!readImageFile(fullPath, bytes))
        return nullptr;
    // Only bytes the icon loader may take are offered to it: it refuses a PNG
    // only after reading the file again.
    if (mayBeIconFile(bytes.data(), bytes.size()))
        if (HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), fullPath.c_str(), IMAGE_ICON, width, height,
                                     LR_LOADFROMFILE))
            return icon;
    // Reached both for files that cannot be icons and for those the icon loader refused, so a
    // wrong guess by mayBeIconFile in the accepting direction costs only time.
    Image32 image = decodeImage(bytes.data(), bytes.size());
    if (!image.valid())
        return nullptr;
    // A zero side keeps the image's own length and the proportions are not preserved: a 100 x 50
    // image loaded with width 32 and height 0 becomes 32 x 50.
    if (width || height) {
        const int targetWidth = width ? width : image.width();
        const int targetHeight = height ? height : image.height();
        if (targetWidth != image.width() || targetHeight != image.height()) {
            image = image.resized(targetWidth, targetHeight);
            if (!image.valid())
                return nullptr;
        }
    }
    // Flag 2 asks for an icon. It matters only here, since a file taken by the icon loader is one
    // already.
    if (flags & 2)
        return makeIconFromImage(image);
    return image.release();
}

}  // namespace

// ---- Conversions ----------------------------------------------------------------------------

Image32 copyBitmapToImage(HBITMAP bitmap, int depth)
{
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns the smaller BITMAP size, and the result is an invalid image.
    if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP ||
        GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section) || !section.dsBm.bmBits)
        return {};
    const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
    const int sourceDepth = section.dsBm.bmBitsPixel;
    if (depth == 0)
        depth = sourceDepth;
    // Only a depth of 24 gives a 24-bit copy. An 8-bit section with depth 0 is therefore copied at
    // 32 bits, with GetDIBits doing the conversion.
    Image32 image(width, height, depth == 24 ? 24 : 32);
    if (!image.valid())
        return {};
    // GetDIBits reads the section without selecting it, so a bitmap the program
    // keeps selected in a DC copies too. (GetObject cannot tell a top-down
    // section from a bottom-up one, so its memory is not walked by hand.)
    GdiFlush();
    BITMAPINFO info = topDownBitmapInfo(width, height, image.bitsPerPixel());
    HDC dc = CreateCompatibleDC(nullptr);
    const bool read = dc && GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), image.row(0), &info, DIB_RGB_COLORS) ==
                                height;
    if (dc)
        DeleteDC(dc);
    // Fewer rows than the full height count as failure, so a partly filled copy is not returned.
    if (!read)
        return {};
    // Only a plain 32-bit section carries alpha; everything else is opaque.
    const bool carriesAlpha = sourceDepth == 32 &&
                              (section.dsBmih.biCompression == BI_RGB ||
                               (section.dsBitfields[0] == 0x00FF0000 && section.dsBitfields[1] == 0x0000FF00 &&
                                section.dsBitfields[2] == 0x000000FF));
    // Without this the unused high byte would read as zero alpha: 0x00123456 would be transparent,
    // where 0xFF123456 is opaque.
    if (image.bitsPerPixel() == 32 && !carriesAlpha)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.at(x, y) |= 0xFF000000u;
    return image;
}

// Returns a new 32-bit bitmap with each colour channel scaled by its alpha, the form AlphaBlend
// expects for per-pixel alpha. The source is left alone and the caller owns the result.
HBITMAP makePremultipliedBitmap(HBITMAP bitmap)
{
    int width = 0, height = 0;
    BITMAP info{};
    if (!bitmapSize(bitmap, &width, &height) || width <= 0 || height <= 0 || !GetObjectW(bitmap, sizeof info, &info))
        return nullptr;
    Image32 image(width, height);
    if (!image.valid())
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO header = topDownBitmapInfo(width, height, 32);
    const bool read = dc && GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), image.pixels(), &header,
                                      DIB_RGB_COLORS) > 0;
    if (dc)
        DeleteDC(dc);
    if (!read)
        return nullptr;
    // The high byte counts as alpha only when the source itself had 32 bits; other depths are
    // treated as opaque.
    const bool hasAlpha = info.bmBitsPixel == 32;
    uint32_t* p = image.pixels();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = hasAlpha ? p[i] >> 24 : 255;
        uint32_t value = alpha << 24;
        // The division truncates: a channel of 200 with alpha 128 becomes 25600 / 255 = 100. Alpha
        // 0 turns the whole pixel into 0.
        for (int shift = 0; shift < 24; shift += 8)
            value |= (((p[i] >> shift) & 0xFF) * alpha / 255) << shift;
        p[i] = value;
    }
    return image.release();
}

// Builds the region of pixels that differ from the value. An invalid image gives an empty region
// rather than null, and the caller deletes whatever is returned.
HRGN regionFromImage(const Image32& image, uint32_t value)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region || !image.valid())
        return region;
    GdiFlush();
    // Runs of differing pixels, one rectangle each, added a batch at a time.
    constexpr size_t batch = 2000;
    std::vector<RECT> runs;
    // A 24-bit image has no alpha to compare, so the top byte is left out on both sides.
    const uint32_t mask = image.bitsPerPixel() == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    auto flush = [&] {
        if (runs.empty())
            return;
        // RGNDATA is a header followed directly by the rectangles: three runs need 32 + 3 * 16 =
        // 80 bytes.
        std::vector<uint8_t> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        data->rdh.dwSize = sizeof(RGNDATAHEADER);
        data->rdh.iType = RDH_RECTANGLES;
        data->rdh.nCount = static_cast<DWORD>(runs.size());
        data->rdh.rcBound = RECT{0, 0, image.width(), image.height()};
        std::copy(runs.begin(), runs.end(), reinterpret_cast<RECT*>(data->Buffer));
        if (HRGN part = ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data)) {
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        runs.clear();
    };
    try {
        // The bottom row never enters the region.
        for (int y = 0; y + 1 < image.height(); ++y) {
            int x = 0;
            while (x < image.width()) {
                if ((image.pixel(x, y) & mask) == (value & mask)) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < image.width() && (image.pixel(x, y) & mask) != (value & mask))
                    ++x;
                // Right and bottom edges are exclusive. If only pixels 1, 2 and 4 of a row differ,
                // the runs span 1 to 3 and 4 to 5.
                runs.push_back(RECT{start, y, x, y + 1});
                if (runs.size() == batch)
                    flush();
            }
        }
        // Adds the last batch, which is usually shorter than the full size.
        flush();
    } catch (const std::bad_alloc&) {
        DeleteObject(region);
        return nullptr;
    }
    return region;
}

}  // namespace tavlin

using namespace tavlin;

// ---- Exported functions ------------------------------------------------------------------

extern "C" {

int TAVLIN_API ImgPath(const wchar_t* folder)
try {
    imagePath = textOf(folder);
    // LoadImg joins folder and file name by plain concatenation, so the stored folder must end in
    // a backslash. An empty folder becomes a single backslash.
    if (imagePath.empty() || imagePath.back() != L'\\')
        imagePath += L'\\';
    return 1;
} TAVLIN_EXPORT_GUARD(0)

HANDLE TAVLIN_API LoadImg(const wchar_t* path, int width, int height, int flags)
try {
    const std::wstring key = textOf(path);
    // Flag 4 shares by the path exactly as passed, before the folder is put in front. A hit
    // returns the existing handle without looking at the requested size or the other flags.
    if (flags & 4) {
        const auto known = sharedImagePaths.find(key);
        if (known != sharedImagePaths.end()) {
            ++sharedImages[known->second].referenceCount;
            return known->second;
        }
    }
    if (key.empty() || width < 0 || height < 0 || width > maxImageSide || height > maxImageSide)
        return nullptr;
    HANDLE image = loadImageFile(imagePath + key, width, height, flags);
    // Both maps are updated together, one finding the handle by path and the other the count by
    // handle. Failed loads are not recorded, so a later call tries the file again.
    if (image && (flags & 4)) {
        sharedImages[image] = SharedImageEntry{1, key};
        sharedImagePaths[key] = image;
    }
    return image;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API FreeImg(HANDLE image)
try {
    const auto shared = sharedImages.find(image);
    if (shared != sharedImages.end()) {
        // An image loaded twice with flag 4 has a count of 2: the first call here lowers it to 1
        // and reports success, the second really destroys it.
        if (shared->second.referenceCount > 1) {
            --shared->second.referenceCount;
            return 1;
        }
        // The path entry goes first, because its key is stored in the record that the next line
        // destroys.
        sharedImagePaths.erase(shared->second.path);
        sharedImages.erase(shared);
    }
    if (!image)
        return 0;
    // The handle's kind is not recorded, so it is tried as an icon first; DestroyIcon fails for a
    // bitmap, which DeleteObject then takes.
    if (DestroyIcon(static_cast<HICON>(image)))
        return 1;
    return DeleteObject(image) ? 1 : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ImgWidth(HANDLE image)
try {
    int width = 0, height = 0;
    reportedSize(image, &width, &height);
    return width;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ImgHeight(HANDLE image)
try {
    int width = 0, height = 0;
    reportedSize(image, &width, &height);
    return height;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
