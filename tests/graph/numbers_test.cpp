// The graph's window-free numerics: texts and their parsing back, rounding,
// nice ticks (with the inputs that used to loop forever), the compact cell
// number text and the HSL conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "graph/graph_numbers.h"

using namespace tavlin;

namespace {

TEST(GraphNumbers, FixedAndDefaultTextsAreExactAndLocaleFree)
{
    struct Case {
        double value;
        int decimals;
        const wchar_t* fixed;
    };
    const Case cases[] = {
        {2.5, 1, L"2.5"},          {0.125, 2, L"0.12"},     {0.375, 2, L"0.38"},  {-2, 0, L"-2"},
        {-0.0, 2, L"0.00"},        {1.5, -3, L"2"},         {NAN, 2, L"NaN"},     {INFINITY, 0, L"+Infinity"},
        {-INFINITY, 4, L"-Infinity"}, {0.1 + 0.2, 17, L"0.30000000000000004"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixedText(c.value, c.decimals), c.fixed) << c.value;
    // 309 integer digits and 512 decimals (the clamp) still fit.
    EXPECT_EQ(fixedText(1e308, 0).size(), 309u);
    EXPECT_EQ(fixedText(-1.7976931348623157e308, 600).size(), 1u + 309 + 1 + 512);
    EXPECT_EQ(fixedText(1e-300, 512).substr(0, 4), L"0.00");

    EXPECT_EQ(defaultText(3.0), L"3");
    EXPECT_EQ(defaultText(2.5), L"2.5");
    EXPECT_EQ(defaultText(1e-12), L"0");
    EXPECT_EQ(defaultText(0.1 + 0.2), L"0.3");
    EXPECT_EQ(defaultText(-40), L"-40");
    EXPECT_EQ(decimalCount(0.1 + 0.2), 1);
    EXPECT_EQ(decimalCount(12.0), 0);
    EXPECT_EQ(decimalCount(0.00001), 5);
    EXPECT_EQ(integerText(-13), L"-13");
}

TEST(GraphNumbers, ParsingBackReadsTheLeadingNumber)
{
    EXPECT_EQ(parseNumber(L"0.30000000000000004"), 0.1 + 0.2);
    EXPECT_EQ(parseNumber(L"-2"), -2);
    EXPECT_EQ(parseNumber(L"16"), 16);
    EXPECT_EQ(parseNumber(L"3.5 apples"), 3.5);
    EXPECT_EQ(parseNumber(L"+Infinity"), INFINITY);
    EXPECT_EQ(parseNumber(L"-Infinity"), -INFINITY);
    EXPECT_TRUE(std::isnan(parseNumber(L"NaN")));
    EXPECT_EQ(parseNumber(L""), 0);
    EXPECT_EQ(parseNumber(L"abc"), 0);
    // Every fixed text reads back as the value it was rounded to.
    for (double value : {1e308, -123.456, 5e-324, 0.001, 1e17 + 16})
        EXPECT_EQ(parseNumber(fixedText(value, 0)), std::nearbyint(value)) << value;
    EXPECT_EQ(parseNumber(fixedText(5e-324, 512)), 5e-324);
}

TEST(GraphNumbers, RoundingHalvesToEvenAndSaturates)
{
    EXPECT_EQ(roundToInt(187.5), 188);
    EXPECT_EQ(roundToInt(186.5), 186);
    EXPECT_EQ(roundToInt(-2.5), -2);
    EXPECT_EQ(roundToInt(NAN), 0);
    EXPECT_EQ(roundToInt(1e300), INT_MAX);
    EXPECT_EQ(roundToInt(-1e300), INT_MIN);
    EXPECT_EQ(roundToInt(INFINITY), INT_MAX);
    EXPECT_EQ(roundCoordinate(1e300), 1 << 24);
    EXPECT_EQ(roundCoordinate(-1e10), -(1 << 24));
    EXPECT_EQ(roundCoordinate(NAN), 0);
    EXPECT_EQ(roundCoordinate(1234.5), 1234);
    EXPECT_EQ(truncateToInt(-7.9), -7);
    EXPECT_EQ(truncateToInt(3e9), INT_MAX);
}

TEST(GraphNumbers, NiceNumbers)
{
    EXPECT_EQ(niceNumber(16, false), 20);
    EXPECT_EQ(niceNumber(20, false), 20);
    EXPECT_EQ(niceNumber(20.0 / 9, true), 2);
    EXPECT_EQ(niceNumber(6.67, true), 5);
    EXPECT_EQ(niceNumber(0.0032, false), 0.005);
    EXPECT_EQ(niceNumber(7.5, true), 10);
    EXPECT_EQ(niceNumber(1, false), 1);
    // Values single precision cannot take have no nice number.
    EXPECT_TRUE(std::isnan(niceNumber(0, false)));
    EXPECT_TRUE(std::isnan(niceNumber(-3, true)));
    EXPECT_TRUE(std::isnan(niceNumber(1e-50, false)));
    EXPECT_TRUE(std::isnan(niceNumber(1e300, false)));
    EXPECT_TRUE(std::isnan(niceNumber(NAN, false)));
}

TEST(GraphNumbers, TicksAndLabels)
{
    struct Case {
        double minimum, maximum;
        int wanted;
        int count;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* before;
    };
    const Case cases[] = {
        {0, 16, 10, 9, L"0", L"2", L"-2"},
        {0.001, 0.0042, 5, 5, L"0.001", L"0.002", L"0.000"},
        {-3.7, 12.2, 4, 5, L"-5", L"0", L"-10"},
        {0, 16, 1, 2, L"0", L"20", L"-20"},  // wanted 0 or 1 behave as 2
        {0, 16, 0, 2, L"0", L"20", L"-20"},
        {13, 26, 1, 3, L"0", L"20", L"-20"},
        {0, 100, 8, 11, L"0", L"10", L"-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " wanted " << c.wanted);
        EXPECT_EQ(countAxisTicks(c.minimum, c.maximum, c.wanted), c.count);
        EXPECT_EQ(formatTickLabel(c.minimum, c.maximum, c.wanted, 0), c.first);
        EXPECT_EQ(formatTickLabel(c.minimum, c.maximum, c.wanted, 1), c.second);
        EXPECT_EQ(formatTickLabel(c.minimum, c.maximum, c.wanted, -1), c.before);
    }
    EXPECT_EQ(formatTickLabel(0, 16, 10, 8), L"16");
    EXPECT_EQ(formatTickLabel(0, 16, 10, 9), L"18");
    EXPECT_EQ(tickValue(0.001, 0.0042, 5, 2), 0.003);
}

TEST(GraphNumbers, TickInputsThatCannotBeCountedReturn)
{
    // The step is lost at 1e17 (x + 2 == x): counting stops at once.
    EXPECT_EQ(countAxisTicks(1e17, 1e17 + 16, 10), 1);
    // A span that is infinite in single precision, or zero there, gives no ticks.
    EXPECT_EQ(countAxisTicks(-1e308, 1e308, 10), 0);
    EXPECT_EQ(formatTickLabel(-1e308, 1e308, 10, 3), L"");
    EXPECT_EQ(countAxisTicks(0, 1e-50, 10), 0);
    EXPECT_EQ(countAxisTicks(5, 5, 10), 0);
    EXPECT_EQ(countAxisTicks(NAN, 5, 10), 0);
    // A huge wanted count is capped in ticks, not in time.
    EXPECT_EQ(countAxisTicks(0, 1, 1 << 30), maxAxisTicks);
    // Wanted counts from a length and a spacing.
    EXPECT_EQ(wantedTickCount(1000, 40), 25);
    EXPECT_EQ(wantedTickCount(100, 40), 2);
    EXPECT_EQ(wantedTickCount(100, 0), 2);
    EXPECT_EQ(wantedTickCount(0, 0), 2);
    EXPECT_EQ(wantedTickCount(100, -3), 2);
    EXPECT_EQ(wantedTickCount(1e30, 1), 1 << 30);
}

// Ten pixels a character.
int fakeWidth(const std::wstring& text) { return static_cast<int>(text.size()) * 10; }

TEST(GraphNumbers, AxisNumbersFitTheirWidth)
{
    struct Case {
        double value;
        int width;
        const wchar_t* text;
    };
    const Case cases[] = {
        {3.14159, 41, L"3.14"}, {3.14159, 31, L"3.1"}, {3.14159, 25, L""},  {0.75, 32, L".8"},
        {0.0001, 35, L"0"},     {12.75, 35, L"13"},    {-12.5, 35, L"-13"}, {5.0, 35, L"5"},
        {1234.5, 100, L"1235"} /* one decimal left always compacts */, {NAN, 35, L"NaN"},   {NAN, 20, L""},      {0, 35, L"0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatAxisNumber(c.value, c.width, fakeWidth), c.text) << c.value << " in " << c.width;
}

TEST(GraphNumbers, HslConversions)
{
    HslColour red{255, 0, 0};
    rgbToHsl(red);
    EXPECT_FLOAT_EQ(red.first, 0);
    EXPECT_NEAR(red.second, 255.0 / (2 - 255), 1e-4);
    EXPECT_FLOAT_EQ(red.third, 127.5);
    HslColour back = red;
    hslToRgb(back);
    EXPECT_NEAR(back.first, 255, 1e-3);
    EXPECT_NEAR(back.second, 0, 1e-3);
    EXPECT_NEAR(back.third, 0, 1e-3);

    HslColour darker = red;
    darker.third /= 1.8f;
    hslToRgb(darker);
    EXPECT_NEAR(darker.first, 141.2, 0.1);
    EXPECT_NEAR(darker.second, 0.45, 0.05);
    EXPECT_EQ(packRgb(darker), 0xFF8D0000u);

    HslColour grey{128, 128, 128};
    rgbToHsl(grey);
    EXPECT_EQ(grey.first, 0);
    EXPECT_EQ(grey.second, 0);
    EXPECT_EQ(grey.third, 128);

    // max + min of 2 would divide by zero.
    HslColour dim{2, 0, 0};
    rgbToHsl(dim);
    EXPECT_EQ(dim.second, 0);
    EXPECT_EQ(dim.third, 1);
    // Near black: the saturation comes from delta / (max + min).
    HslColour nearBlack{0.5f, 0.25f, 0};
    rgbToHsl(nearBlack);
    EXPECT_FLOAT_EQ(nearBlack.second, 1);
    EXPECT_FLOAT_EQ(nearBlack.first, 30);

    HslColour blue{0, 0, 200};
    rgbToHsl(blue);
    EXPECT_FLOAT_EQ(blue.first, 240);
    HslColour green{10, 200, 10};
    rgbToHsl(green);
    EXPECT_FLOAT_EQ(green.first, 120);

    // Channels outside 0..255 are clamped before packing, never spilling into neighbours.
    EXPECT_EQ(packRgb(HslColour{300, -5, 128.9f}), 0xFFFF0080u);
    EXPECT_EQ(packRgb(HslColour{NAN, 1, 2}), 0xFF000102u);

    EXPECT_EQ(minOfThree(3, 1, 2), 1);
    EXPECT_EQ(maxOfThree(3, 1, 2), 3);
    EXPECT_EQ(hueToChannel(0, 100, 390), 50);  // one wrap only
    EXPECT_EQ(hueToChannel(0, 100, -30), 0);
    EXPECT_EQ(hueToChannel(0, 100, 210), 50);
}

}  // namespace
