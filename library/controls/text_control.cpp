// The text control: one markup text on a panel with one image page, fitted
// to its text unless a side is fixed, with paddings, a font, colours, a
// gradient and styles; setters given -1 change the defaults of later controls.
//
// Sections:
//   1. Records and the display text
//   2. Measuring and fitting
//   3. Exports
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"

#include <new>

namespace tavlin {

namespace {

constexpr INT_PTR defaultsReference = -1;
constexpr int keep = PANELEXPAGE_KEEP;

// The window is checked before its record is looked up, so a reference that leads to no living
// window gives null.
TextControlEx* textControlOf(INT_PTR reference)
{
    const HWND window = resolveControlWindow(reference);
    return IsWindow(window) ? textControlOfWindow(window) : nullptr;
}

// The system's message font, made once for the defaults.
HFONT defaultFont()
{
    // A failed query leaves the handle null, and the next call tries again. A font set through
    // SetTextControlExFont for the defaults sits in the same place and is then returned instead of
    // the system's.
    if (!textControlDefaults.font) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            textControlDefaults.font = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    return textControlDefaults.font;
}

// Sets the page's background value, keeping everything else.
void setPageBackground(const TextControlEx* control, INT_PTR value, bool redraw)
{
    // The last argument is the reverse of redraw. Callers that refresh the panel themselves pass
    // false to avoid painting twice.
    SetPanelExPageBackground(reinterpret_cast<INT_PTR>(control->panelWindow), 0, static_cast<int>(value), nullptr, keep,
                             keep, keep, keep, keep, redraw ? 0 : 1);
}

void refresh(const TextControlEx* control) { refreshPanelWindow(control->panelWindow, nullptr, 0); }

}  // namespace

// ---- 1. Records and the display text --------------------------------------------------

TextControlEx* textControlOfWindow(HWND window)
{
    return static_cast<TextControlEx*>(recordProperty(window, PropertyAtom::TextControl));
}

// Picks one half of each link's "normal|hover" text. With hover index -1, "a\l2Home|Go\lb" becomes
// "a\l2Home\lb"; with index 0 it becomes "a\l2Go\lb". The index is the link's place in the text,
// counted from 0, and not the number written after the marker.
std::wstring displayLinkText(const std::wstring& text, int hoverIndex)
{
    // Markers are found in a lowered copy, so "\L" works as well. Lowering goes character by
    // character, which keeps positions valid in both strings.
    std::wstring lower = text;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    size_t open = lower.find(L"\\l");
    if (open == std::wstring::npos)
        return text;
    std::wstring result;
    size_t from = 0;
    bool closed = true;
    for (int index = 0; open != std::wstring::npos; ++index) {
        result += text.substr(from, open - from);
        size_t digitsEnd = open + 2;
        // Digits directly after the marker belong to the number, so a link text cannot itself
        // begin with a digit.
        while (digitsEnd < text.size() && iswdigit(text[digitsEnd]))
            ++digitsEnd;
        // The digits go on as written: a number read back and printed could wrap.
        std::wstring number = text.substr(open + 2, digitsEnd - open - 2);
        // A link without a number gets 0: "\lHome\l" comes out as "\l0Home\l".
        if (number.empty())
            number = L"0";
        const size_t close = lower.find(L"\\l", digitsEnd);
        std::wstring linkText = close == std::wstring::npos ? std::wstring() : text.substr(digitsEnd, close - digitsEnd);
        const size_t bar = linkText.find(L'|');
        if (bar != std::wstring::npos)
            linkText = index == hoverIndex ? linkText.substr(bar + 1) : linkText.substr(0, bar);
        result += L"\\l" + number + linkText + L"\\l";
        // A link that is never closed is written with an empty text and ends the result: "a\l3x"
        // gives "a\l3\l", and the rest of the text is dropped.
        if (close == std::wstring::npos) {
            closed = false;
            break;
        }
        from = close + 2;
        open = lower.find(L"\\l", from);
    }
    if (closed && from < text.size())
        result += text.substr(from);
    return result;
}

// ---- 2. Measuring and fitting ----------------------------------------------------------

namespace {

// The text's size in a memory DC with the font and line padding given.
SIZE measureMarkup(const std::wstring& text, HFONT font, int32_t linePadding)
{
    RECT box{};
    if (HDC dc = CreateCompatibleDC(nullptr)) {
        // The line padding reaches the drawing code through a shared variable, so it has to be set
        // before each measuring.
        markupLinePadding = linePadding;
        drawMarkupText(dc, text.c_str(), &box, font, MARKUP_MEASURE, nullptr);
        DeleteDC(dc);
    }
    return {box.right - box.left, box.bottom - box.top};
}

// A copy of the font with antialiased quality; 0 when it cannot be made.
HFONT antialiasedCopy(HFONT font)
{
    LOGFONTW logFont{};
    if (!font || !GetObjectW(font, sizeof logFont, &logFont))
        return nullptr;
    logFont.lfQuality = ANTIALIASED_QUALITY;
    return CreateFontIndirectW(&logFont);
}

}  // namespace

// A requested side of 0 is fitted to the text, any other is taken as it stands. With a measured
// width of 80 and paddings of 5 and 5, control->width becomes 80 and the panel 90 wide; a
// requested width of 120 makes the panel 120, paddings included. With both sides fixed nothing is
// measured.
void resizeTextControl(TextControlEx* control)
{
    int width = control->requestedWidth, height = control->requestedHeight;
    if (width == 0 || height == 0) {
        HFONT copy = control->antialias ? antialiasedCopy(control->font) : nullptr;
        // Measured with no link hovered, so the size follows the normal link texts. If the
        // antialiased copy cannot be made, the control's own font serves.
        const SIZE size = measureMarkup(displayLinkText(control->text, -1), copy ? copy : control->font,
                                        control->linePadding);
        if (copy)
            DeleteObject(copy);
        if (width == 0) {
            control->width = size.cx;
            width = size.cx + control->leftPadding + control->rightPadding;
        }
        if (height == 0) {
            control->height = size.cy;
            height = size.cy + control->topPadding + control->bottomPadding;
        }
    }
    SetWindowPos(control->panelWindow, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    refresh(control);
}

namespace {

// A setter's change made to the defaults (reference -1, where the setter has
// them) or to the control, which is then refitted or refreshed. 1, or 0 when
// the reference names no text control.
enum class Defaults { Kept, Changed };
template <Defaults defaults, typename Change>
int changeTextControl(INT_PTR reference, Change change, void (*then)(TextControlEx*))
{
    // Decided at compile time because the changes of Kept setters accept only a control and would
    // not compile with the defaults.
    if constexpr (defaults == Defaults::Changed) {
        if (reference == defaultsReference) {
            // Existing controls stay as they are, since each copied the defaults when it was made;
            // so nothing is refitted or refreshed here.
            change(textControlDefaults);
            return 1;
        }
    }
    TextControlEx* control = textControlOf(reference);
    if (!control)
        return 0;
    change(*control);
    then(control);
    return 1;
}

// Has the exact signature that changeTextControl expects, which refresh with its const parameter
// has not.
void refreshControl(TextControlEx* control) { refresh(control); }

}  // namespace

}  // namespace tavlin

using namespace tavlin;

// ---- 3. Exports ------------------------------------------------------------------------

extern "C" {

// Reserves the number, measures, then builds panel, page and record in that order; each failure
// undoes the steps before it and returns 0.
INT_PTR TAVLIN_API TextControlEx(int number, HWND parent, int x, int y, int width, int height, const wchar_t* text,
                                 int style)
try {
    ensureLibraryInitialized();
    if (!IsWindow(parent))
        return 0;
    ControlIdEntry* entry = allocateControlId(number);
    if (!entry)
        return 0;
    const int32_t id = entry->id;
    const TextControlDefaults& defaults = textControlDefaults;
    const std::wstring caller = textOf(text);
    HFONT font = defaultFont();
    // The request is saved before fitting overwrites width and height: a 0 kept in the record is
    // what makes later text or font changes refit that side.
    const int requestedWidth = width, requestedHeight = height;
    int contentWidth = width, contentHeight = height;
    // The same rule as in resizeTextControl, with the defaults in place of a record that does not
    // exist yet.
    if (width == 0 || height == 0) {
        const SIZE size = measureMarkup(displayLinkText(caller, -1), font, defaults.linePadding);
        if (width == 0) {
            contentWidth = size.cx;
            width = size.cx + defaults.leftPadding + defaults.rightPadding;
        }
        if (height == 0) {
            contentHeight = size.cy;
            height = size.cy + defaults.topPadding + defaults.bottomPadding;
        }
    }

    // A number whose window could not be made goes back to the registry.
    const INT_PTR panelNumber = CreatePanelEx(Tavlin_Any, parent, x, y, width, height, textControlExCallback);
    const HWND panelWindow = panelNumber ? PanelExID(panelNumber, -1) : nullptr;
    // The page gets a gradient only when the style asks for it and a default one is set; otherwise
    // it is created with -1.
    const bool gradient = (style & TEXTCONTROLEX_GRADIENT) && defaults.gradient;
    if (!panelWindow ||
        !AddPanelExImagePage(panelNumber, gradient ? static_cast<int>(defaults.gradient) : -1, nullptr, 0, 0, 0, 0,
                             PANELEXPAGE_NOTCONTAINER)) {
        if (panelWindow)
            FreePanelEx(panelNumber);
        releaseControlId(id);
        return 0;
    }
    // The type is written with its namespace because this export bears the same name.
    auto* control = new (std::nothrow) tavlin::TextControlEx;
    if (!control) {
        FreePanelEx(panelNumber);
        releaseControlId(id);
        return 0;
    }
    control->id = id;
    control->panelWindow = panelWindow;
    entry->window = panelWindow;
    control->text = caller;
    control->width = contentWidth;
    control->height = contentHeight;
    control->requestedWidth = requestedWidth;
    control->requestedHeight = requestedHeight;
    control->style = static_cast<uint32_t>(style);
    control->leftPadding = defaults.leftPadding;
    control->topPadding = defaults.topPadding;
    control->rightPadding = defaults.rightPadding;
    control->bottomPadding = defaults.bottomPadding;
    control->font = font;
    control->textColour = defaults.textColour;
    control->backColour = defaults.backColour;
    // Kept even when the style leaves it out, so that SetTextControlExStyle can switch it on
    // later.
    control->gradient = defaults.gradient;
    control->linePadding = defaults.linePadding;
    control->antialias = defaults.antialias;
    // Until the property is set textControlOfWindow finds no record for the panel, so the record
    // is filled in first.
    SetPropW(panelWindow, MAKEINTATOM(atomOf(PropertyAtom::TextControl)), control);
    refresh(control);
    // A caller who let the library choose gets the number, one who gave a number gets the window
    // handle.
    return number == Tavlin_Any ? static_cast<INT_PTR>(id) : reinterpret_cast<INT_PTR>(panelWindow);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExPadding(INT_PTR reference, int left, int top, int right, int bottom)
try {
    ensureLibraryInitialized();
    // The generic parameter lets one change serve both the defaults and a control, which share
    // these field names.
    return changeTextControl<Defaults::Changed>(reference, [&](auto& target) {
        target.leftPadding = left;
        target.topPadding = top;
        target.rightPadding = right;
        target.bottomPadding = bottom;
    }, resizeTextControl);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExLinePadding(INT_PTR reference, int linePadding)
try {
    ensureLibraryInitialized();
    return changeTextControl<Defaults::Changed>(
        reference, [&](auto& target) { target.linePadding = linePadding; }, resizeTextControl);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExDimensions(INT_PTR reference, int width, int height)
try {
    ensureLibraryInitialized();
    return changeTextControl<Defaults::Kept>(reference, [&](tavlin::TextControlEx& control) {
        // A 0 returns the side to fitting: the refit that follows replaces the 0 in control.width
        // with the measured width, while requestedWidth stays 0.
        control.requestedWidth = control.width = width;
        control.requestedHeight = control.height = height;
    }, resizeTextControl);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExText(INT_PTR reference, const wchar_t* text)
try {
    ensureLibraryInitialized();
    return changeTextControl<Defaults::Kept>(reference, [&](tavlin::TextControlEx& control) {
        control.text = textOf(text);
    }, resizeTextControl);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExFont(INT_PTR reference, HFONT font, int antialias)
try {
    ensureLibraryInitialized();
    if (reference == defaultsReference) {
        // The antialias default is taken even without a font; the result is then 0 and the default
        // font stays.
        textControlDefaults.antialias = antialias ? 1 : 0;
        if (!font)
            return 0;
        textControlDefaults.font = font;
        return 1;
    }
    tavlin::TextControlEx* control = textControlOf(reference);
    if (!control)
        return 0;
    // Only the handle is stored, and the font it replaces is not deleted here. The refit follows
    // because a new font changes the measured size.
    control->font = font;
    control->antialias = antialias ? 1 : 0;
    resizeTextControl(control);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExColour(INT_PTR reference, int textColour, int backColour)
try {
    ensureLibraryInitialized();
    return changeTextControl<Defaults::Changed>(reference, [&](auto& target) {
        target.textColour = static_cast<COLORREF>(textColour);
        // Colours do not affect the size, so a refresh is enough.
        target.backColour = static_cast<COLORREF>(backColour);
    }, refreshControl);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExGradient(INT_PTR reference, INT_PTR gradient)
try {
    ensureLibraryInitialized();
    // Without the style the page keeps no background to show at a later paint.
    return changeTextControl<Defaults::Changed>(
        reference, [&](auto& target) { target.gradient = gradient; },
        [](tavlin::TextControlEx* control) {
            // A gradient of 0 is passed on as -1, the value that stands for no background. Without
            // the style the gradient is only remembered.
            if (control->style & TEXTCONTROLEX_GRADIENT)
                setPageBackground(control, control->gradient ? control->gradient : -1, true);
        });
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetTextControlExStyle(INT_PTR reference, int style)
try {
    ensureLibraryInitialized();
    tavlin::TextControlEx* control = textControlOf(reference);
    if (!control)
        return 0;
    // The style has no default, so -1 is no special reference here.
    control->style = static_cast<uint32_t>(style);
    // Removing the gradient style clears the page but keeps control->gradient, so setting the
    // style again brings it back. Both branches leave the painting to the refresh below.
    if (!(style & TEXTCONTROLEX_GRADIENT))
        setPageBackground(control, -1, false);
    else if (control->gradient)
        setPageBackground(control, control->gradient, false);
    refresh(control);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetTextControlExStyle(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::TextControlEx* control = textControlOf(reference);
    // 0 may mean an unknown control as well as a style with nothing set.
    return control ? static_cast<int>(control->style) : 0;
} TAVLIN_EXPORT_GUARD(0)

const wchar_t* TAVLIN_API GetTextControlExText(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::TextControlEx* control = textControlOf(reference);
    // The text comes back as it was set, with its link markers and both halves of each link.
    return returnText(control ? control->text : std::wstring());
} TAVLIN_EXPORT_GUARD(L"")

int TAVLIN_API TextControlExWidth(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::TextControlEx* control = textControlOf(reference);
    // This is the panel's width with paddings, whereas control->width holds the text's width or
    // the requested one.
    return control ? PanelExWidth(reinterpret_cast<INT_PTR>(control->panelWindow)) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API TextControlExHeight(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::TextControlEx* control = textControlOf(reference);
    return control ? PanelExHeight(reinterpret_cast<INT_PTR>(control->panelWindow)) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API TextControlExCalcSize(INT_PTR reference, const wchar_t* text, int* width, int* height)
try {
    ensureLibraryInitialized();
    const tavlin::TextControlEx* control = textControlOf(reference);
    if (!control)
        return 0;
    const SIZE size = measureMarkup(textOf(text), control->font, control->linePadding);
    if (width)
        *width = size.cx + control->leftPadding + control->rightPadding;
    if (height)
        *height = size.cy + control->topPadding + control->bottomPadding;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API TextControlExID(int number)
try {
    ensureLibraryInitialized();
    return lookupControlHandle(number);
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API FreeTextControlEx(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::TextControlEx* control = textControlOf(reference);
    if (!control)
        return 0;
    // DestroyWindow works only on the thread that created the window. The record is not used after
    // this call.
    DestroyWindow(control->panelWindow);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
