// Internal interface of the skin engine.
#pragma once

#include <windows.h>

namespace tavlin {

// Picks the automatic colour-scheme name from the theme's caption colour.
int pickColourSchemeName(COLORREF captionColour);

}  // namespace tavlin
