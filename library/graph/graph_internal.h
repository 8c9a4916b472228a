// Internal interface of the graph control: its records, the module state,
// and the routines the graph's files share.
//
// Sections:
//   1. Element records
//   2. Graph fonts and quality presets
//   3. The graph record
//   4. Module state
//   5. Shared routines
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "tavlin.h"
#include "tavlin_graph.h"
#include "graph_build.h"
#include "graph_core.h"

// The compiled range pattern (PCRE2, 8-bit code units).
struct pcre2_real_code_8;

// ---- 1. Element records ---------------------------------------------------------------------
// The element records are named in the public header, so they live beside it.

struct GraphRange {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    uint32_t colour = 0;
    std::wstring label;
    uint8_t outline = 0;
};

struct GraphPolyRange {
    std::wstring label;
    uint32_t colour = 0;
    int32_t lineWidth = 0;
    int32_t dashStyle = 0;
    uint8_t closed = 0;
    uint8_t filled = 0;
    std::vector<GraphPoint> points;  // one slot more than given; the last stays (0, 0)
};

struct GraphLineSeries {
    std::vector<GraphPoint> points;
    uint32_t colour = 0;
    std::wstring name;
    int32_t lineWidth = 2;
    int32_t dashStyle = 0;
    int32_t markerShape = 0;
    int32_t markerSize = 8;
    uint8_t markersOnly = 0;
    uint8_t inLegend = 0;
    uint8_t nameOnPlot = 0;
};

struct GraphCellText {
    std::wstring text;
    int32_t width = 0;
};

struct GraphDensityPlot {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int32_t columns = 0, rows = 0;  // the highest column and row index
    std::vector<double> values;      // column by column: values[column * (rows + 1) + row]
    std::vector<GraphCellText> cellTexts;
    double minimum = 0, maximum = 0;
    uint32_t minimumColour = 0, maximumColour = 0;
    std::wstring name;
    uint8_t valuesShown = 1;
    uint8_t tooltipValues = 1;
    uint8_t cellGridShown = 0;
    int32_t cellGridWidth = 1;
    uint32_t cellGridColour = 0xFF000000;
    GraphFont* valueFont = nullptr;
    GraphColourFunction colourFunction = nullptr;
    double value(int column, int row) const { return values[static_cast<size_t>(column) * (rows + 1) + row]; }
};

struct GraphBarSet {
    uint8_t orientation = 0;
    std::vector<GraphBar> bars;        // one slot more than given
    std::vector<std::wstring> labels;  // the bars' label texts, which their label pointers name
};

struct GraphFeature {
    float x = 0, y = 0, angle = 0;
    std::wstring text;
    uint32_t colour = 0;
    GraphFont* font = nullptr;
};

struct GraphRuler {
    std::wstring label;
    uint8_t orientation = 0;
    double value = 0;
    uint32_t colour = 0;
    int32_t width = 1;
    int32_t dashStyle = 0;
    GraphFont* font = nullptr;
};

// ---- 2. Graph fonts and quality presets ----------------------------------------------------

constexpr int graphPresetCount = 5;  // entries 1 to 3 are filled
constexpr int graphFontPresets = 4;  // a font holds one handle for each of the presets 0 to 3

struct GraphFont {
    std::wstring face;
    int32_t points = 0;
    int32_t flags = 0;  // the flags left after decoding
    std::array<HFONT, graphFontPresets> fonts{};
};

namespace tavlin {

struct GraphQualityPreset {
    int32_t dotsPerInch = 0;
    double scale = 0;
    int32_t pageWidth = 0, pageHeight = 0;
    std::wstring name;
};

// ---- 3. The graph record --------------------------------------------------------------------

struct GraphDialogState {
    HWND dialog = nullptr;
    int32_t xMinimumField = 0, xMaximumField = 0, yMaximumField = 0, yMinimumField = 0;
    int32_t applyButton = 0, cancelButton = 0;
    int32_t okayButton = 0, qualityCancelButton = 0;
    std::array<int32_t, graphPresetCount> qualityOptions{};
    int32_t pendingCommand = 0;
};

struct GraphRecord {
    int32_t controlNumber = 0;
    HWND containerWindow = nullptr, plotWindow = nullptr;
    int32_t plotWidth = 0, plotHeight = 0;
    int32_t outerMargin = 60;
    int32_t labelGap = 6;
    uint8_t tickMarksShown = 1;
    int32_t tickLength = 8;
    int32_t tickWidth = 2;
    GraphBuild::TickSpacing minTickSpacing = 40;
    uint32_t tickColour = 0xFF000000;
    double defaultXMin = 0, defaultYMin = 0, defaultXMax = 0, defaultYMax = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double firstXTick = 0, firstYTick = 0, lastXTick = 0, lastYTick = 0;
    int32_t xTickDistance = 0, yTickDistance = 0;
    std::wstring title;
    GraphFont* titleFont = nullptr;
    int32_t titlePadding = 10;
    uint32_t titleColour = 0xFF000000;
    std::wstring xAxisTitle, yAxisTitle;
    GraphFont* axisTitleFont = nullptr;
    uint32_t axisTitleColour = 0xFF000000;
    GraphFont* axisNumberFont = nullptr;
    uint32_t axisNumberColour = 0xFF000000;
    int32_t axisTitlePadding = 10;
    int32_t frameWidth = 2;
    uint32_t frameColour = 0xFF848484;
    uint8_t majorGridShown = 1;
    uint32_t majorGridColour = 0xFFCCCCCC;
    int32_t majorGridWidth = 1;
    uint8_t minorGridShown = 1;
    uint32_t minorGridColour = 0xFFEAEAEA;
    int32_t minorGridWidth = 1;
    GraphFont* rangeLabelFont = nullptr;
    GraphFont* seriesLabelFont = nullptr;
    GraphFont* barLabelFont = nullptr;
    GraphFont* barValueFont = nullptr;
    uint8_t originLinesShown = 0;
    int32_t originLineWidth = 1;
    uint32_t originLineColour = 0xFF000000;
    HWND tooltipWindow = nullptr;
    int32_t panAnimationId = -1, zoomAnimationId = -1, zoomBoxAnimationId = -1;
    // Whole pixels in the program's build, which has no glide.
    GraphBuild::PanOffset panX = 0, panY = 0;
    double panVelocityX = 0, panVelocityY = 0;
    double panTravelX = 0, panTravelY = 0;
    int32_t panSamplesX = 0, panSamplesY = 0;
    int32_t panState = 0;
    int32_t panLastX = 0, panLastY = 0;
    int32_t panIdleSteps = 0;
    double zoomRatio = 1.4, zoomRatioInUse = 0, zoomDecay = 1.1, zoomStep = 0;
    double zoomCentreX = 0, zoomCentreY = 0;
    uint8_t zoomBoxShown = 0;
    int32_t zoomBoxStartX = 0, zoomBoxStartY = 0, zoomBoxEndX = 0, zoomBoxEndY = 0;
    HWND legendWindow = nullptr;
    GraphFont* legendFont = nullptr;
    int32_t legendWidth = 0, legendHeight = 0;
    GraphDialogState rangesDialog, qualityDialog;
    // The element lists, in adding order. std::list keeps each element's
    // address, which is its handle.
    std::list<GraphRange> ranges;
    std::list<GraphPolyRange> polyRanges;
    std::list<GraphLineSeries> lineSeries;
    std::list<GraphDensityPlot> densityPlots;
    std::list<GraphBarSet> barSets;
    std::list<GraphFeature> features;
    std::list<GraphRuler> rulers;
    // Guards the pan, zoom, range and box fields between the GUI thread and
    // the animation thread. Never held across a refresh, an animation start
    // or stop, or a message sent to another thread.
    graphcore::Lock fieldLock;
};

// ---- 4. Module state (graph_state.cpp) ------------------------------------------------------

extern std::array<GraphQualityPreset, graphPresetCount> graphQualityPresets;
extern int32_t currentGraphQuality;
extern std::list<std::unique_ptr<GraphFont>> graphFontList;
extern GraphFont *defaultGraphFont, *defaultTitleFont, *defaultAxisTitleFont, *defaultAxisNumberFont,
    *defaultRangeLabelFont, *defaultSeriesLabelFont, *defaultDensityValueFont, *defaultBarLabelFont,
    *defaultBarValueFont, *defaultRulerFont, *defaultLegendFont;
constexpr int graphCommandCount = 8;
extern std::array<uint16_t, graphCommandCount> graphCommandIds;
// Indexes into graphCommandIds, in the order the numbers are drawn.
enum GraphCommand {
    COMMAND_DEFAULT_RANGES = 0,
    COMMAND_SET_RANGES = 1,
    COMMAND_COPY = 2,
    COMMAND_SAVE = 3,
    COMMAND_PRINT = 4,
    COMMAND_ZOOM_IN = 5,
    COMMAND_ZOOM_OUT = 6,
};
extern uint16_t graphCommandCounter;
extern HCURSOR graphArrowCursor, graphWaitCursor;
extern HHOOK wheelRedirectHookHandle;
extern int32_t graphPanning, graphZoomBoxTracking;
// The graphs that hold graphPanning and graphZoomBoxTracking.
extern GraphRecord *graphPanningRecord, *graphZoomBoxRecord;
// The graphs alive, in creation order. The animation callbacks look their
// record up here and hold the lock while a step runs, so a graph is freed
// only between steps. In the program's build the list is where operations
// find their graph, each under the lock from its walk to its end.
extern graphcore::Lock graphListLock;
extern std::vector<GraphRecord*> graphList;
// Holds graphListLock for an operation in the program's build; nothing in the
// library's, whose animation steps take the lock and whose stops may wait
// for them.
class GraphListGuard {
public:
    GraphListGuard()
    {
        if constexpr (graphListBuild)
            graphListLock.enter();
    }
    ~GraphListGuard()
    {
        if constexpr (graphListBuild)
            graphListLock.leave();
    }
    GraphListGuard(const GraphListGuard&) = delete;
    GraphListGuard& operator=(const GraphListGuard&) = delete;
};
// The whole-pixel tick steps of the last container paint at even steps,
// whichever graph it was: a step that shrinks takes the pan along. The
// cursor in screen coordinates at the start or last step of a whole-pixel pan.
extern int32_t previousXTickStep, previousYTickStep;
extern POINT panLastCursor;
extern HMENU graphContextMenu;
extern HWND graphMenuOwner;
// Shows the context menu modally; the choice reaches the window as a menu
// command. Replaceable, so that tests count the displays.
using GraphMenuDisplay = int (*)(HMENU menu, HWND window, int x, int y);
extern GraphMenuDisplay graphMenuDisplay;
extern int32_t graphDialogQuality;
// The printer printGraph draws on: the default asks with the print dialog
// and prints on the chosen printer; tests put a page of memory in its place.
class GraphPrintTarget {
public:
    virtual ~GraphPrintTarget() = default;
    virtual HDC pageDC() = 0;
    virtual SIZE pageSize() = 0;
    virtual bool startJob(const wchar_t* name) = 0;
    virtual bool startPage() = 0;
    virtual void endPage() = 0;
    virtual void endJob() = 0;
};
// Null when the user cancelled or no printer could be opened.
using GraphPrintTargetMaker = std::unique_ptr<GraphPrintTarget> (*)(HWND owner);
extern GraphPrintTargetMaker graphPrintTargetMaker;
// Asks for the name of the TIFF to write; empty when cancelled.
using GraphSaveDialog = std::wstring (*)(HWND owner);
extern GraphSaveDialog graphSaveDialog;
// Compiled on first use and kept for the process.
extern pcre2_real_code_8* graphRangePattern;
extern bool graphModuleStarted;
// Work the graphs did, for the benchmark and the tests: counts only grow.
struct GraphWorkCounters {
    uint64_t numberFormats = 0;  // formatAxisNumber on a device context
    uint64_t textMeasures = 0;   // measureGraphText
    uint64_t refreshes = 0;      // refreshGraph
};
extern GraphWorkCounters graphWorkCounters;

// ---- 5. Shared routines ---------------------------------------------------------------------

// The module's start-up: once per process; later calls do nothing. 0.
int initGraphModule();
uint16_t allocateGraphCommandId();
LRESULT CALLBACK wheelRedirectHook(int code, WPARAM wParam, LPARAM lParam);

// Mouse interaction (graph_interaction.cpp). Modes: 1 button down, 0 move
// with the button down, -1 button up or capture lost.
int setGraphPanning(GraphRecord& record, HWND window, int mode);
int setGraphZoomBox(GraphRecord& record, HWND window, int mode);
// The wheel zoom of a distance (the wheel message's signed high word).
void zoomGraphByWheel(GraphRecord& record, int distance);
// The animation of kind 0 pan, 1 wheel zoom, 2 zoom box, 3 box zoom; p2 is the record.
int32_t CALLBACK graphPanZoomAnimation(int32_t id, int32_t command, intptr_t kind, intptr_t record);
// 1 when it made the plot's tooltip window, 0 when it updated the text or failed.
int setGraphTooltip(GraphRecord& record, const wchar_t* text);
// The context menu (graph_menu.cpp); x, y in screen coordinates. Both 0.
int showGraphContextMenu(GraphRecord& record, HWND window, int x, int y);
int handleGraphCommand(GraphRecord& record, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the context menu through the library's popup display.
int displayGraphMenu(HMENU menu, HWND window, int x, int y);
// The range and quality dialogs (graph_dialogs.cpp), modeless; a request
// while the graph's dialog of that kind is open does nothing. Both 0.
int showAxisRangesDialog(GraphRecord& record, int x, int y, int width, int height);
// The pending command is the Copy, Save or Print number that Okay carries out.
int showGraphQualityDialog(GraphRecord& record, int32_t pendingCommand);
// Destroys the graph's open dialogs, before its record is freed.
void closeGraphDialogs(GraphRecord& record);
INT_PTR CALLBACK graphDialogCallback(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// One or more digits, points and minus signs, nothing else.
bool isRangeNumberText(const wchar_t* text);
// Output files (graph_output.cpp). The patch rewrites XResolution and
// YResolution to dpi/1 and ResolutionUnit to inches in the first directory:
// 1 when all three were found and written, else 0 and the file unchanged.
uint16_t swapBytes16(uint16_t value);
uint32_t swapBytes32(uint32_t value);
int patchTiffResolution(const wchar_t* name, int dotsPerInch);
// The last GDI+ encoder of a MIME type; false when there is none.
bool findEncoder(const wchar_t* mimeType, CLSID* encoder);
int saveBitmapAsTiff(const wchar_t* name, HBITMAP bitmap, int compression);
// The bitmap as a TIFF at `name` with the resolution patched; the old file stays on failure.
int writeGraphTiff(HBITMAP bitmap, const std::wstring& name, int dotsPerInch);
// The print dialog's printer, and the file-save dialog (graph_output.cpp).
std::unique_ptr<GraphPrintTarget> choosePrinter(HWND owner);
std::wstring askTiffFileName(HWND owner);
// The live registry and the end of a graph's animations and module flags, before its record is freed.
void registerLiveGraph(GraphRecord* record);
void endGraphInteraction(GraphRecord* record);

// The current preset (draft when the index is out of the table's filled range).
const GraphQualityPreset& currentPreset();
inline double currentScale() { return currentPreset().scale; }
// A size in screen pixels at the current preset, rounded to nearest (halves to even).
int scaledSize(double size);

// The record of a graph argument, found while the caller holds the guard;
// null when there is none. The program's build takes a number or a
// container window only.
GraphRecord* findGraph(INT_PTR graph, const GraphListGuard& held = GraphListGuard());
// The record a window carries, or else its parent.
GraphRecord* graphOfWindow(HWND window);
// A panel window's end: it carries the record no longer.
void forgetGraphWindow(HWND window);
// The container's end: the record leaves the list and its number is free.
void releaseGraphNumber(const GraphRecord& record);

// Fonts (graph_fonts.cpp).
HFONT graphFontHandle(const GraphFont* font);
bool isDefaultGraphFont(const GraphFont* font);

// Window procedures.
LRESULT CALLBACK graphCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK graphPlotCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK graphLegendCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int layoutGraphLegend(GraphRecord& record);
// Ranges that can be shown: finite, each maximum above its minimum.
bool graphRangesValid(const GraphRecord& record);
// The data values at the plot's edges, which every layer maps from: the
// ranges, or at even tick steps the first and the last tick the view snapped to.
struct PlotSpan {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
PlotSpan plotSpan(const GraphRecord& record);
// False when the span cannot be mapped onto a plot of that size: no size,
// or an axis whose ends are equal or not finite.
bool plotSpanMaps(const PlotSpan& span, double width, double height);
// At even tick steps, the first and the last tick of each axis of the
// ranges on a plot of that size, read back from their labels.
void updateDisplayedRanges(GraphRecord& record, double width, double height);
// Raises a MINMAXINFO's maximum tracking size to the current preset's page.
void allowPresetPage(LPARAM minMaxInfo);

// The plot box of the container (client size cw x ch) for a legend lh high.
struct PlotBox {
    int x = 0, y = 0;
    double width = 0, height = 0;
};
PlotBox computePlotBox(const GraphRecord& record, HDC dc, int clientWidth, int clientHeight, int legendHeight);
// The same with the legend's own height, as the layout and the paint take it.
PlotBox currentPlotBox(const GraphRecord& record, HDC dc, int clientWidth, int clientHeight);

// Frees a font of a graph's slot unless it is one of the module's defaults.
void releaseGraphFont(GraphFont* font);

}  // namespace tavlin
