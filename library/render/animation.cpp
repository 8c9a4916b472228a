// Animation and render threads. The animation thread owns a 60 Hz clock and
// the list of running animations and steps each one on its due ticks; the
// render thread then has each group draw its frame and hands the composition
// roots it drew into to the GUI thread with WM_FRAMERENDERED.
//
// Sections:
//   1. Records and state
//   2. Thread windows
//   3. Starting, stopping and identifiers (any thread)
//   4. Composition roots of the render thread
//   5. The animation thread
//   6. The render thread
//   7. Start-up and shut-down of the threads
#include "animation.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "render_internal.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace tavlin {

// ---- 1. Records and state ---------------------------------------------------------

namespace {

// One registered animation. The animation thread owns the entries of its list;
// the render thread holds pointers to them until it posts ANIM_REQ_REMOVE.
struct AnimationRecord {
    int32_t id = 0;
    int32_t framesPerSecond = 0;
    int32_t callerValue = 0;  // stored for the starter, never read here
    AnimationProc callback = nullptr;
    intptr_t p1 = 0, p2 = 0;
    HWND window = nullptr;
    std::atomic<uint8_t> ready{0};     // stepped since the render thread last took it
    std::atomic<uint8_t> finished{0};  // ended: by its step result or by a stop
    // A stop that could not wait asked for it to end: it is stepped no more,
    // and its queued stop request ends it on the animation thread.
    std::atomic<uint8_t> stopRequested{0};
};

// The copy of an entry that one tick or one frame works from.
struct AnimationCopy {
    int32_t id;
    AnimationProc callback;
    intptr_t p1, p2;
    HWND window;
    AnimationRecord* source;
};

AnimationCopy copyOf(AnimationRecord& entry)
{
    return {entry.id, entry.callback, entry.p1, entry.p2, entry.window, &entry};
}

bool sameGroup(const AnimationCopy& a, const AnimationCopy& b) { return a.callback == b.callback && a.p2 == b.p2; }

// Group order: by p2, then by callback, keeping list order among equals.
void sortByGroup(std::vector<AnimationCopy>& copies)
{
    std::stable_sort(copies.begin(), copies.end(), [](const AnimationCopy& a, const AnimationCopy& b) {
        if (a.p2 != b.p2)
            return a.p2 < b.p2;
        return reinterpret_cast<uintptr_t>(a.callback) < reinterpret_cast<uintptr_t>(b.callback);
    });
}

// Above 0 while the animation thread runs a callback; the sequence counts
// the calls, so a waiter can tell one call that does not return.
std::atomic<int> animationCallbackDepth{0};
std::atomic<uint32_t> animationCallbackSequence{0};

// Calls a callback on the animation thread, marked as running there.
int32_t callCallback(AnimationProc callback, int32_t id, AnimationCommand command, intptr_t p1, intptr_t p2)
{
    ++animationCallbackSequence;
    ++animationCallbackDepth;
    const int32_t result = callback(id, command, p1, p2);
    --animationCallbackDepth;
    return result;
}

int32_t call(const AnimationCopy& copy, AnimationCommand command)
{
    return callCallback(copy.callback, copy.id, command, copy.p1, copy.p2);
}

// One stop request and its answer. The waiter and the message each hold a
// reference, so an answer that comes after the waiter gave up (the thread
// ended under it) never writes to freed memory. A stop that does not wait
// has no event and only the message's reference.
struct StopRequest {
    int32_t id = 0;
    HANDLE answered = nullptr;  // manual-reset; 0 when nobody waits
    std::atomic<int> result{0};
    std::atomic<int> references{2};
    std::atomic<bool> waiterGone{false};  // the waiter stopped waiting: served as a stop that does not wait
};

void releaseStopRequest(StopRequest* request)
{
    if (request->references.fetch_sub(1) == 1) {
        if (request->answered)
            CloseHandle(request->answered);
        delete request;
    }
}

void answerStopRequest(StopRequest* request, int result)
{
    request->result = result;
    if (request->answered)
        SetEvent(request->answered);
    releaseStopRequest(request);
}

// What the animation thread keeps for one run of the thread.
struct AnimationThreadState {
    HWND window = nullptr;
    std::vector<std::unique_ptr<AnimationRecord>> animationList;
    std::vector<AnimationCopy> tickList;
    LONGLONG frequency = 1;
    double tickInterval = 0;
    double deadline = 0;
    LONGLONG lastReading = 0;  // 0 while idle
    int tickNumber = 0;        // 0 to 59
    int skipCount = 0;         // ticks left whose steps desktop composition skips
};

// What the render thread keeps for one run of the thread.
struct RenderThreadState {
    HWND window = nullptr;
    std::vector<AnimationRecord*> renderList;
    std::vector<AnimationCopy> renderFrameList;
    std::vector<HWND> renderRoots;  // roots drawn into by the current frame
    std::vector<HWND> markedRoots;  // roots this thread has marked as rendering
};

constexpr wchar_t animationThreadClass[] = L"Tavlin_Animation Thread";
constexpr wchar_t renderThreadClass[] = L"Tavlin_Render Thread";
constexpr int32_t FIRST_ANIMATION_ID = 0x7FFFFFFF;
constexpr int32_t LOWEST_ANIMATION_ID = 10001;
// How long start-up waits for each thread window.
constexpr DWORD THREAD_WINDOW_WAIT_MS = 5000;

int32_t animationIdCounter = FIRST_ANIMATION_ID;
std::atomic<DWORD> animationThreadId{0};
// Set before the animation thread starts, cleared as the last thing it does.
std::atomic<bool> animationThreadRunning{false};
// The state of the running animation thread. Its thread alone changes it and
// its list, under animationStopLock, so that a stop that cannot wait may look
// up a record from another thread under that lock.
AnimationThreadState* animationState = nullptr;
// True after a shut-down gave up waiting for the thread, until a start finds it ended.
bool stuckAnimationThread = false;

}  // namespace

std::atomic<HWND> animationThreadWindow{nullptr};
std::atomic<HWND> renderThreadWindow{nullptr};
HANDLE renderThreadHandle = nullptr;
std::atomic<DWORD> renderThreadId{0};

// ---- 2. Thread windows ---------------------------------------------------------

namespace {

HINSTANCE libraryInstance()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&threadWindowProc), &module);
    return module;
}

HWND createThreadWindow(const wchar_t* className)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = threadWindowProc;
    windowClass.hInstance = libraryInstance();
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);  // a second start finds it registered
    return CreateWindowExW(0, className, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, libraryInstance(), nullptr);
}

int stopOnAnimationThread(AnimationThreadState& state, int32_t id);

}  // namespace

LRESULT CALLBACK threadWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- 3. Starting, stopping and identifiers ------------------------------------------

void setAnimationIdCounter(int32_t value)
{
    LockGuard guard(controlIdLock);
    animationIdCounter = value;
}

int32_t allocateAnimationId()
{
    LockGuard guard(controlIdLock);
    const int32_t id = animationIdCounter;
    if (--animationIdCounter <= LOWEST_ANIMATION_ID - 1)
        animationIdCounter = FIRST_ANIMATION_ID;
    return id;
}

namespace {

int32_t postNewAnimation(HWND window, int32_t id, int32_t framesPerSecond, int32_t callerValue,
                         AnimationProc callback, intptr_t p1, intptr_t p2)
{
    if (!callback || callerValue < 0 || id < -1)
        return -1;
    // Without the thread's window the request would never be served (a post
    // to window 0 lands in the caller's own queue).
    HWND target = animationThreadWindow;
    if (!target)
        return -1;
    if (id == -1)
        id = allocateAnimationId();
    auto* record = new (std::nothrow) AnimationRecord;
    if (!record)
        return -1;
    record->id = id;
    record->framesPerSecond = framesPerSecond;
    record->callerValue = callerValue;
    record->callback = callback;
    record->p1 = p1;
    record->p2 = p2;
    record->window = window;
    if (!PostMessageW(target, WM_ANIMATIONCONTROL, ANIM_REQ_ADD, reinterpret_cast<LPARAM>(record))) {
        delete record;
        return -1;
    }
    return id;
}

}  // namespace

int32_t startAnimation(int32_t id, int32_t framesPerSecond, int32_t callerValue, AnimationProc callback, intptr_t p1,
                       intptr_t p2)
{
    return postNewAnimation(nullptr, id, framesPerSecond, callerValue, callback, p1, p2);
}

int32_t startWindowAnimation(HWND window, int32_t id, int32_t framesPerSecond, int32_t callerValue,
                             AnimationProc callback, intptr_t p1, intptr_t p2)
{
    if (!window)
        return -1;
    return postNewAnimation(window, id, framesPerSecond, callerValue, callback, p1, p2);
}

namespace {

// Marks the running record with that id so that it is stepped no more;
// false when none runs.
bool markStopRequested(int32_t id)
{
    LockGuard guard(animationStopLock);
    if (animationState)
        for (auto& entry : animationState->animationList)
            if (entry->id == id && !entry->finished) {
                entry->stopRequested = 1;
                return true;
            }
    return false;
}

// A stop that does not wait: marks the running record and queues its end,
// which the animation thread makes with ANIM_STOPPED. STOP_QUEUED when a
// running record was marked, else 0.
int requestStopWithoutWaiting(HWND target, int32_t id)
{
    if (!markStopRequested(id))
        return 0;
    auto* request = new (std::nothrow) StopRequest;
    if (!request)
        return STOP_QUEUED;  // stepped no more; it ends with the thread
    request->id = id;
    request->references = 1;
    if (!PostMessageW(target, WM_ANIMATIONCONTROL, ANIM_REQ_STOP, reinterpret_cast<LPARAM>(request)))
        releaseStopRequest(request);
    return STOP_QUEUED;
}

}  // namespace

int stopAnimation(int32_t id)
{
    if (id < 0)
        return 0;
    // A callback stopping an animation: the thread would wait for itself.
    if (GetCurrentThreadId() == animationThreadId.load() && animationState)
        return stopOnAnimationThread(*animationState, id);
    HWND target = animationThreadWindow;
    if (!target)
        return 0;
    // The step this thread's paint interrupted may wait for the lock it holds.
    if (compositionLock.heldByThisThread())
        return requestStopWithoutWaiting(target, id);

    // Each request carries its own answer: a stop made while this one waits
    // (from a message handled meanwhile) cannot take this one's answer.
    auto* request = new (std::nothrow) StopRequest;
    if (!request)
        return 0;
    request->id = id;
    request->answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!request->answered) {
        delete request;
        return 0;
    }
    if (!PostMessageW(target, WM_ANIMATIONCONTROL, ANIM_REQ_STOP, reinterpret_cast<LPARAM>(request))) {
        request->references = 1;
        releaseStopRequest(request);
        return 0;
    }
    // A message sent by another thread is being handled here: when an
    // animation callback runs and does not return meanwhile, it may be the
    // sender, which cannot let the thread answer before this returns.
    const bool handlingSentMessage = InSendMessage();
    const uint32_t callbackAtStart = animationCallbackSequence;
    const bool callbackRunning = animationCallbackDepth > 0;
    // The thread answers every request it takes; when it ends without taking
    // this one, or shut-down gave up on it, stop waiting.
    int result = -1;
    while (!waitHandlingSentMessages(request->answered, 50)) {
        if (!animationThreadRunning || !animationThreadWindow)
            break;
        if (handlingSentMessage && callbackRunning && animationCallbackDepth > 0 &&
            animationCallbackSequence == callbackAtStart) {
            // The queued request still ends it later; meanwhile it is stepped no more.
            const bool marked = markStopRequested(id);
            request->waiterGone = true;
            // Answered meanwhile after all: that answer holds.
            if (WaitForSingleObject(request->answered, 0) != WAIT_OBJECT_0)
                result = marked ? STOP_QUEUED : 0;
            break;
        }
    }
    if (result < 0)
        result = request->result;
    releaseStopRequest(request);
    return result;
}

// ---- 4. Composition roots of the render thread ---------------------------------------
//
// The render thread holds roots by their panel windows and reaches their
// records only under compositionLock, which the GUI thread holds while it
// frees them.

namespace {

// The root panel window of the composition that `window` (a panel or a page)
// lies in, or 0. The caller holds compositionLock.
HWND compositionRootOf(HWND window)
{
    const TrackWin* record = trackRecordOf(window);
    if (!record || !isLiveTrackWin(record) || !isPanelOrPage(record) || !inComposition(record))
        return nullptr;
    const PanelEx* root = record->rootPanel;
    return isLivePanel(root) ? root->window : nullptr;
}

// True when refreshes made while the root was rendering wait in its state.
bool hasQueuedRefreshes(const PanelEx* root)
{
    return root->renderState.invalidRegion && !root->renderState.invalidRects.empty();
}

// Sets or clears the root's rendering mark. Clearing returns whether
// refreshes wait for the frame the root no longer expects. The caller holds
// compositionLock.
bool markRoot(HWND root, uint8_t value)
{
    PanelEx* panel = panelOfWindow(root);
    if (!panel)
        return false;
    panel->renderState.rendering = value;
    return value == 0 && hasQueuedRefreshes(panel);
}

// True when refreshes made during the frame wait in the root's state. The
// caller holds compositionLock.
bool rootHasQueuedRefreshes(HWND root)
{
    const PanelEx* panel = panelOfWindow(root);
    return panel && hasQueuedRefreshes(panel);
}

}  // namespace

// ---- 5. The animation thread ------------------------------------------------------------

namespace {

void addAnimation(AnimationThreadState& state, AnimationRecord* posted)
{
    std::unique_ptr<AnimationRecord> record(posted);
    if (!record)
        return;
    AnimationRecord* entry = nullptr;
    for (auto& existing : state.animationList)
        if (existing->id == record->id && !existing->finished && !existing->stopRequested) {
            entry = existing.get();
            break;
        }
    if (!entry) {
        if (record->framesPerSecond < 1 || record->framesPerSecond > 60)
            record->framesPerSecond = 60;
        {
            LockGuard guard(animationStopLock);
            state.animationList.push_back(std::move(record));
        }
        entry = state.animationList.back().get();
        // Under desktop composition a lone animation's first two steps are skipped.
        if (dwmCompositionEnabled && state.animationList.size() == 1 && entry->framesPerSecond == 60)
            state.skipCount = 2;
        PostMessageW(renderThreadWindow, WM_ANIMATIONCONTROL, ANIM_REQ_RENDERADD, reinterpret_cast<LPARAM>(entry));
    }
    callCallback(entry->callback, entry->id, ANIM_START, entry->p1, entry->p2);
}

int stopOnAnimationThread(AnimationThreadState& state, int32_t id)
{
    // A restarted id has a live entry beside the finished one that waits for
    // removal: the live one is meant. A finished entry still matches alone.
    AnimationRecord* found = nullptr;
    for (auto& entry : state.animationList) {
        if (entry->id != id)
            continue;
        if (!entry->finished) {
            found = entry.get();
            break;
        }
        if (!found)
            found = entry.get();
    }
    if (!found)
        return 0;
    // Marked first, so a callback that stops it again meanwhile finds it ended.
    found->finished = 1;
    callCallback(found->callback, found->id, ANIM_STOPPED, found->p1, found->p2);
    PostMessageW(renderThreadWindow, WM_ANIMATIONCONTROL, ANIM_REQ_RENDERSTOPPED, reinterpret_cast<LPARAM>(found));
    return 1;
}

// The queued half of a stop that did not wait: ends the record it marked,
// unless its step ended it meanwhile (its ANIM_STOPPED has run then).
int finishRequestedStop(AnimationThreadState& state, int32_t id)
{
    for (auto& entry : state.animationList) {
        if (entry->id != id || !entry->stopRequested || entry->finished)
            continue;
        entry->finished = 1;
        callCallback(entry->callback, entry->id, ANIM_STOPPED, entry->p1, entry->p2);
        PostMessageW(renderThreadWindow, WM_ANIMATIONCONTROL, ANIM_REQ_RENDERSTOPPED,
                     reinterpret_cast<LPARAM>(entry.get()));
        return 1;
    }
    return 0;
}

void removeAnimation(AnimationThreadState& state, LPARAM address)
{
    auto& list = state.animationList;
    auto entry = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<AnimationRecord>& candidate) {
        return reinterpret_cast<LPARAM>(candidate.get()) == address;
    });
    if (entry != list.end()) {
        LockGuard guard(animationStopLock);
        list.erase(entry);
    }
}

void handleAnimationRequest(AnimationThreadState& state, WPARAM request, LPARAM lParam)
{
    switch (request) {
    case ANIM_REQ_ADD:
        addAnimation(state, reinterpret_cast<AnimationRecord*>(lParam));
        break;
    case ANIM_REQ_STOP:
        if (auto* stop = reinterpret_cast<StopRequest*>(lParam))
            answerStopRequest(stop, stop->answered && !stop->waiterGone ? stopOnAnimationThread(state, stop->id)
                                                                        : finishRequestedStop(state, stop->id));
        break;
    case ANIM_REQ_REMOVE:
        removeAnimation(state, lParam);
        break;
    default:
        break;
    }
}

// One tick: step every due animation, group by group, then wake the render thread.
void runTick(AnimationThreadState& state)
{
    if (dwmCompositionEnabled && dwm.DwmFlush)
        dwm.DwmFlush();
    auto& ticks = state.tickList;
    ticks.clear();
    for (auto& entry : state.animationList)
        if (!entry->finished && !entry->stopRequested && state.tickNumber % (60 / entry->framesPerSecond) == 0)
            ticks.push_back(copyOf(*entry));
    if (ticks.empty())
        return;
    sortByGroup(ticks);
    call(ticks.front(), ANIM_BEGINGROUP);
    const AnimationCopy* previous = nullptr;
    for (const AnimationCopy& copy : ticks) {
        // A callback, or a stop that did not wait, may have stopped it earlier in this tick.
        const bool stoppedMeanwhile = copy.source->finished || copy.source->stopRequested;
        if (state.skipCount == 0) {
            if (previous && !sameGroup(*previous, copy)) {
                call(*previous, ANIM_ENDGROUP);
                call(copy, ANIM_BEGINGROUP);
            }
            if (!stoppedMeanwhile && call(copy, ANIM_STEP) != 0 && !copy.source->finished) {
                call(copy, ANIM_STOPPED);
                copy.source->finished = 1;
            }
        }
        if (!stoppedMeanwhile)
            copy.source->ready = 1;
        previous = &copy;
    }
    if (state.skipCount > 0)
        --state.skipCount;
    call(ticks.back(), ANIM_ENDGROUP);
    SetEvent(frameSteppedEvent);
}

// Runs the clock once: a tick when its deadline has come. Returns the next wait.
DWORD runClock(AnimationThreadState& state)
{
    if (state.animationList.empty()) {
        state.lastReading = 0;
        return INFINITE;
    }
    LARGE_INTEGER reading;
    if (state.lastReading == 0) {
        // The first tick after idle comes at once, as tick 0.
        QueryPerformanceCounter(&reading);
        state.deadline = static_cast<double>(reading.QuadPart);
        state.tickNumber = 0;
    }
    QueryPerformanceCounter(&reading);
    state.lastReading = std::max<LONGLONG>(reading.QuadPart, 1);
    if (reading.QuadPart >= std::llround(state.deadline)) {
        runTick(state);
        // Deadlines move by exactly one interval: a late tick is caught up at once.
        state.deadline += state.tickInterval;
        if (++state.tickNumber == 60)
            state.tickNumber = 0;
    }
    // Half the time left, less 2 ms: the thread polls near the deadline.
    const double wait = (state.deadline - static_cast<double>(reading.QuadPart)) * 500.0 /
                            static_cast<double>(state.frequency) - 2.0;
    return wait < 2.0 ? 0 : static_cast<DWORD>(std::llround(wait));
}

void runAnimationLoop(AnimationThreadState& state)
{
    DWORD wait = INFINITE;
    for (;;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLEVENTS);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return;
            if (message.hwnd != state.window)
                continue;
            if (message.message == WM_CLOSE || message.message == WM_DESTROY)
                return;
            if (message.message == WM_ANIMATIONCONTROL)
                handleAnimationRequest(state, message.wParam, message.lParam);
        }
        wait = runClock(state);
    }
}

// Requests still queued when the thread closes: new records are freed, stop
// requests answered "not found" (shut-down sends no ANIM_STOPPED).
void discardQueuedRequests(HWND window)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.hwnd != window || message.message != WM_ANIMATIONCONTROL)
            continue;
        if (message.wParam == ANIM_REQ_ADD)
            delete reinterpret_cast<AnimationRecord*>(message.lParam);
        else if (message.wParam == ANIM_REQ_STOP && message.lParam)
            answerStopRequest(reinterpret_cast<StopRequest*>(message.lParam), 0);
    }
}

// Waits, bounded, until the render thread has its window or has ended.
bool waitForRenderWindow()
{
    const DWORD start = GetTickCount();
    while (!renderThreadWindow) {
        if (!renderThreadHandle || WaitForSingleObject(renderThreadHandle, 5) == WAIT_OBJECT_0 ||
            GetTickCount() - start > THREAD_WINDOW_WAIT_MS)
            return renderThreadWindow != nullptr;
    }
    return true;
}

// Closes the render thread (about a second at most); true when it ended.
bool closeRenderThread()
{
    if (!renderThreadHandle)
        return true;
    for (int attempt = 0; attempt < 101; ++attempt) {
        if (HWND window = renderThreadWindow)
            PostMessageW(window, WM_CLOSE, 0, 0);
        DWORD code = 0;
        if (!GetExitCodeThread(renderThreadHandle, &code) || code != STILL_ACTIVE)
            return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

DWORD WINAPI animationThreadProc(void*)
{
    debugLog(L"Animation thread started...");
    timeBeginPeriod(1);
    animationThreadId = GetCurrentThreadId();
    auto* state = new AnimationThreadState;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    state->frequency = std::max<LONGLONG>(frequency.QuadPart, 1);
    state->tickInterval = static_cast<double>(state->frequency) / 60.0;

    renderThreadHandle = CreateThread(nullptr, 0, renderThreadProc, nullptr, 0, nullptr);
    if (renderThreadHandle)
        renderThreadId = static_cast<DWORD>(getThreadKernelId(renderThreadHandle));

    // Every entry is handed to the render thread: without its window the
    // animations could never be removed, so the thread serves none.
    HWND window = waitForRenderWindow() ? createThreadWindow(animationThreadClass) : nullptr;
    if (window) {
        state->window = window;
        {
            LockGuard guard(animationStopLock);
            animationState = state;
        }
        animationThreadWindow = window;
        runAnimationLoop(*state);
        animationThreadWindow = nullptr;
        discardQueuedRequests(window);
        DestroyWindow(window);
        discardQueuedRequests(window);
    }

    const bool renderEnded = closeRenderThread();
    debugLog(L"Animation thread closed.");
    animationThreadWindow = nullptr;
    timeEndPeriod(1);
    {
        LockGuard guard(animationStopLock);
        animationState = nullptr;
    }
    // The render thread may still hold entries (blocked handing a frame to a
    // GUI thread that does not answer): then the list is left to leak.
    if (renderEnded) {
        delete state;
        if (renderThreadHandle)
            CloseHandle(renderThreadHandle);
        renderThreadHandle = nullptr;
    }
    animationThreadId = 0;
    animationThreadRunning = false;
    return THREAD_EXIT_CODE;
}

// ---- 6. The render thread ---------------------------------------------------------------

namespace {

template <typename Value>
bool contains(const std::vector<Value>& values, const Value& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Takes the queued messages; false when the thread is to close.
bool takeRenderMessages(RenderThreadState& state)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        if (message.hwnd != state.window)
            continue;
        if (message.message == WM_CLOSE || message.message == WM_DESTROY)
            return false;
        if (message.message != WM_ANIMATIONCONTROL)
            continue;
        auto* entry = reinterpret_cast<AnimationRecord*>(message.lParam);
        if (message.wParam == ANIM_REQ_RENDERADD) {
            state.renderList.push_back(entry);
        } else if (message.wParam == ANIM_REQ_RENDERSTOPPED) {
            // Only a pointer still held is given back: a second stop, or a
            // stop after the last frame took it, must not remove an entry
            // that reuses the address.
            auto held = std::find(state.renderList.begin(), state.renderList.end(), entry);
            if (held != state.renderList.end()) {
                state.renderList.erase(held);
                PostMessageW(animationThreadWindow, WM_ANIMATIONCONTROL, ANIM_REQ_REMOVE, message.lParam);
            }
        }
    }
    return true;
}

void renderFrame(RenderThreadState& state)
{
    auto& frame = state.renderFrameList;
    frame.clear();
    for (auto held = state.renderList.begin(); held != state.renderList.end();) {
        AnimationRecord* entry = *held;
        if (entry->ready.exchange(0)) {
            frame.push_back(copyOf(*entry));
            // An ended animation renders this last frame and is given back.
            if (entry->finished) {
                PostMessageW(animationThreadWindow, WM_ANIMATIONCONTROL, ANIM_REQ_REMOVE,
                             reinterpret_cast<LPARAM>(entry));
                held = state.renderList.erase(held);
                continue;
            }
        }
        ++held;
    }
    if (frame.empty())
        return;
    sortByGroup(frame);
    frame.erase(std::unique(frame.begin(), frame.end(), sameGroup), frame.end());

    state.renderRoots.clear();
    {
        LockGuard guard(compositionLock);
        for (const AnimationCopy& copy : frame) {
            HWND root = copy.window ? compositionRootOf(copy.window) : nullptr;
            if (!root || contains(state.renderRoots, root))
                continue;
            markRoot(root, 1);
            state.renderRoots.push_back(root);
            if (!contains(state.markedRoots, root))
                state.markedRoots.push_back(root);
        }
    }
    for (const AnimationCopy& copy : frame)
        copy.callback(copy.id, ANIM_RENDER, copy.p1, copy.p2);
    for (HWND root : state.renderRoots) {
        bool queued;
        {
            LockGuard guard(compositionLock);
            queued = rootHasQueuedRefreshes(root);
        }
        // Sent without the lock: the handler takes it on the GUI thread.
        if (queued)
            SendMessageW(root, WM_FRAMERENDERED, 0, 0);
    }
}

// Clears the mark of every root that this frame did not draw into, or that no
// animation of the render list draws into any more (an ended animation brings
// no next frame), and hands it one last frame for the refreshes queued meanwhile.
void releaseIdleRoots(RenderThreadState& state, bool framed)
{
    if (state.markedRoots.empty())
        return;
    std::vector<HWND> released;
    {
        LockGuard guard(compositionLock);
        std::vector<HWND> animated;
        for (AnimationRecord* entry : state.renderList)
            if (HWND root = entry->window ? compositionRootOf(entry->window) : nullptr)
                animated.push_back(root);
        for (auto marked = state.markedRoots.begin(); marked != state.markedRoots.end();) {
            const bool keep = contains(animated, *marked) && (!framed || contains(state.renderRoots, *marked));
            if (keep) {
                ++marked;
                continue;
            }
            if (markRoot(*marked, 0))
                released.push_back(*marked);
            marked = state.markedRoots.erase(marked);
        }
    }
    for (HWND root : released)
        SendMessageW(root, WM_FRAMERENDERED, 0, 0);
}

}  // namespace

DWORD WINAPI renderThreadProc(void*)
{
    debugLog(L"Render thread started...");
    auto* state = new RenderThreadState;
    state->window = createThreadWindow(renderThreadClass);
    if (state->window) {
        renderThreadWindow = state->window;
        for (;;) {
            const DWORD woken = MsgWaitForMultipleObjects(1, &frameSteppedEvent, FALSE, INFINITE, QS_ALLEVENTS);
            // Messages first: an entry stepped in the tick that woke us was
            // handed over before that tick.
            if (!takeRenderMessages(*state))
                break;
            const bool framed = woken == WAIT_OBJECT_0 && !state->renderList.empty();
            if (framed)
                renderFrame(*state);
            releaseIdleRoots(*state, framed);
        }
        renderThreadWindow = nullptr;
        // No frame comes after this: no root may go on waiting for one.
        {
            LockGuard guard(compositionLock);
            for (HWND root : state->markedRoots)
                markRoot(root, 0);
        }
        DestroyWindow(state->window);
    }
    debugLog(L"Animation renderthread closed.");
    renderThreadWindow = nullptr;
    renderThreadId = 0;
    delete state;
    return THREAD_EXIT_CODE;
}

// ---- 7. Start-up and shut-down of the threads -----------------------------------------

namespace {

// True when no thread is left over from a shut-down that gave up on it: it
// has ended since (its handle is closed now), or there was none.
bool forgetEndedStuckThread()
{
    if (!stuckAnimationThread)
        return !animationThreadHandle;
    if (animationThreadRunning || WaitForSingleObject(animationThreadHandle, 0) != WAIT_OBJECT_0)
        return false;
    CloseHandle(animationThreadHandle);
    animationThreadHandle = nullptr;
    stuckAnimationThread = false;
    return true;
}

}  // namespace

int startAnimationThread()
{
    // A thread that outlived a shut-down keeps the globals until it ends:
    // no second one starts over them meanwhile.
    if (animationThreadHandle && !forgetEndedStuckThread())
        return 0;
    animationThreadRunning = true;
    animationThreadHandle = CreateThread(nullptr, 0, animationThreadProc, nullptr, 0, nullptr);
    if (!animationThreadHandle) {
        animationThreadRunning = false;
        return 0;
    }
    // A request posted before the windows exist would be lost: wait for the
    // render thread's window, then the animation thread's.
    const DWORD start = GetTickCount();
    for (std::atomic<HWND>* window : {&renderThreadWindow, &animationThreadWindow})
        while (!*window && GetTickCount() - start < 2 * THREAD_WINDOW_WAIT_MS)
            if (WaitForSingleObject(animationThreadHandle, 5) == WAIT_OBJECT_0)
                return 0;
    return 0;
}

int stopAnimationThread()
{
    if (stuckAnimationThread) {
        forgetEndedStuckThread();
        return 0;
    }
    HANDLE thread = animationThreadHandle;
    if (!thread)
        return 0;
    for (int attempt = 0; attempt < 101; ++attempt) {
        if (HWND window = animationThreadWindow)
            PostMessageW(window, WM_CLOSE, 0, 0);
        DWORD code = 0;
        if (!GetExitCodeThread(thread, &code) || code != STILL_ACTIVE) {
            CloseHandle(thread);
            animationThreadHandle = nullptr;
            return 0;
        }
        // The threads may be blocked sending to this thread meanwhile.
        waitHandlingSentMessages(thread, 10);
    }
    // It did not end in time (a callback blocked): it has its close request
    // and ends when it can. Nothing is posted to it any more, and its handle
    // stays, so that a start meanwhile does not run a second thread.
    debugLog(L"Animation thread did not end in time.");
    animationThreadWindow = nullptr;
    stuckAnimationThread = true;
    return 0;
}

}  // namespace tavlin
