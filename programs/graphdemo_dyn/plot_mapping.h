// The plot's mapping between data and client pixels of a window of a given
// size, as this build's layers paint: the first to the last tick span the
// size, the pan offsets move it.
#pragma once

#include <cmath>

#include "graph/graph_internal.h"

namespace tavlin {

struct PlotMapping {
    PlotSpan span;
    double width, height, panX, panY;
    PlotMapping(const GraphRecord& record, double width, double height)
        : span(plotSpan(record)), width(width), height(height), panX(record.panX), panY(record.panY)
    {
    }
    // False when nothing can be mapped: the divisions below need a size and a span.
    bool maps() const { return plotSpanMaps(span, width, height); }
    double xSpan() const { return std::fabs(span.xMax - span.xMin); }
    double ySpan() const { return std::fabs(span.yMax - span.yMin); }
    double px(double x) const { return (x - span.xMin) * width / xSpan() + panX; }
    // The upward offset of a data y from the bottom, without the pan.
    double up(double y) const { return (y - span.yMin) * height / ySpan(); }
    double py(double y) const { return height - up(y) + panY; }
    double dataX(double x) const { return span.xMin + (x - panX) * xSpan() / width; }
    double dataY(double y) const { return span.yMin + ((height - y) + panY) * ySpan() / height; }
};

}  // namespace tavlin
