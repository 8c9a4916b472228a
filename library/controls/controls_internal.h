// Internal interface of the skinned controls that the core uses.
#pragma once

#include <windows.h>

#include <utility>
#include <cstdint>
#include <vector>

namespace tavlin {

// Icons already added to list-icon image lists: (image index, icon handle).
extern std::vector<std::pair<int, HICON>> listIconImageCache;

// 1 while the pointer is over a splitter gripper that asked for WM_MOUSELEAVE.
extern uint8_t splitterHover;

}  // namespace tavlin
