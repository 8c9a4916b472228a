// Internal interface of the rendering engine: window tracking, the patched
// system functions, and the animation and render threads.
//
// Sections:
//   1. Window tracking
//   2. Function patching
//   3. UI-style backgrounds
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/image_internal.h"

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

}  // namespace tavlin
