// The graph's calls into the library core.
#include "graph_core.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "render/render_internal.h"

namespace tavlin::graphcore {

bool reserveNumber(int32_t requested, Reservation* reservation)
{
    ControlIdEntry* entry = allocateControlId(requested);
    if (!entry)
        return false;
    reservation->number = entry->id;
    reservation->slot = entry;
    return true;
}

void assignWindow(const Reservation& reservation, HWND window)
{
    static_cast<ControlIdEntry*>(reservation.slot)->window = window;
}

void releaseNumber(int32_t number) { releaseControlId(number); }

HWND resolveWindow(intptr_t reference) { return resolveControlWindow(reference); }

ATOM graphAtom() { return atomOf(PropertyAtom::Graph); }

void plotHovered(GraphRecord&, HWND) {}

bool zoomByWheel(GraphRecord&, HWND, int) { return false; }

void zoomFromMenu(GraphRecord&, HWND, int) {}

COLORREF blendColours(COLORREF first, COLORREF second, int weight) { return alphaBlendColour(first, second, weight); }

bool composeWholePage(HWND panelWindow, HDC target)
{
    LockGuard guard(compositionLock);
    PanelEx* panel = panelOfWindow(panelWindow);
    PanelExPage* page = panel ? panel->currentPage : nullptr;
    if (!page || !page->trackingRecord || page->trackingRecord->rootPanel != panel)
        return false;
    // As the root's own paint does, but through a DC that the screen does not clip.
    addPendingPaints(page->window, page->window, nullptr);
    renderPanelExPage(page, target, page->window, nullptr, 0);
    // A callback may have freed the panel meanwhile.
    return isLivePanel(panel) && panel->bufferDC != nullptr;
}

}  // namespace tavlin::graphcore
