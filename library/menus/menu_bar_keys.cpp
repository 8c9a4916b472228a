// Keyboard and mouse access of menu bars from outside the system's menu
// loop: the message filter around a title's loop follows the mouse along
// the bar and the arrow keys between titles; around a dropdown button's
// tall copy it keeps only what the copy's scrolling needs. The thread's
// keyboard hook gives the bar the keyboard on Alt or F10 and carries out
// the mnemonics of a tall menu's copy.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

namespace {

HHOOK menuBarFilterHandle = nullptr;
HWND filteredBar = nullptr;
MenuBarFilterRole filterRole = MenuBarFilterRole::Title;
POINT lastFilterPoint{-32768, -32768};

bool isPopupMenuWindow(HWND window)
{
    wchar_t name[16] = {};
    return window && GetClassNameW(window, name, 16) && std::wstring_view(name) == L"#32768";
}

// True when the tall copy's item at a position is a scroll item or the spacer.
bool isSpecialCopyItem(HMENU copy, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (position < 0 || !GetMenuItemInfoW(copy, static_cast<UINT>(position), TRUE, &info))
        return false;
    const MenuExItem* item = menuItemOfData(info.dwItemData);
    return item && item->value < 0;
}

// True when the message would have the system carry out a scroll item or
// the spacer of the tall copy: Enter or Space on the highlighted one, or a
// release of the left button over one. They are no commands of the program.
bool choosesSpecialItem(const MSG& message)
{
    const bool character = message.message == WM_CHAR && (message.wParam == L'\r' || message.wParam == L' ');
    if (!character && message.message != WM_LBUTTONUP)
        return false;
    LockGuard guard(menuLock);
    const HMENU copy = tallMenuCopy;
    if (!copy || shownMenuHandle != copy)
        return false;
    if (message.message == WM_LBUTTONUP)
        return isSpecialCopyItem(copy, MenuItemFromPoint(nullptr, copy, message.pt));
    const int count = GetMenuItemCount(copy);
    for (int position = 0; position < count; ++position) {
        const UINT state = GetMenuState(copy, static_cast<UINT>(position), MF_BYPOSITION);
        if (state != static_cast<UINT>(-1) && (state & MF_HILITE))
            return isSpecialCopyItem(copy, position);
    }
    return false;
}

int buttonCountOf(HWND bar) { return static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0)); }

int titleIndexAt(HWND bar, POINT screen)
{
    POINT client = screen;
    ScreenToClient(bar, &client);
    RECT area{};
    GetClientRect(bar, &area);
    if (!PtInRect(&area, client))
        return -1;
    const int index = static_cast<int>(SendMessageW(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&client)));
    return index >= 0 && index < buttonCountOf(bar) ? index : -1;
}

// Ends the running menu so that another title opens after it. A hover
// stops first: the worker ends after its pass, before the copy goes.
void switchToTitle(int index)
{
    nextTitleIndex = index;
    submenuOpening = 0;
    submenuDepth = 0;
    if (scrollWorkerRunning())
        scrollHoverActive = 0;
    EndMenu();
}

void resetBarState()
{
    menuKeyState = 0;
    menuBarHotTitle = -1;
    nextTitleIndex = -1;
    hitTitleIndex = -1;
    barKeyboardMode = 0;
}

// Leaves the bar's keyboard mode: no hot title, the focus back, the bar repainted.
void leaveBar(HWND bar)
{
    resetBarState();
    if (shownMenuHandle)
        EndMenu();
    if (savedFocus && IsWindow(savedFocus))
        SetFocus(savedFocus);
    savedFocus = nullptr;
    if (IsWindow(bar)) {
        SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

// A move to a new point ends the keyboard's navigation; false for the same point.
bool noteMouseMove(POINT screen)
{
    if (screen.x == lastFilterPoint.x && screen.y == lastFilterPoint.y)
        return false;
    lastFilterPoint = screen;
    menuArrowKeyNavigation = 0;
    menuKeyboardNavigation = 0;
    return true;
}

// Up or Down: the last arrow key of the user, which the tall copy's
// keyboard rows read; the library's own highlight keys are counted off.
void noteArrowKey(WPARAM key)
{
    menuArrowKeyNavigation = 1;
    if (ownHighlightKeysPending > 0)
        --ownHighlightKeysPending;
    else
        lastScrollArrowKey = key;
}

void onFilterMouseMove(HWND bar, POINT screen)
{
    if (!noteMouseMove(screen))
        return;
    if (isPopupMenuWindow(WindowFromPoint(screen)))
        return;
    const int index = titleIndexAt(bar, screen);
    hitTitleIndex = index;
    if (index >= 0 && index != menuBarHotTitle) {
        // The worker is asked to stop and waited for here, so that the menu
        // ends at once rather than at some later move of the mouse.
        if (scrollWorkerRunning()) {
            scrollStopRequest = 1;
            stopScrollWorker();
        }
        switchToTitle(index);
    } else
        nextTitleIndex = -1;
}

void onFilterKeyDown(HWND bar, WPARAM key)
{
    menuKeyboardNavigation = 1;
    const int count = buttonCountOf(bar);
    switch (key) {
    case VK_DOWN:
    case VK_UP:
        menuKeyState = 1;
        noteArrowKey(key);
        break;
    case VK_LEFT:
        if (menuKeyState == -2)
            break;
        menuKeyState = 1;
        if (submenuDepth > 0) {
            --submenuDepth;
            break;
        }
        menuKeyState = -2;
        switchToTitle(menuBarHotTitle - 1 < 0 ? count - 1 : menuBarHotTitle - 1);
        break;
    case VK_RIGHT:
        if (menuKeyState == -2)
            break;
        menuKeyState = 1;
        if (lastMenuSelectFlags == 0x190 && selectedSubmenu) {
            submenuOpening = 1;
            ++submenuDepth;
            break;
        }
        menuKeyState = -2;
        switchToTitle(menuBarHotTitle + 1 >= count ? 0 : menuBarHotTitle + 1);
        break;
    case VK_ESCAPE:
        if (submenuDepth > 0) {
            --submenuDepth;
            break;
        }
        [[fallthrough]];
    case VK_RETURN:
        // The system closes the menu (and carries out the item); the bar is
        // reset when the loop has ended.
        scrollHoverActive = 0;
        menuKeyState = 0;
        nextTitleIndex = hitTitleIndex = -1;
        break;
    default:
        break;
    }
}

// A dropdown's loop has no titles to switch to: the filter notes only the
// keys and moves that the scrolling of its tall copy reads.
void onDropdownFilterInput(const MSG& message)
{
    switch (message.message) {
    case WM_MOUSEMOVE:
        noteMouseMove(message.pt);
        break;
    case WM_KEYDOWN:
        menuKeyboardNavigation = 1;
        if (message.wParam == VK_DOWN || message.wParam == VK_UP)
            noteArrowKey(message.wParam);
        else if (message.wParam == VK_ESCAPE || message.wParam == VK_RETURN)
            scrollHoverActive = 0;
        break;
    default:
        break;
    }
}

void onTitleFilterInput(const MSG& message)
{
    switch (message.message) {
    case WM_MOUSEMOVE:
        onFilterMouseMove(filteredBar, message.pt);
        break;
    case WM_KEYDOWN:
        onFilterKeyDown(filteredBar, message.wParam);
        break;
    case WM_SYSKEYDOWN:
        if (message.wParam == VK_MENU) {
            EndMenu();
            resetBarState();
            menuBarHotTitle = -2;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (savedFocus && IsWindow(savedFocus))
            SetFocus(savedFocus);
        menuKeyState = 0;
        // A press on the open title closes its menu for good.
        if (message.message == WM_LBUTTONDOWN && titleIndexAt(filteredBar, message.pt) == menuBarHotTitle &&
            menuBarHotTitle >= 0)
            titlePressEnded = true;
        break;
    default:
        break;
    }
}

LRESULT CALLBACK menuBarFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    // While the worker is being stopped the loop's input goes by unseen.
    if (code == MSGF_MENU && message && IsWindow(filteredBar) && scrollStopRequest != 1) {
        noteMenuLoopKey(*message);
        if (filterRole == MenuBarFilterRole::Dropdown)
            onDropdownFilterInput(*message);
        else
            onTitleFilterInput(*message);
    }
    // Chosen by the key, a scroll item closes the menu as an item does, but
    // carries out nothing; a click on one leaves the menu open.
    if (code == MSGF_MENU && message && IsWindow(filteredBar) && choosesSpecialItem(*message)) {
        if (message->message == WM_CHAR)
            EndMenu();
        return 1;
    }
    return CallNextHookEx(menuBarFilterHandle, code, wParam, lParam);
}

// The bar whose keyboard access Alt and F10 start: the one in the active
// window, else the first.
HWND keyboardBar()
{
    LockGuard guard(menuLock);
    HWND first = nullptr;
    const HWND active = GetActiveWindow();
    for (const auto& record : menuList) {
        if (!record->isBar() || !IsWindow(record->barWindow))
            continue;
        if (GetAncestor(record->barWindow, GA_ROOT) == active)
            return record->barWindow;
        if (!first)
            first = record->barWindow;
    }
    return first;
}

// The mnemonic of a key in the tall copy: its command sent to the host.
bool runMnemonic(WPARAM key)
{
    const wchar_t character = static_cast<wchar_t>(towupper(static_cast<wint_t>(
        MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_CHAR) & 0xFFFF)));
    if (!character)
        return false;
    HWND host = nullptr;
    int command = 0;
    {
        LockGuard guard(menuLock);
        const MenuExMenu* copy = menuRecordOfHandle(tallMenuCopy);
        for (const Mnemonic& entry : mnemonicList) {
            if (entry.character != character)
                continue;
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_SUBMENU;
            if (GetMenuItemInfoW(tallMenuSource, static_cast<UINT>(entry.command), FALSE, &info) && !info.hSubMenu) {
                host = copy ? copy->hostWindow : nullptr;
                command = entry.command;
                break;
            }
        }
        if (!host)
            return false;
        if (MenuExMenu* source = menuRecordOfHandle(tallMenuSource))
            source->openedFromButton = 0;
    }
    const HWND bar = activeMenuBar;
    SendMessageW(host, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    leaveBar(bar);
    return true;
}

bool isFirstPress(LPARAM data) { return (data & 0xFFFF) == 1 && !(data & (1 << 30)) && !(data & (1u << 31)); }
UINT scanCodeOf(LPARAM data) { return (static_cast<UINT>(data) >> 16) & 0xFF; }
bool isExtended(LPARAM data) { return (data & (1 << 24)) != 0; }

}  // namespace

void installMenuBarFilter(HWND bar, MenuBarFilterRole role)
{
    removeMenuBarFilter();
    filteredBar = bar;
    filterRole = role;
    lastFilterPoint = {-32768, -32768};
    submenuDepth = 0;
    titlePressEnded = false;
    menuBarFilterHandle =
        SetWindowsHookExW(WH_MSGFILTER, menuBarFilterHook, nullptr, GetWindowThreadProcessId(bar, nullptr));
}

void removeMenuBarFilter()
{
    if (menuBarFilterHandle)
        UnhookWindowsHookEx(menuBarFilterHandle);
    menuBarFilterHandle = nullptr;
    filteredBar = nullptr;
}

LRESULT CALLBACK menuKeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    const LRESULT next = CallNextHookEx(nullptr, code, wParam, lParam);
    if (code != HC_ACTION)
        return next;
    const bool leftAlt = (wParam == VK_MENU || wParam == VK_LMENU) && scanCodeOf(lParam) == 0x38 && !isExtended(lParam);
    const bool f10 = wParam == VK_F10 && scanCodeOf(lParam) == 0x44 && !menuF10Disabled;
    if ((leftAlt || f10) && isFirstPress(lParam) && !shownMenuHandle) {
        if (menuKeyState != 0) {
            leaveBar(activeMenuBar);
            return 1;
        }
        const HWND bar = keyboardBar();
        if (!bar)
            return next;
        menuKeyState = 1;
        barKeyboardMode = 1;
        activeMenuBar = bar;
        savedFocus = GetFocus();
        SetFocus(bar);
        SendMessageW(bar, TB_SETHOTITEM, 0, 0);
        return 1;
    }
    const bool released = (lParam & (1u << 31)) != 0;
    if (leftAlt && released && menuBarHotTitle == -2) {
        leaveBar(activeMenuBar);
        return 1;
    }
    if (released)
        return next;
    if (wParam == VK_ESCAPE && barKeyboardMode == 1) {
        leaveBar(activeMenuBar);
        return next;
    }
    if (tallMenuCopy && shownMenuHandle == tallMenuCopy && runMnemonic(wParam))
        return 1;
    return next;
}

}  // namespace tavlin
