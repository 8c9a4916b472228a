// Small window helpers the test programs share.
#pragma once

#include <windows.h>

namespace programs {

// Centres a top-level window on the screen, keeping its size.
inline void centreOnScreen(HWND window)
{
    RECT outer;
    GetWindowRect(window, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace programs
