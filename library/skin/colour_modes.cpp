// UI colour modes. Only the scheme-name hook of the theme binding exists so far.
#include "skin_internal.h"

namespace tavlin {

int pickColourSchemeName(COLORREF) { return 0; }

}  // namespace tavlin
