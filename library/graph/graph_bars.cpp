// Bar sets: shaded boxes from a darker edge to the bar colour and back,
// outlined darker still, with the label inside and the value at the end.
#include "graph_bars.h"

#include <algorithm>
#include <cmath>

#include "graph_numbers.h"
#include "graph_primitives.h"

namespace tavlin {

namespace {

double centreOf(const GraphBar& bar) { return (bar.from + bar.to) / 2; }

// The bar colour with its lightness divided, opaque.
uint32_t darkerShade(uint32_t colour, float divisor)
{
    HslColour hsl{float((colour >> 16) & 0xFF), float((colour >> 8) & 0xFF), float(colour & 0xFF)};
    rgbToHsl(hsl);
    hsl.third /= divisor;
    return packRgb(hslToRgb(hsl));
}

struct BarBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool turnedDown = false, turnedLeft = false;
};

}  // namespace

// A bar whose from and to differ keeps them as they are. A point bar, where both are equal, takes
// its width from its neighbours in the array, so index must lie within count and the result
// depends on the order of the bars.
BarExtent barExtent(const GraphBar* bars, int count, int index)
{
    const GraphBar& bar = bars[index];
    if (bar.from != bar.to)
        return BarExtent{bar.from, bar.to};
    const double c = centreOf(bar);
    double previous = 0, next = 0;
    // A lone point bar has no neighbour to measure by. The distance of 2 is halved below, so a bar
    // at 5 spans 4 to 6.
    if (count == 1) {
        previous = c - 2;
        next = c + 2;
    } else {
        if (index >= 1)
            previous = centreOf(bars[index - 1]);
        if (index < count - 1)
            next = centreOf(bars[index + 1]);
        // An end bar mirrors the distance to its one neighbour. Centres at 10, 20 and 26 give the
        // first bar 5 to 15, the middle one 15 to 23 and the last 23 to 29.
        if (index == 0)
            previous = c - (next - c);
        if (index == count - 1)
            next = c + (c - previous);
    }
    // Point bars fill halfway to their neighbours and stop at an explicit neighbour's edge.
    const bool explicitBefore = index >= 1 && bars[index - 1].from != bars[index - 1].to;
    const bool explicitAfter = index < count - 1 && bars[index + 1].from != bars[index + 1].to;
    // A point bar at 10 before an explicit bar from 12 to 20 ends at 12 and not at 13, the
    // midpoint of the two centres, so the two do not overlap.
    return BarExtent{explicitBefore ? bars[index - 1].to : (c + previous) / 2,
                     explicitAfter ? bars[index + 1].from : (c + next) / 2};
}

std::wstring shortenBarValue(std::wstring text, int barWidth, int& width,
                             const std::function<int(const std::wstring&)>& measure)
{
    // An empty text ends the loop whatever it measures.
    while (width >= barWidth && width != 0 && !text.empty()) {
        // Digits before the point are not cut one by one, since that would show another value. At
        // 6 pixels a character, "12.345" in a bar 26 wide becomes "12.3", which measures 24.
        if (text.find(L'.') != std::wstring::npos) {
            text.pop_back();
            if (!text.empty() && text.back() == L'.')
                text.pop_back();
        }
        width = measure(text);
        // With no point left there is nothing more to cut. At 6 pixels a character and a bar 12
        // wide, "12" measures 12, which is not narrower, so the text is cleared while width stays
        // 12.
        if (text.find(L'.') == std::wstring::npos && width >= barWidth)
            text.clear();
    }
    return text;
}

void paintBarSets(GraphRecord& record, HDC dc, double W, double H)
{
    const PlotSpan span = plotSpan(record);
    const double xScale = W / (span.xMax - span.xMin), yScale = H / (span.yMax - span.yMin);
    const auto px = [&](double x) { return float(xScale * (x - span.xMin) + record.panX); };
    const auto up = [&](double y) { return float(yScale * (y - span.yMin) - record.panY); };
    const float height = float(H);
    const RECT client{0, 0, roundCoordinate(W), roundCoordinate(H)};
    for (GraphBarSet& set : record.barSets) {
        // The set keeps one slot more than its bars.
        const int count = set.bars.empty() ? 0 : int(set.bars.size()) - 1;
        const bool vertical = set.orientation == 0;
        for (int i = 0; i < count; ++i) {
            GraphBar& bar = set.bars[i];
            const BarExtent extent = barExtent(set.bars.data(), count, i);
            BarBox box;
            if (vertical) {
                box.left = px(extent.low);
                box.right = box.left + (px(extent.high) - px(extent.low));
                // The top comes from the end value and the bottom from the base value, so a bar
                // that ends below its base is inverted here until the swap further down.
                box.top = height - up(bar.endValue);
                box.bottom = box.top + ((height - up(bar.baseValue)) - (height - up(bar.endValue)));
            } else {
                box.left = px(bar.baseValue);
                box.right = box.left + (px(bar.endValue) - px(bar.baseValue));
                box.top = height - up(extent.high);
                box.bottom = box.top + ((height - up(extent.low)) - (height - up(extent.high)));
            }
            box.top = std::floor(box.top);
            box.bottom = std::floor(box.bottom);
            const uint32_t edge = darkerShade(bar.colour, 1.8f), outline = darkerShade(bar.colour, 3.0f);
            // A base at row 50 and an end at row 80 give top 80 and bottom 50. After the swap the
            // flag records that the bar's end is now its bottom edge, which decides where the
            // value text goes.
            if (box.bottom < box.top) {
                std::swap(box.top, box.bottom);
                box.turnedDown = true;
            }
            if (box.right < box.left) {
                std::swap(box.left, box.right);
                box.turnedLeft = true;
            }
            // Stored before the visibility test, so bars outside the plot also get their current
            // box. These writes are why the record is not const.
            bar.drawnLeft = box.left;
            bar.drawnTop = box.top;
            bar.drawnRight = box.right;
            bar.drawnBottom = box.bottom;
            const RECT test{roundCoordinate(box.left - 1.0), roundCoordinate(box.top - 1.0),
                            roundCoordinate(box.right + 1.0), roundCoordinate(box.bottom + 1.0)};
            if (!(test.left <= client.right && client.left <= test.right && test.top <= client.bottom &&
                  client.top <= test.bottom))
                continue;
            const RECT rounded{roundCoordinate(box.left), roundCoordinate(box.top), roundCoordinate(box.right),
                               roundCoordinate(box.bottom)};
            fillGradientRect(dc, rounded, edge, bar.colour, vertical ? 0 : 1);
            drawRectOutline(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, 1.0f, outline, 0);

            int w = 0, h = 0;
            const std::wstring label = bar.label ? bar.label : L"";
            if (!label.empty()) {
                // Vertical labels read upwards inside the bar; both are clipped to it.
                const uint32_t labelColour = halfColour(bar.colour, 255);
                // The clip is undone after the label; otherwise the value text and later bars
                // would be clipped to this bar.
                const int saved = SaveDC(dc);
                IntersectClipRect(dc, rounded.left, rounded.top, rounded.right, rounded.bottom);
                if (vertical) {
                    drawRotatedText(dc, box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2,
                                    label, labelColour, record.barLabelFont, 270);
                } else {
                    measureGraphText(dc, label, &w, &h, record.barLabelFont);
                    drawGraphText(dc, box.left + (box.right - box.left) / 2 - float(w) / 2,
                                  box.top + (box.bottom - box.top) / 2 - float(h) / 2, label, labelColour,
                                  record.barLabelFont, nullptr);
                }
                RestoreDC(dc, saved);
            }

            std::wstring value = defaultText(bar.endValue);
            measureGraphText(dc, value, &w, &h, record.barValueFont);
            float x = 0, y = 0;
            if (vertical) {
                // Vertical bars limit the text because it lies across their width. w comes back as
                // the last width measured, which the centring below needs, so the shortening has
                // to run first.
                value = shortenBarValue(value, roundToInt(box.right - box.left), w, [&](const std::wstring& text) {
                    int measured = 0;
                    measureGraphText(dc, text, &measured, nullptr, record.barValueFont);
                    return measured;
                });
                x = box.left + (box.right - box.left) / 2 - float(w) / 2;
                // Both sides leave a gap of a fifth of the text height: with h 15 the text starts
                // 18 above the top or 3 below the bottom.
                y = box.turnedDown ? box.bottom + 0.2f * float(h) : box.top - 1.2f * float(h);
            } else {
                y = box.top + (box.bottom - box.top) / 2 - float(h) / 2;
                x = box.turnedLeft ? box.left - 1.6f * float(h) : box.right + 0.6f * float(h);
            }
            if (!value.empty())
                drawGraphText(dc, x, y, value, 0xFF000000u, record.barValueFont, nullptr);
        }
    }
}

}  // namespace tavlin
