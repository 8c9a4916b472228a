// Menu-bar titles: the buttons of a menu bar drawn in their menu's style,
// normal, hot or open. An open title of the Whidbey and Office styles is
// joined to its popup: the edge over the popup is erased and the popup's
// shadow goes on beside the title.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"
#include "tavlin.h"

#include <uxtheme.h>
#include <vssym32.h>

namespace tavlin {

namespace {

struct Title {
    HDC dc = nullptr;
    RECT rect{};
    int style = 0;
    int textWidth = 0;
    bool inactive = false;
    bool open = false;
};

bool hasTitleLook(int style) { return (style >= 0 && style <= 6) || style == UISTYLE_OFFICE2007; }

HBRUSH whidbeyBrush(int slot) { return reinterpret_cast<HBRUSH>(getWhidbeyUiColour(UISTYLE_WHIDBEY, slot)); }
COLORREF whidbeyColour(int slot) { return static_cast<COLORREF>(getWhidbeyUiColour(UISTYLE_WHIDBEY, slot)); }
HBRUSH officeBrush(int style, int slot) { return reinterpret_cast<HBRUSH>(getOfficeUiColour(style, slot, 0)); }
COLORREF officeColour(int style, int slot) { return static_cast<COLORREF>(getOfficeUiColour(style, slot, 2)); }

void fillWith(HDC dc, const RECT& box, HBRUSH brush)
{
    if (brush)
        FillRect(dc, &box, brush);
}

void frameWith(HDC dc, const RECT& box, HBRUSH brush)
{
    if (brush)
        FrameRect(dc, &box, brush);
}

// The part of the title's bottom edge (top edge when the popup opens upward)
// that lies over the popup, erased with the popup's own colour.
void eraseJoiningLine(const Title& title, HBRUSH brush)
{
    const RECT& r = title.rect;
    int from = r.left + 1, to = r.right - 1;
    if (titleScreenLeft < popupScreenLeft) {
        from = r.left + (popupScreenLeft - titleScreenLeft);
        to = r.left + titleWidth - 1;
    } else if (popupScreenLeft + openPopupWidth < titleScreenLeft + titleWidth) {
        to = r.left + popupScreenLeft + openPopupWidth - titleScreenLeft;
    }
    const int y = popupOpensUpward == -1 ? r.top : r.bottom - 1;
    fillWith(title.dc, {from, y, to, y + 1}, brush);
}

// The text colour of a title that is not hot; the rectangle is adjusted.
COLORREF normalTitle(Title& title)
{
    RECT& r = title.rect;
    switch (title.style) {
    case 0:
    case 1:
        r.right = r.left + title.textWidth;
        return GetSysColor(title.inactive ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    case 2:
    case 3:
    case 4:
        r.right = r.left + title.textWidth;
        return GetSysColor(COLOR_MENUTEXT);
    case UISTYLE_WHIDBEY:
        r.right -= 4;
        return whidbeyColour(title.inactive ? 3 : 0);
    default:
        return officeColour(title.style, title.inactive ? 3 : 0);
    }
}

// The pressed look of the classic styles: a sunken box whose text moves
// one pixel right and down.
void shiftTextPressed(Title& title, int originalLeft)
{
    RECT& r = title.rect;
    r.top += 1;
    r.left += 1;
    r.right = originalLeft + title.textWidth + 1;
    r.bottom += 2;
}

COLORREF classicHotTitle(Title& title, UINT edge)
{
    RECT& r = title.rect;
    const int left = r.left;
    r.bottom -= 1;
    fillWith(title.dc, r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(title.dc, &r, edge, BF_RECT);
    if (title.open) {
        shiftTextPressed(title, left);
    } else {
        r.right = left + title.textWidth;
        r.bottom += 1;
    }
    return GetSysColor(COLOR_MENUTEXT);
}

// The text colour of a hot or open title, its background drawn.
COLORREF hotTitle(Title& title, HWND bar, const RECT& item)
{
    RECT& r = title.rect;
    HDC dc = title.dc;
    switch (title.style) {
    case 0:
        if (themesActive) {
            if (uxTheme.DrawThemeBackground && toolbarTheme)
                uxTheme.DrawThemeBackground(toolbarTheme, dc, TP_BUTTON, title.open ? TS_PRESSED : TS_HOT, &r, nullptr);
            r.right = r.left + title.textWidth;
            return GetSysColor(COLOR_MENUTEXT);
        }
        return classicHotTitle(title, title.open ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
    case 1:
        r.bottom -= 1;
        fillWith(dc, r, GetSysColorBrush(COLOR_HIGHLIGHT));
        r.right = r.left + title.textWidth;
        r.bottom += 1;
        return GetSysColor(COLOR_HIGHLIGHTTEXT);
    case 2:
        return classicHotTitle(title, title.open ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
    case 3:
    case 4: {
        const int left = r.left;
        r.bottom -= 1;
        const bool sunken = title.style == 4 && title.open;
        DrawEdge(dc, &r, sunken ? EDGE_SUNKEN : EDGE_ETCHED, BF_RECT);
        if (sunken) {
            shiftTextPressed(title, left);
        } else {
            r.right = left + title.textWidth;
            r.bottom += 1;
        }
        return GetSysColor(COLOR_MENUTEXT);
    }
    case UISTYLE_WHIDBEY: {
        r.bottom -= 1;
        r.right -= 4;
        COLORREF colour = 0;
        if (title.open) {
            fillWith(dc, r, whidbeyBrush(9));
            frameWith(dc, r, whidbeyBrush(12));
            eraseJoiningLine(title, whidbeyBrush(9));
            makePressedButtonShadows(bar, item, whidbeyColour(20));
            colour = whidbeyColour(2);
        } else {
            fillWith(dc, r, whidbeyBrush(5));
            frameWith(dc, r, whidbeyBrush(8));
            colour = whidbeyColour(1);
        }
        r.bottom += 1;
        return colour;
    }
    default: {
        const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (title.open) {
            frameWith(dc, r, officeBrush(title.style, 12));
            eraseJoiningLine(title, officeBrush(title.style, 11));
            drawUiStyleBackground(dc, title.style, 10, &inner, UIBG_SAMEHEIGHT);
            makePressedButtonShadows(bar, item, static_cast<uint32_t>(getOfficeUiColour(title.style, 20, 1)));
            return officeColour(title.style, 2);
        }
        drawUiStyleBackground(dc, title.style, 6, &inner, UIBG_SAMEHEIGHT);
        frameWith(dc, r, officeBrush(title.style, 8));
        return officeColour(title.style, 1);
    }
    }
}

}  // namespace

LRESULT drawMenuBarTitle(NMTBCUSTOMDRAW& draw, const MenuExMenu& record, LRESULT standing)
{
    if (!hasTitleLook(record.style))
        return standing;
    const HWND bar = draw.nmcd.hdr.hwndFrom;
    const int id = static_cast<int>(draw.nmcd.dwItemSpec);
    const std::wstring text = toolBarButtonText(bar, id);
    removeTitleShadow(bar, draw.nmcd.rc.left, draw.nmcd.rc.top);

    Title title;
    title.dc = draw.nmcd.hdc;
    title.rect = draw.nmcd.rc;
    title.style = record.style;
    title.textWidth = draw.rcText.right;
    title.inactive = record.hostInactive != 0;
    title.open = record.openedFromButton != 0;
    // A press comes without the hot bit while the toolbar holds the capture.
    const bool hot = (draw.nmcd.uItemState & (CDIS_HOT | CDIS_SELECTED)) != 0;
    const COLORREF colour = hot ? hotTitle(title, bar, draw.nmcd.rc) : normalTitle(title);

    HDC dc = title.dc;
    HGDIOBJ previousFont = menuFont ? SelectObject(dc, menuFont) : nullptr;
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &title.rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
    if (previousFont)
        SelectObject(dc, previousFont);
    return CDRF_SKIPDEFAULT;
}

}  // namespace tavlin
