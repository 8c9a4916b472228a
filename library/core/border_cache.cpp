// The per-page image part cache: the pieces cut from a page's border image
// and mask, one set per image handle. The record and its lifetime are here;
// cutting comes with page borders.
#include "image_internal.h"

#include <commctrl.h>

#include <array>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavlin {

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
};

namespace {

// Every cache alive, and the one last worked on.
std::vector<std::unique_ptr<ImagePartCache>> imagePartCacheList;
std::unordered_set<const ImagePartCache*> imagePartCacheRefs;
ImagePartCache* currentImagePartCache = nullptr;

void freePieceSets(ImagePartCache& cache)
{
    for (auto& [key, parts] : cache.imageParts)
        for (BorderImagePiece& piece : parts.pieces) {
            if (piece.images)
                ImageList_Destroy(piece.images);
            if (piece.stretchBitmap)
                DeleteObject(piece.stretchBitmap);
            piece = {};
        }
    for (auto& [key, parts] : cache.maskParts) {
        for (BorderMaskPiece& piece : parts.pieces) {
            if (piece.region)
                DeleteObject(piece.region);
            piece = {};
        }
        if (parts.clipRegion)
            DeleteObject(parts.clipRegion);
        parts.clipRegion = nullptr;
    }
}

}  // namespace

ImagePartCache* newImagePartCache()
{
    auto cache = std::unique_ptr<ImagePartCache>(new (std::nothrow) ImagePartCache);
    if (!cache)
        return nullptr;
    ImagePartCache* made = cache.get();
    imagePartCacheList.push_back(std::move(cache));
    imagePartCacheRefs.insert(made);
    return made;
}

void freeImagePartCache(ImagePartCache* cache)
{
    if (!cache || !imagePartCacheRefs.contains(cache))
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

int sliceBorderImage(ImagePartCache*, const Image32&, int, const RECT*, const RECT*) { return 0; }

}  // namespace tavlin
