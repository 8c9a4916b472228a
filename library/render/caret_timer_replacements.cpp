// The replacements of the caret, timer, scrolling and parent functions.
// Windows in a composition are not diverted yet: each replacement passes every
// call to the system, and the place where a hosted window's call will be
// diverted is marked "Diversion:" in each. The one rule for every window is
// already in force: CreateCaret makes a width of 0 into 5 and a height of 0
// into 6.
//
// Sections:
//   1. Signatures
//   2. Caret
//   3. Timers
//   4. Scrolling and parents
#include "render_internal.h"

#include <type_traits>

namespace tavlin {

// ---- 1. Signatures --------------------------------------------------------------

static_assert(std::is_same_v<decltype(&hookedSetTimer), decltype(PassThroughTable::SetTimer)>);
static_assert(std::is_same_v<decltype(&hookedCreateCaret), decltype(PassThroughTable::CreateCaret)>);
static_assert(std::is_same_v<decltype(&hookedDestroyCaret), decltype(PassThroughTable::DestroyCaret)>);
static_assert(std::is_same_v<decltype(&hookedShowCaret), decltype(PassThroughTable::ShowCaret)>);
static_assert(std::is_same_v<decltype(&hookedHideCaret), decltype(PassThroughTable::HideCaret)>);
static_assert(std::is_same_v<decltype(&hookedSetCaretPos), decltype(PassThroughTable::SetCaretPos)>);
static_assert(std::is_same_v<decltype(&hookedScrollWindowEx), decltype(PassThroughTable::ScrollWindowEx)>);
static_assert(std::is_same_v<decltype(&hookedSetParent), decltype(PassThroughTable::SetParent)>);
static_assert(std::is_same_v<decltype(&hookedSetScrollInfo), decltype(PassThroughTable::SetScrollInfo)>);

// ---- 2. Caret -------------------------------------------------------------------

constexpr int DEFAULT_CARET_WIDTH = 5;
constexpr int DEFAULT_CARET_HEIGHT = 6;

BOOL WINAPI hookedCreateCaret(HWND window, HBITMAP bitmap, int width, int height)
{
    if (width == 0)
        width = DEFAULT_CARET_WIDTH;
    if (height == 0)
        height = DEFAULT_CARET_HEIGHT;
    // Diversion: a hosted window gets the emulated caret instead of a system caret.
    return systemEntry(&PassThroughTable::CreateCaret)(window, bitmap, width, height);
}

BOOL WINAPI hookedDestroyCaret()
{
    // Diversion: clear the emulated caret and stop its blink timer.
    return systemEntry(&PassThroughTable::DestroyCaret)();
}

BOOL WINAPI hookedShowCaret(HWND window)
{
    // Diversion: show the emulated caret of a hosted window.
    return systemEntry(&PassThroughTable::ShowCaret)(window);
}

BOOL WINAPI hookedHideCaret(HWND window)
{
    // Diversion: hide the emulated caret of a hosted window.
    return systemEntry(&PassThroughTable::HideCaret)(window);
}

BOOL WINAPI hookedSetCaretPos(int x, int y)
{
    // Diversion: move the emulated caret and restart its blink.
    return systemEntry(&PassThroughTable::SetCaretPos)(x, y);
}

// ---- 3. Timers ------------------------------------------------------------------

UINT_PTR WINAPI hookedSetTimer(HWND window, UINT_PTR identifier, UINT interval, TIMERPROC procedure)
{
    // Diversion: under a visual style, wrap a hosted window's timer procedure.
    return systemEntry(&PassThroughTable::SetTimer)(window, identifier, interval, procedure);
}

// ---- 4. Scrolling and parents ---------------------------------------------------

int WINAPI hookedScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect,
                                HRGN updateRegion, RECT* updateRect, UINT flags)
{
    // Diversion: a hosted window is invalidated instead of scrolled.
    return systemEntry(&PassThroughTable::ScrollWindowEx)(window, dx, dy, scrollRect, clipRect, updateRegion,
                                                          updateRect, flags);
}

HWND WINAPI hookedSetParent(HWND window, HWND newParent)
{
    // Diversion: renew the composition links of a tracked window.
    return systemEntry(&PassThroughTable::SetParent)(window, newParent);
}

int WINAPI hookedSetScrollInfo(HWND window, int bar, const SCROLLINFO* information, BOOL redraw)
{
    // Diversion: without a visual style, draw a hosted window's emulated scroll bars.
    return systemEntry(&PassThroughTable::SetScrollInfo)(window, bar, information, redraw);
}

}  // namespace tavlin
