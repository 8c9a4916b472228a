// DisplayPopupMenuEx's loop driven from a second thread: once a popup is on
// screen the driver posts keys to the owner or clicks, and it ends a loop
// its actions did not close (Escape, then WM_CANCELMODE).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tavlin.h"
#include "test_support.h"

namespace tavlin::test {

// The visible popup-menu windows, the uppermost first.
inline std::vector<HWND> visiblePopups()
{
    std::vector<HWND> found;
    for (HWND window = FindWindowW(L"#32768", nullptr); window; window = FindWindowExW(nullptr, window, L"#32768", nullptr))
        if (IsWindowVisible(window))
            found.push_back(window);
    return found;
}

inline HWND visiblePopup()
{
    const std::vector<HWND> popups = visiblePopups();
    return popups.empty() ? nullptr : popups.front();
}

// The screen rectangles of the visible shadow windows.
inline std::vector<RECT> visibleShadows()
{
    std::vector<RECT> found;
    for (HWND window = FindWindowW(L"Tavlin_DropShadow", nullptr); window;
         window = FindWindowExW(nullptr, window, L"Tavlin_DropShadow", nullptr))
        if (IsWindowVisible(window)) {
            RECT box{};
            GetWindowRect(window, &box);
            found.push_back(box);
        }
    return found;
}

// Waits on the driver's thread, which has nothing to pump.
inline bool driverWait(const std::function<bool()>& done, int bound = 400)
{
    for (int i = 0; i < bound; ++i) {
        if (done())
            return true;
        Sleep(10);
    }
    return done();
}

// A key pressed and released, as the menu loop reads it from its owner's queue.
inline void pressKey(HWND owner, WPARAM key)
{
    postKey(owner, WM_KEYDOWN, key);
    postKey(owner, WM_KEYUP, key);
    Sleep(30);
}

struct LoopResult {
    int result = -1;
    std::vector<WPARAM> commands;
    bool rescued = false;
};

// Runs the loop `open` starts; `drive` runs on a second thread once a popup
// is visible. The commands are those posted to the owner after the loop.
inline LoopResult runLoop(HWND owner, const std::function<int()>& open, const std::function<void()>& drive)
{
    std::atomic<bool> done{false};
    LoopResult outcome;
    std::thread driver([&] {
        driverWait([&] { return visiblePopup() != nullptr || done; });
        if (!done)
            drive();
        driverWait([&] { return done.load(); }, 300);
        if (!done) {
            outcome.rescued = true;
            for (int i = 0; i < 4; ++i)
                pressKey(owner, VK_ESCAPE);
            Sleep(200);
            if (!done)
                PostMessageW(owner, WM_CANCELMODE, 0, 0);
        }
    });
    outcome.result = open();
    done = true;
    driver.join();
    // Wine posts the chosen command.
    MSG message{};
    const DWORD end = GetTickCount() + 300;
    while (GetTickCount() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_COMMAND && message.hwnd == owner)
                outcome.commands.push_back(LOWORD(message.wParam));
            else
                DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return outcome;
}

inline LoopResult runMenuLoop(HWND owner, INT_PTR menu, POINT at, const std::function<void()>& drive)
{
    return runLoop(owner, [&] { return DisplayPopupMenuEx(menu, owner, at.x, at.y); }, drive);
}

inline LoopResult runMenu(HWND owner, INT_PTR menu, const std::vector<WPARAM>& keys)
{
    return runMenuLoop(owner, menu, {100, 100}, [&] {
        for (WPARAM key : keys)
            pressKey(owner, key);
    });
}

}  // namespace tavlin::test
