/* Keeps a Wine session up for the test run: a hidden window that waits.
 * It writes the file named by its argument once it runs, and ends after an
 * hour at the latest (the test run's clean-up ends it sooner). */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)previous;
    (void)show;
    HWND window = CreateWindowExW(0, L"STATIC", L"Tavlin keep-alive", WS_POPUP, 0, 0, 1, 1, NULL, NULL, instance, NULL);
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    (void)commandLine;
    if (arguments && count > 1) {
        HANDLE file = CreateFileW(arguments[1], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 3600u * 1000u) {
        MSG message;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 1000, QS_ALLINPUT);
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return 0;
}
