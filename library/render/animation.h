// The animation service: the library's controls (and the linked test
// programs) start animations that a 60 Hz clock on the animation thread steps,
// and whose frames the render thread draws. Internal to the library.
//
// Sections:
//   1. Commands and callbacks
//   2. Starting and stopping
//   3. The threads
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace tavlin {

// ---- 1. Commands and callbacks ------------------------------------------------

// The command a callback receives as its second argument.
enum AnimationCommand : int32_t {
    ANIM_START = 0,       // animation thread: added, or an add came for the running id
    ANIM_STEP = 1,        // animation thread: advance one frame; non-zero ends it
    ANIM_BEGINGROUP = 2,  // animation thread: before the steps of a group in a tick
    ANIM_ENDGROUP = 3,    // animation thread: after them
    ANIM_RENDER = 4,      // render thread: draw the frame, once per group and frame
    ANIM_STOPPED = 5,     // animation thread: the last command an animation receives
};

// The requests of WM_ANIMATIONCONTROL (wParam).
enum AnimationRequest : int32_t {
    ANIM_REQ_ADD = 0,            // lParam: a new record the animation thread takes over
    ANIM_REQ_STOP = 5,           // lParam: the stop request (identifier and its answer)
    ANIM_REQ_RENDERADD = 6,      // lParam: the entry to render
    ANIM_REQ_RENDERSTOPPED = 7,  // lParam: the entry that was stopped
    ANIM_REQ_REMOVE = 8,         // lParam: the entry the render thread gave up
};

// callback(id, command, p1, p2). Only the result of ANIM_STEP is read.
// Animations with the same callback and p2 form one group.
using AnimationProc = int32_t(CALLBACK*)(int32_t id, int32_t command, intptr_t p1, intptr_t p2);

// ---- 2. Starting and stopping ---------------------------------------------------

// Hands a new animation to the animation thread; any thread. id -1 allocates
// one. framesPerSecond outside 1 to 60 runs at 60. Returns the identifier, or
// -1 for a null callback, a negative caller value, an id below -1, a missing
// window, or when the animation thread is not running.
int32_t startAnimation(int32_t id, int32_t framesPerSecond, int32_t callerValue, AnimationProc callback, intptr_t p1,
                       intptr_t p2);
// The same for an animation that draws into the composition of `window`
// (a panel or page): while it renders, the composition's root repaints
// when the render thread hands it the frame.
int32_t startWindowAnimation(HWND window, int32_t id, int32_t framesPerSecond, int32_t callerValue,
                             AnimationProc callback, intptr_t p1, intptr_t p2);
// What stopAnimation returns besides 1 (stopped) and 0 (not found).
constexpr int STOP_QUEUED = 2;
// Stops an animation; returns 1 once its ANIM_STOPPED has run, 0 when no
// animation has that id (or the thread is not running). Any thread: the
// caller handles messages other threads send it while it waits, so callbacks
// that move its windows or refresh its panels do not block the stop.
// A caller that holds compositionLock (a paint callback of a root page)
// does not wait, nor does one that handles a message an animation callback
// sent it (it stops waiting once that callback has not returned for 50 ms):
// the animation is stepped no more and STOP_QUEUED is returned; its
// ANIM_STOPPED runs later on the animation thread, which is where an owner
// frees what the animation uses.
int stopAnimation(int32_t id);
// A new identifier, 0x7FFFFFFF downwards to 10001, then again from the top.
int32_t allocateAnimationId();

// ---- 3. The threads --------------------------------------------------------------

extern std::atomic<HWND> animationThreadWindow;  // 0 while the thread has no window
extern std::atomic<HWND> renderThreadWindow;
extern HANDLE renderThreadHandle;                // written by the animation thread
// renderThreadId (render_internal.h) names the render thread while it runs.

DWORD WINAPI animationThreadProc(void* unused);
DWORD WINAPI renderThreadProc(void* unused);
LRESULT CALLBACK threadWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// StartTavlin: starts the animation thread (which starts the render thread)
// and waits, bounded, until both thread windows exist. Returns 0.
int startAnimationThread();
// Tavlin_End: closes the animation thread, waiting about a second at most
// while handling messages the threads send meanwhile. Returns 0.
int stopAnimationThread();

// Test seam: the next identifier allocateAnimationId hands out.
void setAnimationIdCounter(int32_t value);

}  // namespace tavlin
