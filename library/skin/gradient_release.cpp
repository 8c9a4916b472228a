// Freeing the Gradient records that skins own, through the gradient registry.
#include "skin_internal.h"

#include "tavlin.h"

namespace tavlin {

void releaseGradientData(void* gradient) { FreeGradient(reinterpret_cast<INT_PTR>(gradient)); }

}  // namespace tavlin
