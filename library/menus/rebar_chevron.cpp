// The chevron menu of a rebar band: a temporary popup of the band toolbar's
// cut-off buttons, shown under the chevron and freed when it closes.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "tavlin.h"

#include <algorithm>
#include <vector>

namespace tavlin {

namespace {

// A button counts as cut off once its right edge plus this passes the band's.
constexpr int chevronButtonMargin = 21;

// The chevron's screen rectangle while its menu is open, and whether the
// press that closed the menu lay on it (that press must not open it again).
RECT chevronScreenRect{};
bool chevronClicked = false;
HHOOK chevronFilterHook = nullptr;

LRESULT CALLBACK menuTitleClickFilter(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_MENU && message && (message->message == WM_LBUTTONDOWN || message->message == WM_NCLBUTTONDOWN)) {
        POINT point = message->pt;
        if (PtInRect(&chevronScreenRect, point))
            chevronClicked = true;
    }
    return CallNextHookEx(chevronFilterHook, code, wParam, lParam);
}

// The band's toolbar: the child itself, or the toolbar on a ToolBarEx panel.
HWND toolBarOfBandChild(HWND child)
{
    wchar_t className[64] = {};
    if (child && GetClassNameW(child, className, 64) && _wcsicmp(className, TOOLBARCLASSNAMEW) == 0)
        return child;
    for (const auto& toolBar : toolBarList)
        if (child && toolBar->panel == child)
            return toolBar->window;
    return nullptr;
}

HMENU dropdownMenuOf(int command)
{
    LockGuard guard(menuLock);
    for (const auto& record : menuList)
        if (record->buttonId == command)
            return record->menuHandle;
    return nullptr;
}

// Adds the cut-off buttons of the toolbar to the current menu.
void addCutOffButtons(HMENU menu, HWND toolBar, int bandRight)
{
    const int count = static_cast<int>(SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0));
    const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(toolBar, TB_GETIMAGELIST, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT item{};
        SendMessageW(toolBar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        POINT right{item.right + chevronButtonMargin, item.top};
        ClientToScreen(toolBar, &right);
        if (right.x <= bandRight)
            continue;
        TBBUTTON button{};
        SendMessageW(toolBar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        if (button.fsStyle == BTNS_SEP) {
            MenuBarEx();
            continue;
        }
        std::wstring text = toolBarButtonText(toolBar, button.idCommand);
        HICON icon = nullptr;
        if (button.iBitmap == I_IMAGENONE || !images) {
            SetMenuExImageSize(16, 16);
        } else {
            icon = ImageList_GetIcon(images, i, ILD_TRANSPARENT);
            int width = 16, height = 16;
            ImageList_GetIconSize(images, &width, &height);
            SetMenuExImageSize(width, height);
            if (text.empty())
                text = L" ";
        }
        const HMENU subMenu =
            (button.fsStyle & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) ? dropdownMenuOf(button.idCommand) : nullptr;
        MenuItemEx(button.idCommand, text.c_str(), icon, nullptr, nullptr, reinterpret_cast<INT_PTR>(subMenu));
        if (icon)
            DestroyIcon(icon);
        if (!(button.fsState & TBSTATE_ENABLED))
            DisableMenuItemEx(reinterpret_cast<INT_PTR>(menu), button.idCommand, 1);
    }
}

}  // namespace

HMENU buildChevronMenu(HWND rebar, int bandIndex)
{
    RECT band{};
    SendMessageW(rebar, RB_GETRECT, static_cast<WPARAM>(bandIndex), reinterpret_cast<LPARAM>(&band));
    MapWindowPoints(rebar, nullptr, reinterpret_cast<POINT*>(&band), 2);
    const REBARBANDINFOW info = readRebarBand(rebar, bandIndex, RBBIM_CHILD);
    // Only a toolbar is asked for buttons; any other child gives an empty menu.
    const HWND toolBar = toolBarOfBandChild(info.hwndChild);

    HMENU menu = CreatePopupMenuEx(-1, 0);
    if (!menu)
        return nullptr;
    {
        // The items share the buttons' shortcuts: they bind none of their own.
        LockGuard guard(menuLock);
        if (MenuExMenu* record = menuRecordOfHandle(menu))
            record->registersNoHotKeys = true;
    }
    if (toolBar)
        addCutOffButtons(menu, toolBar, band.right);
    return menu;
}

int showChevronMenu(HMENU menu, HWND owner, int x, int y)
{
    if (GetMenuItemCount(menu) <= 0)
        return 0;
    return DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(menu), owner, x, y);
}

void onRebarChevron(const NMREBARCHEVRON& chevron)
{
    if (chevronClicked) {
        chevronClicked = false;
        return;
    }
    const HWND rebar = chevron.hdr.hwndFrom;
    RECT screen = chevron.rc;
    MapWindowPoints(rebar, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    chevronScreenRect = screen;

    HMENU menu = buildChevronMenu(rebar, static_cast<int>(chevron.uBand));
    if (!menu)
        return;

    chevronFilterHook = SetWindowsHookExW(WH_MSGFILTER, menuTitleClickFilter, nullptr, GetCurrentThreadId());
    chevronClicked = false;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&screen, MONITOR_DEFAULTTONEAREST), &monitor);
    int x = std::max(screen.left, monitor.rcWork.left);
    if (x + CalcMenuItemWidth(menu) > monitor.rcWork.right)
        x = monitor.rcWork.right;
    showChevronMenu(menu, rebar, x, screen.bottom);
    // A press on the chevron that closed the menu comes back as a chevron
    // press only when it is still queued for the rebar; a menu loop that
    // kept it leaves nothing to ignore.
    MSG pending{};
    if (chevronClicked && !PeekMessageW(&pending, rebar, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE))
        chevronClicked = false;

    if (chevronFilterHook)
        UnhookWindowsHookEx(chevronFilterHook);
    chevronFilterHook = nullptr;
    // The sub-menus belong to their own records: they are detached first.
    const int items = GetMenuItemCount(menu);
    for (int position = 0, walked = 0; walked < items; ++walked) {
        if (GetSubMenu(menu, position))
            RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
        else
            ++position;
    }
    FreeMenuEx(reinterpret_cast<INT_PTR>(menu));
}

}  // namespace tavlin
