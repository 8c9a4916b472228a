// The animation and render threads: the counted clock, groups, ending and
// stopping animations, identifiers, and the waits that must not deadlock when
// callbacks block on the GUI thread. Everything is counted in ticks and
// frames; a stuck wait fails through its bound or the test watchdog.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "render/animation.h"

#include "test_support.h"

#include <atomic>
#include <vector>

using namespace tavlin;
using test::waitUntil;

namespace {

// Every callback call, in the order the threads made them.
struct Event {
    DWORD thread;
    int32_t id;
    int32_t command;
    intptr_t p1;
};

Lock eventLock;
std::vector<Event> events;

void record(int32_t id, int32_t command, intptr_t p1)
{
    LockGuard guard(eventLock);
    events.push_back({GetCurrentThreadId(), id, command, p1});
}

std::vector<Event> recorded()
{
    LockGuard guard(eventLock);
    return events;
}

int countEvents(int32_t id, int32_t command, intptr_t p1 = -1)
{
    LockGuard guard(eventLock);
    int count = 0;
    for (const Event& event : events)
        if (event.id == id && event.command == command && (p1 < 0 || event.p1 == p1))
            ++count;
    return count;
}

int32_t CALLBACK recordingCallback(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    record(id, command, p1);
    return 0;
}

class AnimationTest : public testing::Test {
protected:
    void SetUp() override
    {
        Tavlin_Init();
        StartTavlin();
        LockGuard guard(eventLock);
        events.clear();
    }
    void TearDown() override { Tavlin_End(); }
};

// ---- The clock ------------------------------------------------------------------------

struct ClockMember {
    int rate;
    int start = -1;
    int stopped = -1;
    std::vector<int> steps;
};
ClockMember clockMembers[] = {{60}, {30}, {1}, {0}, {-5}, {61}, {25}, {7}};
std::atomic<int> groupTicks{0};

int32_t CALLBACK clockCallback(int32_t, int32_t command, intptr_t p1, intptr_t)
{
    ClockMember& member = clockMembers[p1];
    switch (command) {
    case ANIM_BEGINGROUP:
        ++groupTicks;
        break;
    case ANIM_START:
        member.start = groupTicks;
        break;
    case ANIM_STEP:
        member.steps.push_back(groupTicks - 1);
        break;
    case ANIM_STOPPED:
        member.stopped = groupTicks;
        break;
    default:
        break;
    }
    return 0;
}

TEST_F(AnimationTest, EachRateStepsOnItsTicksOfTheSecond)
{
    // One group: while a 60-rate member lives, every tick begins the group,
    // so the begin count numbers the ticks from 0.
    int32_t ids[std::size(clockMembers)];
    for (size_t i = 0; i < std::size(clockMembers); ++i) {
        ids[i] = startAnimation(-1, clockMembers[i].rate, 0, clockCallback, static_cast<intptr_t>(i), 77);
        ASSERT_GT(ids[i], 10000);
    }
    ASSERT_TRUE(waitUntil([] { return groupTicks >= 130; }));
    // The slower ones first, so that the count goes on numbering the ticks.
    for (size_t i : {1, 2, 6, 7, 0, 3, 4, 5})
        EXPECT_EQ(stopAnimation(ids[i]), 1);

    for (const ClockMember& member : clockMembers) {
        const int served = member.rate >= 1 && member.rate <= 60 ? member.rate : 60;
        const int every = 60 / served;
        std::vector<int> expected;
        for (int tick = member.start; tick < member.stopped; ++tick)
            if ((tick % 60) % every == 0)
                expected.push_back(tick);
        EXPECT_GE(member.stopped, 130);
        EXPECT_EQ(member.steps, expected) << "rate " << member.rate;
    }
}

// ---- Groups ---------------------------------------------------------------------------

TEST_F(AnimationTest, AGroupIsBegunAndEndedOncePerTickAndRenderedOncePerFrame)
{
    // a and b form the group p2 = 1, c and d the group p2 = 2.
    const int32_t a = startAnimation(101, 60, 0, recordingCallback, 0, 1);
    const int32_t b = startAnimation(102, 60, 0, recordingCallback, 0, 1);
    const int32_t c = startAnimation(103, 60, 0, recordingCallback, 0, 2);
    const int32_t d = startAnimation(104, 60, 0, recordingCallback, 0, 2);
    ASSERT_TRUE(waitUntil([&] { return countEvents(d, ANIM_STEP) >= 20 && countEvents(c, ANIM_RENDER) >= 5; }));
    for (int32_t id : {a, b, c, d})
        EXPECT_EQ(stopAnimation(id), 1);

    const std::vector<Event> all = recorded();
    DWORD animationThread = 0;
    size_t lastStart = 0, firstStop = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].command == ANIM_START) {
            animationThread = all[i].thread;
            lastStart = i;
        }
        if (all[i].command == ANIM_STOPPED && firstStop == all.size())
            firstStop = i;
    }
    ASSERT_NE(animationThread, GetCurrentThreadId());

    // Between the last start and the first stop the animation thread runs whole ticks.
    const std::vector<std::pair<int32_t, int32_t>> pattern = {
        {ANIM_BEGINGROUP, a}, {ANIM_STEP, a}, {ANIM_STEP, b}, {ANIM_ENDGROUP, b},
        {ANIM_BEGINGROUP, c}, {ANIM_STEP, c}, {ANIM_STEP, d}, {ANIM_ENDGROUP, d},
    };
    std::vector<std::pair<int32_t, int32_t>> ticks;
    int renders = 0;
    for (size_t i = lastStart + 1; i < firstStop; ++i) {
        if (all[i].command == ANIM_RENDER) {
            EXPECT_NE(all[i].thread, animationThread);
            EXPECT_NE(all[i].thread, GetCurrentThreadId());
            // One render per group and frame: the group's first member's.
            EXPECT_TRUE(all[i].id == a || all[i].id == c) << all[i].id;
            ++renders;
            continue;
        }
        EXPECT_EQ(all[i].thread, animationThread);
        ticks.emplace_back(all[i].command, all[i].id);
    }
    ASSERT_EQ(ticks.size() % pattern.size(), 0u);
    ASSERT_GE(ticks.size() / pattern.size(), 15u);
    for (size_t i = 0; i < ticks.size(); ++i)
        ASSERT_EQ(ticks[i], pattern[i % pattern.size()]) << "event " << i;
    // Several ticks may fold into one frame, never the reverse.
    EXPECT_GT(renders, 0);
    EXPECT_LE(renders, static_cast<int>(ticks.size() / pattern.size()) * 2 + 2);
}

// ---- Ending and stopping -----------------------------------------------------------------

int32_t CALLBACK endsAtFifthStep(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    record(id, command, p1);
    return command == ANIM_STEP && countEvents(id, ANIM_STEP) == 5 ? 1 : 0;
}

TEST_F(AnimationTest, AStepResultEndsTheAnimationWithOneLastRender)
{
    const int32_t ending = startAnimation(-1, 60, 0, endsAtFifthStep, 0, 1);
    const int32_t other = startAnimation(-1, 60, 0, recordingCallback, 0, 2);
    ASSERT_TRUE(waitUntil([&] { return countEvents(ending, ANIM_STOPPED) == 1; }));
    const int rendersBefore = countEvents(other, ANIM_RENDER);
    ASSERT_TRUE(waitUntil([&] { return countEvents(other, ANIM_RENDER) >= rendersBefore + 10; }));

    const std::vector<Event> all = recorded();
    size_t stoppedAt = 0;
    int steps = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id != ending)
            continue;
        if (all[i].command == ANIM_STEP)
            ++steps;
        if (all[i].command == ANIM_STOPPED)
            stoppedAt = i;
    }
    EXPECT_EQ(steps, 5);
    // STOPPED comes in the same tick, right after the step, on the same thread.
    size_t previous = stoppedAt;
    while (previous > 0 && all[--previous].thread != all[stoppedAt].thread) {
    }
    EXPECT_EQ(all[previous].id, ending);
    EXPECT_EQ(all[previous].command, ANIM_STEP);
    int rendersAfter = 0;
    for (size_t i = stoppedAt; i < all.size(); ++i)
        if (all[i].id == ending && all[i].command == ANIM_RENDER)
            ++rendersAfter;
    EXPECT_EQ(rendersAfter, 1);
    // Given back and deleted: a stop no longer finds it.
    EXPECT_EQ(stopAnimation(ending), 0);
    EXPECT_EQ(stopAnimation(other), 1);
}

// The render thread waits in the blocker's render until released, so stopped
// animations stay in the list meanwhile.
HANDLE renderEntered, renderRelease;
std::atomic<bool> blockRender{false};

int32_t CALLBACK blockingCallback(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    record(id, command, p1);
    if (command == ANIM_RENDER && blockRender.exchange(false)) {
        SetEvent(renderEntered);
        WaitForSingleObject(renderRelease, 20000);
    }
    return 0;
}

TEST_F(AnimationTest, StopFindsTheLiveAnimationAndAnsweredAfterItsStoppedCommand)
{
    EXPECT_EQ(stopAnimation(123456), 0);
    EXPECT_EQ(stopAnimation(-5), 0);

    renderEntered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    renderRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    blockRender = true;
    const int32_t blocker = startAnimation(-1, 60, 0, blockingCallback, 0, 9);
    ASSERT_EQ(WaitForSingleObject(renderEntered, 20000), WAIT_OBJECT_0);

    constexpr int32_t x = 4242;
    ASSERT_EQ(startAnimation(x, 60, 0, recordingCallback, 1, 1), x);
    ASSERT_TRUE(waitUntil([&] { return countEvents(x, ANIM_STEP, 1) > 0; }));
    // An add for the running id adds nothing: START goes to the running one.
    ASSERT_EQ(startAnimation(x, 60, 0, recordingCallback, 3, 1), x);
    ASSERT_TRUE(waitUntil([&] { return countEvents(x, ANIM_START) == 2; }));
    EXPECT_EQ(countEvents(x, ANIM_START, 1), 2);

    EXPECT_EQ(stopAnimation(x), 1);
    EXPECT_EQ(countEvents(x, ANIM_STOPPED, 1), 1);
    // Not given back yet: a second stop finds the finished entry again.
    EXPECT_EQ(stopAnimation(x), 1);
    EXPECT_EQ(countEvents(x, ANIM_STOPPED, 1), 2);

    // Restarted beside the finished entry: the stop ends the live one.
    ASSERT_EQ(startAnimation(x, 60, 0, recordingCallback, 2, 1), x);
    ASSERT_TRUE(waitUntil([&] { return countEvents(x, ANIM_STEP, 2) > 0; }));
    EXPECT_EQ(stopAnimation(x), 1);
    EXPECT_EQ(countEvents(x, ANIM_STOPPED, 2), 1);
    EXPECT_EQ(countEvents(x, ANIM_STOPPED, 1), 2);
    const int steps = countEvents(x, ANIM_STEP, 2);
    const int blockerSteps = countEvents(blocker, ANIM_STEP);
    ASSERT_TRUE(waitUntil([&] { return countEvents(blocker, ANIM_STEP) >= blockerSteps + 5; }));
    EXPECT_EQ(countEvents(x, ANIM_STEP, 2), steps);

    SetEvent(renderRelease);
    const int blockerRenders = countEvents(blocker, ANIM_RENDER);
    ASSERT_TRUE(waitUntil([&] { return countEvents(blocker, ANIM_RENDER) >= blockerRenders + 5; }));
    EXPECT_EQ(stopAnimation(x), 0);
    EXPECT_EQ(stopAnimation(blocker), 1);
    CloseHandle(renderEntered);
    CloseHandle(renderRelease);
}

TEST(AnimationStartTest, RefusesBadArgumentsAndRequestsNoThreadServes)
{
    Tavlin_Init();
    // Before StartTavlin nothing would serve the request.
    EXPECT_EQ(startAnimation(-1, 60, 0, recordingCallback, 0, 0), -1);
    EXPECT_EQ(stopAnimation(1), 0);
    EXPECT_EQ(allocateAnimationId(), 0x7FFFFFFF);

    StartTavlin();
    test::TestWindow window;
    struct BadStart {
        HWND window;
        bool windowAnimation;
        int32_t id;
        int32_t callerValue;
        AnimationProc callback;
    };
    const BadStart bad[] = {
        {nullptr, false, -1, 0, nullptr},
        {nullptr, false, -1, -1, recordingCallback},
        {nullptr, false, -2, 0, recordingCallback},
        {nullptr, true, -1, 0, recordingCallback},
        {window.handle(), true, -1, 0, nullptr},
    };
    for (const BadStart& start : bad) {
        const int32_t result =
            start.windowAnimation
                ? startWindowAnimation(start.window, start.id, 60, start.callerValue, start.callback, 0, 0)
                : startAnimation(start.id, 60, start.callerValue, start.callback, 0, 0);
        EXPECT_EQ(result, -1);
    }
    // No identifier was spent on them.
    EXPECT_EQ(allocateAnimationId(), 0x7FFFFFFE);
    EXPECT_EQ(startAnimation(42, 60, 0, recordingCallback, 0, 0), 42);
    EXPECT_EQ(startWindowAnimation(window.handle(), -1, 60, 5, recordingCallback, 0, 0), 0x7FFFFFFD);

    setAnimationIdCounter(10002);
    EXPECT_EQ(allocateAnimationId(), 10002);
    EXPECT_EQ(allocateAnimationId(), 10001);
    EXPECT_EQ(allocateAnimationId(), 0x7FFFFFFF);
    Tavlin_End();
}

int32_t CALLBACK skipCounter(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    if (command != ANIM_RENDER)
        record(id, command, p1);
    return 0;
}

TEST_F(AnimationTest, UnderDesktopCompositionALoneAnimationSkipsTwoSteps)
{
    dwmCompositionEnabled = TRUE;  // the compositor is off on this platform
    const int32_t lone = startAnimation(-1, 60, 0, skipCounter, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return countEvents(lone, ANIM_STEP) >= 3; }));
    EXPECT_EQ(stopAnimation(lone), 1);
    dwmCompositionEnabled = FALSE;

    std::vector<int32_t> commands;
    for (const Event& event : recorded())
        commands.push_back(event.command);
    const std::vector<int32_t> expected = {ANIM_START,      ANIM_BEGINGROUP, ANIM_ENDGROUP, ANIM_BEGINGROUP,
                                           ANIM_ENDGROUP,   ANIM_BEGINGROUP, ANIM_STEP,     ANIM_ENDGROUP};
    ASSERT_GE(commands.size(), expected.size());
    EXPECT_EQ(std::vector<int32_t>(commands.begin(), commands.begin() + expected.size()), expected);
}

// ---- Waits that must not deadlock ------------------------------------------------------

HWND guiWindow;
HANDLE stepEntered;
std::atomic<bool> moveArmed{false};
std::atomic<int> moves{0};

int32_t CALLBACK movingCallback(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    record(id, command, p1);
    if (command == ANIM_STEP) {
        if (moveArmed.exchange(false))
            SetEvent(stepEntered);
        // Sent to the GUI thread, which may be waiting in stopAnimation.
        SetWindowPos(guiWindow, nullptr, 10 + moves % 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ++moves;
    }
    return 0;
}

TEST_F(AnimationTest, StopHandlesTheMovesACallbackSendsMeanwhile)
{
    test::TestWindow window;
    guiWindow = window.handle();
    stepEntered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const int32_t mover = startAnimation(-1, 60, 0, movingCallback, 0, 0);
    ASSERT_TRUE(waitUntil([] { return moves >= 3; }));
    moveArmed = true;
    // A step already past the mark is served; the next one enters and stays
    // blocked on this thread until the stop waits.
    ASSERT_TRUE(test::waitHandlingSentMessages(stepEntered));
    EXPECT_EQ(stopAnimation(mover), 1);
    EXPECT_EQ(countEvents(mover, ANIM_STOPPED), 1);
    CloseHandle(stepEntered);
}

constexpr UINT WM_RENDERCALL = WM_APP + 1;
std::atomic<bool> renderSendArmed{false};
std::atomic<int> renderSendsAnswered{0};

int32_t CALLBACK renderSendingCallback(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    record(id, command, p1);
    if (command == ANIM_RENDER && renderSendArmed.exchange(false)) {
        SetEvent(renderEntered);
        SendMessageW(guiWindow, WM_RENDERCALL, 0, 0);
        ++renderSendsAnswered;
    }
    return 0;
}

// A window whose handler of WM_RENDERCALL stops an animation itself.
std::atomic<int32_t> nestedStopId{0};
std::atomic<int> nestedStopResult{-1};

constexpr UINT WM_STEPCALL = WM_APP + 2;

LRESULT CALLBACK nestingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RENDERCALL || message == WM_STEPCALL) {
        if (const int32_t id = nestedStopId.exchange(0))
            nestedStopResult = stopAnimation(id);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeNestingWindow()
{
    const wchar_t* windowClass = test::registerWindowClass(L"AnimationTestNesting", nestingWindowProc);
    return CreateWindowW(windowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST_F(AnimationTest, ANestedStopGetsItsOwnAnswer)
{
    guiWindow = makeNestingWindow();
    renderEntered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const int32_t inner = startAnimation(-1, 60, 0, recordingCallback, 0, 1);
    const int32_t sender = startAnimation(-1, 60, 0, renderSendingCallback, 0, 2);
    ASSERT_TRUE(waitUntil([&] { return countEvents(sender, ANIM_RENDER) >= 2; }));
    nestedStopId = inner;
    renderSendArmed = true;
    ASSERT_EQ(WaitForSingleObject(renderEntered, 20000), WAIT_OBJECT_0);
    // The render thread's message must be on its way before the stop starts
    // waiting; looking at the queue status dispatches nothing.
    for (int i = 0; i < 20000 && !(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE); ++i)
        Sleep(1);
    // The outer stop finds nothing; the nested one, made while it waits, finds its animation.
    EXPECT_EQ(stopAnimation(999999), 0);
    EXPECT_EQ(nestedStopResult, 1);
    EXPECT_EQ(countEvents(inner, ANIM_STOPPED), 1);
    EXPECT_TRUE(waitUntil([] { return renderSendsAnswered == 1; }));
    EXPECT_EQ(stopAnimation(sender), 1);
    DestroyWindow(guiWindow);
    CloseHandle(renderEntered);
}

// A step sends to the GUI thread, whose handler stops that animation: the
// stop cannot be answered before the handler returns, so it does not wait.
std::atomic<bool> stepSendArmed{false};
std::atomic<int> stepsSending{0};

int32_t CALLBACK stepSendingCallback(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    record(id, command, p1);
    if (command == ANIM_STEP) {
        ++stepsSending;
        if (stepSendArmed.exchange(false))
            SendMessageW(guiWindow, WM_STEPCALL, 0, 0);
    }
    return 0;
}

TEST_F(AnimationTest, AHandlerOfAMessageFromAStepStopsItsAnimationWithoutWaiting)
{
    guiWindow = makeNestingWindow();
    nestedStopResult = -1;
    const int32_t id = startAnimation(-1, 60, 0, stepSendingCallback, 0, 0);
    ASSERT_TRUE(waitUntil([] { return stepsSending >= 2; }));
    nestedStopId = id;
    stepSendArmed = true;
    ASSERT_TRUE(waitUntil([] { return nestedStopResult != -1; }));
    EXPECT_EQ(nestedStopResult, STOP_QUEUED);
    ASSERT_TRUE(waitUntil([&] { return countEvents(id, ANIM_STOPPED) == 1; }));
    const int steps = countEvents(id, ANIM_STEP);
    test::pumpMessages(100);
    EXPECT_EQ(countEvents(id, ANIM_STEP), steps);
    EXPECT_EQ(countEvents(id, ANIM_STOPPED), 1);
    // On the thread that stepped it.
    DWORD stepper = 0;
    for (const Event& event : recorded()) {
        if (event.id == id && event.command == ANIM_STEP)
            stepper = event.thread;
        if (event.id == id && event.command == ANIM_STOPPED) {
            EXPECT_EQ(event.thread, stepper);
        }
    }
    EXPECT_NE(stepper, GetCurrentThreadId());
    DestroyWindow(guiWindow);
}

// A step that blocks until released, longer than shut-down waits.
HANDLE stepBlocked, stepRelease;

int32_t CALLBACK stuckStepCallback(int32_t id, int32_t command, intptr_t p1, intptr_t)
{
    record(id, command, p1);
    if (command == ANIM_STEP && p1 == 1) {
        SetEvent(stepBlocked);
        WaitForSingleObject(stepRelease, 60000);
    }
    return 0;
}

TEST_F(AnimationTest, AShutDownThatTimedOutLeavesTheStuckThreadAloneUntilItEnds)
{
    stepBlocked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    stepRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE stuck = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), animationThreadHandle, GetCurrentProcess(), &stuck, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    const HANDLE stuckHandle = animationThreadHandle;
    startAnimation(-1, 60, 0, stuckStepCallback, 1, 0);
    ASSERT_EQ(WaitForSingleObject(stepBlocked, 20000), WAIT_OBJECT_0);

    EXPECT_EQ(Tavlin_End(), 0);
    EXPECT_EQ(WaitForSingleObject(stuck, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Nothing is posted into the stuck thread, and no second one starts over its globals.
    EXPECT_EQ(animationThreadWindow.load(), nullptr);
    EXPECT_EQ(startAnimation(-1, 60, 0, recordingCallback, 0, 0), -1);
    EXPECT_EQ(stopAnimation(12345), 0);
    EXPECT_EQ(StartTavlin(), 0);
    EXPECT_EQ(animationThreadHandle, stuckHandle);
    EXPECT_EQ(animationThreadWindow.load(), nullptr);
    EXPECT_EQ(startAnimation(-1, 60, 0, recordingCallback, 0, 0), -1);
    EXPECT_EQ(Tavlin_End(), 0);

    // Once it ends, a start runs the service again.
    SetEvent(stepRelease);
    ASSERT_EQ(WaitForSingleObject(stuck, 20000), WAIT_OBJECT_0);
    CloseHandle(stuck);
    EXPECT_EQ(StartTavlin(), 0);
    EXPECT_NE(animationThreadWindow.load(), nullptr);
    const int32_t id = startAnimation(-1, 60, 0, recordingCallback, 2, 0);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(waitUntil([&] { return countEvents(id, ANIM_STEP) >= 3; }));
    EXPECT_EQ(stopAnimation(id), 1);
    CloseHandle(stepBlocked);
    CloseHandle(stepRelease);
}

TEST_F(AnimationTest, EndHandlesAFrameBlockedOnTheGuiThreadAndBothThreadsExit)
{
    test::TestWindow window;
    guiWindow = window.handle();
    renderEntered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE threads[2] = {};
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), animationThreadHandle, GetCurrentProcess(), &threads[0], 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), renderThreadHandle, GetCurrentProcess(), &threads[1], 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    const int32_t sender = startAnimation(-1, 60, 0, renderSendingCallback, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return countEvents(sender, ANIM_RENDER) >= 2; }));
    renderSendArmed = true;
    ASSERT_EQ(WaitForSingleObject(renderEntered, 20000), WAIT_OBJECT_0);

    EXPECT_EQ(Tavlin_End(), 0);
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(renderSendsAnswered, 1);
    for (HANDLE thread : threads) {
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, THREAD_EXIT_CODE);
        CloseHandle(thread);
    }
    // Shut-down stops without ANIM_STOPPED.
    EXPECT_EQ(countEvents(sender, ANIM_STOPPED), 0);
    EXPECT_EQ(animationThreadWindow.load(), nullptr);
    EXPECT_EQ(startAnimation(-1, 60, 0, recordingCallback, 0, 0), -1);
    CloseHandle(renderEntered);
}

}  // namespace
