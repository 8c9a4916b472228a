// Child compositing: while a page is rendered, every hosted window on it is
// brought up to date in its diverted buffer and copied into the page drawing;
// group boxes print themselves into it, the panel's scroll bars are copied
// in, and static controls get a brush of the drawing behind them.
//
// Sections:
//   1. Helpers
//   2. compositeChildren
//   3. compositeScrollBars
//   4. Group boxes and alpha
//   5. Deferred redraws
#include "render_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"

#include <cstring>
#include <vector>

namespace tavlin {

namespace {

// ---- 1. Helpers ---------------------------------------------------------------------------

// Edges touching count as meeting.
bool meets(const RECT& a, const RECT& b)
{
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

int widthOf(const RECT& r) { return r.right - r.left; }
int heightOf(const RECT& r) { return r.bottom - r.top; }

// Copies v (the window's client coordinates) of a diverted buffer into dc at base + v's top-left.
void copyBuffer(HDC dc, HDC source, const RECT& v, POINT base)
{
    if (!source || widthOf(v) <= 0 || heightOf(v) <= 0)
        return;
    BitBlt(dc, base.x + v.left, base.y + v.top, widthOf(v), heightOf(v), source, v.left, v.top, SRCCOPY);
}

void copyClientBuffer(HDC dc, const TrackWin* record, const RECT& v, POINT base)
{
    if (record->clientBuffer)
        copyBuffer(dc, record->clientDC, v, base);
}

// Copies the frame part of v (client coordinates; `offset` takes them to the
// window's own) from the window buffer: the client area already holds the
// client buffer.
void copyFrameBuffer(HDC dc, const TrackWin* record, const RECT& v, POINT offset, const RECT& windowInTarget,
                     const RECT& clientInTarget)
{
    if (!record->windowBuffer || !record->windowDC)
        return;
    RECT inWindow = v;
    OffsetRect(&inWindow, offset.x, offset.y);
    const int state = SaveDC(dc);
    ExcludeClipRect(dc, clientInTarget.left, clientInTarget.top, clientInTarget.right, clientInTarget.bottom);
    copyBuffer(dc, record->windowDC, inWindow, POINT{windowInTarget.left, windowInTarget.top});
    RestoreDC(dc, state);
}

// Remakes a static control's background brush from the drawing behind it;
// false when it could not (the old brush stays).
bool remakeStaticBrush(TrackWin* record, HWND window, HDC dc, const RECT& v, const RECT& clientInTarget)
{
    RECT client{};
    GetClientRect(window, &client);
    if (widthOf(client) <= 0 || heightOf(client) <= 0)
        return false;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
    if (!bitmap) {
        if (memory)
            DeleteDC(memory);
        return false;
    }
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    RECT part{};
    IntersectRect(&part, &v, &client);
    if (!EqualRect(&part, &client) && record->staticBrush) {
        HGDIOBJ previousBrush = SelectObject(memory, record->staticBrush);
        PatBlt(memory, 0, 0, client.right, client.bottom, PATCOPY);
        SelectObject(memory, previousBrush);
    }
    if (record->staticBrush)
        DeleteObject(record->staticBrush);
    record->staticBrush = nullptr;
    if (!IsRectEmpty(&part))
        BitBlt(memory, part.left, part.top, widthOf(part), heightOf(part), dc, clientInTarget.left + part.left,
               clientInTarget.top + part.top, SRCCOPY);
    // The brush keeps its own copy: the bitmap goes, selected out first.
    SelectObject(memory, previousBitmap);
    record->staticBrush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return true;
}

// The pixels of a panel's buffer (a 32-bit top-down DIB section), or none.
// Only the library's own buffers are read: a section's description does not
// tell its rows' order.
struct SectionPixels {
    const uint32_t* bits = nullptr;
    int width = 0, height = 0;
    const uint32_t* row(int y) const { return bits + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

bool isPanelBuffer(const TrackWin* record, HDC dc)
{
    const PanelEx* enclosing = record->enclosingPanel;
    return (record->rootPanel && dc == record->rootPanel->bufferDC) ||
           (enclosing && isLivePanel(enclosing) && dc == enclosing->alphaDC);
}

SectionPixels bufferPixelsOf(const TrackWin* record, HDC dc)
{
    SectionPixels pixels;
    if (!isPanelBuffer(record, dc))
        return pixels;
    auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    DIBSECTION section{};
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits ||
        section.dsBm.bmBitsPixel != 32 || section.dsBm.bmWidthBytes != section.dsBm.bmWidth * 4)
        return pixels;
    pixels.bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    pixels.width = section.dsBm.bmWidth;
    pixels.height = section.dsBm.bmHeight;
    return pixels;
}

// Brings a static control's background brush up to the drawing behind it,
// of which only v (client coordinates) was drawn again. Remaking the brush
// is a bitmap and a brush on every composite: one made by an earlier
// composite is kept while that part shows what the brush already holds.
// True when the brush was made again: what the window painted with the old
// one no longer shows the drawing behind it.
bool refreshStaticBrush(TrackWin* record, HWND window, HDC dc, const RECT& v, const RECT& clientInTarget)
{
    RECT client{};
    GetClientRect(window, &client);
    RECT part{};
    // Outside the drawn part the brush would be remade from itself.
    if (widthOf(client) <= 0 || heightOf(client) <= 0 || !IntersectRect(&part, &v, &client))
        return false;
    const int width = client.right;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(client.bottom);
    std::vector<uint32_t>& kept = record->staticBrushPixels;
    const SectionPixels drawing = bufferPixelsOf(record, dc);
    POINT origin{clientInTarget.left, clientInTarget.top};
    LPtoDP(dc, &origin, 1);
    const bool readable = drawing.bits && origin.x + part.left >= 0 && origin.y + part.top >= 0 &&
                          origin.x + part.right <= drawing.width && origin.y + part.bottom <= drawing.height;
    const size_t rowBytes = static_cast<size_t>(widthOf(part)) * sizeof(uint32_t);
    const auto drawnRow = [&](int y) { return drawing.row(origin.y + y) + origin.x + part.left; };
    const auto keptRow = [&](int y) { return kept.data() + static_cast<size_t>(y) * width + part.left; };
    const bool wasKept = kept.size() == count;
    if (readable && wasKept) {
        GdiFlush();
        bool same = true;
        for (int y = part.top; same && y < part.bottom; ++y)
            same = std::memcmp(drawnRow(y), keptRow(y), rowBytes) == 0;
        if (same)
            return false;
    }
    // What the new brush holds is known when it is all drawing read now, or
    // the kept drawing with the part read now.
    if (!remakeStaticBrush(record, window, dc, v, clientInTarget))
        return false;
    if (!readable || (!wasKept && !EqualRect(&part, &client))) {
        kept.clear();
        return true;
    }
    kept.resize(count);
    for (int y = part.top; y < part.bottom; ++y)
        std::memcpy(keptRow(y), drawnRow(y), rowBytes);
    return true;
}

// A region's copy, or an empty region for none.
HRGN copyOrEmpty(HRGN region)
{
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy && region)
        CombineRgn(copy, region, nullptr, RGN_COPY);
    return copy;
}

// The part of v (client coordinates) that the window's buffers do not hold,
// or 0 when they hold all of it: the client area comes from the client
// buffer alone, the frame from the window buffer. A window buffer without a
// clip was drawn unclipped (the library prints or draws frames into it
// itself): it holds the whole frame.
HRGN uncoveredPart(const TrackWin* record, HWND window, const RECT& v)
{
    const RECT wr = windowRectIn(window, window);
    const int ox = wr.left < 0 ? -wr.left : 0, oy = wr.top < 0 ? -wr.top : 0;
    RECT client{};
    GetClientRect(window, &client);
    HRGN clientPart = CreateRectRgnIndirect(&client);
    HRGN covered = copyOrEmpty(record->clientBuffer ? record->clientClip : nullptr);
    HRGN frame = record->windowBuffer && !record->windowClip
                     ? CreateRectRgn(0, 0, wr.right - wr.left, wr.bottom - wr.top)
                     : copyOrEmpty(record->windowBuffer ? record->windowClip : nullptr);
    HRGN stale = CreateRectRgnIndirect(&v);
    bool holdsAll = false;
    if (clientPart && covered && frame && stale) {
        OffsetRgn(frame, -ox, -oy);
        CombineRgn(covered, covered, clientPart, RGN_AND);
        CombineRgn(frame, frame, clientPart, RGN_DIFF);
        CombineRgn(covered, covered, frame, RGN_OR);
        holdsAll = CombineRgn(stale, stale, covered, RGN_DIFF) == NULLREGION;
    }
    for (HRGN region : {clientPart, covered, frame})
        if (region)
            DeleteObject(region);
    if (holdsAll && stale) {
        DeleteObject(stale);
        stale = nullptr;
    }
    return stale;
}

// Whether a window that asked for its own refresh painted all of v: one
// that painted while it lay outside its panel's view painted less.
bool paintedWhatShows(const TrackWin* record, HWND window, const RECT& v)
{
    HRGN uncovered = uncoveredPart(record, window, v);
    if (!uncovered)
        return true;
    DeleteObject(uncovered);
    return false;
}

// Whether the window has painting pending. Asking costs a server round trip
// on some systems; a render that follows the pass in which every window on
// its page with painting pending painted needs no answer: a window
// invalidated since paints by the message loop, and asks for its refresh.
bool pendingPaintsCollected(const TrackWin* record)
{
    const PanelEx* root = record->rootPanel;
    return root && root->renderState.pendingPaintsCollected;
}

bool paintingPending(const TrackWin* record, HWND window)
{
    return !pendingPaintsCollected(record) && GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

// Validates the window when it has painting pending (a server round trip
// each, saved for the others: their children's painting was done by the
// render's paint pass); then whether it is to repaint the visible part into
// its buffer: not when a refresh of it was asked for (and painted what
// shows) or its parent has just repainted. A window with painting still
// pending always repaints: the validation drops that painting, and a refresh
// asked by a device context it only measured with holds none of it.
bool redrawDue(TrackWin* parent, TrackWin* record, HWND window, const RECT& v)
{
    const bool pending = paintingPending(record, window);
    if (pending)
        RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    if (record->refreshRequested) {
        record->refreshRequested = 0;
        if (!pending && paintedWhatShows(record, window, v))
            return false;
    }
    return pending || !parent->paintedSinceRefresh;
}

// A shown window that is not transparent: the system cuts it out of the
// visible region of a sibling below it that clips siblings.
bool clipsSiblings(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) &&
           !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

// The part of area (client coordinates) a window's own paint reaches, as
// the system's visible region would give it: less the windows above it
// (`above`, target coordinates) when it clips its siblings, and its children
// when it clips them. Transparent windows (every hosted one) clip nothing.
HRGN composedPaintClip(TrackWin* record, HWND window, HWND target, const RECT& area,
                       const std::vector<RECT>& above)
{
    HRGN clip = CreateRectRgnIndirect(&area);
    if (!clip)
        return nullptr;
    const auto cut = [clip](const RECT& box) {
        if (HRGN part = CreateRectRgnIndirect(&box)) {
            CombineRgn(clip, clip, part, RGN_DIFF);
            DeleteObject(part);
        }
    };
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (style & WS_CLIPSIBLINGS) {
        RECT areaInTarget = area;
        MapWindowPoints(window, target, reinterpret_cast<POINT*>(&areaInTarget), 2);
        for (const RECT& box : above) {
            RECT common{};
            if (!IntersectRect(&common, &box, &areaInTarget))
                continue;
            MapWindowPoints(target, window, reinterpret_cast<POINT*>(&common), 2);
            cut(common);
        }
    }
    if (style & WS_CLIPCHILDREN)
        for (HWND child : childWindowsInOrder(record))
            if (clipsSiblings(child))
                cut(windowRectIn(child, window));
    return clip;
}

// Repaints v of a static text, trackbar or toolbar into its buffer. The
// window gets its WM_PAINT from here, and its BeginPaint the diverted DC
// clipped as the system would clip it, the erase first with `erase`
// RDW_ERASE (a toolbar's erase draws over what the composite put in its
// buffer): no update region is made on the server and taken back, and no
// paint DC is made (several round trips each, most of such a repaint's cost
// on Wine).
void repaintVisiblePart(TrackWin* record, HWND window, HWND target, const RECT& v, const std::vector<RECT>& above,
                        UINT erase = RDW_NOERASE)
{
    record->paintedSinceRefresh = 1;
    const UINT flags = RDW_INVALIDATE | erase | RDW_NOINTERNALPAINT | RDW_UPDATENOW | RDW_NOFRAME | RDW_NOCHILDREN;
    RECT client{};
    GetClientRect(window, &client);
    RECT area{};
    // The system paints nothing of a window not shown, nor of its frame.
    if (!composeRepaintsDirectly || !IntersectRect(&area, &v, &client) || !IsWindowVisible(window)) {
        RedrawWindow(window, &v, nullptr, flags);
        return;
    }
    HRGN clip = composedPaintClip(record, window, target, area, above);
    if (!clip) {
        RedrawWindow(window, &v, nullptr, flags);
        return;
    }
    record->composedPaint = 1;
    record->composedPaintErases = erase == RDW_ERASE ? 1 : 0;
    record->composedPaintClip = clip;
    record->composedPaintArea = area;
    SendMessageW(window, WM_PAINT, 0, 0);
    // A record freed meanwhile took its regions with it.
    if (!isLiveTrackWin(record))
        return;
    record->composedPaint = 0;
    record->composedPaintErases = 0;
    // Taken by its BeginPaint, or still here.
    if (record->composedPaintClip)
        DeleteObject(record->composedPaintClip);
    record->composedPaintClip = nullptr;
}

// The repaint of every composite, once it is due; a window on a tab control
// is repainted by the tab's own paint.
void redrawStep(TrackWin* parent, TrackWin* record, HWND window, HWND target, const RECT& v,
                const std::vector<RECT>& above, UINT erase = RDW_NOERASE)
{
    if (parent->kind == KIND_TAB)
        record->paintedSinceRefresh = 1;
    else
        repaintVisiblePart(record, window, target, v, above, erase);
}

// A toolbar about to repaint v: its transparent parts show the drawing
// behind it, copied first over all it repaints, whatever clip its last paint
// left; its own erase and paint then draw over it. The whole buffer gets the
// drawing the first time at a place, so no part of it shows what the buffer
// was made with.
void copyDrawingBehindToolBar(TrackWin* record, HWND window, const RECT& v, const RECT& windowInRoot)
{
    HDC diverted = divertDC(record, nullptr, DIVERTED_CLIENT_DC, 0, 0);
    if (!diverted)
        return;
    RECT area = v;
    if (!EqualRect(&record->drawingBehindPlace, &windowInRoot)) {
        GetClientRect(window, &area);
        record->drawingBehindPlace = windowInRoot;
    }
    SelectClipRgn(diverted, nullptr);
    copyDrawingBehind(record, window, diverted, area);
    SelectClipRgn(diverted, record->clientClip);
}

// Where hosted frames never reach the buffers, the window prints its frame
// into its diverted window DC.
void printHostedFrame(TrackWin* record, HWND window)
{
    if (!hostedNonClientPaintingUndiverted())
        return;
    if (HDC windowDC = divertDC(record, nullptr, DIVERTED_WINDOW_DC, 0, 0)) {
        SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(windowDC), PRF_NONCLIENT);
        // The printed frame carries the system's bars: the library's go over them.
        if (TrackWin* still = trackRecordOf(window))
            redrawEmulatedScrollBars(still);
    }
}

// The general case: repaint when the buffers are missing or stale, then copy.
// A window whose background brush was just made again repaints whole: what
// it holds shows the old drawing behind it.
void compositeGeneral(TrackWin* record, HWND window, HDC dc, const RECT& v, const RECT& windowInTarget,
                      const RECT& clientInTarget, bool brushRemade)
{
    // Painting the window still has pending is done now, into its buffer:
    // otherwise it would ask for a render of its own right after this one.
    if (paintingPending(record, window)) {
        record->paintedSinceRefresh = 1;
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
        if (!isLiveTrackWin(record))
            return;
    }
    const RECT wr = windowRectIn(window, window);
    const int ox = wr.left < 0 ? -wr.left : 0, oy = wr.top < 0 ? -wr.top : 0;
    // A window that asked for its refresh has just painted into its
    // buffers: only what they do not hold is painted.
    const bool requested = record->refreshRequested != 0;
    record->refreshRequested = 0;
    HRGN stale = nullptr;
    bool repaint = true;
    if (!brushRemade && (requested || EqualRect(&record->lastCompositeRect, &wr))) {
        stale = uncoveredPart(record, window, v);
        repaint = stale != nullptr;
    }
    if (!requested || repaint)
        record->lastCompositeRect = wr;
    if (repaint || !record->clientBuffer) {
        const bool hadBuffer = record->clientBuffer != nullptr;
        // What the client buffer held stays valid: the content is unchanged.
        HRGN keptClip = stale && record->clientClip ? copyOrEmpty(record->clientClip) : nullptr;
        record->paintedSinceRefresh = 1;
        RedrawWindow(window, nullptr, stale,
                     RDW_INVALIDATE | RDW_ERASE | RDW_NOINTERNALPAINT | RDW_NOCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        if (keptClip) {
            if (isLiveTrackWin(record) && record->clientClip)
                CombineRgn(record->clientClip, record->clientClip, keptClip, RGN_OR);
            DeleteObject(keptClip);
        }
        if (!isLiveTrackWin(record)) {
            if (stale)
                DeleteObject(stale);
            return;
        }
        printHostedFrame(record, window);
        if (record->kind == KIND_TAB && hadBuffer)
            RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    }
    if (stale)
        DeleteObject(stale);
    copyClientBuffer(dc, record, v, POINT{clientInTarget.left, clientInTarget.top});
    copyFrameBuffer(dc, record, v, POINT{ox, oy}, windowInTarget, clientInTarget);
}

}  // namespace

bool copyDrawingBehind(const TrackWin* record, HWND window, HDC dc, const RECT& area)
{
    if (!record || !dc || !record->rootPanel || IsRectEmpty(&area))
        return false;
    HDC source = record->rootPanel->bufferDC;
    HWND sourceWindow = record->rootPageWindow;
    const PanelEx* enclosing = record->enclosingPanel;
    if (enclosing && isLivePanel(enclosing) && enclosing->alphaDC && enclosing->currentPage &&
        enclosing->currentPage->alpha < 255) {
        source = enclosing->alphaDC;
        sourceWindow = enclosing->currentPage->window;
    }
    if (!source || !sourceWindow)
        return false;
    RECT from = area;
    MapWindowPoints(window, sourceWindow, reinterpret_cast<POINT*>(&from), 2);
    return BitBlt(dc, area.left, area.top, widthOf(area), heightOf(area), source, from.left, from.top, SRCCOPY) !=
           FALSE;
}

// ---- 2. compositeChildren -------------------------------------------------------------------

int compositeChildren(TrackWin* record, HWND target, HDC dc, const RECT* clip)
{
    if (!record || !isLiveTrackWin(record) || !dc)
        return 0;
    const HWND rootPage = record->rootPageWindow;
    PanelEx* root = record->rootPanel;
    if (!rootPage || !root)
        return 0;
    RECT c{};
    if (clip) {
        c = *clip;
    } else {
        GetClipBox(dc, &c);
        const PanelExPage* page = record->ownPage;
        if (record->kind == KIND_PANELEXPAGE && page && root->currentPage == page) {
            RECT bar{};
            if (page->horizontalShown && page->horizontalBar && GetClientRect(page->horizontalBar, &bar))
                c.bottom += bar.bottom;
            if (page->verticalShown && page->verticalBar && GetClientRect(page->verticalBar, &bar))
                c.right += bar.right;
        }
    }
    // Taken first: compositing may re-order or destroy windows.
    const std::vector<HWND> children = childWindowsInOrder(record);
    // The windows passed so far that clip those below them (target coordinates).
    std::vector<RECT> above;

    for (HWND window : children) {
        TrackWin* child = trackRecordOf(window);
        if (!child || !isLiveTrackWin(record))
            continue;
        const bool shown = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
        if (!shown && child->kind != KIND_GROUPBOX)
            continue;
        // Placement and clipping in the target, the redraw test in the root page.
        const RECT windowInTarget = windowRectIn(window, target);
        // Listed once this window is done, however the loop goes on.
        struct PassedAbove {
            std::vector<RECT>& list;
            RECT box;
            bool clips;
            ~PassedAbove()
            {
                if (clips)
                    list.push_back(box);
            }
        } passed{above, windowInTarget, shown && clipsSiblings(window)};
        const RECT windowInRoot = windowRectIn(window, rootPage);
        if (!meets(windowInTarget, c) || !RectVisible(dc, &windowInTarget) || !rectNeedsRedraw(root, windowInRoot))
            continue;
        RECT v{};
        IntersectRect(&v, &windowInTarget, &c);
        MapWindowPoints(target, window, reinterpret_cast<POINT*>(&v), 2);
        const RECT clientInTarget = clientRectIn(window, target);
        const POINT byWindow{windowInTarget.left, windowInTarget.top};
        const POINT byClient{clientInTarget.left, clientInTarget.top};

        // A window that painted itself over the old brush paints again.
        const bool brushRemade = child->staticBrush && refreshStaticBrush(child, window, dc, v, clientInTarget);
        if (brushRemade && child->kind == KIND_STATIC)
            child->refreshRequested = 0;

        switch (child->kind) {
        case KIND_GROUPBOX:
            printGroupBox(window, target, dc, 0);
            break;
        case KIND_PANELEX:
            // Panels straight on a page are drawn by the page renderer itself.
            if (record->kind != KIND_PANELEXPAGE && child->ownPanel && child->ownPanel->currentPage) {
                PanelExPage* page = child->ownPanel->currentPage;
                page->renderMode = RENDERMODE_NESTED;
                const int state = SaveDC(dc);
                IntersectClipRect(dc, clientInTarget.left, clientInTarget.top, clientInTarget.right,
                                  clientInTarget.bottom);
                renderPanelExPage(page, dc, page->window, target, 0);
                RestoreDC(dc, state);
                if (isLivePage(page))
                    page->renderMode = RENDERMODE_BYROOT;
            }
            break;
        case KIND_STATIC:
            if (redrawDue(record, child, window, v))
                redrawStep(record, child, window, target, v, above);
            // By its client rectangle, and its frame around it: a static
            // with an edge has them apart.
            if (!child->hostRefreshing) {
                copyClientBuffer(dc, child, v, byClient);
                copyFrameBuffer(dc, child, v, nonClientOffset(window), windowInTarget, clientInTarget);
            }
            break;
        case KIND_TOOLBAR:
            // The toolbar's transparent parts show the page behind it, put
            // in its buffer only when it paints over it now: a buffer it has
            // just painted itself holds its buttons.
            if (!child->hostRefreshing && redrawDue(record, child, window, v)) {
                copyDrawingBehindToolBar(child, window, v, windowInRoot);
                redrawStep(record, child, window, target, v, above, RDW_ERASE);
            }
            copyClientBuffer(dc, child, v, byClient);
            break;
        case KIND_TRACKBAR: {
            if (!pendingPaintsCollected(child))
                RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
            const bool painted = child->refreshRequested && paintedWhatShows(child, window, v);
            child->refreshRequested = 0;
            if (!painted && !record->paintedSinceRefresh) {
                child->paintedSinceRefresh = 1;
                // Only a focused trackbar draws its focus cue.
                if (GetFocus() == window)
                    SendMessageW(window, WM_SETFOCUS, 0, 0);
                if (isLiveTrackWin(child))
                    repaintVisiblePart(child, window, target, v, above);
            }
            copyClientBuffer(dc, child, v, byWindow);
            break;
        }
        default:
            compositeGeneral(child, window, dc, v, windowInTarget, clientInTarget, brushRemade);
            break;
        }
        if (!isLiveTrackWin(child))
            continue;

        // The emulated caret: inverted over the composited window while shown
        // and in the visible phase of its blink.
        if (caretState.window == window && caretState.shown && caretState.blinkVisible) {
            POINT at{caretState.x, caretState.y};
            MapWindowPoints(window, target, &at, 1);
            const int state = SaveDC(dc);
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            PatBlt(dc, at.x, at.y, caretState.width, caretState.height, DSTINVERT);
            RestoreDC(dc, state);
        }

        if (!isPanelOrPage(child) && !child->refreshRequested && !childWindowsInOrder(child).empty()) {
            RECT inner{};
            IntersectRect(&inner, &c, &clientInTarget);
            const int state = SaveDC(dc);
            IntersectClipRect(dc, clientInTarget.left, clientInTarget.top, clientInTarget.right,
                              clientInTarget.bottom);
            compositeChildren(child, target, dc, &inner);
            RestoreDC(dc, state);
        }
        child->paintedSinceRefresh = 0;
    }
    return 0;
}

void addPendingPaints(HWND pageWindow, HWND window, HRGN region)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        // Asking costs a server round trip: a window inside a rectangular
        // region has nothing to add (its children may reach outside it).
        RECT bounds{};
        const RECT inPage = windowRectIn(child, pageWindow);
        const bool inside = region && GetRgnBox(region, &bounds) == SIMPLEREGION && inPage.left >= bounds.left &&
                            inPage.top >= bounds.top && inPage.right <= bounds.right && inPage.bottom <= bounds.bottom;
        RECT pending{};
        if (!inside && GetUpdateRect(child, &pending, FALSE)) {
            MapWindowPoints(child, pageWindow, reinterpret_cast<POINT*>(&pending), 2);
            if (!region) {
                RedrawWindow(pageWindow, &pending, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_NOFRAME | RDW_NOCHILDREN);
            } else {
                addRectangleToRegion(region, pending);
            }
        }
        addPendingPaints(pageWindow, child, region);
    }
}

PendingPaintCollection* collectionOf(const PanelEx* root)
{
    PendingPaintCollection* collection = pendingPaintCollection;
    return root && collection && collection->root == root ? collection : nullptr;
}

void collectPendingPaints(PanelEx* root, HWND pageWindow, HRGN region)
{
    PendingPaintCollection collection{root, pageWindow, region};
    PendingPaintCollection* outer = pendingPaintCollection;
    pendingPaintCollection = &collection;
    // The system finds the windows with painting pending itself, each in
    // one round trip; nothing is asked of the others.
    RedrawWindow(pageWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    pendingPaintCollection = outer;
}

void addCollectedPaint(const TrackWin* record, HWND window)
{
    PendingPaintCollection* collection = collectionOf(record->rootPanel);
    // The page's own paint in the pass is taken whole by its procedure.
    if (!collection || window == collection->pageWindow)
        return;
    RECT pending{};
    if (!GetUpdateRect(window, &pending, FALSE))
        return;
    MapWindowPoints(window, collection->pageWindow, reinterpret_cast<POINT*>(&pending), 2);
    addRectangleToRegion(collection->region, pending);
}

bool takeUpdateRegion(HWND pageWindow, HRGN region)
{
    HRGN waiting = CreateRectRgn(0, 0, 0, 0);
    if (!waiting)
        return false;
    const bool pending = GetUpdateRgn(pageWindow, waiting, FALSE) > NULLREGION;
    if (pending) {
        CombineRgn(region, region, waiting, RGN_OR);
        RedrawWindow(pageWindow, nullptr, nullptr, RDW_VALIDATE | RDW_NOCHILDREN | RDW_NOFRAME);
    }
    DeleteObject(waiting);
    return pending;
}

// ---- 3. compositeScrollBars --------------------------------------------------------------------

int compositeScrollBars(TrackWin* panelRecord, PanelExPage* page, HWND target, HDC dc)
{
    if (!panelRecord || !page || !dc)
        return 0;
    const HWND rootPage = panelRecord->rootPageWindow;
    PanelEx* root = panelRecord->rootPanel;
    if (!rootPage || !root)
        return 0;
    RECT c{};
    GetClipBox(dc, &c);
    bool redrawn = false;
    const std::vector<HWND> children = childWindowsInOrder(panelRecord);
    for (HWND window : children) {
        TrackWin* bar = trackRecordOf(window);
        if (!bar || bar->visible != 1 || bar->kind != KIND_SCROLLBAR)
            continue;
        const RECT inTarget = windowRectIn(window, target);
        if (!meets(inTarget, c) || !RectVisible(dc, &inTarget) || !rectNeedsRedraw(root, windowRectIn(window, rootPage)))
            continue;
        RECT v{};
        IntersectRect(&v, &inTarget, &c);
        MapWindowPoints(target, window, reinterpret_cast<POINT*>(&v), 2);
        bool repaint = !bar->clientClip;
        if (!repaint) {
            RECT box{};
            GetRgnBox(bar->clientClip, &box);
            RECT both{};
            UnionRect(&both, &box, &v);
            repaint = !EqualRect(&both, &box);
        }
        if (bar->refreshRequested) {
            bar->refreshRequested = 0;
        } else if (repaint || page->layoutChanged == 1) {
            bar->paintedSinceRefresh = 1;
            // Scroll bars never reach the patched functions on some systems:
            // they paint into their diverted DC when handed it.
            HDC diverted = hostedNonClientPaintingUndiverted() ? divertDC(bar, nullptr, DIVERTED_CLIENT_DC, 0, 0)
                                                             : nullptr;
            if (diverted)
                SendMessageW(window, WM_PAINT, reinterpret_cast<WPARAM>(diverted), 0);
            else
                RedrawWindow(window, &v, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
            bar->paintedSinceRefresh = 0;
            redrawn = true;
        }
        if (bar->clientBuffer)
            copyBuffer(dc, bar->clientDC, v, POINT{inTarget.left, inTarget.top});
    }
    if (page->horizontalShown && page->verticalShown) {
        RECT client{};
        GetClientRect(panelRecord->window, &client);
        RECT corner{client.right - scrollBarWidth, client.bottom - scrollBarHeight, client.right, client.bottom};
        MapWindowPoints(panelRecord->window, target, reinterpret_cast<POINT*>(&corner), 2);
        RECT cornerInRoot{client.right - scrollBarWidth, client.bottom - scrollBarHeight, client.right, client.bottom};
        MapWindowPoints(panelRecord->window, rootPage, reinterpret_cast<POINT*>(&cornerInRoot), 2);
        RECT part{};
        if (IntersectRect(&part, &corner, &c) && RectVisible(dc, &corner) && rectNeedsRedraw(root, cornerInRoot))
            FillRect(dc, &part, GetSysColorBrush(COLOR_BTNFACE));
    }
    if (redrawn)
        page->layoutChanged = 0;
    return 0;
}

// ---- 4. Group boxes and alpha -------------------------------------------------------------------

namespace {

// The one bitmap every group box is printed in; it only grows.
HDC groupBoxDC = nullptr;
HBITMAP groupBoxBitmap = nullptr;
HGDIOBJ groupBoxInitialBitmap = nullptr;
int groupBoxWidth = 0, groupBoxHeight = 0;

bool ensureGroupBoxBitmap(HDC dc, int width, int height)
{
    if (groupBoxDC && width <= groupBoxWidth && height <= groupBoxHeight)
        return true;
    const int newWidth = width > groupBoxWidth ? width : groupBoxWidth;
    const int newHeight = height > groupBoxHeight ? height : groupBoxHeight;
    if (groupBoxDC) {
        SelectObject(groupBoxDC, groupBoxInitialBitmap);
        DeleteDC(groupBoxDC);
    }
    if (groupBoxBitmap)
        DeleteObject(groupBoxBitmap);
    groupBoxDC = nullptr;
    groupBoxBitmap = nullptr;
    groupBoxWidth = groupBoxHeight = 0;
    HDC madeDC = CreateCompatibleDC(dc);
    HBITMAP made = madeDC ? CreateCompatibleBitmap(dc, newWidth, newHeight) : nullptr;
    if (!made) {
        if (madeDC)
            DeleteDC(madeDC);
        return false;
    }
    groupBoxInitialBitmap = SelectObject(madeDC, made);
    groupBoxDC = madeDC;
    groupBoxBitmap = made;
    groupBoxWidth = newWidth;
    groupBoxHeight = newHeight;
    return true;
}

}  // namespace

int printGroupBox(HWND window, HWND target, HDC dc, int opaque)
{
    TrackWin* record = trackRecordOf(window);
    if (!record || record->kind != KIND_GROUPBOX)
        return 0;
    const RECT r = windowRectIn(window, target);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // Hidden, it never paints on the screen itself.
    if (style & WS_VISIBLE)
        SetWindowLongW(window, GWL_STYLE, style & ~WS_VISIBLE);
    const int width = widthOf(r), height = heightOf(r);
    if (width <= 0 || height <= 0 || !ensureGroupBoxBitmap(dc, width, height))
        return 0;
    BitBlt(groupBoxDC, 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
    // No PRF_ERASEBKGND: the copied background stays.
    CallWindowProcW(record->savedProc, window, WM_PRINT, reinterpret_cast<WPARAM>(groupBoxDC),
                    PRF_CLIENT | PRF_NONCLIENT);
    if (opaque)
        fillZeroAlpha(groupBoxDC, groupBoxBitmap, 255);
    BitBlt(dc, r.left, r.top, width, height, groupBoxDC, 0, 0, SRCCOPY);
    return 0;
}

int fillZeroAlpha(HDC dc, HBITMAP bitmap, uint8_t alpha)
{
    BITMAP facts{};
    if (!bitmap || !GetObjectW(bitmap, sizeof facts, &facts) || facts.bmWidth <= 0 || facts.bmHeight <= 0)
        return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = facts.bmWidth;
    info.bmiHeader.biHeight = facts.bmHeight;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(facts.bmWidth) * static_cast<size_t>(facts.bmHeight));
    // GetDIBits wants the bitmap selected nowhere: take it out of dc meanwhile.
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
    HBITMAP spare = CreateCompatibleBitmap(dc, 1, 1);
    const bool swapped = selected == bitmap && spare;
    if (swapped)
        SelectObject(dc, spare);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(facts.bmHeight), pixels.data(), &info, DIB_RGB_COLORS)) {
        for (uint32_t& pixel : pixels)
            if ((pixel >> 24) == 0)
                pixel |= static_cast<uint32_t>(alpha) << 24;
        SetDIBits(dc, bitmap, 0, static_cast<UINT>(facts.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    }
    if (swapped)
        SelectObject(dc, bitmap);
    if (spare)
        DeleteObject(spare);
    return 0;
}

// ---- 5. Deferred redraws -----------------------------------------------------------------------

int queueDeferredRedraw(PanelEx* root, HWND window, const RECT& rectangle, uint8_t kind)
{
    if (!root)
        return 0;
    RECT mapped = rectangle;
    if (root->currentPage)
        MapWindowPoints(root->currentPage->window, window, reinterpret_cast<POINT*>(&mapped), 2);
    LockGuard guard(compositionLock);
    for (DeferredRedraw& entry : root->renderState.deferredRedraws)
        if (entry.window == window) {
            entry.kind = kind;
            entry.rectangle = mapped;
            return 0;
        }
    root->renderState.deferredRedraws.push_back(DeferredRedraw{window, mapped, kind});
    return 0;
}

int replayDeferredRedraws(PanelEx* root)
{
    if (!root)
        return 0;
    // A copy: a replay may queue again.
    const std::vector<DeferredRedraw> entries = root->renderState.deferredRedraws;
    for (const DeferredRedraw& entry : entries) {
        switch (entry.kind) {
        case 0:
            RedrawWindow(entry.window, &entry.rectangle, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
            break;
        case 1:
            RedrawWindow(entry.window, &entry.rectangle, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
            break;
        case 2:
            InvalidateRect(entry.window, &entry.rectangle, FALSE);
            break;
        default:
            break;
        }
    }
    return 0;
}

}  // namespace tavlin
