// Bar sets: step 6 of the plot's paint, over the ranges and under the series.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "graph_internal.h"

namespace tavlin {

// The extent [low, high] of bar `index` along the category axis.
struct BarExtent {
    double low = 0, high = 0;
};
BarExtent barExtent(const GraphBar* bars, int count, int index);
// A vertical bar's value text shortened until it is narrower than the bar:
// digits after the point go first, then the whole text. `width` comes in as
// the text's measured width and goes out as the last width measured.
std::wstring shortenBarValue(std::wstring text, int barWidth, int& width,
                             const std::function<int(const std::wstring&)>& measure);
void paintBarSets(GraphRecord& record, HDC dc, double width, double height);

}  // namespace tavlin
