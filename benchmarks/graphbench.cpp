// The graph benchmark: paints of heavy graphs as ratios to the paint of an
// empty graph and to one BitBlt of the same area, all measured in one run, so
// the figures do not depend on the machine. Rounds go through every fixture
// in turn, so drift hits all alike. "--short" (or "--quick") is ctest's run:
// small fixtures, and a failure only when a paint does not happen.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "benchmark.h"
#include "graph/graph_internal.h"
#include "tavlin.h"
#include "tavlin_graph.h"
#include "test_support.h"

namespace tavlin::benchmark {

namespace {

// One case of the table. fixtures() describes it, runGraphs creates, fills and frees its graph,
// and timePaint adds one time for each round and overwrites the two work counts.
struct Fixture {
    std::string name;
    int width = 1000, height = 700;
    int rounds = 5;
    // Runs once, after the graph exists and has its default ranges, and outside the timed part.
    std::function<void(INT_PTR)> fill;
    bool resizeBeforeEachPaint = false;  // every paint a miss of the cell-text cache
    INT_PTR graph = 0;
    std::vector<double> times;
    uint64_t formats = 0, measures = 0;  // of the last paint
};

// A sine with noise from a formula: the same points on every run.
std::vector<GraphPoint> noisySine(int count)
{
    std::vector<GraphPoint> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // x goes from 0 to just under 100, which fits the 0 to 100 range runGraphs sets: point 500
        // of 1000 lies at 50.
        const double x = 100.0 * i / count;
        // The fractional part less 0.5 lies between -0.5 and 0.5. Scaled by 8 it moves a point by
        // at most 4, so y stays within 11 and 89.
        const double noise = std::fmod(i * 0.6180339887, 1.0) - 0.5;
        points[i] = GraphPoint{x, 50 + 35 * std::sin(x / 4) + 8 * noise};
    }
    return points;
}

std::function<void(INT_PTR)> series(int count, int markerShape, uint8_t markersOnly)
{
    // Captures by value, since the function runs after series() has returned and its parameters
    // are gone.
    return [=](INT_PTR graph) {
        const std::vector<GraphPoint> points = noisySine(count);
        addGraphLine(graph, points.data(), count, 0xFF3060C0, 1, 0, L"", markerShape, 6, markersOnly, 0, 0, 1);
    };
}

std::function<void(INT_PTR)> density(int columns, int rows, bool withValues)
{
    return [=](INT_PTR graph) {
        // Replaces the 0 to 100 ranges, which works because runGraphs sets those before it calls
        // fill.
        setGraphRanges(graph, 0, 20, 0, 20, 1);
        std::vector<double> values;
        // Values are stored column by column, so cell (i, j) is at i * rows + j: with 20 rows, (2,
        // 3) is element 43.
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j) {
                const float value = float(std::cos(i / 10.0) * std::sin(j / 10.0));
                values.push_back(std::isinf(value) ? 0 : value);
            }
        // Passes the last column and row index, not the counts: 60x20 hands over 1200 values with
        // 59 and 19.
        GraphDensityPlot* plot = addGraphDensityPlot(graph, 0, 20, 0, 20, values.data(), columns - 1, rows - 1,
                                                     0xFF00FF00, 0xFF0000FF, L"Density", nullptr, 1);
        setGraphDensityOptions(graph, plot, withValues ? 1 : 0, 1, 0xFF000000, 1);
        setGraphDensityLabels(graph, plot, withValues ? 1 : 0, 1, 1);
    };
}

std::function<void(INT_PTR)> bars(int count)
{
    return [=](INT_PTR graph) {
        // Bars stand at 1 to count, so this range leaves one unit free at either end.
        setGraphRanges(graph, 0, count + 1, 0, 100, 1);
        std::vector<std::wstring> labels;
        std::vector<GraphBar> bars;
        // All labels are made before any bar takes a pointer to one. In a single loop, growing the
        // vector could move the strings and leave earlier bars with dangling pointers.
        for (int i = 0; i < count; ++i)
            labels.push_back(L"Bar " + std::to_wstring(i + 1));
        for (int i = 0; i < count; ++i) {
            // Values swing between 5 and 95, inside the 0 to 100 range, and are rounded to one
            // decimal below: bar index 1 gives 56.407, stored as 56.4.
            const double value = 50 + 45 * std::sin(i / 7.0);
            bars.push_back(GraphBar{0, std::round(value * 10) / 10, i + 1.0, i + 1.0, 0xFF000000u | (i * 40503u),
                                    labels[i].c_str(), 0, 0, 0, 0});
        }
        addGraphBars(graph, bars.data(), count, 0, 1);
    };
}

// The empty graph must stay first, because runGraphs takes the front of the list as the reference
// for its ratios.
std::vector<Fixture> fixtures(bool shortRun)
{
    const auto fixture = [](std::string name, std::function<void(INT_PTR)> fill) {
        Fixture f;
        f.name = std::move(name);
        f.fill = std::move(fill);
        return f;
    };
    std::vector<Fixture> list;
    list.push_back(fixture("reference: an empty graph", [](INT_PTR) {}));
    if (shortRun) {
        list.push_back(fixture("series of 10k points, line only", series(10000, 0, 0)));
        list.push_back(fixture("1k points, filled-circle markers", series(1000, 1, 0)));
    } else {
        list.push_back(fixture("series of 100k points, line only", series(100000, 0, 0)));
        list.push_back(fixture("series of 1M points, line only", series(1000000, 0, 0)));
        // The million points get three rounds instead of five; runGraphs leaves a fixture out once
        // its own rounds are done.
        list.back().rounds = 3;
        list.push_back(fixture("10k points, filled-circle markers", series(10000, 1, 0)));
    }
    // The same plot twice, differing only in the resize before each paint, so the gap between the
    // two rows is the cost of preparing the cell texts again.
    for (bool miss : {true, false}) {
        list.push_back(fixture(miss ? "density 60x20, values and grid, cache miss"
                                    : "density 60x20, values and grid, cache hit",
                               density(60, 20, true)));
        list.back().width = list.back().height = 500;
        list.back().resizeBeforeEachPaint = miss;
    }
    if (shortRun)
        list.push_back(fixture("density 50x50 without values", density(50, 50, false)));
    else
        list.push_back(fixture("density 200x200 without values", density(200, 200, false)));
    list.push_back(fixture(shortRun ? "20 bars with labels and values" : "200 bars with labels and values",
                           bars(shortRun ? 20 : 200)));
    // Comes last, so it also overrides any rounds set above.
    for (Fixture& f : list)
        if (shortRun)
            f.rounds = 3;
    return list;
}

// One timed paint; the graph is the only one shown, and nothing is pending.
void timePaint(Fixture& fixture, std::vector<Fixture>& all, int round)
{
    // All graphs sit at the same place in the host, so the others are hidden. SW_SHOWNA shows this
    // one without activating it.
    for (Fixture& other : all)
        ShowWindow(getGraphWindow(other.graph), &other == &fixture ? SW_SHOWNA : SW_HIDE);
    // A fixture 500 wide alternates between 500 and 560, so from the second round on each paint
    // has another width than the one before. The table still prints 500x500.
    if (fixture.resizeBeforeEachPaint) {
        // Cell widths that truncate differently: every paint formats the texts again.
        const int width = fixture.width + (round % 2 ? 60 : 0);
        resizeGraph(fixture.graph, 0, 0, width, fixture.height, 1);
    }
    test::pumpMessages(0);
    // The counters run on over the whole program, so this paint's work is the difference between
    // the readings before and after it.
    const uint64_t formats = graphWorkCounters.numberFormats, measures = graphWorkCounters.textMeasures;
    const double start = nowMilliseconds();
    const int painted = refreshGraph(fixture.graph);
    const double elapsed = nowMilliseconds() - start;
    if (painted != 1)
        fail(fixture.name + ": the graph did not paint");
    // Recorded even after a failed paint, so the median always has values; the failure shows in
    // the exit status instead.
    fixture.times.push_back(elapsed);
    fixture.formats = graphWorkCounters.numberFormats - formats;
    fixture.measures = graphWorkCounters.textMeasures - measures;
}

// The median of the recorded times, replayed through the shared helper.
double median(const std::vector<double>& times)
{
    // Capturing by reference is enough, as medianOf finishes before this returns. There must be at
    // least one time, or the remainder would divide by zero.
    return medianOf(int(times.size()), [&times, i = size_t(0)]() mutable { return times[i++ % times.size()]; });
}

}  // namespace

void runGraphs(bool shortRun)
{
    // Large enough for the biggest fixture, 1000x700.
    HWND host = createHostWindow(1100, 800, true);
    if (!host) {
        fail("no host window");
        return;
    }
    std::vector<Fixture> list = fixtures(shortRun);
    for (Fixture& f : list) {
        f.graph = createGraph(host, -1, 0, 0, f.width, f.height);
        if (!f.graph) {
            fail(f.name + ": no graph");
            return;
        }
        setGraphRanges(f.graph, 0, 100, 0, 100, 1);
        f.fill(f.graph);
    }
    // The longest fixture sets the number of rounds. With five, a fixture of three takes part in
    // rounds 0 to 2 and then sits out.
    int rounds = 0;
    for (const Fixture& f : list)
        rounds = std::max(rounds, f.rounds);
    for (int round = 0; round < rounds; ++round)
        for (Fixture& f : list)
            if (round < f.rounds)
                timePaint(f, list, round);
    // One floor of 1000x700 serves all rows, so the 500x500 density plots are also compared with
    // the larger area.
    const double floor = floorMilliseconds(host, 1000, 700, 5);
    const double reference = median(list.front().times);
    std::printf("\nGraph paints at draft quality: medians; ratios to the empty graph's paint and to one\n"
                "BitBlt of 1000x700 (%.3f ms), both from this run; formatAxisNumber calls and text measures\n"
                "of one paint.\n%-46s %-8s %10s %10s %10s %8s %9s\n",
                floor, "fixture", "size", "median ms", "/ empty", "/ BitBlt", "formats", "measures");
    for (const Fixture& f : list) {
        const double m = median(f.times);
        char size[24];
        std::snprintf(size, sizeof size, "%dx%d", f.width, f.height);
        // A zero reference or floor prints 0.0 instead of dividing by it. The casts match %llu
        // whatever type uint64_t stands for.
        std::printf("%-46s %-8s %10.2f %10.2f %10.1f %8llu %9llu\n", f.name.c_str(), size, m,
                    reference > 0 ? m / reference : 0.0, floor > 0 ? m / floor : 0.0,
                    static_cast<unsigned long long>(f.formats), static_cast<unsigned long long>(f.measures));
    }
    std::fflush(stdout);
    // The graphs are freed while the host window that holds them still exists.
    for (Fixture& f : list)
        freeGraph(f.graph);
    DestroyWindow(host);
}

}  // namespace tavlin::benchmark

int main(int argc, char** argv)
{
    bool shortRun = false;
    // Once set, the flag stays set whatever follows, and other arguments are ignored.
    for (int i = 1; i < argc; ++i)
        shortRun = shortRun || std::strcmp(argv[i], "--short") == 0 || std::strcmp(argv[i], "--quick") == 0;
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    StartTavlin();
    tavlin::benchmark::runGraphs(shortRun);
    Tavlin_End();
    // The flag is a plain variable that outlives the library's shutdown, so reading it after
    // Tavlin_End still gives the result of the run.
    const bool broken = tavlin::benchmark::failed();
    std::printf("\n%s\n", broken ? "The run is broken: see the lines above." : "Every graph painted.");
    return broken ? 1 : 0;
}
