// The per-page image part cache: the pieces cut from a page's border image
// and mask, one set per image handle, the clip region a mask gives an area,
// and the drawing of a border over an area.
//
// Sections:
//   1. Records
//   2. Registry and freeing
//   3. Cutting (sliceBorderImage)
//   4. Clip regions and drawing
#include "image_internal.h"

#include "core_internal.h"

#include <zlib.h>

#include <commctrl.h>

#include <array>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavlin {

// ---- 1. Records ---------------------------------------------------------------------

// Pieces, in this order: top-left, top-right, bottom-left, bottom-right, top, left, right, bottom.
constexpr int borderPieceCount = 8;

struct BorderImagePiece {
    HIMAGELIST images = nullptr;     // one image, ILC_COLOR32 | ILC_MASK
    HBITMAP stretchBitmap = nullptr; // premultiplied copy of an edge piece drawn stretched
    int32_t width = 0, height = 0;
};

struct BorderImageParts {
    uint32_t crc = 0;
    RECT slice{};
    std::array<BorderImagePiece, borderPieceCount> pieces{};
};

struct BorderMaskPiece {
    HRGN region = nullptr;
    int32_t width = 0, height = 0;
};

struct BorderMaskParts {
    uint32_t crc = 0;
    RECT slice{};
    HRGN clipRegion = nullptr;
    int32_t clipWidth = 0, clipHeight = 0;
    std::array<BorderMaskPiece, borderPieceCount> pieces{};
};

struct ImagePartCache {
    std::wstring imageKey;  // border image whose pieces are drawn; empty: none
    std::wstring maskKey;   // mask whose clip region applies; empty: no clipping
    std::map<std::wstring, BorderImageParts> imageParts;
    std::map<std::wstring, BorderMaskParts> maskParts;
    std::array<int32_t, 4> stretchFlags{};  // left, top, right, bottom: 1 stretches
    uint32_t serial = 0;                    // see imagePartCacheSerial
};

namespace {

// ---- 2. Registry and freeing ----------------------------------------------------------

// Every cache alive, the registry of live caches, and the one last worked on.
std::vector<std::unique_ptr<ImagePartCache>> imagePartCacheList;
std::unordered_set<const ImagePartCache*> imagePartCacheRefs;
ImagePartCache* currentImagePartCache = nullptr;
// Serials are drawn from one counter, so a new cache at a freed one's address never repeats one.
uint32_t lastImagePartSerial = 0;

enum Piece { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, TOP, LEFT, RIGHT, BOTTOM };

void freeImageSet(BorderImageParts& parts)
{
    for (BorderImagePiece& piece : parts.pieces) {
        if (piece.images)
            ImageList_Destroy(piece.images);
        if (piece.stretchBitmap)
            DeleteObject(piece.stretchBitmap);
        piece = {};
    }
}

void freeMaskSet(BorderMaskParts& parts)
{
    for (BorderMaskPiece& piece : parts.pieces) {
        if (piece.region)
            DeleteObject(piece.region);
        piece = {};
    }
    if (parts.clipRegion)
        DeleteObject(parts.clipRegion);
    parts.clipRegion = nullptr;
}

int freePieceSets(ImagePartCache& cache)
{
    int count = 0;
    for (auto& [key, parts] : cache.imageParts) {
        freeImageSet(parts);
        ++count;
    }
    for (auto& [key, parts] : cache.maskParts) {
        freeMaskSet(parts);
        ++count;
    }
    return count;
}

bool isListedCache(const ImagePartCache* cache)
{
    for (const auto& listed : imagePartCacheList)
        if (listed.get() == cache)
            return true;
    return false;
}

}  // namespace

ImagePartCache* newImagePartCache()
{
    auto cache = std::unique_ptr<ImagePartCache>(new (std::nothrow) ImagePartCache);
    if (!cache)
        return nullptr;
    ImagePartCache* made = cache.get();
    made->serial = ++lastImagePartSerial;
    imagePartCacheList.push_back(std::move(cache));
    imagePartCacheRefs.insert(made);
    return made;
}

void freeImagePartCache(ImagePartCache* cache)
{
    // A cleared cache has left the registry but is still listed.
    if (!cache || !isListedCache(cache))
        return;
    currentImagePartCache = cache;
    freePieceSets(*cache);
    imagePartCacheRefs.erase(cache);
    for (auto i = imagePartCacheList.begin(); i != imagePartCacheList.end(); ++i)
        if (i->get() == cache) {
            imagePartCacheList.erase(i);
            break;
        }
    currentImagePartCache = nullptr;
}

int clearImagePartCache(ImagePartCache* cache)
{
    if (!cache || !isListedCache(cache))
        return 0;
    const int count = freePieceSets(*cache);
    cache->serial = ++lastImagePartSerial;
    cache->imageParts.clear();
    cache->maskParts.clear();
    imagePartCacheRefs.erase(cache);
    return count;
}

uint32_t bufferCrc32(const void* memory, size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(memory);
    // zlib takes lengths as uInt: feed it in pieces.
    while (length > 0) {
        const uInt chunk = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// ---- 3. Cutting (sliceBorderImage) ----------------------------------------------------------

namespace {

// A device-independent section bitmap with size: its size and pixel memory.
struct SectionFacts {
    int width = 0, height = 0, depth = 0;
    const void* bits = nullptr;
    size_t byteCount = 0;
};

bool readSection(HBITMAP bitmap, SectionFacts& facts)
{
    DIBSECTION section{};
    if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP || GetObjectW(bitmap, sizeof section, &section) != sizeof section)
        return false;
    facts.width = section.dsBm.bmWidth;
    facts.height = section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight : section.dsBm.bmHeight;
    facts.depth = section.dsBm.bmBitsPixel;
    facts.bits = section.dsBm.bmBits;
    if (facts.width <= 0 || facts.height <= 0 || !facts.bits)
        return false;
    const size_t rowBytes = static_cast<size_t>(facts.width) * static_cast<size_t>(facts.depth) / 8;
    facts.byteCount = (rowBytes + (4 - rowBytes % 4) % 4) * static_cast<size_t>(facts.height);
    GdiFlush();
    return true;
}

bool sliceFits(const RECT& slice, int width, int height)
{
    return slice.left >= 0 && slice.top >= 0 && slice.right >= slice.left && slice.bottom >= slice.top &&
           slice.right <= width && slice.bottom <= height;
}

bool sameSlice(const RECT* given, const RECT& stored) { return !given || EqualRect(given, &stored); }

std::wstring keyOf(const void* handle) { return std::to_wstring(reinterpret_cast<uintptr_t>(handle)); }

// Where piece i lies in an image of width x height cut by the slice lines.
RECT pieceRect(int i, const RECT& s, int width, int height)
{
    switch (i) {
    case TOP_LEFT: return {0, 0, s.left, s.top};
    case TOP: return {s.left, 0, s.right, s.top};
    case TOP_RIGHT: return {s.right, 0, width, s.top};
    case LEFT: return {0, s.top, s.left, s.bottom};
    case RIGHT: return {s.right, s.top, width, s.bottom};
    case BOTTOM_LEFT: return {0, s.bottom, s.left, height};
    case BOTTOM: return {s.left, s.bottom, s.right, height};
    default: return {s.right, s.bottom, width, height};
    }
}

// The edge piece of each stretch flag (left, top, right, bottom), in the order they are made.
constexpr int stretchOrder[4] = {1, 0, 3, 2};  // top, left, bottom, right
constexpr int pieceOfSide[4] = {LEFT, TOP, RIGHT, BOTTOM};

// Stretch bitmaps for the sides whose flag is set. `rebuild` replaces
// existing ones; otherwise only missing ones are made.
void makeStretchBitmaps(ImagePartCache& cache, BorderImageParts& parts, const Image32& copy, bool rebuild)
{
    for (int side : stretchOrder) {
        if (cache.stretchFlags[static_cast<size_t>(side)] == 0)
            continue;
        BorderImagePiece& piece = parts.pieces[static_cast<size_t>(pieceOfSide[side])];
        if (piece.stretchBitmap && !rebuild)
            continue;
        if (piece.stretchBitmap)
            DeleteObject(piece.stretchBitmap);
        piece.stretchBitmap = nullptr;
        if (piece.width <= 0 || piece.height <= 0)
            continue;
        const RECT place = pieceRect(pieceOfSide[side], parts.slice, copy.width(), copy.height());
        Image32 cut = copy.part(place.left, place.top, piece.width, piece.height);
        if (cut.valid())
            piece.stretchBitmap = makePremultipliedBitmap(cut.handle());
    }
}

bool needsStretchBitmap(const ImagePartCache& cache, const BorderImageParts& parts)
{
    for (int side = 0; side < 4; ++side) {
        const BorderImagePiece& piece = parts.pieces[static_cast<size_t>(pieceOfSide[side])];
        if (cache.stretchFlags[static_cast<size_t>(side)] != 0 && !piece.stretchBitmap && piece.width > 0 &&
            piece.height > 0)
            return true;
    }
    return false;
}

// The image stage: 1 when done, 0 on failure; `rebuilt` tells whether it cut.
int cutImage(ImagePartCache& cache, HBITMAP image, const RECT* slice, RECT& sliceInForce, bool& sliceKnown,
             bool& rebuilt)
{
    SectionFacts facts;
    if (!readSection(image, facts))
        return 0;
    if (slice && !sliceFits(*slice, facts.width, facts.height))
        return 0;
    const std::wstring key = keyOf(image);
    const uint32_t crc = bufferCrc32(facts.bits, facts.byteCount);
    auto found = cache.imageParts.find(key);
    if (found != cache.imageParts.end() && sameSlice(slice, found->second.slice) && found->second.crc == crc) {
        cache.imageKey = key;
        // A side switched to stretching on a reused set needs its bitmap now.
        if (needsStretchBitmap(cache, found->second)) {
            Image32 copy = copyBitmapToImage(image, 0);
            if (copy.valid())
                makeStretchBitmaps(cache, found->second, copy, false);
        }
        return 1;
    }
    Image32 copy = copyBitmapToImage(image, 0);
    if (!copy.valid())
        return 0;
    if (found != cache.imageParts.end())
        freeImageSet(found->second);

    RECT lines{};
    if (slice)
        lines = *slice;
    else
        findBorderSliceLines(image, &lines);
    if (lines.right - lines.left < 0) {
        lines.left = 1;
        lines.right = 2;
    }
    if (lines.bottom - lines.top < 0) {
        lines.top = 1;
        lines.bottom = 2;
    }
    // The fix-up can lie outside a tiny image.
    auto clamp = [](LONG& value, int high) { value = value < 0 ? 0 : (value > high ? high : value); };
    clamp(lines.left, facts.width);
    clamp(lines.right, facts.width);
    clamp(lines.top, facts.height);
    clamp(lines.bottom, facts.height);
    sliceInForce = lines;
    sliceKnown = true;

    BorderImageParts& parts = cache.imageParts[key];
    parts = {};
    parts.slice = lines;
    parts.crc = crc;
    cache.imageKey = key;
    for (int i = 0; i < borderPieceCount; ++i) {
        const RECT place = pieceRect(i, lines, facts.width, facts.height);
        BorderImagePiece& piece = parts.pieces[static_cast<size_t>(i)];
        piece.width = place.right - place.left;
        piece.height = place.bottom - place.top;
        // Image lists cannot be made without size: such a piece draws nothing.
        if (piece.width <= 0 || piece.height <= 0)
            continue;
        Image32 cut = copy.part(place.left, place.top, piece.width, piece.height);
        piece.images = ImageList_Create(piece.width, piece.height, ILC_COLOR32 | ILC_MASK, 0, 0);
        if (piece.images && cut.valid())
            ImageList_Add(piece.images, cut.handle(), nullptr);
    }
    makeStretchBitmaps(cache, parts, copy, true);
    rebuilt = true;
    return 1;
}

// Cuts a mask (an image whose non-zero pixels are cut out) into the set under key2.
int cutMask(ImagePartCache& cache, const Image32& mask, const void* bits, size_t byteCount, const std::wstring& key2,
            RECT& sliceInForce, bool& sliceKnown)
{
    auto found = cache.maskParts.find(key2);
    if (found != cache.maskParts.end())
        freeMaskSet(found->second);
    if (!sliceKnown) {
        RECT lines{};
        findBorderSliceLines(mask.handle(), &lines);
        sliceInForce = lines;
        sliceKnown = true;
    }
    if (!sliceFits(sliceInForce, mask.width(), mask.height()))
        return 0;
    BorderMaskParts& parts = cache.maskParts[key2];
    parts = {};
    parts.slice = sliceInForce;
    parts.crc = bufferCrc32(bits, byteCount);
    cache.maskKey = key2;
    for (int i = 0; i < borderPieceCount; ++i) {
        const RECT place = pieceRect(i, sliceInForce, mask.width(), mask.height());
        BorderMaskPiece& piece = parts.pieces[static_cast<size_t>(i)];
        piece.width = place.right - place.left;
        piece.height = place.bottom - place.top;
        if (piece.width <= 0 || piece.height <= 0)
            continue;
        // One row taller: the region leaves out the bottom row it is given.
        Image32 cut = mask.part(place.left, place.top, piece.width, piece.height + 1);
        if (cut.valid())
            piece.region = regionFromImage(cut, 0);
    }
    return 1;
}

}  // namespace

int sliceBorderImage(ImagePartCache* cache, HBITMAP image, INT_PTR mask, const RECT* slice, const int32_t* stretch)
{
    if (!cache || !isListedCache(cache))
        return 0;
    currentImagePartCache = cache;
    cache->serial = ++lastImagePartSerial;
    if (stretch)
        for (size_t i = 0; i < 4; ++i)
            cache->stretchFlags[i] = stretch[i];

    RECT sliceInForce = slice ? *slice : RECT{};
    bool sliceKnown = slice != nullptr;
    bool rebuilt = false;
    if (image && !cutImage(*cache, image, slice, sliceInForce, sliceKnown, rebuilt))
        return 0;

    if (mask != 0 && mask != -1 && mask != -2) {
        const auto maskBitmap = reinterpret_cast<HBITMAP>(mask);
        SectionFacts facts;
        if (!readSection(maskBitmap, facts))
            return 0;
        if (sliceKnown && !sliceFits(sliceInForce, facts.width, facts.height))
            return 0;
        const std::wstring key2 = keyOf(maskBitmap);
        const uint32_t crc = bufferCrc32(facts.bits, facts.byteCount);
        auto found = cache->maskParts.find(key2);
        if (found != cache->maskParts.end() && sameSlice(slice, found->second.slice) && found->second.crc == crc) {
            cache->maskKey = key2;
        } else {
            Image32 copy = copyBitmapToImage(maskBitmap, 0);
            if (!copy.valid() || !cutMask(*cache, copy, facts.bits, facts.byteCount, key2, sliceInForce, sliceKnown))
                return 0;
        }
    } else if ((mask == 0 || mask == -2) && rebuilt) {
        Image32 derived = makeBorderMask(image);
        if (!derived.valid())
            return 0;
        GdiFlush();
        const size_t byteCount = static_cast<size_t>(derived.stride()) * static_cast<size_t>(derived.height());
        if (!cutMask(*cache, derived, derived.pixels(), byteCount, keyOf(image), sliceInForce, sliceKnown))
            return 0;
    }

    if (!image)
        cache->imageKey.clear();
    if (mask == 0) {
        cache->maskKey = cache->imageKey;
    } else if (mask == -2 && image) {
        cache->maskKey = keyOf(image);
        cache->imageKey.clear();
    } else if (mask == -1) {
        cache->maskKey.clear();
    }
    return 1;
}

int sliceBorderImage(ImagePartCache* cache, const Image32& image, INT_PTR mask, const RECT* slice,
                     const int32_t* stretch)
{
    return sliceBorderImage(cache, image.handle(), mask, slice, stretch);
}

uint32_t imagePartCacheSerial(const ImagePartCache* cache) { return cache ? cache->serial : 0; }

bool hasBorderImage(const ImagePartCache* cache)
{
    return cache && !cache->imageKey.empty() && cache->imageParts.contains(cache->imageKey);
}

// ---- 4. Clip regions and drawing ----------------------------------------------------------

namespace {

void subtractAt(HRGN clip, HRGN piece, int x, int y)
{
    if (!piece)
        return;
    OffsetRgn(piece, x, y);
    CombineRgn(clip, clip, piece, RGN_DIFF);
    OffsetRgn(piece, -x, -y);
}

// Calls place(position) from `start` by `step` while below `limit`, at least
// once; a step of 0 or less (an empty piece) places nothing.
template <typename Place>
void alongEdge(int start, int step, int limit, Place place)
{
    if (step <= 0)
        return;
    int position = start;
    do {
        place(position);
        position += step;
    } while (position < limit);
}

}  // namespace

HRGN getBorderClipRegion(ImagePartCache* cache, const RECT& area)
{
    if (!cache || cache->maskKey.empty())
        return nullptr;
    auto found = cache->maskParts.find(cache->maskKey);
    if (found == cache->maskParts.end())
        return nullptr;
    BorderMaskParts& parts = found->second;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (parts.clipRegion && parts.clipWidth == width && parts.clipHeight == height)
        return parts.clipRegion;
    if (parts.clipRegion)
        DeleteObject(parts.clipRegion);
    HRGN clip = CreateRectRgn(0, 0, width, height);
    parts.clipRegion = clip;
    parts.clipWidth = width;
    parts.clipHeight = height;
    if (!clip)
        return nullptr;
    const auto& p = parts.pieces;
    subtractAt(clip, p[TOP_LEFT].region, 0, 0);
    alongEdge(p[TOP_LEFT].width, p[TOP].width, width - p[TOP_RIGHT].width,
              [&](int x) { subtractAt(clip, p[TOP].region, x, 0); });
    subtractAt(clip, p[TOP_RIGHT].region, width - p[TOP_RIGHT].width, 0);
    alongEdge(p[TOP_LEFT].height, p[LEFT].height, height - p[BOTTOM_LEFT].height,
              [&](int y) { subtractAt(clip, p[LEFT].region, 0, y); });
    alongEdge(p[TOP_RIGHT].height, p[RIGHT].height, height - p[BOTTOM_RIGHT].height,
              [&](int y) { subtractAt(clip, p[RIGHT].region, width - p[RIGHT].width, y); });
    subtractAt(clip, p[BOTTOM_LEFT].region, 0, height - p[BOTTOM_LEFT].height);
    alongEdge(p[BOTTOM_LEFT].width, p[BOTTOM].width, width - p[BOTTOM_RIGHT].width,
              [&](int x) { subtractAt(clip, p[BOTTOM].region, x, height - p[BOTTOM].height); });
    subtractAt(clip, p[BOTTOM_RIGHT].region, width - p[BOTTOM_RIGHT].width, height - p[BOTTOM_RIGHT].height);
    return clip;
}

namespace {

// Whether a draw at (x, y) of width x height can change a pixel of dc: one
// wholly outside the clip box is left out (a small refresh of a long edge
// would otherwise draw every tile).
bool meetsClip(const RECT& clip, int x, int y, int width, int height)
{
    return x < clip.right && y < clip.bottom && x + width > clip.left && y + height > clip.top;
}

void drawWhole(HDC dc, const RECT& clip, const BorderImagePiece& piece, int x, int y)
{
    if (piece.images && meetsClip(clip, x, y, piece.width, piece.height))
        ImageList_Draw(piece.images, 0, dc, x, y, ILD_NORMAL);
}

// Tiles a piece along one edge from `start` to `limit` (relative to the
// origin), the last tile cut to what is left.
void tileEdge(HDC dc, const RECT& clip, const BorderImagePiece& piece, bool horizontal, int originX, int originY,
              int start, int limit)
{
    if (!piece.images)
        return;
    const int step = horizontal ? piece.width : piece.height;
    if (step <= 0)
        return;
    int position = start;
    do {
        const int x = horizontal ? originX + position : originX;
        const int y = horizontal ? originY : originY + position;
        if (limit < position + step) {
            const int left = limit - position;
            const int width = horizontal ? left : piece.width, height = horizontal ? piece.height : left;
            // Spans shorter than the corners leave nothing to draw.
            if (left > 0 && meetsClip(clip, x, y, width, height))
                ImageList_DrawEx(piece.images, 0, dc, x, y, width, height, CLR_NONE, CLR_NONE, ILD_NORMAL);
            return;
        }
        if (meetsClip(clip, x, y, piece.width, piece.height))
            ImageList_Draw(piece.images, 0, dc, x, y, ILD_NORMAL);
        position += step;
    } while (position < limit);
}

// Draws a stretch bitmap over the rectangle; false when it cannot (no
// bitmap or no GdiAlphaBlend), and the edge is tiled instead.
bool stretchEdge(HDC dc, const RECT& clip, const BorderImagePiece& piece, int x, int y, int width, int height)
{
    if (!piece.stretchBitmap || !gdiAlphaBlend)
        return false;
    if (width <= 0 || height <= 0 || !meetsClip(clip, x, y, width, height))
        return true;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return true;
    HGDIOBJ previous = SelectObject(memory, piece.stretchBitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    gdiAlphaBlend(dc, x, y, width, height, memory, 0, 0, piece.width, piece.height, blend);
    SelectObject(memory, previous);
    DeleteDC(memory);
    return true;
}

}  // namespace

int drawBorderImage(HDC dc, ImagePartCache* cache, const RECT& area)
{
    if (!cache || cache->imageKey.empty())
        return 0;
    auto found = cache->imageParts.find(cache->imageKey);
    if (found == cache->imageParts.end())
        return 0;
    const auto& p = found->second.pieces;
    const auto& flags = cache->stretchFlags;  // left, top, right, bottom
    const int X = area.left, Y = area.top;
    const int width = area.right - area.left, height = area.bottom - area.top;
    RECT clip{};
    if (GetClipBox(dc, &clip) == NULLREGION)
        return 1;

    drawWhole(dc, clip, p[TOP_LEFT], X, Y);
    if (flags[1] != 1 || !stretchEdge(dc, clip, p[TOP], X + p[TOP_LEFT].width, Y,
                                      width - p[TOP_LEFT].width - p[TOP_RIGHT].width, p[TOP].height))
        tileEdge(dc, clip, p[TOP], true, X, Y, p[TOP_LEFT].width, width - p[TOP_RIGHT].width);
    drawWhole(dc, clip, p[TOP_RIGHT], X + width - p[TOP_RIGHT].width, Y);
    if (flags[0] != 1 || !stretchEdge(dc, clip, p[LEFT], X, Y + p[TOP_LEFT].height, p[LEFT].width,
                                      height - p[TOP_LEFT].height - p[BOTTOM_LEFT].height))
        tileEdge(dc, clip, p[LEFT], false, X, Y, p[TOP_LEFT].height, height - p[BOTTOM_LEFT].height);
    const int rightX = X + width - p[RIGHT].width;
    if (flags[2] != 1 || !stretchEdge(dc, clip, p[RIGHT], rightX, Y + p[TOP_RIGHT].height, p[RIGHT].width,
                                      height - p[TOP_RIGHT].height - p[BOTTOM_RIGHT].height))
        tileEdge(dc, clip, p[RIGHT], false, rightX, Y, p[TOP_RIGHT].height, height - p[BOTTOM_RIGHT].height);
    drawWhole(dc, clip, p[BOTTOM_LEFT], X, Y + height - p[BOTTOM_LEFT].height);
    const int bottomY = Y + height - p[BOTTOM].height;
    if (flags[3] != 1 || !stretchEdge(dc, clip, p[BOTTOM], X + p[BOTTOM_LEFT].width, bottomY,
                                      width - p[BOTTOM_LEFT].width - p[BOTTOM_RIGHT].width, p[BOTTOM].height))
        tileEdge(dc, clip, p[BOTTOM], true, X, bottomY, p[BOTTOM_LEFT].width, width - p[BOTTOM_RIGHT].width);
    drawWhole(dc, clip, p[BOTTOM_RIGHT], X + width - p[BOTTOM_RIGHT].width, Y + height - p[BOTTOM_RIGHT].height);
    return 1;
}

}  // namespace tavlin
