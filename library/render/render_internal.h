// Internal interface of the rendering engine: window tracking, the patched
// system functions, and the animation and render threads.
//
// Sections:
//   1. Window tracking
//   2. Function patching
//   3. UI-style backgrounds
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/image_internal.h"

namespace tavlin {

struct PanelEx;
struct PanelExPage;

// ---- 1. Window tracking -------------------------------------------------------

// What kind of control a tracked window is, from its class name.
enum TrackKind : int32_t {
    KIND_OTHER = 0,
    KIND_PANELEX = 1,
    KIND_PANELEXPAGE = 2,
    KIND_TOOLBAR = 3,
    KIND_COMBOBOX = 4,
    KIND_COMBOEDIT = 5,
    KIND_PROGRESS = 6,
    KIND_BUTTON = 7,
    KIND_SCROLLBAR = 8,
    KIND_SCROLLBARBOX = 9,
    KIND_STATIC = 10,
    KIND_CONTAINER = 11,
    KIND_TAB = 12,
    KIND_GROUPBOX = 13,
    KIND_EDIT = 14,
    KIND_RICHEDIT = 15,
    KIND_REBAR = 16,
    KIND_LISTBOX = 17,
    KIND_LISTVIEW = 18,
    KIND_HEADER = 19,
    KIND_UPDOWN = 20,
    KIND_SPLITTERWINDOW = 21,
    KIND_TREEVIEW = 22,
    KIND_TRACKBAR = 23,
    KIND_MONTHCAL = 24,
    KIND_WEBBROWSER = 25,
    KIND_SHELLEMBEDDING = 26,
    KIND_SHELLDOCOBJECTVIEW = 27,
    KIND_IESERVER = 28,
};

// Depth of the saved real-DC stacks of diverted painting.
constexpr int DIVERTED_DC_STACK_SIZE = 1000;

// The per-window record of every tracked window of the hooked thread, stored
// as its "Tavlin_trackWin" property. Made zeroed by attachTrackWin, freed at
// WM_NCDESTROY under compositionLock. Pointers to panels, pages and other
// records are cleared when those go (see freeTrackWin, forgetPanelLinks).
struct TrackWin {
    HWND window = nullptr;
    WNDPROC savedProc = nullptr;       // every message not consumed goes here
    HWND parent = nullptr;             // GetParent when made, refreshed at WM_SHOWWINDOW
    TrackWin* parentTrack = nullptr;   // record of `parent`, 0 when it has none (set by setParentTrack)
    int32_t kind = KIND_OTHER;
    uint8_t hadTransparentStyle = 0;   // WS_EX_TRANSPARENT before the library added it
    uint8_t visible = 0;
    uint8_t sizeLimited = 0;           // LimitWindowSize has set limits
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    PanelEx* ownPanel = nullptr;       // the window's own panel record (PanelEx windows)
    PanelExPage* ownPage = nullptr;    // the window's own page record (page windows)
    // Links to the composition root; rootPanel non-zero means "in a composition".
    HWND rootWindow = nullptr;
    HWND rootPageWindow = nullptr;
    PanelEx* rootPanel = nullptr;
    PanelExPage* rootPage = nullptr;
    PanelEx* enclosingPanel = nullptr; // nearest panel at or above the window
    uint8_t hasForeignChildren = 0;
    HBRUSH staticBrush = nullptr;      // background brush for WM_CTLCOLORSTATIC
    // The drawing the static brush was made from (client size, top-down),
    // when a composite made it: one finding the same drawing keeps the brush.
    std::vector<uint32_t> staticBrushPixels;
    // Diverted painting: memory DCs over the window's off-screen buffers.
    HDC clientDC = nullptr, windowDC = nullptr;
    HDC lastRealDC = nullptr;
    int32_t paintDepth = 0;
    std::array<HDC, DIVERTED_DC_STACK_SIZE> paintDCs{};
    int32_t getDCDepth = 0;
    std::array<HDC, DIVERTED_DC_STACK_SIZE> getDCs{};
    std::array<uint8_t, DIVERTED_DC_STACK_SIZE> getDCKinds{};
    // The DC each getDCs entry handed out, so ReleaseDC pairs by DC value.
    std::array<HDC, DIVERTED_DC_STACK_SIZE> getDCsHandedOut{};
    HBITMAP clientBuffer = nullptr, windowBuffer = nullptr;  // 32-bit images in clientDC, windowDC
    int32_t clientBufferWidth = 0, clientBufferHeight = 0, windowBufferWidth = 0, windowBufferHeight = 0;
    uint8_t paintedSinceRefresh = 0;
    uint8_t refreshRequested = 0;
    HRGN clientClip = nullptr, windowClip = nullptr;
    // The timer procedures hostedTimerProc wraps, by timer identifier.
    std::map<UINT_PTR, TIMERPROC> wrappedTimerProcs;
    uint32_t scrollState = 0;          // emulated scroll-bar state bits
    HDC nullDC = nullptr;              // memory DC with an empty clip, while painting is suppressed
    HRGN nullRegion = nullptr;
    int8_t paintSuspend = 0;           // painting in a composition is suppressed while above 0
    RECT lastCompositeRect{};
    // A toolbar's place on its root page when its whole client buffer last
    // got the drawing behind it; a later repaint copies only what it repaints.
    RECT drawingBehindPlace{};
    uint8_t dcNesting = 0;
    uint8_t neverDivert = 0;           // web-browser kinds
    uint8_t libraryErases = 0;         // the library paints the background itself
    uint8_t hostRefreshing = 0;        // the menus' host procedure refreshes this window itself
    // A repaint the compositor sends itself: 1 while the window's BeginPaint
    // is to be given its diverted DC clipped to composedPaintClip (client
    // coordinates, taken by that BeginPaint) without the system's paint DC,
    // 2 once it was. composedPaintArea is the area repainted, which the
    // system would report as the paint rectangle. With composedPaintErases
    // that BeginPaint sends the window its WM_ERASEBKGND first, as the
    // system's does for an erase pending.
    uint8_t composedPaint = 0;
    uint8_t composedPaintErases = 0;
    HRGN composedPaintClip = nullptr;
    RECT composedPaintArea{};
    // The bitmaps clientDC and windowDC held when made: selected back before
    // the DCs are deleted, so the buffers are never deleted while selected.
    HGDIOBJ clientDCInitialBitmap = nullptr, windowDCInitialBitmap = nullptr;
    // The records whose parentTrack is this one (kept by setParentTrack).
    std::unordered_set<TrackWin*> childTracks;
    // The window's children from the top of the Z order down, as listed
    // last, while `childOrderKnown` (see childWindowsInOrder).
    std::vector<HWND> childOrder;
    uint8_t childOrderKnown = 0;
};

// The tracking record of a window, or null.
TrackWin* trackRecordOf(HWND window);
// The record's child windows from the top of the Z order down. Listing them
// costs the system a round trip per window, so the list is kept until a
// child is created, destroyed, re-parented or moved in the Z order
// (forgetChildOrder). It may still name a child being destroyed.
std::vector<HWND> childWindowsInOrder(TrackWin* record);
// The record's children have changed or changed order; null does nothing.
void forgetChildOrder(TrackWin* record);
// Deletes a static control's background brush and forgets what it showed.
void releaseStaticBrush(TrackWin* record);

// Every live record; changed on the GUI thread under compositionLock.
extern std::unordered_set<TrackWin*> liveTrackRecords;
// The live records by window, changed with liveTrackRecords: a lookup asks
// no window property of the system (a round trip to the server on Wine).
extern std::unordered_map<HWND, TrackWin*> trackRecordsByWindow;
// True while the record is alive. Callers off the GUI thread hold compositionLock.
bool isLiveTrackWin(const TrackWin* record);

// In a composition: rootPanel set. Hosted: in a composition and neither a panel nor a page.
inline bool inComposition(const TrackWin* record) { return record && record->rootPanel; }
inline bool isPanelOrPage(const TrackWin* record)
{
    return record && (record->kind == KIND_PANELEX || record->kind == KIND_PANELEXPAGE);
}
inline bool isHosted(const TrackWin* record) { return inComposition(record) && !isPanelOrPage(record); }

// A window's outer or client rectangle in the client coordinates of another
// window (0: the screen).
inline RECT windowRectIn(HWND window, HWND target)
{
    RECT rectangle{};
    GetWindowRect(window, &rectangle);
    MapWindowPoints(nullptr, target, reinterpret_cast<POINT*>(&rectangle), 2);
    return rectangle;
}
// Adds a rectangle to a region.
inline void addRectangleToRegion(HRGN region, const RECT& rectangle)
{
    if (HRGN added = CreateRectRgnIndirect(&rectangle)) {
        CombineRgn(region, region, added, RGN_OR);
        DeleteObject(added);
    }
}
inline RECT clientRectIn(HWND window, HWND target)
{
    RECT rectangle{};
    GetClientRect(window, &rectangle);
    MapWindowPoints(window, target, reinterpret_cast<POINT*>(&rectangle), 2);
    return rectangle;
}

// The window-creation hook (WH_CALLWNDPROC) that StartTavlin installs.
LRESULT CALLBACK callWndProcHook(int code, WPARAM wParam, LPARAM lParam);

// Sets the record's parentTrack and keeps the index of each record's
// children, so that freeing a record clears the links to it in proportion to
// its children. GUI thread.
void setParentTrack(TrackWin* record, TrackWin* parent);

// Gives a window its record and subclasses it with trackWinProc; returns 0.
int attachTrackWin(HWND window);
// Frees a record and every GDI object it holds, and clears the pointers other
// records and the panel or page keep to it. GUI thread, WM_NCDESTROY.
void freeTrackWin(TrackWin* record);
// Re-links the whole composition that holds the record (root 0 = find it); returns 0.
int linkComposition(TrackWin* record, TrackWin* root, PanelEx* enclosing);
// The outermost KIND_PANELEX record among the record and its parentTrack chain, or 0.
TrackWin* findCompositionRoot(TrackWin* record);
// The control that sits directly on a page, or the fallback (0 = the window).
HWND findPageControl(HWND window, HWND fallback);
int setTrackWinVisible(TrackWin* record, uint8_t visible);
// The kind and flags a class name gives; `parentClass` decides Edit inside ComboBox.
struct KindOfClass {
    int32_t kind;
    uint8_t libraryErases;
    uint8_t neverDivert;
};
KindOfClass classifyWindowClass(const wchar_t* className, const wchar_t* parentClass, LONG style);

// Clears every record's links into a panel or page that is being freed.
// GUI thread, under compositionLock.
void forgetPanelLinks(const PanelEx* panel);
void forgetPageLinks(const PanelExPage* page);

// The tracked-window procedure and its helpers.
LRESULT CALLBACK trackWinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int adjustPaintSuspend(TrackWin* record, int raise, int childCall);
int setControlTransparent(HWND window, int on, int depth);

// State the hook keeps for the menus' popup menus.
extern int lastPopupTitle;
extern HWND popupMenuWindow;
extern WNDPROC popupMenuSavedProc;

// The render thread's kernel thread identifier, 0 while it does not run.
extern std::atomic<DWORD> renderThreadId;

// ---- 1b. Composition state of a root -------------------------------------------

// A window to redraw when the next frame is handed to the root; at most one per window.
struct DeferredRedraw {
    HWND window = nullptr;
    RECT rectangle{};    // in the window's client coordinates
    uint8_t kind = 0;    // 0 update, 1 erase with children and frame, 2 invalidate only
};

// The render bookkeeping of a composition root, inside every PanelEx. Every
// field but `rendering` is used under compositionLock.
struct RenderState {
    std::atomic<uint8_t> rendering{0};    // the render thread drives this composition
    HRGN invalidRegion = nullptr;         // area still to repaint, root page coordinates
    int32_t pendingCounter = 0;           // end-of-paint steps that keep the state (0 or 1)
    std::vector<RECT> invalidRects;       // rectangles queued while rendering
    std::vector<DeferredRedraw> deferredRedraws;
    uint8_t painting = 0;                 // the root page is being rendered on the GUI thread
    // The render in progress follows a pass in which every window on the
    // page with painting pending painted (collectPendingPaints).
    uint8_t pendingPaintsCollected = 0;
    uint32_t renders = 0;                 // renders of the root page into its window (tests read it)
};

// Queues a rectangle (root page coordinates) while the root is rendering; returns 0.
int queueInvalidRect(PanelEx* root, const RECT& rectangle);
// 1 when the rectangle must be drawn in the current render of the root.
int rectNeedsRedraw(PanelEx* root, const RECT& rectangle);
// The part of the record's client area that no enclosing panel clips away, in
// the coordinates of its root page window. A record of 0 leaves it untouched.
void visibleClientRect(RECT* out, const TrackWin* record, int keepScrollBars);
// The end-of-paint step of a root; the caller holds compositionLock. Returns 0.
int finishRootPaint(PanelEx* root);
// Frees the state's region and empties its lists; the caller holds compositionLock.
void freeRenderState(RenderState& state);

// ---- 1c'. The page renderer and the compositor ------------------------------------

// Renders a page: with targetWindow 0 directly (a page that draws itself goes
// through its panel's off-screen buffer into dc), else straight into dc, whose
// logical coordinates are the target's client coordinates (nested drawing).
// offsetMode 1: dc is an enclosing page's alpha buffer. Returns 0.
int renderPanelExPage(PanelExPage* page, HDC dc, HWND pageWindow, HWND targetWindow, int offsetMode);
// After a panel changed parent: as a root its pages draw themselves; nested
// (a graph's output page back in its window) it keeps no buffer, its pages
// being drawn into the root's.
void settleReparentedPanel(PanelEx* panel);
// The smallest power of two at least n (n from 1).
int nextPowerOfTwo(int n);
// Where an image layer of width x height lies in an area by its placement
// flags, relative to the area's top-left.
RECT placeImageLayer(int areaWidth, int areaHeight, int x, int y, int width, int height, uint32_t flags);
// Around one drawing step into a page's alpha buffer: the second call makes
// the rectangle's alpha opaque. Returns 0.
int forceAlphaOpaque(HWND window, HDC dc, const RECT& rect);

// A page's library background (gradient, themed part, image layers, drawn
// inside the border clip) and its border image kept as pictures, so that a
// redraw copies them rather than drawing them again. The picture is rebuilt whenever what it was
// drawn from differs: size, values, gradients, theme, system colours, the
// border and the page's own changes (`invalidate`).
struct PageBackgroundPicture;
struct KeptBlend;
struct PageBackgroundCache {
    PageBackgroundCache();
    ~PageBackgroundCache();
    PageBackgroundCache(const PageBackgroundCache&) = delete;
    PageBackgroundCache& operator=(const PageBackgroundCache&) = delete;
    // The page's layers changed in a way the values do not show (a new image list).
    void invalidate() { ++serial; }
    uint32_t serial = 0;
    std::unique_ptr<PageBackgroundPicture> picture;
    std::unique_ptr<PageBackgroundPicture> border;  // the border image, drawn over everything but the paint
    uint32_t copies = 0;  // renders that copied the background picture (tests read it)
    // A translucent page's last blend over its root's unchanged picture.
    std::unique_ptr<KeptBlend> blend;
    uint32_t blends = 0;  // renders that blended the page's alpha buffer (tests read it)
};
// The tests' seam: false draws every background afresh on every render, as
// before the pictures were kept.
extern bool keepPageBackgrounds;
// The tests' seam: false repaints static texts, trackbars and toolbars at
// each composite through RedrawWindow and the system's paint DC, as before
// the compositor sent their paint itself.
extern bool composeRepaintsDirectly;

// Composites the child windows of the record's window into dc (target
// coordinates); clip 0 takes dc's clip box. Returns 0.
int compositeChildren(TrackWin* record, HWND target, HDC dc, const RECT* clip);
// Adds to a root page's update region (or to `region`, root page coordinates,
// when given) the area of every visible window below `window` that has
// painting pending: the render composites them, and they paint into their
// buffers there instead of asking for renders of their own.
void addPendingPaints(HWND pageWindow, HWND window, HRGN region);
// While a root page takes its windows' pending painting before it renders:
// the windows of its composition paint now, and the area of each paint, and
// of each mark they make, goes into `region` (root page coordinates) instead
// of invalidating the page. One per thread; the thread holds compositionLock.
struct PendingPaintCollection {
    PanelEx* root = nullptr;
    HWND pageWindow = nullptr;
    HRGN region = nullptr;
};
extern thread_local PendingPaintCollection* pendingPaintCollection;
// The collection of the root's, when this thread is running it; else 0.
PendingPaintCollection* collectionOf(const PanelEx* root);
// Has every window below the root page with painting pending paint, one
// server round trip for each of them rather than one question to every
// window, and adds their areas to `region`: the render composites them, and
// they paint into their buffers now instead of asking for renders of their
// own. The page's own invalid area is the caller's to take first.
void collectPendingPaints(PanelEx* root, HWND pageWindow, HRGN region);
// At a window's WM_PAINT: the area it is about to paint, while its root collects.
void addCollectedPaint(const TrackWin* record, HWND window);
// Adds a root page's own update region to `region` and validates it (its
// children keep theirs); false when nothing was pending.
bool takeUpdateRegion(HWND pageWindow, HRGN region);
// Composites the scroll bars of a panel (its record) showing the page. Returns 0.
int compositeScrollBars(TrackWin* panelRecord, PanelExPage* page, HWND target, HDC dc);
// Prints a group box into dc at its place in the target; opaque fills its
// transparent pixels. Returns 0.
int printGroupBox(HWND window, HWND target, HDC dc, int opaque);
// Copies what the page drawing shows behind `area` (the window's client
// coordinates) into dc at the same place: the enclosing translucent page's
// buffer while it is drawn, else the root's buffer. False before either exists.
bool copyDrawingBehind(const TrackWin* record, HWND window, HDC dc, const RECT& area);
// Sets the alpha of every pixel whose alpha is 0 in a 32-bit bitmap. Returns 0.
int fillZeroAlpha(HDC dc, HBITMAP bitmap, uint8_t alpha);
// Deferred redraws of a root: queued per window, replayed at each frame. Return 0.
int queueDeferredRedraw(PanelEx* root, HWND window, const RECT& rectangle, uint8_t kind);
int replayDeferredRedraws(PanelEx* root);

// ---- 1c. Diverted painting and emulated scroll bars, as tracking calls them ----

// The kinds of DC divertDC prepares.
enum DivertedDCKind : int32_t { DIVERTED_WINDOW_DC = -1, DIVERTED_AUTOMATIC_DC = 0, DIVERTED_CLIENT_DC = 1 };

// The window's diverted client or window DC for a real DC (0 = none): a
// memory DC over a buffer that only grows, clipped to the real DC's visible
// region. With push 1 the real DC is saved on the getDCs stack; with push and
// returnReal 1 the real DC itself is handed back. Gives nullDC while painting
// is suspended, 0 for an unknown kind.
HDC divertDC(TrackWin* record, HDC realDC, int32_t kind, int push, int returnReal);
// The one way a diverted window asks its composition to refresh: `box` is in
// the window's client coordinates, mapped to the enclosing panel's current
// page, and marked there (markPanelArea): what windows paint in one turn of
// the message loop is shown by one render. Does nothing (returns 0) when the
// record is missing or has no root or enclosing panel; sets refreshRequested
// otherwise.
int refreshHostedArea(TrackWin* record, RECT box);
// Test seam: sees each hosted refresh with its box in page coordinates.
using HostedRefreshObserver = void (*)(const TrackWin* record, HWND panelWindow, const RECT& pageBox);
void setHostedRefreshObserver(HostedRefreshObserver observer);
// The offset of the client area inside the window rectangle (border, caption).
POINT nonClientOffset(HWND window);
// Hosted, and not a group box (group boxes are composited by printing them).
bool paintingDiverted(const TrackWin* record);

// Runs the window's standard scroll bars for a hosted window; 1 when consumed.
int emulateScrollBars(TrackWin* record, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Draws a hosted window's emulated scroll bars; refresh 1 asks the composition
// to show them. `area` 0 means the whole bars.
int drawEmulatedScrollBars(TrackWin* record, const RECT* area, int refresh);
// Draws them again as the press in progress shows them (a dragged thumb where
// the pointer holds it): after something else painted the window's frame
// into its buffer. refresh 1 asks the composition to show them.
int redrawEmulatedScrollBars(TrackWin* record, int refresh = 0);
// Whether the library draws the standard scroll bars of hosted windows itself
// (SetScrollInfo then draws no system bars for them): without a visual
// style, and while hosted non-client painting is not known to be diverted.
bool libraryDrawsHostedScrollBars();
// The hook of a pressed emulated scroll bar, 0 while none is pressed.
extern HHOOK scrollDragHook;

// TrackWin::scrollState: the part pressed, 0 when none. The two thumb states
// are whole values; SCROLLSTATE_INSIDE goes with an arrow or page part while
// the pointer is over it (drawn pushed, repeats act).
enum ScrollState : uint32_t {
    SCROLLSTATE_VTHUMB = 1,
    SCROLLSTATE_HTHUMB = 2,
    SCROLLSTATE_UP = 0x4,
    SCROLLSTATE_DOWN = 0x8,
    SCROLLSTATE_LEFT = 0x10,
    SCROLLSTATE_RIGHT = 0x20,
    SCROLLSTATE_PAGEUP = 0x40,
    SCROLLSTATE_PAGEDOWN = 0x80,
    SCROLLSTATE_PAGELEFT = 0x100,
    SCROLLSTATE_PAGERIGHT = 0x200,
    SCROLLSTATE_INSIDE = 0x400,
};
// The timer of arrow and page repeats, set on the pressed window.
constexpr UINT_PTR TIMER_SCROLLREPEAT = 0xD0E3;

// Whether the system's non-client painting (frames, scroll bars) of hosted
// windows reaches their window buffers, measured at the first non-client
// paint of a hosted window that shows a bar. Undecided counts as not diverted.
enum class NonClientDiversion : uint8_t { Undecided, Diverted, Undiverted };
NonClientDiversion hostedNonClientDiversion();
void setHostedNonClientDiversion(NonClientDiversion decided);  // test seam
// Unless measured to reach them, hosted frames and bars miss the buffers.
inline bool hostedNonClientPaintingUndiverted()
{
    return hostedNonClientDiversion() != NonClientDiversion::Diverted;
}
// Before a hosted window's non-client paint while undecided: marks a shown
// bar in the window buffer; false when there is nothing to measure.
bool armNonClientProbe(TrackWin* record, RECT& marked);
// After that paint: the marker covered means diverted, left means not.
void finishNonClientProbe(TrackWin* record, const RECT& marked);

// ---- 1d. The emulated caret ------------------------------------------------------

// The library's one emulated caret for hosted windows; the compositor inverts
// its rectangle while it is shown and in the visible phase of its blink.
// Changed only on the hooked GUI thread.
struct CaretState {
    HWND window = nullptr;           // window of the last CreateCaret; 0 after DestroyCaret
    int32_t width = 0, height = 0;
    int32_t x = 0, y = 0;            // client coordinates of the window
    int32_t previousX = 0, previousY = 0;
    int32_t drawnX = 0, drawnY = 0;  // area the next SetCaretPos repaints
    int32_t hideCount = 0;
    uint8_t shown = 0;
    uint8_t blinkVisible = 0;
    UINT_PTR blinkTimer = 0;         // thread timer running caretBlinkProc
    UINT blinkTime = 0;
    int8_t showCount = 0;            // KIND_EDIT carets show only while it is 1
};
extern CaretState caretState;
// Drops the caret state and its blink timer when the caret's window goes.
void forgetCaretWindow(HWND window);
// The thread the creation hook runs on (StartTavlin's thread), 0 when none.
extern std::atomic<DWORD> hookedGuiThreadId;

// ---- 2. Function patching -----------------------------------------------------

// Length in bytes of the x86 instruction at `code` (prefixes, opcode, ModRM,
// SIB, displacement and immediate), or -1 when the decoder refuses it. Mode 64
// decodes 64-bit code, any other value 32-bit code. Reads only the
// instruction's own bytes.
int getInstructionLength(const uint8_t* code, int mode);

// The block that holds every trampoline: allocated readable, writable and
// executable on the first patch, never freed; `hookMemNext` is its next free
// position. Both stay 0 until then.
constexpr size_t HOOK_MEMORY_SIZE = 4096;
extern uint8_t* hookMem;
extern uint8_t* hookMemNext;

// Patches the code at `address` (or, when it begins with a short jump, at the
// jump's destination) so that it jumps to `replacement`, and stores in *entry a
// trampoline that runs the moved instructions and continues in the original
// code. Returns the number of bytes moved (5 or more), or 0 when refused:
// undecodable bytes, a short relative branch or a 16-bit relative branch in the
// moved stretch, no room left in `hookMem`, or memory that cannot be made
// writable. A refusal changes no byte, no entry and no free position. Holds
// no window state.
int patchAt(void* address, const void* replacement, void** entry);

// The pass-through entries of the 19 patched functions: each the address of its
// trampoline, 0 while the function is unpatched. A replacement reaches the
// system's own behaviour through its entry, with the same signature.
struct PassThroughTable {
    decltype(&::BeginPaint) BeginPaint;
    decltype(&::EndPaint) EndPaint;
    decltype(&::GetDC) GetDC;
    decltype(&::GetDCEx) GetDCEx;
    decltype(&::GetWindowDC) GetWindowDC;
    decltype(&::ReleaseDC) ReleaseDC;
    decltype(&::SetTimer) SetTimer;
    decltype(&::CreateCaret) CreateCaret;
    decltype(&::DestroyCaret) DestroyCaret;
    decltype(&::ShowCaret) ShowCaret;
    decltype(&::HideCaret) HideCaret;
    decltype(&::SetCaretPos) SetCaretPos;
    decltype(&::ScrollWindowEx) ScrollWindowEx;
    decltype(&::SetParent) SetParent;
    decltype(&::SetScrollInfo) SetScrollInfo;
    decltype(&::BeginBufferedAnimation) BeginBufferedAnimation;
    decltype(&::wglCreateContext) wglCreateContext;
    decltype(&::wglMakeCurrent) wglMakeCurrent;
    decltype(&::KillTimer) KillTimer;
};
extern PassThroughTable passThrough;
// The exported addresses as found before patching; 0 where not found.
extern PassThroughTable unpatchedExports;

// The system function behind a pass-through entry: the trampoline when the
// function is patched, else its unpatched export (a replacement may call the
// entry of another function whose patch failed, such as the caret's SetTimer).
// Use: systemEntry(&PassThroughTable::SetTimer)(nullptr, 0, time, procedure).
template <typename Function>
Function systemEntry(Function PassThroughTable::*member)
{
    return passThrough.*member ? passThrough.*member : unpatchedExports.*member;
}

// One patched function: where it lives, its replacement, and the result.
struct PatchedFunction {
    const wchar_t* library;
    const wchar_t* name;
    const void* replacement;
    void** entry;     // its member of passThrough
    void** exported;  // its member of unpatchedExports
    int movedLength;  // bytes moved into the trampoline; 0 while unpatched
};
constexpr int PATCHED_FUNCTION_COUNT = 19;
// The 19 functions in their order of patching.
extern PatchedFunction patchedFunctions[PATCHED_FUNCTION_COUNT];

// Patches one exported function of a loaded library. Returns the number of
// bytes moved into its trampoline (non-zero) when patched, 0 when the name is
// not exported or the patch is refused.
int installApiHook(HMODULE library, const wchar_t* name, const void* replacement, void** entry);

// Patches the 19 functions, once per process (a second call patches nothing);
// returns 0. The patches are never removed.
int installApiHooks();

// The replacements, each with the signature and calling convention of the
// function it replaces. Painting and device contexts:
HDC WINAPI hookedBeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL WINAPI hookedEndPaint(HWND window, const PAINTSTRUCT* paint);
HDC WINAPI hookedGetDC(HWND window);
HDC WINAPI hookedGetDCEx(HWND window, HRGN clipRegion, DWORD flags);
HDC WINAPI hookedGetWindowDC(HWND window);
int WINAPI hookedReleaseDC(HWND window, HDC dc);
HANIMATIONBUFFER WINAPI hookedBeginBufferedAnimation(HWND window, HDC targetDC, const RECT* targetRect,
                                                     BP_BUFFERFORMAT format, BP_PAINTPARAMS* paintParameters,
                                                     BP_ANIMATIONPARAMS* animationParameters, HDC* fromDC,
                                                     HDC* toDC);
HGLRC WINAPI hookedWglCreateContext(HDC dc);
BOOL WINAPI hookedWglMakeCurrent(HDC dc, HGLRC context);
// Caret, timers, scrolling and parents:
UINT_PTR WINAPI hookedSetTimer(HWND window, UINT_PTR identifier, UINT interval, TIMERPROC procedure);
BOOL WINAPI hookedKillTimer(HWND window, UINT_PTR identifier);
BOOL WINAPI hookedCreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL WINAPI hookedDestroyCaret();
BOOL WINAPI hookedShowCaret(HWND window);
BOOL WINAPI hookedHideCaret(HWND window);
BOOL WINAPI hookedSetCaretPos(int x, int y);
int WINAPI hookedScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect,
                                HRGN updateRegion, RECT* updateRect, UINT flags);
HWND WINAPI hookedSetParent(HWND window, HWND newParent);
int WINAPI hookedSetScrollInfo(HWND window, int bar, const SCROLLINFO* information, BOOL redraw);

// ---- 3. UI-style backgrounds ------------------------------------------------------

// Size flags of drawUiStyleBackground: when a cached strip of W x H serves a
// request of w x h. None: W >= w and H >= h (a blitCache entry: equal sizes).
enum UiBackgroundFlags {
    UIBG_SAMEWIDTH = 0x100,    // W = w and H >= h
    UIBG_SAMEHEIGHT = 0x1000,  // H = h and W >= w
    UIBG_SAMESIZE = 0x1100,    // W = w and H = h (slot strip only)
    UIBG_BLITCACHE = 0x10000,  // keep the strip in the slot's blitCache list
};

// Draws the background of a UI colour slot of UISTYLE_OFFICE2003 (or 6) or
// UISTYLE_OFFICE2007 into the rectangle, from a cached strip that is rendered
// when none fits. Other styles and empty rectangles draw nothing. Returns 0.
int drawUiStyleBackground(HDC dc, int style, int slot, const RECT* rect, int flags);
// Renders the rebar background image of each Office style that a rebar wants
// or that no longer fits the widest desktop (force: render existing ones
// again), and hands new images to the rebars. Does nothing without rebars.
int renderRebarBackgrounds(uint8_t force);
// Drops every cached strip, so each slot renders anew on its next draw.
int freeUiColourCaches();

// A style's rebar background. The menus set wanted when a rebar needs one and
// none exists; renderRebarBackgrounds clears it once the image is made.
struct RebarBackground {
    bool wanted = false;
    Image32 image;
};
extern RebarBackground office2003RebarBackground, office2007RebarBackground;
// The widest desktop seen so far, in pixels; it only grows.
extern int widestDesktopWidth;

// GdiAlphaBlend's own pixels for a same-size AC_SRC_ALPHA source-over between
// 32-bit DIB sections in memory DCs, blended with SSE2; any other call goes to
// GdiAlphaBlend itself (the reference path). Same arguments and result.
BOOL blendSourceOver(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

}  // namespace tavlin
