// Density plots: step 3 of the plot's paint, under every other data layer.
#pragma once

#include <windows.h>

#include "graph_internal.h"

namespace tavlin {

// What one density plot's paint did.
struct DensityPaint {
    int cellsFilled = 0;
    int textsDrawn = 0;
    bool gridDrawn = false;
};

// The colour of a cell of value v without a colour function: the integer
// blend from the colour at the minimum to the one at the maximum, opaque.
uint32_t densityCellColour(const GraphDensityPlot& plot, double value);
DensityPaint paintDensityPlot(const GraphRecord& record, GraphDensityPlot& plot, HDC dc, double width, double height);
void paintDensityPlots(GraphRecord& record, HDC dc, double width, double height);

}  // namespace tavlin
