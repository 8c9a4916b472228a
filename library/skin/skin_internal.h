// Internal interface of the skin engine.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tavlin {

// Picks the automatic colour-scheme name from the theme's caption colour.
int pickColourSchemeName(COLORREF captionColour);

// UI colour lookups of the current colour mode. flags: 1 the stored value,
// 2 the value as a GDI colour, 0 a cached solid brush (HBRUSH) of the GDI
// colour, which the caller must not delete. Slot -1 gives the current scheme
// number (6 to 9).
uintptr_t getOfficeUiColour(int style, int slot, int flags);
uintptr_t getWhidbeyUiColour(int style, int slot);

}  // namespace tavlin
