// The graph module's state, shared by all graphs.
#include "graph_internal.h"

namespace tavlin {

std::array<GraphQualityPreset, graphPresetCount> graphQualityPresets;
int32_t currentGraphQuality = 1;
// The list owns its fonts, so erasing an entry deletes the font and leaves any raw pointer to it
// dangling, including a default below that points at it.
std::list<std::unique_ptr<GraphFont>> graphFontList;
GraphFont *defaultGraphFont = nullptr, *defaultTitleFont = nullptr, *defaultAxisTitleFont = nullptr,
          *defaultAxisNumberFont = nullptr, *defaultRangeLabelFont = nullptr, *defaultSeriesLabelFont = nullptr,
          *defaultDensityValueFont = nullptr, *defaultBarLabelFont = nullptr, *defaultBarValueFont = nullptr,
          *defaultRulerFont = nullptr, *defaultLegendFont = nullptr;
std::array<uint16_t, graphCommandCount> graphCommandIds{};
// This is the largest value the type holds; adding one to it wraps to 0.
uint16_t graphCommandCounter = 65535;
HCURSOR graphArrowCursor = nullptr, graphWaitCursor = nullptr;
HHOOK wheelRedirectHookHandle = nullptr;
int32_t graphPanning = 0, graphZoomBoxTracking = 0;
GraphRecord *graphPanningRecord = nullptr, *graphZoomBoxRecord = nullptr;
graphcore::Lock graphListLock;
// These are plain pointers: removing one does not delete its record, and deleting a record does
// not remove it here.
std::vector<GraphRecord*> graphList;
int32_t previousXTickStep = 0, previousYTickStep = 0;
POINT panLastCursor{};
HMENU graphContextMenu = nullptr;
HWND graphMenuOwner = nullptr;
// Callers that go through this pointer run whatever function it holds at that moment.
GraphMenuDisplay graphMenuDisplay = displayGraphMenu;
int32_t graphDialogQuality = 1;
GraphPrintTargetMaker graphPrintTargetMaker = choosePrinter;
GraphSaveDialog graphSaveDialog = askTiffFileName;
pcre2_real_code_8* graphRangePattern = nullptr;
bool graphModuleStarted = false;
GraphWorkCounters graphWorkCounters;

}  // namespace tavlin
