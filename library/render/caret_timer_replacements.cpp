// The replacements of the caret, timer, scrolling and parent functions. A
// window in a composition gets the emulated caret (caretState), timer
// procedures that refresh it under a visual style, scrolling by invalidation
// and renewed links when re-parented; every other call reaches the system
// unchanged, except that CreateCaret makes a width of 0 into 5 and a height of
// 0 into 6 for every window.
//
// Sections:
//   1. Signatures
//   2. Caret
//   3. Timers
//   4. Scrolling and parents
#include "render_internal.h"

#include "core/core_internal.h"

#include <richedit.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavlin {

// ---- 1. Signatures --------------------------------------------------------------

static_assert(std::is_same_v<decltype(&hookedSetTimer), decltype(PassThroughTable::SetTimer)>);
static_assert(std::is_same_v<decltype(&hookedKillTimer), decltype(PassThroughTable::KillTimer)>);
static_assert(std::is_same_v<decltype(&hookedCreateCaret), decltype(PassThroughTable::CreateCaret)>);
static_assert(std::is_same_v<decltype(&hookedDestroyCaret), decltype(PassThroughTable::DestroyCaret)>);
static_assert(std::is_same_v<decltype(&hookedShowCaret), decltype(PassThroughTable::ShowCaret)>);
static_assert(std::is_same_v<decltype(&hookedHideCaret), decltype(PassThroughTable::HideCaret)>);
static_assert(std::is_same_v<decltype(&hookedSetCaretPos), decltype(PassThroughTable::SetCaretPos)>);
static_assert(std::is_same_v<decltype(&hookedScrollWindowEx), decltype(PassThroughTable::ScrollWindowEx)>);
static_assert(std::is_same_v<decltype(&hookedSetParent), decltype(PassThroughTable::SetParent)>);
static_assert(std::is_same_v<decltype(&hookedSetScrollInfo), decltype(PassThroughTable::SetScrollInfo)>);

// ---- 2. Caret -------------------------------------------------------------------

CaretState caretState{};
// Zero while no GUI thread is hooked: onHookedThread then fails for every caller and the caret
// functions pass straight to the system.
std::atomic<DWORD> hookedGuiThreadId{0};

namespace {

constexpr int DEFAULT_CARET_WIDTH = 5;
constexpr int DEFAULT_CARET_HEIGHT = 6;

// The caret state belongs to the hooked GUI thread; other threads' carets are the system's.
bool onHookedThread()
{
    // Loaded once, so both tests see the same value even if another thread stores a new one
    // between them.
    const DWORD thread = hookedGuiThreadId.load();
    return thread != 0 && thread == GetCurrentThreadId();
}

// Does nothing without a timer. The zero left behind matters: hookedDestroyCaret reads a non-zero
// blinkTimer as a sign that the caret may still need wiping, and startBlinking makes a new timer
// from it.
void stopBlinking()
{
    if (caretState.blinkTimer)
        KillTimer(nullptr, caretState.blinkTimer);
    caretState.blinkTimer = 0;
}

// The start values for a new or forgotten caret. showCount starts at -1 so that an edit control
// needs two counted ShowCaret calls (-1 to 0, then 0 to 1) before a third one shows the caret.
void clearCaretFlags()
{
    caretState.shown = 0;
    caretState.blinkVisible = 0;
    caretState.hideCount = 0;
    caretState.showCount = -1;
}

// x and y are client coordinates of the caret's window. A caret of width 5 at x 10 refreshes 10 up
// to, but not including, 15.
void refreshCaretArea(TrackWin* record, int x, int y)
{
    refreshHostedArea(record, RECT{x, y, x + caretState.width, y + caretState.height});
}

// Draws nothing itself: it flips the phase that compositeChildren reads and asks for a refresh of
// the caret's area, which composites the window with or without the inverted rectangle.
VOID CALLBACK caretBlinkProc(HWND, UINT, UINT_PTR, DWORD)
{
    TrackWin* record = trackRecordOf(caretState.window);
    if (!inComposition(record))
        return;
    // Flipped before the test below, so the blink keeps its rhythm while refreshes are held back
    // and the next composite shows the current phase.
    caretState.blinkVisible = static_cast<uint8_t>(1 - caretState.blinkVisible);
    if (record->paintedSinceRefresh || record->paintSuspend)
        return;
    refreshCaretArea(record, caretState.x, caretState.y);
}

// Passing the present timer identifier replaces that timer instead of adding a second one, and
// restarts its interval. With 0 the system allocates a new identifier, so the result must be
// stored.
void startBlinking()
{
    caretState.blinkTimer =
        systemEntry(&PassThroughTable::SetTimer)(nullptr, caretState.blinkTimer, caretState.blinkTime, caretBlinkProc);
}

void logCaret(const wchar_t* what)
{
    debugLog(std::wstring(what) + std::to_wstring(caretState.shown));
}

}  // namespace

// Drops the caret state when its window is the one given. Null is refused first, since it would
// otherwise match the state of no caret. Nothing is refreshed and the system's caret is left
// alone.
void forgetCaretWindow(HWND window)
{
    if (!window || caretState.window != window)
        return;
    stopBlinking();
    clearCaretFlags();
    caretState.window = nullptr;
}

BOOL WINAPI hookedCreateCaret(HWND window, HBITMAP bitmap, int width, int height)
{
    if (width == 0)
        width = DEFAULT_CARET_WIDTH;
    if (height == 0)
        height = DEFAULT_CARET_HEIGHT;
    if (!onHookedThread())
        return systemEntry(&PassThroughTable::CreateCaret)(window, bitmap, width, height);
    debugLog(L"CreateCaret");
    // The previous caret's timer would otherwise go on flipping the phase of the new one.
    stopBlinking();
    caretState.width = width;
    caretState.height = height;
    clearCaretFlags();
    caretState.blinkTime = GetCaretBlinkTime();
    // Makes the first position count as a move: (0, 0) differs from (-1, -1), so hookedSetCaretPos
    // starts the blink timer for it.
    caretState.previousX = caretState.previousY = -1;
    caretState.window = window;
    // In a composition no system caret is made and the bitmap is not used: compositeChildren
    // inverts a plain rectangle of the stored size.
    if (inComposition(trackRecordOf(window)))
        return TRUE;
    return systemEntry(&PassThroughTable::CreateCaret)(window, bitmap, width, height);
}

BOOL WINAPI hookedDestroyCaret()
{
    if (!onHookedThread())
        return systemEntry(&PassThroughTable::DestroyCaret)();
    debugLog(L"DestroyCaret");
    // Cleared before the refresh below, so that a composite it causes no longer draws the caret.
    clearCaretFlags();
    if (caretState.blinkTimer) {
        stopBlinking();
        TrackWin* record = trackRecordOf(caretState.window);
        if (inComposition(record) && record->paintSuspend == 0)
            refreshCaretArea(record, caretState.x, caretState.y);
    }
    // Only now, because the refresh above still needs the window to find its record.
    caretState.window = nullptr;
    return systemEntry(&PassThroughTable::DestroyCaret)();
}

BOOL WINAPI hookedShowCaret(HWND window)
{
    TrackWin* record = trackRecordOf(window);
    if (!onHookedThread() || !inComposition(record) || window != caretState.window)
        return systemEntry(&PassThroughTable::ShowCaret)(window);
    logCaret(L"ShowCaret ");
    BOOL result = FALSE;
    // Hides nest. After two HideCaret calls the first ShowCaret only lowers hideCount from 2 to 1
    // and returns FALSE; the second finds 1, may show the caret, and lowers it to 0.
    if (caretState.hideCount < 2) {
        // An edit control must have reached a showCount of 1 in earlier calls; the other kinds
        // show the caret at once.
        if (caretState.showCount == 1 || record->kind != KIND_EDIT) {
            bool selected = false;
            if (record->kind == KIND_RICHEDIT) {
                CHARRANGE selection{};
                SendMessageW(window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
                // A rich edit with a selection, such as cpMin 3 and cpMax 7, gets no caret; equal
                // ends mean a bare insertion point.
                selected = selection.cpMin != selection.cpMax;
            }
            // The window may have gone while it answered.
            record = trackRecordOf(window);
            if (!selected && record && record->paintSuspend == 0) {
                caretState.shown = 1;
                startBlinking();
                refreshCaretArea(record, caretState.x, caretState.y);
            }
        }
        // Counts up to 1 and stays there. After hookedCreateCaret previousX is -1, so calls
        // normally count only once hookedSetCaretPos has made previousX equal to x.
        if (caretState.showCount != 1 && caretState.x == caretState.previousX)
            ++caretState.showCount;
        result = TRUE;
    }
    if (caretState.hideCount > 0)
        --caretState.hideCount;
    return result;
}

// Unlike hookedShowCaret, this also takes tracked windows outside a composition. Without a root
// panel the system may own a real caret, so its HideCaret runs too and gives the result.
BOOL WINAPI hookedHideCaret(HWND window)
{
    TrackWin* record = trackRecordOf(window);
    if (!onHookedThread() || !record || window != caretState.window)
        return systemEntry(&PassThroughTable::HideCaret)(window);
    logCaret(L"HideCaret ");
    const BOOL result = record->rootPanel ? TRUE : systemEntry(&PassThroughTable::HideCaret)(window);
    stopBlinking();
    // Counted whatever the system answered; hookedShowCaret takes one off for each call.
    ++caretState.hideCount;
    return result;
}

BOOL WINAPI hookedSetCaretPos(int x, int y)
{
    if (onHookedThread() && caretState.window) {
        debugLog(L"SetCaretPos: " + std::to_wstring(x) + L" " + std::to_wstring(caretState.previousX));
        TrackWin* record = trackRecordOf(caretState.window);
        caretState.x = x;
        caretState.y = y;
        // Only a real move restarts the blink. Setting the same position again leaves the timer
        // and the phase alone, so a repeated call cannot hold the caret visible.
        if ((x != caretState.previousX || y != caretState.previousY) && inComposition(record)) {
            startBlinking();
            caretState.blinkVisible = 1;
        }
        // drawnX and drawnY still hold the place before this call, so the area being left is
        // refreshed. A move from x 10 to 18 with width 5 refreshes 10 to 15, and the composite,
        // reading the new x, draws no caret there.
        if (inComposition(record) && record->paintSuspend == 0)
            refreshCaretArea(record, caretState.drawnX, caretState.drawnY);
        // Last, since the move test and the refresh above both need the old values.
        caretState.previousX = caretState.drawnX = x;
        caretState.previousY = caretState.drawnY = y;
    }
    return systemEntry(&PassThroughTable::SetCaretPos)(x, y);
}

// ---- 3. Timers ------------------------------------------------------------------

namespace {

// Stands in for the window's own timer procedure: it looks that up by identifier, runs it, then
// refreshes what the window may have drawn outside a paint.
VOID CALLBACK hostedTimerProc(HWND window, UINT message, UINT_PTR identifier, DWORD time)
{
    TrackWin* record = trackRecordOf(window);
    if (!record)
        return;
    const auto wrapped = record->wrappedTimerProcs.find(identifier);
    if (wrapped == record->wrappedTimerProcs.end())
        return;
    // The map entry is not touched after this call: the procedure may kill its timer or set it
    // again, which can erase the entry.
    wrapped->second(window, message, identifier, time);
    // The procedure may have destroyed its window.
    record = trackRecordOf(window);
    if (!record || record->paintedSinceRefresh || record->paintSuspend)
        return;
    RECT box{};
    const POINT offset = nonClientOffset(window);
    // A window with a frame offset is measured by its window DC, the others by their client DC.
    HDC dc = (offset.x || offset.y) ? record->windowDC : record->clientDC;
    if (dc && GetClipBox(dc, &box) != ERROR) {
        // Window coordinates to client coordinates, which the refresh takes: with an offset of (2,
        // 2) a box starting at (2, 2) becomes one starting at (0, 0).
        if (dc == record->windowDC)
            OffsetRect(&box, -offset.x, -offset.y);
    } else {
        // Without a DC or a readable clip the drawn part is unknown, so the whole client area is
        // refreshed.
        GetClientRect(window, &box);
    }
    refreshHostedArea(record, box);
}

}  // namespace

UINT_PTR WINAPI hookedSetTimer(HWND window, UINT_PTR identifier, UINT interval, TIMERPROC procedure)
{
    TrackWin* record = window ? trackRecordOf(window) : nullptr;
    // hostedTimerProc itself is never stored as a wrapped procedure: it would look itself up and
    // call itself without end.
    if (record && procedure != hostedTimerProc) {
        // Each (window, identifier) keeps its own procedure; a timer set again
        // without a wrapped procedure forgets the old one.
        if (themesActive == 1 && inComposition(record) && !isPanelOrPage(record) && procedure) {
            record->wrappedTimerProcs[identifier] = procedure;
            procedure = hostedTimerProc;
        } else {
            record->wrappedTimerProcs.erase(identifier);
        }
    }
    return systemEntry(&PassThroughTable::SetTimer)(window, identifier, interval, procedure);
}

BOOL WINAPI hookedKillTimer(HWND window, UINT_PTR identifier)
{
    // A killed timer calls nothing again: its wrapped procedure is forgotten,
    // so a window that uses ever new identifiers keeps no more than it runs.
    // Only a kill that succeeded was made on the window's own thread.
    const BOOL killed = systemEntry(&PassThroughTable::KillTimer)(window, identifier);
    if (killed && window)
        if (TrackWin* record = trackRecordOf(window))
            record->wrappedTimerProcs.erase(identifier);
    return killed;
}

// ---- 4. Scrolling and parents ---------------------------------------------------

namespace {

// Moves the children that meet the scrolled rectangle (all of them without
// one) by the scroll's distance, as the system's scroll would.
void scrollChildren(HWND window, int dx, int dy, const RECT* scrollRect)
{
    std::vector<std::pair<HWND, POINT>> moved;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        // Screen to parent client coordinates, which SetWindowPos expects for a child. A child at
        // (10, 40) scrolled by dy -16 is moved to (10, 24).
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        RECT common{};
        if (!scrollRect || IntersectRect(&common, &place, scrollRect))
            moved.emplace_back(child, POINT{place.left + dx, place.top + dy});
    }
    // Moved after the walk: a child's move may change the order it follows.
    for (const auto& [child, position] : moved)
        SetWindowPos(child, nullptr, position.x, position.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int WINAPI hookedScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect,
                                HRGN updateRegion, RECT* updateRect, UINT flags)
{
    TrackWin* record = trackRecordOf(window);
    // Panels and pages are scrolled by the system even inside a composition.
    if (!inComposition(record) || isPanelOrPage(record))
        return systemEntry(&PassThroughTable::ScrollWindowEx)(window, dx, dy, scrollRect, clipRect, updateRegion,
                                                              updateRect, flags);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    debugLog(std::wstring(L"ScrollWindowEx ") + name + L" " + std::to_wstring(reinterpret_cast<uintptr_t>(window)));
    if (flags & SW_SCROLLCHILDREN)
        scrollChildren(window, dx, dy, scrollRect);
    // No pixels move: the whole client area is painted again, and the caller
    // learns that it is the area to update.
    InvalidateRect(window, nullptr, TRUE);
    RECT client{};
    GetClientRect(window, &client);
    if (updateRect)
        *updateRect = client;
    if (updateRegion)
        SetRectRgn(updateRegion, client.left, client.top, client.right, client.bottom);
    // The result describes the update region, here the single client rectangle.
    return SIMPLEREGION;
}

HWND WINAPI hookedSetParent(HWND window, HWND newParent)
{
    TrackWin* record = trackRecordOf(window);
    if (!record)
        return systemEntry(&PassThroughTable::SetParent)(window, newParent);
    {
        wchar_t name[256] = {}, parentName[256] = {};
        GetClassNameW(window, name, 256);
        // A null newParent has no class name; the zeroed buffer then keeps the log text
        // terminated.
        GetClassNameW(newParent, parentName, 256);
        debugLog(std::wstring(L"Set parent ") + name + L" to " + parentName);
    }
    // Taken before the call, because setParentTrack below replaces the link.
    TrackWin* formerParent = record->parentTrack;
    const HWND result = systemEntry(&PassThroughTable::SetParent)(window, newParent);
    if (!result)
        return nullptr;
    // The window's own procedure may have run; take the records again.
    record = trackRecordOf(window);
    if (!record)
        return result;
    // Read back from the system rather than copied from newParent: GetParent gives the owner for a
    // popup window, and null for a window with neither parent nor owner.
    record->parent = GetParent(window);
    setParentTrack(record, trackRecordOf(record->parent));
    // The former parent's record may have been freed during the system call, so the pointer is
    // checked before it is used.
    if (formerParent && isLiveTrackWin(formerParent))
        linkComposition(formerParent, nullptr, nullptr);
    linkComposition(record, nullptr, nullptr);
    // The brush holds a copy of the drawing behind the window at its old place.
    releaseStaticBrush(record);
    if (record->ownPanel)
        settleReparentedPanel(record->ownPanel);
    return result;
}

int WINAPI hookedSetScrollInfo(HWND window, int bar, const SCROLLINFO* information, BOOL redraw)
{
    TrackWin* record = trackRecordOf(window);
    // SB_CTL and SB_BOTH are left to the system, as are windows whose bars the library does not
    // draw.
    if (!inComposition(record) || (bar != SB_HORZ && bar != SB_VERT) || !libraryDrawsHostedScrollBars())
        return systemEntry(&PassThroughTable::SetScrollInfo)(window, bar, information, redraw);
    // The system stores the values but is told not to draw, so its own bar does not appear over
    // the emulated one.
    const int result = systemEntry(&PassThroughTable::SetScrollInfo)(window, bar, information, FALSE);
    record = trackRecordOf(window);
    // While a scroll drag hook is set or scrollState is not 0, the bars are not drawn from here.
    if (record && !scrollDragHook && record->scrollState == 0)
        drawEmulatedScrollBars(record, nullptr, 1);
    return result;
}

}  // namespace tavlin
