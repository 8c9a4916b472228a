/* Tavlin graph control: the operations and element records of the graph for
 * programs that link the static library. The graph is not exported from
 * Tavlin.dll. C++ only; include after tavlin.h.
 *
 * A graph argument is the graph's control number or one of its panel windows
 * (INT_PTR). Colours are ARGB; sizes are pixels at the screen preset. The
 * last byte of every operation that changes what is shown is a no-refresh
 * flag: 0 redraws at once. Operations return 0 when no graph is found. */
#pragma once

#include <windows.h>

#include <cstdint>

/* One data point. */
struct GraphPoint {
    double x, y;
};

/* A bar as programs fill them in arrays for addGraphBars. From equal to To
 * centres the bar on that value. The drawn rectangle is written by the paint. */
struct GraphBar {
    double baseValue, endValue;
    double from, to;
    uint32_t colour;
    const wchar_t* label;
    float drawnLeft, drawnTop, drawnRight, drawnBottom;
};

/* Opaque records: a font for every output preset, and the elements the
 * adders return (valid until clearGraph or the graph's destruction). */
struct GraphFont;
struct GraphRange;
struct GraphPolyRange;
struct GraphLineSeries;
struct GraphDensityPlot;
struct GraphBarSet;
struct GraphFeature;
struct GraphRuler;

/* A density plot's colour callback: the address of a cell's value in, the cell's colour out. */
typedef uint32_t(__stdcall* GraphColourFunction)(const double* value);

/* Dash styles. */
#define GRAPHDASH_SOLID 0
#define GRAPHDASH_DASH 1
#define GRAPHDASH_DOT 2
#define GRAPHDASH_DASHDOT 3
#define GRAPHDASH_DASHDOTDOT 4

/* Output presets of setGraphQuality. */
#define GRAPHQUALITY_DRAFT 1
#define GRAPHQUALITY_HIGH 2
#define GRAPHQUALITY_VERYHIGH 3

/* Creation: the container window for a number 0 to 10000, the allocated
 * number for -1, 0 on failure. */
INT_PTR createGraph(HWND parent, int number, int x, int y, int width, int height);
int freeGraph(INT_PTR graph);
HWND getGraphWindow(INT_PTR graph);

/* Fonts: flags as LoadFontEx takes them. */
GraphFont* createGraphFont(const wchar_t* face, int points, int flags);
int freeGraphFont(GraphFont* font);

/* Adders. */
GraphRange* addGraphRange(INT_PTR graph, double x1, double x2, double y1, double y2, uint32_t colour,
                          uint8_t outline, const wchar_t* label, uint8_t noRefresh);
GraphPolyRange* addGraphPolyRange(INT_PTR graph, const wchar_t* label, uint32_t colour, const GraphPoint* points,
                                  int count, uint8_t filled, int lineWidth, int dashStyle, uint8_t closed,
                                  uint8_t noRefresh);
GraphLineSeries* addGraphLine(INT_PTR graph, const GraphPoint* points, int count, uint32_t colour, int lineWidth,
                              int dashStyle, const wchar_t* name, int markerShape, int markerSize,
                              uint8_t markersOnly, uint8_t inLegend, uint8_t nameOnPlot, uint8_t noRefresh);
/* values: (columns + 1) x (rows + 1) doubles, column by column. */
GraphDensityPlot* addGraphDensityPlot(INT_PTR graph, double x1, double x2, double y1, double y2,
                                      const double* values, int columns, int rows, uint32_t minimumColour,
                                      uint32_t maximumColour, const wchar_t* name,
                                      GraphColourFunction colourFunction, uint8_t noRefresh);
GraphBarSet* addGraphBars(INT_PTR graph, const GraphBar* bars, int count, uint8_t orientation, uint8_t noRefresh);
GraphFeature* addGraphFeature(INT_PTR graph, const wchar_t* text, uint32_t colour, GraphFont* font, float x,
                              float y, float angle, uint8_t noRefresh);
GraphRuler* addGraphRuler(INT_PTR graph, double value, uint8_t orientation, const wchar_t* label, uint32_t colour,
                          int width, int dashStyle, GraphFont* font, uint8_t noRefresh);

/* Setters: 1, or 0 when the graph (or the font, or the density plot) is not found. */
int setGraphTitle(INT_PTR graph, const wchar_t* text, uint32_t colour, uint8_t noRefresh);
int setGraphAxisTitles(INT_PTR graph, const wchar_t* xTitle, const wchar_t* yTitle, uint8_t noRefresh);
int setGraphTitleFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh);
int setGraphAxisTitleFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh);
int setGraphAxisNumberFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh);
int setGraphSeriesLabelFont(INT_PTR graph, const wchar_t* face, int points, int flags, uint8_t noRefresh);
int setGraphAxisTitleColour(INT_PTR graph, uint32_t colour, uint8_t noRefresh);
int setGraphAxisNumberColour(INT_PTR graph, uint32_t colour, uint8_t noRefresh);
int setGraphTickColour(INT_PTR graph, uint32_t colour, uint8_t noRefresh);
int setGraphMargins(INT_PTR graph, int outerMargin, int labelGap, int axisTitlePadding, uint8_t noRefresh);
int setGraphFrame(INT_PTR graph, int width, uint32_t colour, uint8_t noRefresh);
int setGraphTicks(INT_PTR graph, int length, int width, int minimumSpacing, uint8_t noRefresh);
int setGraphTickMarksShown(INT_PTR graph, uint8_t shown, uint8_t noRefresh);
int setGraphGrid(INT_PTR graph, uint8_t majorShown, uint32_t majorColour, int majorWidth, uint8_t minorShown,
                 uint32_t minorColour, int minorWidth, uint8_t originShown, uint32_t originColour, int originWidth,
                 uint8_t noRefresh);
/* 0 unless every value is finite and each maximum lies above its minimum. */
int setGraphRanges(INT_PTR graph, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
                   uint8_t noRefresh);
/* Pans by pixels; 0 for a non-finite distance. */
int scrollGraph(INT_PTR graph, double dx, double dy, uint8_t noRefresh);
int setGraphDensityOptions(INT_PTR graph, GraphDensityPlot* plot, uint8_t cellGridShown, int cellGridWidth,
                           uint32_t cellGridColour, uint8_t noRefresh);
int setGraphDensityLabels(INT_PTR graph, GraphDensityPlot* plot, uint8_t valuesShown, uint8_t tooltipValues,
                          uint8_t noRefresh);

/* Other operations. */
int clearGraph(INT_PTR graph, uint8_t noRefresh);
int resizeGraph(INT_PTR graph, int x, int y, int width, int height, uint8_t noRepaint);
int refreshGraph(INT_PTR graph);
/* Selects the output preset 1 to 3 (others are ignored); returns 0. */
int setGraphQuality(int index);
// Output: preset 0 opens the quality dialog, whose Okay outputs again at the
// chosen preset (the call itself returns 0).
// Copies the graph, rendered off-screen at preset 1 to 3, to the clipboard
// as a bitmap; the graph is left as it was. 1, or 0 on failure.
int copyGraph(INT_PTR graph, int quality);
// Prints the graph, rendered off-screen at preset 1 to 3 and stretched over
// the page of the printer the print dialog gives. 1 when the page was drawn,
// else 0.
int printGraph(INT_PTR graph, int quality);
// Saves the graph, rendered off-screen at preset 1 to 3, as a TIFF file
// carrying the preset's resolution; a name without an extension gets
// ".tiff"; an empty name asks with the file-save dialog. An existing file is
// replaced only by a complete new one. 1 when written and its resolution
// set, else 0.
int saveGraphAsTiff(INT_PTR graph, const wchar_t* fileName, int quality);
