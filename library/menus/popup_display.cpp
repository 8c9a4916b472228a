// Showing a popup menu at a screen point with the system's menu loop, and
// the hooks that follow the loop's keys and mouse from outside.
//
// Sections:
//   1. Loop state
//   2. Hooks
//   3. The export
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"

#include <algorithm>

namespace tavlin {

// ---- 1. Loop state ------------------------------------------------------------------------

MenuExMenu* openMenuRecord = nullptr;
// Left edge of the popup in screen pixels, after any move that keeps it on the monitor.
int popupScreenLeft = 0;
int openPopupWidth = 0;
// Stays 0 while the popup fits at the asked place; otherwise set when the right edge of the work
// area forces it to the left.
int popupClampShift = 0;
// Becomes 1 on an arrow key in the loop and 0 on a button press or when the loop ends; at -2 the
// left and right keys leave it as it is.
int menuKeyState = 0;
HWND savedFocus = nullptr;
HMENU selectedSubmenu = nullptr;
HMENU activeMenuHandle = nullptr;
int lastMenuSelectFlags = 0;
int itemSelected = 0;
int titleWidth = 0, titleHeight = 0, titleGapOffset = 0, titleScreenLeft = 0, titleScreenBottom = 0;
int popupOpensUpward = 0;
int dropdownMenuOpen = 0;
HBRUSH dropdownBorderBrush = nullptr;
HWND firstPopupWindow = nullptr;

namespace {

HHOOK popupFilterHookHandle = nullptr;
HHOOK popupMouseHookHandle = nullptr;
// Starts at the lowest value a 16-bit coordinate can hold, so the first mouse move is taken as a
// real one.
POINT lastMousePoint{-32768, -32768};

// ---- 2. Hooks -------------------------------------------------------------------------------

LRESULT CALLBACK popupMenuFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_MENU && message) {
        switch (message->message) {
        case WM_MOUSEMOVE: {
            // The halves are sign-extended because a point left of or above the origin is
            // negative: 0xFFF6 must read as -10, not 65526.
            const POINT point{static_cast<short>(LOWORD(message->lParam)), static_cast<short>(HIWORD(message->lParam))};
            // Windows also sends mouse moves when the pointer rests and only the windows under it
            // change. Comparing points keeps such a message from ending keyboard navigation.
            if (point.x != lastMousePoint.x || point.y != lastMousePoint.y) {
                menuArrowKeyNavigation = 0;
                menuKeyboardNavigation = 0;
                lastMousePoint = point;
            }
            break;
        }
        case WM_KEYDOWN:
            if (message->wParam == VK_DOWN || message->wParam == VK_UP) {
                menuKeyState = 1;
                menuArrowKeyNavigation = 1;
            } else if ((message->wParam == VK_LEFT || message->wParam == VK_RIGHT) && menuKeyState != -2) {
                menuKeyState = 1;
                // The flags are compared as a whole, not bit by bit, so one flag more or less
                // means that the right key marks no submenu as opening.
                if (message->wParam == VK_RIGHT && lastMenuSelectFlags == 0x190 && selectedSubmenu)
                    submenuOpening = 1;
            }
            // Any key counts as keyboard use here, while only up and down set the arrow flag.
            menuKeyboardNavigation = 1;
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (savedFocus)
                SetFocus(savedFocus);
            menuKeyState = 0;
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(popupFilterHookHandle, code, wParam, lParam);
}

// A button released outside every popup window of the loop ends it; one on a
// parent popup is the loop's own.
LRESULT CALLBACK popupMenuMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    // A low-level hook gets the message in wParam and the point in screen pixels, for clicks on
    // windows of other programs too.
    if (code == HC_ACTION && (wParam == WM_LBUTTONUP || wParam == WM_RBUTTONUP)) {
        const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        if (mouse && !pointOnLoopPopup(mouse->pt))
            EndMenu();
    }
    return CallNextHookEx(popupMouseHookHandle, code, wParam, lParam);
}

}  // namespace

// Takes the parameters of WM_MENUSELECT and keeps the menu, flags and submenu for the hooks. Does
// nothing unless a popup is shown.
void trackMenuSelect(WPARAM wParam, LPARAM lParam)
{
    if (!shownMenuHandle)
        return;
    lastMenuSelectFlags = HIWORD(wParam);
    // A null menu handle leaves the last known menu in place; the shown popup stands in only if
    // none has been seen yet.
    if (lParam)
        activeMenuHandle = reinterpret_cast<HMENU>(lParam);
    else if (!activeMenuHandle)
        activeMenuHandle = shownMenuHandle;
    // With MF_POPUP the low word is an item position, which GetSubMenu needs. Without it the word
    // is a command id, so no lookup is made.
    selectedSubmenu = (lastMenuSelectFlags & MF_POPUP) && activeMenuHandle
                          ? GetSubMenu(activeMenuHandle, static_cast<int>(LOWORD(wParam)))
                          : nullptr;
    submenuOpening = selectedSubmenu ? 1 : 0;
    followTallMenuSelect(wParam, lParam);
}

}  // namespace tavlin

using namespace tavlin;

// ---- 3. The export ----------------------------------------------------------------------------

extern "C" int TAVLIN_API DisplayPopupMenuEx(INT_PTR menu, HWND window, int x, int y)
try {
    MenuExMenu* record = nullptr;
    {
        LockGuard guard(menuLock);
        // A menu shown already keeps its loop: a nested call changes nothing.
        if (shownMenuHandle || menuItemList.empty() || !IsWindow(window))
            return 0;
        // The caller may pass either the menu's number or its system handle; the first record that
        // matches either is used.
        for (const auto& entry : menuList)
            if (entry->number == menu || reinterpret_cast<INT_PTR>(entry->menuHandle) == menu) {
                record = entry.get();
                break;
            }
        if (!record || !record->menuHandle ||
            std::none_of(menuItemList.begin(), menuItemList.end(),
                         [&](const auto& item) { return item->menu == record; }))
            return 0;
        // The window is touched only after every check has passed, so a refused call leaves it as
        // it was.
        subclassHostWindow(window, false);
        installMenuHooks(window);
        submenuOpening = 0;
        selectedSubmenu = nullptr;
        activeMenuHandle = nullptr;
        lastMenuSelectFlags = 0;
        savedFocus = GetFocus();
    }
    // Measuring may send measuring messages, whose handler takes the lock.
    openPopupWidth = CalcMenuItemWidth(record->menuHandle);
    const int height = measurePopupMenuHeight(record->menuHandle);
    {
        LockGuard guard(menuLock);
        record->popupWidth = openPopupWidth;
        record->popupHeight = height;
        // From here the popup counts as open: a nested call returns 0 and trackMenuSelect starts
        // to record.
        shownMenuHandle = record->menuHandle;
        openMenuRecord = record;
        record->isOpen = 1;
        popupScreenLeft = x;
        popupClampShift = 0;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), &monitor) &&
            x + openPopupWidth + 5 > monitor.rcWork.right) {
            // With a work area ending at 1920, x 1900 and width 200, the shift becomes 186 and x
            // becomes 1715, so the menu ends 5 pixels before the edge.
            popupClampShift = x + openPopupWidth - monitor.rcWork.right + 6;
            x = monitor.rcWork.right - openPopupWidth - 5;
            popupScreenLeft = x;
        }
    }
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    popupFilterHookHandle = SetWindowsHookExW(WH_MSGFILTER, popupMenuFilterHook, nullptr, thread);
    popupMouseHookHandle = SetWindowsHookExW(WH_MOUSE_LL, popupMenuMouseHook, GetModuleHandleW(nullptr), 0);
    // Blocks until the menu closes. No flag asks for the chosen command, so it reaches the window
    // as WM_COMMAND, and the 1 returned below does not tell what was picked.
    TrackPopupMenuEx(record->menuHandle, TPM_VERTICAL, x, y, window, nullptr);
    if (popupFilterHookHandle)
        UnhookWindowsHookEx(popupFilterHookHandle);
    if (popupMouseHookHandle)
        UnhookWindowsHookEx(popupMouseHookHandle);
    popupFilterHookHandle = popupMouseHookHandle = nullptr;
    forgetClosedPopupWindows();
    // Taken only now because a lock held over the loop would keep other threads from the menu list
    // for as long as the menu is open.
    LockGuard guard(menuLock);
    // Must be cleared on the way out, or every later call would be refused as nested.
    shownMenuHandle = nullptr;
    openMenuRecord = nullptr;
    // The record may have been freed during the loop.
    if (std::any_of(menuList.begin(), menuList.end(), [&](const auto& entry) { return entry.get() == record; })) {
        record->openedFromButton = 0;
        record->isOpen = 0;
    }
    menuBarTracking = 0;
    popupPaintPhase = 0;
    menuKeyState = 0;
    menuKeyboardNavigation = menuArrowKeyNavigation = 0;
    // The window that had the focus may have been destroyed by a command or message handled during
    // the loop.
    if (savedFocus && IsWindow(savedFocus))
        SetFocus(savedFocus);
    savedFocus = nullptr;
    return 1;
} TAVLIN_EXPORT_GUARD(0)
