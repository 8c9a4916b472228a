// The render thread and compositions: a window animation on a page marks the
// composition's root as rendering, refreshes then wait for the frames it
// hands the root, and the mark goes when the animation no longer renders.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"
#include "render/animation.h"

#include <atomic>

using namespace tavlin;
using test::TrackedTest;
using test::waitUntil;

namespace {

std::atomic<int> steps{0}, renders{0};
std::atomic<int> endAtStep{0};     // 0: never
std::atomic<INT_PTR> renderRefreshes{0};  // a panel each render refreshes, 0 none

int32_t CALLBACK countingCallback(int32_t, int32_t command, intptr_t, intptr_t)
{
    if (command == ANIM_RENDER) {
        if (const INT_PTR panel = renderRefreshes)
            RefreshPanelEx(panel, nullptr, 0);
        ++renders;
    }
    if (command == ANIM_STEP) {
        const int step = ++steps;
        return endAtStep && step >= endAtStep ? 1 : 0;
    }
    return 0;
}

// An outer panel on the program window and an inner one on its page; the
// outer one is the composition's root.
class CompositionTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        steps = renders = 0;
        endAtStep = 0;
        renderRefreshes = 0;
        window = std::make_unique<test::TestWindow>(500, 400);
        outer = test::makePanel(window->handle(), 0, 0, 300, 200);
        inner = test::makePanel(outer.page, 30, 20, 100, 80);
        frames = std::make_unique<test::ProcedureSpy>(outer.panel);
        framesWhileMarked = framesUnmarked = 0;
        rendersAtLastFrame = -1;
        static CompositionTest* self;
        self = this;
        frames->before = [](UINT message, WPARAM, LPARAM) {
            if (message != WM_FRAMERENDERED)
                return;
            ++(self->state().rendering ? self->framesWhileMarked : self->framesUnmarked);
            self->rendersAtLastFrame = renders;
        };
    }
    void TearDown() override
    {
        frames.reset();
        TrackedTest::TearDown();
    }
    RenderState& state() { return outer.record()->renderState; }
    bool marked() { return state().rendering == 1; }
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage outer, inner;
    std::unique_ptr<test::ProcedureSpy> frames;
    int framesWhileMarked = 0, framesUnmarked = 0;
    int rendersAtLastFrame = -1;
};

TEST_F(CompositionTest, RefreshesWaitForTheFramesOfAWindowAnimationAndPaintAtOnceAfterIt)
{
    const int32_t id = startWindowAnimation(inner.page, -1, 60, 0, countingCallback, 0, 0);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));

    const int paints = static_cast<int>(outer.renders());
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), nullptr, 0), 1);
    EXPECT_EQ(static_cast<int>(outer.renders()), paints);
    EXPECT_FALSE(state().invalidRects.empty());
    // The next frames hand the root what was queued, and it is painted.
    ASSERT_TRUE(waitUntil([&] {
        LockGuard guard(compositionLock);
        return framesWhileMarked > 0 && state().invalidRects.empty();
    }));

    EXPECT_EQ(stopAnimation(id), 1);
    ASSERT_TRUE(waitUntil([&] { return !marked(); }));
    const int before = static_cast<int>(outer.renders());
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), nullptr, 0), 1);
    EXPECT_EQ(static_cast<int>(outer.renders()), before + 1);
}

TEST_F(CompositionTest, AnAnimationEndedByItsStepReleasesTheRootAfterItsLastFrame)
{
    endAtStep = 20;
    renderRefreshes = reinterpret_cast<INT_PTR>(inner.panel);
    startWindowAnimation(inner.page, -1, 60, 0, countingCallback, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    // The ended animation brings no next frame: the render thread lets go.
    ASSERT_TRUE(waitUntil([&] { return steps >= 20 && !marked(); }));
    const int lastRender = renders;
    // The last render's refresh was handed to the root after it, and painted.
    EXPECT_EQ(rendersAtLastFrame, lastRender);
    {
        LockGuard guard(compositionLock);
        EXPECT_TRUE(state().invalidRects.empty());
    }
    const int before = static_cast<int>(outer.renders());
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(outer.panel), nullptr, 0), 1);
    EXPECT_EQ(static_cast<int>(outer.renders()), before + 1);
}

TEST_F(CompositionTest, RefreshesQueuedAsTheMarkGoesAreHandedOverUnmarked)
{
    // A refresh from the GUI thread keeps the root's state one paint longer,
    // so what it queued just before the stop is still waiting at the release.
    const int32_t id = startWindowAnimation(inner.page, -1, 60, 0, countingCallback, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), nullptr, 0);
    {
        LockGuard guard(compositionLock);
        state().pendingCounter = 1000000;  // not emptied by the frames meanwhile
    }
    EXPECT_EQ(stopAnimation(id), 1);
    ASSERT_TRUE(waitUntil([&] { return !marked(); }));
    EXPECT_TRUE(waitUntil([&] { return framesUnmarked == 1; }));
    LockGuard guard(compositionLock);
    state().pendingCounter = 0;
}

TEST_F(CompositionTest, OnlyPanelsAndPagesInACompositionAreMarked)
{
    // A plain window, and a panel that lies in no composition.
    test::TestWindow other;
    const INT_PTR alone = CreatePanelEx(Tavlin_Any, other.handle(), 0, 0, 50, 50, nullptr);
    const int32_t plain = startWindowAnimation(window->handle(), -1, 60, 0, countingCallback, 0, 1);
    const int32_t single = startWindowAnimation(PanelExID(alone, -1), -1, 60, 0, countingCallback, 0, 2);
    ASSERT_TRUE(waitUntil([] { return renders >= 10; }));
    EXPECT_FALSE(marked());
    EXPECT_EQ(stopAnimation(plain), 1);
    EXPECT_EQ(stopAnimation(single), 1);
}

TEST_F(CompositionTest, DestroyingThePanelsMidAnimationIsSafe)
{
    const int32_t onInner = startWindowAnimation(inner.page, -1, 60, 0, countingCallback, 0, 0);
    const int32_t onOuter = startWindowAnimation(outer.panel, -1, 60, 0, countingCallback, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return marked() && renders >= 6; }));
    frames.reset();
    EXPECT_EQ(FreePanelEx(reinterpret_cast<INT_PTR>(inner.panel)), 1);
    int seen = renders;
    ASSERT_TRUE(waitUntil([&] { return renders >= seen + 10; }));
    EXPECT_EQ(FreePanelEx(reinterpret_cast<INT_PTR>(outer.panel)), 1);
    seen = renders;
    ASSERT_TRUE(waitUntil([&] { return renders >= seen + 10; }));
    EXPECT_EQ(stopAnimation(onInner), 1);
    EXPECT_EQ(stopAnimation(onOuter), 1);
}

// A step that refreshes the panel and moves a window, both waiting for the
// GUI thread, while that thread waits in stopAnimation.
HWND movedWindow;
INT_PTR refreshedPanel;
HANDLE stepEntered;
std::atomic<bool> armed{false};

int32_t CALLBACK refreshingCallback(int32_t, int32_t command, intptr_t, intptr_t)
{
    if (command != ANIM_STEP)
        return 0;
    if (armed.exchange(false))
        SetEvent(stepEntered);
    RefreshPanelEx(refreshedPanel, nullptr, 0);
    SetWindowPos(movedWindow, nullptr, 10 + steps % 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ++steps;
    return 0;
}

TEST_F(CompositionTest, StopHandlesTheRefreshesAndMovesOfAStepMeanwhile)
{
    movedWindow = window->handle();
    refreshedPanel = reinterpret_cast<INT_PTR>(inner.panel);
    stepEntered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const int32_t id = startAnimation(-1, 60, 0, refreshingCallback, 0, 0);
    ASSERT_TRUE(waitUntil([] { return steps >= 3; }));
    const int paints = static_cast<int>(outer.renders());
    EXPECT_GT(paints, 0);  // a worker's refresh of an unmarked root paints
    armed = true;
    // A step already past the mark waits for this thread: its sent messages
    // are handled until the next step enters, which then stays blocked on
    // this thread until the stop waits.
    ASSERT_TRUE(test::waitHandlingSentMessages(stepEntered));
    EXPECT_EQ(stopAnimation(id), 1);
    CloseHandle(stepEntered);
}

// A paint callback of a root page stops an animation whose step waits for
// the same root's lock in RefreshPanelEx. Before the stop could wait for that
// step it deadlocked; now it returns at once and the animation thread ends
// the animation.
std::atomic<int32_t> paintStopId{0};
std::atomic<int> paintStopResult{-1};
std::atomic<int> stepsAtStop{-1};
std::atomic<bool> signalNextStep{false};
std::atomic<DWORD> stoppedOnThread{0};
INT_PTR lockedRoot = 0;

int32_t CALLBACK lockWaitingCallback(int32_t, int32_t command, intptr_t, intptr_t)
{
    if (command == ANIM_STOPPED)
        stoppedOnThread = GetCurrentThreadId();
    if (command != ANIM_STEP)
        return 0;
    ++steps;
    // Only the step the paint lets in refreshes: an earlier refresh could be
    // waiting for the GUI thread to paint, which the waiting paint never does.
    if (signalNextStep.exchange(false)) {
        SetEvent(stepEntered);
        RefreshPanelEx(lockedRoot, nullptr, 0);
    }
    return 0;
}

LRESULT CALLBACK stoppingPaintCallback(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_PAINT && paintStopId != 0) {
        const int32_t id = paintStopId.exchange(0);
        // The next step is let in and left waiting for this paint's lock.
        signalNextStep = true;
        if (WaitForSingleObject(stepEntered, 20000) == WAIT_OBJECT_0) {
            Sleep(20);
            paintStopResult = stopAnimation(id);
            stepsAtStop = steps.load();
        }
    }
    return 0;
}

TEST_F(CompositionTest, APaintCallbackStopsAnAnimationWhoseStepWaitsForTheRoot)
{
    const test::PanelAndPage root = test::makePanel(window->handle(), 0, 220, 200, 100, stoppingPaintCallback);
    lockedRoot = reinterpret_cast<INT_PTR>(root.panel);
    stepEntered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    stoppedOnThread = 0;
    paintStopResult = stepsAtStop = -1;
    const int32_t id = startAnimation(-1, 60, 0, lockWaitingCallback, 0, 0);
    ASSERT_TRUE(waitUntil([] { return steps >= 3; }));

    paintStopId = id;
    RedrawWindow(root.page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(paintStopResult, STOP_QUEUED);
    // Its stopped callback runs on the animation thread; no step begins after the stop.
    ASSERT_TRUE(waitUntil([] { return stoppedOnThread != 0; }));
    EXPECT_NE(stoppedOnThread, GetCurrentThreadId());
    test::pumpMessages(100);
    EXPECT_EQ(steps, stepsAtStop);
    CloseHandle(stepEntered);
}

}  // namespace
