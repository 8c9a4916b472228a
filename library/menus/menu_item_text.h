// The split of a menu item text into its label and its shortcut, shared by
// measuring, drawing and the shortcut hot keys.
#pragma once

#include <string>
#include <string_view>

namespace tavlin {

// "$$" stands for one "$" of the label; the first "$" followed by anything
// else separates the label from the shortcut. A "$" that ends the text is
// part of the label.
struct MenuItemText {
    std::wstring label;
    std::wstring shortcut;
    bool hasShortcut = false;
};

MenuItemText splitMenuItemText(std::wstring_view text);

}  // namespace tavlin
