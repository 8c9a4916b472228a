// Item text syntax: a label with "$$" for a literal "$", then optionally a
// single "$" and the shortcut's key text.
#include "menu_item_text.h"

namespace tavlin {

MenuItemText splitMenuItemText(std::wstring_view text)
{
    MenuItemText result;
    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c != L'$' || i + 1 >= text.size()) {
            result.label += c;
            ++i;
        } else if (text[i + 1] == L'$') {
            result.label += L'$';
            i += 2;
        } else {
            result.shortcut.assign(text.substr(i + 1));
            result.hasShortcut = true;
            break;
        }
    }
    return result;
}

}  // namespace tavlin
