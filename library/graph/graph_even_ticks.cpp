// Ticks at even whole-pixel steps. Positions are summed in single precision,
// as the axis numbers and the grid must land on the same pixels; pans are
// whole pixels, so their arithmetic is exact in double precision.
#include "graph_even_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "graph_numbers.h"

namespace tavlin {

namespace {

constexpr int roundsBeforeShift = 64;

int32_t saturatedPan(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Nearest with halves to even; whole pixels stay within int32.
int32_t panRoundEven(double value) { return saturatedPan(std::nearbyint(value)); }

}  // namespace

EvenSteps evenSteps(double minimum, double maximum, double length, int spacing)
{
    EvenSteps steps;
    steps.wanted = wantedTickCount(length, spacing);
    const int count = countAxisTicks(minimum, maximum, steps.wanted);
    steps.count = count <= 1 ? 2 : count;
    const float quotient = float(length) / float(steps.count - 1);
    const float whole = std::floor(quotient);
    steps.step = std::isfinite(whole) ? floorToInt(whole) : 0;
    steps.fraction = std::isfinite(whole) ? quotient - whole : 0;
    return steps;
}

DisplayedTicks displayedTicks(double minimum, double maximum, double length, int spacing)
{
    const int wanted = wantedTickCount(length, spacing);
    const int count = countAxisTicks(minimum, maximum, wanted);
    return {tickValue(minimum, maximum, wanted, 0), tickValue(minimum, maximum, wanted, count > 1 ? count - 1 : count)};
}

int32_t panAfterShrinkingStep(int32_t pan, int step, int previousStep)
{
    if (step >= previousStep)
        return pan;
    const double shrink = std::fabs(double(step) - double(previousStep));
    if (pan > step)
        return panRoundEven(double(pan) - shrink);
    if (pan < -step)
        return panRoundEven(double(pan) + shrink);
    return pan;
}

void convertEvenPan(int32_t& pan, const EvenSteps& steps, double& minimum, double& maximum, int direction,
                    const std::function<double(double minimum, double maximum)>& tickStep)
{
    const double exact = steps.exact();
    const int32_t threshold = panRoundEven(exact);
    if (threshold < 1)
        return;
    const double sign = pan > threshold ? 1 : pan < -threshold ? -1 : 0;
    if (sign == 0)
        return;
    const auto beyond = [&] { return sign > 0 ? pan > threshold : pan < -threshold; };
    for (int round = 0; round < roundsBeforeShift && beyond(); ++round) {
        const double d = tickStep(minimum, maximum);
        minimum -= direction * sign * d;
        maximum -= direction * sign * d;
        pan = panRoundEven(double(pan) - sign * exact);
    }
    if (!beyond())
        return;
    // After the first round each one moves the pan by exactly the threshold
    // (a half-pixel fraction leaves it even): k rounds at once.
    const double magnitude = std::fabs(double(pan));
    const double rounds = std::ceil(magnitude / threshold) - 1;
    const double d = tickStep(minimum, maximum);
    minimum -= direction * sign * d * rounds;
    maximum -= direction * sign * d * rounds;
    pan = saturatedPan(sign * (magnitude - rounds * threshold));
}

int evenLineStart(float centre, int width)
{
    if (width < 2)
        return floorToInt(centre);
    return roundAwayToInt(centre - float(width) / 2);
}

std::vector<EvenTick> evenAxisTicks(int origin, double length, int32_t pan, const EvenSteps& steps, int tickWidth)
{
    std::vector<EvenTick> ticks;
    const float x = float(origin), w = float(length), p = float(pan), s = float(steps.step), f = steps.fraction;
    const float half = float(tickWidth) / 2;
    const int h = roundAwayToInt(half);
    const int last = steps.count - 1;
    // The origin's tick, numbered while its centre lies on the plot.
    const int first = floorToInt(x + p + f - half);
    if (pan <= steps.step)
        ticks.push_back({first, 0, double(first) + h >= origin});
    // The one before it comes in while the content moves away from the origin.
    const int before = pan >= -steps.step ? roundAwayToInt(x + p + f - s - half) : roundAwayToInt(x - half);
    ticks.push_back({before, -1, false});
    const int far = floorToInt(x + w + p + f - half);
    if (pan >= -steps.step)
        ticks.push_back({far, last, double(far) + h <= double(origin) + length});
    const int after = pan <= steps.step ? roundAwayToInt(x + w + p + f + s - half) : roundAwayToInt(x + w - half);
    ticks.push_back({after, steps.count, false});
    for (int i = 1; i <= last - 1; ++i) {
        const float at = x + float(i) * s + float(i) * f;
        const int start = tickWidth < 2 ? floorToInt(at) : roundAwayToInt(at - half);
        ticks.push_back({int(std::clamp<int64_t>(int64_t(start) + pan, INT32_MIN, INT32_MAX)), i, true});
    }
    return ticks;
}

std::vector<EvenGridLine> evenGridLines(double length, int32_t pan, const EvenSteps& steps, bool minorShown,
                                        int majorWidth, int minorWidth)
{
    std::vector<EvenGridLine> lines;
    const float p = float(pan), s = float(steps.step), f = steps.fraction, halfStep = s / 2;
    const int last = steps.count - 1;
    int minorBeforeLast = 0;
    for (int i = 0; i <= last - 1; ++i) {
        const float at = p + float(i) * s + float(i) * f;
        lines.push_back({evenLineStart(at, majorWidth), true});
        if (minorShown) {
            const int minor = evenLineStart(at - halfStep, minorWidth);
            lines.push_back({minor, false});
            minorBeforeLast = minor;
        }
    }
    // Halfway between the last but one and the last major line; with only
    // two ticks too, so every step of the grid has its minor line.
    if (minorShown)
        lines.push_back({int(std::clamp<int64_t>(int64_t(minorBeforeLast) + steps.step, INT32_MIN, INT32_MAX)), false});
    lines.push_back({evenLineStart(p + float(length), majorWidth), true});
    if (minorShown)
        lines.push_back({evenLineStart(p + float(length) + (s + f) - halfStep, minorWidth), false});
    return lines;
}

}  // namespace tavlin
