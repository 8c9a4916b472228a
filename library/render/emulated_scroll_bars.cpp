// Emulated scroll bars of hosted windows. The system's modal tracking of a
// window's standard scroll bars paints straight to the screen, and the
// system's own non-client painting of them does not reach the window's
// buffer, so for hosted windows the library runs the bars itself: presses are
// hit-tested, WM_VSCROLL and WM_HSCROLL sent as a bar would, arrow and page
// steps repeated on a timer, thumb drags followed through a low-level mouse
// hook, and the bars drawn in the classic look into the window buffer.
//
// Sections:
//   1. State and the decision to emulate
//   2. Bar geometry
//   3. Drawing
//   4. Presses
//   5. Repeats and the drag hook
//   6. emulateScrollBars
//   7. Measuring hosted non-client painting
#include "render_internal.h"

#include "core/core_internal.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace tavlin {

// ---- 1. State and the decision to emulate ----------------------------------------------

namespace {

// One press at a time, for all windows.
HWND scrollDragWindow = nullptr;
int scrollGrabOffset = 0;
int scrollDragPos = 0;
// In window coordinates (those of the diverted window DC), taken at the press.
RECT scrollThumbRect{}, scrollUpArrowRect{}, scrollDownArrowRect{}, scrollLeftArrowRect{}, scrollRightArrowRect{};
HBRUSH scrollTrackBrush = nullptr;

NonClientDiversion nonClientDiversion = NonClientDiversion::Undecided;

}  // namespace

HHOOK scrollDragHook = nullptr;

NonClientDiversion hostedNonClientDiversion() { return nonClientDiversion; }
void setHostedNonClientDiversion(NonClientDiversion decided) { nonClientDiversion = decided; }

// Without a visual style, or while hosted non-client painting is not known to
// reach the buffers (measured, or not yet measured), the library runs the bars.
bool libraryDrawsHostedScrollBars()
{
    return themesActive == 0 || nonClientDiversion != NonClientDiversion::Diverted;
}

// ---- 2. Bar geometry -----------------------------------------------------------------------

namespace {

bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// Invisible, off-screen and unavailable bars are not there to press.
constexpr DWORD BAR_ABSENT = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_UNAVAILABLE;
// A bar that is only unavailable (nothing to scroll, kept by its window) still
// shows: it is drawn disabled.
constexpr DWORD BAR_HIDDEN = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;

struct BarParts {
    RECT bar;
    RECT first;   // up or left arrow
    RECT second;  // down or right arrow
    RECT thumb;
    bool present;
    bool shown;  // present, or shown disabled
};

// A screen point in window coordinates (the origin at the window's top-left corner).
POINT windowPoint(HWND window, POINT screen)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    return POINT{screen.x - outer.left, screen.y - outer.top};
}

bool readBar(HWND window, bool vertical, BarParts& parts)
{
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(window, vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info))
        return false;
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT bar = info.rcScrollBar;
    OffsetRect(&bar, -outer.left, -outer.top);
    parts.bar = bar;
    parts.first = parts.second = parts.thumb = bar;
    parts.present = !(info.rgstate[0] & BAR_ABSENT);
    parts.shown = !(info.rgstate[0] & BAR_HIDDEN);
    if (vertical) {
        const int arrow = GetSystemMetrics(SM_CYVSCROLL);
        parts.first.bottom = bar.top + arrow;
        parts.second.top = bar.bottom - arrow;
        // The thumb's extent is given from the bar's top.
        parts.thumb.top = bar.top + info.xyThumbTop;
        parts.thumb.bottom = bar.top + info.xyThumbBottom;
    } else {
        const int arrow = GetSystemMetrics(SM_CYHSCROLL);
        parts.first.right = bar.left + arrow;
        parts.second.left = bar.right - arrow;
        parts.thumb.left = bar.left + info.xyThumbTop;
        parts.thumb.right = bar.left + info.xyThumbBottom;
    }
    return true;
}

bool isArrowState(uint32_t state)
{
    return state & (SCROLLSTATE_UP | SCROLLSTATE_DOWN | SCROLLSTATE_LEFT | SCROLLSTATE_RIGHT);
}

bool isPageState(uint32_t state)
{
    return state & (SCROLLSTATE_PAGEUP | SCROLLSTATE_PAGEDOWN | SCROLLSTATE_PAGELEFT | SCROLLSTATE_PAGERIGHT);
}

bool pressedInside(uint32_t state, uint32_t part) { return (state & part) && (state & SCROLLSTATE_INSIDE); }

}  // namespace

// ---- 3. Drawing --------------------------------------------------------------------------------

namespace {

// A 2 x 2 pattern of the scroll-bar colour and white.
HBRUSH trackBrush()
{
    if (scrollTrackBrush)
        return scrollTrackBrush;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP pattern = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!pattern)
        return nullptr;
    const COLORREF colour = GetSysColor(COLOR_SCROLLBAR);
    const uint32_t bar = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    auto* pixels = static_cast<uint32_t*>(bits);
    pixels[0] = pixels[3] = bar;           // (0,0) and (1,1)
    pixels[1] = pixels[2] = 0x00FFFFFF;    // (1,0) and (0,1)
    scrollTrackBrush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return scrollTrackBrush;
}

void drawArrow(HDC dc, RECT box, UINT kind, bool pushed, bool disabled)
{
    DrawFrameControl(dc, &box, DFC_SCROLL,
                     kind | (pushed ? DFCS_FLAT | DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
}

void drawThumb(HDC dc, RECT box) { DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH); }

// One bar: arrows, track, thumb (unless it is being dragged) and a pressed
// page area; a disabled bar has inactive arrows and no thumb.
void drawBar(HDC dc, const BarParts& parts, bool vertical, uint32_t state, bool dragging)
{
    const bool disabled = !parts.present;
    drawArrow(dc, parts.first, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT,
              pressedInside(state, vertical ? SCROLLSTATE_UP : SCROLLSTATE_LEFT), disabled);
    drawArrow(dc, parts.second, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT,
              pressedInside(state, vertical ? SCROLLSTATE_DOWN : SCROLLSTATE_RIGHT), disabled);
    RECT track = parts.bar;
    if (vertical) {
        track.top = parts.first.bottom;
        track.bottom = parts.second.top;
    } else {
        track.left = parts.first.right;
        track.right = parts.second.left;
    }
    if (HBRUSH brush = trackBrush())
        FillRect(dc, &track, brush);
    if (disabled)
        return;
    if (!dragging)
        drawThumb(dc, parts.thumb);
    RECT page = track;
    const bool before = pressedInside(state, vertical ? SCROLLSTATE_PAGEUP : SCROLLSTATE_PAGELEFT);
    const bool after = pressedInside(state, vertical ? SCROLLSTATE_PAGEDOWN : SCROLLSTATE_PAGERIGHT);
    if (before || after) {
        if (vertical)
            (before ? page.bottom : page.top) = before ? parts.thumb.top : parts.thumb.bottom;
        else
            (before ? page.right : page.left) = before ? parts.thumb.left : parts.thumb.right;
        FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

}  // namespace

int drawEmulatedScrollBars(TrackWin* record, const RECT* thumb, int refresh)
{
    if (!paintingDiverted(record))
        return 0;
    const HWND window = record->window;
    const uint32_t state = record->scrollState;
    BarParts horizontal{}, vertical{};
    const bool drawHorizontal = readBar(window, false, horizontal) && horizontal.shown;
    const bool drawVertical = readBar(window, true, vertical) && vertical.shown;
    if (!drawHorizontal && !drawVertical)
        return 0;
    HDC dc = divertDC(record, nullptr, DIVERTED_WINDOW_DC, 0, 0);
    if (!dc)
        return 0;
    if (drawHorizontal)
        drawBar(dc, horizontal, false, state, thumb && state == SCROLLSTATE_HTHUMB);
    if (drawVertical)
        drawBar(dc, vertical, true, state, thumb && state == SCROLLSTATE_VTHUMB);
    if (drawHorizontal && drawVertical) {
        // Right of the horizontal bar and below the vertical one: the
        // system's bar rectangles overlap by a pixel, which stays the arrows'.
        RECT corner{horizontal.bar.right, vertical.bar.bottom, vertical.bar.right, horizontal.bar.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (thumb && (state == SCROLLSTATE_VTHUMB || state == SCROLLSTATE_HTHUMB))
        drawThumb(dc, *thumb);

    if (refresh == 1 && record->clientBuffer && record->paintedSinceRefresh == 0) {
        // The bars' area, in client coordinates, through the shared refresh.
        RECT area{};
        if (drawHorizontal)
            UnionRect(&area, &area, &horizontal.bar);
        if (drawVertical)
            UnionRect(&area, &area, &vertical.bar);
        const POINT offset = nonClientOffset(window);
        OffsetRect(&area, -offset.x, -offset.y);
        if (record->clientDC)
            SetWindowOrgEx(record->clientDC, 0, 0, nullptr);
        refreshHostedArea(record, area);
    }
    return 0;
}

int redrawEmulatedScrollBars(TrackWin* record, int refresh)
{
    if (!record || !libraryDrawsHostedScrollBars())
        return 0;
    const bool dragging = record->window == scrollDragWindow &&
                          (record->scrollState == SCROLLSTATE_VTHUMB || record->scrollState == SCROLLSTATE_HTHUMB);
    return drawEmulatedScrollBars(record, dragging ? &scrollThumbRect : nullptr, refresh);
}

// ---- 4. Presses ------------------------------------------------------------------------------------

namespace {

LRESULT CALLBACK scrollBarDragHook(int code, WPARAM message, LPARAM lParam);
void CALLBACK scrollArrowDelayProc(HWND window, UINT message, UINT_PTR identifier, DWORD time);

// Ends the press in progress: timer, capture, hook and state.
void endPress()
{
    const HWND window = scrollDragWindow;
    scrollDragWindow = nullptr;
    if (window) {
        KillTimer(window, TIMER_SCROLLREPEAT);
        if (GetCapture() == window)
            ReleaseCapture();
        if (TrackWin* record = trackRecordOf(window))
            record->scrollState = 0;
    }
    if (scrollDragHook)
        UnhookWindowsHookEx(scrollDragHook);
    scrollDragHook = nullptr;
}

void startPress(HWND window)
{
    scrollDragWindow = window;
    SetCapture(window);
    scrollDragHook = SetWindowsHookExW(WH_MOUSE_LL, scrollBarDragHook, GetModuleHandleW(nullptr), 0);
}

// One step as the bar would send it, drawn, with the repeat timer (re)started.
void step(HWND window, bool vertical, WPARAM code)
{
    SendMessageW(window, vertical ? WM_VSCROLL : WM_HSCROLL, code, 0);
    if (TrackWin* record = trackRecordOf(window))
        drawEmulatedScrollBars(record, nullptr, 1);
    if (IsWindow(window) && scrollDragWindow == window)
        SetTimer(window, TIMER_SCROLLREPEAT, 450, scrollArrowDelayProc);
}

LPARAM screenLParam(POINT screen) { return MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)); }

void sendCursorMove(HWND window)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    SendMessageW(window, WM_NCMOUSEMOVE, 0, screenLParam(cursor));
}

int scrollPosition(HWND window, bool vertical)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(window, vertical ? SB_VERT : SB_HORZ, &info);
    return info.nPos;
}

void pressBar(TrackWin* record, HWND window, bool vertical)
{
    BarParts parts{};
    if (!readBar(window, vertical, parts) || !parts.present)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINT p = windowPoint(window, cursor);
    scrollThumbRect = parts.thumb;
    (vertical ? scrollUpArrowRect : scrollLeftArrowRect) = parts.first;
    (vertical ? scrollDownArrowRect : scrollRightArrowRect) = parts.second;
    // The track between an arrow and the thumb, across the thumb's (or arrow's) extent.
    RECT before = parts.thumb, after = parts.thumb;
    if (vertical) {
        before.top = parts.first.bottom;
        before.bottom = parts.thumb.top;
        after.top = parts.thumb.bottom;
        after.bottom = parts.second.top;
    } else {
        before = after = parts.first;
        before.left = parts.first.right;
        before.right = parts.thumb.left;
        after.left = parts.thumb.right;
        after.right = parts.second.left;
    }

    auto arrowPress = [&](uint32_t part, WPARAM code) {
        record->scrollState = part | SCROLLSTATE_INSIDE;
        startPress(window);
        step(window, vertical, code);
    };
    auto pagePress = [&](uint32_t part, WPARAM code) {
        record->scrollState = part | SCROLLSTATE_INSIDE;
        startPress(window);
        step(window, vertical, code);
        if (IsWindow(window))
            SendMessageW(window, WM_NCMOUSEMOVE, 0, screenLParam(cursor));
    };
    if (contains(parts.first, p)) {
        arrowPress(vertical ? SCROLLSTATE_UP : SCROLLSTATE_LEFT, vertical ? SB_LINEUP : SB_LINELEFT);
    } else if (contains(parts.second, p)) {
        arrowPress(vertical ? SCROLLSTATE_DOWN : SCROLLSTATE_RIGHT, vertical ? SB_LINEDOWN : SB_LINERIGHT);
    } else if (contains(parts.thumb, p)) {
        scrollGrabOffset = vertical ? p.y - parts.thumb.top : p.x - parts.thumb.left;
        // A release before any move puts the thumb back where it was.
        scrollDragPos = scrollPosition(window, vertical);
        record->scrollState = vertical ? SCROLLSTATE_VTHUMB : SCROLLSTATE_HTHUMB;
        startPress(window);
    } else if (contains(before, p)) {
        pagePress(vertical ? SCROLLSTATE_PAGEUP : SCROLLSTATE_PAGELEFT, vertical ? SB_PAGEUP : SB_PAGELEFT);
    } else if (contains(after, p)) {
        pagePress(vertical ? SCROLLSTATE_PAGEDOWN : SCROLLSTATE_PAGERIGHT, vertical ? SB_PAGEDOWN : SB_PAGERIGHT);
    }
}

// The thumb follows the pointer along the track; the position is sent as the bar would.
void dragThumb(TrackWin* record, HWND window, POINT p, bool vertical)
{
    const RECT& first = vertical ? scrollUpArrowRect : scrollLeftArrowRect;
    const RECT& second = vertical ? scrollDownArrowRect : scrollRightArrowRect;
    const int trackStart = static_cast<int>(vertical ? first.bottom : first.right);
    const int trackEnd = static_cast<int>(vertical ? second.top : second.left);
    RECT& thumb = scrollThumbRect;
    const int size = static_cast<int>(vertical ? thumb.bottom - thumb.top : thumb.right - thumb.left);
    int start = std::max(static_cast<int>(vertical ? p.y : p.x) - scrollGrabOffset, trackStart);
    if (start + size > trackEnd)
        start = trackEnd - size;
    if (vertical) {
        thumb.top = start;
        thumb.bottom = start + size;
    } else {
        thumb.left = start;
        thumb.right = start + size;
    }
    drawEmulatedScrollBars(record, &thumb, 1);

    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(window, vertical ? SB_VERT : SB_HORZ, &info);
    const int track = trackEnd - trackStart;
    int position = info.nMin;
    if (track > 0) {
        const float ratio = static_cast<float>(info.nMax - info.nMin) / static_cast<float>(track);
        position = static_cast<int>(std::lround(static_cast<float>(start - trackStart) * ratio)) + info.nMin;
    }
    scrollDragPos = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax));
    SendMessageW(window, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, scrollDragPos), 0);
}

// The area that makes a pressed part "inside": the arrow itself, or the
// track between the arrow and the thumb as it now is.
RECT pressedArea(HWND window, uint32_t state)
{
    if (state & SCROLLSTATE_UP)
        return scrollUpArrowRect;
    if (state & SCROLLSTATE_DOWN)
        return scrollDownArrowRect;
    if (state & SCROLLSTATE_LEFT)
        return scrollLeftArrowRect;
    if (state & SCROLLSTATE_RIGHT)
        return scrollRightArrowRect;
    const bool vertical = state & (SCROLLSTATE_PAGEUP | SCROLLSTATE_PAGEDOWN);
    BarParts parts{};
    if (!readBar(window, vertical, parts))
        return RECT{1, 1, 0, 0};
    RECT area = vertical ? scrollUpArrowRect : scrollLeftArrowRect;
    if (state & SCROLLSTATE_PAGEUP) {
        area.top = scrollUpArrowRect.bottom;
        area.bottom = parts.thumb.top;
    } else if (state & SCROLLSTATE_PAGEDOWN) {
        area = scrollDownArrowRect;
        area.top = parts.thumb.bottom;
        area.bottom = scrollDownArrowRect.top;
    } else if (state & SCROLLSTATE_PAGELEFT) {
        area.left = scrollLeftArrowRect.right;
        area.right = parts.thumb.left;
    } else {
        area = scrollRightArrowRect;
        area.left = parts.thumb.right;
        area.right = scrollRightArrowRect.left;
    }
    return area;
}

void followPointer(TrackWin* record, HWND window, LPARAM lParam)
{
    // Signed: a screen left of or above the primary one has negative coordinates.
    const POINT p = windowPoint(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    const uint32_t state = record->scrollState;
    if (state == SCROLLSTATE_VTHUMB || state == SCROLLSTATE_HTHUMB) {
        dragThumb(record, window, p, state == SCROLLSTATE_VTHUMB);
        return;
    }
    if (!isArrowState(state) && !isPageState(state))
        return;
    const bool inside = contains(pressedArea(window, state), p);
    if (inside == ((state & SCROLLSTATE_INSIDE) != 0))
        return;
    record->scrollState = inside ? state | SCROLLSTATE_INSIDE : state & ~static_cast<uint32_t>(SCROLLSTATE_INSIDE);
    drawEmulatedScrollBars(record, nullptr, 1);
}

void releasePress(TrackWin* record, HWND window)
{
    const uint32_t state = record->scrollState;
    if (state == SCROLLSTATE_VTHUMB || state == SCROLLSTATE_HTHUMB) {
        SendMessageW(window, state == SCROLLSTATE_VTHUMB ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, scrollDragPos), 0);
    } else {
        KillTimer(window, TIMER_SCROLLREPEAT);
    }
    endPress();
    // Drawn released, and the thumb where the window put it.
    if (TrackWin* still = trackRecordOf(window))
        drawEmulatedScrollBars(still, nullptr, 1);
}

// ---- 5. Repeats and the drag hook -----------------------------------------------------------------

void CALLBACK scrollArrowRepeatProc(HWND window, UINT, UINT_PTR, DWORD)
{
    TrackWin* record = trackRecordOf(window);
    if (!record)
        return;
    if (window != scrollDragWindow || record->scrollState == 0) {
        KillTimer(window, TIMER_SCROLLREPEAT);
        return;
    }
    sendCursorMove(window);
    record = trackRecordOf(window);
    if (!record || !(record->scrollState & SCROLLSTATE_INSIDE))
        return;
    const uint32_t state = record->scrollState;
    struct Repeat {
        uint32_t part;
        UINT message;
        WPARAM code;
    };
    static constexpr Repeat repeats[] = {
        {SCROLLSTATE_UP, WM_VSCROLL, SB_LINEUP},           {SCROLLSTATE_DOWN, WM_VSCROLL, SB_LINEDOWN},
        {SCROLLSTATE_LEFT, WM_HSCROLL, SB_LINELEFT},       {SCROLLSTATE_RIGHT, WM_HSCROLL, SB_LINERIGHT},
        {SCROLLSTATE_PAGEUP, WM_VSCROLL, SB_PAGEUP},       {SCROLLSTATE_PAGEDOWN, WM_VSCROLL, SB_PAGEDOWN},
        {SCROLLSTATE_PAGELEFT, WM_HSCROLL, SB_PAGELEFT},   {SCROLLSTATE_PAGERIGHT, WM_HSCROLL, SB_PAGERIGHT},
    };
    for (const Repeat& repeat : repeats) {
        if (!(state & repeat.part))
            continue;
        SendMessageW(window, repeat.message, repeat.code, 0);
        // The thumb moved: the pointer may now be off the paged area.
        if (isPageState(repeat.part) && IsWindow(window))
            sendCursorMove(window);
        if (TrackWin* still = trackRecordOf(window))
            drawEmulatedScrollBars(still, nullptr, 1);
        break;
    }
}

// The first repeat comes 450 ms after the press, the next ones every 50 ms.
void CALLBACK scrollArrowDelayProc(HWND window, UINT, UINT_PTR, DWORD)
{
    const TrackWin* record = trackRecordOf(window);
    if (!record || window != scrollDragWindow || record->scrollState == 0) {
        KillTimer(window, TIMER_SCROLLREPEAT);
        return;
    }
    SetTimer(window, TIMER_SCROLLREPEAT, 50, scrollArrowRepeatProc);
}

LRESULT CALLBACK scrollBarDragHook(int code, WPARAM message, LPARAM lParam)
{
    if (code == HC_ACTION && lParam) {
        const HWND window = scrollDragWindow;
        if (!window || !IsWindow(window)) {
            // The pressed window went without telling: nothing is pressed any more.
            const LRESULT passed = CallNextHookEx(nullptr, code, message, lParam);
            endPress();
            return passed;
        }
        const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        if (message == WM_MOUSEMOVE)
            SendMessageW(window, WM_NCMOUSEMOVE, 0, screenLParam(mouse->pt));
        else if (message == WM_LBUTTONUP) {
            SendMessageW(window, WM_NCLBUTTONUP, HTNOWHERE, 0);
            // A window that left its composition meanwhile no longer ends the press itself.
            if (scrollDragWindow == window)
                endPress();
        }
    }
    return CallNextHookEx(nullptr, code, message, lParam);
}

}  // namespace

// ---- 6. emulateScrollBars ---------------------------------------------------------------------------

int emulateScrollBars(TrackWin* record, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam != HTVSCROLL && wParam != HTHSCROLL)
            return 0;
        // One press at a time: a new one ends the old.
        if (scrollDragWindow || scrollDragHook)
            endPress();
        pressBar(record, window, wParam == HTVSCROLL);
        return 1;
    case WM_NCMOUSEMOVE:
        if (record->scrollState != 0 && window == scrollDragWindow)
            followPointer(record, window, lParam);
        return 0;
    case WM_NCLBUTTONUP:
        if (record->scrollState != 0 && window == scrollDragWindow)
            releasePress(record, window);
        return 0;
    case WM_DESTROY:
    case WM_NCDESTROY:
        if (window == scrollDragWindow)
            endPress();
        return 0;
    default:
        return 0;
    }
}

// ---- 7. Measuring hosted non-client painting ---------------------------------------------------------
//
// Whether the system's painting of a hosted window's frame and bars reaches
// the window buffer is measured, not assumed: a marker is painted over a
// shown bar in the buffer before the window's first non-client paint, and the
// paint either covers it (diverted) or leaves it (not diverted). Until then,
// and when it cannot be measured, the library draws the bars itself.

namespace {

constexpr COLORREF PROBE_MARKER = RGB(0xFC, 0x02, 0xFD);

// Every other pixel of `area` in the window buffer's DC, unclipped (the DC's
// clip follows the last real DC, which says nothing about the buffer).
template <typename Visit>
void visitMarkedArea(HDC dc, const RECT& area, Visit visit)
{
    SelectClipRgn(dc, nullptr);
    for (LONG y = area.top; y < area.bottom; y += 2)
        for (LONG x = area.left; x < area.right; x += 2)
            visit(x, y);
}

}  // namespace

bool armNonClientProbe(TrackWin* record, RECT& marked)
{
    if (nonClientDiversion != NonClientDiversion::Undecided || !paintingDiverted(record) ||
        !IsWindowVisible(record->window))
        return false;
    BarParts parts{};
    if (!(readBar(record->window, true, parts) && parts.present) &&
        !(readBar(record->window, false, parts) && parts.present))
        return false;
    HDC dc = IsRectEmpty(&parts.bar) ? nullptr : divertDC(record, nullptr, DIVERTED_WINDOW_DC, 0, 0);
    if (!dc || dc == record->nullDC)
        return false;
    marked = parts.bar;
    HBRUSH marker = CreateSolidBrush(PROBE_MARKER);
    if (!marker)
        return false;
    SelectClipRgn(dc, nullptr);
    FillRect(dc, &marked, marker);
    DeleteObject(marker);
    SelectClipRgn(dc, record->windowClip);
    return true;
}

void finishNonClientProbe(TrackWin* record, const RECT& marked)
{
    HDC dc = record->windowDC;
    if (nonClientDiversion != NonClientDiversion::Undecided || !dc)
        return;
    bool covered = false;
    visitMarkedArea(dc, marked, [&](LONG x, LONG y) { covered |= GetPixel(dc, x, y) != PROBE_MARKER; });
    SelectClipRgn(dc, record->windowClip);
    nonClientDiversion = covered ? NonClientDiversion::Diverted : NonClientDiversion::Undiverted;
    debugLog(covered ? L"hosted non-client painting: diverted" : L"hosted non-client painting: not diverted");
}

}  // namespace tavlin
