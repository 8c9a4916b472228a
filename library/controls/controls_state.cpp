// Global state of the skinned controls.
#include "controls_internal.h"

namespace tavlin {

// Defines the one shared copy of the state the controls reach through extern declarations; the
// splitter drag starts idle, with no hook.
int32_t markupLinePadding = 0;
TextControlDefaults textControlDefaults;
std::vector<ListIconImage> listIconImageCache;
uint8_t splitterHover = 0;
HWND splitterHoverPage = nullptr;
SplitterLayout splitterLayout;
int32_t splitterDragState = 0;
POINT splitterLastPress{0, 0};
HHOOK splitterDragHookHandle = nullptr;
POINT splitterLastDragPoint{0, 0};
RadioGroup* currentRadioGroup = nullptr;
// Order must follow the ButtonState values that index it: entry 5 is "selected hot".
const wchar_t* const buttonStateNames[BUTTONSTATE_COUNT] = {
    L"normal",   L"hot",       L"pressed",       L"disabled",          L"selected",
    L"selected hot", L"selected pressed", L"inbetween", L"inbetween hot", L"inbetween pressed"};

}  // namespace tavlin
