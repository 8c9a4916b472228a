// Shared helpers of the test programs: message pumping, reading back the
// screen after Wine settles, small windows, and the watchdog's settings.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlin::test {

// Dispatches messages for about `milliseconds`.
void pumpMessages(DWORD milliseconds);

// Pixels (0x00RRGGBB) of a screen rectangle, read after pumping ~200 ms so
// that Wine's surfaces have been flushed. Rows top to bottom.
std::vector<uint32_t> readScreen(const RECT& screenRect, DWORD settleMilliseconds = 200);

// Writes screen pixels (as readScreen returns them) to a PNG file.
bool savePng(const std::wstring& path, const std::vector<uint32_t>& pixels, int width, int height);

// A file name in the build tree's artifact folder (screenshots), with the
// prefix's mode in it: "<name>-default.png" or "<name>-classic.png".
std::wstring artifactPath(const std::wstring& name);

// True when the program runs with visual styles on (the default prefix).
bool visualStylesExpected();

// A plain top-level window of a class the tests own; destroyed with the object.
class TestWindow {
public:
    TestWindow(int width = 300, int height = 200, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND handle() const { return window; }

private:
    HWND window = nullptr;
};

// Messages the test window class received, for sequence checks.
struct SeenMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<SeenMessage>& seenMessages();

}  // namespace tavlin::test
