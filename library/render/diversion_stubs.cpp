// Stand-ins for the emulated scroll bars of hosted windows until they land:
// no scroll-bar message is consumed and nothing is drawn.
#include "render_internal.h"

namespace tavlin {

// What the measured platforms show: frames and non-client scroll bars of
// hosted windows are painted without passing the patched functions.
bool hostedNonClientPaintingUndiverted = true;

HHOOK scrollDragHook = nullptr;

int emulateScrollBars(TrackWin*, HWND, UINT, WPARAM, LPARAM) { return 0; }

int drawEmulatedScrollBars(TrackWin*, const RECT*, int) { return 0; }

}  // namespace tavlin
