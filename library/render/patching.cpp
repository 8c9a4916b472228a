// Function patching of the system drawing functions. Nothing is patched yet.
#include "render_internal.h"

namespace tavlin {

int installApiHooks() { return 0; }

}  // namespace tavlin
