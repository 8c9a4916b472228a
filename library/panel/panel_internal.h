// Internal interface of panels and pages: the PanelEx and PanelExPage
// records, their window procedures and the lookups the exports share.
//
// Sections:
//   1. Records
//   2. Lookups and lifetime
//   3. Window classes and procedures
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image_internal.h"
#include "render/render_internal.h"

namespace tavlin {

// ---- 1. Records -------------------------------------------------------------

// How the page renderer draws a page.
enum PageRenderMode : uint8_t { RENDERMODE_SELF = 0, RENDERMODE_BYROOT = 1, RENDERMODE_NESTED = 2 };

// Page flags of the flags fields (first layer and page, and second layer).
enum PageFlag : uint32_t {
    PAGE_CENTRE_X_PERCENT = 0x1,
    PAGE_CENTRE_Y_PERCENT = 0x2,
    PAGE_NESTED_UNCLIPPED = 0x4,
    PAGE_CENTRE_HORIZONTALLY = 0x10,
    PAGE_CENTRE_VERTICALLY = 0x20,
    PAGE_STRETCH_OR_ONCE = 0x80,
    PAGE_TILE_ROW = 0x100,
    PAGE_TILE_COLUMN = 0x200,
    PAGE_FROM_RIGHT = 0x400,
    PAGE_FROM_BOTTOM = 0x800,
    PAGE_WHITE_TRANSPARENT = 0x1000,
    PAGE_SECOND_LAYER = 0x2000,
    PAGE_HIT_TRANSPARENT = 0x8000,
    PAGE_NOT_CONTAINER = 0x10000,
};

// One page of a panel; owned by its panel's page list, also the page
// window's "Tavlin_PanelExPage" property.
struct PanelExPage {
    HWND window = nullptr;
    HWND panelWindow = nullptr;
    PanelEx* panel = nullptr;
    int32_t background = 0;            // -1 none, 0..11 built-in, else a Gradient
    HIMAGELIST imageList = nullptr;    // first image layer
    int32_t creationWidth = 0, creationHeight = 0;
    int32_t imageX = 0, imageY = 0, imageWidth = 0, imageHeight = 0;
    uint32_t flags = 0;                // first layer and page flags
    INT_PTR cursor = 0;                // cursor handle; 0 the arrow; negative leaves it alone
    HWND horizontalBar = nullptr;
    TrackWin* horizontalBarRecord = nullptr;
    int32_t horizontalShown = 0;
    HWND verticalBar = nullptr;
    TrackWin* verticalBarRecord = nullptr;
    int32_t verticalShown = 0;
    HWND sizeBox = nullptr;
    TrackWin* sizeBoxRecord = nullptr;
    int32_t autoscroll = 0;
    int32_t noHorizontal = 0, noVertical = 0;
    int32_t barsOutsideContent = 0;
    int32_t horizontalPosition = 0, verticalPosition = 0;
    int32_t horizontalRange = 0, verticalRange = 0;
    int32_t horizontalStep = 0, verticalStep = 0;  // 0 means 10
    int32_t contentRight = 0, contentBottom = 0;
    RECT pageRect{};
    RECT horizontalLayoutRect{}, verticalLayoutRect{};
    uint8_t layoutChanged = 0;
    uint8_t extentsStale = 0;
    int32_t secondBackground = 0;
    HIMAGELIST secondImageList = nullptr;
    int32_t secondX = 0, secondY = 0, secondWidth = 0, secondHeight = 0;
    uint32_t secondFlags = 0;
    ImagePartCache* borderCache = nullptr;
    uint16_t alpha = 0;
    uint8_t renderMode = RENDERMODE_SELF;
    TrackWin* trackingRecord = nullptr;
    PageBackgroundCache backgroundCache;  // the renderer's kept background
};

// One panel; the panel window's "Tavlin_PanelEx" property.
struct PanelEx {
    int32_t id = 0;
    HWND window = nullptr;
    int32_t width = 0, height = 0;     // creation size; every new page is made this size
    PanelExPage* currentPage = nullptr;
    WNDPROC userCallback = nullptr;
    HDC bufferDC = nullptr;            // off-screen buffer of the renderer
    HBITMAP bufferImage = nullptr;
    int32_t bufferWidth = 0, bufferHeight = 0;
    // The serial of the background picture the buffer holds over the whole
    // drawing area with nothing drawn over it (0: none); never once the
    // program has been handed the buffer.
    uint64_t bufferPicture = 0;
    uint8_t bufferHandedOut = 0;
    HDC alphaDC = nullptr;             // buffer for translucent pages
    HBITMAP alphaImage = nullptr;
    int32_t alphaWidth = 0, alphaHeight = 0;
    // The serial of the background picture the alpha buffer holds over the
    // whole of `alphaPictureBox` between renders, with nothing drawn over it
    // (0: the buffer is transparent black, as after every other render).
    uint64_t alphaPicture = 0;
    RECT alphaPictureBox{};
    uint32_t alphaBufferFills = 0;     // pictures copied and boxes cleared in the alpha buffer (tests read it)
    TrackWin* trackingRecord = nullptr;
    int32_t lastClientWidth = 0, lastClientHeight = 0;
    uint8_t redrawOff = 0;             // as a composition root: must not redraw
    RenderState renderState;
    uint8_t destroying = 0;            // from WM_DESTROY on
    std::vector<std::unique_ptr<PanelExPage>> pages;  // in order
};

// ---- 2. Lookups and lifetime ------------------------------------------------

// The panel record of a window of this process, or null. On the GUI thread
// the result stays valid until the panel window is destroyed; other threads
// call it under compositionLock and use the result only while holding it.
PanelEx* panelOfWindow(HWND window);
// The panel named by a control reference (number or window), or null.
PanelEx* panelOf(INT_PTR reference);
// The page record of a page window, or null (same rules as panelOfWindow).
PanelExPage* pageOfWindow(HWND window);
// The first page whose position or window equals the reference, or null.
PanelExPage* findPage(PanelEx* panel, INT_PTR reference);
// Position of a page in its panel's list, -1 when it is not there.
int pagePosition(const PanelEx* panel, const PanelExPage* page);

// Live records, for pointers that may have gone stale; under compositionLock.
bool isLivePanel(const PanelEx* panel);
bool isLivePage(const PanelExPage* page);
void registerPanel(PanelEx* panel);
void unregisterPanel(PanelEx* panel);
void registerPage(PanelExPage* page);
void unregisterPage(PanelExPage* page);

// The page before which the next added page is inserted; null appends.
extern PanelExPage* pageInsertBefore;

// RefreshPanelEx for a panel window (no control-number lookup); any thread.
int refreshPanelWindow(HWND panelWindow, RECT* rectangle, int flags);
// RefreshPanelEx with flags 0 that only marks the area on the panel's own
// thread: the root page renders once for all marks, at the next turn of the
// message loop or with the next immediate refresh. Other threads refresh at once.
int markPanelArea(HWND panelWindow, RECT* rectangle);
// Renders a root's current page at once, straight into its window, over
// `region` (root page coordinates; pending paints and what the page still
// has invalid are added to it), without a paint message round trip; the
// root page's own paint renders through it too. GUI thread. False when the
// page must be painted through its window instead (hidden, or already
// painting or collecting its windows' paints).
bool renderRootPageNow(PanelEx* root, HRGN region);
// ShowPanelExPage for a panel and one of its pages; GUI thread.
int showPanelPage(PanelEx* panel, PanelExPage* page);
// Applies a page's cursor: positive as a handle, 0 the arrow, negative not at all.
void applyPageCursor(const PanelExPage* page);

// Page scrolling, GUI thread. The page's content is its visible children;
// each routine returns 0.
int computeContentExtents(PanelExPage* page);
// Moves the page by (dx, dy) and fits it to its content, a pixel larger than the panel.
int resizePageToContent(PanelExPage* page, int dx, int dy);
// Shows the bars the content needs, hides the others, gives the bars their ranges.
int updateScrollBars(PanelExPage* page);
// Places the bars and the size box at the panel's edges.
int layoutScrollBars(PanelExPage* page);
// RefreshPanelEx's scroll layout: extents when stale, then, forced or when
// the layout changed, size, bars and layout.
int layOutPageScrolling(PanelExPage* page, bool force);
// The panel's WM_HSCROLL and WM_VSCROLL from its current page's bars.
int scrollPage(PanelEx* panel, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK scrollbarBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sets a root panel's redraw-off byte through its current page; 1, or 0 when
// the panel, its page, the page's record or the root is missing.
int setPanelExRedraw(INT_PTR reference, uint8_t redraw);

// ---- 3. Window classes and procedures ----------------------------------------

extern const wchar_t panelExClassName[];
extern const wchar_t panelExPageClassName[];
// The module whose instance the panel and page windows are made with.
HINSTANCE panelModule();
bool registerPanelExClass();
bool registerPanelExPageClass();

LRESULT CALLBACK panelExProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK panelExPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tavlin
