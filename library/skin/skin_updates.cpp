// Skin updates: WM_SKINUPDATE handed to every descendant window of the
// process with the visible direct children of visible top-level windows
// frozen during the pass, and the freeze-and-thaw walk of colour-mode changes.
//
// Each pass keeps its own list of frozen windows, so a pass started from a
// window procedure during another pass thaws only what it froze itself, and
// the outer pass still thaws all of its own.
//
// Sections: freezing, UpdateSkins, refreshProcessWindow, exported function.
#include "skin_internal.h"

#include "core/core_internal.h"

namespace tavlin {

namespace {

// ---- Freezing -------------------------------------------------------------------

struct SkinUpdatePass {
    DWORD processId = 0;
    int32_t skin = 0;
    HWND topWindow = nullptr;  // the top-level window being handled when visible, else 0
    std::vector<HWND> frozen;  // this pass's frozen windows, in the order frozen
};

bool belongsToProcess(HWND window, DWORD processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == processId;
}

// A visible direct child of the visible top window stops redrawing. A window
// that an outer pass froze has lost WS_VISIBLE and is left to that pass.
void freezeDirectChild(SkinUpdatePass& pass, HWND window)
{
    if (pass.topWindow && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) && GetParent(window) == pass.topWindow) {
        pass.frozen.push_back(window);
        SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    }
}

BOOL CALLBACK suspendChildRedraw(HWND window, LPARAM context)
{
    freezeDirectChild(*reinterpret_cast<SkinUpdatePass*>(context), window);
    return TRUE;
}

// ---- UpdateSkins ------------------------------------------------------------------

// The window's current procedure is called directly, on this thread, past the
// message queue and every hook.
BOOL CALLBACK sendSkinUpdate(HWND window, LPARAM context)
{
    SkinUpdatePass& pass = *reinterpret_cast<SkinUpdatePass*>(context);
    freezeDirectChild(pass, window);
    if (auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)))
        CallWindowProcW(procedure, window, WM_SKINUPDATE, 0, static_cast<LPARAM>(pass.skin));
    return TRUE;
}

BOOL CALLBACK updateProcessWindowSkins(HWND window, LPARAM context)
{
    const SkinUpdatePass& update = *reinterpret_cast<const SkinUpdatePass*>(context);
    if (!belongsToProcess(window, update.processId))
        return TRUE;
    SkinUpdatePass pass;
    pass.processId = update.processId;
    pass.skin = update.skin;
    pass.topWindow = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) ? window : nullptr;
    EnumChildWindows(window, sendSkinUpdate, reinterpret_cast<LPARAM>(&pass));
    for (HWND frozen : pass.frozen) {
        if (!IsWindow(frozen))
            continue;
        SendMessageW(frozen, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(frozen, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    }
    return TRUE;
}

}  // namespace

int updateSkins(int32_t skin)
{
    if (skin != 0 && !findSkin(skin))
        return 0;
    SkinUpdatePass update;
    update.processId = GetCurrentProcessId();
    update.skin = skin;
    EnumWindows(updateProcessWindowSkins, reinterpret_cast<LPARAM>(&update));
    return 1;
}

// ---- refreshProcessWindow -------------------------------------------------------------

BOOL CALLBACK refreshProcessWindow(HWND window, LPARAM processId)
{
    if (!belongsToProcess(window, static_cast<DWORD>(processId)))
        return TRUE;
    SkinUpdatePass pass;
    pass.topWindow = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) ? window : nullptr;
    if (pass.topWindow)
        EnumChildWindows(window, suspendChildRedraw, reinterpret_cast<LPARAM>(&pass));
    // Nothing is invalidated: the colour change redraws what it needs.
    for (HWND frozen : pass.frozen)
        if (IsWindow(frozen))
            SendMessageW(frozen, WM_SETREDRAW, TRUE, 0);
    return TRUE;
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- Exported function ----------------------------------------------------------------

int TAVLIN_API UpdateSkins(int skin) try { return updateSkins(skin); } TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
