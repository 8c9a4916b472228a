// The plot's mapping between data and client pixels of a window of a given
// size, as this build's layers paint: the ranges span the size, the pan
// offsets move it.
#pragma once

#include "graph/graph_internal.h"

namespace tavlin {

struct PlotMapping {
    const GraphRecord& record;
    double width, height;
    double px(double x) const { return width / (record.xMax - record.xMin) * (x - record.xMin) + record.panX; }
    double py(double y) const
    {
        return height - height / (record.yMax - record.yMin) * (y - record.yMin) + record.panY;
    }
    double dataX(double x) const { return record.xMin + (x - record.panX) * (record.xMax - record.xMin) / width; }
    double dataY(double y) const
    {
        return record.yMin + ((height - y) + record.panY) * (record.yMax - record.yMin) / height;
    }
};

}  // namespace tavlin
