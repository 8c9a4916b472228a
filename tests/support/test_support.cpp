#include "test_support.h"

#include <cstdlib>

namespace tavlin::test {

void pumpMessages(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

std::vector<uint32_t> readScreen(const RECT& rect, DWORD settleMilliseconds)
{
    pumpMessages(settleMilliseconds);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = source[i] & 0x00FFFFFF;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool visualStylesExpected()
{
    const char* mode = std::getenv("TAVLIN_WINE_MODE");
    return !mode || std::string(mode) != "classic";
}

std::vector<SeenMessage>& seenMessages()
{
    static std::vector<SeenMessage> messages;
    return messages;
}

namespace {

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    seenMessages().push_back({window, message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* testWindowClass()
{
    static const wchar_t name[] = L"TavlinTestWindow";
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = testWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = name;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
    return name;
}

}  // namespace

TestWindow::TestWindow(int width, int height, DWORD style)
{
    window = CreateWindowExW(0, testWindowClass(), L"Tavlin test", style, 10, 10, width, height, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
}

TestWindow::~TestWindow()
{
    if (IsWindow(window))
        DestroyWindow(window);
}

}  // namespace tavlin::test
