// Shared helpers of the test programs: message pumping and waits, reading
// back the screen after Wine settles, bitmaps of known pixels, window
// classes and small windows, and the watchdog's settings.
#pragma once

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavlin::test {

// Sees each message pumpMessages takes, before it is dispatched.
using MessageObserver = std::function<void(const MSG&)>;

// Dispatches messages for about `milliseconds`.
void pumpMessages(DWORD milliseconds, const MessageObserver& observe = nullptr);

// Pumps messages until `done` holds; false past a generous bound (ms).
template <typename Predicate>
bool waitUntil(Predicate done, DWORD bound = 20000, const MessageObserver& observe = nullptr)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > bound)
            return false;
        pumpMessages(5, observe);
    }
    return true;
}

// Pixels (0x00RRGGBB) of a rectangle of a DC (device units), copied with
// BitBlt. Rows top to bottom.
std::vector<uint32_t> readPixels(HDC dc, const RECT& rect);

// Waits up to `bound` ms for `handle` while handling only the messages other
// threads send this one (posted messages stay queued): a worker blocked
// sending here is served until the handle is signalled. True when it was.
bool waitHandlingSentMessages(HANDLE handle, DWORD bound = 20000);

// Pixels (0x00RRGGBB) of a screen rectangle, read after pumping ~200 ms so
// that Wine's surfaces have been flushed. Rows top to bottom.
std::vector<uint32_t> readScreen(const RECT& screenRect, DWORD settleMilliseconds = 200);

// Reads a screen rectangle, pumping messages between reads, until `expected`
// holds for its pixels (the frame a test waits for): the last pixels read,
// also when the bound (ms) passed first.
std::vector<uint32_t> readScreenUntil(const RECT& screenRect,
                                      const std::function<bool(const std::vector<uint32_t>&)>& expected,
                                      DWORD bound = 5000);

// Writes screen pixels (as readScreen returns them) to a PNG file.
bool savePng(const std::wstring& path, const std::vector<uint32_t>& pixels, int width, int height);

// A file name in the build tree's artifact folder (screenshots), with the
// prefix's mode in it: "<name>-default.png" or "<name>-classic.png".
std::wstring artifactPath(const std::wstring& name);

// True when the program runs with visual styles on (the default prefix).
bool visualStylesExpected();

// A top-down DIB section of `depth` bits a pixel; `bits` receives its pixels.
HBITMAP makeDibSection(int width, int height, int depth, void** bits);

// A 32-bit top-down DIB section, each pixel filled by `pixel(x, y)` (0xAARRGGBB).
template <std::invocable<int, int> Pixel>
HBITMAP makeBitmap(int width, int height, Pixel pixel)
{
    void* bits = nullptr;
    HBITMAP bitmap = makeDibSection(width, height, 32, &bits);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; bitmap && y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = pixel(x, y);
    return bitmap;
}

// A window class of this program, registered on first use with the procedure
// (and the cursor and background, when given): its name, or null when it
// cannot be registered.
const wchar_t* registerWindowClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor = nullptr,
                                   HBRUSH background = nullptr);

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

// Posts a key message the way a keyboard delivers it to `target`: repeat
// count 1, the key's scan code, and the previous-state and transition bits
// of a key-up. The hot-key hook sees it on the target's thread.
void postKey(HWND target, UINT message, WPARAM key, LPARAM flags = 0);

// Messages the test window class received, for sequence checks.
struct SeenMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<SeenMessage>& seenMessages();

// GDI objects of this process.
size_t liveGdiObjects();

// Gives a toolbar three enabled text buttons without images ("Open",
// "Save", "Print", commands 100 to 102), as a program fills one.
void addTextButtons(HWND toolBar);

// Counts this program's questions to the system about windows that cost a
// round trip to the Wine server each (GetWindow, GetUpdateRect,
// GetUpdateRgn), by pointing their entries in the program's import table at
// counting stubs while it lives; RedrawWindow calls, also a round trip
// each, are counted apart. One at a time.
class WindowQuestionCounter {
public:
    WindowQuestionCounter();
    ~WindowQuestionCounter();
    WindowQuestionCounter(const WindowQuestionCounter&) = delete;
    WindowQuestionCounter& operator=(const WindowQuestionCounter&) = delete;
    // The questions asked since it was made or last reset.
    int count() const;
    // The RedrawWindow calls since then.
    int redraws() const;
    void reset();
};

// A child window's rectangle in its parent's client coordinates.
RECT placeInParent(HWND window);
// The height of a window's client area.
int clientHeight(HWND window);

// The plain names a module-definition file exports, in its order.
std::vector<std::string> defFileExports(const char* path);

}  // namespace tavlin::test
