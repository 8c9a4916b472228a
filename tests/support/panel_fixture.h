// Helpers of the tracking and panel tests: a started library per test,
// recording user callbacks, a spy under a tracked window's procedure, GDI
// object counts and injected clicks.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "panel/panel_internal.h"
#include "tavlin.h"
#include "test_support.h"

namespace tavlin::test {

// The creation hook runs on this thread for the test; Tavlin_End destroys
// every window the test left.
class TrackedTest : public testing::Test {
protected:
    void SetUp() override { StartTavlin(); }
    void TearDown() override { Tavlin_End(); }
};

// What one user callback received, and what it answers.
struct CallbackRecorder {
    std::vector<SeenMessage> seen;
    std::map<UINT, LRESULT> answers;  // messages not listed answer 0
    std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;
    int count(UINT message) const
    {
        int n = 0;
        for (const SeenMessage& m : seen)
            n += m.message == message;
        return n;
    }
};

template <int N>
CallbackRecorder& recorder()
{
    static CallbackRecorder instance;
    return instance;
}

template <int N>
LRESULT CALLBACK recordingCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CallbackRecorder& r = recorder<N>();
    r.seen.push_back({window, message, wParam, lParam});
    if (r.onMessage)
        r.onMessage(window, message, wParam, lParam);
    auto answer = r.answers.find(message);
    return answer == r.answers.end() ? 0 : answer->second;
}

// Sits between trackWinProc and the window's own procedure: records what
// trackWinProc passes on, optionally acts first, then forwards.
class ProcedureSpy {
public:
    explicit ProcedureSpy(HWND window);
    ~ProcedureSpy();
    ProcedureSpy(const ProcedureSpy&) = delete;
    ProcedureSpy& operator=(const ProcedureSpy&) = delete;
    int count(UINT message) const;
    std::function<void(UINT, WPARAM, LPARAM)> before;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window;
    WNDPROC original;
    std::vector<UINT> seen;
};

// A left click at a screen point through SendInput, with the messages pumped.
void clickAt(POINT screen);
// Puts the pointer at a screen point and reports a move there through
// SendInput (a relative move is undone by the X pointer under Wine), with the
// messages pumped (each seen by `observe` first, when given).
void movePointerTo(POINT screen, const MessageObserver& observe = nullptr);
// Moves the pointer to the screen's lower right corner, where no test puts a
// window: a pointer left over a bar title or a popup by an earlier test
// would make the item under it hot.
void parkPointer();
// Presses (true) or releases the left button where the pointer is, through
// SendInput, with the messages pumped.
void pressLeftButton(bool down);
// Presses (true) or releases a key through SendInput, its scan code filled
// in, with the messages pumped. Release every key pressed: an injected key
// stays down for the rest of the session.
void pressKey(WORD key, bool down);
// Turns the wheel by `delta` (WHEEL_DELTA a notch) where the pointer is,
// through SendInput, with the messages pumped.
void turnWheel(int delta);
// The screen point at a page's client point.
POINT screenPoint(HWND window, int x, int y);

// A page with a panel: CreatePanelEx with Tavlin_Any.
struct PanelAndPage {
    HWND panel = nullptr;
    HWND page = nullptr;
    PanelEx* record() const { return panelOfWindow(panel); }
    // How often the page has been rendered into its window (a root's count).
    uint32_t renders() const { return record()->renderState.renders; }
};
PanelAndPage makePanel(HWND parent, int x, int y, int width, int height, WNDPROC callback = nullptr);

}  // namespace tavlin::test
