// Colour text and the colour keywords.
#include <gtest/gtest.h>

#include "skin/skin_internal.h"
#include "tavlin.h"

using namespace tavlin;

namespace {

// Red sits in the lowest byte, as in a COLORREF: gdi(0x15, 0x42, 0x8B) is 0x8B4215.
constexpr int32_t gdi(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }
// Red and blue are the other way round from gdi, with alpha on top: argb(1, 10, 20, 30) is
// 0x010A141E. The shifts are unsigned because an alpha of 128 or more reaches the sign bit.
constexpr int32_t argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<int32_t>((alpha << 24) | (red << 16) | (green << 8) | blue);
}

}  // namespace

TEST(ColourTextTest, EachWrittenFormGivesItsColour)
{
    // Asked of the system at run time, since it depends on the user's settings.
    const int32_t buttonFace = static_cast<int32_t>(GetSysColor(COLOR_BTNFACE));
    struct Case {
        const wchar_t* text;
        int32_t colour;
    };
    // An alpha with a decimal point is a fraction of 255, so 0.5 gives 127.5 and is stored as 128,
    // while 64 is taken as it stands. Zero or a missing alpha becomes 1. Opaque white is
    // 0xFFFFFFFF, which as a signed number is -1, the same value unreadable text gives.
    const Case cases[] = {
        {L"rgb(208,212,221)", gdi(208, 212, 221)},
        {L"RGB(208,212,221)", gdi(208, 212, 221)},
        {L"rgb( 208, 212, 221 );", gdi(208, 212, 221)},
        {L"rgb(256,0,0)", gdi(0, 1, 0)},  // components are not clamped
        {L"rgb(1,2)", gdi(1, 2, 0)},
        {L"rgba(10,20,30,0)", argb(1, 10, 20, 30)},
        {L"rgba(10,20,30,0.5)", argb(128, 10, 20, 30)},
        {L"rgba(10,20,30,1.0)", argb(255, 10, 20, 30)},
        {L"rgba(10,20,30,64)", argb(64, 10, 20, 30)},
        {L"rgba(10,20,30)", argb(1, 10, 20, 30)},
        {L"rgba(255,255,255,255)", -1},  // opaque white is "no colour"
        {L"rgba(255,255,255,1.0)", -1},
        // An alpha far out of range clamps rather than overflowing.
        {L"rgba(1,2,3,99999999999.5)", argb(255, 1, 2, 3)},
        {L"rgba(1,2,3,-99999999999.5)", argb(0, 1, 2, 3)},
        {L"#15428b", gdi(0x15, 0x42, 0x8B)},
        {L"#15428B;", gdi(0x15, 0x42, 0x8B)},
        {L"border #15428b", gdi(0x15, 0x42, 0x8B)},
        {L"#154", -1},
        {L"#15428b0", -1},
        {L"#white", -1},  // a text with "#" is never a name
        {L"white", 0xFFFFFF},
        {L" White;", 0xFFFFFF},
        {L"grey", 0x808080},
        {L"gray;", 0x808080},
        {L"steelblue", gdi(0x46, 0x82, 0xB4)},
        {L"COLOR_BTNFACE;", buttonFace},
        {L"color_btnface", buttonFace},
        {L"COLOR_WINDOWTEXT", static_cast<int32_t>(GetSysColor(COLOR_WINDOWTEXT))},
        {L"getuicolour(UISTYLE_OFFICE2007, menuhotborder, UICOLOURMODE_DEFAULT_BLUE)", 0x0069BDFF},
        {L"getuicolour(#UISTYLE_OFFICE2007, #menuhotborder, #UICOLOURMODE_DEFAULT_BLUE);", 0x0069BDFF},
        {L"getuicolour(uistyle_office2007, menuhotgradientcolor1, uicolourmode_default_blue)", 0x00CCF5FF},
        // An unknown slot word is slot 0: white in the 2007 grey column, stored as a GDI colour.
        {L"getuicolour(UISTYLE_OFFICE2007, 12, UICOLOURMODE_DEFAULT_GREY)", 0x00FFFFFF},
        {L"getuicolour(UISTYLE_OTHER, menuhotborder, UICOLOURMODE_DEFAULT_BLUE)", 0},
        {L"rgb(208,212,221", -1},
        {L"rgb)208,212,221(", -1},
        {L"", -1},
        {L"notacolour", -1},
    };
    for (const Case& row : cases)
        EXPECT_EQ(parseColourText(row.text), row.colour) << testing::PrintToString(std::wstring(row.text));
}

TEST(ColourTextTest, KeywordMapHoldsTheNamedColours)
{
    const auto& keywords = colourNameMap();
    EXPECT_EQ(keywords.size(), 147u);
    int grayNames = 0;
    // Each name with "gray" in it must have a twin spelled "grey" with the same value, as
    // darkslategray has darkslategrey.
    for (const auto& [name, value] : keywords) {
        const size_t gray = name.find(L"gray");
        if (gray == std::wstring::npos)
            continue;
        ++grayNames;
        std::wstring grey = name;
        grey.replace(gray, 4, L"grey");
        // Stops the test when the twin is missing, because at() on the next line would throw.
        ASSERT_EQ(keywords.count(grey), 1u) << testing::PrintToString(grey);
        EXPECT_EQ(keywords.at(grey), value);
    }
    // Without this count the loop would also pass on a map with no gray names at all.
    EXPECT_EQ(grayNames, 7);
    EXPECT_EQ(keywords.at(L"mediumpurple"), 0x9370D8u);
    EXPECT_EQ(keywords.at(L"palevioletred"), 0xD87093u);
    // The map holds red in the high byte, unlike the result of parseColourText, where red is
    // lowest; the two differ in byte order for the same name.
    EXPECT_EQ(keywords.at(L"aliceblue"), 0xF0F8FFu);
    EXPECT_EQ(keywords.at(L"yellowgreen"), 0x9ACD32u);
    EXPECT_EQ(keywords.at(L"fuchsia"), keywords.at(L"magenta"));
    // Neither of these two words is a key.
    EXPECT_EQ(keywords.count(L"rebeccapurple"), 0u);
    EXPECT_EQ(keywords.count(L"transparent"), 0u);
}
