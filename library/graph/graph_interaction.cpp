// The graph's mouse interaction: panning (with a glide, or in the program's
// build by whole pixels at once), the wheel zoom, the Ctrl-drag zoom box,
// their animation, the wheel redirection and the plot's tooltip.
#include "graph_internal.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "graph_numbers.h"
#include "render/animation.h"

namespace tavlin {

namespace {

// Turns mouse input into changes of a graph's pan and axis ranges. The press, release and wheel
// handlers set fields of the GraphRecord and start an animation, whose callback looks the record
// up in graphList and passes each command to the pan, zoom or box step. The callback takes
// graphListLock first and the record's fieldLock second, and the handlers let go of fieldLock
// before they start an animation. A graph must be registered before its animations can step, and
// endGraphInteraction unlists it before stopping them.
constexpr INT_PTR sizeAllCursorId = 32646, crossCursorId = 32515, arrowCursorId = 32512;
constexpr int maximumZoomDecimals = 4;
constexpr double zoomOutLimit = 4503599627370496.0;  // 2^52
constexpr double glideDecay = 1.05, glideStartSpeed = 0.4, glideEndSpeed = 0.1, idleDivisor = 1.9;
constexpr double zoomEndStep = 0.000001;

// The underlying type matches the intptr_t argument that carries the kind to the callback. The
// wheel zoom and the box zoom share one step function and differ in how their start values are
// set.
enum AnimationKind : intptr_t { KIND_PAN = 0, KIND_WHEEL_ZOOM = 1, KIND_ZOOM_BOX = 2, KIND_BOX_ZOOM = 3 };

// Compares addresses without reading the record, so a pointer to a freed graph can be tested too.
// The caller holds graphListLock, or the answer could be stale at once.
bool isLiveGraph(const GraphRecord* record)
{
    return std::find(graphList.begin(), graphList.end(), record) != graphList.end();
}

POINT cursorInScreen()
{
    POINT point{};
    GetCursorPos(&point);
    return point;
}

POINT cursorInPlot(const GraphRecord& record)
{
    POINT point = cursorInScreen();
    ScreenToClient(record.plotWindow, &point);
    return point;
}

// Zooms need a measured plot and ranges that can be shown.
bool canZoom(const GraphRecord& record)
{
    return record.plotWidth > 0 && record.plotHeight > 0 && graphRangesValid(record);
}

// The data value under plot pixel px: the pan is taken off, then pixels are scaled to the range.
// With a range of 0 to 10, a width of 200 and a pan of 20, pixel 120 gives 5. It divides by the
// plot's width, so canZoom has to hold first.
double dataX(const GraphRecord& record, double px)
{
    return record.xMin + (px - record.panX) * std::fabs(record.xMax - record.xMin) / record.plotWidth;
}

// Pixels count down from the top while values grow upwards, so the distance is taken from the
// bottom edge and a downward pan is added. With a height of 100, a range of 0 to 10 and no pan,
// pixel 25 gives 7.5.
double dataY(const GraphRecord& record, double py)
{
    return record.yMin + ((record.plotHeight - py) + record.panY) * std::fabs(record.yMax - record.yMin) /
                             record.plotHeight;
}

// Comes to (1 - ratio) * (zoomDecay - 1), tied to the decay because stepZoom divides the step by
// zoomDecay on each frame. With a decay above 1, a ratio above 1 gives a negative step, which
// narrows the range: ratio 1.2 and decay 1.25 give -0.05.
double zoomStepOf(const GraphRecord& record, double ratio) { return (1 - ratio) / 10 * ((record.zoomDecay - 1) * 10); }

double speedOf(const GraphRecord& record)
{
    return std::sqrt(std::fabs(record.panVelocityX) + std::fabs(record.panVelocityY));
}

int signOf(double value) { return (value > 0) - (value < 0); }

void startPan(GraphRecord& record)
{
    record.panVelocityX = record.panVelocityY = 0;
    record.panTravelX = record.panTravelY = 0;
    record.panSamplesX = record.panSamplesY = 0;
    // Movement is counted from where the cursor is when the animation starts, so the first step
    // does not jump by the distance from an earlier pan.
    const POINT cursor = cursorInScreen();
    record.panLastX = cursor.x;
    record.panLastY = cursor.y;
    record.panIdleSteps = 0;
    record.panState = 1;
}

// One frame of the pan; 1 once the glide has slowed down.
int stepPan(GraphRecord& record)
{
    const POINT cursor = cursorInScreen();
    if (record.panState == 0) {
        // At least 1 keeps the divisor above zero. Holding the mouse still before the release
        // weakens the glide: 30 pixels in 10 samples give 3 / 1.9, about 1.58, but after five idle
        // frames only 3 / 9.5, about 0.32.
        record.panIdleSteps = std::max(record.panIdleSteps, 1);
        // No samples give 0 / 0: a NaN speed, which does not glide.
        record.panVelocityX = record.panTravelX / record.panSamplesX / (record.panIdleSteps * idleDivisor);
        record.panVelocityY = record.panTravelY / record.panSamplesY / (record.panIdleSteps * idleDivisor);
        if (!(speedOf(record) > glideStartSpeed))
            record.panVelocityX = record.panVelocityY = 0;
        // The release is handled once, and the glide block below runs in this same frame. With
        // both velocities at zero it returns 1 right away, so a slow release ends the pan without
        // moving it.
        record.panState = -1;
    }
    if (record.panState == 1) {
        const int dx = cursor.x - record.panLastX, dy = cursor.y - record.panLastY;
        record.panX += dx;
        record.panY += dy;
        // A change of direction forgets that axis's earlier movement.
        if (signOf(record.panTravelX) != 0 && signOf(dx) != 0 && signOf(record.panTravelX) != signOf(dx)) {
            record.panTravelX = 0;
            record.panSamplesX = 0;
        }
        if (signOf(record.panTravelY) != 0 && signOf(dy) != 0 && signOf(record.panTravelY) != signOf(dy)) {
            record.panTravelY = 0;
            record.panSamplesY = 0;
        }
        record.panTravelX += dx;
        record.panTravelY += dy;
        // Only an unbroken run of still frames up to the release counts; movement on either axis
        // starts it again.
        if (dx == 0 && dy == 0)
            ++record.panIdleSteps;
        else
            record.panIdleSteps = 0;
        ++record.panSamplesX;
        ++record.panSamplesY;
    }
    int result = 0;
    if (record.panState == -1) {
        // Dividing by 1.05 on each frame makes the whole glide about 20 times the starting
        // velocity: 1.5 on one axis travels about 30 pixels in roughly 100 frames.
        record.panVelocityX /= glideDecay;
        record.panVelocityY /= glideDecay;
        record.panX += record.panVelocityX;
        record.panY += record.panVelocityY;
        if (speedOf(record) <= glideEndSpeed)
            result = 1;
    }
    record.panLastX = cursor.x;
    record.panLastY = cursor.y;
    return result;
}

// One frame of a zoom about its centre; 1 once the step has decayed.
int stepZoom(GraphRecord& record)
{
    if (!canZoom(record))
        return 1;
    // The centre must be turned into data values before the limits change, since dataX and dataY
    // read them. Scaling both limits about that value keeps it under the same pixel: 0 to 10 about
    // 5 with a step of -0.25 becomes 1.25 to 8.75.
    const double cx = dataX(record, record.zoomCentreX), cy = dataY(record, record.zoomCentreY);
    const double factor = 1 + record.zoomStep;
    record.xMin = (record.xMin - cx) * factor + cx;
    record.xMax = (record.xMax - cx) * factor + cx;
    record.yMin = (record.yMin - cy) * factor + cy;
    record.yMax = (record.yMax - cy) * factor + cy;
    record.zoomStep /= record.zoomDecay;
    return std::fabs(record.zoomStep) <= zoomEndStep ? 1 : 0;
}

// Runs with graphListLock and the record's fieldLock held by the callback. A zoom-box step only
// follows the cursor and returns 0, so the box lasts until setGraphZoomBox stops it, while pans
// and zooms report their own end with 1.
int animateGraph(GraphRecord& record, int32_t command, intptr_t kind)
{
    if (command == ANIM_START && kind == KIND_PAN) {
        startPan(record);
    } else if (command == ANIM_START && kind == KIND_ZOOM_BOX) {
        const POINT cursor = cursorInPlot(record);
        record.zoomBoxStartX = record.zoomBoxEndX = cursor.x;
        record.zoomBoxStartY = record.zoomBoxEndY = cursor.y;
        record.zoomBoxShown = 1;
    } else if (command == ANIM_STEP && kind == KIND_PAN) {
        return stepPan(record);
    } else if (command == ANIM_STEP && (kind == KIND_WHEEL_ZOOM || kind == KIND_BOX_ZOOM)) {
        return stepZoom(record);
    } else if (command == ANIM_STEP && kind == KIND_ZOOM_BOX) {
        const POINT cursor = cursorInPlot(record);
        record.zoomBoxEndX = cursor.x;
        record.zoomBoxEndY = cursor.y;
    } else if (command == ANIM_STOPPED && kind == KIND_ZOOM_BOX) {
        record.zoomBoxShown = 0;
    }
    return 0;
}

// Starts (or restarts) a zoom animation of `kind` with the record's zoom fields set.
void startZoom(GraphRecord& record, intptr_t kind)
{
    // Started without fieldLock, which the callback takes for its start and step commands; the
    // lock covers only the storing of the new id.
    const int32_t id = startAnimation(record.zoomAnimationId, 60, 0, graphPanZoomAnimation, kind,
                                      reinterpret_cast<intptr_t>(&record));
    graphcore::LockGuard fields(record.fieldLock);
    record.zoomAnimationId = id;
}

// The pan or zoom-box animation of a button press, marked as dragging first.
void startDragAnimation(GraphRecord& record, int32_t GraphRecord::*identifier, intptr_t kind)
{
    // The member pointer selects which animation id is read and written back, so the pan and the
    // box share one sequence: mark and read under the lock, start without it, store under it
    // again.
    int32_t id;
    {
        graphcore::LockGuard fields(record.fieldLock);
        if (kind == KIND_PAN)
            record.panState = 1;
        else
            record.zoomBoxShown = 1;
        id = record.*identifier;
    }
    id = startAnimation(id, 60, 0, graphPanZoomAnimation, kind, reinterpret_cast<intptr_t>(&record));
    graphcore::LockGuard fields(record.fieldLock);
    record.*identifier = id;
}

// A null window takes messages for all windows of this thread, so key presses queued during the
// drag are dropped along with the mouse moves.
void removePendingInput()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYDOWN, 0x108, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    }
}

void setPanCursors(const GraphRecord& record, INT_PTR plotCursor, INT_PTR containerCursor)
{
    SetPanelExPageCursor(reinterpret_cast<INT_PTR>(record.plotWindow), 0, plotCursor);
    SetPanelExPageCursor(reinterpret_cast<INT_PTR>(record.containerWindow), 0, containerCursor);
}

}  // namespace

int32_t CALLBACK graphPanZoomAnimation(int32_t, int32_t command, intptr_t kind, intptr_t recordValue)
{
    auto* wanted = reinterpret_cast<GraphRecord*>(recordValue);
    if (command == ANIM_RENDER) {
        // Only the window handle is fetched under the lock. The repaint is requested after its
        // release, so graphListLock is not held while the panel refreshes.
        HWND container = nullptr;
        {
            graphcore::LockGuard live(graphListLock);
            if (isLiveGraph(wanted))
                container = wanted->containerWindow;
        }
        if (container)
            RefreshPanelEx(reinterpret_cast<INT_PTR>(container), nullptr, 0);
        return 0;
    }
    // The lookup's lock stays held through the step, so the graph cannot be freed under it.
    graphcore::LockGuard live(graphListLock);
    // For an unlisted graph a step answers 1, which ends the animation, and the pointer is never
    // read.
    if (!isLiveGraph(wanted))
        return command == ANIM_STEP ? 1 : 0;
    graphcore::LockGuard fields(wanted->fieldLock);
    return animateGraph(*wanted, command, kind);
}

namespace {

// The program's pan: whole pixels at every move, nothing after the release.
int panImmediately(GraphRecord& record, HWND window, int mode)
{
    if (mode == 1 && graphPanning == 0) {
        panLastCursor = cursorInScreen();
        SetCapture(window);
        setPanCursors(record, sizeAllCursorId, sizeAllCursorId);
        graphPanning = 1;
        graphPanningRecord = &record;
    } else if (mode == -1 && graphPanning == 1 && graphPanningRecord == &record) {
        // Cleared first: the release sends WM_CAPTURECHANGED, which comes back here.
        graphPanning = 0;
        graphPanningRecord = nullptr;
        ReleaseCapture();
        setPanCursors(record, crossCursorId, arrowCursorId);
    } else if (graphPanning == 1 && graphPanningRecord == &record) {
        // Each move adds the distance since the previous one, so panLastCursor has to advance
        // every time: a cursor going from 100 to 103 to 107 adds 3 and then 4.
        const POINT cursor = cursorInScreen();
        {
            graphcore::LockGuard fields(record.fieldLock);
            record.panX += cursor.x - panLastCursor.x;
            record.panY += cursor.y - panLastCursor.y;
        }
        panLastCursor = cursor;
        refreshGraph(reinterpret_cast<INT_PTR>(record.containerWindow));
    }
    return 0;
}

}  // namespace

// Mode 1 begins a pan and -1 ends it, but only for the record that began it; the globals allow one
// pan at a time. In the animated build other modes do nothing, as stepPan reads the cursor itself.
int setGraphPanning(GraphRecord& record, HWND window, int mode)
{
    if constexpr (GraphBuild::panMotion == PanMotion::ImmediateWholePixels)
        return panImmediately(record, window, mode);
    if (mode == 1 && graphPanning == 0) {
        SetCapture(window);
        setPanCursors(record, sizeAllCursorId, sizeAllCursorId);
        graphPanning = 1;
        graphPanningRecord = &record;
        startDragAnimation(record, &GraphRecord::panAnimationId, KIND_PAN);
    } else if (mode == -1 && graphPanning == 1 && graphPanningRecord == &record) {
        // Cleared first: the release sends WM_CAPTURECHANGED, which comes back here.
        graphPanning = 0;
        graphPanningRecord = nullptr;
        ReleaseCapture();
        setPanCursors(record, crossCursorId, arrowCursorId);
        graphcore::LockGuard fields(record.fieldLock);
        record.panState = 0;  // the next step turns the release into a glide
    }
    return 0;
}

int setGraphZoomBox(GraphRecord& record, HWND window, int mode)
{
    if (graphcore::zoomBoxAtOnce(record, window, mode))
        return 0;
    if (mode == 1 && graphZoomBoxTracking == 0) {
        SetCapture(window);
        graphZoomBoxTracking = 1;
        graphZoomBoxRecord = &record;
        startDragAnimation(record, &GraphRecord::zoomBoxAnimationId, KIND_ZOOM_BOX);
    } else if (mode == -1 && graphZoomBoxTracking == 1 && graphZoomBoxRecord == &record) {
        // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it sends cannot enter this
        // branch a second time.
        graphZoomBoxTracking = 0;
        graphZoomBoxRecord = nullptr;
        ReleaseCapture();
        // Called before fieldLock is taken, because the callback needs that lock to handle
        // ANIM_STOPPED.
        stopAnimation(record.zoomBoxAnimationId);
        const POINT end = cursorInPlot(record);
        bool zoom = false;
        {
            graphcore::LockGuard fields(record.fieldLock);
            const int x1 = record.zoomBoxStartX, y1 = record.zoomBoxStartY;
            // A box without width or height is no zoom, and ticks with more than four decimals
            // allow no closer one. In those cases the box is just hidden.
            if (decimalCount(record.lastXTick) <= maximumZoomDecimals &&
                decimalCount(record.lastYTick) <= maximumZoomDecimals && end.x != x1 && end.y != y1 &&
                canZoom(record)) {
                const double X1 = dataX(record, x1), Y1 = dataY(record, y1);
                const double X2 = dataX(record, end.x), Y2 = dataY(record, end.y);
                // One ratio serves both axes, taken from the summed spans. With both ranges 100
                // long and a box of 50 by 50 in data units it is sqrt(200) / sqrt(100), about
                // 1.41.
                const double ratio = std::sqrt(std::fabs(record.xMax - record.xMin) +
                                               std::fabs(record.yMax - record.yMin)) /
                                     std::sqrt(std::fabs(X2 - X1) + std::fabs(Y2 - Y1));
                record.zoomCentreX = (x1 + end.x) / 2.0;
                record.zoomCentreY = (y1 + end.y) / 2.0;
                record.zoomRatioInUse = ratio;
                record.zoomStep = zoomStepOf(record, ratio);
                // An infinite or NaN step would spread into all four range limits on the first
                // frame, so no animation starts with one.
                zoom = std::isfinite(record.zoomStep);
            }
            record.zoomBoxShown = 0;
        }
        if (zoom)
            startZoom(record, KIND_BOX_ZOOM);
    } else if (mode == 0 && graphZoomBoxTracking == 1) {
        // The animation reads the cursor itself; the queue must not outgrow the frames.
        removePendingInput();
    }
    return 0;
}

void zoomGraphByWheel(GraphRecord& record, int distance)
{
    if (distance == 0)
        return;
    {
        // The lock ends with this block, because startZoom takes fieldLock itself.
        graphcore::LockGuard fields(record.fieldLock);
        if (!canZoom(record))
            return;
        // Each direction has its own limit: zooming in stops once a displayed end tick needs more
        // than four decimals, zooming out once a last tick passes 2^52, from where doubles hold no
        // fractions.
        if (distance > 0) {
            for (double tick : {record.firstXTick, record.lastXTick, record.firstYTick, record.lastYTick})
                if (decimalCount(tick) > maximumZoomDecimals)
                    return;
        } else if (record.lastXTick > zoomOutLimit || record.lastYTick > zoomOutLimit) {
            return;
        }
        const POINT cursor = cursorInPlot(record);
        record.zoomCentreX = cursor.x;
        record.zoomCentreY = cursor.y;
        record.zoomRatioInUse = record.zoomRatio;
        const double step = zoomStepOf(record, record.zoomRatioInUse);
        // Turning the wheel back negates the step: where zooming in starts with a factor of 0.95,
        // zooming out starts with 1.05.
        record.zoomStep = distance > 0 ? step : -step;
    }
    startZoom(record, KIND_WHEEL_ZOOM);
}

// Returns 1 only when this call made the tooltip; a change of text and a failed creation both give
// 0.
int setGraphTooltip(GraphRecord& record, const wchar_t* text)
{
    HWND page = PanelExID(reinterpret_cast<INT_PTR>(record.plotWindow), 0);
    TOOLINFOW tool{};
    tool.cbSize = 44;  // the size without the reserved pointer, which every comctl32 takes
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch that
    // window's mouse messages. The window and uId together identify the tool, so a text update
    // must name the same page as when the tool was added.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = page;
    tool.uId = reinterpret_cast<UINT_PTR>(page);
    tool.lpszText = const_cast<wchar_t*>(text ? text : L"");
    if (record.tooltipWindow) {
        SendMessageW(record.tooltipWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return 0;
    }
    HWND tooltip = CreateWindowExW(0, L"tooltips_class32", nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, page, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tooltip)
        return 0;
    record.tooltipWindow = tooltip;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The move being handled came before the tool's subclass: hand it on, or
    // the tip would wait for the next move to start its delay.
    POINT cursor = cursorInScreen();
    ScreenToClient(page, &cursor);
    MSG move{page, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y), static_cast<DWORD>(GetMessageTime()), cursor};
    SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    return 1;
}

// The list holds a plain pointer and owns nothing, so endGraphInteraction has to run before the
// record is freed. Until it is listed, a step for the record ends its animation.
void registerLiveGraph(GraphRecord* record)
{
    graphcore::LockGuard live(graphListLock);
    graphList.push_back(record);
}

void endGraphInteraction(GraphRecord* record)
{
    {
        // Once out of the registry no step can reach the record; a step in
        // progress finishes before this lock is taken.
        graphcore::LockGuard live(graphListLock);
        graphList.erase(std::remove(graphList.begin(), graphList.end(), record), graphList.end());
    }
    // Runs after the list lock is released, since the callback takes that lock for its stop
    // command as well. An id of -1 means no animation was started.
    for (int32_t id : {record->panAnimationId, record->zoomAnimationId, record->zoomBoxAnimationId})
        if (id != -1)
            stopAnimation(id);
    // A stale pointer here could match a later graph allocated at the same address and treat it as
    // being dragged.
    if (graphPanningRecord == record) {
        graphPanning = 0;
        graphPanningRecord = nullptr;
    }
    if (graphZoomBoxRecord == record) {
        graphZoomBoxTracking = 0;
        graphZoomBoxRecord = nullptr;
    }
    // The owner is one of the graph's pages, gone before the container.
    if (graphMenuOwner && (!IsWindow(graphMenuOwner) || IsChild(record->containerWindow, graphMenuOwner)))
        graphMenuOwner = nullptr;
    // The tooltip, owned by the plot's page, went with it.
}

// Changes the target window in the message itself before it is dispatched, so the wheel acts on
// the window under the cursor instead of the focused one.
LRESULT CALLBACK wheelRedirectHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && message && (message->message == WM_MOUSEWHEEL || message->message == WM_MOUSEHWHEEL)) {
        HWND under = WindowFromPoint(cursorInScreen());
        DWORD process = 0;
        // While a window of this thread holds the capture, as during a pan or a zoom box, the
        // wheel stays with its first target. Windows of other processes are left out as well.
        if (under && under != message->hwnd && !GetCapture()) {
            GetWindowThreadProcessId(under, &process);
            if (process == GetCurrentProcessId())
                message->hwnd = under;
        }
    }
    return CallNextHookEx(wheelRedirectHookHandle, code, wParam, lParam);
}

}  // namespace tavlin
