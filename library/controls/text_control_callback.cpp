// The text control's panel callback: paints the text, lays out its link
// rectangles, shows a hot link's hover text and the hand cursor, and tells
// the program about links with WM_LINKHOVER and WM_LINKCLICK.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"

#include <windowsx.h>

#include <algorithm>

namespace tavlin {

namespace {

void postToHolder(const TextControlEx* control, UINT message, int32_t number)
{
    PostMessageW(GetParent(control->panelWindow), message, static_cast<WPARAM>(number), 0);
}

// The font as drawn: a copy, antialiased when asked; 0 without a font.
HFONT drawingFont(const TextControlEx* control)
{
    LOGFONTW logFont{};
    if (!control->font || !GetObjectW(control->font, sizeof logFont, &logFont))
        return nullptr;
    if (control->antialias)
        logFont.lfQuality = ANTIALIASED_QUALITY;
    return CreateFontIndirectW(&logFont);
}

LRESULT onPaint(TextControlEx* control, HWND page, HDC dc)
{
    SetBkMode(dc, TRANSPARENT);
    RECT client{};
    GetClientRect(page, &client);
    control->width = client.right;
    control->height = client.bottom;
    if (control->style & TEXTCONTROLEX_BACKCOLOUR) {
        if (HBRUSH brush = CreateSolidBrush(control->backColour)) {
            FillRect(dc, &client, brush);
            DeleteObject(brush);
        }
    }
    const int width = control->width, height = control->height;
    RECT area{control->leftPadding, control->topPadding, width - control->rightPadding,
              height - control->bottomPadding};
    SetTextColor(dc, control->textColour);
    HFONT font = drawingFont(control);
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;

    const std::wstring drawn = displayLinkText(control->text, control->hotLinkIndex);
    const bool plain = (control->style & TEXTCONTROLEX_PLAIN) != 0;
    markupLinePadding = control->linePadding;
    RECT measured{};
    const uint32_t measureFlags = plain ? MARKUP_MEASURE | MARKUP_PLAIN : MARKUP_MEASURE;
    drawMarkupText(dc, drawn.c_str(), &measured, nullptr, measureFlags, nullptr);
    const int textWidth = measured.right - measured.left, textHeight = measured.bottom - measured.top;

    if (control->style & TEXTCONTROLEX_CENTRE) {
        const int available = width - control->leftPadding - control->rightPadding;
        area.left += available / 2 - textWidth / 2;
        area.right = area.left + textWidth;
    } else if (control->style & TEXTCONTROLEX_RIGHT) {
        area.left = width - control->rightPadding - textWidth;
    }
    if (control->style & TEXTCONTROLEX_VCENTRE) {
        const int available = height - control->topPadding - control->bottomPadding;
        area.top += available / 2 - textHeight / 2;
        area.bottom += available / 2 - textHeight / 2;
    }
    // Without vertical centring the area reaches down to the bottom padding,
    // so a text no taller than a padding is neither cut nor lost.
    area.left = std::max<LONG>(area.left, control->leftPadding);
    if (area.right > control->rightPadding)
        area.right = width - control->rightPadding;
    area.top = std::max<LONG>(area.top, control->topPadding);
    if (area.bottom > control->bottomPadding || !(control->style & TEXTCONTROLEX_VCENTRE))
        area.bottom = height - control->bottomPadding;

    if (!plain) {
        RECT linkArea = area;
        drawMarkupText(dc, drawn.c_str(), &linkArea, nullptr, MARKUP_LINKS | MARKUP_MEASURE, control->panelWindow);
    }
    uint32_t flags = MARKUP_TOP;
    if (plain)
        flags |= MARKUP_PLAIN;
    if (control->style & TEXTCONTROLEX_NOCOLOUR)
        flags |= MARKUP_NOCOLOUR;
    if (control->style & TEXTCONTROLEX_ENDELLIPSIS)
        flags |= DT_END_ELLIPSIS;
    if (control->style & TEXTCONTROLEX_PATHELLIPSIS)
        flags |= DT_PATH_ELLIPSIS;
    drawMarkupText(dc, drawn.c_str(), &area, nullptr, flags, page);

    if (font) {
        SelectObject(dc, previousFont);
        DeleteObject(font);
    }
    return 0;
}

LRESULT onMouseMove(TextControlEx* control, HWND page, LPARAM lParam)
{
    if (control->links.empty())
        return 0;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    control->hotLinkNumber = control->hotLinkIndex = -1;
    for (size_t i = 0; i < control->links.size(); ++i) {
        const MarkupLink& link = control->links[i];
        if (link.left <= x && x <= link.right && link.top <= y && y <= link.bottom) {
            control->hotLinkNumber = link.number;
            control->hotLinkIndex = static_cast<int32_t>(i);
            break;
        }
    }
    const HCURSOR cursor = control->hotLinkIndex >= 0 ? handCursor : arrowCursor;
    SetPanelExPageCursor(reinterpret_cast<INT_PTR>(control->panelWindow), reinterpret_cast<INT_PTR>(page),
                         reinterpret_cast<INT_PTR>(cursor));
    const HWND panelWindow = control->panelWindow;
    if (control->hotLinkIndex != control->previousHotLinkIndex) {
        postToHolder(control, WM_LINKHOVER, control->hotLinkNumber);
        refreshPanelWindow(panelWindow, nullptr, 0);
        // The repaint may have been the control's last.
        if (!(control = textControlOfWindow(panelWindow)))
            return 0;
    }
    // Each control keeps its own mark and asks again on every move: a control
    // hidden under the pointer never hears its leave, and must not keep
    // another from hearing its own.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, page, 0};
    if (TrackMouseEvent(&track))
        control->leaveTracked = 1;
    control->previousHotLinkIndex = control->hotLinkIndex;
    return 0;
}

LRESULT onMouseLeave(TextControlEx* control)
{
    if (!control->leaveTracked)
        return 0;
    control->leaveTracked = 0;
    if (control->hotLinkIndex == -1)
        return 0;
    control->hotLinkNumber = control->hotLinkIndex = control->previousHotLinkIndex = -1;
    postToHolder(control, WM_LINKHOVER, -1);
    refreshPanelWindow(control->panelWindow, nullptr, 0);
    return 0;
}

}  // namespace

// Called by the system through the panel's procedures: nothing may unwind into it.
LRESULT CALLBACK textControlExCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
try {
    TextControlEx* control = recordOfPanelOrPage(window, textControlOfWindow);
    if (!control)
        return 0;
    switch (message) {
    case WM_PAINT:
        return onPaint(control, window, reinterpret_cast<HDC>(wParam));
    case WM_MOUSEMOVE:
        return onMouseMove(control, window, lParam);
    case WM_LBUTTONDOWN:
        if (control->hotLinkIndex >= 0)
            postToHolder(control, WM_LINKCLICK, control->hotLinkNumber);
        return 0;
    case WM_MOUSELEAVE:
        return onMouseLeave(control);
    case WM_NCDESTROY:
        return window == control->panelWindow ? freeControlRecord(control, window, PropertyAtom::TextControl) : 0;
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

}  // namespace tavlin
