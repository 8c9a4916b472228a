// Internal interface of the graph control that the core uses.
#pragma once

namespace tavlin {

// The graph module's start-up, run once by Tavlin_Init after GDI+ is bound.
int initGraphModule();

}  // namespace tavlin
