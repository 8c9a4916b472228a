// Pages: adding, inserting, showing and freeing them, and the page setters.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// Passed in place of a value that SetPanelExPageBackground is to leave as it was.
constexpr int KEEP = PANELEXPAGE_KEEP;

// The pages of a panel in list order, as their creation tags.
std::vector<int> pageOrder(INT_PTR panel, const std::vector<HWND>& windows)
{
    std::vector<int> order;
    // PanelExID gives null past the last page, which ends the loop without the number of pages
    // being known.
    for (int i = 0;; ++i) {
        HWND page = PanelExID(panel, i);
        if (!page)
            break;
        // A page that is not among the given windows stays -1, so a stray page breaks the
        // comparison instead of being skipped.
        int tag = -1;
        for (size_t j = 0; j < windows.size(); ++j)
            if (windows[j] == page)
                tag = static_cast<int>(j);
        order.push_back(tag);
    }
    return order;
}

// The screen's DC gives the bitmap the screen's colour format; a fresh memory DC would make it
// monochrome. The pixels are not set, and the caller must delete the bitmap.
HBITMAP makeBitmap(int width, int height)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// Asks the list itself for its image width, independently of the sizes kept in the page's record.
int imageWidthOf(HIMAGELIST list)
{
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    return width;
}

}  // namespace

// Each test starts with a panel of 200 by 100 without pages or callback. Pages are then named in
// two ways, by position in the list or by window, and the tests mix both.
class PageTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(400, 300);
        panel = CreatePanelEx(Tavlin_Any, window->handle(), 0, 0, 200, 100, nullptr);
    }
    // Looked up from the number on every call, so a test holds no record pointer of its own.
    PanelEx* record() const { return panelOf(panel); }
    std::unique_ptr<test::TestWindow> window;
    INT_PTR panel = 0;
};

TEST_F(PageTest, InsertingPutsPagesWhereAsked)
{
    // A braced list is evaluated from left to right, so the tags follow the order of creation.
    std::vector<HWND> pages{AddPanelExPage(panel, -1), AddPanelExPage(panel, -1)};  // tags 0, 1
    pages.push_back(InsertPanelExPage(panel, 0, -1));                              // 2 first
    pages.push_back(InsertPanelExPage(panel, -1, -1));                             // 3 last
    pages.push_back(InsertPanelExPage(panel, reinterpret_cast<INT_PTR>(pages[1]), -1));  // 4 before 1
    // Five pages hold positions 0 to 4, so 5 is refused, not treated as an append.
    EXPECT_EQ(InsertPanelExPage(panel, 5, -1), nullptr);  // beyond the last page
    EXPECT_EQ(InsertPanelExImagePage(panel, 9, -1, nullptr, 0, 0, 0, 0, 0), nullptr);
    // The list grows as 0 1, then 2 0 1, then 2 0 1 3, and last 2 0 4 1 3.
    EXPECT_EQ(pageOrder(panel, pages), (std::vector<int>{2, 0, 4, 1, 3}));
    // The first page added stays current; it moved to position 1.
    EXPECT_EQ(record()->currentPage->window, pages[0]);
    EXPECT_EQ(PanelExPageIndex(panel), 1);
    // The global insertion mark must be empty again, after the refused inserts too.
    EXPECT_EQ(pageInsertBefore, nullptr);
}

TEST_F(PageTest, FreeingTheCurrentPageShowsTheNextOrThePrevious)
{
    // Positions shift down behind a freed page. Freeing 1 of 0, 1, 2 shows the old page 2, which
    // is now at 1; freeing 2 has no next page and falls back to 1; freeing 0 shows the old page 1,
    // now at 0.
    struct Case {
        const char* what;
        int pages, current, expected;  // expected: position among the remaining pages, -1 none
    };
    const Case cases[] = {
        {"middle of three", 3, 1, 1},
        {"last of three", 3, 2, 1},
        {"first of three", 3, 0, 0},
        {"only page", 1, 0, -1},
    };
    for (const Case& c : cases) {
        // Every case gets its own panel, so pages left by one case cannot shift the positions of
        // another.
        const INT_PTR p = CreatePanelEx(Tavlin_Any, window->handle(), 0, 0, 100, 100, nullptr);
        for (int i = 0; i < c.pages; ++i)
            AddPanelExPage(p, -1);
        // The first page added is current by default, so the wanted one has to be shown explicitly
        // before it is freed.
        ASSERT_EQ(ShowPanelExPage(p, c.current), 1) << c.what;
        EXPECT_EQ(FreePanelExPage(p, c.current), 1) << c.what;
        EXPECT_EQ(PanelExPageIndex(p), c.expected) << c.what;
        if (c.expected >= 0) {
            EXPECT_TRUE(IsWindowVisible(PanelExID(p, c.expected))) << c.what;
            // Exactly one of the remaining pages may be visible.
            for (int i = 0; PanelExID(p, i); ++i)
                EXPECT_EQ(IsWindowVisible(PanelExID(p, i)) != 0, i == c.expected) << c.what << " page " << i;
        }
        // One page has gone, so the old count is past the end of the list and nothing is freed.
        EXPECT_EQ(FreePanelExPage(p, c.pages), 0) << c.what;
    }
}

TEST_F(PageTest, FreeingEveryPage)
{
    EXPECT_EQ(FreePanelExPage(panel, -1), 1);  // none to free
    std::vector<HWND> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(AddPanelExPage(panel, -1));
    // Makes a page in the middle current, so that pages on both sides of it have to go.
    ShowPanelExPage(panel, 2);
    EXPECT_EQ(FreePanelExPage(panel, -1), 1);
    // The windows must be destroyed, not merely taken off the list.
    for (HWND page : pages)
        EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(PanelExPageIndex(panel), -1);
    EXPECT_TRUE(record()->pages.empty());
}

TEST_F(PageTest, ShowingAPage)
{
    HWND first = AddPanelExPage(panel, -1);
    HWND second = AddPanelExPage(panel, -1);
    // Resizes the panel after its pages were made at 200 by 100, so the size checked below can
    // only come from showing the page.
    MoveWindow(PanelExID(panel, -1), 0, 0, 150, 90, FALSE);
    EXPECT_EQ(ShowPanelExPage(panel, reinterpret_cast<INT_PTR>(second)), 1);
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_EQ(PanelExPageIndex(panel), 1);
    // The page shown fills the panel's client area.
    RECT client{};
    GetClientRect(second, &client);
    EXPECT_EQ(client.right, 150);
    EXPECT_EQ(client.bottom, 90);
    // Unknown pages change nothing.
    EXPECT_EQ(ShowPanelExPage(panel, 2), 0);
    // A live window that is not a page is refused like a position past the end.
    EXPECT_EQ(ShowPanelExPage(panel, reinterpret_cast<INT_PTR>(window->handle())), 0);
    EXPECT_EQ(PanelExPageIndex(panel), 1);
    EXPECT_TRUE(IsWindowVisible(second));
    // Showing the shown page again keeps it shown.
    EXPECT_EQ(ShowPanelExPage(panel, 1), 1);
    EXPECT_TRUE(IsWindowVisible(second));
}

TEST_F(PageTest, ImagePagesCopyTheImage)
{
    HBITMAP bitmap = makeBitmap(24, 16);
    // LoadIconW returns a shared icon that must not be destroyed; the copy belongs to the test and
    // may be.
    HICON icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    int iconWidth = 0, iconHeight = 0;
    // The size of the system icon depends on the machine, so the expected width is measured and
    // not written down.
    getImageSize(icon, &iconWidth, &iconHeight);

    HWND fromBitmap = AddPanelExImagePage(panel, -1, bitmap, 3, 4, 0, 0, 0x300);
    HWND fromIcon = AddPanelExImagePage(panel, -1, icon, 0, 0, 0, 0, 0);
    // Width 12 is given and height 0 takes the bitmap's own 16.
    HWND sized = AddPanelExImagePage(panel, -1, bitmap, 0, 0, 12, 0, 0x1000);
    HWND plain = AddPanelExImagePage(panel, 5, nullptr, 7, 7, 0, 0, 0);
    // The caller keeps its images.
    DeleteObject(bitmap);
    DestroyIcon(icon);

    const PanelExPage* page = pageOfWindow(fromBitmap);
    ASSERT_NE(page->imageList, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(page->imageList), 1);
    EXPECT_EQ(page->imageWidth, 24);
    EXPECT_EQ(page->imageHeight, 16);
    EXPECT_EQ(page->imageX, 3);
    EXPECT_EQ(page->imageY, 4);
    EXPECT_EQ(page->flags, 0x300u);
    page = pageOfWindow(fromIcon);
    EXPECT_EQ(ImageList_GetImageCount(page->imageList), 1);
    EXPECT_EQ(page->imageWidth, iconWidth);
    page = pageOfWindow(sized);
    EXPECT_EQ(page->imageWidth, 12);
    EXPECT_EQ(page->imageHeight, 16);
    // The bitmap is cut into strips of the given width, 24 / 12 = 2.
    EXPECT_EQ(ImageList_GetImageCount(page->imageList), 2);  // a 24-wide bitmap in 12-wide images
    page = pageOfWindow(plain);
    // Without an image there is no list, while the background colour is still stored; the second
    // layer starts at -1, unset.
    EXPECT_EQ(page->imageList, nullptr);
    EXPECT_EQ(page->background, 5);
    EXPECT_EQ(page->secondBackground, -1);
    EXPECT_EQ(page->alpha, 255);
    EXPECT_NE(page->borderCache, nullptr);
}

TEST_F(PageTest, NewPagesBecomeTheCurrentContainer)
{
    HWND page = AddPanelExPage(panel, -1);
    EXPECT_EQ(currentContainer(), page);
    // No parent is passed, so the window goes to the current container, which must be the new
    // page.
    HWND opened = OpenWindowEx(L"", 0, 0, 50, 20, WS_CHILD | WS_VISIBLE, 0, nullptr);
    EXPECT_EQ(GetParent(opened), page);
    EXPECT_TRUE(GetWindowLongW(opened, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // An image page with 0x10000 leaves the container as it was.
    AddPanelExImagePage(panel, -1, nullptr, 0, 0, 0, 0, PANELEXPAGE_NOTCONTAINER);
    // Still the first page, although another page was added after it.
    EXPECT_EQ(currentContainer(), page);
    HWND second = AddPanelExImagePage(panel, -1, nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(currentContainer(), second);
}

// Alpha is not limited to 255: 300 is kept whole, while 0x12345 comes back as 0x2345, its low 16
// bits.
TEST_F(PageTest, Alpha)
{
    AddPanelExPage(panel, -1);
    HWND second = AddPanelExPage(panel, -1);
    EXPECT_EQ(SetPanelExPageAlpha(panel, 1, 300, 0), 1);
    EXPECT_EQ(pageOfWindow(second)->alpha, 300);  // stored as given
    EXPECT_EQ(SetPanelExPageAlpha(panel, reinterpret_cast<INT_PTR>(second), 0x12345, 1), 1);
    EXPECT_EQ(pageOfWindow(second)->alpha, 0x2345);
    // Pages 0 and 1 exist, so 2 names none and the call reports 0.
    EXPECT_EQ(SetPanelExPageAlpha(panel, 2, 10, 0), 0);
}

TEST_F(PageTest, BackgroundLayers)
{
    HWND page = AddPanelExPage(panel, 3);
    const PanelExPage* record = pageOfWindow(page);
    HBITMAP wide = makeBitmap(30, 10);
    // Width and height 0 take the bitmap's own size, which is where the 30 and 10 checked below
    // come from.
    ASSERT_EQ(SetPanelExPageBackground(panel, 0, 4, wide, 1, 2, 0, 0, 0x10, 1), 1);
    DeleteObject(wide);
    // Held on to so that later checks can tell a list left alone from one that was replaced.
    const HIMAGELIST list = record->imageList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(record->background, 4);
    EXPECT_EQ(record->imageWidth, 30);
    EXPECT_EQ(record->flags, 0x10u);

    // Every argument kept, and image 0 with sizes kept: nothing changes.
    EXPECT_EQ(SetPanelExPageBackground(panel, 0, KEEP, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(KEEP)), KEEP,
                                       KEEP, KEEP, KEEP, KEEP, 0),
              1);
    // A null image clears nothing as long as both sizes are kept; the list must still be the same
    // one.
    EXPECT_EQ(SetPanelExPageBackground(panel, 0, KEEP, nullptr, KEEP, KEEP, KEEP, KEEP, KEEP, 1), 1);
    EXPECT_EQ(record->background, 4);
    EXPECT_EQ(record->imageList, list);
    EXPECT_EQ(record->imageX, 1);
    EXPECT_EQ(record->imageY, 2);
    EXPECT_EQ(record->imageWidth, 30);
    EXPECT_EQ(record->imageHeight, 10);
    EXPECT_EQ(record->flags, 0x10u);

    // A kept image with a new width keeps the height.
    SetPanelExPageBackground(panel, 0, KEEP, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(KEEP)), KEEP, KEEP, 20,
                             KEEP, KEEP, 1);
    EXPECT_EQ(record->imageWidth, 20);
    EXPECT_EQ(record->imageHeight, 10);
    EXPECT_EQ(record->imageList, list);

    // The second layer, white-masked; the first is untouched.
    HBITMAP small = makeBitmap(8, 8);
    // The flag 0x2000 sends the whole call to the second layer: colour, image and flags all land
    // in the second set of fields. The flags are stored complete, 0x2000 + 0x1000 + 0x20 = 0x3020.
    SetPanelExPageBackground(panel, 0, 7, small, 5, 6, 0, 0, 0x2000 | 0x1000 | 0x20, 1);
    DeleteObject(small);
    EXPECT_EQ(record->secondBackground, 7);
    ASSERT_NE(record->secondImageList, nullptr);
    EXPECT_EQ(imageWidthOf(record->secondImageList), 8);
    EXPECT_EQ(record->secondFlags, 0x3020u);
    EXPECT_EQ(record->imageList, list);
    EXPECT_EQ(record->background, 4);

    EXPECT_EQ(SetPanelExPageBackground(panel, 1, 0, nullptr, 0, 0, 0, 0, 0, 1), 0);  // no such page

    // An image whose list cannot be made (no size) leaves no list behind.
    SetPanelExPageBackground(panel, 0, KEEP, reinterpret_cast<HANDLE>(0x5678), KEEP, KEEP, 0, 0, KEEP, 1);
    EXPECT_EQ(record->imageList, nullptr);
}
