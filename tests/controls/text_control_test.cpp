// Text controls: fitting to the text, setters and defaults, bad references,
// and what the composite shows (placement, gradient, back colour).
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "panel_fixture.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// Compares text controls with sizes measured independently through GDI and with pixels of their
// composite. The fixture clears the shared defaults and pins one font, so a new control has no
// padding or style unless a test sets it. A setter given -1 changes those defaults and so reaches
// only controls made afterwards, while a setter given a control refits or redraws that one. Most
// tests therefore set defaults first, make controls second and measure last.
INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

class TextControlTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(600, 400, WS_POPUP | WS_VISIBLE);
        font = LoadFontEx(L"Arial", 10, FONT_NOANTIALIAS);
        // Brings padding, colours and gradient back to nothing, so that no default from an earlier
        // test changes a size here. The font is set after it, or the reset would wipe it out.
        textControlDefaults = {};
        ASSERT_EQ(SetTextControlExFont(-1, font, 0), 1);
    }
    void TearDown() override
    {
        window.reset();
        TrackedTest::TearDown();
        FreeFontEx(font);
    }

    // A zero width or height means "fit to the text". `y` lets several controls stand in one
    // window without covering each other.
    HWND make(const wchar_t* text, int width = 0, int height = 0, int style = 0, int y = 10)
    {
        const INT_PTR number = ::TextControlEx(Tavlin_Any, window->handle(), 10, y, width, height, text, style);
        return TextControlExID(static_cast<int>(number));
    }

    // DrawText's size of a plain piece in the pinned font.
    SIZE piece(const wchar_t* text, LONG weight = FW_NORMAL) const
    {
        LOGFONTW logFont{};
        GetObjectW(font, sizeof logFont, &logFont);
        // Only the weight differs from the pinned font, so a bold piece is measured with the same
        // face and height as a normal one.
        logFont.lfWeight = weight;
        HFONT used = CreateFontIndirectW(&logFont);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, used);
        RECT box{};
        // DT_CALCRECT measures without drawing. The box starts at zero, so its right and bottom
        // edges are the width and height.
        DrawTextW(dc, text, -1, &box, DT_CALCRECT | DT_EXPANDTABS);
        // A font must not be deleted while it is selected into a device context, hence this order.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(used);
        return {box.right, box.bottom};
    }

    // The control's composite pixel (0x00BBGGRR).
    static COLORREF pixel(HWND control, int x, int y) { return GetPixel(GetPanelExDC(ref(control)), x, y); }

    // The box around every pixel that differs from the window's background.
    static RECT ink(HWND control)
    {
        // The pixels are read from the composite, which has to be drawn first.
        EXPECT_EQ(RefreshPanelEx(ref(control), nullptr, 0), 1);
        RECT client{};
        GetClientRect(control, &client);
        // Starts inside out, so the first differing pixel sets all four edges. With no ink at all,
        // left stays greater than right, which callers check for.
        RECT box{client.right, client.bottom, -1, -1};
        const COLORREF background = GetSysColor(COLOR_WINDOW);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                if (pixel(control, x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // The right and bottom edges are exclusive: ink in columns 3 to 7 gives left 3
                    // and right 8.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }

    std::unique_ptr<test::TestWindow> window;
    HFONT font = nullptr;
};

}  // namespace

TEST_F(TextControlTest, FitsToTheDisplayTextPlusThePaddings)
{
    // Left, top, right, bottom: the width grows by 2 + 4 = 6 and the height by 3 + 5 = 8, the sums
    // used below.
    ASSERT_EQ(SetTextControlExPadding(-1, 2, 3, 4, 5), 1);
    const SIZE hello = piece(L"Hello");
    // Each expected width is the sum of its pieces measured apart, since a code splits the text
    // into runs. For a link only the part before the bar counts, and the space after the closing
    // code in the third case adds no width.
    const struct {
        const wchar_t* text;
        LONG width;
    } cases[] = {
        {L"Hello", hello.cx},
        {L"\\l1go|a much longer hover text\\l", piece(L"go").cx},
        // A closing code in upper case still closes: " tail" stays.
        {L"\\l7x\\L tail", piece(L"x").cx + piece(L"tail").cx},
        {L"\\l2ab\\lc", piece(L"ab").cx + piece(L"c").cx},
        {L"a\\bb\\b", piece(L"a").cx + piece(L"b", FW_BOLD).cx},
    };
    for (const auto& c : cases) {
        HWND control = make(c.text);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(TextControlExWidth(ref(control)), c.width + 6) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(TextControlExHeight(ref(control)), hello.cy + 8);
        EXPECT_STREQ(GetTextControlExText(ref(control)), c.text);
    }
    // A fixed width is the window's width; the height still fits.
    HWND fixed = make(L"Hello", 100, 0);
    // The paddings are not added to a fixed width: it stays 100, not 106.
    EXPECT_EQ(TextControlExWidth(ref(fixed)), 100);
    EXPECT_EQ(TextControlExHeight(ref(fixed)), hello.cy + 8);
    // Measuring a text takes it whole, hover part included.
    int width = 0, height = 0;
    EXPECT_EQ(TextControlExCalcSize(ref(fixed), L"\\l1go|gone\\l", &width, &height), 1);
    // Unlike the fitted width of the same kind of link above, this one includes the bar and the
    // hover part; only the codes are dropped.
    EXPECT_EQ(width, piece(L"go|gone").cx + 6);
    EXPECT_EQ(height, hello.cy + 8);
}

TEST_F(TextControlTest, SettersRefitTheControlAndMinusOneChangesOnlyLaterControls)
{
    // Made before the defaults change, so that it can show that they leave existing controls
    // alone.
    HWND first = make(L"Hi");
    const SIZE hi = piece(L"Hi");
    ASSERT_EQ(TextControlExWidth(ref(first)), hi.cx);
    EXPECT_EQ(SetTextControlExPadding(-1, 10, 10, 10, 10), 1);
    EXPECT_EQ(SetTextControlExLinePadding(-1, 4), 1);
    EXPECT_EQ(SetTextControlExColour(-1, RGB(1, 2, 3), RGB(4, 5, 6)), 1);
    // The null font makes the call return 0, but the antialias value is stored all the same. The
    // record of the second control shows both: antialias 1 and the earlier font.
    EXPECT_EQ(SetTextControlExFont(-1, nullptr, 1), 0);  // the antialias default is still set
    EXPECT_EQ(TextControlExWidth(ref(first)), hi.cx);
    HWND second = make(L"Hi");
    // Ten pixels of padding on each side.
    EXPECT_EQ(TextControlExWidth(ref(second)), hi.cx + 20);
    const tavlin::TextControlEx* record = textControlOfWindow(second);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->antialias, 1);
    EXPECT_EQ(record->font, font);
    EXPECT_EQ(record->textColour, RGB(1, 2, 3));
    EXPECT_EQ(record->linePadding, 4);
    EXPECT_EQ(textControlOfWindow(first)->linePadding, 0);

    EXPECT_EQ(SetTextControlExText(ref(first), L"Hello"), 1);
    EXPECT_EQ(TextControlExWidth(ref(first)), piece(L"Hello").cx);
    EXPECT_EQ(SetTextControlExPadding(ref(first), 1, 2, 3, 4), 1);
    // Left 1 plus right 3 gives 4; on the next line top 2 plus bottom 4 gives 6.
    EXPECT_EQ(TextControlExWidth(ref(first)), piece(L"Hello").cx + 4);
    EXPECT_EQ(TextControlExHeight(ref(first)), hi.cy + 6);
    // Width and height are fixed separately: here the width is set and the zero height still fits
    // the text.
    EXPECT_EQ(SetTextControlExDimensions(ref(first), 70, 0), 1);
    EXPECT_EQ(TextControlExWidth(ref(first)), 70);
    EXPECT_EQ(SetTextControlExDimensions(ref(first), 70, 33), 1);
    EXPECT_EQ(TextControlExHeight(ref(first)), 33);
    HFONT large = LoadFontEx(L"Arial", 20, FONT_NOANTIALIAS);
    // Back to fitting in both directions. With the height still fixed at 33, the larger font could
    // not show in it.
    EXPECT_EQ(SetTextControlExDimensions(ref(first), 0, 0), 1);
    EXPECT_EQ(SetTextControlExFont(ref(first), large, 0), 1);
    EXPECT_GT(TextControlExHeight(ref(first)), hi.cy + 6);
    EXPECT_EQ(SetTextControlExStyle(ref(first), TEXTCONTROLEX_CENTRE), 1);
    EXPECT_EQ(GetTextControlExStyle(ref(first)), TEXTCONTROLEX_CENTRE);
    // The control is freed before the font it draws with.
    FreeTextControlEx(ref(first));
    FreeFontEx(large);
}

TEST_F(TextControlTest, UnknownControlsAndBadInputFailWithoutLosingANumber)
{
    // Three kinds of bad reference: a number nobody took, a real window that is not a text
    // control, and zero.
    const INT_PTR unknowns[] = {9999, ref(window->handle()), 0};
    for (INT_PTR unknown : unknowns) {
        EXPECT_EQ(SetTextControlExPadding(unknown, 1, 1, 1, 1), 0);
        EXPECT_EQ(SetTextControlExLinePadding(unknown, 1), 0);
        EXPECT_EQ(SetTextControlExDimensions(unknown, 1, 1), 0);
        EXPECT_EQ(SetTextControlExText(unknown, L"x"), 0);
        EXPECT_EQ(SetTextControlExFont(unknown, font, 0), 0);
        EXPECT_EQ(SetTextControlExColour(unknown, 0, 0), 0);
        EXPECT_EQ(SetTextControlExGradient(unknown, 0), 0);
        EXPECT_EQ(SetTextControlExStyle(unknown, 0), 0);
        EXPECT_EQ(GetTextControlExStyle(unknown), 0);
        // The text getter answers with an empty string, not null, so callers can read the result
        // without a check.
        EXPECT_STREQ(GetTextControlExText(unknown), L"");
        EXPECT_EQ(TextControlExWidth(unknown), 0);
        EXPECT_EQ(TextControlExCalcSize(unknown, L"x", nullptr, nullptr), 0);
        EXPECT_EQ(FreeTextControlEx(unknown), 0);
    }
    // Dimensions belong to a single control; -1 has no default to change here and is refused.
    EXPECT_EQ(SetTextControlExDimensions(-1, 1, 1), 0);

    // No parent: nothing is made and the number stays free.
    EXPECT_EQ(::TextControlEx(77, nullptr, 0, 0, 0, 0, L"x", 0), 0);
    // Taking 77 now shows that the failed call did not use it up. For a number chosen by the
    // caller the result is the window handle, whereas Tavlin_Any gives back a number. A null text
    // is accepted and reads back as empty.
    const INT_PTR made = ::TextControlEx(77, window->handle(), 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(made, 0);
    HWND control = reinterpret_cast<HWND>(made);
    EXPECT_EQ(TextControlExID(77), control);
    EXPECT_EQ(TextControlExID(static_cast<int>(made)), nullptr);  // a window is no number
    EXPECT_STREQ(GetTextControlExText(77), L"");
    // A number in use is refused, and the control that holds it is left as it was.
    EXPECT_EQ(::TextControlEx(77, window->handle(), 0, 0, 0, 0, L"x", 0), 0);
    // A null text and null outputs are allowed for a known control; the result then only says that
    // the control exists.
    EXPECT_EQ(TextControlExCalcSize(77, nullptr, nullptr, nullptr), 1);
    // Freed, the fixed number can be taken again.
    EXPECT_EQ(FreeTextControlEx(77), 1);
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(TextControlExID(77), nullptr);
    EXPECT_NE(::TextControlEx(77, window->handle(), 0, 0, 0, 0, L"x", 0), 0);
}

TEST_F(TextControlTest, AGradientShowsOnlyWithItsStyleAndTheBackColourFills)
{
    // Both ends are the same red, so the sampled pixel has one expected colour wherever it lies
    // along the gradient.
    const INT_PTR red = CreateGradient(GRADIENT_HORIZONTAL, MakeColour(255, 255, 0, 0), MakeColour(255, 255, 0, 0));
    HWND control = make(L"x", 60, 30);
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(SetTextControlExGradient(ref(control), red), 1);
    ASSERT_EQ(RefreshPanelEx(ref(control), nullptr, 0), 1);
    // The gradient is stored but not shown without its style. The point (50, 20) lies right of the
    // narrow "x" in the 60 by 30 control, so no glyph can colour it.
    EXPECT_EQ(pixel(control, 50, 20), background);
    EXPECT_EQ(SetTextControlExStyle(ref(control), TEXTCONTROLEX_GRADIENT), 1);
    // There is no refresh between the style change and this read: the setter itself has to redraw
    // the composite.
    EXPECT_EQ(pixel(control, 50, 20), RGB(255, 0, 0));
    EXPECT_EQ(SetTextControlExStyle(ref(control), 0), 1);
    EXPECT_EQ(pixel(control, 50, 20), background);

    // A default gradient reaches a control made with the style.
    EXPECT_EQ(SetTextControlExGradient(-1, red), 1);
    HWND styled = make(L"x", 60, 30, TEXTCONTROLEX_GRADIENT, 60);
    ASSERT_EQ(RefreshPanelEx(ref(styled), nullptr, 0), 1);
    EXPECT_EQ(pixel(styled, 50, 20), RGB(255, 0, 0));

    EXPECT_EQ(SetTextControlExColour(ref(control), 0, RGB(0, 128, 0)), 1);
    EXPECT_EQ(SetTextControlExStyle(ref(control), TEXTCONTROLEX_BACKCOLOUR), 1);
    EXPECT_EQ(pixel(control, 50, 20), RGB(0, 128, 0));
    FreeGradient(red);
}

TEST_F(TextControlTest, AlignmentPlacesTheTextInTheArea)
{
    const SIZE hg = piece(L"Hg");
    // The reference placement at the top left. Comparing ink with ink cancels the blank margin
    // that the glyphs have inside their measured box.
    const RECT left = ink(make(L"Hg", 100, 60, 0, 10));
    ASSERT_LT(left.left, left.right);
    // Both halves are rounded down separately: for a text 15 wide, 100 / 2 - 15 / 2 is 50 - 7 =
    // 43, while (100 - 15) / 2 would be 42. A change to the centring arithmetic can thus be off by
    // one.
    const struct {
        int style;
        LONG dx, dy;
    } cases[] = {
        {TEXTCONTROLEX_CENTRE, 100 / 2 - hg.cx / 2, 0},
        {TEXTCONTROLEX_RIGHT, 100 - hg.cx, 0},
        {TEXTCONTROLEX_VCENTRE, 0, 60 / 2 - hg.cy / 2},
        {TEXTCONTROLEX_CENTRE | TEXTCONTROLEX_VCENTRE, 100 / 2 - hg.cx / 2, 60 / 2 - hg.cy / 2},
    };
    int y = 80;
    for (const auto& c : cases) {
        const RECT placed = ink(make(L"Hg", 100, 60, c.style, y));
        // Rows 60 high at steps of 70 do not overlap, and the last one ends at 350, inside the
        // window's 400.
        y += 70;
        EXPECT_EQ(placed.left - left.left, c.dx) << c.style;
        EXPECT_EQ(placed.top - left.top, c.dy) << c.style;
    }
}

TEST_F(TextControlTest, VerticalCentringStaysBetweenThePaddings)
{
    ASSERT_EQ(SetTextControlExPadding(-1, 0, 10, 0, 20), 1);
    const SIZE hg = piece(L"Hg");
    const RECT top = ink(make(L"Hg", 100, 60));
    const RECT centred = ink(make(L"Hg", 100, 60, TEXTCONTROLEX_VCENTRE, 80));
    // The paddings leave 60 - 10 - 20 = 30 pixels. Both controls have the same top padding, so it
    // cancels out: a text 15 high moves down by 15 - 7 = 8. Centring over the full 60 would move
    // it by 13.
    EXPECT_EQ(centred.top - top.top, 30 / 2 - hg.cy / 2);
}

TEST_F(TextControlTest, ABottomPaddingAboveTheTextHeightCutsNothing)
{
    // A 2-pixel top padding and no bottom padding show the whole text.
    ASSERT_EQ(SetTextControlExPadding(-1, 0, 2, 0, 0), 1);
    // The reference ink, taken without a bottom padding. Bold text is used in all three controls
    // so that their boxes compare directly.
    const RECT whole = ink(make(L"\\bHg\\b"));
    ASSERT_LT(whole.top, whole.bottom);
    ASSERT_EQ(SetTextControlExPadding(-1, 0, 2, 0, 20), 1);
    // The bottom padding of 20 is meant to exceed the text height; it must add room below and not
    // clip the glyphs or move them.
    const RECT padded = ink(make(L"\\bHg\\b", 0, 0, 0, 80));
    EXPECT_EQ(padded.top, whole.top);
    EXPECT_EQ(padded.bottom, whole.bottom);
    // A top padding as tall as the text still shows it.
    ASSERT_EQ(SetTextControlExPadding(-1, 0, 30, 0, 40), 1);
    const RECT low = ink(make(L"\\bHg\\b", 0, 0, 0, 150));
    // The larger top padding moves the text down, so only the height of the ink is compared, not
    // its position.
    EXPECT_EQ(low.bottom - low.top, whole.bottom - whole.top);
}
