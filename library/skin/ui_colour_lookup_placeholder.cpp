// Stands in for the UI colour lookup until the colour tables land; every slot reads as 0.
#include "skin_internal.h"

namespace tavlin {

uintptr_t getOfficeUiColour(int, int, int) { return 0; }

}  // namespace tavlin
