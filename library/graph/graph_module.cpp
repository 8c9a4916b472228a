// Graph module start-up. The graph control itself is not built yet, so there
// is nothing to start.
#include "graph_internal.h"

namespace tavlin {

int initGraphModule() { return 0; }

}  // namespace tavlin
