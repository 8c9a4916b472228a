/*
 * Watches the messages a tracked window's saved procedure receives and injects mouse and keyboard
 * input for tests. The spy puts its static procedure into the window's track record, and a map
 * keyed by window leads each call back to the spy object. The input helpers go through SendInput,
 * then pump messages so this thread's windows can handle the input before the helper returns.
 */
#include "panel_fixture.h"

#include <cstdint>

namespace tavlin::test {

namespace {

std::map<HWND, ProcedureSpy*>& spies()
{
    static std::map<HWND, ProcedureSpy*> all;
    return all;
}

}  // namespace

// Without a track record nothing is hooked or registered, and the count stays 0 for every message.
ProcedureSpy::ProcedureSpy(HWND spied) : window(spied)
{
    TrackWin* record = trackRecordOf(window);
    original = record ? record->savedProc : nullptr;
    if (record) {
        record->savedProc = procedure;
        spies()[window] = this;
    }
}

ProcedureSpy::~ProcedureSpy()
{
    // The record is looked up again because the window may be gone by now, and the old procedure
    // goes back only if the spy's is still in place.
    if (TrackWin* record = trackRecordOf(window))
        if (record->savedProc == procedure)
            record->savedProc = original;
    spies().erase(window);
}

int ProcedureSpy::count(UINT message) const
{
    int n = 0;
    for (UINT m : seen)
        n += m == message;
    return n;
}

LRESULT CALLBACK ProcedureSpy::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto found = spies().find(window);
    if (found == spies().end())
        return DefWindowProcW(window, message, wParam, lParam);
    ProcedureSpy* spy = found->second;
    spy->seen.push_back(message);
    if (spy->before)
        spy->before(message, wParam, lParam);
    // Copied first, so nothing of the spy is touched once the message is forwarded.
    const WNDPROC original = spy->original;
    // This is a window's last message; dropping the entry keeps a reused handle from finding this
    // spy.
    if (message == WM_NCDESTROY)
        spies().erase(window);
    return CallWindowProcW(original, window, message, wParam, lParam);
}

void clickAt(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    pumpMessages(50);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    pumpMessages(150);
}

void movePointerTo(POINT screen, const MessageObserver& observe)
{
    SetCursorPos(screen.x, screen.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // With dx and dy left at 0 this reports a move without leaving the point set above.
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
    pumpMessages(30, observe);
}

void parkPointer() { movePointerTo({GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2}); }

void pressLeftButton(bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    pumpMessages(30);
}

void pressKey(WORD key, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
    pumpMessages(30);
}

void turnWheel(int delta)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // A negative delta keeps its bits in the unsigned field: -120 becomes 0xFFFFFF88.
    input.mi.mouseData = DWORD(delta);
    SendInput(1, &input, sizeof input);
    pumpMessages(30);
}

POINT screenPoint(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

PanelAndPage makePanel(HWND parent, int x, int y, int width, int height, WNDPROC callback)
{
    PanelAndPage made;
    const INT_PTR number = CreatePanelEx(Tavlin_Any, parent, x, y, width, height, callback);
    made.panel = PanelExID(number, -1);
    made.page = AddPanelExPage(number, -1);
    return made;
}

}  // namespace tavlin::test
