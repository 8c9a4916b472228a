// The replacements of the painting and device-context functions. Windows in a
// composition are not diverted yet: each replacement passes every call to the
// system, and the place where a hosted window's call will be diverted is marked
// "Diversion:" in each.
//
// Sections:
//   1. Signatures
//   2. BeginPaint, EndPaint
//   3. GetDC, GetDCEx, GetWindowDC, ReleaseDC
//   4. BeginBufferedAnimation, wglCreateContext, wglMakeCurrent
#include "render_internal.h"

#include <type_traits>

namespace tavlin {

// ---- 1. Signatures --------------------------------------------------------------

// Each replacement is entered by the patched jump with the caller's stack, so
// its type must be exactly that of the system function.
static_assert(std::is_same_v<decltype(&hookedBeginPaint), decltype(PassThroughTable::BeginPaint)>);
static_assert(std::is_same_v<decltype(&hookedEndPaint), decltype(PassThroughTable::EndPaint)>);
static_assert(std::is_same_v<decltype(&hookedGetDC), decltype(PassThroughTable::GetDC)>);
static_assert(std::is_same_v<decltype(&hookedGetDCEx), decltype(PassThroughTable::GetDCEx)>);
static_assert(std::is_same_v<decltype(&hookedGetWindowDC), decltype(PassThroughTable::GetWindowDC)>);
static_assert(std::is_same_v<decltype(&hookedReleaseDC), decltype(PassThroughTable::ReleaseDC)>);
static_assert(std::is_same_v<decltype(&hookedBeginBufferedAnimation), decltype(PassThroughTable::BeginBufferedAnimation)>);
static_assert(std::is_same_v<decltype(&hookedWglCreateContext), decltype(PassThroughTable::wglCreateContext)>);
static_assert(std::is_same_v<decltype(&hookedWglMakeCurrent), decltype(PassThroughTable::wglMakeCurrent)>);

// ---- 2. BeginPaint, EndPaint ----------------------------------------------------

HDC WINAPI hookedBeginPaint(HWND window, PAINTSTRUCT* paint)
{
    // Diversion: a hosted window paints into its client buffer.
    return systemEntry(&PassThroughTable::BeginPaint)(window, paint);
}

BOOL WINAPI hookedEndPaint(HWND window, const PAINTSTRUCT* paint)
{
    // Diversion: give the real DC back and refresh the painted box.
    return systemEntry(&PassThroughTable::EndPaint)(window, paint);
}

// ---- 3. GetDC, GetDCEx, GetWindowDC, ReleaseDC ---------------------------------

HDC WINAPI hookedGetDC(HWND window)
{
    // Diversion: a hosted window gets its diverted client DC.
    return systemEntry(&PassThroughTable::GetDC)(window);
}

HDC WINAPI hookedGetDCEx(HWND window, HRGN clipRegion, DWORD flags)
{
    // Diversion: by the flags, the diverted window or client DC, or the real DC for DCX_CACHE.
    return systemEntry(&PassThroughTable::GetDCEx)(window, clipRegion, flags);
}

HDC WINAPI hookedGetWindowDC(HWND window)
{
    // Diversion: a hosted window gets its diverted window DC.
    return systemEntry(&PassThroughTable::GetWindowDC)(window);
}

int WINAPI hookedReleaseDC(HWND window, HDC dc)
{
    // Diversion: release the real DC handed out with `dc` and refresh.
    return systemEntry(&PassThroughTable::ReleaseDC)(window, dc);
}

// ---- 4. BeginBufferedAnimation, wglCreateContext, wglMakeCurrent ---------------

HANIMATIONBUFFER WINAPI hookedBeginBufferedAnimation(HWND window, HDC targetDC, const RECT* targetRect,
                                                     BP_BUFFERFORMAT format, BP_PAINTPARAMS* paintParameters,
                                                     BP_ANIMATIONPARAMS* animationParameters, HDC* fromDC,
                                                     HDC* toDC)
{
    // Diversion: a hosted window's animation frames are kept off the screen.
    return systemEntry(&PassThroughTable::BeginBufferedAnimation)(window, targetDC, targetRect, format,
                                                                  paintParameters, animationParameters, fromDC, toDC);
}

HGLRC WINAPI hookedWglCreateContext(HDC dc)
{
    return systemEntry(&PassThroughTable::wglCreateContext)(dc);
}

BOOL WINAPI hookedWglMakeCurrent(HDC dc, HGLRC context)
{
    // Diversion: the DC of a hosted window becomes its diverted client DC.
    return systemEntry(&PassThroughTable::wglMakeCurrent)(dc, context);
}

}  // namespace tavlin
