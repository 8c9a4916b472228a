// Helpers of the tall-menu loop tests: the copy as a driver thread sees it
// (commands by position, its layout, the highlighted item) and the
// process's handle count.
#pragma once

#include <windows.h>

#include <vector>

#include "menus/menus_internal.h"

namespace tavlin::test {

constexpr int SPACER = -13370, BOTTOM_SCROLL = -13373, TOP_SCROLL = -13374;

inline int copyCommand(int position)
{
    HMENU copy = tallMenuCopy;
    return copy ? static_cast<short>(GetMenuItemID(copy, position)) : 0;
}

inline int copyCount()
{
    HMENU copy = tallMenuCopy;
    return copy ? GetMenuItemCount(copy) : 0;
}

// The copy's commands in order.
inline std::vector<int> copyCommands()
{
    std::vector<int> commands;
    for (int position = 0, count = copyCount(); position < count; ++position)
        commands.push_back(copyCommand(position));
    return commands;
}

// The copy as the driver sees it: a scroll item at one end at least and one spacer.
inline bool copyInALayout()
{
    const int count = copyCount();
    int spacers = 0;
    for (int position = 0; position < count; ++position)
        spacers += copyCommand(position) == SPACER;
    return count >= 2 && spacers == 1 && (copyCommand(0) == TOP_SCROLL || copyCommand(count - 1) == BOTTOM_SCROLL);
}

// True while the loop highlights the copy's item at a position.
inline bool copyItemHighlighted(int position)
{
    HMENU copy = tallMenuCopy;
    const UINT state = copy ? GetMenuState(copy, static_cast<UINT>(position), MF_BYPOSITION) : static_cast<UINT>(-1);
    return state != static_cast<UINT>(-1) && (state & MF_HILITE) != 0;
}

// The positions of the copy the loop highlights.
inline std::vector<int> highlightedCopyItems()
{
    std::vector<int> found;
    for (int position = 0, count = copyCount(); position < count; ++position)
        if (copyItemHighlighted(position))
            found.push_back(position);
    return found;
}

inline DWORD processHandles()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

}  // namespace tavlin::test
