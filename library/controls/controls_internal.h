// Internal interface of the skinned controls: the markup text engine, the
// text control's record and defaults, and the state the core reads.
//
// Sections:
//   1. Markup text
//   2. Text control
//   3. List-icon sub-item icons
//   4. Splitter state read by window tracking
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlin {

// ---- 1. Markup text -----------------------------------------------------------

// Flags of drawMarkupText; DT_PATH_ELLIPSIS (0x4000) and DT_END_ELLIPSIS
// (0x8000) may be added and go to DrawText as they are.
enum MarkupFlag : uint32_t {
    MARKUP_TOP = 0x1,
    MARKUP_CENTREX = 0x10,
    MARKUP_CENTREY = 0x20,
    MARKUP_NOCOLOUR = 0x100,
    MARKUP_MEASURE = 0x400,
    MARKUP_LINKS = 0x100000,
    MARKUP_PLAIN = 0x200000,
    MARKUP_COLLECT = 0x800000,
};

// One link's hit rectangle, in the coordinates of the DC it was measured on.
struct MarkupLink {
    int32_t number = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Added to the height of every segment a code ends when a text holds a line
// break; set by each caller before it draws or measures.
extern int32_t markupLinePadding;

// Draws or measures one text with inline codes in rect. font 0 starts from
// the DC's font; the DC's previous font is selected back on return. With
// MARKUP_LINKS, window carries the text control whose link list is rebuilt
// (no such record: nothing happens). Returns the drawn text with
// MARKUP_COLLECT, else the empty text.
std::wstring drawMarkupText(HDC dc, const wchar_t* text, RECT* rect, HFONT font, uint32_t flags, HWND window);

// ---- 2. Text control ------------------------------------------------------------

// Styles are the TEXTCONTROLEX_ values of tavlin.h.

// One text control; the panel window's "Tavlin_TextControl" property.
struct TextControlEx {
    int32_t id = 0;
    HWND panelWindow = nullptr;
    std::wstring text;
    int32_t width = 0, height = 0;                    // content size
    int32_t requestedWidth = 0, requestedHeight = 0;  // 0 fits to the text
    int32_t leftPadding = 0, topPadding = 0, rightPadding = 0, bottomPadding = 0;
    uint32_t style = 0;
    HFONT font = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    INT_PTR gradient = 0;
    int32_t linePadding = 0;
    std::vector<MarkupLink> links;                    // rebuilt on every paint
    int32_t hotLinkNumber = -1;
    int32_t hotLinkIndex = -1;
    int32_t previousHotLinkIndex = -1;
    uint8_t antialias = 0;
    uint8_t leaveTracked = 0;                         // a leave notice is asked for
};

// What new text controls start with; setters called with -1 change it.
struct TextControlDefaults {
    int32_t leftPadding = 0, topPadding = 0, rightPadding = 0, bottomPadding = 0;
    HFONT font = nullptr;
    uint8_t antialias = 0;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    INT_PTR gradient = 0;
    int32_t linePadding = 0;
};
extern TextControlDefaults textControlDefaults;

// The record of a text control window (its panel window), or null.
TextControlEx* textControlOfWindow(HWND window);

// The text as measured and drawn: each link's display part, or its hover part
// for the link at hoverIndex (counted from 0; -1 none).
std::wstring displayLinkText(const std::wstring& text, int hoverIndex);

// Measures the display text when a side fits to it, and resizes the window.
void resizeTextControl(TextControlEx* control);

LRESULT CALLBACK textControlExCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- 3. List-icon sub-item icons ---------------------------------------------------

// Icons already added to list-view image lists, in the order they were added.
struct ListIconImage {
    HIMAGELIST imageList = nullptr;
    HICON icon = nullptr;
    int index = -1;
};
extern std::vector<ListIconImage> listIconImageCache;

// ---- 4. Splitter state read by window tracking ---------------------------------------

// 1 while the pointer is over a splitter gripper that asked for WM_MOUSELEAVE.
extern uint8_t splitterHover;

}  // namespace tavlin
