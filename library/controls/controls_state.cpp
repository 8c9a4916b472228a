// Global state of the skinned controls.
#include "controls_internal.h"

namespace tavlin {

int32_t markupLinePadding = 0;
TextControlDefaults textControlDefaults;
std::vector<ListIconImage> listIconImageCache;
uint8_t splitterHover = 0;

}  // namespace tavlin
