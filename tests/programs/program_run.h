// Runs a test program as a child process in its folder and finds its window,
// for the driver tests of the programs; and the screen reads they share.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace tavlin::test {

// The folder of this driver, where the programs are built beside it.
inline std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

inline std::wstring classOf(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

// One run of a program; a run still going when the object ends is ended by
// its own process handle.
class ProgramRun {
public:
    ProgramRun(const std::wstring& folder, const std::wstring& program, std::wstring windowTitle)
        : title(std::move(windowTitle))
    {
        std::wstring command = L"\"" + folder + L"\\" + program + L"\"";
        STARTUPINFOW startup{sizeof startup};
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                 &startup, &process) != 0;
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun()
    {
        if (!started)
            return;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    // The main window, once it is visible; 0 past the bound.
    HWND waitForWindow(DWORD bound = 30000)
    {
        waitUntil([&] { return (window = findWindow()) != nullptr || exited(); }, bound);
        return window;
    }

    // The exit code once the program has ended; -1 on a time-out.
    long waitForExit(DWORD bound = 20000)
    {
        if (WaitForSingleObject(process.hProcess, bound) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return static_cast<long>(code);
    }

    // Closes the window as a user would and waits for the exit code.
    long closeAndWait(DWORD bound = 20000)
    {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return waitForExit(bound);
    }

    DWORD processId() const { return process.dwProcessId; }

    bool started = false;
    HWND window = nullptr;

private:
    bool exited() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }

    HWND findWindow() const
    {
        for (HWND candidate = GetTopWindow(nullptr); candidate; candidate = GetWindow(candidate, GW_HWNDNEXT)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(candidate, &owner);
            wchar_t text[64] = L"";
            GetWindowTextW(candidate, text, 64);
            if (owner == process.dwProcessId && IsWindowVisible(candidate) && title == text)
                return candidate;
        }
        return nullptr;
    }

    std::wstring title;
    PROCESS_INFORMATION process{};
};

// A window's client area on the screen.
inline RECT clientOnScreen(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Reads a screen rectangle until two reads agree: the other process may be
// painting between them.
inline std::vector<uint32_t> settledRead(const RECT& rect)
{
    std::vector<uint32_t> previous = readScreen(rect);
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::vector<uint32_t> next = readScreen(rect, 100);
        if (next == previous)
            return next;
        previous = next;
    }
    return previous;
}

inline bool closeTo(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

}  // namespace tavlin::test
