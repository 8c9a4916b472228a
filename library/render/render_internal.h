// Internal interface of the rendering engine: window tracking, the patched
// system functions, and the animation and render threads.
//
// Sections:
//   1. Window tracking
//   2. Function patching
#pragma once

#include <windows.h>

#include <cstdint>

namespace tavlin {

// ---- 1. Window tracking -------------------------------------------------------

// The per-window record of every tracked window of the hooked thread.
struct TrackWin {
    HWND window = nullptr;
    WNDPROC savedProcedure = nullptr;
    uint8_t sizeLimited = 0;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// The tracking record of a window, or null.
TrackWin* trackRecordOf(HWND window);

// The window-creation hook (WH_CALLWNDPROC) that StartTavlin installs.
LRESULT CALLBACK callWndProcHook(int code, WPARAM wParam, LPARAM lParam);

// ---- 2. Function patching -----------------------------------------------------

// Patches the system drawing functions once per process; returns 0.
int installApiHooks();

}  // namespace tavlin
