// The per-page image part cache: the pieces cut from a page's border image.
// Only the record exists so far; cutting comes with page borders.
#include "image_internal.h"

#include <new>

namespace tavlin {

struct ImagePartCache {
    int unused = 0;
};

ImagePartCache* newImagePartCache() { return new (std::nothrow) ImagePartCache; }

void freeImagePartCache(ImagePartCache* cache) { delete cache; }

int sliceBorderImage(ImagePartCache*, const Image32&, int, const RECT*, const RECT*) { return 0; }

}  // namespace tavlin
