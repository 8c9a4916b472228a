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

// What LoadFontEx's flags ask for: the quality flags, 700 to 708, the style
// bits and 0x100/0x200, as CreateFontW takes them. `remaining` is what is
// left of the flags (a remaining 400 counts as 0).
struct FontStyle {
    int weight = FW_DONTCARE;
    DWORD italic = FALSE, underline = FALSE, strikeout = FALSE;
    DWORD quality = DEFAULT_QUALITY;
    int remaining = 0;
};
FontStyle decodeFontFlags(int flags);

}  // namespace tavlin
