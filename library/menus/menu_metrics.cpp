// Sizes of owner-drawn menu items and whole popups, in menuFont. Nothing is
// cached: each measurement uses a memory DC of its own.
#include "menus_internal.h"

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "core/graphics_internal.h"
#include "menu_item_text.h"

#include <algorithm>
#include <cstdlib>

namespace tavlin {

namespace {

// A memory DC with menuFont selected, restored and deleted with the object.
class MenuFontDC {
public:
    // With no DC, nothing is selected and handle() stays null, so callers must test for it or
    // accept zero sizes.
    MenuFontDC() : dc(CreateCompatibleDC(nullptr))
    {
        if (dc && menuFont)
            previous = SelectObject(dc, menuFont);
    }
    ~MenuFontDC()
    {
        if (!dc)
            return;
        // The DC's own font goes back first, since GDI will not delete a font while a DC still has
        // it selected.
        if (previous)
            SelectObject(dc, previous);
        DeleteDC(dc);
    }
    // A copy would delete the same DC twice.
    MenuFontDC(const MenuFontDC&) = delete;
    MenuFontDC& operator=(const MenuFontDC&) = delete;
    HDC handle() const { return dc; }

private:
    HDC dc;
    HGDIOBJ previous = nullptr;
};

SIZE measureMarkup(HDC dc, const std::wstring& text)
{
    // The box stays empty for a null DC or empty text, which gives 0 by 0.
    RECT box{};
    if (dc && !text.empty())
        drawMarkupText(dc, text.c_str(), &box, menuFont, MARKUP_MEASURE, nullptr);
    return {box.right - box.left, box.bottom - box.top};
}

// The style of the menu that holds the item, 0 when no record has its handle.
int styleOfHandle(HMENU menu)
{
    const MenuExMenu* record = menuRecordOfHandle(menu);
    return record ? record->style : 0;
}

}  // namespace

// The integer division takes off 2 more at each multiple of 5: 10 points give 20 - 4 - 6 = 10, 14
// give 18, and 15 give 30 - 6 - 6 = 18 again.
int menuGlyphSize(int points)
{
    if (points < 10)
        return 8;
    return 2 * points - 2 * (points / 5) - 6;
}

// Gives 0 when the font is missing or unreadable, which menuGlyphSize turns into its minimum of 8.
int menuFontPoints()
{
    LOGFONTW font{};
    if (!menuFont || GetObjectW(menuFont, sizeof font, &font) != sizeof font)
        return 0;
    int dpi = getScreenDpi(0);
    if (dpi <= 0)
        dpi = 96;  // no DC could be made: the usual screen
    // lfHeight is negative when it means character height, so the sign is dropped: -12 at 96 dpi
    // gives 12 * 72 / 96 = 9 points.
    return MulDiv(std::abs(font.lfHeight), 72, dpi);
}

int measureMenuItemWidth(const MenuExItem& item)
{
    int textWidth = 0;
    {
        MenuFontDC dc;
        // Measured as drawn: the label with its "$$" collapsed, then the shortcut.
        const MenuItemText parts = splitMenuItemText(item.text);
        textWidth = measureMarkup(dc.handle(), parts.label).cx + measureMarkup(dc.handle(), parts.shortcut).cx;
    }
    const int points = menuFontPoints();
    int glyph = menuGlyphSize(points);
    // Up to 9 points, and also for an unknown size of 0, the glyph takes 8 - 2 = 6.
    if (points <= 9)
        glyph -= 2;
    return textWidth + 2 * item.imageWidth + glyph + GetSystemMetrics(SM_CXMENUCHECK);
}

int measureMenuItemHeight(HDC dc, const MenuExItem& item)
{
    const HGDIOBJ previous = menuFont ? SelectObject(dc, menuFont) : nullptr;
    int height = 0;
    // Tested before the text, because scroll items and the spacer have empty text too and would
    // otherwise measure as separators.
    if (item.value < 0) {
        height = item.value == -3 ? spacerHeight : scrollItemHeight;
    } else if (item.text.empty()) {
        height = styleOfHandle(item.menuHandle) >= 5 ? 2 : 7;
    } else {
        const SIZE text = measureMarkup(dc, item.text);
        // The taller of text and image decides: text of 15 beside an image of 16 gives max(19, 20)
        // + 3 = 23.
        height = std::max(static_cast<int>(text.cy) + 4, item.imageHeight + 4) + 3;
    }
    if (previous)
        SelectObject(dc, previous);
    return height;
}

// Adds up the owner-drawn items that have a record, plus a style-dependent allowance that remains
// even when the menu is empty or no DC could be made.
int measurePopupMenuHeight(HMENU menu)
{
    const int count = GetMenuItemCount(menu);
    int height = 0;
    MenuFontDC dc;
    // Held through the loop so that no other thread taking the lock changes the records being
    // measured.
    LockGuard guard(menuLock);
    for (int position = 0; dc.handle() && position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) || !(info.fType & MFT_OWNERDRAW))
            continue;
        if (const MenuExItem* item = menuItemOfData(info.dwItemData))
            height += measureMenuItemHeight(dc.handle(), *item);
    }
    const int style = styleOfHandle(menu);
    return height + (style < 5 ? 6 : style == 5 ? 5 : 3);
}

}  // namespace tavlin

using namespace tavlin;

// Prefers the system's own rectangle of the first item, and estimates from the widest owner-drawn
// item only when that rectangle is unavailable or has no width.
extern "C" int TAVLIN_API CalcMenuItemWidth(HMENU menu)
try {
    RECT first{};
    if (GetMenuItemRect(nullptr, menu, 0, &first) && first.right > first.left)
        return first.right - first.left + 6;
    const int count = GetMenuItemCount(menu);
    // GetMenuItemCount gives -1 for an invalid menu, which ends here like an empty one.
    if (count <= 0)
        return 0;
    const int style = styleOfHandle(menu);
    const int correction = style == 6 ? -2 : style == UISTYLE_OFFICE2007 ? 1 : 0;
    int widest = 0;
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) || !(info.fType & MFT_OWNERDRAW))
            continue;
        const MenuExItem* item = menuItemOfData(info.dwItemData);
        if (!item)
            continue;
        widest = std::max(widest, measureMenuItemWidth(*item) + GetSystemMetrics(SM_CXMENUSIZE) + correction);
    }
    return widest;
} TAVLIN_EXPORT_GUARD(0)
