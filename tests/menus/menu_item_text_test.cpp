// The split of an item text into its label and its shortcut.
#include <gtest/gtest.h>

#include "menus/menu_item_text.h"

using namespace tavlin;

namespace {

struct SplitCase {
    const wchar_t* text;
    const wchar_t* label;
    const wchar_t* shortcut;  // null: none
};

const SplitCase splitCases[] = {
    {L"a$$b$Ctrl+X", L"a$b", L"Ctrl+X"},
    {L"abc$", L"abc$", nullptr},
    {L"$F5", L"", L"F5"},
    {L"a$$b", L"a$b", nullptr},
    {L"a$$$F2", L"a$", L"F2"},
    {L"a$$b$F5", L"a$b", L"F5"},
    {L"$$", L"$", nullptr},
    {L"Save$Ctrl+$", L"Save", L"Ctrl+$"},  // the shortcut is taken as written
    {L"", L"", nullptr},
};

TEST(MenuItemTextTest, LabelsCollapseDoubledDollarsAndTheFirstSingleOneSeparates)
{
    for (const SplitCase& c : splitCases) {
        const MenuItemText parts = splitMenuItemText(c.text);
        EXPECT_EQ(parts.label, c.label) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(parts.hasShortcut, c.shortcut != nullptr) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(parts.shortcut, c.shortcut ? c.shortcut : L"") << testing::PrintToString(std::wstring(c.text));
    }
}

}  // namespace
