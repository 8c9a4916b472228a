// Annotations of the plot: rectangular ranges under the data, rulers and
// features over it.
#pragma once

#include <windows.h>

#include "graph_internal.h"

namespace tavlin {

void paintRanges(const GraphRecord& record, HDC dc, double width, double height);
void paintPolyRanges(const GraphRecord& record, HDC dc, double width, double height);
void paintRulers(const GraphRecord& record, HDC dc, double width, double height);
void paintFeatures(const GraphRecord& record, HDC dc, double width, double height);

}  // namespace tavlin
