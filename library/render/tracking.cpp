// Window tracking: the creation hook and the per-window records. The hook is
// installed by StartTavlin; records are not made yet.
#include "render_internal.h"

#include "core/core_internal.h"

namespace tavlin {

TrackWin* trackRecordOf(HWND window)
{
    if (!window || !atomOf(PropertyAtom::TrackWin))
        return nullptr;
    return static_cast<TrackWin*>(GetPropW(window, MAKEINTATOM(atomOf(PropertyAtom::TrackWin))));
}

LRESULT CALLBACK callWndProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace tavlin
