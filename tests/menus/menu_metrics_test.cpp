// Item and popup sizes in the menu font, checked against the live metrics.
#include "menu_fixture.h"

#include "core/core_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

int textWidth(const wchar_t* text) { return menuTextWidth(text, DT_EXPANDTABS); }

// Goes from the system's item to the library's record, which the measuring functions take.
MenuExItem* itemAt(HMENU menu, int position) { return menuItemOfData(systemItem(menu, position).dwItemData); }

// Sizes 1 and 9 both give 8. From 10 on each point adds 2, but a multiple of five repeats the size
// before it: 14 gives 18, 15 gives 18 again and 16 gives 20.
TEST(MenuGlyphSizeTest, GrowsByTwoAPointExceptAtMultiplesOfFive)
{
    const int cases[][2] = {{1, 8}, {9, 8}, {10, 10}, {11, 12}, {12, 14}, {14, 18}, {15, 18}, {16, 20}, {20, 26}};
    for (const auto& c : cases)
        EXPECT_EQ(menuGlyphSize(c[0]), c[1]) << c[0];
}

TEST_F(MenuTest, HeightsFollowTextImageAndStyle)
{
    // The pixel heights below hold for this font size only, so another size stops the test here.
    ASSERT_EQ(menuFontPoints(), 8);  // the prefix's menu font: 8 points
    HBITMAP image = solidBitmap(16, 0x808080);
    HMENU whidbey = CreatePopupMenuEx(-1, UISTYLE_WHIDBEY);
    MenuItemEx(1, L"Open", image, nullptr, nullptr, 0);
    MenuBarEx();
    MenuItemEx(2, L"Close$Ctrl+W", image, nullptr, nullptr, 0);
    HMENU system = CreatePopupMenuEx(-1, 0);
    MenuBarEx();
    HMENU office = CreatePopupMenuEx(-1, UISTYLE_OFFICE2003);
    MenuBarEx();

    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(measureMenuItemHeight(dc, *itemAt(whidbey, 0)), 23);
    EXPECT_EQ(measureMenuItemHeight(dc, *itemAt(whidbey, 1)), 2);
    EXPECT_EQ(measureMenuItemHeight(dc, *itemAt(system, 0)), 7);
    EXPECT_EQ(measureMenuItemHeight(dc, *itemAt(office, 0)), 2);
    DeleteDC(dc);
    // The items add up to 23 + 2 + 23 = 48, and the popup itself adds 5. The system look adds 6
    // and the Office 2003 look 3.
    EXPECT_EQ(measurePopupMenuHeight(whidbey), 53);
    EXPECT_EQ(measurePopupMenuHeight(system), 7 + 6);
    EXPECT_EQ(measurePopupMenuHeight(office), 2 + 3);
    DeleteObject(image);
}

TEST_F(MenuTest, WidthsAddLabelShortcutImagesGlyphAndCheckMark)
{
    ASSERT_EQ(menuFontPoints(), 8);
    const int glyph = 6;  // 8 points: menuGlyphSize 8, less 2
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    const int barButton = GetSystemMetrics(SM_CXMENUSIZE);
    // The second number is what the style adds to the popup's width beyond its widest item and the
    // menu button.
    const int styles[][2] = {{0, 0}, {UISTYLE_OFFICE2003, -2}, {UISTYLE_OFFICE2007, 1}, {UISTYLE_WHIDBEY, 0}};
    for (const auto& style : styles) {
        HMENU menu = CreatePopupMenuEx(-1, style[0]);
        MenuItemEx(1, L"a$$b$F5", nullptr, nullptr, nullptr, 0);  // no image: still twice its width
        MenuItemEx(2, L"x", nullptr, nullptr, nullptr, 0);
        MenuItemEx(3, L"ends in $", nullptr, nullptr, nullptr, 0);
        // The label is measured as shown, "a$b" and not "a$$b", and the dollar that separates the
        // shortcut takes no width.
        const int shortcutItem = textWidth(L"a$b") + textWidth(L"F5") + 2 * 16 + glyph + check;
        EXPECT_EQ(measureMenuItemWidth(*itemAt(menu, 0)), shortcutItem);
        // A dollar at the end belongs to the label, so the text is measured whole and there is no
        // shortcut part.
        const int dollarItem = textWidth(L"ends in $") + 2 * 16 + glyph + check;
        EXPECT_EQ(measureMenuItemWidth(*itemAt(menu, 2)), dollarItem);
        EXPECT_EQ(CalcMenuItemWidth(menu), std::max(shortcutItem, dollarItem) + barButton + style[1]) << style[0];
    }
    EXPECT_EQ(CalcMenuItemWidth(CreatePopupMenuEx(-1, 0)), 0);  // empty
    EXPECT_EQ(CalcMenuItemWidth(nullptr), 0);
}

TEST_F(MenuTest, TheImageSizeAppliesToLaterItems)
{
    CreatePopupMenuEx(-1, 0);
    MenuItemEx(1, L"before", nullptr, nullptr, nullptr, 0);
    // Each record keeps the image size that was set when its item was added, so the first item
    // stays at 16.
    EXPECT_EQ(SetMenuExImageSize(24, 20), 0);
    MenuItemEx(2, L"after", nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(menuItemList.size(), 2u);
    EXPECT_EQ(menuItemList[0]->imageWidth, 16);
    EXPECT_EQ(menuItemList[1]->imageWidth, 24);
    EXPECT_EQ(menuItemList[1]->imageHeight, 20);
    HDC dc = CreateCompatibleDC(nullptr);
    // The item has no image but still reserves the height for one: 20 + 7 = 27, just as a height
    // of 16 gives 23 at this font size.
    EXPECT_EQ(measureMenuItemHeight(dc, *menuItemList[1]), 27);
    DeleteDC(dc);
}

TEST_F(MenuTest, ANewMenuFontIsACopyAndMarksEveryMenuStale)
{
    CreatePopupMenuEx(-1, 0);
    MenuItemEx(1, L"item", nullptr, nullptr, nullptr, 0);
    MenuExMenu* record = currentMenuRecord();
    // A made-up background size that is not zero, so the reset caused by the new font can be seen.
    record->backgroundWidth = record->backgroundHeight = 50;
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Liberation Sans");
    ASSERT_EQ(SetMenuExFont(font), 1);
    EXPECT_NE(GetMenuExFont(), font);
    DeleteObject(font);
    // The caller's font is gone by now. Had the library kept that handle, this would no longer
    // report a font.
    EXPECT_EQ(GetObjectType(GetMenuExFont()), static_cast<DWORD>(OBJ_FONT));
    // A height of -16 is 16 pixels, which at 96 dots per inch is 16 * 72 / 96 = 12 points.
    EXPECT_EQ(menuFontPoints(), 12);
    EXPECT_EQ(record->backgroundWidth, 0);
}

}  // namespace
