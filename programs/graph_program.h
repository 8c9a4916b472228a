// What both graph programs share: their sample series and density values,
// and the event loop with its keys.
#pragma once

#include <windows.h>

#include <cmath>
#include <vector>

#include "tavlin.h"
#include "tavlin_graph.h"

namespace programs {

struct SampleLine {
    std::vector<GraphPoint> points;
    uint32_t colour;
    int width;
    int dashStyle;
    const wchar_t* name;
    int marker;
    uint8_t nameOnPlot;
};

// The five line series of the first graph; `makeColour` is MakeColor, linked or bound.
template <class MakeColour>
std::vector<SampleLine> sampleLines(MakeColour makeColour)
{
    const auto colour = [&](int alpha, int red, int green, int blue) {
        return static_cast<uint32_t>(makeColour(alpha, red, green, blue));
    };
    return {
        {{{0, 0}, {2, 2}, {3, 4}, {5, 6}, {8, 7}, {9, 8}, {11, 4}}, colour(255, 0, 0, 255), 0, 1, L"This is a line",
         1, 1},
        {{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 7}}, colour(155, 255, 0, 0), 0, 0, L"Weeeee!", 8, 0},
        {{{-5, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 14}}, colour(255, 0, 100, 0), 0, 0, L"Test line label", 11, 0},
        {{{-8, 1}, {-7, 2}, {-8, 3}, {-6, 4}, {-7, 5}}, colour(255, 200, 0, 200), 1, 0, L"grrrr", 10, 0},
        {{{-8, -1}, {-7, -2}, {-8, -3}, {-6, -4}, {-7, -5}}, colour(255, 155, 155, 0), 3, 0, L"poo!", 6, 0},
    };
}

// What the adders' arrays hold: the elements alone (the library's graph), or
// one spare element more (the shared-library program's build).
enum class SampleArrays { ElementsOnly, SpareLast };

inline INT_PTR addSampleLine(INT_PTR graph, const SampleLine& line, uint8_t noRefresh,
                             SampleArrays arrays = SampleArrays::ElementsOnly)
{
    std::vector<GraphPoint> points = line.points;
    if (arrays == SampleArrays::SpareLast)
        points.push_back(GraphPoint{0, 0});
    return reinterpret_cast<INT_PTR>(addGraphLine(graph, points.data(), static_cast<int>(points.size()),
                                                  line.colour, line.width, line.dashStyle, line.name, line.marker,
                                                  0, 0, 1, line.nameOnPlot, noRefresh));
}

constexpr int densityColumns = 60, densityRows = 20;

// value(i, j) = cos(i / 10) sin(j / 10), column by column as the graph reads
// them; a value infinite in single precision becomes 0.
inline std::vector<double> densitySample()
{
    std::vector<double> values(densityColumns * densityRows);
    for (int i = 0; i < densityColumns; ++i)
        for (int j = 0; j < densityRows; ++j) {
            const double value = std::cos(i / 10.0) * std::sin(j / 10.0);
            values[i * densityRows + j] = std::isinf(static_cast<float>(value)) ? 0.0 : value;
        }
    return values;
}

// The two graphs side by side in a client area of the size a WM_SIZE gives:
// the halves in integer division, so below 160 pixels the first width is
// negative.
inline void layOutSampleGraphs(INT_PTR firstGraph, INT_PTR secondGraph, LPARAM clientSize)
{
    const int width = LOWORD(clientSize), height = HIWORD(clientSize);
    resizeGraph(firstGraph, 40, 40, width / 2 - 80, height - 80, 0);
    resizeGraph(secondGraph, width / 2, 40, width / 2 - 40, height - 80, 0);
}

// The event loop. Key-downs are seen here before any window gets them,
// auto-repeats and keys typed into a graph's dialog included: Escape leaves,
// the arrows pan the first graph by a pixel.
inline void runGraphKeyLoop(INT_PTR firstGraph, uint8_t noRefresh)
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN) {
            if (message.wParam == VK_ESCAPE)
                break;
            if (message.wParam == VK_LEFT)
                scrollGraph(firstGraph, 1.0, 0.0, noRefresh);
            else if (message.wParam == VK_RIGHT)
                scrollGraph(firstGraph, -1.0, 0.0, noRefresh);
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace programs
