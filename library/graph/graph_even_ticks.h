// Ticks at even whole-pixel steps, as the shared-library program's build of
// the graph places them: the arithmetic of the container's ticks, the pan's
// conversion into tick steps and the plot's grid, over numbers only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tavlin {

// The even steps of one axis of `length` pixels for a range and a spacing.
struct EvenSteps {
    int wanted = 2;       // the wanted tick count the labels are made with
    int count = 2;        // ticks from the first to the last, at least 2
    int step = 0;         // whole pixels from one tick to the next
    float fraction = 0;   // the exact step's part beyond `step`
    float exact() const { return float(step) + fraction; }
    // Below a pixel a step has no ticks, numbers or frame.
    bool drawable() const { return step >= 1; }
};
EvenSteps evenSteps(double minimum, double maximum, double length, int spacing);

// The values of the first and the last tick, read back from their labels:
// the range the plot shows.
struct DisplayedTicks {
    double first = 0, last = 0;
};
DisplayedTicks displayedTicks(double minimum, double maximum, double length, int spacing);

// The pan after a paint whose step shrank from `previousStep` to `step`: a
// pan beyond one step loses the difference, so the content keeps its tick.
int32_t panAfterShrinkingStep(int32_t pan, int step, int previousStep);

// Turns the whole steps of `pan` into shifts of the range. A pan beyond the
// exact step (rounded) moves the range by one tick step per round, the step
// taken afresh from the range by `tickStep`; `direction` 1 moves the range
// down for a positive pan (X), -1 up (Y). After 64 rounds the rest is
// shifted at once, leaving the pan the rounds would have left.
void convertEvenPan(int32_t& pan, const EvenSteps& steps, double& minimum, double& maximum, int direction,
                    const std::function<double(double minimum, double maximum)>& tickStep);

// One tick of an axis: its position (the left or top pixel of its mark) and
// its place from the origin's end (0) to the far end (count - 1); the two
// ticks beyond the ends have -1 and count and no number.
struct EvenTick {
    int position = 0;
    int place = 0;
    bool numbered = false;
};
// The ticks of an axis starting at pixel `origin`, `length` long, in drawing
// order: the origin's tick and the one before it, the far tick and the one
// after it, then those between.
std::vector<EvenTick> evenAxisTicks(int origin, double length, int32_t pan, const EvenSteps& steps, int tickWidth);

// One grid line across the plot at a drawn position.
struct EvenGridLine {
    int position = 0;
    bool major = true;
};
// The grid lines of one axis of the plot's `length` pixels, each major line
// before its minor one; minor lines only when `minorShown`.
std::vector<EvenGridLine> evenGridLines(double length, int32_t pan, const EvenSteps& steps, bool minorShown,
                                        int majorWidth, int minorWidth);

// Where a line or mark of `width` pixels centred at `centre` starts:
// floor(centre) when thinner than 2, else centre - width / 2 rounded with
// halves away from zero.
int evenLineStart(float centre, int width);

}  // namespace tavlin
