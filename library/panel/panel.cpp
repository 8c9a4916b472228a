// Panels: creating and freeing them, the queries, the user callback, showing
// a page, and RefreshPanelEx, through which every redraw of a panel goes.
//
// Sections:
//   1. The refresh guard
//   2. Showing a page
//   3. Refreshing
//   4. Exported functions
#include "panel_internal.h"

#include "core/core_internal.h"

#include <new>

namespace tavlin {

namespace {

// ---- 1. The refresh guard --------------------------------------------------------

// The roots this thread is refreshing. Only the thread's own re-entry is
// refused: a worker's refresh during a GUI refresh of the same root still
// adds its area under compositionLock.
constexpr int maximumRefreshDepth = 16;
thread_local const PanelEx* refreshingRoots[maximumRefreshDepth];
thread_local int refreshingCount = 0;

bool refreshingOnThisThread(const PanelEx* root)
{
    for (int i = 0; i < refreshingCount; ++i)
        if (refreshingRoots[i] == root)
            return true;
    return false;
}

class RefreshGuard {
public:
    explicit RefreshGuard(const PanelEx* root)
    {
        if (refreshingCount < maximumRefreshDepth)
            refreshingRoots[refreshingCount++] = root;
        else
            counted = false;
    }
    ~RefreshGuard()
    {
        if (counted)
            --refreshingCount;
    }
    RefreshGuard(const RefreshGuard&) = delete;
    RefreshGuard& operator=(const RefreshGuard&) = delete;

private:
    bool counted = true;
};

bool isZeroRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

// ---- 2. Showing a page ------------------------------------------------------------

int showPanelPage(PanelEx* panel, PanelExPage* target)
{
    if (PanelExPage* shown = panel->currentPage) {
        ShowWindow(shown->window, SW_HIDE);
        for (HWND part : {shown->horizontalBar, shown->verticalBar, shown->sizeBox})
            if (part && IsWindowVisible(part))
                ShowWindow(part, SW_HIDE);
    }
    {
        LockGuard guard(compositionLock);
        panel->currentPage = target;
    }
    if (target->autoscroll == 0) {
        RECT client{};
        GetClientRect(panel->window, &client);
        SetWindowPos(target->window, nullptr, 0, 0, client.right, client.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
    }
    SendMessageW(target->window, WM_SETREDRAW, FALSE, 0);
    ShowWindow(target->window, SW_SHOW);
    SendMessageW(target->window, WM_SETREDRAW, TRUE, 0);
    if (target->horizontalShown == 1 && target->horizontalBar)
        ShowWindow(target->horizontalBar, SW_SHOW);
    if (target->verticalShown == 1 && target->verticalBar)
        ShowWindow(target->verticalBar, SW_SHOW);
    refreshPanelWindow(panel->window, nullptr, 1);
    return 1;
}

// ---- 3. Refreshing ------------------------------------------------------------------

namespace {

// Everything up to the redraw runs under compositionLock: the panel, its page,
// the page's record and the root are resolved there, and a record freed by the
// GUI thread meanwhile gives 0. The lock is released before RedrawWindow,
// which from a worker waits for the GUI thread to paint. A deferred refresh
// only invalidates the root page over the area: the page then renders once
// for everything marked until the next turn of the message loop, or sooner
// with the next immediate refresh, which redraws the whole invalid region.
int refreshPanel(HWND panelWindow, RECT* rectangle, int flags, bool deferred)
{
    HWND redrawWindow = nullptr;
    HRGN redrawRegion = nullptr;
    PanelEx* guardedRoot = nullptr;
    // The scroll layout moves windows: only on the panel's own thread, and
    // before the lock (a worker's refresh leaves the layout to the next one there).
    if (GetWindowThreadProcessId(panelWindow, nullptr) == GetCurrentThreadId())
        if (PanelEx* panel = panelOfWindow(panelWindow); panel && panel->currentPage)
            if (const TrackWin* record = panel->currentPage->trackingRecord;
                record && record->rootWindow && record->rootPageWindow)
                layOutPageScrolling(panel->currentPage, (flags & 1) != 0);
    {
        LockGuard guard(compositionLock);
        PanelEx* panel = panelOfWindow(panelWindow);
        if (!panel || !panel->currentPage)
            return 0;
        PanelExPage* page = panel->currentPage;
        const TrackWin* record = page->trackingRecord;
        if (!record || !isLiveTrackWin(record) || !record->rootWindow || !record->rootPageWindow)
            return 0;
        PanelEx* root = record->rootPanel;
        if (!root || !isLivePanel(root))
            return 0;
        // A mark made while the root collects its windows' pending painting
        // goes into the render that follows.
        PendingPaintCollection* collection = deferred ? collectionOf(root) : nullptr;
        if (!collection && refreshingOnThisThread(root))
            return 0;
        if ((flags & 2) || panel->redrawOff)
            return 1;
        if (root->redrawOff)
            return 0;

        const HWND rootPageWindow = record->rootPageWindow;
        RECT area{};
        GetClientRect(panel->window, &area);
        MapWindowPoints(panel->window, rootPageWindow, reinterpret_cast<POINT*>(&area), 2);
        RECT visible{};
        visibleClientRect(&visible, record, 1);
        if (isZeroRect(visible))
            return 0;

        RenderState& state = root->renderState;
        if (!state.invalidRegion)
            state.invalidRegion = CreateRectRgn(0, 0, 0, 0);
        if (rectangle) {
            // The caller's rectangle comes back in the root page's coordinates.
            const HWND rootPage = root->currentPage ? root->currentPage->window : rootPageWindow;
            MapWindowPoints(page->window, rootPage, reinterpret_cast<POINT*>(rectangle), 2);
            IntersectRect(&visible, &visible, rectangle);
        }
        IntersectRect(&area, &area, &visible);
        if (collection) {
            addRectangleToRegion(collection->region, area);
            return 1;
        }
        addRectangleToRegion(state.invalidRegion, area);
        queueInvalidRect(root, area);
        if (state.rendering)
            return 1;  // the region and the rectangle wait for the next frame
        // The GUI thread may replace the region once the lock is released: redraw a copy.
        redrawRegion = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(redrawRegion, state.invalidRegion, nullptr, RGN_COPY);
        redrawWindow = rootPageWindow;
        guardedRoot = root;
    }
    // An immediate refresh on the page's own thread renders straight into it.
    const bool now = !(flags & 4) && GetWindowThreadProcessId(redrawWindow, nullptr) == GetCurrentThreadId();
    if (deferred) {
        RedrawWindow(redrawWindow, nullptr, redrawRegion, RDW_NOFRAME | RDW_NOCHILDREN | RDW_NOERASE | RDW_INVALIDATE);
    } else {
        RefreshGuard guard(guardedRoot);
        if (!now || !renderRootPageNow(guardedRoot, redrawRegion)) {
            const UINT redrawFlags = (flags & 4) ? (RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE)
                                                 : (RDW_NOFRAME | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_NOERASE |
                                                    RDW_INVALIDATE);
            RedrawWindow(redrawWindow, nullptr, redrawRegion, redrawFlags);
        }
    }
    DeleteObject(redrawRegion);
    return 1;
}

}  // namespace

int refreshPanelWindow(HWND panelWindow, RECT* rectangle, int flags)
{
    return refreshPanel(panelWindow, rectangle, flags, false);
}

int markPanelArea(HWND panelWindow, RECT* rectangle)
{
    // Off the panel's thread nothing would paint it at the next turn of this
    // thread's loop: refresh at once there.
    const bool ownThread = GetWindowThreadProcessId(panelWindow, nullptr) == GetCurrentThreadId();
    return refreshPanel(panelWindow, rectangle, 0, ownThread);
}

int setPanelExRedraw(INT_PTR reference, uint8_t redraw)
{
    PanelEx* panel = panelOf(reference);
    if (!panel || !panel->currentPage || !panel->currentPage->trackingRecord)
        return 0;
    PanelEx* root = panel->currentPage->trackingRecord->rootPanel;
    if (!root)
        return 0;
    root->redrawOff = redraw == 0 ? 1 : 0;
    return 1;
}

}  // namespace tavlin

using namespace tavlin;

// ---- 4. Exported functions ------------------------------------------------------------

extern "C" {

INT_PTR TAVLIN_API CreatePanelEx(int number, HWND parent, int x, int y, int width, int height, WNDPROC callback)
try {
    // After shut-down the panel's property atom is gone: no panel can be made.
    if (!ensureLibraryInitialized() || !IsWindow(parent))
        return 0;
    ControlIdEntry* entry = allocateControlId(number);
    if (!entry)
        return 0;
    const int32_t id = entry->id;
    // A number whose panel could not be made goes back to the registry.
    auto fail = [id] {
        releaseControlId(id);
        return static_cast<INT_PTR>(0);
    };
    if (!registerPanelExClass())
        return fail();
    HWND window = CreateWindowExW(0, panelExClassName, nullptr, WS_CHILD, x, y, width, height, parent, nullptr,
                                  panelModule(), nullptr);
    if (!window)
        return fail();
    renderThemePartImages();
    auto* panel = new (std::nothrow) PanelEx;
    if (!panel) {
        DestroyWindow(window);
        return fail();
    }
    panel->id = id;
    panel->window = window;
    panel->width = width;
    panel->height = height;
    panel->userCallback = callback;
    entry->window = window;
    registerPanel(panel);
    SetPropW(window, MAKEINTATOM(atomOf(PropertyAtom::PanelEx)), panel);
    if (TrackWin* record = trackRecordOf(window)) {
        record->ownPanel = panel;
        panel->trackingRecord = record;
    }
    return number == Tavlin_Any ? static_cast<INT_PTR>(id) : reinterpret_cast<INT_PTR>(window);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API FreePanelEx(INT_PTR panelReference)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    if (!panel)
        return 0;
    if (!panel->destroying)
        DestroyWindow(panel->window);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API PanelExID(INT_PTR panelReference, int index)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    if (!panel)
        return nullptr;
    if (index < 0)
        return panel->window;
    return static_cast<size_t>(index) < panel->pages.size() ? panel->pages[static_cast<size_t>(index)]->window
                                                           : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API PanelExWidth(INT_PTR panelReference)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    RECT outer{};
    if (!panel || !GetWindowRect(panel->window, &outer))
        return 0;
    return outer.right - outer.left;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API PanelExHeight(INT_PTR panelReference)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    RECT outer{};
    if (!panel || !GetWindowRect(panel->window, &outer))
        return 0;
    return outer.bottom - outer.top;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetPanelExUserCallback(INT_PTR panelReference, WNDPROC callback)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    if (!panel)
        return 0;
    panel->userCallback = callback;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

WNDPROC TAVLIN_API GetPanelExUserCallback(INT_PTR panelReference)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    return panel ? panel->userCallback : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

HBITMAP TAVLIN_API GetPanelExBitmap(INT_PTR panelReference)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    return panel ? panel->bufferImage : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

HDC TAVLIN_API GetPanelExDC(INT_PTR panelReference)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    if (!panel)
        return nullptr;
    // The program may draw into it: renders always draw it whole from now on.
    panel->bufferHandedOut = 1;
    panel->bufferPicture = 0;
    return panel->bufferDC;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API RefreshPanelEx(INT_PTR panelReference, RECT* rectangle, int flags)
try {
    ensureLibraryInitialized();
    return refreshPanelWindow(resolveControlWindow(panelReference), rectangle, flags);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ShowPanelExPage(INT_PTR panelReference, INT_PTR page)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    PanelExPage* target = findPage(panel, page);
    return target ? showPanelPage(panel, target) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API PanelExPageIndex(INT_PTR panelReference)
try {
    ensureLibraryInitialized();
    PanelEx* panel = panelOf(panelReference);
    if (!panel)
        return 0;
    return panel->currentPage ? pagePosition(panel, panel->currentPage) : -1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
