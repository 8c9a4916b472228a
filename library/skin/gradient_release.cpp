// Freeing the Gradient records that skins own. Gradient records are made by
// the library core; until its FreeGradient is wired in here, this is a no-op.
#include "skin_internal.h"

namespace tavlin {

void releaseGradientData(void*) {}

}  // namespace tavlin
