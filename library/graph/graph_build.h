// The two builds of the graph control and what tells them apart. The
// library's build keeps its records under a window property and the core's
// control numbers; the shared-library program's build keeps them in a list of
// its own and moves by whole pixels. Code that differs asks `GraphBuild`
// (`if constexpr`, or a type of it), never the preprocessor: the choice
// below is the only place that does.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tavlin {

// How a graph's record is found from its argument and its windows.
enum class GraphLookup {
    // A window property and the core's control registry; plot and legend
    // windows name their graph too.
    PropertyAndControlNumber,
    // `graphList` under its recursive lock; the windows carry the record as
    // user data; only a number or the container window names a graph.
    GraphListAndUserData,
};

// How many elements of an adder's array become the element's points or bars.
enum class AdderArrays {
    // n elements given, n taken; the record adds the spare last slot.
    ElementCount,
    // n + 1 elements given, the last one the spare slot (the density plot's
    // sizes are its highest column and row indexes).
    ElementCountPlusSpare,
};

// How a drag pans the plot.
enum class PanMotion {
    // Fractional offsets, animated, with a glide after the release.
    AnimatedWithGlide,
    // Whole pixels added at every mouse move; nothing moves after the release.
    ImmediateWholePixels,
};

// How the container places ticks and the plot maps its data.
enum class TickPlacement {
    // Ticks at their values between xMin and xMax, yMin and yMax.
    AtValues,
    // Ticks at even whole-pixel steps; the plot spans the first to the last tick.
    EvenSteps,
};

struct LibraryGraphBuild {
    static constexpr GraphLookup lookup = GraphLookup::PropertyAndControlNumber;
    static constexpr AdderArrays adderArrays = AdderArrays::ElementCount;
    static constexpr PanMotion panMotion = PanMotion::AnimatedWithGlide;
    static constexpr TickPlacement tickPlacement = TickPlacement::AtValues;
    using PanOffset = double;
    using TickSpacing = double;
};

struct ProgramGraphBuild {
    static constexpr GraphLookup lookup = GraphLookup::GraphListAndUserData;
    static constexpr AdderArrays adderArrays = AdderArrays::ElementCountPlusSpare;
    static constexpr PanMotion panMotion = PanMotion::ImmediateWholePixels;
    static constexpr TickPlacement tickPlacement = TickPlacement::EvenSteps;
    using PanOffset = int32_t;
    using TickSpacing = int32_t;
};

// The program's targets define TAVLIN_GRAPH_PROGRAM_BUILD.
#if defined(TAVLIN_GRAPH_PROGRAM_BUILD)
using GraphBuild = ProgramGraphBuild;
#else
using GraphBuild = LibraryGraphBuild;
#endif

// True in the build whose records live in the graph list.
inline constexpr bool graphListBuild = GraphBuild::lookup == GraphLookup::GraphListAndUserData;

}  // namespace tavlin

// The program's form of the creation, number first; both builds have both
// forms, which differ only in the order of their arguments.
INT_PTR createGraph(int number, HWND parent, int x, int y, int width, int height);
