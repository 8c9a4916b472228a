// Everything the graph takes from the library core, in one place: the control
// registry, the property atom, the GDI+ table and the font-flag decoding. A
// build of the graph over the bound exports replaces only this interface.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/core_internal.h"
#include "core/gdiplus_table.h"
#include "core/graphics_internal.h"
#include "core/image_internal.h"
#include "skin/saved_outputs.h"

namespace tavlin {
struct GraphRecord;
}

namespace tavlin::graphcore {

// The core's recursive lock and its guard, and its writer of files that
// replace their targets only once complete.
using Lock = tavlin::Lock;
using LockGuard = tavlin::LockGuard;
using SavedOutputs = tavlin::SavedOutputs;

// The library's build only (the program's keeps its numbers in the graph
// list and its records as user data): a reserved control number; `slot` is
// the registry entry whose window the creator sets. False when the number
// cannot be reserved.
struct Reservation {
    int32_t number = 0;
    void* slot = nullptr;
};
bool reserveNumber(int32_t requested, Reservation* reservation);
void assignWindow(const Reservation& reservation, HWND window);
void releaseNumber(int32_t number);
// A registered number's window, else the value taken as a window.
HWND resolveWindow(intptr_t reference);

ATOM graphAtom();

// The core's integer blend of two RGB colours, weight 0..256 towards the second.
COLORREF blendColours(COLORREF first, COLORREF second, int weight);

// The bound GDI+ functions (entries 0 when unbound).
inline const GdiPlusTable& gdiPlus() { return gdiplus; }

// The header of a top-down DIB section.
inline BITMAPINFO bitmapInfo(int width, int height, int bitsPerPixel)
{
    return topDownBitmapInfo(width, height, bitsPerPixel);
}

// Renders a root panel's current page whole into `target`, a DC of the
// panel's client size: a window off the screen gets no paint of its own.
// False when the panel is not a root or went during the render.
bool composeWholePage(HWND panelWindow, HDC target);

// The library's error box, titled "Error!".
inline int showError(const wchar_t* text) { return showMessageBox(L"Error!", text, MB_ICONERROR); }
// The library's warning box, titled "Warning!", with the given buttons (0: OK).
inline int showWarning(const wchar_t* text, UINT buttons)
{
    return showMessageBox(L"Warning!", text, MB_ICONWARNING | buttons);
}

// The mouse resting on a plot page with no button down: nothing in the
// library's build; the shared-library program's shows the data under it.
void plotHovered(GraphRecord& record, HWND page);
// A wheel distance over a plot page: false in the library's build, whose
// caller then animates the zoom; the program's zooms at once and says true.
bool zoomByWheel(GraphRecord& record, HWND page, int distance);
// The context menu's Zoom In (direction 1) or Zoom Out (-1) from a graph's
// page: nothing in the library's build; the program's zooms about the centre.
void zoomFromMenu(GraphRecord& record, HWND page, int direction);
// A zoom-box start (1), move (0) or finish (-1) on a plot page: false in the
// library's build, whose caller then animates the box and its zoom; the
// program's tracks the box and zooms at once, and says true.
bool zoomBoxAtOnce(GraphRecord& record, HWND page, int mode);

// LoadFontEx's decoding of font flags.
inline FontStyle decodeFlags(int flags) { return decodeFontFlags(flags); }

}  // namespace tavlin::graphcore
