// Panel pages: adding, inserting and freeing them, and the per-page setters
// of alpha, cursor and background layers.
//
// Sections:
//   1. Image layers
//   2. Adding a page
//   3. Exported functions
#include "panel_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"

#include <new>
#include <vector>

namespace tavlin {

namespace {

// "Keep this value" in SetPanelExPageBackground.
constexpr int32_t KEEP = static_cast<int32_t>(0xF0000001u);

// ---- 1. Image layers ----------------------------------------------------------------

// Width and height 0 take the image's own.
void imageSizeOr(HANDLE image, int& width, int& height)
{
    // With both sizes given, the image is not asked for its own.
    if (width && height)
        return;
    int ownWidth = 0, ownHeight = 0;
    getImageSize(image, &ownWidth, &ownHeight);
    // Each side is filled in separately, without keeping proportions: width 0 and height 40 for a
    // 100 by 80 image give 100 by 40.
    if (!width)
        width = ownWidth;
    if (!height)
        height = ownHeight;
}

// A one-image list holding the image: an icon as it is, a bitmap with white
// transparent when asked (`whiteMask`, after `prepareBitmap`) or as it is.
HIMAGELIST makeLayerList(HANDLE image, int width, int height, bool whiteMask, bool opaqueCopyFirst)
{
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 0);
    if (!list)
        return nullptr;
    // Index -1 appends. The call fails for a handle that is not an icon, and that failure is what
    // sends a bitmap on to the steps below.
    if (ImageList_ReplaceIcon(list, -1, static_cast<HICON>(image)) >= 0)
        return list;
    if (!whiteMask) {
        ImageList_Add(list, static_cast<HBITMAP>(image), nullptr);
        return list;
    }
    // The image list copies the pixels it is given, so the blended copy can be deleted as soon as
    // it has been added. The caller's image is not deleted here.
    HANDLE converted = opaqueCopyFirst ? ImgBlend(image, 255.0f, 0.0f, 0.0f, 0, 0.0f, 0) : nullptr;
    ImageList_AddMasked(list, static_cast<HBITMAP>(converted ? converted : image), RGB(255, 255, 255));
    if (converted)
        DeleteObject(converted);
    return list;
}

// ---- 2. Adding a page -------------------------------------------------------------

struct PageImage {
    // Null makes a page without an image list; the flags are still taken over.
    HANDLE image = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t flags = 0;
};

// Makes the window first and the page object second, then puts the page into the panel's list
// under the lock and links window, page and tracking record to each other. Null means that nothing
// was added: a window made before the failure is destroyed again.
HWND addPage(PanelEx* panel, int32_t background, const PageImage* layer)
{
    if (!panel || !registerPanelExPageClass())
        return nullptr;
    const HWND panelWindow = panel->window;
    // Read before the new page can become the current one further down; it decides whether the
    // windows are shown at the end.
    const bool firstPage = !panel->currentPage;
    // Made without WS_VISIBLE, so a page added to a panel that already has a current one stays
    // hidden here.
    HWND window = CreateWindowExW(WS_EX_TRANSPARENT, panelExPageClassName, nullptr,
                                  WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, panel->width, panel->height,
                                  panelWindow, nullptr, panelModule(), nullptr);
    if (!window)
        return nullptr;
    // Anything may have run while the window was made: the panel must still be there.
    panel = panelOfWindow(panelWindow);
    // A panel that has gone and a failed allocation both end as null, so one branch cleans up the
    // window for both.
    auto* made = panel ? new (std::nothrow) PanelExPage : nullptr;
    if (!made) {
        DestroyWindow(window);
        return nullptr;
    }
    // Owns the page until it is moved into the list. The move hands over the pointer and not the
    // object, so `made` stays valid for the steps after it.
    std::unique_ptr<PanelExPage> page(made);
    page->window = window;
    page->panelWindow = panelWindow;
    page->panel = panel;
    page->background = background;
    page->secondBackground = -1;
    page->borderCache = newImagePartCache();
    page->creationWidth = panel->width;
    page->creationHeight = panel->height;
    page->alpha = 255;
    if (layer) {
        page->flags = layer->flags;
        if (layer->image) {
            // Copies, because the layer is const and zero sizes are filled in; the page then
            // stores the resolved size.
            int width = layer->width, height = layer->height;
            imageSizeOr(layer->image, width, height);
            // Without a list the page is made without image.
            if (HIMAGELIST list = makeLayerList(layer->image, width, height, layer->flags & PAGE_WHITE_TRANSPARENT,
                                                false)) {
                page->imageList = list;
                page->imageWidth = width;
                page->imageHeight = height;
                page->imageX = layer->x;
                page->imageY = layer->y;
            }
        }
    }
    {
        // The list and currentPage change under one lock, so another holder of it, such as
        // SetPanelExPageAlpha, does not see the one without the other.
        LockGuard guard(compositionLock);
        auto& pages = panel->pages;
        auto before = pages.end();
        // The new page takes the place of the matching one: inserting before B in A, B, C gives A,
        // new, B, C. Only pointers are compared, so if nothing matches, the page goes to the end.
        for (auto i = pages.begin(); i != pages.end(); ++i)
            if (i->get() == pageInsertBefore)
                before = i;
        pages.insert(before, std::move(page));
        registerPage(made);
        if (!panel->currentPage)
            panel->currentPage = made;
    }
    SetPropW(window, MAKEINTATOM(atomOf(PropertyAtom::PanelExPage)), made);
    // The link goes both ways: the record finds the page and the page finds its record.
    if (TrackWin* record = trackRecordOf(window)) {
        record->ownPage = made;
        made->trackingRecord = record;
    }
    // A page without a layer has no flags to opt out with, so it becomes the current container.
    if (!layer || !(layer->flags & PAGE_NOT_CONTAINER))
        setCurrentContainer(window);
    // Comes last, so that messages sent by showing the windows meet a page that is already listed
    // and linked.
    if (firstPage) {
        ShowWindow(window, SW_SHOW);
        ShowWindow(panelWindow, SW_SHOW);
    }
    return window;
}

// Turns a position into a page and hands it to addPage through pageInsertBefore. Position -1
// appends instead, and a position that findPage cannot resolve adds nothing.
HWND insertPage(INT_PTR panelReference, INT_PTR position, int32_t background, const PageImage* layer)
{
    PanelEx* panel = panelOf(panelReference);
    if (!panel)
        return nullptr;
    if (position == -1)
        return addPage(panel, background, layer);
    PanelExPage* before = findPage(panel, position);
    if (!before)
        return nullptr;
    pageInsertBefore = before;
    HWND window = addPage(panel, background, layer);
    // Cleared again, or later appends would still be placed before this page.
    pageInsertBefore = nullptr;
    return window;
}

}  // namespace

// A positive value is a cursor handle and 0 means the arrow; a negative value leaves the cursor as
// it is.
void applyPageCursor(const PanelExPage* page)
{
    if (page->cursor > 0)
        SetCursor(reinterpret_cast<HCURSOR>(page->cursor));
    else if (page->cursor == 0)
        SetCursor(arrowCursor);
}

}  // namespace tavlin

using namespace tavlin;

// ---- 3. Exported functions ----------------------------------------------------------

extern "C" {

HWND TAVLIN_API AddPanelExPage(INT_PTR panelReference, int background)
try {
    ensureLibraryInitialized();
    // The panel needs no check here, since addPage answers null for a null panel.
    return addPage(panelOf(panelReference), background, nullptr);
} TAVLIN_EXPORT_GUARD(nullptr)

HWND TAVLIN_API AddPanelExImagePage(INT_PTR panelReference, int background, HANDLE image, int x, int y, int width,
                                    int height, int flags)
try {
    ensureLibraryInitialized();
    const PageImage layer{image, x, y, width, height, static_cast<uint32_t>(flags)};
    return addPage(panelOf(panelReference), background, &layer);
} TAVLIN_EXPORT_GUARD(nullptr)

HWND TAVLIN_API InsertPanelExPage(INT_PTR panelReference, INT_PTR position, int background)
try {
    ensureLibraryInitialized();
    return insertPage(panelReference, position, background, nullptr);
} TAVLIN_EXPORT_GUARD(nullptr)

HWND TAVLIN_API InsertPanelExImagePage(INT_PTR panelReference, INT_PTR position, int background, HANDLE image, int x,
                                       int y, int width, int height, int flags)
try {
    ensureLibraryInitialized();
    const PageImage layer{image, x, y, width, height, static_cast<uint32_t>(flags)};
    return insertPage(panelReference, position, background, &layer);
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API FreePanelExPage(INT_PTR panelReference, int position)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    if (!panel)
        return 0;
    if (position == -1) {
        std::vector<HWND> windows;
        {
            // Clears the current page and copies the window handles under the lock, which is
            // released before the first window is destroyed.
            LockGuard guard(compositionLock);
            panel->currentPage = nullptr;
            for (const auto& page : panel->pages)
                windows.push_back(page->window);
        }
        // Each destroyed page leaves the list: walk the copy.
        for (HWND window : windows)
            if (IsWindow(window))
                DestroyWindow(window);
        return 1;
    }
    // Here the position is a plain index: with three pages, 0 to 2 are accepted, and negative
    // values other than -1 give 0.
    if (position < 0 || static_cast<size_t>(position) >= panel->pages.size())
        return 0;
    DestroyWindow(panel->pages[static_cast<size_t>(position)]->window);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

// Animation callbacks may call this from the animation and render threads.
int TAVLIN_API SetPanelExPageAlpha(INT_PTR panelReference, INT_PTR page, int alpha, int noRedraw)
try {
    ensureLibraryInitialized();
    const HWND panelWindow = resolveControlWindow(panelReference);
    bool refresh = false;
    {
        LockGuard guard(compositionLock);
        // Looked up again inside the lock, so that finding the page and writing to it form one
        // step for other holders of the lock.
        PanelEx* panel = panelOfWindow(panelWindow);
        PanelExPage* target = findPage(panel, page);
        if (!target)
            return 0;
        // Only the low 16 bits are kept and nothing is limited to 255: 256 stays 256, and -1
        // becomes 65535.
        target->alpha = static_cast<uint16_t>(alpha & 0xFFFF);
        // Only the low byte of noRedraw counts, so 0x100 still redraws. The redraw itself waits
        // until the lock is released.
        refresh = (noRedraw & 0xFF) == 0 && panel->currentPage == target;
    }
    if (refresh)
        refreshPanelWindow(panelWindow, nullptr, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API SetPanelExPageCursor(INT_PTR panelReference, INT_PTR page, INT_PTR cursor)
try {
    ensureLibraryInitialized();
    PanelExPage* target = findPage(panelOf(panelReference), page);
    if (!target)
        return 0;
    // Numbers in this range are system cursor identifiers and are replaced by the loaded handle,
    // which is also what the caller gets back.
    if (cursor >= 32512 && cursor <= 32651)
        cursor = reinterpret_cast<INT_PTR>(LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor)));
    target->cursor = cursor;
    // Takes effect at once only if the pointer is over the page's own window; over a child window
    // nothing changes yet.
    POINT pointer{};
    if (GetCursorPos(&pointer) && WindowFromPoint(pointer) == target->window)
        applyPageCursor(target);
    return cursor;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetPanelExPageBackground(INT_PTR panelReference, INT_PTR page, int background, HANDLE image, int x,
                                        int y, int width, int height, int flags, int noRedraw)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    PanelExPage* target = findPage(panel, page);
    if (!target)
        return 0;
    // KEEP is tested first because its own bits would otherwise be read as flags. A call that
    // keeps the flags therefore works on the first layer.
    const bool second = flags != KEEP && (flags & PAGE_SECOND_LAYER);
    int32_t& layerBackground = second ? target->secondBackground : target->background;
    HIMAGELIST& layerList = second ? target->secondImageList : target->imageList;
    int32_t& layerX = second ? target->secondX : target->imageX;
    int32_t& layerY = second ? target->secondY : target->imageY;
    int32_t& layerWidth = second ? target->secondWidth : target->imageWidth;
    int32_t& layerHeight = second ? target->secondHeight : target->imageHeight;
    uint32_t& layerFlags = second ? target->secondFlags : target->flags;

    if (background != KEEP)
        layerBackground = background;
    if (x != KEEP)
        layerX = x;
    if (y != KEEP)
        layerY = y;
    if (flags != KEEP)
        layerFlags = static_cast<uint32_t>(flags);
    // KEEP is negative, so widening it to a 64-bit handle extends the sign; the caller's value
    // must match that widened form.
    const HANDLE keepImage = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(KEEP));
    // A null image takes neither branch, so the list and the size stay as they are and width and
    // height are ignored.
    if (image && image != keepImage) {
        // For a new image, KEEP means the image's own size and not the layer's previous one.
        int w = width == KEEP ? 0 : width, h = height == KEEP ? 0 : height;
        imageSizeOr(image, w, h);
        // The old list goes first; a list that cannot be made leaves none.
        if (layerList)
            ImageList_Destroy(layerList);
        const bool whiteMask = flags != KEEP && (flags & PAGE_WHITE_TRANSPARENT);
        layerList = makeLayerList(image, w, h, whiteMask, true);
        layerWidth = w;
        layerHeight = h;
    } else if (image == keepImage && (width != 0 || height != 0)) {
        // With the image kept, 0 and 0 change nothing. Otherwise both values are stored as given,
        // except KEEP: KEEP and 50 on a 100 by 80 layer give 100 by 50.
        layerWidth = width == KEEP ? layerWidth : width;
        layerHeight = height == KEEP ? layerHeight : height;
    }
    // Done even when no redraw is wanted, so that the next drawing does not use the old
    // background.
    target->backgroundCache.invalidate();
    if ((noRedraw & 0xFF) == 0 && panel->currentPage == target)
        refreshPanelWindow(panel->window, nullptr, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
