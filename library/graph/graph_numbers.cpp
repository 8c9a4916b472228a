// Number texts, rounding, axis ticks and colour conversions of the graph.
// Tick positions are parsed back from their texts, so the texts are exact
// and locale-free (std::to_chars, std::from_chars).
#include "graph_numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace tavlin {

namespace {

// Room for 309 integer digits, a sign, the point and 512 decimals.
constexpr int maxDecimals = 512;
// The parts come to 823 characters, so a finite double always fits once its decimals are clamped
// to maxDecimals.
constexpr size_t textRoom = 1024;

std::wstring widen(const char* begin, const char* end) { return std::wstring(begin, end); }

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. NaN is caught first, since it would fail both comparisons and reach the cast.
template <typename Integer>
Integer saturate(double value, double low, double high)
{
    if (std::isnan(value))
        return 0;
    if (value <= low)
        return static_cast<Integer>(low);
    if (value >= high)
        return static_cast<Integer>(high);
    return static_cast<Integer>(value);
}

// The decimals of a tick text: as many as the step's power of ten needs.
int tickDecimals(double step)
{
    // The position of the step's first digit decides: step 0.05 has logarithm -1.30, floored to
    // -2, so 2 decimals; step 20 floors to 1, which becomes 0 decimals.
    const float exponent = std::floor(std::log10(static_cast<float>(step)));
    const int decimals = -static_cast<int>(exponent);
    return decimals > 0 ? decimals : 0;
}

}  // namespace

// ---- Texts --------------------------------------------------------------------------------

std::wstring fixedText(double value, int decimals)
{
    if (std::isnan(value))
        return L"NaN";
    if (std::isinf(value))
        return value > 0 ? L"+Infinity" : L"-Infinity";
    if (value == 0)
        value = 0;  // a negative zero prints as zero
    decimals = std::clamp(decimals, 0, maxDecimals);
    std::array<char, textRoom> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                      decimals);
    return widen(buffer.data(), result.ptr);
}

// The point is looked for first so that "NaN" and the infinities pass unchanged. 0.5 goes from
// "0.5000000000" to "0.5"; 3 goes through "3." to "3"; a magnitude under half of the tenth decimal
// loses all its digits.
std::wstring defaultText(double value)
{
    std::wstring text = fixedText(value, 10);
    if (text.find(L'.') != std::wstring::npos && text.back() == L'0') {
        text.erase(text.find_last_not_of(L'0') + 1);
        if (text.back() == L'.')
            text.pop_back();
    }
    return text;
}

std::wstring integerText(int value) { return std::to_wstring(value); }

// Reads the longest number at the start, so "12 px" gives 12. The infinity and NaN texts of
// fixedText read back as those values, because from_chars knows these words.
double parseNumber(const std::wstring& text)
{
    // Narrow the leading run of number characters; anything else ends it.
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 0x7F)
            break;
        narrow.push_back(static_cast<char>(c));
        if (narrow.size() > textRoom)
            break;
    }
    // c_str ends the characters with a null, which the strtod call below relies on; from_chars
    // works from the two pointers instead.
    const char* begin = narrow.c_str();
    const char* end = begin + narrow.size();
    bool negative = false;
    // The sign is taken off by hand because from_chars rejects a leading plus, which "+Infinity"
    // has.
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // One sign only: from_chars would take a second minus, reading "--5" as 5.
    if (begin != end && (*begin == '+' || *begin == '-'))
        return 0;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc::invalid_argument)
        return 0;
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; the text still names a number.
        value = std::strtod(begin, nullptr);
    }
    return negative ? -value : value;
}

// 2.50 becomes "2.5", 3 characters with the point at index 1, so 1. The result is at most 10, and
// 0 for whole numbers, infinities and NaN.
int decimalCount(double value)
{
    const std::wstring text = defaultText(value);
    const size_t point = text.find(L'.');
    return point == std::wstring::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// ---- Rounding -----------------------------------------------------------------------------

int roundToInt(double value) { return saturate<int>(std::nearbyint(value), INT_MIN, INT_MAX); }

// Halves go to even here too: 2.5 gives 2 and 3.5 gives 4.
int roundCoordinate(double value)
{
    return saturate<int>(std::nearbyint(value), -coordinateLimit, coordinateLimit);
}

int truncateToInt(double value) { return saturate<int>(std::trunc(value), INT_MIN, INT_MAX); }

// Differs from roundToInt at halves: 2.5 gives 3 here and 2 there.
int roundAwayToInt(double value) { return saturate<int>(std::round(value), INT_MIN, INT_MAX); }

// Differs from truncateToInt below zero: -0.5 gives -1 here and 0 there.
int floorToInt(double value) { return saturate<int>(std::floor(value), INT_MIN, INT_MAX); }

int ceilToInt(double value) { return saturate<int>(std::ceil(value), INT_MIN, INT_MAX); }

// ---- Axis ticks ---------------------------------------------------------------------------

double niceNumber(double x, bool round)
{
    // The negated comparison also catches NaN and negative values. A double too small for single
    // precision turns into zero and is refused with them.
    const float single = static_cast<float>(x);
    if (!(single > 0) || std::isinf(single))
        return NAN;
    const float logarithm = std::floor(std::log10(single));
    if (!std::isfinite(logarithm))
        return NAN;
    const int exponent = static_cast<int>(logarithm);
    const double power = std::pow(10.0, exponent);
    // Scales x to roughly 1 to 10 so that one table serves each magnitude. Rounding, 22.5 has
    // fraction 2.25 and gives 20; without rounding the choice goes upwards, so 87 has fraction 8.7
    // and gives 100.
    const double fraction = x / power;
    double nice;
    if (round)
        nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    else
        nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

// For 3 to 90 with 6 wanted, the span 87 becomes 100, the step is 100 / 5 = 20, and the ticks run
// from 0 to 100. The wanted count is a goal: 0 to 100 with 4 wanted gives step 50 and three ticks.
// An empty or reversed range has no nice span and stays invalid.
AxisStep axisStep(double minimum, double maximum, int wanted)
{
    AxisStep result;
    // A count of 1 would divide the span by zero below.
    if (wanted < 2)
        wanted = 2;
    const double span = niceNumber(maximum - minimum, false);
    if (std::isnan(span))
        return result;
    const double step = niceNumber(span / (static_cast<double>(wanted) - 1), true);
    if (std::isnan(step) || !(step > 0))
        return result;
    result.step = step;
    // Rounding outwards to multiples of the step makes the ticks enclose the range, so first and
    // last usually lie outside minimum and maximum.
    result.first = std::floor(minimum / step) * step;
    result.last = std::ceil(maximum / step) * step;
    result.valid = std::isfinite(result.first) && std::isfinite(result.last);
    return result;
}

int wantedTickCount(double length, double spacing)
{
    // Length 450 at spacing 40 gives 11. A zero spacing yields infinity or NaN, which the next
    // test turns into 2.
    const float count = std::floor(static_cast<float>(length) / static_cast<float>(spacing));
    if (!std::isfinite(count) || count < 2)
        return 2;
    // The cap is applied before the cast, since a larger float might not fit an int.
    return count >= static_cast<float>(1 << 30) ? 1 << 30 : static_cast<int>(count);
}

int countAxisTicks(double minimum, double maximum, int wanted)
{
    const AxisStep axis = axisStep(minimum, maximum, wanted);
    if (!axis.valid)
        return 0;
    double x = axis.first;
    int count = 0;
    // Ticks are walked by repeated addition, and the half step beyond last absorbs its rounding:
    // ten additions of 0.1 give 0.9999999999999999, still counted as the tick at 1, while the next
    // value, near 1.1, is past 1.05.
    do {
        const double next = x + axis.step;
        ++count;
        if (next == x)
            break;  // the step is lost at this magnitude
        x = next;
    } while (x < axis.last + axis.step / 2 && count < maxAxisTicks);
    return count;
}

std::wstring formatTickLabel(double minimum, double maximum, int wanted, int index)
{
    const AxisStep axis = axisStep(minimum, maximum, wanted);
    if (!axis.valid)
        return std::wstring();
    // Adds step by step as countAxisTicks does, so both walk the same values; the work grows with
    // the index.
    double value = axis.first;
    if (index >= 0) {
        for (int i = 0; i < index; ++i)
            value += axis.step;
    } else {
        for (int i = 0; i > index; --i)
            value -= axis.step;
    }
    // Rounding to the step's decimals hides the drift of the additions: three steps of 0.2 sum to
    // 0.6000000000000001 and print as "0.6".
    return fixedText(value, tickDecimals(axis.step));
}

std::wstring formatAxisNumber(double value, int maxWidth, const std::function<int(const std::wstring&)>& measure)
{
    static const std::wstring reference = L"-.1";
    if (std::isnan(static_cast<float>(value)))
        return measure(reference) > maxWidth ? std::wstring() : std::wstring(L"NaN");
    // Starts with all the decimals of the default text and drops one per round until the text is
    // narrower than maxWidth: 0.256 is tried as "0.256", "0.26" and "0.3".
    int decimals = decimalCount(value);
    std::wstring text;
    int width = 0;
    do {
        text = fixedText(value, decimals);
        // Catches small values whose digits have been rounded away, including "-0.0", so that no
        // sign or decimals are left on a zero.
        if (parseNumber(text) == 0)
            text = L"0";
        width = measure(text);
        --decimals;
    } while (!(width < maxWidth || decimals <= 0));
    if (decimals <= 0 || text == L"0") {
        // Saves the width of the leading zero, so "0.3" becomes ".3".
        if (text.compare(0, 2, L"0.") == 0)
            text.replace(0, 2, L".");
        // 2.96 cut to one decimal reads "3.0"; the empty decimal is dropped, leaving "3".
        const size_t point = text.find(L'.');
        if (point != std::wstring::npos && text.compare(point + 1, std::wstring::npos, L"0") == 0)
            text.erase(point);
        // At one decimal or fewer, magnitudes above 9 are shown as whole numbers, halves away from
        // zero: 12.5 gives "13".
        if (value > 9 || value < -9)
            text = integerText(saturate<int>(std::round(static_cast<float>(value)), INT_MIN, INT_MAX));
        width = measure(reference);
    }
    return width > maxWidth ? std::wstring() : text;
}

// ---- Colours ------------------------------------------------------------------------------

float minOfThree(float a, float b, float c)
{
    if (b <= a)
        return c <= b ? c : b;
    return c <= a ? c : a;
}

float maxOfThree(float a, float b, float c)
{
    if (b >= a)
        return c >= b ? c : b;
    return c < a ? a : c;
}

HslColour& rgbToHsl(HslColour& colour)
{
    const float r = colour.first, g = colour.second, b = colour.third;
    const float max = maxOfThree(r, g, b), min = minOfThree(r, g, b), delta = max - min;
    // A grey has no hue and would divide by zero below. The third field already holds the
    // lightness, because all three channels are equal.
    if (delta == 0) {
        colour.first = 0;
        colour.second = 0;
        return colour;
    }
    const float lightness = (max + min) / 2;
    float saturation;
    if (lightness <= 0.5f) {
        saturation = delta / (max + min);
    } else {
        // max + min of 2 (such as red 2) would divide by zero: no saturation.
        const float denominator = 2 - max - min;
        saturation = denominator == 0 ? 0 : delta / denominator;
    }
    // max is a copy of one of the channels, so the exact comparisons are reliable; on a tie red
    // goes before green. Each branch places the hue around its own channel at 0, 2 or 4 sixths of
    // the circle.
    float hue;
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = (b - r) / delta + 2;
    else
        hue = (r - g) / delta + 4;
    hue *= 60;
    // For (1, 0, 0.5) the red branch gives -0.5, so -30 degrees, which wraps to 330.
    if (hue < 0)
        hue += 360;
    colour.first = hue;
    colour.second = saturation;
    colour.third = lightness;
    return colour;
}

// One wrap is enough for hslToRgb, whose shifts of 120 keep a hue of 0 to 360 within -120 to 480.
// The channel rises from p to q over the first 60 degrees, holds q to 180, falls back by 240 and
// then stays at p.
float hueToChannel(float p, float q, float hue)
{
    if (hue >= 360)
        hue -= 360;
    else if (hue < 0)
        hue += 360;
    if (hue < 60)
        return p + (q - p) * hue / 60;
    if (hue < 180)
        return q;
    if (hue < 240)
        return p + (q - p) * (240 - hue) / 60;
    return p;
}

// Hue 330, saturation 1, lightness 0.5 gives q = 1 and p = 0. Red looks up 450, wrapped to 90, and
// gets 1; green at 330 gets 0; blue at 210 gets 0.5.
HslColour& hslToRgb(HslColour& colour)
{
    const float hue = colour.first, saturation = colour.second, lightness = colour.third;
    const float q = lightness <= 0.5f ? lightness * (saturation + 1) : lightness + saturation - lightness * saturation;
    const float p = 2 * lightness - q;
    if (saturation == 0) {
        colour.first = colour.second = colour.third = lightness;
        return colour;
    }
    colour.first = hueToChannel(p, q, hue + 120);
    colour.second = hueToChannel(p, q, hue);
    colour.third = hueToChannel(p, q, hue - 120);
    return colour;
}

// Clamping keeps a channel from spilling into its neighbour's bits; (255, 128, 0) packs to
// 0xFFFF8000.
uint32_t packRgb(const HslColour& colour)
{
    const auto channel = [](float value) { return static_cast<uint32_t>(saturate<int>(value, 0, 255)); };
    return 0xFF000000u | channel(colour.first) << 16 | channel(colour.second) << 8 | channel(colour.third);
}

}  // namespace tavlin
