// The replacements of the painting and device-context functions: a hosted
// window paints into its diverted DCs (divertDC), the real DCs are kept so
// that they are given back, and the painted area is refreshed through the
// composition. Every other call reaches the system unchanged.
//
// Sections:
//   1. Signatures
//   2. BeginPaint, EndPaint
//   3. GetDC, GetDCEx, GetWindowDC, ReleaseDC
//   4. BeginBufferedAnimation, wglCreateContext, wglMakeCurrent
#include "render_internal.h"

#include "core/core_internal.h"

#include <string>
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

namespace {

void logCall(const wchar_t* what, HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    debugLog(std::wstring(what) + name + L" " + std::to_wstring(reinterpret_cast<uintptr_t>(window)));
}

void raiseNesting(TrackWin* record)
{
    if (record->dcNesting < UINT8_MAX)
        ++record->dcNesting;
}

// The clip box of a diverted DC in the window's client coordinates; the
// client rectangle when the DC is missing.
RECT clipBoxOf(const TrackWin* record, bool windowBuffer, POINT offset)
{
    RECT box{};
    HDC dc = windowBuffer ? record->windowDC : record->clientDC;
    if (!dc || GetClipBox(dc, &box) == ERROR) {
        GetClientRect(record->window, &box);
        return box;
    }
    if (windowBuffer)
        OffsetRect(&box, -offset.x, -offset.y);
    return box;
}

// The bounding box of what the last paint may have touched, in client coordinates.
RECT paintedBox(const TrackWin* record)
{
    RECT box{};
    const POINT offset = nonClientOffset(record->window);
    if (record->windowClip) {
        HRGN both = CreateRectRgn(0, 0, 0, 0);
        if (record->clientClip) {
            CombineRgn(both, record->clientClip, nullptr, RGN_COPY);
            OffsetRgn(both, offset.x, offset.y);
        }
        CombineRgn(both, both, record->windowClip, RGN_OR);
        GetRgnBox(both, &box);
        DeleteObject(both);
        // In client coordinates, starting at the window's outer corner.
        OffsetRect(&box, -offset.x, -offset.y);
        box.left = -offset.x;
        box.top = -offset.y;
    } else if (record->clientClip) {
        GetRgnBox(record->clientClip, &box);
    } else {
        GetClientRect(record->window, &box);
    }
    return box;
}

HDC popPaintDC(TrackWin* record)
{
    if (record->paintDepth > 0)
        --record->paintDepth;
    const HDC dc = record->paintDCs[record->paintDepth];
    record->paintDCs[record->paintDepth] = nullptr;
    return dc;
}

void pushPaintDC(TrackWin* record, HDC dc)
{
    record->paintDCs[record->paintDepth] = dc;
    if (record->paintDepth < DIVERTED_DC_STACK_SIZE - 1)
        ++record->paintDepth;
}

// The erase a diverted paint begins with: the class brush a rich edit
// control does not draw itself, or the window's own erase when the class has
// no brush and the library does not erase for it.
void eraseDivertedPaint(const TrackWin* record, HWND window, HDC dc)
{
    const auto brush = static_cast<INT_PTR>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
    if (brush) {
        if (record->kind == KIND_RICHEDIT) {
            // A class brush may be a system colour index plus one.
            HBRUSH fill = brush <= COLOR_MENUBAR + 1 ? GetSysColorBrush(static_cast<int>(brush - 1)) : nullptr;
            RECT client{};
            GetClientRect(window, &client);
            FillRect(dc, &client, fill ? fill : reinterpret_cast<HBRUSH>(brush));
        }
    } else if (record->libraryErases == 0) {
        CallWindowProcW(record->savedProc, window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    }
}

// A paint the compositor sent itself (composedPaint): the diverted DC,
// clipped to the area it repaints, and no real DC behind it. 0 when there
// is no diverted DC; the system's paint is begun instead.
HDC beginComposedPaint(TrackWin* record, HWND window, PAINTSTRUCT* paint)
{
    // Taken: a second BeginPaint in the same paint goes to the system.
    record->composedPaint = 2;
    HRGN clip = record->composedPaintClip;
    if (!clip)
        return nullptr;
    record->composedPaintClip = nullptr;
    if (record->clientClip)
        DeleteObject(record->clientClip);
    record->clientClip = clip;
    const HDC dc = divertDC(record, nullptr, DIVERTED_CLIENT_DC, 0, 0);
    if (!dc)
        return nullptr;
    raiseNesting(record);
    pushPaintDC(record, nullptr);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = record->composedPaintArea;
    if (record->composedPaintErases) {
        // Through the window's whole procedure chain, as the system sends it.
        paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
        if (!isLiveTrackWin(record))
            return dc;
    }
    eraseDivertedPaint(record, window, dc);
    return dc;
}

}  // namespace

HDC WINAPI hookedBeginPaint(HWND window, PAINTSTRUCT* paint)
{
    TrackWin* record = trackRecordOf(window);
    if (!inComposition(record) || !paint)
        return systemEntry(&PassThroughTable::BeginPaint)(window, paint);
    logCall(L"BeginPaint ", window);
    if (record->composedPaint == 1 && record->neverDivert == 0 && paintingDiverted(record))
        if (const HDC dc = beginComposedPaint(record, window, paint))
            return dc;
    const HDC realDC = systemEntry(&PassThroughTable::BeginPaint)(window, paint);
    if (!realDC || record->neverDivert == 1 || !paintingDiverted(record))
        return realDC;

    raiseNesting(record);
    const HDC dc = divertDC(record, realDC, DIVERTED_CLIENT_DC, 0, 0);
    if (!dc)
        return realDC;
    pushPaintDC(record, paint->hdc);
    paint->hdc = dc;
    eraseDivertedPaint(record, window, dc);
    return dc;
}

BOOL WINAPI hookedEndPaint(HWND window, const PAINTSTRUCT* paint)
{
    TrackWin* record = trackRecordOf(window);
    // Only a paint this window began diverted is ended here: one begun before
    // the window joined its composition holds the real DC.
    if (!record || !record->clientBuffer || record->neverDivert == 1 || !paint ||
        !paint->hdc || (paint->hdc != record->clientDC && paint->hdc != record->nullDC))
        return systemEntry(&PassThroughTable::EndPaint)(window, paint);

    record->dcNesting = 0;
    if (record->paintedSinceRefresh == 0 && record->paintSuspend == 0)
        refreshHostedArea(record, paintedBox(record));

    PAINTSTRUCT ended = *paint;
    const HDC realDC = popPaintDC(record);
    // A paint the compositor sent has no system paint to end.
    if (!realDC)
        return TRUE;
    ended.hdc = realDC;
    return systemEntry(&PassThroughTable::EndPaint)(window, &ended);
}

// ---- 3. GetDC, GetDCEx, GetWindowDC, ReleaseDC ---------------------------------

HDC WINAPI hookedGetDC(HWND window)
{
    TrackWin* record = trackRecordOf(window);
    if (!paintingDiverted(record))
        return systemEntry(&PassThroughTable::GetDC)(window);
    logCall(L"GetDC ", window);
    const HDC realDC = systemEntry(&PassThroughTable::GetDC)(window);
    if (!realDC)
        return nullptr;
    raiseNesting(record);
    return divertDC(record, realDC, DIVERTED_CLIENT_DC, 1, 0);
}

HDC WINAPI hookedGetDCEx(HWND window, HRGN clipRegion, DWORD flags)
{
    TrackWin* record = trackRecordOf(window);
    if (!paintingDiverted(record))
        return systemEntry(&PassThroughTable::GetDCEx)(window, clipRegion, flags);
    const HDC realDC = systemEntry(&PassThroughTable::GetDCEx)(window, clipRegion, flags);
    if (!realDC)
        return nullptr;
    if (flags & DCX_WINDOW) {
        raiseNesting(record);
        return divertDC(record, realDC, DIVERTED_AUTOMATIC_DC, 1, 0);
    }
    // A cache DC is saved and handed back undiverted.
    if (flags & DCX_CACHE)
        return divertDC(record, realDC, DIVERTED_CLIENT_DC, 1, 1);
    return divertDC(record, realDC, DIVERTED_CLIENT_DC, 1, 0);
}

HDC WINAPI hookedGetWindowDC(HWND window)
{
    TrackWin* record = trackRecordOf(window);
    if (!paintingDiverted(record))
        return systemEntry(&PassThroughTable::GetWindowDC)(window);
    const HDC realDC = systemEntry(&PassThroughTable::GetWindowDC)(window);
    if (!realDC)
        return nullptr;
    raiseNesting(record);
    return divertDC(record, realDC, DIVERTED_AUTOMATIC_DC, 1, 0);
}

namespace {

// The topmost getDCs entry that handed out `dc`, -1 when none.
int entryHandingOut(const TrackWin* record, HDC dc)
{
    for (int i = record->getDCDepth - 1; i >= 0; --i)
        if (record->getDCsHandedOut[i] == dc)
            return i;
    return -1;
}

// Takes an entry off the stack, closing the gap.
void removeEntry(TrackWin* record, int at)
{
    const int last = record->getDCDepth - 1;
    for (int i = at; i < last; ++i) {
        record->getDCs[i] = record->getDCs[i + 1];
        record->getDCKinds[i] = record->getDCKinds[i + 1];
        record->getDCsHandedOut[i] = record->getDCsHandedOut[i + 1];
    }
    record->getDCs[last] = nullptr;
    record->getDCKinds[last] = 0;
    record->getDCsHandedOut[last] = nullptr;
    record->getDCDepth = last;
}

bool isOwnDivertedDC(const TrackWin* record, HDC dc)
{
    return dc && (dc == record->clientDC || dc == record->windowDC || dc == record->nullDC);
}

}  // namespace

int WINAPI hookedReleaseDC(HWND window, HDC dc)
{
    TrackWin* record = trackRecordOf(window);
    if (!record)
        return systemEntry(&PassThroughTable::ReleaseDC)(window, dc);
    const int at = entryHandingOut(record, dc);
    const HDC realDC = at >= 0 ? record->getDCs[at] : nullptr;
    const int kind = at >= 0 ? static_cast<int>(static_cast<int8_t>(record->getDCKinds[at])) : static_cast<int>(DIVERTED_CLIENT_DC);
    if (at >= 0)
        removeEntry(record, at);

    if (!record->rootPanel || !record->clientBuffer) {
        // Outside a composition: the real DC behind an entry is released, a
        // diverted DC nobody holds is not handed to the system.
        if (realDC)
            return systemEntry(&PassThroughTable::ReleaseDC)(window, realDC);
        if (isOwnDivertedDC(record, dc))
            return 1;
        return systemEntry(&PassThroughTable::ReleaseDC)(window, dc);
    }
    logCall(L"ReleaseDC ", window);
    int result = 1;
    if (realDC)
        result = systemEntry(&PassThroughTable::ReleaseDC)(window, realDC);
    else if (!isOwnDivertedDC(record, dc))
        return systemEntry(&PassThroughTable::ReleaseDC)(window, dc);
    if (record->dcNesting > 0)
        --record->dcNesting;

    if (record->paintedSinceRefresh == 0 && record->paintSuspend == 0) {
        const POINT offset = nonClientOffset(window);
        const bool hasOffset = offset.x != 0 || offset.y != 0;
        const bool fromWindowDC = at >= 0 ? (kind != DIVERTED_CLIENT_DC && hasOffset) : dc == record->windowDC;
        const RECT box = clipBoxOf(record, fromWindowDC && record->windowDC, offset);
        if (!fromWindowDC && record->kind == KIND_MONTHCAL)
            RedrawWindow(window, nullptr, nullptr, RDW_ERASENOW | RDW_INVALIDATE);
        refreshHostedArea(record, box);
    }
    return result;
}

// ---- 4. BeginBufferedAnimation, wglCreateContext, wglMakeCurrent ---------------

namespace {

// Whether a real DC is still held on one of the record's stacks.
bool stillHeld(const TrackWin* record, HDC dc)
{
    if (!dc)
        return false;
    for (int i = 0; i < record->paintDepth; ++i)
        if (record->paintDCs[i] == dc)
            return true;
    for (int i = 0; i < record->getDCDepth; ++i)
        if (record->getDCs[i] == dc)
            return true;
    return false;
}

}  // namespace

HANIMATIONBUFFER WINAPI hookedBeginBufferedAnimation(HWND window, HDC targetDC, const RECT* targetRect,
                                                     BP_BUFFERFORMAT format, BP_PAINTPARAMS* paintParameters,
                                                     BP_ANIMATIONPARAMS* animationParameters, HDC* fromDC,
                                                     HDC* toDC)
{
    TrackWin* record = trackRecordOf(window);
    if (paintingDiverted(record) && animationParameters && animationParameters->dwDuration > 0 &&
        stillHeld(record, record->lastRealDC)) {
        logCall(L"BeginBufferedAnimation ", window);
        // The frames are drawn on the real DC with nothing visible of it.
        if (HRGN empty = CreateRectRgn(0, 0, 0, 0)) {
            SelectClipRgn(record->lastRealDC, empty);
            DeleteObject(empty);
        }
        targetDC = record->lastRealDC;
    }
    return systemEntry(&PassThroughTable::BeginBufferedAnimation)(window, targetDC, targetRect, format,
                                                                  paintParameters, animationParameters, fromDC, toDC);
}

HGLRC WINAPI hookedWglCreateContext(HDC dc)
{
    debugLog(L"***********************wglCreateContext");
    return systemEntry(&PassThroughTable::wglCreateContext)(dc);
}

BOOL WINAPI hookedWglMakeCurrent(HDC dc, HGLRC context)
{
    debugLog(L"***********************wglMakeCurrent(hdc, *hglrc)");
    // No kind is excluded here: a rendering context of a hosted window draws into its buffer.
    if (dc)
        if (TrackWin* record = trackRecordOf(WindowFromDC(dc)); inComposition(record))
            if (HDC diverted = divertDC(record, dc, DIVERTED_CLIENT_DC, 0, 0))
                dc = diverted;
    return systemEntry(&PassThroughTable::wglMakeCurrent)(dc, context);
}

}  // namespace tavlin
