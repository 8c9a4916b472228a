// Links of text controls under the real pointer: WM_LINKHOVER and
// WM_LINKCLICK as the program's window sees them, the hand cursor and the
// hover text, and the screenshot of a markup text.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "panel_fixture.h"

#include <algorithm>

using namespace tavlin;
using test::TrackedTest;

namespace {

// Drives text controls with the real pointer and checks what the parent window hears. The fixture
// opens a topmost window, and its control helper repaints until the links have rectangles, because
// those rectangles are what the pointer is aimed at. A test then clears the shared message log,
// moves or presses, and polls the log until the expected link numbers stand there in order. A
// hover number of -1 means that the pointer has left a link.
INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

class LinkTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(420, 260, WS_POPUP | WS_VISIBLE);
        // Topmost, because the pointer's input goes to whatever window is uppermost under it;
        // another window on top would swallow the moves.
        SetWindowPos(window->handle(), HWND_TOPMOST, 40, 40, 420, 260, SWP_SHOWWINDOW);
        font = LoadFontEx(L"Arial", 12, FONT_NOANTIALIAS);
        // The defaults are shared by the whole program, so they are reset before this fixture's
        // font and padding go in; otherwise settings of an earlier test would reach these
        // controls.
        textControlDefaults = {};
        SetTextControlExFont(-1, font, 0);
        SetTextControlExPadding(-1, 4, 4, 4, 4);
        // The pointer is parked off every control first, so that a test's first move onto a link
        // really is an entering.
        test::movePointerTo(outside());
        test::pumpMessages(100);
    }
    void TearDown() override
    {
        // The pointer goes away before the window does, so the next test does not start with it
        // resting where a control will appear.
        test::movePointerTo({1023, 767});
        window.reset();
        TrackedTest::TearDown();
        // The font goes last: the controls in the window draw with it.
        FreeFontEx(font);
    }

    // A control whose links have been laid out by a paint.
    HWND make(const wchar_t* text, int y = 10, size_t links = 1)
    {
        // Zero width and height let the control fit its text; with Tavlin_Any the call returns a
        // number, which the next line turns into a window.
        const INT_PTR number = ::TextControlEx(Tavlin_Any, window->handle(), 10, y, 0, 0, text, 0);
        HWND control = TextControlExID(static_cast<int>(number));
        // Links appear only once a paint has laid them out, so each poll forces a repaint. The
        // count must match exactly; a timeout is recorded as a failure, yet the control is still
        // returned.
        EXPECT_TRUE(test::waitUntil([&] {
            RefreshPanelEx(ref(control), nullptr, 0);
            return textControlOfWindow(control)->links.size() == links;
        }));
        return control;
    }

    // Refers into the control's live list. Hovering changes a link's width, so tests ask again
    // each time instead of keeping the reference.
    static const MarkupLink& link(HWND control, size_t index) { return textControlOfWindow(control)->links[index]; }

    // The screen point inside a link, `dx` from its left edge.
    static POINT onLink(HWND control, size_t index, int dx = 2)
    {
        const MarkupLink& hit = link(control, index);
        // The height is the link's middle: left 30, top 4 and bottom 20 give the panel point (32,
        // 12), which is then turned into a screen point. `dx` has to stay below the link's width.
        return test::screenPoint(PanelExID(ref(control), 0), hit.left + dx, (hit.top + hit.bottom) / 2);
    }

    // Still inside the 420 by 260 window, 20 pixels from its right and bottom edges and clear of
    // the short controls at x 10.
    POINT outside() const { return test::screenPoint(window->handle(), 400, 240); }

    // The link messages the program's window received, in order.
    std::vector<int> seen(UINT message) const
    {
        std::vector<int> numbers;
        for (const test::SeenMessage& m : test::seenMessages())
            if (m.window == window->handle() && m.message == message)
                numbers.push_back(static_cast<int>(m.wParam));
        // The cast back to int matters: a leave travels as -1 in the unsigned wParam.
        return numbers;
    }

    bool hoversBecome(const std::vector<int>& expected) const
    {
        // Compares the whole list, so an extra or misplaced message fails too. It returns at the
        // first match and cannot notice a message that comes later.
        if (test::waitUntil([&] { return seen(WM_LINKHOVER) == expected; }, 5000))
            return true;
        ADD_FAILURE() << "hovers seen: " << testing::PrintToString(seen(WM_LINKHOVER));
        return false;
    }

    std::unique_ptr<test::TestWindow> window;
    HFONT font = nullptr;
};

}  // namespace

TEST_F(LinkTest, HoverIsPostedOnEnteringAndLeavingALinkOnly)
{
    HWND control = make(L"see \\l3three\\l here");
    // Cleared after the control is made, so that only messages caused by the moves below are
    // counted.
    test::seenMessages().clear();
    test::movePointerTo(onLink(control, 0));
    EXPECT_TRUE(hoversBecome({3}));
    test::movePointerTo(onLink(control, 0, 5));
    // Nothing should arrive for a move within the same link, and an absence cannot be polled for,
    // so the test pumps for a fixed time and then compares.
    test::pumpMessages(150);
    EXPECT_EQ(seen(WM_LINKHOVER), std::vector<int>{3});
    // Off the link, inside the control.
    test::movePointerTo(test::screenPoint(PanelExID(ref(control), 0), 2, 2));
    EXPECT_TRUE(hoversBecome({3, -1}));
    // Leaving the control from a link.
    test::movePointerTo(onLink(control, 0));
    EXPECT_TRUE(hoversBecome({3, -1, 3}));
    test::movePointerTo(outside());
    EXPECT_TRUE(hoversBecome({3, -1, 3, -1}));
}

TEST_F(LinkTest, MovingStraightOntoTheNextLinkPostsItsNumberOnly)
{
    HWND control = make(L"\\l3three\\l\\l4four\\l", 10, 2);
    // The two links must share an edge; with a gap between them a -1 would rightly come between
    // the numbers.
    ASSERT_EQ(link(control, 0).right, link(control, 1).left);
    test::seenMessages().clear();
    test::movePointerTo(onLink(control, 0));
    EXPECT_TRUE(hoversBecome({3}));
    test::movePointerTo(onLink(control, 1, 3));
    EXPECT_TRUE(hoversBecome({3, 4}));
}

TEST_F(LinkTest, ClickIsPostedOnButtonDownOverALinkOnly)
{
    HWND control = make(L"see \\l3three\\l here");
    test::movePointerTo(onLink(control, 0));
    ASSERT_TRUE(hoversBecome({3}));
    test::seenMessages().clear();
    test::pressLeftButton(true);
    // The button is still held here, so a click message that arrives now can only come from the
    // press.
    EXPECT_TRUE(test::waitUntil([&] { return seen(WM_LINKCLICK) == std::vector<int>{3}; }, 5000));
    EXPECT_TRUE(seen(WM_LBUTTONUP).empty());
    test::pressLeftButton(false);
    test::pumpMessages(100);

    test::movePointerTo(test::screenPoint(PanelExID(ref(control), 0), 2, 2));
    // The next click must find no hot link, so the test waits for the control's own state and not
    // just for the pointer.
    ASSERT_TRUE(test::waitUntil([&] { return textControlOfWindow(control)->hotLinkIndex == -1; }, 5000));
    test::clickAt(test::screenPoint(PanelExID(ref(control), 0), 2, 2));
    // The log was not cleared in between: the single 3 is from the first click, and the second one
    // added nothing.
    EXPECT_EQ(seen(WM_LINKCLICK), std::vector<int>{3});
}

TEST_F(LinkTest, TheHandAndTheHoverTextShowOnlyWhileTheLinkIsHot)
{
    HWND control = make(L"\\l5five|the hover text of five\\l");
    // Taken before hovering, while only "five" is laid out; the part after the bar is the hover
    // text.
    const LONG displayWidth = link(control, 0).right - link(control, 0).left;
    test::movePointerTo(onLink(control, 0));
    ASSERT_TRUE(hoversBecome({5}));
    // The hover message and the new layout need not come together, so the width is polled
    // separately.
    EXPECT_TRUE(test::waitUntil([&] { return link(control, 0).right - link(control, 0).left > displayWidth; }, 5000));
    EXPECT_EQ(GetCursor(), handCursor);
    EXPECT_GT(TextControlExWidth(ref(control)), 0);
    test::movePointerTo(outside());
    ASSERT_TRUE(hoversBecome({5, -1}));
    EXPECT_TRUE(test::waitUntil([&] { return link(control, 0).right - link(control, 0).left == displayWidth; }, 5000));
    // Just past the link but still on the control: with a display width of 24 the link covers x 4
    // to 28, the point is at 30, and the right padding ends at 32.
    test::movePointerTo(test::screenPoint(PanelExID(ref(control), 0), displayWidth + 6, 2));
    test::pumpMessages(100);
    EXPECT_EQ(GetCursor(), arrowCursor);
}

TEST_F(LinkTest, AControlHiddenUnderThePointerKeepsNoOtherFromHearingItsLeave)
{
    HWND hidden = make(L"\\l6six\\l", 10);
    // The other control sits in a window of its own, so that its messages
    // are told apart from what the hidden one may still post.
    test::TestWindow second(200, 80, WS_POPUP | WS_VISIBLE);
    // The first window ends at y 300 on the screen, so this one at 320 does not overlap it.
    SetWindowPos(second.handle(), HWND_TOPMOST, 40, 320, 200, 80, SWP_SHOWWINDOW);
    const INT_PTR number = ::TextControlEx(Tavlin_Any, second.handle(), 10, 10, 0, 0, L"\\l7seven\\l", 0);
    HWND other = TextControlExID(static_cast<int>(number));
    ASSERT_TRUE(test::waitUntil([&] {
        RefreshPanelEx(ref(other), nullptr, 0);
        return textControlOfWindow(other)->links.size() == 1;
    }));
    auto secondHovers = [&] {
        std::vector<int> numbers;
        for (const test::SeenMessage& m : test::seenMessages())
            if (m.window == second.handle() && m.message == WM_LINKHOVER)
                numbers.push_back(static_cast<int>(m.wParam));
        return numbers;
    };
    test::seenMessages().clear();
    test::movePointerTo(onLink(hidden, 0));
    ASSERT_TRUE(hoversBecome({6}));
    // Hidden while its link is hot, so this control still counts as hovered when the pointer goes
    // on to the other one.
    ShowWindow(hidden, SW_HIDE);
    test::pumpMessages(100);
    test::movePointerTo(onLink(other, 0));
    EXPECT_TRUE(test::waitUntil([&] { return secondHovers() == std::vector<int>{7}; }, 5000));
    test::movePointerTo(outside());
    EXPECT_TRUE(test::waitUntil([&] { return secondHovers() == std::vector<int>{7, -1}; }, 5000))
        << testing::PrintToString(secondHovers());
}

TEST_F(LinkTest, ScreenshotOfBoldColourLineBreaksAndAHoverText)
{
    SetTextControlExLinePadding(-1, 2);
    HWND control = make(L"Plain, \\bbold\\b and \\cC00000red\\n text\\|"
                        L"a second \\iline\\i, \\uunderlined\\u\\|"
                        L"and a \\l9link|link showing its hover text\\l");
    // Wide enough for the hover text.
    SetTextControlExDimensions(ref(control), 380, 0);
    // Waits for the width as well as the link, since the links must be those laid out at 380
    // pixels before the pointer is aimed.
    ASSERT_TRUE(test::waitUntil([&] {
        RefreshPanelEx(ref(control), nullptr, 0);
        return TextControlExWidth(ref(control)) == 380 && textControlOfWindow(control)->links.size() == 1;
    }));
    test::movePointerTo(onLink(control, 0));
    ASSERT_TRUE(hoversBecome({9}));
    RECT onScreen{};
    GetWindowRect(window->handle(), &onScreen);
    const int width = onScreen.right - onScreen.left, height = onScreen.bottom - onScreen.top;
    const auto pixels = test::readScreen(onScreen);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
    // The font is not antialiased, so the word has pixels of exactly the markup colour, with no
    // blending towards the background.
    EXPECT_NE(std::find(pixels.begin(), pixels.end(), 0xC00000u), pixels.end());  // the red word
    EXPECT_TRUE(test::savePng(test::artifactPath(L"markup-text"), pixels, width, height));
}
