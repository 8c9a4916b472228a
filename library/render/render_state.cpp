// The rendering engine's process-wide state, and the composition state of a
// root: its invalid region, the rectangles queued while the render thread
// drives it, the visible part of a page, and the end-of-paint step.
//
// Sections: state, the redraw queue, visible areas.
#include "render_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"

namespace tavlin {

// ---- State ----------------------------------------------------------------------

std::unordered_set<TrackWin*> liveTrackRecords;
std::unordered_map<HWND, TrackWin*> trackRecordsByWindow;

int lastPopupTitle = -1;
HWND popupMenuWindow = nullptr;
WNDPROC popupMenuSavedProc = nullptr;

RebarBackground office2003RebarBackground, office2007RebarBackground;
int widestDesktopWidth = 0;
bool keepPageBackgrounds = true;
bool composeRepaintsDirectly = true;
thread_local PendingPaintCollection* pendingPaintCollection = nullptr;

bool isLiveTrackWin(const TrackWin* record)
{
    if (!record)
        return false;
    LockGuard guard(compositionLock);
    return liveTrackRecords.contains(const_cast<TrackWin*>(record));
}

// ---- The redraw queue -------------------------------------------------------------

int queueInvalidRect(PanelEx* root, const RECT& rectangle)
{
    RenderState& state = root->renderState;
    if (state.rendering != 1)
        return 0;
    // A refresh from any thread but the render thread keeps the state one
    // end-of-paint step longer, so the frame it waits for still sees it.
    if (state.pendingCounter < 1 && GetCurrentThreadId() != renderThreadId.load())
        ++state.pendingCounter;
    state.invalidRects.push_back(rectangle);
    return 0;
}

int rectNeedsRedraw(PanelEx* root, const RECT& rectangle)
{
    LockGuard guard(compositionLock);
    const auto& queued = root->renderState.invalidRects;
    if (queued.empty())
        return 1;
    for (const RECT& q : queued)
        if (q.right >= rectangle.left && q.left <= rectangle.right && q.bottom >= rectangle.top &&
            q.top <= rectangle.bottom)
            return 1;
    return 0;
}

int finishRootPaint(PanelEx* root)
{
    RenderState& state = root->renderState;
    if (state.pendingCounter > 0) {
        --state.pendingCounter;
        return 0;
    }
    if (state.invalidRegion) {
        HRGN old = state.invalidRegion;
        state.invalidRegion = CreateRectRgn(0, 0, 0, 0);
        DeleteObject(old);
        state.invalidRects.clear();
        state.deferredRedraws.clear();
    }
    return 0;
}

void freeRenderState(RenderState& state)
{
    if (state.invalidRegion)
        DeleteObject(state.invalidRegion);
    state.invalidRegion = nullptr;
    state.invalidRects.clear();
    state.deferredRedraws.clear();
    state.pendingCounter = 0;
}

// ---- Visible areas -----------------------------------------------------------------

void visibleClientRect(RECT* out, const TrackWin* record, int keepScrollBars)
{
    if (!record || !out)
        return;
    const HWND pageWindow = record->rootPageWindow;
    RECT visible{};
    GetClientRect(record->window, &visible);
    MapWindowPoints(record->window, pageWindow, reinterpret_cast<POINT*>(&visible), 2);
    // The parentTrack chain is short; the bound only guards against a cycle.
    int depth = 0;
    for (const TrackWin* link = record; link && depth < 4096; link = link->parentTrack, ++depth) {
        if (link->kind == KIND_PANELEX) {
            RECT client{};
            GetClientRect(link->window, &client);
            const PanelExPage* page = link->ownPanel ? link->ownPanel->currentPage : nullptr;
            if (!keepScrollBars && page) {
                RECT bar{};
                if (page->verticalShown && page->verticalBar && GetClientRect(page->verticalBar, &bar))
                    client.right -= bar.right;
                if (page->horizontalShown && page->horizontalBar && GetClientRect(page->horizontalBar, &bar))
                    client.bottom -= bar.bottom;
            }
            MapWindowPoints(link->window, pageWindow, reinterpret_cast<POINT*>(&client), 2);
            IntersectRect(&visible, &visible, &client);
        }
        if (link->window == record->rootWindow)
            break;
    }
    *out = visible;
}

}  // namespace tavlin
