// Creating, finding and freeing graphs: a container panel holding the plot
// and legend panels, all three carrying one GraphRecord (the library's build
// as a window property, the program's as the windows' user data).
#include "graph_internal.h"

#include <algorithm>

#include "graph_core.h"
#include "graph_numbers.h"

namespace tavlin {

namespace {

constexpr INT_PTR crossCursor = 32515;  // IDC_CROSS

void storeRecord(HWND window, GraphRecord* record)
{
    if constexpr (graphListBuild)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    else
        SetPropW(window, MAKEINTATOM(graphcore::graphAtom()), record);
}

GraphRecord* recordOfWindow(HWND window)
{
    if (!window)
        return nullptr;
    if constexpr (graphListBuild) {
        return reinterpret_cast<GraphRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    } else {
        const ATOM atom = graphcore::graphAtom();
        return atom ? static_cast<GraphRecord*>(GetPropW(window, MAKEINTATOM(atom))) : nullptr;
    }
}

bool numberInUse(int32_t number)
{
    return std::any_of(graphList.begin(), graphList.end(),
                       [&](const GraphRecord* record) { return record->controlNumber == number; });
}

// The number a new graph takes; false when it cannot have it. The library's
// build reserves it in the core's registry; the program's draws free numbers
// from the command counter and refuses one that a graph has.
bool takeNumber(int32_t requested, graphcore::Reservation* reservation)
{
    if constexpr (graphListBuild) {
        if (requested == -1) {
            do
                requested = allocateGraphCommandId();
            while (numberInUse(requested));
        } else if (numberInUse(requested)) {
            return false;
        }
        reservation->number = requested;
        return true;
    } else {
        return graphcore::reserveNumber(requested, reservation);
    }
}

void giveNumberBack(const graphcore::Reservation& reservation)
{
    if constexpr (!graphListBuild)
        graphcore::releaseNumber(reservation.number);
}

void bindNumber(const graphcore::Reservation& reservation, HWND container)
{
    if constexpr (!graphListBuild)
        graphcore::assignWindow(reservation, container);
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

// The three panels and the record, under the list's lock; the container, or
// null with nothing left behind.
HWND makeGraph(HWND parent, int32_t number, int x, int y, int width, int height, int32_t* takenNumber)
{
    GraphListGuard list;
    graphcore::Reservation reservation;
    if (!takeNumber(number, &reservation))
        return nullptr;
    GraphParts parts;
    const auto fail = [&]() -> HWND {
        parts.free();
        giveNumberBack(reservation);
        return nullptr;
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
    bindNumber(reservation, parts.container);
    for (HWND window : {parts.container, parts.plot, parts.legend})
        storeRecord(window, record);
    registerLiveGraph(record);
    // The legend takes its computed size before the first paint reserves room for it.
    layoutGraphLegend(*record);
    *takenNumber = reservation.number;
    return parts.container;
}

INT_PTR createGraphAt(HWND parent, int number, int x, int y, int width, int height)
{
    if (!IsWindow(parent))
        return 0;
    int32_t taken = 0;
    HWND container = makeGraph(parent, number, x, y, width, height, &taken);
    if (!container)
        return 0;
    // After the lock: the refresh paints through the library.
    RefreshPanelEx(reinterpret_cast<INT_PTR>(container), nullptr, 0);
    return number == -1 ? taken : reinterpret_cast<INT_PTR>(container);
}

}  // namespace

GraphRecord* graphOfWindow(HWND window)
{
    GraphRecord* record = recordOfWindow(window);
    return record || !window ? record : recordOfWindow(GetParent(window));
}

void forgetGraphWindow(HWND window)
{
    if constexpr (graphListBuild)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    else
        RemovePropW(window, MAKEINTATOM(graphcore::graphAtom()));
}

void releaseGraphNumber(const GraphRecord& record)
{
    if constexpr (!graphListBuild)
        graphcore::releaseNumber(record.controlNumber);
}

GraphRecord* findGraph(INT_PTR graph, const GraphListGuard&)
{
    if constexpr (graphListBuild) {
        // The walk's position is its own, so a walk inside it leaves it be.
        for (GraphRecord* record : graphList)
            if (record->controlNumber == graph || reinterpret_cast<INT_PTR>(record->containerWindow) == graph)
                return record;
        return nullptr;
    } else {
        // A reference that is no number is a window handle, maybe of another
        // program, whose property value would mean nothing here.
        HWND window = graphcore::resolveWindow(graph);
        DWORD process = 0;
        if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId())
            return nullptr;
        return recordOfWindow(window);
    }
}

}  // namespace tavlin

using namespace tavlin;

INT_PTR createGraph(HWND parent, int number, int x, int y, int width, int height)
try {
    return createGraphAt(parent, number, x, y, width, height);
} TAVLIN_EXPORT_GUARD(0)

INT_PTR createGraph(int number, HWND parent, int x, int y, int width, int height)
try {
    return createGraphAt(parent, number, x, y, width, height);
} TAVLIN_EXPORT_GUARD(0)

int freeGraph(INT_PTR graph)
try {
    HWND container = nullptr;
    {
        GraphListGuard list;
        GraphRecord* record = findGraph(graph, list);
        if (!record)
            return 0;
        container = record->containerWindow;
    }
    FreePanelEx(reinterpret_cast<INT_PTR>(container));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

HWND getGraphWindow(INT_PTR graph)
try {
    GraphListGuard list;
    if constexpr (graphListBuild) {
        // A number only: a window is not accepted.
        for (GraphRecord* record : graphList)
            if (record->controlNumber == graph)
                return record->containerWindow;
        return nullptr;
    } else {
        GraphRecord* record = findGraph(graph, list);
        return record ? record->containerWindow : nullptr;
    }
} TAVLIN_EXPORT_GUARD(nullptr)
