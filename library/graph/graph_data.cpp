// Graph data and settings: the element adders, the setters, clearing,
// resizing, refreshing and the output preset. Counts and sizes are checked
// before anything is read, so a bad call adds nothing.
#include "graph_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graph_core.h"
#include "graph_numbers.h"

namespace tavlin {

namespace {

// Changes a graph's elements and settings from calls that name the graph by its window handle. An
// entry point typically takes the list guard, looks the record up, edits it and then refreshes
// unless the caller passes a nonzero noRefresh. Adders answer with the address of the stored
// element, the other calls with 1, and failure is null or 0. Most setters run through changeGraph
// or setFontSlot, while the density setters match a plot by the address its adder returned. A
// refresh looks the graph up again while the caller's guard is still held, so that guard has to
// allow nesting on one thread.
void refreshUnless(GraphRecord* record, uint8_t noRefresh)
{
    // Several calls can be batched by passing a nonzero noRefresh in all but the last, which then
    // refreshes once for the whole batch.
    if (!noRefresh)
        refreshGraph(reinterpret_cast<INT_PTR>(record->containerWindow));
}

// Points a program passes: a count that is negative, or positive with no address, reads nothing.
bool pointsReadable(const void* points, int count) { return count >= 0 && (count == 0 || points); }

// Null text is stored as an empty string, so callers may leave out titles, labels and names.
std::wstring copied(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// How many of an adder's `count` elements are data: all in the library's
// build, all but the spare last one in the program's, where an empty array
// gives nothing (-1).
int dataElements(int count)
{
    // In the program's build a count of 5 means 4 data elements, and 1 means none but is still
    // accepted. A count of 0 has no room even for the spare and gives -1, which the adders turn
    // into a null result.
    if constexpr (GraphBuild::adderArrays == AdderArrays::ElementCountPlusSpare)
        return count >= 1 ? count - 1 : -1;
    else
        return count;
}

// A pixel distance of the program's build, truncated to 32 bits and saturated.
int32_t wholePixels(double distance)
{
    // The ends are tested before the cast because converting a double outside the 32-bit range is
    // undefined: 3e9 comes back as 2147483647. NaN would pass both tests, so the caller has to
    // rule it out first, as scrollGraph does.
    if (distance >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (distance <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The cast drops the fraction toward zero, so 2.9 gives 2, -2.9 gives -2 and 0.4 gives no
    // movement.
    return static_cast<int32_t>(distance);
}

// A whole-pixel pan plus a distance, held at the 32-bit ends.
int32_t saturatedSum(int32_t pan, int32_t distance)
{
    // Adding in 64 bits keeps the sum from overflowing before it is clamped: 2147483647 + 10 is
    // held as 2147483657 and then brought back to 2147483647.
    const int64_t sum = int64_t(pan) + distance;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A font setter: the new font replaces the slot's; a replaced font of the
// graph's own is freed (the defaults are shared).
int setFontSlot(INT_PTR graph, GraphFont* GraphRecord::*slot, const wchar_t* face, int points, int flags,
                uint8_t noRefresh)
{
    // The guard is declared before the lookup and lives until the return, so the record is found,
    // changed and refreshed under one hold of the list.
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return 0;
    // The new font is made before the old one is given up, so a failed creation returns 0 with the
    // slot and its present font unchanged.
    GraphFont* font = createGraphFont(face, points, flags);
    if (!font)
        return 0;
    // Release comes before the assignment because the slot holds the only pointer used here to
    // reach the old font.
    releaseGraphFont(record->*slot);
    record->*slot = font;
    // The refresh has to follow the assignment; painting before it would go through a slot whose
    // font was just released.
    refreshUnless(record, noRefresh);
    return 1;
}

// Finds the graph, applies a change and refreshes unless told not to: 1, or 0 without a graph.
template <typename Change>
int changeGraph(INT_PTR graph, uint8_t noRefresh, Change change)
{
    // The change runs while this guard is held, so a callable passed in should only touch the
    // record and return quickly.
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return 0;
    // A callable may capture the caller's arguments by reference, since it is run here and not
    // kept after the call.
    change(*record);
    refreshUnless(record, noRefresh);
    // The result says that the graph was found and changed; what the refresh returned is not
    // passed on.
    return 1;
}

GraphDensityPlot* findDensityPlot(GraphRecord& record, const GraphDensityPlot* plot)
{
    // The loop variable must be a reference: a copy would have an address of its own and never
    // match. The caller's pointer is only compared and not read, so null or an address from
    // another graph simply finds nothing.
    for (GraphDensityPlot& candidate : record.densityPlots)
        if (&candidate == plot)
            return &candidate;
    return nullptr;
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

// ---- Adders ---------------------------------------------------------------------------------

GraphRange* addGraphRange(INT_PTR graph, double x1, double x2, double y1, double y2, uint32_t colour,
                          uint8_t outline, const wchar_t* label, uint8_t noRefresh)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return nullptr;
    // The element is built in place in the record, so the address returned below is that of the
    // stored range and not of a temporary.
    GraphRange& range = record->ranges.emplace_back();
    // The corners are stored as given, with no ordering or finiteness check here.
    range.x1 = x1;
    range.x2 = x2;
    range.y1 = y1;
    range.y2 = y2;
    range.colour = colour;
    range.outline = outline;
    range.label = copied(label);
    refreshUnless(record, noRefresh);
    return &range;
} TAVLIN_EXPORT_GUARD(nullptr)

GraphPolyRange* addGraphPolyRange(INT_PTR graph, const wchar_t* label, uint32_t colour, const GraphPoint* points,
                                  int count, uint8_t filled, int lineWidth, int dashStyle, uint8_t closed,
                                  uint8_t noRefresh)
try {
    // Both tests come before the lookup, so a refused call touches neither the list nor the
    // points. A count of 0 passes in the library's build and fails in the program's, where the
    // spare element is required.
    if (!pointsReadable(points, count) || dataElements(count) < 0)
        return nullptr;
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return nullptr;
    // The range is completed as a local and moved into the record at the end, so the record does
    // not hold one with only some of its points.
    GraphPolyRange range;
    range.label = copied(label);
    range.colour = colour;
    range.filled = filled;
    range.lineWidth = lineWidth;
    range.dashStyle = dashStyle;
    range.closed = closed;
    // The program's last element is the spare slot; the library's is made here.
    range.points.assign(points, points + count);
    // The two counts are equal only in the library's build. Three points then become four stored
    // elements, the same as a program passing three points and its spare, so code reading the
    // range finds one spare at the end in either build.
    if (dataElements(count) == count)
        range.points.push_back(GraphPoint{0, 0});
    record->polyRanges.push_back(std::move(range));
    refreshUnless(record, noRefresh);
    return &record->polyRanges.back();
} TAVLIN_EXPORT_GUARD(nullptr)

GraphLineSeries* addGraphLine(INT_PTR graph, const GraphPoint* points, int count, uint32_t colour, int lineWidth,
                              int dashStyle, const wchar_t* name, int markerShape, int markerSize,
                              uint8_t markersOnly, uint8_t inLegend, uint8_t nameOnPlot, uint8_t noRefresh)
try {
    // A line keeps no spare, unlike a poly range: a program's count of 5 stores 4 points, and a
    // count of 1 adds a series without points.
    const int taken = dataElements(count);
    if (!pointsReadable(points, count) || taken < 0)
        return nullptr;
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return nullptr;
    GraphLineSeries series;
    series.points.assign(points, points + taken);
    series.colour = colour;
    // Only zero selects the default width of 2; a negative width is stored as it is. The marker
    // size below treats zero the same way, with 8 as its default.
    series.lineWidth = lineWidth == 0 ? 2 : lineWidth;
    series.dashStyle = dashStyle;
    series.name = copied(name);
    series.markerShape = markerShape;
    series.markerSize = markerSize == 0 ? 8 : markerSize;
    series.markersOnly = markersOnly;
    series.inLegend = inLegend;
    series.nameOnPlot = nameOnPlot;
    record->lineSeries.push_back(std::move(series));
    // The layout works from the whole record, so the series has to be in it already. It runs even
    // when noRefresh is set, and only for a flag of exactly 1; another nonzero value is stored
    // without a new layout.
    if (inLegend == 1)
        layoutGraphLegend(*record);
    refreshUnless(record, noRefresh);
    return &record->lineSeries.back();
} TAVLIN_EXPORT_GUARD(nullptr)

GraphDensityPlot* addGraphDensityPlot(INT_PTR graph, double x1, double x2, double y1, double y2,
                                      const double* values, int columns, int rows, uint32_t minimumColour,
                                      uint32_t maximumColour, const wchar_t* name,
                                      GraphColourFunction colourFunction, uint8_t noRefresh)
try {
    // (C + 1)(R + 1) values must be countable and readable.
    if (columns < 0 || rows < 0)
        return nullptr;
    // Columns and rows are the highest indexes, not counts, so 3 and 2 describe 4 x 3 = 12 values
    // and 0 and 0 describe one. Widening before the addition matters, as the largest int plus 1
    // would overflow, while the 64-bit product has room for any pair.
    const uint64_t cells = (uint64_t(columns) + 1) * (uint64_t(rows) + 1);
    // The limit is 2147483647 / 8 = 268435455 values, which keeps the byte size within a signed
    // 32-bit number. Indexes of 16383 and 16383 need 268435456 values and are refused by one.
    if (cells > uint64_t(std::numeric_limits<int32_t>::max()) / sizeof(double) || !values)
        return nullptr;
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return nullptr;
    GraphDensityPlot plot;
    plot.name = copied(name);
    plot.x1 = x1;
    plot.x2 = x2;
    plot.y1 = y1;
    plot.y2 = y2;
    plot.columns = columns;
    plot.rows = rows;
    plot.minimumColour = minimumColour;
    plot.maximumColour = maximumColour;
    plot.colourFunction = colourFunction;
    plot.valueFont = defaultDensityValueFont;
    // The values are copied, so the caller may free or reuse its array once the call returns.
    plot.values.assign(values, values + cells);
    // NaN takes part in neither the minimum nor the maximum.
    plot.minimum = INFINITY;
    // Starting from crossed infinities lets the first real number replace both ends: 3, NaN, 7
    // gives 3 and 7. If no value is a number they stay crossed, the span is negative and
    // densityCellColour uses the colour at the minimum.
    plot.maximum = -INFINITY;
    for (double value : plot.values) {
        if (value < plot.minimum)
            plot.minimum = value;
        if (value > plot.maximum)
            plot.maximum = value;
    }
    // One cached text per cell, in step with the values. paintDensityPlot indexes this array
    // without growing it, so its size must stay (columns + 1) * (rows + 1).
    plot.cellTexts.resize(cells);
    record->densityPlots.push_back(std::move(plot));
    refreshUnless(record, noRefresh);
    // This address is the plot's identity for setGraphDensityOptions and setGraphDensityLabels, so
    // the container must not move its plots as more are added.
    return &record->densityPlots.back();
} TAVLIN_EXPORT_GUARD(nullptr)

GraphBarSet* addGraphBars(INT_PTR graph, const GraphBar* bars, int count, uint8_t orientation, uint8_t noRefresh)
try {
    // Here the data count only decides whether the call is accepted and whether a spare is
    // appended; the copying below uses the full count.
    const int taken = dataElements(count);
    if (!pointsReadable(bars, count) || taken < 0)
        return nullptr;
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return nullptr;
    GraphBarSet& set = record->barSets.emplace_back();
    set.orientation = orientation;
    // The program's last element is the spare slot, copied as the rest; the library's is made here.
    set.bars.assign(bars, bars + count);
    // Equal counts mean the library's build, where the caller passed no spare. The one added here
    // gets no entry in the labels and keeps its default label.
    if (taken == count)
        set.bars.push_back(GraphBar{});
    set.labels.reserve(count);
    // The program's spare bar goes through this loop too, so its label must be null or a readable
    // string like the others.
    for (int i = 0; i < count; ++i)
        set.labels.push_back(copied(bars[i].label));
    // The bars still hold the caller's label pointers and are now pointed at the set's own copies.
    // This waits until the last label is in place, because a growing vector could move short
    // strings, whose characters lie inside the string object. Changing the set's labels later
    // would leave these pointers behind.
    for (int i = 0; i < count; ++i)
        set.bars[i].label = set.labels[i].c_str();
    refreshUnless(record, noRefresh);
    return &set;
} TAVLIN_EXPORT_GUARD(nullptr)

GraphFeature* addGraphFeature(INT_PTR graph, const wchar_t* text, uint32_t colour, GraphFont* font, float x,
                              float y, float angle, uint8_t noRefresh)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return nullptr;
    GraphFeature& feature = record->features.emplace_back();
    feature.text = copied(text);
    feature.colour = colour;
    // A null font selects the shared default, so a feature is not left without a font.
    feature.font = font ? font : defaultGraphFont;
    feature.x = x;
    feature.y = y;
    feature.angle = angle;
    refreshUnless(record, noRefresh);
    return &feature;
} TAVLIN_EXPORT_GUARD(nullptr)

GraphRuler* addGraphRuler(INT_PTR graph, double value, uint8_t orientation, const wchar_t* label, uint32_t colour,
                          int width, int dashStyle, GraphFont* font, uint8_t noRefresh)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return nullptr;
    GraphRuler& ruler = record->rulers.emplace_back();
    ruler.value = value;
    ruler.orientation = orientation;
    ruler.label = copied(label);
    ruler.colour = colour;
    // Zero and negative widths both become 1, whereas addGraphLine replaces only zero.
    ruler.width = width <= 0 ? 1 : width;
    ruler.dashStyle = dashStyle;
    ruler.font = font ? font : defaultRulerFont;
    refreshUnless(record, noRefresh);
    return &ruler;
} TAVLIN_EXPORT_GUARD(nullptr)

// ---- Setters --------------------------------------------------------------------------------

int setGraphTitle(INT_PTR graph, const wchar_t* text, uint32_t colour, uint8_t noRefresh)
try {
    // The text is copied inside the callable, so nothing is allocated for a graph that is not
    // found. A null text clears the title.
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        r.title = copied(text);
        r.titleColour = colour;
    });
} TAVLIN_EXPORT_GUARD(0)

int setGraphAxisTitles(INT_PTR graph, const wchar_t* xTitle, const wchar_t* yTitle, uint8_t noRefresh)
try {
    // Both titles are replaced together, so passing null for one of them empties it instead of
    // keeping it.
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        r.xAxisTitle = copied(xTitle);
        r.yAxisTitle = copied(yTitle);
    });
} TAVLIN_EXPORT_GUARD(0)

int setGraphTitleFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh)
try {
    // The member pointer tells setFontSlot which font of the record to swap; the other font
    // setters differ only in this argument.
    return setFontSlot(graph, &GraphRecord::titleFont, face, points, flags, noRefresh);
} TAVLIN_EXPORT_GUARD(0)

int setGraphAxisTitleFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh)
try {
    return setFontSlot(graph, &GraphRecord::axisTitleFont, face, points, flags, noRefresh);
} TAVLIN_EXPORT_GUARD(0)

int setGraphAxisNumberFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh)
try {
    return setFontSlot(graph, &GraphRecord::axisNumberFont, face, points, flags, noRefresh);
} TAVLIN_EXPORT_GUARD(0)

int setGraphSeriesLabelFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh)
try {
    return setFontSlot(graph, &GraphRecord::seriesLabelFont, face, points, flags, noRefresh);
} TAVLIN_EXPORT_GUARD(0)

int setGraphAxisTitleColour(INT_PTR graph, uint32_t colour, uint8_t noRefresh)
try {
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) { r.axisTitleColour = colour; });
} TAVLIN_EXPORT_GUARD(0)

int setGraphAxisNumberColour(INT_PTR graph, uint32_t colour, uint8_t noRefresh)
try {
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) { r.axisNumberColour = colour; });
} TAVLIN_EXPORT_GUARD(0)

int setGraphTickColour(INT_PTR graph, uint32_t colour, uint8_t noRefresh)
try {
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) { r.tickColour = colour; });
} TAVLIN_EXPORT_GUARD(0)

int setGraphMargins(INT_PTR graph, int outerMargin, int labelGap, int axisTitlePadding, uint8_t noRefresh)
try {
    // The three distances are stored unchecked, negative values included.
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        r.outerMargin = outerMargin;
        r.labelGap = labelGap;
        r.axisTitlePadding = axisTitlePadding;
    });
} TAVLIN_EXPORT_GUARD(0)

int setGraphFrame(INT_PTR graph, int width, uint32_t colour, uint8_t noRefresh)
try {
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        r.frameWidth = width;
        r.frameColour = colour;
    });
} TAVLIN_EXPORT_GUARD(0)

int setGraphTicks(INT_PTR graph, int length, int width, int minimumSpacing, uint8_t noRefresh)
try {
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        r.tickLength = length;
        r.tickWidth = width;
        r.minTickSpacing = minimumSpacing;
    });
} TAVLIN_EXPORT_GUARD(0)

int setGraphTickMarksShown(INT_PTR graph, uint8_t shown, uint8_t noRefresh)
try {
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) { r.tickMarksShown = shown; });
} TAVLIN_EXPORT_GUARD(0)

int setGraphGrid(INT_PTR graph, uint8_t majorShown, uint32_t majorColour, int majorWidth, uint8_t minorShown,
                 uint32_t minorColour, int minorWidth, uint8_t originShown, uint32_t originColour, int originWidth,
                 uint8_t noRefresh)
try {
    // Major, minor and origin lines are set as one group, so a caller that wants to change one of
    // them has to pass the present values of the others again.
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        r.majorGridShown = majorShown;
        r.majorGridColour = majorColour;
        r.majorGridWidth = majorWidth;
        r.minorGridShown = minorShown;
        r.minorGridColour = minorColour;
        r.minorGridWidth = minorWidth;
        r.originLinesShown = originShown;
        r.originLineColour = originColour;
        r.originLineWidth = originWidth;
    });
} TAVLIN_EXPORT_GUARD(0)

int setGraphRanges(INT_PTR graph, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
                   uint8_t noRefresh)
try {
    const bool finite = std::isfinite(xMinimum) && std::isfinite(xMaximum) && std::isfinite(yMinimum) &&
                        std::isfinite(yMaximum);
    // Equal or reversed ends are refused because painting divides by the width and height of the
    // range. The test comes before the lookup, so a 0 can mean bad numbers as well as an unknown
    // graph.
    if (!finite || !(xMaximum > xMinimum) || !(yMaximum > yMinimum))
        return 0;
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        // The field lock is taken inside the list guard and let go when the callable ends, before
        // changeGraph refreshes. Keep that order, since painting may need the same fields.
        graphcore::LockGuard fields(r.fieldLock);
        // The default and the current range change together here, while the axis ranges dialog
        // sets only the current one and leaves the defaults alone.
        r.defaultXMin = r.xMin = xMinimum;
        r.defaultXMax = r.xMax = xMaximum;
        r.defaultYMin = r.yMin = yMinimum;
        r.defaultYMax = r.yMax = yMaximum;
        // The pan is a pixel offset on top of the range; a leftover one would shift the new range
        // away from the limits just asked for.
        r.panX = 0;
        r.panY = 0;
    });
} TAVLIN_EXPORT_GUARD(0)

int scrollGraph(INT_PTR graph, double dx, double dy, uint8_t noRefresh)
try {
    // An infinity or NaN added to the pan would stay there through later scrolls, so it is refused
    // before the graph is looked up.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return 0;
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        graphcore::LockGuard fields(r.fieldLock);
        // Each call is truncated by itself in the whole-pixel build, so two scrolls of 0.6 move
        // nothing, while the other build adds them up to 1.2. In both, positive distances move the
        // data right and down.
        if constexpr (GraphBuild::panMotion == PanMotion::ImmediateWholePixels) {
            r.panX = saturatedSum(r.panX, wholePixels(dx));
            r.panY = saturatedSum(r.panY, wholePixels(dy));
        } else {
            r.panX += dx;
            r.panY += dy;
        }
    });
} TAVLIN_EXPORT_GUARD(0)

int setGraphDensityOptions(INT_PTR graph, GraphDensityPlot* plot, uint8_t cellGridShown, int cellGridWidth,
                           uint32_t cellGridColour, uint8_t noRefresh)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    // The plot is searched for only in the named graph, so a plot that belongs to another graph
    // gives 0, just as an unknown graph does.
    GraphDensityPlot* found = record ? findDensityPlot(*record, plot) : nullptr;
    if (!found)
        return 0;
    // The painter draws the cell grid only when this flag is exactly 1.
    found->cellGridShown = cellGridShown;
    found->cellGridWidth = cellGridWidth;
    found->cellGridColour = cellGridColour;
    refreshUnless(record, noRefresh);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int setGraphDensityLabels(INT_PTR graph, GraphDensityPlot* plot, uint8_t valuesShown, uint8_t tooltipValues,
                          uint8_t noRefresh)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    GraphDensityPlot* found = record ? findDensityPlot(*record, plot) : nullptr;
    if (!found)
        return 0;
    // As with the grid, the painter writes values only for a flag of exactly 1, and leaves them
    // out when the cells are too narrow.
    found->valuesShown = valuesShown;
    found->tooltipValues = tooltipValues;
    refreshUnless(record, noRefresh);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

// ---- Other operations -----------------------------------------------------------------------

int clearGraph(INT_PTR graph, uint8_t noRefresh)
try {
    return changeGraph(graph, noRefresh, [&](GraphRecord& r) {
        // Clearing destroys the elements, so addresses returned earlier by the adders must not be
        // used afterwards. Titles, fonts, colours and axis ranges are kept.
        r.lineSeries.clear();
        r.ranges.clear();
        r.polyRanges.clear();
        r.densityPlots.clear();
        r.barSets.clear();
        r.features.clear();
        r.rulers.clear();
    });
} TAVLIN_EXPORT_GUARD(0)

int resizeGraph(INT_PTR graph, int x, int y, int width, int height, uint8_t noRepaint)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return 0;
    // No refresh is requested here, because MoveWindow itself sends WM_SIZE when the size changes.
    // The flag is turned round, as the function asks whether to repaint; the 1 below says only
    // that the graph was found.
    MoveWindow(record->containerWindow, x, y, width, height, noRepaint ? FALSE : TRUE);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int refreshGraph(INT_PTR graph)
try {
    GraphListGuard list;
    GraphRecord* record = findGraph(graph, list);
    if (!record)
        return 0;
    ++graphWorkCounters.refreshes;
    // The size handling is run by a direct call although the window has not changed size, and
    // before the redraw is requested. Both message parameters are zero, so the handler cannot take
    // the dimensions from them.
    graphCallback(record->containerWindow, WM_SIZE, 0, 0);
    RefreshPanelEx(reinterpret_cast<INT_PTR>(record->containerWindow), nullptr, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)
