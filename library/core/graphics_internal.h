// Internal interface of gradients and fonts.
//
// Sections:
//   1. Gradients
//   2. Fonts
#pragma once

#include <windows.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core_internal.h"

namespace tavlin {

// ---- 1. Gradients -------------------------------------------------------------

// A fill: a kind and colour stops (ARGB) at ascending positions, the first at
// 0 and the last at 1. The handle programs see is the record's address.
struct Gradient {
    int32_t type = 0;             // GRADIENT_HORIZONTAL .. GRADIENT_ELLIPSE; any value is kept
    bool hasTransparency = false;  // a stop's alpha is not 255
    std::vector<uint32_t> colours;
    std::vector<float> positions;
};

// Every gradient not yet freed, under gradientLock; handles outside it count as 0.
extern Lock gradientLock;
extern std::unordered_set<const Gradient*> liveGradients;

// True for a handle that CreateGradient made and FreeGradient has not freed.
bool isLiveGradient(intptr_t handle);
// A copy of a live gradient's record; false for any other handle.
bool copyLiveGradient(intptr_t handle, Gradient* copy);

// ---- 2. Fonts -----------------------------------------------------------------

// The screen's pixels per logical inch: horizontal when the low byte is set.
int getScreenDpi(int horizontal);
// A font's face name in the shared result text; empty for a handle that is no font.
const wchar_t* getFontFaceName(HFONT font);

}  // namespace tavlin
