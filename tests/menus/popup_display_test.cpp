// DisplayPopupMenuEx's loop, driven by keys a second thread posts to the
// owner once the popup is on screen; that thread also ends a loop the keys
// did not close (Escape, then WM_CANCELMODE). Calls that show nothing.
#include "menu_fixture.h"
#include "popup_loop.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

class PopupDisplayTest : public MenuTest {};

TEST_F(PopupDisplayTest, KeysChooseAnItem)
{
    TestWindow owner(300, 200);
    HMENU menu = CreatePopupMenuEx(-1, UISTYLE_WHIDBEY);
    for (int command : {100, 101, 102})
        ASSERT_GT(MenuItemEx(command, L"Item", nullptr, nullptr, nullptr, 0), 0);
    LoopResult chosen = runMenu(owner.handle(), reinterpret_cast<INT_PTR>(menu), {VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(chosen.result, 1);
    EXPECT_FALSE(chosen.rescued);
    EXPECT_EQ(chosen.commands, std::vector<WPARAM>{101});
    EXPECT_EQ(shownMenuHandle, nullptr) << "the loop state is reset";
    EXPECT_EQ(menuRecordOfHandle(menu)->isOpen, 0);

    LoopResult cancelled = runMenu(owner.handle(), reinterpret_cast<INT_PTR>(menu), {VK_ESCAPE});
    EXPECT_EQ(cancelled.result, 1);
    EXPECT_FALSE(cancelled.rescued);
    EXPECT_TRUE(cancelled.commands.empty());
}

TEST_F(PopupDisplayTest, UnknownAndEmptyMenusGiveZero)
{
    TestWindow owner(300, 200);
    HMENU empty = CreatePopupMenuEx(-1, 0);
    EXPECT_EQ(DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(empty), owner.handle(), 10, 10), 0) << "no item anywhere";
    HMENU menu = CreatePopupMenuEx(-1, 0);
    ASSERT_GT(MenuItemEx(200, L"Item", nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(empty), owner.handle(), 10, 10), 0) << "empty popup";
    EXPECT_EQ(DisplayPopupMenuEx(12345, owner.handle(), 10, 10), 0) << "unknown";
    EXPECT_EQ(shownMenuHandle, nullptr);
    // While a loop runs, another call leaves its state alone.
    shownMenuHandle = empty;
    EXPECT_EQ(DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(menu), owner.handle(), 10, 10), 0);
    EXPECT_EQ(shownMenuHandle, empty);
    EXPECT_EQ(menuRecordOfHandle(menu)->isOpen, 0);
    shownMenuHandle = nullptr;
}

}  // namespace
