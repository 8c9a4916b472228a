// What the controls share: their panels, batched placement and records.
#include "controls_internal.h"

#include "core/core_internal.h"

namespace tavlin {

// Gives controls their panel and page, moves their windows and detaches their records at the end.
// In creation each step runs only if the one before gave a result, and a missing page yields an
// all-zero answer. Placement tries one deferred batch and moves the windows singly when that
// fails.
PanelAndPage makePanelWithPage(HWND parent, const RECT& place, WNDPROC callback)
{
    PanelAndPage made;
    made.number = CreatePanelEx(Tavlin_Any, parent, place.left, place.top, place.right - place.left,
                                place.bottom - place.top, callback);
    made.window = made.number ? PanelExID(made.number, -1) : nullptr;
    made.page = made.window ? AddPanelExImagePage(made.number, -1, nullptr, 0, 0, 0, 0, PANELEXPAGE_NOTCONTAINER)
                            : nullptr;
    if (!made.page) {
        if (made.window)
            FreePanelEx(made.number);
        return {};
    }
    return made;
}

void placeWindowBatch(const std::vector<WindowPlacement>& placements)
{
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    // One dead handle would make the whole batch fail, so the windows are filtered before it
    // begins.
    std::vector<WindowPlacement> live;
    live.reserve(placements.size());
    for (const WindowPlacement& place : placements)
        if (place.window && IsWindow(place.window))
            live.push_back(place);
    if (live.empty())
        return;
    HDWP batch = BeginDeferWindowPos(static_cast<int>(live.size()));
    for (const WindowPlacement& place : live) {
        if (!batch)
            break;
        // The batch handle can change with each call and is null on failure, so the returned one
        // must be carried on.
        batch = DeferWindowPos(batch, place.window, nullptr, place.x, place.y, place.width < 0 ? 0 : place.width,
                               place.height < 0 ? 0 : place.height, flags);
    }
    if (batch && EndDeferWindowPos(batch))
        return;
    // A batch the system gave up on has lost every window deferred into it.
    for (const WindowPlacement& place : live)
        SetWindowPos(place.window, nullptr, place.x, place.y, place.width < 0 ? 0 : place.width,
                     place.height < 0 ? 0 : place.height, flags);
}

void releaseControlRecord(HWND panelWindow, PropertyAtom property, int32_t id)
{
    // The property goes first, so that no lookup finds the record once its number is free for
    // reuse.
    RemovePropW(panelWindow, MAKEINTATOM(atomOf(property)));
    releaseControlId(id);
}

}  // namespace tavlin
