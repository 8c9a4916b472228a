// Helpers of the menu tests: a started library per test, the system's view
// of a menu's items, and small images.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "panel_fixture.h"

namespace tavlin::test {

class MenuTest : public TrackedTest {};

// The system item at a position (fType, wID, dwItemData, hSubMenu, fState).
inline MENUITEMINFOW systemItem(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_STATE;
    GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
    return info;
}

// The item texts of a menu's records in the order of their positions.
inline std::vector<std::wstring> textsByPosition(HMENU menu)
{
    std::vector<std::wstring> texts;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        auto* item = reinterpret_cast<MenuExItem*>(systemItem(menu, position).dwItemData);
        texts.push_back(item && item->position == position ? item->text : L"?");
    }
    return texts;
}

// The width of a text in menuFont, measured with DrawText's flags.
inline int menuTextWidth(const wchar_t* text, UINT flags)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, menuFont);
    RECT box{};
    DrawTextW(dc, text, -1, &box, DT_CALCRECT | flags);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return box.right;
}

// A 32-bit bitmap of one opaque colour (0xRRGGBB).
inline HBITMAP solidBitmap(int size, uint32_t colour)
{
    return makeBitmap(size, size, [&](int, int) { return 0xFF000000u | colour; });
}

// The library's copy of the system's drop-shadow setting, changed for a
// scope (made after start-up, which reads the system's).
class DropShadowSetting {
public:
    explicit DropShadowSetting(BOOL on) : saved(dropShadowEnabled) { dropShadowEnabled = on; }
    ~DropShadowSetting() { dropShadowEnabled = saved; }
    DropShadowSetting(const DropShadowSetting&) = delete;
    DropShadowSetting& operator=(const DropShadowSetting&) = delete;

private:
    BOOL saved;
};

}  // namespace tavlin::test
