// Annotations of the plot: rectangular ranges under the data, rulers and
// features over it. Poly ranges come with their primitive.
#pragma once

#include <windows.h>

#include "graph_internal.h"

namespace tavlin {

void paintRanges(const GraphRecord& record, HDC dc, double width, double height);
void paintRulers(const GraphRecord& record, HDC dc, double width, double height);
void paintFeatures(const GraphRecord& record, HDC dc, double width, double height);

}  // namespace tavlin
