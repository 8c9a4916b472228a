// SetPanelExPageBorder: a page's border image and mask, cut into the page's
// image part cache and drawn by the page renderer.
#include "panel_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"

using namespace tavlin;

extern "C" int TAVLIN_API SetPanelExPageBorder(INT_PTR panelReference, INT_PTR page, HBITMAP image, INT_PTR mask,
                                                const RECT* slice, const int* stretch, int noRedraw)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    PanelExPage* target = findPage(panel, page);
    if (!target)
        return 0;
    // A failed cut keeps what the page had: the page was found, so the answer is 1.
    sliceBorderImage(target->borderCache, image, mask, slice, reinterpret_cast<const int32_t*>(stretch));
    if ((noRedraw & 0xFF) == 0 && panel->currentPage == target)
        refreshPanelWindow(panel->window, nullptr, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)
