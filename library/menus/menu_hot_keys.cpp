// Menu item shortcuts: the key text after an item's separating "$" becomes a
// hot key of the menu's host window (thread-wide for free popups) that sends
// the item's command.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "menu_item_text.h"

namespace tavlin {

int registerMenuItemHotKey(HWND host, int command, const std::wstring& text)
{
    if (menuAutoHotKeyDisabled != 0)
        return 0;
    if (text.find(L'$') == std::wstring::npos)
        return 0;
    const MenuItemText parts = splitMenuItemText(text);
    if (!parts.hasShortcut)
        return 0;
    return HotKey(host, static_cast<int16_t>(command), parts.shortcut.c_str());
}

namespace {

bool bindsShortcuts(const MenuExItem& item, int command)
{
    return item.menu && !item.menu->registersNoHotKeys && (command & 0xFFFF) != 0xFFFF;
}

}  // namespace

int bindMenuItemShortcut(const MenuExItem& item, int command)
{
    if (!bindsShortcuts(item, command))
        return 0;
    return registerMenuItemHotKey(item.menu->hostWindow, command, item.text);
}

int unbindMenuItemShortcut(const MenuExItem& item)
{
    if (!bindsShortcuts(item, item.command))
        return 0;
    return registerMenuItemHotKey(item.menu->hostWindow, -1, item.text);
}

}  // namespace tavlin
