// UI-style backgrounds: the Office-style strips of menu bars, menus,
// toolbars and their buttons, drawn from the UI colour tables and cached per
// slot, and the wide rebar background image of each Office style.
//
// Sections: strips, drawing a slot, drawUiStyleBackground, rebar backgrounds,
// freeUiColourCaches.
#include "render_internal.h"

#include "core/core_internal.h"
#include "core/gdiplus_table.h"
#include "menus/menus_internal.h"
#include "skin/skin_internal.h"

#include <algorithm>

namespace tavlin {

namespace {

// ---- Strips -------------------------------------------------------------------------

void deleteStrip(HDC& dc, HBITMAP& bitmap)
{
    if (dc)
        DeleteDC(dc);  // releases the bitmap selected in it
    // DeleteObject fails on a bitmap that is still selected in a DC, so the DC has to go first; in
    // the other order the bitmap would leak.
    if (bitmap)
        DeleteObject(bitmap);
    // Both parameters refer to the owner's own fields. Nulling them makes a second call do nothing
    // and lets drawUiStyleBackground see that the strip is gone.
    dc = nullptr;
    bitmap = nullptr;
}

// A new strip of w x h compatible with the target; false when GDI refuses one.
bool makeStrip(HDC target, int width, int height, HDC& dc, HBITMAP& bitmap)
{
    // The old strip is released before the new one is tried, so after a failure the caller holds
    // null handles and must zero the sizes it recorded.
    deleteStrip(dc, bitmap);
    dc = CreateCompatibleDC(target);
    // The bitmap is matched to the target, not to the new memory DC: a fresh memory DC holds a
    // monochrome 1 x 1 bitmap, and a bitmap compatible with it would be monochrome too.
    bitmap = dc ? CreateCompatibleBitmap(target, width, height) : nullptr;
    if (!dc || !bitmap) {
        deleteStrip(dc, bitmap);
        return false;
    }
    SelectObject(dc, bitmap);
    return true;
}

// Decides whether the slot's one strip can be reused. The copy starts at the strip's top left
// corner, so a larger strip is cropped: under UIBG_SAMEHEIGHT a 200 x 22 strip serves 150 x 22
// with its vertical gradient whole, while with flags 0 a 200 x 30 strip also serves it, showing
// just the upper 22 rows of the gradient.
bool stripFits(int flags, int stripWidth, int stripHeight, int width, int height)
{
    switch (flags) {
    case 0:
        return stripWidth >= width && stripHeight >= height;
    case UIBG_SAMEWIDTH:
        return stripWidth == width && stripHeight >= height;
    case UIBG_SAMEHEIGHT:
        return stripHeight == height && stripWidth >= width;
    case UIBG_SAMESIZE:
        return stripWidth == width && stripHeight == height;
    default:
        return true;  // any existing strip serves an unknown flag
    }
}

// ---- Drawing a slot ---------------------------------------------------------------------

class SlotPainter {
public:
    explicit SlotPainter(HDC dc)
    {
        // When GDI+ can't start, a function is absent or the graphics object is refused, graphics
        // stays null and the fill methods return without drawing.
        if (initGdiPlus() && gdiplus.GdipCreateFromHDC && gdiplus.GdipCreateLineBrushI &&
            gdiplus.GdipCreateSolidFill && gdiplus.GdipFillRectangleI && gdiplus.GdipDeleteBrush &&
            gdiplus.GdipDeleteGraphics && gdiplus.GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok)
            graphics = nullptr;
    }
    ~SlotPainter()
    {
        if (graphics)
            gdiplus.GdipDeleteGraphics(graphics);
    }
    // A copy would hold the same graphics object and delete it a second time.
    SlotPainter(const SlotPainter&) = delete;
    SlotPainter& operator=(const SlotPainter&) = delete;

    void fillSolid(int x, int y, int width, int height, uint32_t colour)
    {
        // Callers rely on empty boxes being skipped: for a strip two pixels high, the lower
        // gradient of slot 33 gets height 2 / 2 - 1 = 0.
        if (!graphics || width <= 0 || height <= 0)
            return;
        Gdiplus::GpSolidFill* brush = nullptr;
        if (gdiplus.GdipCreateSolidFill(colour, &brush) != Gdiplus::Ok || !brush)
            return;
        gdiplus.GdipFillRectangleI(graphics, brush, x, y, width, height);
        gdiplus.GdipDeleteBrush(brush);
    }

    // A linear gradient between two points; when they coincide (a strip one
    // pixel high, say) GDI+ refuses the brush, so the box is filled solid.
    void fillGradient(int x, int y, int width, int height, POINT from, POINT to, uint32_t fromColour,
                      uint32_t toColour)
    {
        if (!graphics || width <= 0 || height <= 0)
            return;
        if (from.x == to.x && from.y == to.y) {
            fillSolid(x, y, width, height, fromColour);
            return;
        }
        const Gdiplus::Point start(from.x, from.y), end(to.x, to.y);
        Gdiplus::GpLineGradient* brush = nullptr;
        if (gdiplus.GdipCreateLineBrushI(&start, &end, fromColour, toColour, Gdiplus::WrapModeTileFlipX, &brush) !=
                Gdiplus::Ok ||
            !brush)
            return;
        gdiplus.GdipFillRectangleI(graphics, brush, x, y, width, height);
        gdiplus.GdipDeleteBrush(brush);
    }

private:
    Gdiplus::GpGraphics* graphics = nullptr;
};

// The style whose check-box brushes are used: the current menu's, or the
// table's own when no menu is current.
int checkBoxStyle(int tableStyle)
{
    const MenuExMenu* current = currentMenuRecord();
    return current ? current->style : tableStyle;
}

void drawSlot(HDC dc, int style, int slot, int w, int h)
{
    // The last argument of getOfficeUiColour selects the form of the result: 1 is used here as a
    // GDI+ colour, 0 below as a brush handle, and 2 in renderRebarImage as a GDI-order colour.
    const auto colour = [&](int which) { return static_cast<uint32_t>(getOfficeUiColour(style, which, 1)); };
    const auto vertical = [&](int first) {
        // The painter ends with this call, so its GDI+ graphics is deleted before
        // drawUiStyleBackground reads the strip with BitBlt.
        SlotPainter painter(dc);
        painter.fillGradient(0, 0, w, h, {0, 0}, {0, h - 1}, colour(first), colour(first + 1));
    };
    switch (slot) {
    case 6:
    case 10:
    case 44:
    case 52:
        vertical(slot);
        break;
    case 13: {
        SlotPainter painter(dc);
        // Two horizontal gradients meet in the middle. With w = 11 the first covers columns 0 to 4
        // and the second 5 to 10. With w = 10 the second is still 6 wide, and the strip's edge
        // clips its last column. With w = 1 the first is empty and the second becomes a solid
        // fill.
        painter.fillGradient(0, 0, w / 2, h, {0, 0}, {w / 2 - 1, 0}, colour(21), colour(22));
        painter.fillGradient(w / 2, 0, w / 2 + 1, h, {w / 2, 0}, {w - 1, 0}, colour(23), colour(24));
        break;
    }
    case 33: {
        SlotPainter painter(dc);
        // With h = 22 the upper gradient covers rows 0 to 11 and the lower one rows 12 to 21. The
        // solid line then overpaints row 21, so it must be drawn last; that is why the lower
        // gradient already ends at h - 2.
        painter.fillGradient(0, 0, w, h / 2 + 1, {0, 0}, {0, h / 2}, colour(33), colour(34));
        painter.fillGradient(0, h / 2 + 1, w, h / 2 - 1, {0, h / 2 + 1}, {0, h - 2}, colour(35), colour(36));
        painter.fillSolid(0, h - 1, w, 1, colour(41));
        break;
    }
    case 15:
    case 17: {
        const int brushStyle = checkBoxStyle(style);
        const RECT frame = {0, 0, w, h}, inside = {1, 1, w - 1, h - 1};
        // The frame is one pixel thick and uses the slot's own brush; the inside uses the slot
        // before it, so 15 is filled with 14 and 17 with 16. The brushes are borrowed and not
        // deleted here.
        FrameRect(dc, &frame, reinterpret_cast<HBRUSH>(getOfficeUiColour(brushStyle, slot, 0)));
        FillRect(dc, &inside, reinterpret_cast<HBRUSH>(getOfficeUiColour(brushStyle, slot - 1, 0)));
        break;
    }
    default:
        break;  // no drawing: the fresh strip is copied as it is
    }
}

}  // namespace

// ---- drawUiStyleBackground ---------------------------------------------------------------

int drawUiStyleBackground(HDC dc, int style, int slot, const RECT* rect, int flags)
{
    // Each path of this function returns 0, so the result doesn't tell a caller whether anything
    // was drawn.
    if (!dc || !rect)
        return 0;
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // An empty rectangle draws nothing and leaves the cache as it is.
    if (w <= 0 || h <= 0)
        return 0;
    const bool useBlitCache = (flags & UIBG_BLITCACHE) != 0;
    // The cache bit must be removed before the size flags are compared, since stripFits and the
    // search below test them for equality.
    flags &= ~UIBG_BLITCACHE;
    int lookupStyle;
    const wchar_t* styleName;
    // Style 6 and UISTYLE_OFFICE2003 share one colour table and therefore one set of cached
    // strips.
    if (style == 6 || style == UISTYLE_OFFICE2003) {
        lookupStyle = 6;
        styleName = L"#UISTYLE_OFFICE2003";
    } else if (style == UISTYLE_OFFICE2007) {
        lookupStyle = UISTYLE_OFFICE2007;
        styleName = L"#UISTYLE_OFFICE2007";
    } else {
        return 0;
    }
    if (slot < 0 || slot >= UI_COLOUR_SLOTS)
        return 0;
    UiColourSlot& entry = uiColourTable(lookupStyle)[slot];

    HDC source = nullptr;
    bool fresh = false;
    if (!useBlitCache) {
        // The slot keeps a single strip here, so alternating sizes replace each other: with flags
        // 0, asking for 80 x 30 discards a 100 x 22 strip, and the next 100 x 22 request draws it
        // anew. The blit cache keeps separate entries for such sizes.
        if (!entry.stripDC || !stripFits(flags, entry.stripWidth, entry.stripHeight, w, h)) {
            if (!makeStrip(dc, w, h, entry.stripDC, entry.stripBitmap)) {
                entry.stripWidth = entry.stripHeight = 0;
                return 0;
            }
            entry.stripWidth = w;
            entry.stripHeight = h;
            fresh = true;
        }
        source = entry.stripDC;
    } else {
        // With a size flag the entry of that width (or height) is taken and
        // remade when it is too low (or narrow); else only an exact size fits.
        BlitCacheEntry* found = nullptr;
        bool remake = false;
        // With UIBG_SAMEWIDTH, a cached 120 x 20 entry is remade for 120 x 30 but reused for 120 x
        // 15. Entries whose sizes were zeroed can't match, because w and h are at least 1, so a
        // null DC is not picked up here.
        for (BlitCacheEntry& cached : entry.blitCache) {
            if (flags == UIBG_SAMEWIDTH ? cached.width == w
                : flags == UIBG_SAMEHEIGHT ? cached.height == h
                                           : cached.width == w && cached.height == h) {
                found = &cached;
                remake = cached.width < w || cached.height < h;
                break;
            }
        }
        if (!found) {
            // Adding an entry may move the others, so the pointer is taken from the new one after
            // the search has ended; nothing is added again before its last use.
            found = &entry.blitCache.emplace_back(BlitCacheEntry{nullptr, nullptr, 0, 0});
            remake = true;
        }
        if (remake) {
            if (!makeStrip(dc, w, h, found->dc, found->bitmap)) {
                found->width = found->height = 0;
                return 0;
            }
            found->width = w;
            found->height = h;
            fresh = true;
        }
        source = found->dc;
    }

    // Colours are read only when a strip is made. After a colour change the strips keep the old
    // look until freeUiColourCaches drops them.
    if (fresh) {
        drawSlot(source, lookupStyle, slot, w, h);
        debugLog(std::wstring(L"Created new ") + styleName + L" blitCache: " + std::to_wstring(slot) + L" Width: " +
                 std::to_wstring(w) + L" Height: " + std::to_wstring(h));
    }
    BitBlt(dc, rect->left, rect->top, w, h, source, 0, 0, SRCCOPY);
    return 0;
}

// ---- Rebar backgrounds --------------------------------------------------------------------

namespace {

BOOL CALLBACK measureMonitor(HMONITOR, HDC, LPRECT bounds, LPARAM widest)
{
    int& width = *reinterpret_cast<int*>(widest);
    // Bounds are desktop coordinates, so the width is a difference: a monitor from 1920 to 4480
    // counts as 2560. Returning TRUE keeps the enumeration going.
    width = std::max(width, static_cast<int>(bounds->right - bounds->left));
    return TRUE;
}

uint32_t opaqueFromGdi(uint32_t colour)
{
    // Swaps red and blue and sets full alpha: 0x00D68759 becomes 0xFF5987D6.
    return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The back colour blends into the front one over the left half; the right
// half is the front colour.
Image32 renderRebarImage(int width, int height, uint32_t back, uint32_t front)
{
    Image32 image(width, height);
    if (!image.valid())
        return image;
    const int half = width / 2;
    // The image varies only from left to right, so one row is computed and copied to each line.
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        if (x >= half || half == 0) {
            row[static_cast<size_t>(x)] = opaqueFromGdi(front);
            continue;
        }
        uint32_t blended = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int from = static_cast<int>((back >> shift) & 0xFF), to = static_cast<int>((front >> shift) & 0xFF);
            // Signed arithmetic lets a channel fall as well as rise: from 200 to 100 with half =
            // 50, x = 25 gives 200 - 50 = 150. Multiplying before dividing keeps the steps fine,
            // and the result stays between the two channel values, so it can't spill into its
            // neighbour.
            blended |= static_cast<uint32_t>(from + (to - from) * x / half) << shift;
        }
        row[static_cast<size_t>(x)] = opaqueFromGdi(blended);
    }
    for (int y = 0; y < height; ++y)
        std::copy(row.begin(), row.end(), &image.at(0, y));
    return image;
}

}  // namespace

int renderRebarBackgrounds(uint8_t force)
{
    if (rebarList.empty())
        return 0;
    int widest = GetSystemMetrics(SM_CXSCREEN);
    EnumDisplayMonitors(nullptr, nullptr, measureMonitor, reinterpret_cast<LPARAM>(&widest));
    // This width only grows, so removing a wide monitor doesn't cause a new rendering.
    widestDesktopWidth = std::max(widestDesktopWidth, widest);
    const int width = widestDesktopWidth + 4, height = 256;

    struct StyleBackground {
        int style, lookupStyle;
        RebarBackground* background;
        const wchar_t* message;
    };
    const StyleBackground styles[] = {
        {UISTYLE_OFFICE2003, 6, &office2003RebarBackground, L"Office2003 background needs rendering!"},
        {UISTYLE_OFFICE2007, UISTYLE_OFFICE2007, &office2007RebarBackground, L"Office2007 background needs rendering!"},
    };
    for (const StyleBackground& entry : styles) {
        RebarBackground& background = *entry.background;
        const bool exists = background.image.valid();
        // Forcing redraws only an image that already exists; a first image is made only when
        // wanted is set. An image made for a 1920 desktop is 1924 wide and is remade once a 2560
        // monitor raises the need to 2564.
        const bool needed = (force == 1 && exists) || background.wanted ||
                            (exists && (background.image.width() < width || background.image.height() < height));
        if (!needed)
            continue;
        debugLog(entry.message);
        Image32 image = renderRebarImage(width, height,
                                         static_cast<uint32_t>(getOfficeUiColour(entry.lookupStyle, 31, 2)),
                                         static_cast<uint32_t>(getOfficeUiColour(entry.lookupStyle, 32, 2)));
        // On failure the old image stays in use and wanted stays set, so a later call tries again.
        if (!image.valid())
            continue;
        // Moving the old image into a local keeps its handle valid while replaceRebarBackground
        // swaps it for the new one.
        Image32 old = std::move(background.image);
        background.image = std::move(image);
        background.wanted = false;
        replaceRebarBackground(old.valid() ? old.handle() : nullptr, background.image.handle(), entry.style);
        // The old image is freed here, once no band uses it.
    }
    return 0;
}

// ---- freeUiColourCaches ---------------------------------------------------------------------

int freeUiColourCaches()
{
    for (UiColourSlot* table : {office2003Colours, office2007Colours})
        for (int slot = 0; slot < UI_COLOUR_SLOTS; ++slot) {
            // Only the drawn strips go; the slot's colours are kept. Zeroed sizes make the next
            // drawUiStyleBackground call build a strip again.
            UiColourSlot& entry = table[slot];
            if (entry.stripDC) {
                deleteStrip(entry.stripDC, entry.stripBitmap);
                entry.stripWidth = entry.stripHeight = 0;
            }
            for (BlitCacheEntry& cached : entry.blitCache)
                if (cached.dc) {
                    deleteStrip(cached.dc, cached.bitmap);
                    cached.width = cached.height = 0;
                }
        }
    return 0;
}

}  // namespace tavlin
