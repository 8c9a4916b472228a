// Creating, finding and freeing graphs: a container panel holding the plot
// and legend panels, all three carrying one GraphRecord as a property.
#include "graph_internal.h"

#include <algorithm>

#include "graph_core.h"
#include "graph_numbers.h"

namespace tavlin {

namespace {

constexpr INT_PTR crossCursor = 32515;  // IDC_CROSS

void storeRecord(HWND window, GraphRecord* record)
{
    SetPropW(window, MAKEINTATOM(graphcore::graphAtom()), record);
}

// The parts made so far, freed when a later step fails.
struct GraphParts {
    HWND container = nullptr, plot = nullptr, legend = nullptr;
    void free()
    {
        for (HWND panel : {legend, plot, container})
            if (panel)
                FreePanelEx(reinterpret_cast<INT_PTR>(panel));
    }
};

// A panel child of `parent` with one page; null when either fails.
HWND makePanel(HWND parent, int x, int y, int width, int height, WNDPROC callback, int pageValue)
{
    const INT_PTR number = CreatePanelEx(-1, parent, x, y, width, height, callback);
    HWND panel = number ? PanelExID(number, -1) : nullptr;
    if (!panel)
        return nullptr;
    if (!AddPanelExPage(reinterpret_cast<INT_PTR>(panel), pageValue)) {
        FreePanelEx(reinterpret_cast<INT_PTR>(panel));
        return nullptr;
    }
    return panel;
}

}  // namespace

GraphRecord* graphOfWindow(HWND window)
{
    if (!window)
        return nullptr;
    const ATOM atom = graphcore::graphAtom();
    if (!atom)
        return nullptr;
    auto* record = static_cast<GraphRecord*>(GetPropW(window, MAKEINTATOM(atom)));
    if (!record)
        record = static_cast<GraphRecord*>(GetPropW(GetParent(window), MAKEINTATOM(atom)));
    return record;
}

GraphRecord* findGraph(INT_PTR graph)
{
    // A reference that is no number is a window handle, maybe of another
    // program, whose property value would mean nothing here.
    HWND window = graphcore::resolveWindow(graph);
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId() ||
        !graphcore::graphAtom())
        return nullptr;
    return static_cast<GraphRecord*>(GetPropW(window, MAKEINTATOM(graphcore::graphAtom())));
}

}  // namespace tavlin

using namespace tavlin;

INT_PTR createGraph(HWND parent, int number, int x, int y, int width, int height)
try {
    if (!IsWindow(parent))
        return 0;
    graphcore::Reservation reservation;
    if (!graphcore::reserveNumber(number, &reservation))
        return 0;
    GraphParts parts;
    const auto fail = [&]() -> INT_PTR {
        parts.free();
        graphcore::releaseNumber(reservation.number);
        return 0;
    };
    parts.container = makePanel(parent, x, y, width, height, graphCallback, 1);
    if (!parts.container)
        return fail();
    HWND containerPage = PanelExID(reinterpret_cast<INT_PTR>(parts.container), 0);
    RECT client{};
    GetClientRect(parts.container, &client);
    const int margin = scaledSize(60);
    parts.plot = makePanel(containerPage, margin, margin, std::max(0, int(client.right) - 2 * margin),
                           std::max(0, int(client.bottom) - 2 * margin), graphPlotCallback, -1);
    if (!parts.plot)
        return fail();
    SetPanelExPageCursor(reinterpret_cast<INT_PTR>(parts.plot), 0, crossCursor);
    parts.legend = makePanel(containerPage, 0, 0, 500, 100, graphLegendCallback, -1);
    if (!parts.legend)
        return fail();
    SetPanelExPageBackground(reinterpret_cast<INT_PTR>(parts.legend), 0, PANELEXPAGE_KEEP, nullptr, PANELEXPAGE_KEEP,
                             PANELEXPAGE_KEEP, PANELEXPAGE_KEEP, PANELEXPAGE_KEEP, PANELEXPAGE_HITTRANSPARENT, 1);

    auto* record = new GraphRecord;
    record->controlNumber = reservation.number;
    record->containerWindow = parts.container;
    record->plotWindow = parts.plot;
    record->legendWindow = parts.legend;
    record->titleFont = defaultTitleFont;
    record->axisTitleFont = defaultAxisTitleFont;
    record->axisNumberFont = defaultAxisNumberFont;
    record->rangeLabelFont = defaultRangeLabelFont;
    record->seriesLabelFont = defaultSeriesLabelFont;
    record->barLabelFont = defaultBarLabelFont;
    record->barValueFont = defaultBarValueFont;
    record->legendFont = defaultLegendFont;
    graphcore::assignWindow(reservation, parts.container);
    for (HWND window : {parts.container, parts.plot, parts.legend})
        storeRecord(window, record);
    registerLiveGraph(record);
    // The legend takes its computed size before the first paint reserves room for it.
    layoutGraphLegend(*record);
    RefreshPanelEx(reinterpret_cast<INT_PTR>(parts.container), nullptr, 0);
    return number == -1 ? reservation.number : reinterpret_cast<INT_PTR>(parts.container);
} TAVLIN_EXPORT_GUARD(0)

int freeGraph(INT_PTR graph)
try {
    GraphRecord* record = findGraph(graph);
    if (!record)
        return 0;
    FreePanelEx(reinterpret_cast<INT_PTR>(record->containerWindow));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

HWND getGraphWindow(INT_PTR graph)
try {
    GraphRecord* record = findGraph(graph);
    return record ? record->containerWindow : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)
