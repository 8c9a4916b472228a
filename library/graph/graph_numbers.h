// The graph's window-free numerics: number texts and their parsing back,
// rounding with saturation, nice axis steps and ticks, the compact cell
// number text, and the HSL conversions. No state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavlin {

// ---- Texts --------------------------------------------------------------------------------

// value in fixed notation with `decimals` digits (clamped to 0..512), rounded
// correctly; "+Infinity", "-Infinity", "NaN" for the special values.
std::wstring fixedText(double value, int decimals);
// "%.10f" with trailing zeros and then a trailing point removed.
std::wstring defaultText(double value);
std::wstring integerText(int value);
// The number at the start of a text (0 when there is none); locale-free.
double parseNumber(const std::wstring& text);
// Characters after the point of the default text.
int decimalCount(double value);

// ---- Rounding -----------------------------------------------------------------------------

// Nearest integer, halves to even, saturated: NaN gives 0.
int roundToInt(double value);
// The same, kept within +-2^24 for GDI and GDI+ integer coordinates.
int roundCoordinate(double value);
constexpr int coordinateLimit = 1 << 24;
// Beyond this many pixels off the plot, Wine's GDI+ takes long to stroke or
// fill a shape: series and poly ranges are clipped near the plot.
constexpr int nearCoordinateLimit = 1 << 15;
// Truncation towards zero with the same saturation.
int truncateToInt(double value);
// Nearest integer with halves away from zero, saturated as roundToInt.
int roundAwayToInt(double value);
// Floor and ceiling, saturated to int as roundToInt does (NaN gives 0).
int floorToInt(double value);
int ceilToInt(double value);

// ---- Axis ticks ---------------------------------------------------------------------------

// A nice number near x (x > 0): 1, 2, 5 or 10 times a power of ten. NaN when
// x cannot be taken in single precision (zero, infinite, not a number).
double niceNumber(double x, bool round);

// The step of an axis for a wanted tick count; `valid` is false when the
// range's span or the step cannot be taken (the axis then has no ticks).
struct AxisStep {
    bool valid = false;
    double step = 0;
    double first = 0;
    double last = 0;
};
AxisStep axisStep(double minimum, double maximum, int wanted);

// The wanted count floor(length / spacing) in single precision; a count
// that is not finite or below 2 is taken as 2.
int wantedTickCount(double length, double spacing);

// Ticks from the first to the last, both included; 0 for an axis without ticks.
// Counting stops when the tick value stops advancing, and at maxAxisTicks.
constexpr int maxAxisTicks = 10000;
int countAxisTicks(double minimum, double maximum, int wanted);
// The text of tick `index` (negative and past-the-end indexes continue); ""
// for an axis without ticks.
std::wstring formatTickLabel(double minimum, double maximum, int wanted, int index);
// The value the tick's text reads as.
inline double tickValue(double minimum, double maximum, int wanted, int index)
{
    return parseNumber(formatTickLabel(minimum, maximum, wanted, index));
}

// The most compact text of a value that fits maxWidth pixels as `measure`
// (the text's width) sees it; "" when even "-.1" does not fit.
std::wstring formatAxisNumber(double value, int maxWidth, const std::function<int(const std::wstring&)>& measure);

// ---- Colours ------------------------------------------------------------------------------

// (red, green, blue) 0..255, or (hue, saturation, lightness) after rgbToHsl.
struct HslColour {
    float first = 0, second = 0, third = 0;
};
HslColour& rgbToHsl(HslColour& colour);
HslColour& hslToRgb(HslColour& colour);
float hueToChannel(float p, float q, float hue);
float minOfThree(float a, float b, float c);
float maxOfThree(float a, float b, float c);
// (red, green, blue) channels truncated after clamping to 0..255, packed as ARGB with alpha 255.
uint32_t packRgb(const HslColour& colour);

}  // namespace tavlin
