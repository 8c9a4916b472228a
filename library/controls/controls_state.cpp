// Global state of the skinned controls.
#include "controls_internal.h"

namespace tavlin {

int32_t markupLinePadding = 0;
TextControlDefaults textControlDefaults;
std::vector<ListIconImage> listIconImageCache;
uint8_t splitterHover = 0;
RadioGroup* currentRadioGroup = nullptr;
const wchar_t* const buttonStateNames[BUTTONSTATE_COUNT] = {
    L"normal",   L"hot",       L"pressed",       L"disabled",          L"selected",
    L"selected hot", L"selected pressed", L"inbetween", L"inbetween hot", L"inbetween pressed"};

}  // namespace tavlin
