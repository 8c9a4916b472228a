// Menu records and the building API: what the system menu holds, numbers,
// positions, failures, check and radio states, and freeing.
#include "menu_fixture.h"

#include "core/core_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Builds menus through the library's calls and compares two views of them: what Windows reports
// for an item and what the records in menuItemList and menuList hold. Creating a menu makes it the
// current one, and MenuItemEx and MenuBarEx append to the current menu, so the order of creation
// decides where items go. The other calls name their menu by handle or number. An item's system
// data leads back to its record, which ties the two views together.
size_t itemsOf(HMENU menu)
{
    size_t count = 0;
    // Each match adds 1. This counts records, not system items, so it shows a record left behind
    // after a failed insertion or a removal.
    for (const auto& item : menuItemList)
        count += item->menuHandle == menu;
    return count;
}

TEST_F(MenuTest, ItemsAreOwnerDrawnWithTheirCommandAndRecord)
{
    // The submenu is created first so that `menu` is the current one when the items are added; the
    // other way round they would land in `sub`.
    HMENU sub = CreatePopupMenuEx(-1, 0);
    HMENU menu = CreatePopupMenuEx(-1, UISTYLE_OFFICE2003);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(currentMenuHandle, menu);
    ASSERT_NE(currentMenuRecord(), nullptr);
    EXPECT_EQ(currentMenuRecord()->style, 6);
    // Flags of this kind hold 255 for true, as hasImage and hasDisabledImage do below, so a
    // comparison with 1 would fail.
    EXPECT_EQ(currentMenuRecord()->isPopup(), 255);

    EXPECT_EQ(MenuItemEx(101, L"Open$Ctrl+O", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(MenuBarEx(), 0);
    // The last argument carries a submenu handle as an integer; Windows must then report it as the
    // item's hSubMenu.
    EXPECT_EQ(MenuItemEx(102, L"More", nullptr, nullptr, nullptr, reinterpret_cast<INT_PTR>(sub)), 1);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    // The separator takes position 1 with command 0, and it has an owner-drawn item and a record
    // like the others.
    const int commands[] = {101, 0, 102};
    for (int position = 0; position < 3; ++position) {
        const MENUITEMINFOW info = systemItem(menu, position);
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << position;
        EXPECT_EQ(static_cast<int>(info.wID), commands[position]);
        MenuExItem* item = menuItemOfData(info.dwItemData);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->menuHandle, menu);
        EXPECT_EQ(item->position, position);
    }
    EXPECT_EQ(systemItem(menu, 2).hSubMenu, sub);
    EXPECT_EQ(menuItemOfData(systemItem(menu, 1).dwItemData)->text, L"");
    EXPECT_EQ(std::wstring(GetMenuItemExText(reinterpret_cast<INT_PTR>(menu), 101)), L"Open$Ctrl+O");
}

TEST_F(MenuTest, AllocatedCommandsSkipThoseAnyMenuUses)
{
    CreatePopupMenuEx(-1, 0);
    ASSERT_EQ(MenuItemEx(20001, L"Taken", nullptr, nullptr, nullptr, 0), 1);
    HMENU other = CreatePopupMenuEx(-1, 0);
    // The next number to hand out is 20000, which is free. 20001 belongs to an item of the first
    // menu, so the second allocation must pass over it and give 20002.
    setCommandIdCounter(20000);
    const int first = MenuItemEx(-1, L"A", nullptr, nullptr, nullptr, 0);
    const int second = MenuItemEx(-1, L"B", nullptr, nullptr, nullptr, 0);
    // With -1 as the command the call returns the number it chose; with a given command it returns
    // 1.
    EXPECT_EQ(first, 20000);
    EXPECT_EQ(second, 20002);
    EXPECT_EQ(static_cast<int>(systemItem(other, 1).wID), 20002);
}

TEST_F(MenuTest, InsertingAndRemovingRenumberPositions)
{
    HMENU menu = CreatePopupMenuEx(-1, 0);
    const INT_PTR reference = reinterpret_cast<INT_PTR>(menu);
    MenuItemEx(1, L"one", nullptr, nullptr, nullptr, 0);
    MenuItemEx(2, L"two", nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(InsertMenuItemEx(reference, 0, 3, L"zero", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(textsByPosition(menu), (std::vector<std::wstring>{L"zero", L"one", L"two"}));
    // Position -1 appends. The final -3 is no menu handle: the record keeps it as its value and
    // the system item gets no submenu.
    ASSERT_EQ(InsertMenuItemEx(reference, -1, 4, L"end", nullptr, nullptr, nullptr, -3), 1);
    EXPECT_EQ(menuItemOfData(systemItem(menu, 3).dwItemData)->value, -3);
    EXPECT_EQ(systemItem(menu, 3).hSubMenu, nullptr);

    // The last argument selects the lookup: 1 by position, 0 by command.
    EXPECT_NE(RemoveMenuItemEx(reference, 1, 1), 0);  // "one", by position
    EXPECT_EQ(textsByPosition(menu), (std::vector<std::wstring>{L"zero", L"two", L"end"}));
    // Command 2 is now at position 1, while position 2 holds "end", so mixing up the two lookups
    // would remove the wrong item.
    EXPECT_NE(RemoveMenuItemEx(reference, 2, 0), 0);  // "two", by command
    EXPECT_EQ(textsByPosition(menu), (std::vector<std::wstring>{L"zero", L"end"}));
    EXPECT_EQ(RemoveMenuItemEx(reference, 5, 1), 0);
    // A command that is gone gives an empty string, not null, from which a std::wstring could not
    // be built.
    EXPECT_EQ(std::wstring(GetMenuItemExText(reference, 2)), L"");
    EXPECT_EQ(itemsOf(menu), 2u);
}

TEST_F(MenuTest, AFixedNumberIsTakenOnceAndStaysTakenAfterFreeing)
{
    // A real message box would hold up the run until someone closed it, so capture stays on while
    // creations are refused.
    setMessageBoxCapture(true);
    HMENU menu = CreatePopupMenuEx(4321, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuExID(4321), reinterpret_cast<INT_PTR>(menu));
    EXPECT_EQ(CreatePopupMenuEx(4321, 0), nullptr);
    MenuItemEx(7, L"x", nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(FreeMenuEx(4321), 1);
    EXPECT_EQ(MenuExID(4321), 0);
    EXPECT_TRUE(menuItemList.empty());
    // Freeing removes the menu and its records but does not release the number, so a program
    // cannot reuse 4321.
    EXPECT_EQ(CreatePopupMenuEx(4321, 0), nullptr);
    // The freed current menu takes no more items.
    EXPECT_EQ(MenuItemEx(8, L"y", nullptr, nullptr, nullptr, 0), 0);
    takeCapturedMessageBoxes();
    setMessageBoxCapture(false);
    // -1 succeeds although no menu is left, unlike an unknown number such as 9999, which gives 0.
    EXPECT_EQ(FreeMenuEx(-1), 1);
}

TEST_F(MenuTest, AFailedPopupCreationGivesItsNumberBack)
{
    popupCreationFails = true;
    EXPECT_EQ(CreatePopupMenuEx(77, 0), nullptr);
    popupCreationFails = false;
    EXPECT_TRUE(menuList.empty());
    // Since a number is normally taken for good, the failed attempt must undo its reservation, or
    // this call would be refused as well.
    EXPECT_NE(CreatePopupMenuEx(77, 0), nullptr);
}

TEST_F(MenuTest, AFailedInsertionLeavesNoRecordAndIsLogged)
{
    // Static because the observer lambda captures nothing and can name only a variable of static
    // lifetime. It would keep its lines when the test is repeated, hence the clear.
    static std::vector<std::wstring> lines;
    lines.clear();
    setDebugLogObserver([](std::wstring_view line) { lines.emplace_back(line); });
    HMENU menu = CreatePopupMenuEx(-1, 0);
    HBITMAP image = solidBitmap(16, 0xFF0000);
    MenuItemEx(1, L"kept", image, nullptr, nullptr, 0);  // first greyed copies make lasting caches
    // Taken after the first image item, so the lasting caches and `image` itself are part of the
    // count.
    const size_t gdiWithImage = liveGdiObjects();
    menuInsertionFails = true;
    EXPECT_EQ(MenuItemEx(2, L"lost$F9", image, nullptr, nullptr, 0), 0);
    EXPECT_EQ(InsertMenuItemEx(reinterpret_cast<INT_PTR>(menu), 0, 3, L"lost too", image, nullptr, nullptr, 0), 0);
    MenuBarEx();
    menuInsertionFails = false;
    setDebugLogObserver(nullptr);
    EXPECT_EQ(itemsOf(menu), 1u);
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(textsByPosition(menu), std::vector<std::wstring>{L"kept"});
    // The log line holds the whole item text, including the part after the $.
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"failed on: lost$F9"), lines.end());
    // Whatever was made from the image for the two lost items must have been released again.
    EXPECT_EQ(liveGdiObjects(), gdiWithImage);
    DeleteObject(image);
}

TEST_F(MenuTest, UnknownMenusAndItemsGiveTheFailureValues)
{
    HMENU menu = CreatePopupMenuEx(-1, 0);
    MenuItemEx(5, L"five", nullptr, nullptr, nullptr, 0);
    const INT_PTR known = reinterpret_cast<INT_PTR>(menu);
    // -1 has a meaning as a number at creation and as an insert position, but as a menu reference
    // it is unknown like 9999 and 0.
    for (INT_PTR unknown : {INT_PTR{9999}, INT_PTR{-1}, INT_PTR{0}}) {
        EXPECT_EQ(InsertMenuItemEx(unknown, -1, 6, L"x", nullptr, nullptr, nullptr, 0), 0);
        EXPECT_EQ(SetMenuItemEx(unknown, 5, L"x", nullptr, nullptr, nullptr, 0), 0);
        EXPECT_EQ(RemoveMenuItemEx(unknown, 5, 0), 0);
        EXPECT_EQ(std::wstring(GetMenuItemExText(unknown, 5)), L"");
        EXPECT_EQ(DisableMenuItemEx(unknown, 5, 1), 0);
        EXPECT_EQ(SetMenuExItemState(unknown, 5, 1), 0);
        // Failure is -1 here because 0 is a real answer: the item is unchecked.
        EXPECT_EQ(GetMenuExItemState(unknown, 5), -1);
        EXPECT_EQ(SetMenuExStyle(unknown, 5), 0);
        EXPECT_EQ(GetMenuExBarHeight(unknown), 0);
    }
    EXPECT_EQ(FreeMenuEx(9999), 0);
    EXPECT_EQ(MenuExID(9999), 0);
    EXPECT_EQ(GetMenuExItemState(known, 6), -1);
    EXPECT_EQ(SetMenuItemEx(known, 6, L"x", nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetMenuExBarHeight(known), 0);  // a popup has no bar

    HFONT font = GetMenuExFont();
    ASSERT_NE(font, nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    // A brush is a valid GDI object of the wrong kind, so the handle's type has to be checked. A
    // refused call leaves the current font in place.
    EXPECT_EQ(SetMenuExFont(reinterpret_cast<HFONT>(brush)), 0);
    EXPECT_EQ(SetMenuExFont(nullptr), 0);
    DeleteObject(brush);
    EXPECT_EQ(GetMenuExFont(), font);
    EXPECT_EQ(std::wstring(GetMenuItemExText(known, 5)), L"five");
}

TEST_F(MenuTest, ChangingAnItemKeepsItsReplacedSubMenuAndSetsImageFlagsOnly)
{
    HMENU first = CreatePopupMenu(), second = CreatePopupMenu();
    HMENU menu = CreatePopupMenuEx(-1, 0);
    const INT_PTR reference = reinterpret_cast<INT_PTR>(menu);
    MenuItemEx(1, L"top", nullptr, nullptr, nullptr, 0);
    MenuItemEx(2, L"sub", nullptr, nullptr, nullptr, reinterpret_cast<INT_PTR>(first));
    HBITMAP image = solidBitmap(16, 0x00FF00);
    ASSERT_EQ(SetMenuItemEx(reference, 2, L"changed", image, nullptr, nullptr, reinterpret_cast<INT_PTR>(second)), 1);
    // ModifyMenu would destroy a submenu it replaces. Here the old one stays alive and the caller
    // still owns it, so the test destroys it at the end.
    EXPECT_TRUE(IsMenu(first));
    EXPECT_EQ(systemItem(menu, 1).hSubMenu, second);
    EXPECT_EQ(textsByPosition(menu), (std::vector<std::wstring>{L"top", L"changed"}));
    MenuExItem* item = menuItemOfData(systemItem(menu, 1).dwItemData);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->hasImage, 255);
    // One bitmap was passed, yet the item's list holds three images.
    EXPECT_EQ(ImageList_GetImageCount(item->images), 3);
    // A null image leaves the existing one alone. `item` is read again afterwards, which relies on
    // the record being changed in place.
    ASSERT_EQ(SetMenuItemEx(reference, 2, L"again", nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(item->hasImage, 255);
    EXPECT_NE(item->images, nullptr);
    DestroyMenu(first);
    DeleteObject(image);
}

// One SetMenuExItemState call, its result and the states of all four items afterwards. The steps
// build on each other, so their order matters.
struct StateStep {
    int menu;  // 0 or 1
    int command;
    int flags;
    int result;
    const char* checked;  // GetMenuExItemState of commands 1-3 of menu 0 and 4 of menu 1
};

TEST_F(MenuTest, RadioGroupsAndCheckMarks)
{
    HMENU menus[2] = {CreatePopupMenuEx(-1, 0), nullptr};
    for (int command = 1; command <= 3; ++command)
        MenuItemEx(command, L"radio", nullptr, nullptr, nullptr, 0);
    // Created only after the first menu has its three items, because item 4 goes to whichever menu
    // is current.
    menus[1] = CreatePopupMenuEx(-1, 0);
    MenuItemEx(4, L"other", nullptr, nullptr, nullptr, 0);
    // Flag 2 sets a radio mark and clears the others of its group, 1 and 0 set and clear a plain
    // check mark. Setting 4 in the other menu leaves 3 marked (0011); setting 1 then clears 3 but
    // not 4 (1001). The plain check on 2 leaves radio item 1 alone (1101).
    const StateStep steps[] = {
        {0, 1, 2, 1, "1000"},
        {0, 2, 2, 1, "0100"},
        {0, 3, 2, 1, "0010"},
        {1, 4, 2, 1, "0011"},  // another menu's radio starts a group
        {0, 1, 2, 1, "1001"},  // still the first group
        {0, 99, 0x10000, 1, "1001"},  // no item: the group ends anyway
        {0, 99, 0, 0, "1001"},
        {0, 2, 1, 1, "1101"},
        {0, 2, 0, 1, "1001"},
    };
    for (const StateStep& step : steps) {
        EXPECT_EQ(SetMenuExItemState(reinterpret_cast<INT_PTR>(menus[step.menu]), step.command, step.flags),
                  step.result);
        std::string seen;
        // Only command 4 is looked up in menu 1. A failed lookup of -1 would add '/', which
        // matches no expected digit.
        for (int command = 1; command <= 4; ++command)
            seen += static_cast<char>('0' + GetMenuExItemState(reinterpret_cast<INT_PTR>(menus[command == 4]), command));
        EXPECT_EQ(seen, step.checked) << step.command << " " << step.flags;
    }
    MenuExItem* item = menuItemOfData(systemItem(menus[0], 0).dwItemData);
    ASSERT_NE(item, nullptr);
    // 0x1001 is the check flag 1 plus 0x1000, which sets imageInCheckBox. A later call without
    // that bit clears it again.
    EXPECT_EQ(SetMenuExItemState(reinterpret_cast<INT_PTR>(menus[0]), 1, 0x1001), 1);
    EXPECT_EQ(item->imageInCheckBox, 1);
    EXPECT_EQ(SetMenuExItemState(reinterpret_cast<INT_PTR>(menus[0]), 1, 1), 1);
    EXPECT_EQ(item->imageInCheckBox, 0);
}

TEST_F(MenuTest, DisablingSetsTheSystemStateAndStylesAreStored)
{
    HMENU menu = CreatePopupMenuEx(-1, 0);
    const INT_PTR reference = reinterpret_cast<INT_PTR>(menu);
    MenuItemEx(9, L"nine", nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(DisableMenuItemEx(reference, 9, 1), 1);
    EXPECT_EQ(systemItem(menu, 0).fState & (MFS_DISABLED | MFS_GRAYED), static_cast<UINT>(MFS_DISABLED | MFS_GRAYED));
    ASSERT_EQ(DisableMenuItemEx(reference, 9, 0), 1);
    EXPECT_EQ(systemItem(menu, 0).fState & (MFS_DISABLED | MFS_GRAYED), 0u);

    MenuExMenu* record = findMenuRecord(reference);
    ASSERT_NE(record, nullptr);
    // A made-up size, so that the reset to 0 by the style change can be seen.
    record->backgroundWidth = record->backgroundHeight = 10;
    ASSERT_EQ(SetMenuExStyle(reference, UISTYLE_OFFICE2003), 1);
    EXPECT_EQ(record->style, 6);
    EXPECT_EQ(record->backgroundWidth, 0);
    // The same call accepts the menu's number in place of its handle.
    ASSERT_EQ(SetMenuExStyle(record->number, UISTYLE_OFFICE2007), 1);
    EXPECT_EQ(record->style, UISTYLE_OFFICE2007);
}

TEST_F(MenuTest, AColourModeChangeRebuildsAGeneratedDisabledImage)
{
    CreatePopupMenuEx(-1, UISTYLE_OFFICE2003);
    HBITMAP image = solidBitmap(16, 0x0000FF);
    HBITMAP ownDisabled = solidBitmap(16, 0xFF0000);
    MenuItemEx(1, L"made", image, nullptr, nullptr, 0);
    MenuItemEx(2, L"own", image, nullptr, ownDisabled, 0);
    ASSERT_EQ(menuItemList.size(), 2u);
    // These plain pointers stay valid only while their records remain in the list; nothing is
    // removed in this test.
    MenuExItem* made = menuItemList[0].get();
    MenuExItem* own = menuItemList[1].get();
    EXPECT_EQ(made->imageStyle, 6);
    EXPECT_EQ(own->hasDisabledImage, 255);
    // Zero marks both records, so a rebuild shows as imageStyle going back to 6. The item that
    // brought its own disabled image must keep the 0.
    made->imageStyle = own->imageStyle = 0;
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_BLUE), 1);
    EXPECT_EQ(made->imageStyle, 6);
    EXPECT_EQ(own->imageStyle, 0);
    DeleteObject(image);
    DeleteObject(ownDisabled);
}

TEST_F(MenuTest, ManyCyclesWithImagesLeaveNoGdiObjects)
{
    HBITMAP image = solidBitmap(16, 0x3366CC);
    HBITMAP hot = solidBitmap(16, 0xCC6633);
    // LoadIconW gives a shared icon that must not be destroyed; the copy belongs to the test and
    // can be.
    HICON icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    const auto cycle = [&] {
        HMENU sub = CreatePopupMenuEx(-1, 5);
        // Added before the next creation, so it goes into `sub`.
        MenuItemEx(-1, L"inner$Ctrl+I", image, nullptr, nullptr, 0);
        HMENU menu = CreatePopupMenuEx(-1, UISTYLE_OFFICE2007);
        MenuItemEx(-1, L"a$F3", image, hot, nullptr, 0);
        MenuItemEx(-1, L"b", icon, nullptr, nullptr, reinterpret_cast<INT_PTR>(sub));
        MenuBarEx();
        InsertMenuItemEx(reinterpret_cast<INT_PTR>(menu), 0, 900, L"c$Ctrl+C", image, nullptr, hot, 0);
        FreeMenuEx(reinterpret_cast<INT_PTR>(menu));
        FreeMenuEx(reinterpret_cast<INT_PTR>(sub));
    };
    // The first cycle fills the lasting caches, so the baseline already includes them.
    cycle();
    const size_t baseline = liveGdiObjects();
    // A leak of one object per cycle would raise the count by 200.
    for (int i = 0; i < 200; ++i)
        cycle();
    EXPECT_EQ(liveGdiObjects(), baseline);
    EXPECT_TRUE(menuList.empty());
    EXPECT_TRUE(menuItemList.empty());
    DestroyIcon(icon);
    DeleteObject(image);
    DeleteObject(hot);
}

}  // namespace
