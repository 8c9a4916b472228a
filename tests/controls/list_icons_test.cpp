// Icons in list-view cells: one image per icon and image list, other cells
// left alone, and nothing done without a small image list.
#include <gtest/gtest.h>

#include "panel_fixture.h"

#include <commctrl.h>

using namespace tavlin;
using test::TrackedTest;

namespace {

// A fixture that drives a real list view by window messages, so the tests read back what
// changeListiconSubIcon left in the control and its image list. The helpers need SetUp to have
// run, because it registers the list-view class and creates the parent window.
class ListIconTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        window = std::make_unique<test::TestWindow>(500, 400);
        // With a null instance these are shared system icons, which need no DestroyIcon. Two
        // different ones are used so that images already in a list are never the icon under test.
        icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
        other = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));
    }
    void TearDown() override
    {
        window.reset();
        for (HIMAGELIST list : lists)
            ImageList_Destroy(list);
        TrackedTest::TearDown();
    }

    // A report list view with three columns and `rows` rows; with a small
    // image list holding `images` copies of the other icon when asked.
    HWND listView(int rows, bool withImageList, int images = 0)
    {
        HWND view = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 480, 380,
                                    window->handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        for (int column = 0; column < 3; ++column) {
            LVCOLUMNW header{};
            header.mask = LVCF_WIDTH;
            header.cx = 100;
            SendMessageW(view, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
        }
        for (int row = 0; row < rows; ++row) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<wchar_t*>(L"row");
            // Rows go in at ascending positions, so the row number used by the tests is also the
            // item index.
            SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        if (withImageList) {
            // The list starts empty and grows as needed. An index of -1 appends, so the filler
            // images take 0 to images - 1 and the next icon added gets index `images`.
            HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4);
            for (int i = 0; i < images; ++i)
                ImageList_ReplaceIcon(list, -1, other);
            lists.push_back(list);
            SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
        }
        return view;
    }

    static HIMAGELIST smallList(HWND view)
    {
        return reinterpret_cast<HIMAGELIST>(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    }

    // Reads the cell's own image index. The item starts zeroed, so a failed read also gives 0;
    // expecting a non-zero index is the stronger check.
    static int imageOf(HWND view, int row, int column)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }

    static void setImage(HWND view, int row, int column, int image)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        item.iImage = image;
        SendMessageW(view, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }

    std::unique_ptr<test::TestWindow> window;
    std::vector<HIMAGELIST> lists;
    HICON icon = nullptr, other = nullptr;
};

}  // namespace

TEST_F(ListIconTest, OneIconInAHundredCellsAddsOneImageAndLeavesOtherColumns)
{
    HWND view = listView(50, true, 1);
    // Column 0 gets image 0 explicitly, so a later change to it would show.
    for (int row = 0; row < 50; ++row)
        setImage(view, row, 0, 0);
    for (int row = 0; row < 50; ++row)
        for (int column = 1; column <= 2; ++column)
            EXPECT_EQ(changeListiconSubIcon(view, row, column, icon), 0);
    // One filler image at index 0 plus the icon at index 1 makes 2. Adding an image on each of the
    // 100 calls would give 101.
    EXPECT_EQ(ImageList_GetImageCount(smallList(view)), 2);
    // A list view shows images in columns after the first only with this extended style, which the
    // test itself does not set.
    EXPECT_TRUE(SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_SUBITEMIMAGES);
    for (int row = 0; row < 50; ++row) {
        EXPECT_EQ(imageOf(view, row, 0), 0);
        EXPECT_EQ(imageOf(view, row, 1), 1);
        EXPECT_EQ(imageOf(view, row, 2), 1);
    }
}

TEST_F(ListIconTest, WithoutASmallImageListNothingChanges)
{
    HWND view = listView(2, false);
    // The style and image are read beforehand and compared, so the test does not depend on the
    // control's defaults. The return value cannot show that nothing happened, as it is 0 on
    // success too.
    const LRESULT style = SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    const int before = imageOf(view, 0, 1);
    EXPECT_EQ(changeListiconSubIcon(view, 0, 1, icon), 0);
    EXPECT_EQ(SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), style);
    EXPECT_EQ(imageOf(view, 0, 1), before);
    EXPECT_EQ(changeListiconSubIcon(nullptr, 0, 1, icon), 0);
}

TEST_F(ListIconTest, EachImageListGetsItsOwnIndexForTheSameIcon)
{
    HWND first = listView(2, true, 2);
    HWND second = listView(2, true, 0);
    // The calls alternate between the lists on purpose. The first list holds two fillers, so the
    // icon gets 2 there and 0 in the empty second list; the third call must find 2 again, not the
    // 0 just used.
    changeListiconSubIcon(first, 0, 1, icon);
    changeListiconSubIcon(second, 0, 1, icon);
    changeListiconSubIcon(first, 1, 2, icon);
    EXPECT_EQ(imageOf(first, 0, 1), 2);
    EXPECT_EQ(imageOf(first, 1, 2), 2);
    EXPECT_EQ(imageOf(second, 0, 1), 0);
    EXPECT_EQ(ImageList_GetImageCount(smallList(first)), 3);
    EXPECT_EQ(ImageList_GetImageCount(smallList(second)), 1);

    // An index the list no longer holds is added again.
    ImageList_Remove(smallList(second), -1);
    // Removing -1 empties the list, so the earlier index 0 is no longer below the count of 0. The
    // icon is added afresh and lands at 0 again.
    changeListiconSubIcon(second, 1, 1, icon);
    EXPECT_EQ(ImageList_GetImageCount(smallList(second)), 1);
    EXPECT_EQ(imageOf(second, 1, 1), 0);
}
