// Page scrolling: the content of an autoscroll page is its visible children;
// the bars appear when it passes the panel's client area, the page moves
// under them, and the panel's bar messages scroll it.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// The expected edges and ranges below are worked out from these two. The client area is taken to
// equal the panel's size, so the panel must have no border.
constexpr int PANEL_WIDTH = 300, PANEL_HEIGHT = 200;

// Gives each test one panel with a single page at index 0. Tests place children, refresh the panel
// so that the content is measured, then compare three things that must agree: the page's
// rectangle, the position in its record and the position of the bar.
class PageScrollingTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(600, 500);
        made = test::makePanel(window->handle(), 0, 0, PANEL_WIDTH, PANEL_HEIGHT);
        panel = reinterpret_cast<INT_PTR>(made.panel);
    }
    PanelExPage* page() { return made.record()->currentPage; }
    // A failed ASSERT inside a helper leaves only the helper; the test that called it runs on.
    void autoscroll() { ASSERT_EQ(SetPanelExPageScrolling(panel, 0, PAGESCROLLING_AUTO, 1), 1); }
    // Only creates the child. A test calls RefreshPanelEx afterwards, before it looks at the bars.
    HWND child(int x, int y, int width, int height)
    {
        return CreateWindowExW(0, L"TavlinTestWindow", L"", WS_CHILD | WS_VISIBLE, x, y, width, height, made.page,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // Keeps the control's position and refreshes once, so the content is measured with the new
    // size on return. One refresh is one decision about the bars; a test that needs a second pass
    // calls RefreshPanelEx again.
    void resize(HWND control, int width, int height)
    {
        SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        RefreshPanelEx(panel, nullptr, 1);
    }
    bool horizontalShown() { return GetPanelExPageScrolling(panel, 0, PAGESCROLLING_HORIZONTAL) == 1; }
    bool verticalShown() { return GetPanelExPageScrolling(panel, 0, PAGESCROLLING_VERTICAL) == 1; }
    // This selector returns the bar's window as an integer instead of a 0 or 1 state.
    HWND horizontalBar() { return reinterpret_cast<HWND>(GetPanelExPageScrolling(panel, 0, PAGESCROLLING_HORIZONTALBAR)); }
    // Returns the page in the panel's client coordinates, so a page scrolled by 30 has left = -30.
    // The two corners of the rectangle are mapped as two points.
    RECT pageRect()
    {
        RECT box{};
        GetWindowRect(made.page, &box);
        MapWindowPoints(nullptr, made.panel, reinterpret_cast<POINT*>(&box), 2);
        return box;
    }
    // Sends what a scroll bar control sends its parent: the code in the low word, the position in
    // the high word and the bar's window as lParam. The position counts only for the thumb codes.
    LRESULT scroll(UINT code, int position = 0)
    {
        return SendMessageW(made.panel, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(horizontalBar()));
    }
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage made;
    INT_PTR panel = 0;
};

TEST_F(PageScrollingTest, AutoscrollMakesHiddenBarsAndAPageAPixelLargerThanThePanel)
{
    autoscroll();
    PanelExPage* scrolling = page();
    ASSERT_NE(scrolling->horizontalBar, nullptr);
    ASSERT_NE(scrolling->verticalBar, nullptr);
    ASSERT_NE(scrolling->sizeBox, nullptr);
    // The box belongs to the panel and not to the page, so it stays in place when the page moves.
    EXPECT_EQ(GetParent(scrolling->sizeBox), made.panel);
    for (HWND part : {scrolling->horizontalBar, scrolling->verticalBar, scrolling->sizeBox})
        EXPECT_FALSE(IsWindowVisible(part));
    // The content edges are the last pixel covered, not a width: 300 pixels from 0 give 299, and
    // no content gives -1.
    EXPECT_EQ(scrolling->contentRight, -1);
    EXPECT_EQ(scrolling->contentBottom, -1);
    const RECT box = pageRect();
    // With no content the page is 301 by 201 in a panel of 300 by 200.
    EXPECT_EQ(box.right - box.left, PANEL_WIDTH + 1);
    EXPECT_EQ(box.bottom - box.top, PANEL_HEIGHT + 1);
    EXPECT_EQ(GetPanelExPageScrolling(panel, 0, PAGESCROLLING_AUTO), 1);
    // Turning autoscroll on also leaves the keyboard hook installed.
    EXPECT_NE(keyboardHookHandle, nullptr);

    // Selectors other than the five, and pages that are not there, give 0.
    for (int what : {0, 1, 128, 1024, -1})
        EXPECT_EQ(GetPanelExPageScrolling(panel, 0, what), 0) << what;
    // The only page has index 0, so index 1 gives 0 for reading and for setting, as does a panel
    // number that is not in use.
    EXPECT_EQ(GetPanelExPageScrolling(panel, 1, PAGESCROLLING_AUTO), 0);
    EXPECT_EQ(SetPanelExPageScrolling(panel, 1, PAGESCROLLING_AUTO, 1), 0);
    EXPECT_EQ(SetPanelExPageScrolling(12345, 0, PAGESCROLLING_AUTO, 1), 0);
}

TEST_F(PageScrollingTest, TheHorizontalBarComesWhenTheContentReachesTheClientWidth)
{
    autoscroll();
    HWND control = child(0, 0, PANEL_WIDTH, 50);  // right edge W: content right W - 1
    RefreshPanelEx(panel, nullptr, 1);
    EXPECT_EQ(page()->contentRight, PANEL_WIDTH - 1);
    EXPECT_FALSE(horizontalShown());
    // One more pixel tips it: width 300 ends at 299, below the client width of 300, while width
    // 301 ends at 300 and reaches it.
    resize(control, PANEL_WIDTH + 1, 50);
    EXPECT_TRUE(horizontalShown());
    EXPECT_TRUE(IsWindowVisible(horizontalBar()));
    EXPECT_FALSE(verticalShown());
    // Laid out along the panel's bottom edge.
    RECT bar{};
    GetWindowRect(horizontalBar(), &bar);
    MapWindowPoints(nullptr, made.panel, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.top, PANEL_HEIGHT - scrollBarHeight);
    EXPECT_EQ(bar.right, PANEL_WIDTH);
    // GetScrollInfo needs the size and the mask filled in, and fills only the fields the mask
    // names.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE};
    GetScrollInfo(horizontalBar(), SB_CTL, &info);
    // A bar's highest position is nMax - nPage + 1, here 300 - 300 + 1 = 1, which is the one pixel
    // that does not fit.
    EXPECT_EQ(info.nMax, PANEL_WIDTH);
    EXPECT_EQ(info.nPage, static_cast<UINT>(PANEL_WIDTH));
}

TEST_F(PageScrollingTest, WithTheVerticalBarTheNarrowerWidthBringsTheHorizontalOne)
{
    autoscroll();
    // 250 pixels of content in a height of 200 bring the vertical bar, which then takes
    // scrollBarWidth from the width left for the page.
    child(0, 0, 10, PANEL_HEIGHT + 50);
    HWND wide = child(0, 0, 10, 10);
    RefreshPanelEx(panel, nullptr, 1);
    ASSERT_TRUE(verticalShown());
    struct Case {
        int contentRight;
        bool horizontal;
    };
    // The limit is now 300 - scrollBarWidth. With a bar 17 wide, a content edge of 282 still fits
    // and 283 brings the horizontal bar; 299, which fits without a vertical bar, no longer does.
    const Case cases[] = {
        {PANEL_WIDTH - scrollBarWidth - 1, false},
        {PANEL_WIDTH - scrollBarWidth, true},
        {PANEL_WIDTH - 1, true},
    };
    for (const Case& c : cases) {
        // The child starts at x = 0, so its width is the wanted edge plus 1.
        resize(wide, c.contentRight + 1, 10);
        // The horizontal bar is decided first, from the vertical one as it was.
        RefreshPanelEx(panel, nullptr, 1);
        EXPECT_EQ(horizontalShown(), c.horizontal) << c.contentRight;
        // Back to narrow content, so that each case starts with the bar hidden and shows that it
        // is brought by that case.
        resize(wide, 10, 10);
        RefreshPanelEx(panel, nullptr, 1);
        EXPECT_FALSE(horizontalShown());
    }

    // Asked never to show it, the page keeps it hidden whatever the content.
    ASSERT_EQ(SetPanelExPageScrolling(panel, 0, PAGESCROLLING_NOHORIZONTAL, 1), 1);
    // Three times the panel's width would show the bar in any layout if it were still allowed.
    resize(wide, PANEL_WIDTH * 3, 10);
    EXPECT_FALSE(horizontalShown());
    EXPECT_FALSE(IsWindowVisible(horizontalBar()));
}

TEST_F(PageScrollingTest, BarMessagesMoveThePageByWhatTheBarAccepts)
{
    autoscroll();
    // The content ends at 399, so the highest position is 399 - 300 + 1 = 100, which brings the
    // last column just into view.
    HWND wide = child(0, 0, PANEL_WIDTH + 100, 50);
    RefreshPanelEx(panel, nullptr, 1);
    ASSERT_TRUE(horizontalShown());

    EXPECT_EQ(scroll(SB_THUMBPOSITION, 4), 0);
    // Position and page offset are opposite in sign: position 4 puts the page's left edge at -4.
    EXPECT_EQ(pageRect().left, -4);
    EXPECT_EQ(page()->horizontalPosition, 4);
    // A line step of 10 from 4 ends at 0.
    scroll(SB_LINELEFT);
    EXPECT_EQ(pageRect().left, 0);
    EXPECT_EQ(GetScrollPos(horizontalBar(), SB_CTL), 0);
    EXPECT_EQ(page()->horizontalPosition, 0);
    scroll(SB_LINERIGHT);
    EXPECT_EQ(pageRect().left, -10);

    // Range 0 to W + 99, page W: at most 100; from 97 a line goes 3.
    scroll(SB_THUMBTRACK, 97);
    scroll(SB_LINERIGHT);
    EXPECT_EQ(page()->horizontalPosition, 100);
    EXPECT_EQ(pageRect().left, -100);
    // A page step is larger than the 100 available and stops at 0.
    scroll(SB_PAGELEFT);
    EXPECT_EQ(page()->horizontalPosition, 0);
    scroll(SB_RIGHT);
    EXPECT_EQ(page()->horizontalPosition, 100);
    // Already at the end, so the bar accepts no further step and the page stays.
    scroll(SB_PAGERIGHT);
    EXPECT_EQ(page()->horizontalPosition, 100);
    scroll(SB_LEFT);
    EXPECT_EQ(pageRect().left, 0);
    scroll(SB_ENDSCROLL);
    EXPECT_EQ(pageRect().left, 0);
    // Only the page's own bar scrolls it.
    SendMessageW(made.panel, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(pageRect().left, 0);

    // Content that fits again hides the bar and brings the page back.
    scroll(SB_THUMBPOSITION, 60);
    ASSERT_EQ(pageRect().left, -60);
    resize(wide, 100, 50);
    EXPECT_FALSE(horizontalShown());
    EXPECT_EQ(pageRect().left, 0);
    EXPECT_EQ(page()->horizontalPosition, 0);
    // The hidden bar is reset too; a position left at 60 would make the page jump when the bar
    // came back.
    EXPECT_EQ(GetScrollPos(horizontalBar(), SB_CTL), 0);
}

TEST_F(PageScrollingTest, ResizingThePanelMovesTheBarsNotThePage)
{
    autoscroll();
    child(0, 0, PANEL_WIDTH + 100, 50);
    RefreshPanelEx(panel, nullptr, 1);
    scroll(SB_THUMBPOSITION, 30);
    ASSERT_EQ(pageRect().left, -30);
    // No refresh or pumping follows, so the bars must be laid out while the panel handles its own
    // size change.
    SetWindowPos(made.panel, nullptr, 0, 0, PANEL_WIDTH + 20, PANEL_HEIGHT + 40, SWP_NOMOVE | SWP_NOZORDER);
    // The 400 pixels of content still exceed the new width of 320, so position 30 remains within
    // reach.
    EXPECT_EQ(pageRect().left, -30);
    RECT bar{};
    GetWindowRect(horizontalBar(), &bar);
    MapWindowPoints(nullptr, made.panel, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.top, PANEL_HEIGHT + 40 - scrollBarHeight);
    EXPECT_EQ(bar.right, PANEL_WIDTH + 20);
}

TEST_F(PageScrollingTest, TheSizeBoxShowsOnlyWithBothBarsAndNoLayoutShowsItAgain)
{
    // Asked for directly, both bars show without any content; autoscroll is not involved.
    ASSERT_EQ(SetPanelExPageScrolling(panel, 0, PAGESCROLLING_HORIZONTAL | PAGESCROLLING_VERTICAL, 1), 1);
    PanelExPage* bars = page();
    ASSERT_NE(bars->sizeBox, nullptr);
    EXPECT_TRUE(horizontalShown());
    EXPECT_TRUE(verticalShown());
    EXPECT_TRUE(IsWindowVisible(bars->sizeBox));
    RECT box{};
    GetWindowRect(bars->sizeBox, &box);
    MapWindowPoints(nullptr, made.panel, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, PANEL_WIDTH - scrollBarWidth);
    EXPECT_EQ(box.top, PANEL_HEIGHT - scrollBarHeight);

    // Without the horizontal bar there is no corner to fill, so the box goes with it.
    ASSERT_EQ(SetPanelExPageScrolling(panel, 0, PAGESCROLLING_HORIZONTAL, 0), 1);
    EXPECT_FALSE(horizontalShown());
    EXPECT_FALSE(IsWindowVisible(bars->horizontalBar));
    EXPECT_FALSE(IsWindowVisible(bars->sizeBox));
    ASSERT_EQ(SetPanelExPageScrolling(panel, 0, PAGESCROLLING_HORIZONTAL, 1), 1);
    EXPECT_TRUE(IsWindowVisible(bars->horizontalBar));
    // Both bars are back, yet the box stays hidden: showing a bar again does not show the box.
    EXPECT_FALSE(IsWindowVisible(bars->sizeBox));

    // Any non-zero value makes a visible box.
    HWND made5 = createScrollbarBox(window->handle(), 3, 4, 5);
    ASSERT_NE(made5, nullptr);
    EXPECT_TRUE(IsWindowVisible(made5));
    RECT own{};
    GetWindowRect(made5, &own);
    EXPECT_EQ(own.right - own.left, scrollBarWidth);
    EXPECT_EQ(own.bottom - own.top, scrollBarHeight);
    EXPECT_FALSE(IsWindowVisible(createScrollbarBox(window->handle(), 0, 0, 0)));
}

}  // namespace
