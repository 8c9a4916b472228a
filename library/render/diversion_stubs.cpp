// Stand-ins for diverted painting and the emulated scroll bars until they
// land: nothing is diverted, so the real DC is the one to draw into, and no
// scroll-bar message is consumed.
#include "render_internal.h"

namespace tavlin {

// What the measured platforms show until the start-up probe exists.
bool hostedNonClientPaintingUndiverted = true;

HDC divertDC(TrackWin*, HDC realDC, int32_t, int, int) { return realDC; }

int emulateScrollBars(TrackWin*, HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace tavlin
