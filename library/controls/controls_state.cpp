// Global state of the skinned controls.
#include "controls_internal.h"

namespace tavlin {

std::vector<std::pair<int, HICON>> listIconImageCache;
uint8_t splitterHover = 0;

}  // namespace tavlin
