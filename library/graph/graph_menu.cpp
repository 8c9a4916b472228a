// The graph's context menu: built afresh on each right-button release, shown
// once per release, and the commands it sends back.
#include "graph_internal.h"

namespace tavlin {

namespace {

struct GraphMenuItem {
    int command;  // an index into graphCommandIds, -1 for a separator
    const wchar_t* text;
};

constexpr GraphMenuItem graphMenuItems[] = {
    {COMMAND_DEFAULT_RANGES, L"Use &default ranges"},
    {COMMAND_SET_RANGES, L"Set &ranges"},
    {-1, nullptr},
    {COMMAND_ZOOM_IN, L"Zoom &In"},
    {COMMAND_ZOOM_OUT, L"Zoom &Out"},
    {-1, nullptr},
    {COMMAND_COPY, L"&Copy"},
    {COMMAND_SAVE, L"&Save"},
    {COMMAND_PRINT, L"&Print"},
};

}  // namespace

int displayGraphMenu(HMENU menu, HWND window, int x, int y)
{
    // The menu loop posts the choice to the window as a menu command.
    return DisplayPopupMenuEx(reinterpret_cast<INT_PTR>(menu), window, x, y);
}

int showGraphContextMenu(GraphRecord&, HWND window, int x, int y)
{
    if (graphContextMenu)
        FreeMenuEx(reinterpret_cast<INT_PTR>(graphContextMenu));
    graphContextMenu = CreatePopupMenuEx(-1, UISTYLE_OFFICE2007);
    if (!graphContextMenu)
        return 0;
    for (const GraphMenuItem& item : graphMenuItems) {
        if (item.command < 0)
            MenuBarEx();
        else
            MenuItemEx(graphCommandIds[item.command], item.text, nullptr, nullptr, nullptr, 0);
    }
    // The release reaches both the plot's and the container's callback: the first one shows it.
    if (graphMenuOwner)
        return 0;
    graphMenuOwner = window;
    graphMenuDisplay(graphContextMenu, window, x, y);
    return 0;
}

int handleGraphCommand(GraphRecord& record, HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_COMMAND || HIWORD(wParam) != 0)
        return 0;
    const uint16_t command = LOWORD(wParam);
    const INT_PTR graph = reinterpret_cast<INT_PTR>(record.containerWindow);
    // Preset 0: the output asks for the quality first.
    if (command == graphCommandIds[COMMAND_DEFAULT_RANGES])
        setGraphRanges(graph, record.defaultXMin, record.defaultXMax, record.defaultYMin, record.defaultYMax, 0);
    else if (command == graphCommandIds[COMMAND_SET_RANGES])
        showAxisRangesDialog(record, 0, 0, 550, 230);
    else if (command == graphCommandIds[COMMAND_COPY])
        copyGraph(graph, 0);
    else if (command == graphCommandIds[COMMAND_SAVE])
        saveGraphAsTiff(graph, L"", 0);
    else if (command == graphCommandIds[COMMAND_PRINT])
        printGraph(graph, 0);
    // Zoom In and Zoom Out do nothing in the library's build; the program may
    // act on them, as every command climbs on to it.
    else if (command == graphCommandIds[COMMAND_ZOOM_IN])
        graphcore::zoomFromMenu(record, window, 1);
    else if (command == graphCommandIds[COMMAND_ZOOM_OUT])
        graphcore::zoomFromMenu(record, window, -1);
    return 0;
}

}  // namespace tavlin
