// The markup engine on a memory DC, against DrawText of the pieces in the
// same pinned font: widths, heights, collected texts, links, colours, and
// malformed texts that must neither crash nor leak.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "core/core_internal.h"
#include "panel_fixture.h"

#include <random>

using namespace tavlin;
using test::TrackedTest;

namespace {

// A white 32-bit DIB in a memory DC, with a pinned font.
class MarkupTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        dc = CreateCompatibleDC(nullptr);
        // A new memory DC holds only a one-pixel monochrome bitmap, so a real one must be selected
        // before colours can be drawn and read back.
        bitmap = test::makeBitmap(width, height, [](int, int) { return 0xFFFFFFFFu; });
        previousBitmap = SelectObject(dc, bitmap);
        font = LoadFontEx(L"Arial", 10, FONT_NOANTIALIAS);
        // This reads the attributes of `font`, so it has to follow the load.
        bold = derived(FW_BOLD);
        // The padding is a global that outlives a test; clearing it here keeps a value set
        // elsewhere out of the height checks.
        markupLinePadding = 0;
    }
    void TearDown() override
    {
        // A bitmap must not be deleted while it is selected in a DC, so the old one goes back
        // first.
        SelectObject(dc, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DeleteObject(bold);
        FreeFontEx(font);
        TrackedTest::TearDown();
    }

    // Copies the pinned font's attributes and changes only the weight, so face and height requests
    // stay equal to the base font's. The caller owns the result and deletes it.
    HFONT derived(LONG weight) const
    {
        LOGFONTW logFont{};
        GetObjectW(font, sizeof logFont, &logFont);
        logFont.lfWeight = weight;
        return CreateFontIndirectW(&logFont);
    }

    // DrawText's size of a plain piece.
    SIZE piece(const wchar_t* text, HFONT in, UINT extra = 0) const
    {
        // DT_CALCRECT draws nothing and only extends the box. As the box starts at (0, 0), its
        // right and bottom are the width and height. The DC's font is put back so that measuring
        // leaves no trace.
        HGDIOBJ previous = SelectObject(dc, in);
        RECT box{};
        DrawTextW(dc, text, -1, &box, DT_CALCRECT | DT_EXPANDTABS | extra);
        SelectObject(dc, previous);
        return {box.right, box.bottom};
    }

    // The rectangle is taken by value, so the engine writes into a copy and the caller's start
    // values survive. Without codes the result keeps the start corner; with codes it is a size
    // from (0, 0).
    RECT measure(const wchar_t* text, RECT start = {}) const
    {
        drawMarkupText(dc, text, &start, font, MARKUP_MEASURE, nullptr);
        return start;
    }

    std::wstring collect(const wchar_t* text, uint32_t flags = MARKUP_MEASURE) const
    {
        RECT box{0, 0, width, height};
        return drawMarkupText(dc, text, &box, font, flags | MARKUP_COLLECT, nullptr);
    }

    // GetPixel returns a COLORREF, so results compare directly with RGB(). Outside the bitmap it
    // returns CLR_INVALID, which the mask turns into white.
    uint32_t pixel(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }

    static constexpr int width = 400, height = 60;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HFONT font = nullptr, bold = nullptr;
};

// A window carrying a text control record, for the link list.
struct LinkHolder {
    test::TestWindow window{50, 50, WS_POPUP};
    tavlin::TextControlEx record;
    // The window property holds the address of `record`, which is how a draw given only the window
    // handle reaches the link list. The destructor body runs before the members are destroyed, so
    // the property goes while the window still exists.
    LinkHolder() { SetPropW(window.handle(), MAKEINTATOM(atomOf(PropertyAtom::TextControl)), &record); }
    ~LinkHolder() { RemovePropW(window.handle(), MAKEINTATOM(atomOf(PropertyAtom::TextControl))); }
};

}  // namespace

TEST_F(MarkupTest, StyleCodesMeasureAsTheirPiecesInEitherCase)
{
    // The expected width is the sum of separately measured pieces: a and c in the base font, b in
    // bold.
    const LONG expected = piece(L"a", font).cx + piece(L"b", bold).cx + piece(L"c", font).cx;
    EXPECT_EQ(measure(L"a\\bb\\bc").right, expected);
    EXPECT_EQ(measure(L"a\\Bb\\Bc").right, expected);
    EXPECT_EQ(collect(L"a\\bb\\bc"), L"abc");
    // Reset undoes every toggle: c is in the base font again.
    EXPECT_EQ(measure(L"a\\b\\ib\\nc").right, measure(L"a\\bb\\bc").right - piece(L"b", bold).cx +
                                                   measure(L"\\b\\ib").right);
}

// Spaces next to a code count as drawn; only the text after the last code
// loses its leading and trailing spaces ("\bBold\b plain" joins up).
TEST_F(MarkupTest, SpacesBesideCodesCountExceptAroundTheLastSegment)
{
    const LONG space = piece(L" ", font).cx;
    // If a space had no width, the comparisons below would pass whether or not spaces were
    // counted.
    ASSERT_GT(space, 0);
    EXPECT_EQ(measure(L"a \\bb\\bc").right, piece(L"a ", font).cx + piece(L"b", bold).cx + piece(L"c", font).cx);
    EXPECT_EQ(measure(L"a\\b b \\bc").right, piece(L"a", font).cx + piece(L" b ", bold).cx + piece(L"c", font).cx);
    EXPECT_GT(piece(L" b ", bold).cx, piece(L"b", bold).cx);
    // The segment "Bold " keeps its trailing space, while the last segment " plain " is trimmed to
    // "plain", so exactly one space remains between the words.
    EXPECT_EQ(collect(L"\\bBold \\b plain "), L"Bold plain");
    EXPECT_EQ(measure(L"a\\bb\\b c").right, measure(L"a\\bb\\bc").right);
}

TEST_F(MarkupTest, EscapesUnknownCodesAndATrailingBackslash)
{
    // A doubled backslash collects as one, an unknown code loses only its backslash, and a lone
    // backslash at the end disappears. Collected text keeps "&&" as written, although it measures
    // as one ampersand.
    const struct {
        const wchar_t* text;
        const wchar_t* collected;
    } cases[] = {
        {L"x\\\\y", L"x\\y"},   {L"x\\qy", L"xqy"},   {L"ab\\", L"ab"},     {L"\\\\\\\\", L"\\\\"},
        {L"a\\Qb", L"aQb"},     {L"a \\b b ", L"a b"}, {L"a&&b\\b", L"a&&b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(collect(c.text), c.collected) << testing::PrintToString(std::wstring(c.text));
    // No DT_NOPREFIX: "&&" is one ampersand, measured as such.
    EXPECT_EQ(measure(L"a&&b\\bc").right, piece(L"a&b", font, DT_NOPREFIX).cx + piece(L"c", bold).cx);
    EXPECT_EQ(measure(L"x\\\\y").right, piece(L"x\\y", font).cx);
}

TEST_F(MarkupTest, LineBreaksAddTheLinePaddingOnlyWhenTheTextHasOne)
{
    const LONG lineHeight = piece(L"one", font).cy;
    markupLinePadding = 3;
    const RECT broken = measure(L"one\\|two");
    // One break adds one padding of 3 between two line heights, with none after the last line. The
    // width is that of the wider line, not the sum.
    EXPECT_EQ(broken.bottom, lineHeight + 3 + piece(L"two", font).cy);
    EXPECT_EQ(broken.right, std::max(piece(L"one", font).cx, piece(L"two", font).cx));
    EXPECT_EQ(measure(L"one\\btwo").bottom, lineHeight);
    markupLinePadding = 0;
    EXPECT_EQ(measure(L"one\\|two").bottom, 2 * lineHeight);
}

TEST_F(MarkupTest, MeasureGivesTheSizeOnTheMarkupPathAndKeepsTheCornerOnThePlainPath)
{
    // The start rectangle is only 5 by 5, less than the text needs, and shows that measuring does
    // not treat it as a limit.
    const RECT markup = measure(L"ab\\bc", {10, 20, 15, 25});
    EXPECT_EQ(markup.left, 0);
    EXPECT_EQ(markup.top, 0);
    EXPECT_EQ(markup.right, piece(L"ab", font).cx + piece(L"c", bold).cx);
    const RECT plain = measure(L"abc", {10, 20, 15, 25});
    EXPECT_EQ(plain.left, 10);
    EXPECT_EQ(plain.top, 20);
    EXPECT_EQ(plain.right, 10 + piece(L"abc", font).cx);
    EXPECT_EQ(plain.bottom, 20 + piece(L"abc", font).cy);
    // Plain measuring breaks lines at line feeds.
    EXPECT_EQ(measure(L"a\nb").bottom, 2 * piece(L"a", font).cy);
    // A plain request takes codes as text.
    RECT asText{};
    drawMarkupText(dc, L"a\\bb", &asText, font, MARKUP_MEASURE | MARKUP_PLAIN, nullptr);
    EXPECT_EQ(asText.right, piece(L"a\\bb", font).cx);
}

TEST_F(MarkupTest, LinksRegisterTheirNumberAndTheRectangleOfTheirText)
{
    LinkHolder holder;
    RECT area{5, 6, 300, 50};
    drawMarkupText(dc, L"go \\l7click\\l", &area, font, MARKUP_LINKS | MARKUP_MEASURE, holder.window.handle());
    // The size is asserted, not just expected, because links[0] is read next and does not exist in
    // an empty list.
    ASSERT_EQ(holder.record.links.size(), 1u);
    const MarkupLink& link = holder.record.links[0];
    const SIZE click = piece(L"click", font);
    EXPECT_EQ(link.number, 7);
    // The digits straight after the code form the number and take no width, so the link starts at
    // the area's left edge, 5, plus the width of "go ".
    EXPECT_EQ(link.left, 5 + piece(L"go ", font).cx);
    EXPECT_EQ(link.top, 6);
    EXPECT_EQ(link.right - link.left, click.cx);
    EXPECT_EQ(link.bottom - link.top, click.cy);

    // Upper-case style codes leave the link as wide as its letters.
    area = {0, 0, 300, 50};
    drawMarkupText(dc, L"\\l1\\Bgo\\B\\l", &area, font, MARKUP_LINKS, holder.window.handle());
    // Still one link after a second draw on the same record: a draw replaces the list and does not
    // append to it. References taken from the earlier list must not be used after this.
    ASSERT_EQ(holder.record.links.size(), 1u);
    EXPECT_EQ(holder.record.links[0].right - holder.record.links[0].left, measure(L"\\b\\bgo").right);

    // Digits wrap as an unsigned number; a link end alone is link 0 at (0, 0).
    const struct {
        const wchar_t* text;
        // Worked values: 99999999999 - 23 * 4294967296 = 1215752191, and 3000000000, above the
        // signed maximum, reads as 3000000000 - 4294967296 = -1294967296.
        int32_t number;
    } numbers[] = {{L"\\l99999999999x\\l", 1215752191}, {L"\\l3000000000x\\l", -1294967296}, {L"ab\\l", 0},
                   {L"\\L12x\\L", 12}};
    for (const auto& c : numbers) {
        // Measuring overwrites the rectangle, so it is set again before every call.
        area = {3, 4, 300, 50};
        drawMarkupText(dc, c.text, &area, font, MARKUP_LINKS | MARKUP_MEASURE, holder.window.handle());
        ASSERT_EQ(holder.record.links.size(), 1u) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(holder.record.links[0].number, c.number);
    }
    // This looks at the link from the last table entry, whose text starts at the area's left edge
    // of 3. The unmatched link end below ignores that corner.
    EXPECT_EQ(holder.record.links[0].left, 3);
    area = {3, 4, 300, 50};
    drawMarkupText(dc, L"ab\\l", &area, font, MARKUP_LINKS | MARKUP_MEASURE, holder.window.handle());
    EXPECT_EQ(holder.record.links[0].left, 0);
    EXPECT_EQ(holder.record.links[0].top, 0);

    // A window without a record: nothing is measured, the rectangle stays.
    test::TestWindow stranger(20, 20, WS_POPUP);
    area = {1, 2, 3, 4};
    EXPECT_EQ(drawMarkupText(dc, L"a\\bb", &area, font, MARKUP_LINKS | MARKUP_MEASURE | MARKUP_COLLECT,
                             stranger.handle()),
              L"");
    EXPECT_EQ(area.right, 3);
}

TEST_F(MarkupTest, AOneCharacterSegmentPastTheRightEdgeBecomesAnEllipsis)
{
    const LONG ab = piece(L"ab", font).cx;
    // The area ends two pixels after "ab", too little for the "c", which is a segment of its own
    // because of the code before it.
    RECT area{0, 0, ab + 2, height};
    EXPECT_EQ(drawMarkupText(dc, L"ab\\bc", &area, font, MARKUP_TOP | DT_END_ELLIPSIS | MARKUP_COLLECT, nullptr),
              L"ab...");
    // Measuring leaves the segment alone.
    EXPECT_EQ(drawMarkupText(dc, L"ab\\bc", &area, font, MARKUP_MEASURE | DT_END_ELLIPSIS | MARKUP_COLLECT, nullptr),
              L"abc");
}

TEST_F(MarkupTest, ColourCodesSetExactColoursUntilTheReset)
{
    // Each pass repaints the bitmap white, so pixels of the previous pass cannot be counted, and
    // sets blue as the entry colour that the reset must bring back.
    auto draw = [&](uint32_t flags) {
        RECT fill{0, 0, width, height};
        FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, RGB(0, 0, 255));
        RECT area{0, 0, width, height};
        return drawMarkupText(dc, L"\\cFF0000red\\n plain", &area, font, flags | MARKUP_TOP | MARKUP_COLLECT, nullptr);
    };
    // Counts pixels of a colour in columns [from, to).
    auto count = [&](uint32_t colour, int from, int to) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = from; x < to; ++x)
                n += pixel(x, y) == colour;
        return n;
    };
    // The last segment loses its leading space, so "plain" begins right after "red". This width is
    // therefore the border between the two colours.
    const int redWidth = piece(L"red", font).cx;
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    EXPECT_EQ(draw(0), L"redplain");
    EXPECT_GT(count(red, 0, redWidth), 0);
    EXPECT_EQ(count(blue, 0, redWidth), 0);
    EXPECT_EQ(count(red, redWidth, width), 0);
    EXPECT_GT(count(blue, redWidth, width), 0);
    // The reset leaves the entry colour selected.
    EXPECT_EQ(GetTextColor(dc), blue);
    // The colour code is still consumed but has no effect, so the columns of "red" come out in the
    // entry colour.
    draw(MARKUP_NOCOLOUR);
    EXPECT_EQ(count(red, 0, width), 0);
    EXPECT_GT(count(blue, 0, redWidth), 0);
}

TEST_F(MarkupTest, ColourCodesReadOnlyWhatTheTextHolds)
{
    // A start colour with no zero part shows that missing digits set green and blue to 0 and do
    // not leave them as they were.
    SetTextColor(dc, RGB(9, 9, 9));
    EXPECT_EQ(collect(L"ab\\c1"), L"ab");
    EXPECT_EQ(GetTextColor(dc), RGB(1, 0, 0));
    // A backslash among the six characters: the next segment starts after them.
    EXPECT_EQ(collect(L"a\\c12\\bxxyz"), L"ayz");
    // The six characters are 1, 2, backslash, b, x, x. Only the first pair gives a value, 0x12,
    // and the backslash inside them starts no code, so the text goes on with "yz".
    EXPECT_EQ(GetTextColor(dc), RGB(0x12, 0, 0));
    EXPECT_EQ(collect(L"a\\cG0A0F0b"), L"ab");
    // Pairs are read one by one: "G0" is not hexadecimal and gives 0, while "A0" and "F0" still
    // count. The b after the sixth character is text, though it is also a hexadecimal digit.
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0xA0, 0xF0));
}

TEST_F(MarkupTest, MalformedTextsNeitherCrashNorLeakAndRestoreTheFont)
{
    LinkHolder holder;
    std::vector<std::wstring> texts = {L"\\c1", L"\\c12\\bxx", L"\\l", L"\\", L"\\l99999999999x\\l",
                                       L"\\l3000000000x\\l", L"\\b\\b\\b", L"\\l1\\l2\\l\\|\\|", L"\\c",
                                       L"\\|\\l5\\c\\\\\\"};
    // The fixed seed makes the same texts on every run, so a failure can be repeated.
    std::mt19937 random(14);
    // Three backslashes make codes frequent among the random characters. The array also holds the
    // terminating null, which the - 1 below excludes, since it would cut a text short.
    const wchar_t alphabet[] = L"\\\\\\bBuUsSiInNcClL|0123456789aF &\t";
    for (int i = 0; i < 200; ++i) {
        std::wstring text;
        // Lengths run from 0 to 23, so empty texts can occur too.
        for (int n = random() % 24; n > 0; --n)
            text += alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
        texts.push_back(text);
    }
    HGDIOBJ fontBefore = GetCurrentObject(dc, OBJ_FONT);
    auto run = [&] {
        for (const std::wstring& text : texts) {
            // The four sets take different paths: measuring with collection, drawing with an
            // ellipsis, link registration, and plain drawing. The area is just 38 pixels wide, so
            // that longer texts run past its edge.
            for (uint32_t flags : {MARKUP_MEASURE | MARKUP_COLLECT, MARKUP_TOP | DT_END_ELLIPSIS | MARKUP_COLLECT,
                                   MARKUP_LINKS | MARKUP_MEASURE, 0u}) {
                RECT area{2, 2, 40, 30};
                drawMarkupText(dc, text.c_str(), &area, font, flags, holder.window.handle());
                // A failed ASSERT returns from the lambda only, so the rest of the test still
                // runs.
                ASSERT_EQ(GetCurrentObject(dc, OBJ_FONT), fontBefore) << testing::PrintToString(text);
            }
        }
    };
    // The first run comes before the count, so objects created once and kept are not taken for
    // leaks. Objects lost on each of the five later runs would raise the count.
    run();
    const size_t before = test::liveGdiObjects();
    for (int round = 0; round < 5; ++round)
        run();
    EXPECT_EQ(test::liveGdiObjects(), before);
    RECT area{};
    EXPECT_EQ(drawMarkupText(dc, nullptr, &area, font, MARKUP_MEASURE | MARKUP_COLLECT, nullptr), L"");
}

// A style toggled on and off again gives back the caller's font at every size,
// also where the face is a substitute whose average width rebuilds narrower.
TEST_F(MarkupTest, AStyleToggledBackMeasuresInTheCallersFont)
{
    for (int points : {8, 10, 12, 14, 16}) {
        HFONT sized = LoadFontEx(L"Arial", points, FONT_NOANTIALIAS);
        const wchar_t* text = L"abcdefghij klmnop";
        // The reference width comes straight from DrawText in the same font. The previous font is
        // selected again before the engine runs, so `sized` is not left in the DC when it is
        // freed.
        HGDIOBJ previous = SelectObject(dc, sized);
        RECT plain{};
        DrawTextW(dc, text, -1, &plain, DT_CALCRECT | DT_EXPANDTABS);
        SelectObject(dc, previous);
        RECT toggled{};
        // The text has no outer spaces, so trimming the last segment removes nothing and the two
        // widths can be compared exactly.
        drawMarkupText(dc, L"\\b\\babcdefghij klmnop", &toggled, sized, MARKUP_MEASURE, nullptr);
        EXPECT_EQ(toggled.right, plain.right) << points << " pt";
        FreeFontEx(sized);
    }
}
