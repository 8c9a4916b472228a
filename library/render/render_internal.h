// Internal interface of the rendering engine: window tracking, the patched
// system functions, and the animation and render threads.
//
// Sections:
//   1. Window tracking
//   2. Function patching
#pragma once

#include <windows.h>
#include <uxtheme.h>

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

// The pass-through entries of the 18 patched functions: each the address of its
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
constexpr int PATCHED_FUNCTION_COUNT = 18;
// The 18 functions in their order of patching.
extern PatchedFunction patchedFunctions[PATCHED_FUNCTION_COUNT];

// Patches one exported function of a loaded library. Returns the number of
// bytes moved into its trampoline (non-zero) when patched, 0 when the name is
// not exported or the patch is refused.
int installApiHook(HMODULE library, const wchar_t* name, const void* replacement, void** entry);

// Patches the 18 functions, once per process (a second call patches nothing);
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
BOOL WINAPI hookedCreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL WINAPI hookedDestroyCaret();
BOOL WINAPI hookedShowCaret(HWND window);
BOOL WINAPI hookedHideCaret(HWND window);
BOOL WINAPI hookedSetCaretPos(int x, int y);
int WINAPI hookedScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect,
                                HRGN updateRegion, RECT* updateRect, UINT flags);
HWND WINAPI hookedSetParent(HWND window, HWND newParent);
int WINAPI hookedSetScrollInfo(HWND window, int bar, const SCROLLINFO* information, BOOL redraw);

}  // namespace tavlin
