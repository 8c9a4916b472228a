// Decoding image bytes into an Image32: PNG and JPEG through the codecs, BMP
// and ICO through GDI and user32. Only the bytes are trusted as far as their
// headers have been checked against their length; no window is touched.
//
// Sections: little-endian fields, BMP, icons, ICO, entry points.
#include "image_codecs.h"
#include "image_internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace tavlin {

namespace {

// ---- Little-endian fields ----------------------------------------------------------

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before its shift: p[3] << 24 on a plain int would overflow from 0x80 up.
// The bytes 28 00 00 00 give 40. Nothing is checked here, so callers must first prove that four
// bytes exist.
uint32_t read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A codec target that decodes straight into a new Image32.
class ImageTarget final : public codec::PixelTarget {
public:
    // Stays here until the decoder reports success, so the pixels of a failed decode are freed
    // with the target.
    Image32 image;
    uint32_t* allocate(int width, int height) override
    {
        image = Image32(width, height);
        return image.valid() ? image.pixels() : nullptr;
    }
};

// Takes the codec as a function pointer because PNG and JPEG share one signature; a refusal
// becomes an invalid Image32.
Image32 decodeWithCodec(bool (*decoder)(const uint8_t*, size_t, codec::PixelTarget&), const uint8_t* data,
                        size_t size)
{
    ImageTarget target;
    if (!decoder(data, size, target))
        return {};
    // A member is not moved implicitly on return, and Image32 has no copy constructor, so the move
    // must be spelled out.
    return std::move(target.image);
}

void makeOpaque(Image32& image)
{
    uint32_t* p = image.pixels();
    const size_t count = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    for (size_t i = 0; i < count; ++i)
        p[i] |= 0xFF000000u;
}

// Tells real alpha from a fourth byte that was merely left at zero; one nonzero alpha is enough.
bool hasAnyAlpha(const Image32& image)
{
    const uint32_t* p = image.pixels();
    const size_t count = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    for (size_t i = 0; i < count; ++i)
        if (p[i] & 0xFF000000u)
            return true;
    return false;
}

// A bare header is enough for GetDIBits here, since a 32-bit BI_RGB DIB has no colour table to
// write behind it.
BITMAPINFOHEADER topDownHeader(int width, int height) { return topDownBitmapInfo(width, height).bmiHeader; }

// ---- BMP ------------------------------------------------------------------------------

Image32 decodeBmp(const uint8_t* data, size_t size)
{
    constexpr size_t fileHeaderSize = 14;
    // 26 bytes is the smallest file header plus core header, so the offsets below and all core
    // fields can be read without further checks.
    if (size < fileHeaderSize + 12)
        return {};
    const uint32_t pixelOffset = read32(data + 10);
    const uint32_t headerSize = read32(data + 14);
    const uint8_t* header = data + fileHeaderSize;

    int64_t width = 0, height = 0;
    unsigned planes = 0, bitCount = 0;
    uint32_t compression = BI_RGB, coloursUsed = 0, imageBytes = 0;
    uint32_t masks[3] = {};
    size_t entrySize = 4;
    // Relied on only once a branch below has accepted headerSize. The check there subtracts from
    // size instead of adding to headerSize, so a huge value cannot wrap past it.
    size_t tableStart = fileHeaderSize + headerSize;
    // This header has no compression or colour count, so the defaults above stand; its palette
    // entries are three bytes, not four.
    if (headerSize == 12) {  // the old core header
        width = read16(header + 4);
        height = read16(header + 6);
        planes = read16(header + 8);
        bitCount = read16(header + 10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= size - fileHeaderSize) {
        // The sides are signed: a negative height marks rows stored top to bottom, and a negative
        // width is refused by the size check.
        width = static_cast<int32_t>(read32(header + 4));
        height = static_cast<int32_t>(read32(header + 8));
        planes = read16(header + 12);
        bitCount = read16(header + 14);
        compression = read32(header + 16);
        imageBytes = read32(header + 20);
        coloursUsed = read32(header + 32);
        // Headers of 52 bytes or more contain the masks at offset 40. Shorter ones have them right
        // behind, which pushes the colour table back: with a 40-byte header the masks start at 54
        // and tableStart becomes 66.
        if (compression == BI_BITFIELDS) {
            const uint8_t* maskBytes = header + 40;
            if (headerSize < 52) {  // masks follow a plain info header
                if (tableStart + 12 > size)
                    return {};
                maskBytes = data + tableStart;
                tableStart += 12;
            }
            for (int i = 0; i < 3; ++i)
                masks[i] = read32(maskBytes + i * 4);
        }
    } else {
        return {};
    }

    // Negated in 64 bits, so even the lowest 32-bit height, -2147483648, has a positive
    // counterpart, which the size limit then refuses.
    const int64_t rows = height < 0 ? -height : height;
    if (planes != 1 || !codec::imageSizeAllowed(width, rows))
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    const bool runLength = compression == BI_RLE8 || compression == BI_RLE4;
    const bool compressionKnown = compression == BI_RGB || (compression == BI_RLE8 && bitCount == 8) ||
                                  (compression == BI_RLE4 && bitCount == 4) ||
                                  (compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32));
    // Run-length data is accepted only bottom-up and only at its matching depth.
    if (!compressionKnown || (runLength && height < 0))
        return {};

    uint32_t colours = 0;
    if (bitCount <= 8) {
        // A count of 0 means a full table, so 4 bits give 16 colours. Refusing more than the depth
        // can index also keeps the copy below within its 256 entries. Deeper images keep colours
        // at 0 and skip the table.
        const uint32_t most = 1u << bitCount;
        if (coloursUsed > most)
            return {};
        colours = coloursUsed ? coloursUsed : most;
    }
    const size_t tableEnd = tableStart + colours * entrySize;
    // Pixels may not overlap the headers or table. An 8-bit file with a 40-byte header and full
    // palette needs pixelOffset of at least 14 + 40 + 1024 = 1078. The last test keeps the
    // subtraction for available from wrapping.
    if (tableEnd > size || pixelOffset < tableEnd || pixelOffset >= size)
        return {};
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes for 15 used.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const size_t available = size - pixelOffset;
    size_t pixelBytes = 0;
    if (runLength) {
        // The packed length does not follow from the dimensions, so the header's figure is used,
        // cut to what the file holds; 0 means everything up to the end.
        pixelBytes = imageBytes ? std::min<size_t>(imageBytes, available) : available;
    } else {
        const uint64_t needed = stride * static_cast<uint64_t>(rows);
        if (needed > available)
            return {};
        pixelBytes = static_cast<size_t>(needed);
    }

    Image32 image(static_cast<int>(width), static_cast<int>(rows));
    if (!image.valid())
        return {};
    const uint8_t* pixels = data + pixelOffset;
    // With these masks the file's bytes already have the layout of Image32, so GDI is not needed.
    const bool plainBgra = bitCount == 32 && (compression == BI_RGB || (masks[0] == 0x00FF0000 &&
                                                                         masks[1] == 0x0000FF00 && masks[2] == 0x000000FF));
    if (plainBgra) {
        // Copied as they are, so a file that carries alpha keeps it.
        for (int64_t r = 0; r < rows; ++r) {
            // Bottom-up files are flipped: with 3 rows, file row 0 lands in image row 2.
            const int64_t y = height > 0 ? rows - 1 - r : r;
            std::memcpy(image.row(static_cast<int>(y)), pixels + static_cast<size_t>(r * stride),
                        static_cast<size_t>(width) * 4);
        }
        // Alpha of zero throughout is taken as an unused byte; kept as it is, the whole picture
        // would be invisible.
        if (!hasAnyAlpha(image))
            makeOpaque(image);
        return image;
    }

    // BITMAPINFO declares a single colour, so this gives GDI the same layout with room for a full
    // 8-bit palette or the three masks.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = static_cast<LONG>(width);
    // The sign is passed on, so GDI does any flipping and pixels goes in exactly as stored.
    info.header.biHeight = static_cast<LONG>(height);
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitCount);
    info.header.biCompression = compression;
    info.header.biSizeImage = static_cast<DWORD>(runLength ? pixelBytes : 0);
    info.header.biClrUsed = colours;
    // The masks take the place of the first colours. The loop below cannot overwrite them, as bit
    // fields occur only at 16 and 32 bits, where colours is 0.
    if (compression == BI_BITFIELDS)
        std::memcpy(info.colours, masks, sizeof masks);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* entry = data + tableStart + i * entrySize;
        info.colours[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // SetDIBits needs a bitmap that is not selected into a DC; this one is new and has no drawing
    // DC.
    const int lines = dc ? SetDIBits(dc, image.handle(), 0, static_cast<UINT>(rows), pixels,
                                     reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS)
                         : 0;
    if (dc)
        DeleteDC(dc);
    if (lines <= 0)
        return {};
    // GDI may batch its work, so it must finish before makeOpaque touches the pixel memory
    // directly.
    GdiFlush();
    makeOpaque(image);
    return image;
}

// ---- ICO --------------------------------------------------------------------------------

Image32 decodeIco(const uint8_t* data, size_t size)
{
    // Type 1 is an icon; cursors, type 2, are refused here although mayBeIconFile lets them
    // through.
    if (size < 6 || read16(data) != 0 || read16(data + 2) != 1)
        return {};
    const unsigned count = read16(data + 4);
    if (count == 0 || 6 + static_cast<size_t>(count) * 16 > size)
        return {};
    // The largest entry, and of those the deepest; every entry must lie in the file.
    int best = -1;
    uint32_t bestArea = 0, bestDepth = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* entry = data + 6 + i * 16;
        // A side is stored in one byte, where 0 stands for 256.
        const uint32_t width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
        const uint32_t depth = read16(entry + 6), bytes = read32(entry + 8), offset = read32(entry + 12);
        // Eight bytes are enough to hold a PNG signature. Testing offset first keeps size - offset
        // from wrapping. One bad entry refuses the whole file, even if another would have been
        // chosen.
        if (bytes < 8 || offset > size || bytes > size - offset)
            return {};
        const uint32_t area = width * height;
        // The first entry is taken unconditionally, and a full tie keeps the earlier one. Of 32×32
        // at 8 bits, 32×32 at 32 bits and 16×16 at 32 bits, the second wins.
        if (best < 0 || area > bestArea || (area == bestArea && depth > bestDepth)) {
            best = static_cast<int>(i);
            bestArea = area;
            bestDepth = depth;
        }
    }
    const uint8_t* directory = data + 6 + best * 16;
    // Offset and length were checked for this entry in the loop, so they can be read again and
    // used directly.
    const uint8_t* entry = data + read32(directory + 12);
    const size_t bytes = read32(directory + 8);
    if (codec::detectFormat(entry, bytes) == codec::ImageFormat::Png)
        return decodeWithCodec(codec::decodePng, entry, bytes);

    // A DIB entry: the colour bitmap, then the AND mask, as tall as the icon.
    if (bytes < 40)
        return {};
    const uint32_t headerSize = read32(entry);
    const int64_t width = static_cast<int32_t>(read32(entry + 4));
    const int64_t doubledHeight = static_cast<int32_t>(read32(entry + 8));
    const unsigned planes = read16(entry + 12), bitCount = read16(entry + 14);
    const uint32_t compression = read32(entry + 16), coloursUsed = read32(entry + 32);
    // The stored height counts colour and mask rows together, so a 32×32 icon says 64; an odd or
    // negative value cannot be split that way.
    if (headerSize < 40 || headerSize > bytes || planes != 1 || compression != BI_RGB || doubledHeight <= 0 ||
        doubledHeight % 2 != 0 || !codec::imageSizeAllowed(width, doubledHeight / 2))
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    const int64_t height = doubledHeight / 2;
    uint64_t colours = std::min<uint32_t>(coloursUsed, 256);
    if (!colours && bitCount <= 8)
        colours = 1u << bitCount;
    const uint64_t colourStride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const uint64_t maskStride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
    // Summed in 64 bits so that no header value can wrap it. A 32×32 icon at 32 bits needs 40 + 0
    // + (128 + 4) × 32 = 4264 bytes.
    const uint64_t needed = headerSize + colours * 4 + (colourStride + maskStride) * static_cast<uint64_t>(height);
    if (needed > bytes)
        return {};
    // The call below wants a writable, aligned buffer, while the entry is const and may start at
    // any offset in the file.
    std::vector<BYTE> resource;
    try {
        resource.assign(entry, entry + bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // TRUE asks for an icon rather than a cursor. Passing the entry's own size keeps the system
    // from scaling it.
    HICON icon = CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(bytes), TRUE, 0x00030000,
                                          static_cast<int>(width), static_cast<int>(height), LR_DEFAULTCOLOR);
    if (!icon)
        return {};
    // The pixels are copied out, so the icon can be destroyed whether or not this succeeds.
    Image32 image = imageFromIcon(icon);
    DestroyIcon(icon);
    return image;
}

}  // namespace

// ---- Icons ------------------------------------------------------------------------------

namespace {

// Alpha from an icon's AND mask (a set bit hides the pixel); false when the
// mask cannot be read.
bool applyMask(Image32& image, HDC dc, HBITMAP maskBitmap)
{
    BITMAP size{};
    if (!maskBitmap || !GetObjectW(maskBitmap, sizeof size, &size) || size.bmHeight <= 0)
        return false;
    std::vector<uint32_t> mask;
    try {
        // Sized by the mask's own height, because GetDIBits is asked for all its rows, which may
        // differ in number from the image's.
        mask.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(size.bmHeight));
    } catch (const std::bad_alloc&) {
        return false;
    }
    BITMAPINFOHEADER header = topDownHeader(image.width(), size.bmHeight);
    // Reading the one-bit mask as 32-bit pixels turns set bits white and clear bits black, so the
    // loop below tests for black and ignores the top byte.
    if (GetDIBits(dc, maskBitmap, 0, static_cast<UINT>(size.bmHeight), mask.data(),
                  reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) <= 0)
        return false;
    const int rows = std::min(size.bmHeight, static_cast<LONG>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Image rows beyond the mask's end count as hidden. The colour bits stay; only alpha
            // is replaced.
            const bool shows = y < rows && (mask[static_cast<size_t>(y) * image.width() + x] & 0x00FFFFFF) == 0;
            image.at(x, y) = (image.at(x, y) & 0x00FFFFFF) | (shows ? 0xFF000000u : 0);
        }
    return true;
}

}  // namespace

Image32 imageFromIcon(HICON icon)
{
    ICONINFO info{};
    // GetIconInfo creates both bitmaps for the caller, so from here on the function runs through
    // to the deletes at its end.
    if (!icon || !GetIconInfo(icon, &info))
        return {};
    Image32 image;
    BITMAP colour{};
    HDC dc = CreateCompatibleDC(nullptr);
    // An icon without a colour bitmap, such as a monochrome one, gives an invalid image.
    if (dc && info.hbmColor && GetObjectW(info.hbmColor, sizeof colour, &colour) && colour.bmWidth > 0 &&
        colour.bmHeight > 0) {
        image = Image32(colour.bmWidth, colour.bmHeight);
        BITMAPINFOHEADER header = topDownHeader(colour.bmWidth, colour.bmHeight);
        const bool read = image.valid() && GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(colour.bmHeight),
                                                     image.pixels(), reinterpret_cast<BITMAPINFO*>(&header),
                                                     DIB_RGB_COLORS) > 0;
        // Without alpha in the colour bitmap the mask says which pixels show.
        const bool needsMask = read && (colour.bmBitsPixel != 32 || !hasAnyAlpha(image));
        // A failed read or mask drops the image, so callers never get pixels whose alpha is
        // undecided.
        if (!read || (needsMask && !applyMask(image, dc, info.hbmMask)))
            image = Image32();
    }
    if (dc)
        DeleteDC(dc);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return image;
}

// ---- Entry points --------------------------------------------------------------------

Image32 decodeImage(const uint8_t* data, size_t size)
{
    // decodeBmp does not test the file signature itself and relies on this choice. Unknown bytes
    // and a failed decode look the same to the caller: an invalid image.
    switch (codec::detectFormat(data, size)) {
    case codec::ImageFormat::Png:
        return decodeWithCodec(codec::decodePng, data, size);
    case codec::ImageFormat::Jpeg:
        return decodeWithCodec(codec::decodeJpeg, data, size);
    case codec::ImageFormat::Bmp:
        return decodeBmp(data, size);
    case codec::ImageFormat::Ico:
        return decodeIco(data, size);
    case codec::ImageFormat::Unknown:
        break;
    }
    return {};
}

bool mayBeIconFile(const uint8_t* data, size_t size)
{
    if (!data || size < 4)
        return false;
    // RIFF is a general container, so this admits more than animated cursors; true means only that
    // the loader may try.
    if (std::memcmp(data, "RIFF", 4) == 0)
        return true;
    return data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0;
}

Image32 decodeImageFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    if (!readImageFile(path, bytes))
        return {};
    return decodeImage(bytes.data(), bytes.size());
}

bool readImageFile(const std::wstring& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // The upper limit also keeps the cast to size_t lossless in a 32-bit build.
    bool read = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= 0x40000000;
    if (read) {
        try {
            bytes.resize(static_cast<size_t>(size.QuadPart));
        } catch (const std::bad_alloc&) {
            read = false;
        }
    }
    // Reads at most 16 MiB at a time, so 40 MiB takes at least three reads, and moves on by what
    // actually arrived. Other programs may write to the file meanwhile: if it shrinks, got becomes
    // 0 and the read fails; anything appended is not read.
    for (size_t done = 0; read && done < bytes.size();) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0)
            read = false;
        done += got;
    }
    CloseHandle(file);
    // A partly filled buffer is not handed out: on failure the caller's vector is empty.
    if (!read)
        bytes.clear();
    return read;
}

}  // namespace tavlin
