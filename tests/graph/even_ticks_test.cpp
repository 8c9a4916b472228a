// Ticks at even whole-pixel steps (the shared-library program's graph build):
// step sizes, the pan's conversion into tick steps, tick and grid positions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "graph/graph_even_ticks.h"
#include "graph/graph_numbers.h"

using namespace tavlin;

namespace {

constexpr int draftSpacing = 40;

// The X axis's tick step as the container takes it, afresh from the range.
double xTickStep(const EvenSteps& steps, double minimum, double maximum)
{
    return std::fabs(tickValue(minimum, maximum, steps.wanted, 1) - tickValue(minimum, maximum, steps.wanted, 2));
}

TEST(GraphEvenTicks, StepsCountsAndFractions)
{
    struct Case {
        double minimum, maximum, length;
        int count, step;
        float fraction;
    };
    const Case cases[] = {
        {0, 16, 400, 9, 50, 0},      // nx 10: ticks 0, 2, ..., 16
        {0, 16, 406, 9, 50, 0.75f},  // the exact step 50.75
        {0, 16, 60, 2, 60, 0},       // wanted 1 is taken as 2: ticks 0 and 20
        {0, 16, 0, 2, 0, 0},         // no room: not drawable
        {5, 5, 400, 2, 400, 0},      // a range without ticks still has two
    };
    for (const Case& c : cases) {
        const EvenSteps steps = evenSteps(c.minimum, c.maximum, c.length, draftSpacing);
        EXPECT_EQ(steps.count, c.count) << c.length;
        EXPECT_EQ(steps.step, c.step) << c.length;
        EXPECT_FLOAT_EQ(steps.fraction, c.fraction) << c.length;
        EXPECT_EQ(steps.drawable(), c.step >= 1) << c.length;
    }
    // Three ticks (0, 20, 40) on one pixel: the step is below one pixel.
    const EvenSteps crowded = evenSteps(13, 26, 1, 1);
    EXPECT_EQ(crowded.count, 3);
    EXPECT_FALSE(crowded.drawable());

    const DisplayedTicks shown = displayedTicks(0, 16, 400, draftSpacing);
    EXPECT_EQ(shown.first, 0);
    EXPECT_EQ(shown.last, 16);
    const DisplayedTicks two = displayedTicks(13, 26, 60, draftSpacing);  // ticks 0, 20, 40
    EXPECT_EQ(two.first, 0);
    EXPECT_EQ(two.last, 40);
}

TEST(GraphEvenTicks, TickPositionsAndNumbers)
{
    const int x = 60;
    // 0..16 on 400 px, width 2: the marks are centred on x + 50 i.
    const EvenSteps steps = evenSteps(0, 16, 400, draftSpacing);
    std::vector<int> numbered(9, INT_MIN);
    for (const EvenTick& tick : evenAxisTicks(x, 400, 0, steps, 2)) {
        if (tick.place == -1)
            EXPECT_EQ(tick.position, x - 50 - 1);
        else if (tick.place == 9)
            EXPECT_EQ(tick.position, x + 450 - 1);
        else
            EXPECT_EQ(tick.position, x + 50 * tick.place - 1) << tick.place;
        if (tick.numbered)
            numbered.at(tick.place) = tick.position;
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_NE(numbered[i], INT_MIN) << i;
        EXPECT_EQ(formatTickLabel(0, 16, steps.wanted, i), std::to_wstring(2 * i));
    }

    // 406 px: the fifth tick at x + 203 (width 1) or round-away(x + 202) (width 2).
    const EvenSteps wide = evenSteps(0, 16, 406, draftSpacing);
    const auto fifth = [&](int width) {
        for (const EvenTick& tick : evenAxisTicks(x, 406, 0, wide, width))
            if (tick.place == 4)
                return tick.position;
        return INT_MIN;
    };
    EXPECT_EQ(fifth(1), x + 203);
    EXPECT_EQ(fifth(2), x + 202);

    // Panned by 20: the far tick leaves the plot and loses its number; by 60
    // (beyond a step) the origin's tick is not drawn, the one before it is.
    struct Panned {
        int32_t pan;
        int place, position;
        bool present, numbered;
    };
    const Panned cases[] = {
        {20, 0, x + 19, true, true},    {20, -1, x - 31, true, false}, {20, 8, x + 419, true, false},
        {20, 9, x + 469, true, false},  {20, 3, x + 169, true, true},  {60, 0, 0, false, false},
        {60, -1, x + 9, true, false},   {60, 9, x + 399, true, false}, {-20, 0, x - 21, true, false},
        {-20, 8, x + 379, true, true},  {-60, 8, 0, false, false},     {-60, -1, x - 1, true, false},
    };
    for (const Panned& c : cases) {
        const std::vector<EvenTick> ticks = evenAxisTicks(x, 400, c.pan, steps, 2);
        const EvenTick* found = nullptr;
        for (const EvenTick& tick : ticks)
            if (tick.place == c.place)
                found = &tick;
        ASSERT_EQ(found != nullptr, c.present) << c.pan << " " << c.place;
        if (found) {
            EXPECT_EQ(found->position, c.position) << c.pan << " " << c.place;
            EXPECT_EQ(found->numbered, c.numbered) << c.pan << " " << c.place;
        }
    }
}

TEST(GraphEvenTicks, PansConvertIntoWholeTickSteps)
{
    const EvenSteps steps = evenSteps(0, 16, 400, draftSpacing);
    const auto step = [&](double minimum, double maximum) { return xTickStep(steps, minimum, maximum); };
    struct Case {
        int32_t pan;
        int direction;
        int32_t panAfter;
        double minimumAfter, maximumAfter;
    };
    const Case cases[] = {
        {120, 1, 20, -4, 12},  // two steps down, 20 left
        {50, 1, 50, 0, 16},    // exactly one step: kept
        {51, 1, 1, -2, 14},    {-120, 1, -20, 4, 20}, {120, -1, 20, 4, 20},  // Y moves the other way
        {0, 1, 0, 0, 16},
    };
    for (const Case& c : cases) {
        int32_t pan = c.pan;
        double minimum = 0, maximum = 16;
        convertEvenPan(pan, steps, minimum, maximum, c.direction, step);
        EXPECT_EQ(pan, c.panAfter) << c.pan;
        EXPECT_EQ(minimum, c.minimumAfter) << c.pan;
        EXPECT_EQ(maximum, c.maximumAfter) << c.pan;
    }

    // The largest pans convert at once, leaving what the rounds would leave.
    int32_t pan = INT32_MAX;
    double minimum = 0, maximum = 16;
    convertEvenPan(pan, steps, minimum, maximum, 1, step);
    EXPECT_EQ(pan, INT32_MAX % 50);
    EXPECT_EQ(minimum, -2.0 * (INT32_MAX / 50));
    pan = INT32_MIN;
    minimum = 0, maximum = 16;
    convertEvenPan(pan, steps, minimum, maximum, 1, step);
    EXPECT_EQ(pan, -48);  // 2^31 = 42949672 x 50 + 48
    EXPECT_EQ(minimum, 2.0 * 42949672);
}

TEST(GraphEvenTicks, ShiftedPanEqualsRoundByRound)
{
    // Fractions below, at and above a half pixel, with odd and even steps.
    const double lengths[] = {400, 406, 404, 412, 402.4, 433};
    for (double length : lengths) {
        const EvenSteps steps = evenSteps(0, 16, length, draftSpacing);
        const auto step = [](double, double) { return 1.0; };
        for (int32_t start : {5000, -5000, 7777, -7777}) {
            int32_t expected = start;
            double rounds = 0;
            const double exact = steps.exact();
            const double threshold = std::nearbyint(exact);
            while (expected > threshold || expected < -threshold) {
                const double sign = expected > 0 ? 1 : -1;
                expected = int32_t(std::nearbyint(expected - sign * exact));
                rounds += sign;
            }
            int32_t pan = start;
            double minimum = 0, maximum = 16;
            convertEvenPan(pan, steps, minimum, maximum, 1, step);
            EXPECT_EQ(pan, expected) << length << " " << start;
            EXPECT_EQ(minimum, -rounds) << length << " " << start;
        }
    }
}

TEST(GraphEvenTicks, ShrinkingStepsTakeThePanAlong)
{
    struct Case {
        int32_t pan;
        int step, previous;
        int32_t after;
    };
    const Case cases[] = {
        {55, 50, 60, 45}, {-55, 50, 60, -45}, {30, 50, 60, 30}, {-50, 50, 60, -50},
        {55, 50, 40, 55}, {55, 50, 0, 55},    {INT32_MIN, 50, 60, INT32_MIN + 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panAfterShrinkingStep(c.pan, c.step, c.previous), c.after) << c.pan << " " << c.previous;
    // 45 is not beyond the step of 50: the conversion leaves it.
    const EvenSteps steps = evenSteps(0, 16, 400, draftSpacing);
    int32_t pan = panAfterShrinkingStep(55, steps.step, 60);
    double minimum = 0, maximum = 16;
    convertEvenPan(pan, steps, minimum, maximum, -1, [](double, double) { return 2.0; });
    EXPECT_EQ(pan, 45);
    EXPECT_EQ(minimum, 0);
}

TEST(GraphEvenTicks, GridLinesAtEvenSteps)
{
    struct Line {
        int position;
        bool major;
    };
    const auto lines = [](double length, int32_t pan, bool minor, int width) {
        std::vector<Line> out;
        for (const EvenGridLine& line : evenGridLines(length, pan, evenSteps(0, 16, length, draftSpacing), minor,
                                                      width, width))
            out.push_back({line.position, line.major});
        return out;
    };
    const auto expectLines = [](const std::vector<Line>& got, const std::vector<Line>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].position, want[i].position) << what << " line " << i;
            EXPECT_EQ(got[i].major, want[i].major) << what << " line " << i;
        }
    };
    // Two ticks on 60 px: a minor line halfway too.
    expectLines(lines(60, 0, true, 1), {{0, true}, {-30, false}, {30, false}, {60, true}, {90, false}}, "two ticks");
    expectLines(lines(60, 0, false, 1), {{0, true}, {60, true}}, "no minor");
    // Nine ticks on 406 px, panned by 3, width 2: centred at 3 + 50.75 i.
    const std::vector<Line> wide = lines(406, 3, false, 2);
    ASSERT_EQ(wide.size(), 9u);
    EXPECT_EQ(wide[0].position, 2);
    EXPECT_EQ(wide[4].position, roundAwayToInt(3 + 203 - 1));
    EXPECT_EQ(wide[8].position, 3 + 406 - 1);
    const std::vector<Line> minor = lines(400, 0, true, 1);
    ASSERT_EQ(minor.size(), 2u * 8 + 1 + 2);
    EXPECT_EQ(minor[15].position, 325);  // the minor line before the last but one major line
    EXPECT_EQ(minor[16].position, 375);  // and its twin one step later
    EXPECT_EQ(minor[17].position, 400);  // the last major line
    EXPECT_EQ(minor[18].position, 425);  // the one after it
}

}  // namespace
