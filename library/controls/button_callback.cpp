// The buttons' panel callback: mouse messages become visual states and
// clicks WM_COMMAND to the button's holder; the page rendering has the text
// and image drawn; skin updates re-apply the skin; the record dies with the panel.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"

#include <algorithm>
#include <cmath>

namespace tavlin {

namespace {

void showState(ButtonEx* button, ButtonState state)
{
    button->visualState = state;
    applyButtonState(button, state);
}

void armLeaveNotice(const ButtonEx* button)
{
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button->pageWindow, 0};
    TrackMouseEvent(&track);
}

LRESULT onMouseMove(ButtonEx* button)
{
    if (button->disabled)
        return 0;
    // Asked again on every move: a button hidden under the pointer lost its notice.
    armLeaveNotice(button);
    if (button->hoverTracked)
        return 0;
    button->hoverTracked = 1;
    showState(button, hotState(button));
    return 0;
}

LRESULT onMouseLeave(ButtonEx* button)
{
    if (!button->hoverTracked)
        return 0;
    // Cleared even while disabled, so that the next entry shows hot again.
    button->hoverTracked = 0;
    if (!button->disabled)
        showState(button, restingState(button));
    return 0;
}

LRESULT onButtonDown(ButtonEx* button)
{
    if (!button->disabled)
        showState(button, pressedState(button));
    return 0;
}

LRESULT onButtonUp(ButtonEx* button)
{
    if (button->disabled)
        return 0;
    ButtonState next = BUTTONSTATE_HOT;
    if (button->toggle) {
        if (button->toggleState == 0) {
            RadioGroup* group = button->radio ? button->radioGroup : nullptr;
            if (group) {
                if (group->selected && group->selected != button)
                    deselectRadioMember(group->selected);
                group->selected = button;
            }
            button->toggleState = 1;
            next = BUTTONSTATE_SELECTEDHOT;
        } else if (button->toggleState == 1) {
            if (button->radio) {
                next = BUTTONSTATE_SELECTEDHOT;
            } else {
                button->toggleState = 0;
                next = BUTTONSTATE_HOT;
            }
        } else {
            button->toggleState = 1;
            next = BUTTONSTATE_SELECTEDHOT;
        }
    }
    const HWND holder = GetParent(button->panelWindow);
    const WPARAM command = static_cast<WPARAM>(button->id);
    showState(button, next);
    PostMessageW(holder, WM_COMMAND, command, 0);
    return 0;
}

// The box of an image or text in a W x H page, before the padding limits;
// skin values of any size stay inside the int range.
POINT placeElement(const ElementPosition& position, int width, int height, int boxWidth, int boxHeight)
{
    double x = position.x, y = position.y;
    if (position.xPercent)
        x = std::floor(width / 100.0 * x - boxWidth / 2.0);
    if (position.yPercent)
        y = std::floor(height / 100.0 * y - boxHeight / 2.0);
    if (position.alignment & ALIGN_FROM_RIGHT)
        x = static_cast<double>(width) - boxWidth - x;
    if (position.alignment & ALIGN_FROM_BOTTOM)
        y = static_cast<double>(height) - boxHeight - y;
    return {clampedInt(x), clampedInt(y)};
}

// Keeps a box between the paddings of one axis.
void limitToPadding(LONG& at, int size, int extent, int before, int after)
{
    if (at < before)
        at = before;
    else if (static_cast<int64_t>(at) + size > static_cast<int64_t>(extent) - after)
        at = clampedInt(static_cast<double>(extent) - size - after);
}

bool spansOverlap(int64_t imageAt, int64_t imageSize, int64_t imageBefore, int64_t imageAfter, int64_t textAt,
                  int64_t textSize, int64_t textBefore, int64_t textAfter)
{
    return (textAt >= imageAt - imageBefore && textAt <= imageAt + imageSize + imageAfter) ||
           (imageAt >= textAt - textBefore && imageAt <= textAt + textSize + textAfter);
}

LRESULT onPaint(ButtonEx* button, HWND page, HDC dc)
{
    RECT client{};
    GetClientRect(page, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const auto drawn = button->disabled ? BUTTONSTATE_DISABLED : static_cast<ButtonState>(button->visualState);
    const ButtonLook& look = button->looks[drawn];
    const int imageWidth = button->imageWidth, imageHeight = button->imageHeight;
    POINT image = placeElement(look.imagePosition, width, height, imageWidth, imageHeight);
    HFONT font = look.font ? look.font : menuFont;

    markupLinePadding = 0;
    RECT measured{};
    drawMarkupText(dc, button->text.c_str(), &measured, font, MARKUP_MEASURE, nullptr);
    const int textWidth = measured.right - measured.left, textHeight = measured.bottom - measured.top;
    POINT text = placeElement(look.textPosition, width, height, textWidth, textHeight);

    const Padding& imagePad = look.imagePadding;
    const Padding& textPad = look.textPadding;
    limitToPadding(image.x, imageWidth, width, imagePad.left, imagePad.right);
    limitToPadding(image.y, imageHeight, height, imagePad.top, imagePad.bottom);
    limitToPadding(text.x, textWidth, width, textPad.left, textPad.right);
    limitToPadding(text.y, textHeight, height, textPad.top, textPad.bottom);

    // An image and a text that meet go side by side, centred as one block
    // when the one that moves was centred.
    const HIMAGELIST normalList = button->imageLists[BUTTONSTATE_NORMAL];
    const bool hasImage = normalList && ImageList_GetImageCount(normalList) > 0;
    if (hasImage && !button->text.empty() &&
        spansOverlap(image.x, imageWidth, imagePad.left, imagePad.right, text.x, textWidth, textPad.left,
                     textPad.right) &&
        spansOverlap(image.y, imageHeight, imagePad.top, imagePad.bottom, text.y, textHeight, textPad.top,
                     textPad.bottom)) {
        // In 64 bits: paddings come from skins and may be of any size.
        const int64_t half = width / 2;
        if (look.imagePosition.alignment & ALIGN_FROM_RIGHT) {
            if (look.imagePosition.x == 50 && look.imagePosition.xPercent)
                text.x = clampedInt(static_cast<double>(std::max<int64_t>(
                    half - (int64_t{textWidth} + textPad.right + imagePad.left + imageWidth) / 2, textPad.left)));
            image.x = clampedInt(static_cast<double>(int64_t{text.x} + textWidth + textPad.right + imagePad.left));
        } else {
            if (look.textPosition.x == 50 && look.textPosition.xPercent)
                image.x = clampedInt(static_cast<double>(std::max<int64_t>(
                    half - (int64_t{imageWidth} + imagePad.right + textPad.left + textWidth) / 2, imagePad.left)));
            text.x = clampedInt(static_cast<double>(int64_t{image.x} + imageWidth + imagePad.right + textPad.left));
        }
    }

    COLORREF colour = look.textColour;
    if (!colour)
        colour = GetSysColor(button->disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    RECT textBox{clampedInt(std::max<double>(text.x, static_cast<double>(client.left) + textPad.left)), text.y,
                 clampedInt(static_cast<double>(client.right) - textPad.right),
                 clampedInt(static_cast<double>(text.y) + textHeight)};
    uint32_t flags = MARKUP_TOP | DT_END_ELLIPSIS;
    if (button->disabled)
        flags |= MARKUP_NOCOLOUR;
    drawMarkupText(dc, button->text.c_str(), &textBox, font, flags, page);

    const HIMAGELIST stateList = button->imageLists[drawn];
    if (stateList && ImageList_GetImageCount(stateList) > 0)
        ImageList_Draw(stateList, 0, dc, image.x, image.y, ILD_NORMAL);
    else if (hasImage && !button->disabled)
        ImageList_Draw(normalList, 0, dc, image.x, image.y, ILD_NORMAL);
    else if (hasImage)
        ImageList_DrawEx(normalList, 0, dc, image.x, image.y, 0, 0, CLR_NONE, 0, ILD_BLEND50 | ILD_TRANSPARENT);
    return 0;
}

LRESULT onSkinUpdate(ButtonEx* button, LPARAM skin)
{
    if ((skin == 0 || skin == button->skin) && GetSkinAutoUpdate(button->skin) == 1)
        applyButtonSkin(button, button->skin, button->component, false);
    return 0;
}

// The tooltip, the state images and the button's place in its radio group go with it.
void letGoOfButton(ButtonEx* button)
{
    if (button->tooltipWindow && IsWindow(button->tooltipWindow))
        DestroyWindow(button->tooltipWindow);
    for (HIMAGELIST list : button->imageLists)
        if (list)
            ImageList_Destroy(list);
    if (RadioGroup* group = button->radioGroup) {
        if (group->selected == button)
            group->selected = nullptr;
        if (--group->memberCount <= 0) {
            if (group == currentRadioGroup)
                currentRadioGroup = nullptr;
            delete group;
        }
        button->radioGroup = nullptr;
    }
}

}  // namespace

// Called by the system through the panel's procedures: nothing may unwind into it.
LRESULT CALLBACK buttonExCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
try {
    ButtonEx* button = recordOfPanelOrPage(window, buttonOfWindow);
    if (!button)
        return 0;
    const bool fromPage = window == button->pageWindow;
    switch (message) {
    case WM_MOUSEMOVE:
        return fromPage ? onMouseMove(button) : 0;
    case WM_MOUSELEAVE:
    case WM_CAPTURECHANGED:
        return fromPage ? onMouseLeave(button) : 0;
    case WM_LBUTTONDOWN:
        return fromPage ? onButtonDown(button) : 0;
    case WM_LBUTTONUP:
        return fromPage ? onButtonUp(button) : 0;
    case WM_ERASEBKGND:
    case WM_PAINT: {
        // "noclip" moves the drawing after the border.
        const uint32_t flags = button->looks[BUTTONSTATE_NORMAL].page.backgroundPosition.flags;
        const bool unclipped = (flags & PAGE_NESTED_UNCLIPPED) != 0;
        const UINT paintMessage = unclipped ? WM_PAINT : WM_ERASEBKGND;
        if (fromPage && message == paintMessage && lParam == reinterpret_cast<LPARAM>(button->panelWindow))
            return onPaint(button, window, reinterpret_cast<HDC>(wParam));
        return 0;
    }
    case WM_SKINUPDATE:
        // The page procedure passes it with the panel, then with the page: one is enough.
        return fromPage ? onSkinUpdate(button, lParam) : 0;
    case WM_NCDESTROY:
        return window == button->panelWindow
                   ? freeControlRecord(button, window, PropertyAtom::ButtonEx, letGoOfButton)
                   : 0;
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

}  // namespace tavlin
