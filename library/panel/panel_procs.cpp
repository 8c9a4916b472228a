// The panel and page window procedures. The panel sizes its current page and
// frees its record; the page hands its messages to the panel's user callback
// and up to the window that holds the panel, so that commands, notifications
// and mouse messages climb through nested panels to the program's window.
//
// Sections:
//   1. Freeing records
//   2. panelExProc
//   3. panelExPageProc
#include "panel_internal.h"

#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "skin/skin_internal.h"

#include <string>
#include <vector>

namespace tavlin {

namespace {

LRESULT callCallback(const PanelEx* panel, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return panel->userCallback ? CallWindowProcW(panel->userCallback, window, message, wParam, lParam) : 0;
}

void deleteBuffer(HDC& dc, HBITMAP& image)
{
    if (!image)
        return;
    // Deleting the DC first leaves the image selected nowhere.
    if (dc)
        DeleteDC(dc);
    DeleteObject(image);
    dc = nullptr;
    image = nullptr;
}

// ---- 1. Freeing records ------------------------------------------------------------

// The page's image lists and border cache, and every pointer to the page.
// Under compositionLock.
void freePageRecord(PanelExPage* page)
{
    unregisterPage(page);
    forgetPageLinks(page);
    if (page->trackingRecord && isLiveTrackWin(page->trackingRecord) && page->trackingRecord->ownPage == page)
        page->trackingRecord->ownPage = nullptr;
    if (page->imageList)
        ImageList_Destroy(page->imageList);
    if (page->secondImageList)
        ImageList_Destroy(page->secondImageList);
    page->imageList = page->secondImageList = nullptr;
    freeImagePartCache(page->borderCache);
    page->borderCache = nullptr;
}

void freePanelRecord(PanelEx* panel)
{
    LockGuard guard(compositionLock);
    unregisterPanel(panel);
    forgetPanelLinks(panel);
    if (panel->trackingRecord && isLiveTrackWin(panel->trackingRecord) && panel->trackingRecord->ownPanel == panel)
        panel->trackingRecord->ownPanel = nullptr;
    deleteBuffer(panel->bufferDC, panel->bufferImage);
    deleteBuffer(panel->alphaDC, panel->alphaImage);
    freeRenderState(panel->renderState);
    // Pages normally go before their panel; one moved elsewhere loses its record.
    for (auto& page : panel->pages) {
        RemovePropW(page->window, MAKEINTATOM(atomOf(PropertyAtom::PanelExPage)));
        freePageRecord(page.get());
    }
    panel->pages.clear();
    panel->currentPage = nullptr;
}

// ---- 2. panelExProc -----------------------------------------------------------------

LRESULT onPanelSize(PanelEx* panel, HWND window, WPARAM wParam, LPARAM lParam)
{
    PanelExPage* page = panel->currentPage;
    const TrackWin* pageRecord = page->trackingRecord;
    if (!pageRecord)
        return 0;
    if (page->autoscroll == 1) {
        resizePageToContent(page, 0, 0);
    } else {
        RECT client{};
        GetClientRect(window, &client);
        if (client.right != panel->lastClientWidth || client.bottom != panel->lastClientHeight) {
            SetWindowPos(page->window, nullptr, 0, 0, client.right, client.bottom,
                         SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER |
                             SWP_NOMOVE);
            panel->lastClientWidth = client.right;
            panel->lastClientHeight = client.bottom;
        }
    }
    callCallback(panel, window, WM_SIZE, wParam, lParam);
    // The callback may have changed or freed the panel.
    panel = panelOfWindow(window);
    if (panel && panel->currentPage && panel->currentPage->autoscroll == 1)
        refreshPanelWindow(window, nullptr, 3);
    panel = panelOfWindow(window);
    if (panel && panel->currentPage && panel->currentPage->trackingRecord &&
        panel->currentPage->trackingRecord->rootPageWindow == panel->currentPage->window)
        refreshPanelWindow(window, nullptr, 0);
    return 0;
}

// The render thread hands a root its frame: the queued region is repainted.
LRESULT onFrameRendered(PanelEx* panel, HWND window)
{
    LockGuard guard(compositionLock);
    if (!isLivePanel(panel) || !panel->currentPage)
        return 0;
    replayDeferredRedraws(panel);
    panel = panelOfWindow(window);
    if (!panel || !panel->currentPage)
        return 0;
    PanelExPage* page = panel->currentPage;
    if (HDC dc = GetDC(page->window)) {
        if (panel->renderState.invalidRegion)
            SelectClipRgn(dc, panel->renderState.invalidRegion);
        renderPanelExPage(page, dc, page->window, nullptr, 0);
        ReleaseDC(page->window, dc);
    }
    if (isLivePanel(panel))
        finishRootPaint(panel);
    return 0;
}

// The theme handles are opened again, each on its own, and whether a style is
// in use comes from the current theme's name.
LRESULT onThemeChanged(PanelEx* panel, HWND window)
{
    if (uxThemeModule) {
        for (HTHEME* handle : {&explorerBarTheme, &rebarTheme, &tabTheme, &toolbarTheme, &menuTheme, &buttonTheme})
            closeTheme(*handle);
        openClassThemes(GetForegroundWindow());
        themesActive = readThemesActive();
    } else {
        for (HTHEME* handle : {&explorerBarTheme, &rebarTheme, &tabTheme, &toolbarTheme, &menuTheme, &buttonTheme})
            *handle = nullptr;
        themesActive = 0;
        bindUxTheme();
    }
    updateSkins(0);
    panel = panelOfWindow(window);
    if (panel && panel->currentPage && panel->currentPage->trackingRecord &&
        panel->currentPage->trackingRecord->rootPanel == panel)
        refreshPanelWindow(window, nullptr, 5);
    return 0;
}

}  // namespace

LRESULT CALLBACK panelExProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PanelEx* panel = panelOfWindow(window);
    if (!panel)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        callCallback(panel, window, message, wParam, lParam);
        if ((panel = panelOfWindow(window)))
            panel->destroying = 1;
        return 0;
    }
    if (message == WM_NCDESTROY) {
        callCallback(panel, window, message, wParam, lParam);
        if (!(panel = panelOfWindow(window)))
            return 0;
        RemovePropW(window, MAKEINTATOM(atomOf(PropertyAtom::PanelEx)));
        freePanelRecord(panel);
        releaseControlId(panel->id);
        delete panel;
        return 0;
    }
    PanelExPage* page = panel->currentPage;
    if (!page)
        return DefWindowProcW(window, message, wParam, lParam);

    switch (message) {
    case WM_REFRESHPANELEX:
        debugLog(L"#WM_REFRESHPANELEX");
        refreshPanelWindow(window, nullptr, 0);
        return 0;
    case WM_FRAMERENDERED:
        return onFrameRendered(panel, window);
    case WM_THEMECHANGED:
        return onThemeChanged(panel, window);
    case WM_SETREDRAW:
        // Only outside a composition: the tracked-window procedure keeps it otherwise.
        if (page->trackingRecord && page->trackingRecord->rootPanel)
            page->trackingRecord->rootPanel->redrawOff = wParam == 0 ? 1 : 0;
        return 0;
    case WM_PAINT: {
        // The page covers the panel.
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        return onPanelSize(panel, window, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
        return callCallback(panel, window, message, wParam, lParam);
    case WM_NOTIFY:
        return SendMessageW(GetParent(window), WM_NOTIFY, wParam, lParam);
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_HSCROLL:
    case WM_VSCROLL:
        return scrollPage(panel, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// ---- 3. panelExPageProc ---------------------------------------------------------------

namespace {

HWND grandparentOf(HWND window) { return GetParent(GetParent(window)); }

bool isToolBarExWindow(HWND window)
{
    for (const auto& toolBar : toolBarList)
        if (toolBar->window == window)
            return true;
    return false;
}

void applyCursorUnderPointer(const PanelExPage* page, HWND window)
{
    POINT pointer{};
    if (GetCursorPos(&pointer) && WindowFromPoint(pointer) == window)
        applyPageCursor(page);
}

LRESULT onPageDestroyed(PanelExPage* page, PanelEx* panel, HWND window)
{
    RemovePropW(window, MAKEINTATOM(atomOf(PropertyAtom::PanelExPage)));
    HWND nextWindow = nullptr;
    bool panelGoing = false;
    {
        LockGuard guard(compositionLock);
        const int position = pagePosition(panel, page);
        if (panel->currentPage == page) {
            PanelExPage* next = nullptr;
            if (position >= 0 && static_cast<size_t>(position) + 1 < panel->pages.size())
                next = panel->pages[static_cast<size_t>(position) + 1].get();
            else if (position > 0)
                next = panel->pages[static_cast<size_t>(position) - 1].get();
            panel->currentPage = next;
            nextWindow = next ? next->window : nullptr;
        }
        freePageRecord(page);
        if (position >= 0)
            panel->pages.erase(panel->pages.begin() + position);
        panelGoing = panel->destroying != 0;
    }
    if (!panelGoing && nextWindow)
        if (PanelExPage* next = pageOfWindow(nextWindow))
            showPanelPage(panel, next);
    return 0;
}

// Validates the page, as a paint message must.
void endPaintMessage(HWND window)
{
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

LRESULT onPagePaint(PanelExPage* page, PanelEx* panel, HWND window, LPARAM lParam)
{
    // A root holds the lock from before its render to after its end-of-paint step.
    PanelEx* root = panel->trackingRecord ? panel->trackingRecord->rootPanel : nullptr;
    const bool isRoot = root == panel;
    if (isRoot) {
        LockGuard guard(compositionLock);
        // Painted again while its windows' pending painting is collected:
        // the render that follows draws this too.
        if (PendingPaintCollection* collection = collectionOf(panel)) {
            takeUpdateRegion(window, collection->region);
            endPaintMessage(window);
            return 0;
        }
        // One render for the page's area and every window with painting
        // pending, as an immediate refresh makes.
        if (!lParam)
            if (HRGN region = CreateRectRgn(0, 0, 0, 0)) {
                const bool rendered = renderRootPageNow(panel, region);
                DeleteObject(region);
                if (rendered) {
                    endPaintMessage(window);
                    return 0;
                }
            }
    }
    if (isRoot) {
        compositionLock.enter();
        addPendingPaints(window, window, nullptr);
        panel->renderState.painting = 1;
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    const RECT& box = paint.rcPaint;
    const bool nothingToPaint = box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0;
    if (dc && page->renderMode != RENDERMODE_BYROOT && panel->redrawOff == 0 && !nothingToPaint)
        renderPanelExPage(page, dc, window, reinterpret_cast<HWND>(lParam), 0);
    EndPaint(window, &paint);
    if (isRoot) {
        if (isLivePanel(panel)) {
            panel->renderState.painting = 0;
            finishRootPaint(panel);
        }
        compositionLock.leave();
    }
    return 0;
}

// A pattern brush of what the source DC shows under the static control.
HBRUSH brushFromDrawing(HDC compatible, HDC source, HWND sourceWindow, HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return nullptr;
    RECT place = client;
    MapWindowPoints(control, sourceWindow, reinterpret_cast<POINT*>(&place), 2);
    // A device bitmap of the screen's format: a pattern brush made from a DIB
    // section (a hosted control's diverted DC holds one) keeps showing that
    // section's bits on Wine, and they go with the bitmap.
    (void)compatible;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, client.right, client.bottom) : nullptr;
    ReleaseDC(nullptr, screen);
    HBRUSH brush = nullptr;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, client.right, client.bottom, source, place.left, place.top, SRCCOPY);
        // Selected out before either goes: a selected bitmap cannot be deleted.
        SelectObject(memory, previous);
        brush = CreatePatternBrush(bitmap);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
    return brush;
}

// Renders a root page that has no buffer yet, into a scratch bitmap of the
// page's size, so that the whole page lands in the buffer.
void renderRootPageOnce(PanelExPage* rootPage, HDC compatible)
{
    RECT client{};
    GetClientRect(rootPage->window, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return;
    HDC scratch = CreateCompatibleDC(compatible);
    HBITMAP bitmap = scratch ? CreateCompatibleBitmap(compatible, client.right, client.bottom) : nullptr;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(scratch, bitmap);
        renderPanelExPage(rootPage, scratch, rootPage->window, nullptr, 0);
        SelectObject(scratch, previous);
        DeleteObject(bitmap);
    }
    if (scratch)
        DeleteDC(scratch);
}

LRESULT onPageStaticColour(PanelExPage* page, PanelEx* panel, HWND window, WPARAM wParam, LPARAM lParam)
{
    if (panel->redrawOff)
        return 0;
    if (LRESULT chosen = callCallback(panel, panel->window, WM_CTLCOLORSTATIC, wParam, lParam))
        return chosen;
    panel = panelOfWindow(page->panelWindow);
    const auto control = reinterpret_cast<HWND>(lParam);
    TrackWin* record = trackRecordOf(control);
    if (!record || !panel)
        return 0;
    const auto dc = reinterpret_cast<HDC>(wParam);
    const TrackWin* pageRecord = page->trackingRecord;
    PanelExPage* rootPage = pageRecord ? pageRecord->rootPage : nullptr;
    if (!record->staticBrush && rootPage && isLivePage(rootPage) && rootPage->panel) {
        PanelEx* rootPanel = rootPage->panel;
        if (!rootPanel->bufferDC) {
            renderRootPageOnce(rootPage, dc);
            // The render composites the control, which may have asked for
            // (and kept) its brush meanwhile, or gone.
            record = trackRecordOf(control);
            if (!record)
                return 0;
        }
        const bool nothingToMake =
            record->staticBrush || !isLivePage(rootPage) || !isLivePanel(rootPanel) || !isLivePanel(panel);
        // A brush kept from the render above stays: a second would leak it.
        if (!nothingToMake) {
            if (page->alpha < 255 && panel->alphaDC)
                record->staticBrush = brushFromDrawing(dc, panel->alphaDC, window, control);
            else if (rootPanel->bufferDC)
                record->staticBrush = brushFromDrawing(dc, rootPanel->bufferDC, rootPage->window, control);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(record->staticBrush);
}

// What shows through a themed control's transparent parts: the page's
// drawing, copied from the buffer it was rendered into.
LRESULT onPagePrintClient(const PanelExPage* page, PanelEx* panel, HWND window, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT handled = callCallback(panel, window, WM_PRINTCLIENT, wParam, lParam))
        return handled;
    const auto dc = reinterpret_cast<HDC>(wParam);
    RECT box{};
    const int clip = dc ? GetClipBox(dc, &box) : ERROR;
    if (clip != NULLREGION && clip != ERROR)
        copyDrawingBehind(page->trackingRecord, window, dc, box);
    return 0;
}

// Rebars hosted on the page span its width.
LRESULT onPageSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    placeHostRebars(window, -1, client.right);
    return 0;
}

}  // namespace

bool renderRootPageNow(PanelEx* root, HRGN region)
{
    LockGuard guard(compositionLock);
    if (!isLivePanel(root) || !root->currentPage || root->renderState.painting || collectionOf(root))
        return false;
    PanelExPage* page = root->currentPage;
    const HWND window = page->window;
    // A hidden or minimised page gets no paint: it is left to the one that showing it brings.
    if (!page->trackingRecord || page->trackingRecord->rootPanel != root || !IsWindowVisible(window) ||
        IsIconic(GetAncestor(window, GA_ROOT)))
        return false;
    // What is still invalid on the page (earlier marks, the system's own) is
    // drawn by this render too, and validated, as its paint would have been;
    // then the windows with painting pending paint and add their areas.
    takeUpdateRegion(window, region);
    const bool collected = !childWindowsInOrder(page->trackingRecord).empty();
    if (collected)
        collectPendingPaints(root, window, region);
    // A paint of the pass may have freed the panel or changed its page.
    if (!isLivePanel(root) || root->currentPage != page || !isLivePage(page))
        return true;
    RECT box{};
    if (GetRgnBox(region, &box) == NULLREGION)
        return true;
    root->renderState.painting = 1;
    root->renderState.pendingPaintsCollected = collected ? 1 : 0;
    if (HDC dc = GetDC(window)) {
        SelectClipRgn(dc, region);
        if (page->renderMode != RENDERMODE_BYROOT && root->redrawOff == 0)
            renderPanelExPage(page, dc, window, nullptr, 0);
        ReleaseDC(window, dc);
    }
    if (isLivePanel(root)) {
        root->renderState.painting = 0;
        root->renderState.pendingPaintsCollected = 0;
        finishRootPaint(root);
    }
    return true;
}

LRESULT CALLBACK panelExPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PanelExPage* page = pageOfWindow(window);
    PanelEx* panel = page && isLivePanel(page->panel) ? page->panel : nullptr;
    if (!panel)
        return DefWindowProcW(window, message, wParam, lParam);

    switch (message) {
    case WM_NCDESTROY:
        return onPageDestroyed(page, panel, window);
    case WM_SKINUPDATE:
        callCallback(panel, panel->window, message, wParam, lParam);
        if (PanelEx* still = panelOfWindow(page->panelWindow))
            callCallback(still, window, message, wParam, lParam);
        return 0;
    case WM_PAINT:
        return onPagePaint(page, panel, window, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
        // Commands climb only while nobody on the way handles them.
        if (LRESULT handled = callCallback(panel, panel->window, message, wParam, lParam))
            return handled;
        return SendMessageW(grandparentOf(window), message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        applyCursorUnderPointer(page, window);
        callCallback(panel, window, message, wParam, lParam);
        return SendMessageW(grandparentOf(window), message, wParam, lParam);
    case WM_MOUSELEAVE:
    case WM_REBARHEIGHTCHANGED:
    case WM_LINKHOVER:
    case WM_LINKCLICK:
        callCallback(panel, window, message, wParam, lParam);
        return SendMessageW(grandparentOf(window), message, wParam, lParam);
    case WM_NOTIFY: {
        const LRESULT result = callCallback(panel, window, message, wParam, lParam);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && isToolBarExWindow(header->hwndFrom))
            return result;
        return SendMessageW(grandparentOf(window), message, wParam, lParam);
    }
    case WM_CTLCOLORSTATIC:
        return onPageStaticColour(page, panel, window, wParam, lParam);
    case WM_PRINTCLIENT:
        return onPagePrintClient(page, panel, window, wParam, lParam);
    case WM_SIZE:
        return onPageSize(window);
    case WM_NCHITTEST:
        if (page->flags & PAGE_HIT_TRANSPARENT)
            return HTTRANSPARENT;
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        if (LRESULT handled = callCallback(panel, window, message, wParam, lParam))
            return handled;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace tavlin
