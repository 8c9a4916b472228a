// Diverted device contexts: the memory DCs and growing buffers a hosted
// window paints into instead of the screen, and the one refresh through which
// a diverted window asks its composition to show what it painted.
//
// Sections:
//   1. Helpers: offsets, buffers, clip regions
//   2. divertDC
//   3. Refreshing the composition
#include "render_internal.h"

#include "core/image_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"

#include <string>

namespace tavlin {

// ---- 1. Helpers -------------------------------------------------------------------

POINT nonClientOffset(HWND window)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&outer), 2);
    return POINT{outer.left < 0 ? -outer.left : 0, outer.top < 0 ? -outer.top : 0};
}

bool paintingDiverted(const TrackWin* record) { return isHosted(record) && record->kind != KIND_GROUPBOX; }

namespace {

std::wstring classNameOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// A 32-bit top-down image filled with the window colour.
HBITMAP makeBuffer(HDC reference, int width, int height)
{
    BITMAPINFO info = topDownBitmapInfo(width, height);
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!image)
        return nullptr;
    const COLORREF colour = GetSysColor(COLOR_WINDOW);
    const uint32_t pixel = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; ++i)
        pixels[i] = pixel;
    return image;
}

// One buffer of a record: its DC, image, allocated size and the bitmap the DC
// was made with.
struct BufferFields {
    HDC& dc;
    HBITMAP& image;
    int32_t& width;
    int32_t& height;
    HGDIOBJ& initialBitmap;
};

// Grows the buffer to at least width x height, keeping its content at (0, 0).
// False when no DC or image could be made.
bool growBuffer(TrackWin* record, BufferFields buffer, HDC reference, int width, int height, bool client)
{
    if (buffer.image && width <= buffer.width && height <= buffer.height)
        return true;
    if (!buffer.dc) {
        buffer.dc = CreateCompatibleDC(reference);
        if (!buffer.dc)
            return false;
        debugLog(std::wstring(client ? L"Creating diverted client DC class: " : L"Creating diverted window DC class: ") +
                 classNameOf(record->window));
    }
    const int oldWidth = buffer.width, oldHeight = buffer.height;
    int newWidth = width > oldWidth ? width : oldWidth;
    int newHeight = height > oldHeight ? height : oldHeight;
    if (newWidth <= 0)
        newWidth = 1;
    if (newHeight <= 0)
        newHeight = 1;
    HBITMAP image = makeBuffer(reference ? reference : buffer.dc, newWidth, newHeight);
    if (!image)
        return buffer.image != nullptr;
    if (buffer.image) {
        // The old content goes to (0, 0) of the new image, through a DC of its own.
        if (HDC copy = CreateCompatibleDC(buffer.dc)) {
            HGDIOBJ previous = SelectObject(copy, image);
            BitBlt(copy, 0, 0, oldWidth, oldHeight, buffer.dc, 0, 0, SRCCOPY);
            SelectObject(copy, previous);
            DeleteDC(copy);
        }
        SelectObject(buffer.dc, image);
        DeleteObject(buffer.image);
    } else {
        HGDIOBJ initial = SelectObject(buffer.dc, image);
        if (!buffer.initialBitmap)
            buffer.initialBitmap = initial;
    }
    buffer.image = image;
    buffer.width = newWidth;
    buffer.height = newHeight;
    return true;
}

// The visible region of a real DC in the window's client coordinates, moved
// further by `offset`; 0 when the DC has none (a memory DC, say): the buffer
// is then unclipped.
HRGN visibleRegionOf(HDC realDC, HWND window, POINT offset)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region)
        return nullptr;
    if (GetRandomRgn(realDC, region, SYSRGN) != 1) {
        DeleteObject(region);
        return nullptr;
    }
    // The system region is in screen coordinates.
    POINT origin{0, 0};
    MapWindowPoints(nullptr, window, &origin, 1);
    OffsetRgn(region, origin.x + offset.x, origin.y + offset.y);
    return region;
}

void replaceRegion(HRGN& field, HRGN region)
{
    if (field)
        DeleteObject(field);
    field = region;
}

}  // namespace

// ---- 2. divertDC --------------------------------------------------------------------

HDC divertDC(TrackWin* record, HDC realDC, int32_t kind, int push, int returnReal)
{
    if (!record)
        return nullptr;
    if (!record->nullDC) {
        record->nullDC = CreateCompatibleDC(nullptr);
        record->nullRegion = CreateRectRgn(0, 0, 0, 0);
        if (record->nullDC && record->nullRegion)
            SelectClipRgn(record->nullDC, record->nullRegion);
    }
    const HWND window = record->window;
    const POINT offset = nonClientOffset(window);
    const bool hasOffset = offset.x != 0 || offset.y != 0;
    const bool clientPath = kind == DIVERTED_CLIENT_DC || (kind == DIVERTED_AUTOMATIC_DC && !hasOffset);
    const bool windowPath = !clientPath && (kind == DIVERTED_AUTOMATIC_DC || kind == DIVERTED_WINDOW_DC);

    HDC reference = nullptr;
    int pushedAt = -1;
    if (realDC) {
        record->lastRealDC = realDC;
        reference = realDC;
        if (push == 1) {
            // The last entry is overwritten once the stack is full.
            pushedAt = record->getDCDepth;
            record->getDCs[pushedAt] = realDC;
            record->getDCKinds[pushedAt] = static_cast<uint8_t>(kind);
            record->getDCsHandedOut[pushedAt] = nullptr;
            if (record->getDCDepth < DIVERTED_DC_STACK_SIZE - 1)
                ++record->getDCDepth;
            if (returnReal == 1) {
                record->getDCsHandedOut[pushedAt] = realDC;
                return realDC;
            }
        }
        if (clientPath)
            replaceRegion(record->clientClip, visibleRegionOf(realDC, window, POINT{0, 0}));
        else if (windowPath)
            replaceRegion(record->windowClip, visibleRegionOf(realDC, window, offset));
    } else if (record->rootPanel && record->rootPanel->bufferDC) {
        reference = record->rootPanel->bufferDC;
    }
    // With neither, the memory DCs are made compatible with the screen.

    HDC result = nullptr;
    if (clientPath) {
        RECT client{};
        GetClientRect(window, &client);
        if (growBuffer(record,
                       {record->clientDC, record->clientBuffer, record->clientBufferWidth, record->clientBufferHeight,
                        record->clientDCInitialBitmap},
                       reference, client.right - client.left, client.bottom - client.top, true)) {
            SelectClipRgn(record->clientDC, record->clientClip);
            result = record->clientDC;
        }
    } else if (windowPath) {
        RECT outer{};
        GetWindowRect(window, &outer);
        if (growBuffer(record,
                       {record->windowDC, record->windowBuffer, record->windowBufferWidth, record->windowBufferHeight,
                        record->windowDCInitialBitmap},
                       reference, outer.right - outer.left, outer.bottom - outer.top, false)) {
            SelectClipRgn(record->windowDC, record->windowClip);
            result = record->windowDC;
        }
    }
    if (result && record->paintSuspend > 0)
        result = record->nullDC;
    if (pushedAt >= 0)
        record->getDCsHandedOut[pushedAt] = result;
    return result;
}

// ---- 3. Refreshing the composition ----------------------------------------------------

namespace {
HostedRefreshObserver hostedRefreshObserver = nullptr;
}

void setHostedRefreshObserver(HostedRefreshObserver observer) { hostedRefreshObserver = observer; }

int refreshHostedArea(TrackWin* record, RECT box)
{
    if (!record || !record->rootPanel || !record->enclosingPanel)
        return 0;
    PanelEx* enclosing = record->enclosingPanel;
    HWND panelWindow = nullptr;
    {
        LockGuard guard(compositionLock);
        if (!isLivePanel(enclosing) || !enclosing->currentPage || !enclosing->currentPage->window)
            return 0;
        MapWindowPoints(record->window, enclosing->currentPage->window, reinterpret_cast<POINT*>(&box), 2);
        panelWindow = enclosing->window;
    }
    record->refreshRequested = 1;
    if (hostedRefreshObserver)
        hostedRefreshObserver(record, panelWindow, box);
    markPanelArea(panelWindow, &box);
    return 1;
}

}  // namespace tavlin
