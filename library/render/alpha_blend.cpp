// Source-over blending of premultiplied 32-bit pixels, with the pixels
// GdiAlphaBlend gives on this platform.
//
// Measured over every source channel, source alpha and destination channel for
// constant alphas 0, 1, 127, 128, 254 and 255, GdiAlphaBlend with AC_SRC_ALPHA
// computes, for each of the four channels c of a pixel:
//     s' = (s_c * constant + 127) / 255,   a' = (s_alpha * constant + 127) / 255,
//     out_c = s' + (d_c * (255 - a') + 127) / 255
// and ORs the four sums together shifted by 0, 8, 16 and 24 bits, so a sum
// above 255 (a source channel above its alpha) spills into the next channel.
// The loops below reproduce exactly that; GdiAlphaBlend stays the reference
// path for everything they do not cover.

#include "render/render_internal.h"

#include <emmintrin.h>

#include <vector>

#include "core/core_internal.h"

namespace tavlin {

namespace {

uint32_t blendPixel(uint32_t destination, uint32_t source, uint32_t constantAlpha)
{
    const uint32_t alpha = ((source >> 24) * constantAlpha + 127) / 255;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t scaled = (((source >> shift) & 0xFF) * constantAlpha + 127) / 255;
        out |= (scaled + (((destination >> shift) & 0xFF) * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// (x + 127) / 255 for each 16-bit lane of x * y products up to 255 * 255:
// (t * 0x8081) >> 23 equals t / 255 for every 16-bit t.
inline __m128i divideBy255Rounded(__m128i product)
{
    const __m128i t = _mm_add_epi16(product, _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two pixels as eight 16-bit channels: the blended sums, up to 510 each.
inline __m128i blendTwoPixels(__m128i destination, __m128i source, __m128i constantAlpha)
{
    const __m128i scaled = divideBy255Rounded(_mm_mullo_epi16(source, constantAlpha));
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(scaled, 0xFF), 0xFF);
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(scaled, divideBy255Rounded(_mm_mullo_epi16(destination, inverse)));
}

// The sums of two pixels ORed into 32-bit pixels, left in dwords 0 and 2.
inline __m128i combineChannels(__m128i sums)
{
    // Each dword c0 | c1 << 16 becomes c0 | c1 << 8 (a sum has at most 9 bits).
    const __m128i nineBits = _mm_set1_epi32(0x1FF);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(sums, nineBits),
                                       _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(sums, 16), nineBits), 8));
    // Dword 2k + 1 holds channels 2 and 3 of the pixel whose 0 and 1 are in 2k.
    return _mm_or_si128(pairs, _mm_slli_epi32(_mm_srli_epi64(pairs, 32), 16));
}

void blendRow(uint32_t* destination, const uint32_t* source, int count, uint32_t constantAlpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i constant = _mm_set1_epi16(static_cast<short>(constantAlpha));
    const __m128i largestByte = _mm_set1_epi16(255);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        // Transparent black leaves the destination as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF)
            continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + x));
        const __m128i lowSums = blendTwoPixels(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), constant);
        const __m128i highSums = blendTwoPixels(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), constant);
        // Sums within a byte (every premultiplied source) pack as they are;
        // a larger one spills into the next channel.
        const __m128i spills = _mm_cmpgt_epi16(_mm_max_epi16(lowSums, highSums), largestByte);
        if (!_mm_movemask_epi8(spills)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), _mm_packus_epi16(lowSums, highSums));
            continue;
        }
        const __m128i low = combineChannels(lowSums), high = combineChannels(highSums);
        const __m128 packed = _mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), _mm_castps_si128(packed));
    }
    for (; x < count; ++x)
        destination[x] = blendPixel(destination[x], source[x], constantAlpha);
}

// The pixels of the 32-bit top-down or bottom-up DIB section selected into a
// memory DC, when the DC maps logical to device units by a plain offset.
struct DibSurface {
    uint8_t* bits = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;  // bytes from one row to the next below it
    HBITMAP bitmap = nullptr;

    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(bits + stride * y); }
};

// GDI reports a positive height for top-down sections too, so the order of the
// rows is asked of GDI itself: the first memory row gets a marker for a moment
// and GetDIBits says whether it is the bottom scan line. False when GDI cannot say.
bool readRowOrder(HDC dc, HBITMAP bitmap, uint32_t* firstRow, const uint32_t* lastRow, int width, int height,
                  bool& bottomUp)
{
    bottomUp = false;
    if (height < 2)
        return true;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB};
    std::vector<uint32_t> bottomLine(static_cast<size_t>(width));
    const uint32_t kept = firstRow[0];
    firstRow[0] = ~lastRow[0];
    const bool read = GetDIBits(dc, bitmap, 0, 1, bottomLine.data(), &info, DIB_RGB_COLORS) == 1;
    bottomUp = bottomLine[0] == firstRow[0];
    firstRow[0] = kept;
    return read;
}

bool surfaceOf(HDC dc, DibSurface& surface)
{
    if (!dc || GetObjectType(dc) != OBJ_MEMDC || GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE ||
        GetLayout(dc) != 0)
        return false;
    surface.bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    DIBSECTION section{};
    if (!surface.bitmap || GetObjectW(surface.bitmap, sizeof section, &section) != sizeof section)
        return false;
    const BITMAPINFOHEADER& header = section.dsBmih;
    if (!section.dsBm.bmBits || header.biBitCount != 32 || header.biCompression != BI_RGB)
        return false;
    surface.width = section.dsBm.bmWidth;
    surface.height = section.dsBm.bmHeight;
    const ptrdiff_t rowBytes = section.dsBm.bmWidthBytes;
    auto* bits = static_cast<uint8_t*>(section.dsBm.bmBits);
    auto* lastRow = reinterpret_cast<uint32_t*>(bits + rowBytes * (surface.height - 1));
    GdiFlush();
    bool bottomUp = false;
    if (!readRowOrder(dc, surface.bitmap, reinterpret_cast<uint32_t*>(bits), lastRow, surface.width, surface.height,
                      bottomUp))
        return false;
    if (bottomUp) {
        surface.bits = reinterpret_cast<uint8_t*>(lastRow);
        surface.stride = -rowBytes;
    } else {
        surface.bits = bits;
        surface.stride = rowBytes;
    }
    return true;
}

// The destination's clip rectangles (application clip and meta region) in
// device units, within the bitmap; false when the region cannot be read.
bool clipRectangles(HDC dc, const DibSurface& surface, const RECT& target, std::vector<RECT>& rectangles)
{
    const RECT bounds{0, 0, surface.width, surface.height};
    RECT limited{};
    if (!IntersectRect(&limited, &target, &bounds))
        return true;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region)
        return false;
    const int kind = GetRandomRgn(dc, region, 3);  // APIRGN: clip and meta region
    bool read = kind != -1;
    if (kind == 1) {
        const DWORD size = GetRegionData(region, 0, nullptr);
        std::vector<uint8_t> data(size);
        auto* regionData = reinterpret_cast<RGNDATA*>(data.data());
        read = size >= sizeof(RGNDATAHEADER) && GetRegionData(region, size, regionData) == size;
        if (read) {
            const auto* rects = reinterpret_cast<const RECT*>(regionData->Buffer);
            for (DWORD i = 0; i < regionData->rdh.nCount; ++i) {
                RECT part{};
                if (IntersectRect(&part, &rects[i], &limited))
                    rectangles.push_back(part);
            }
        }
    } else if (kind == 0) {
        rectangles.push_back(limited);
    }
    DeleteObject(region);
    return read;
}

}  // namespace

BOOL blendSourceOver(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, BLENDFUNCTION blend)
{
    const auto reference = [&] {
        return gdiAlphaBlend ? gdiAlphaBlend(destination, x, y, width, height, source, sourceX, sourceY,
                                             sourceWidth, sourceHeight, blend)
                             : FALSE;
    };
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || blend.AlphaFormat != AC_SRC_ALPHA ||
        width != sourceWidth || height != sourceHeight || width <= 0 || height <= 0)
        return reference();
    DibSurface target, pixels;
    if (!surfaceOf(destination, target) || !surfaceOf(source, pixels) || target.bitmap == pixels.bitmap)
        return reference();
    POINT origins[2] = {{x, y}, {sourceX, sourceY}};
    LPtoDP(destination, &origins[0], 1);
    LPtoDP(source, &origins[1], 1);
    const POINT at = origins[0], from = origins[1];
    // A source outside its bitmap is refused by the reference: let it say so.
    if (from.x < 0 || from.y < 0 || from.x + width > pixels.width || from.y + height > pixels.height)
        return reference();
    std::vector<RECT> rectangles;
    if (!clipRectangles(destination, target, RECT{at.x, at.y, at.x + width, at.y + height}, rectangles))
        return reference();
    GdiFlush();
    for (const RECT& part : rectangles)
        for (int row = part.top; row < part.bottom; ++row)
            blendRow(target.row(row) + part.left, pixels.row(from.y + row - at.y) + from.x + part.left - at.x,
                     part.right - part.left, blend.SourceConstantAlpha);
    // Written past GDI: the DC's bounds are told, as GDI's own drawing would.
    const RECT drawn{x, y, x + width, y + height};
    SetBoundsRect(destination, &drawn, DCB_ACCUMULATE);
    return TRUE;
}

}  // namespace tavlin
