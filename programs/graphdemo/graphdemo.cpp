// The linked graph test program: one window with two graphs of the library's
// graph control, five line series on the first and a density plot with its
// cell grid on the second. The arrow keys pan the first graph; Escape ends.
#include <windows.h>

#include <vector>

#include "tavlin.h"
#include "tavlin_graph.h"

#include "../graph_program.h"
#include "../program_window.h"

namespace {

HWND mainWindow;
WNDPROC mainWindowProcedure;
INT_PTR firstGraph;
INT_PTR secondGraph;

constexpr uint8_t refresh = 0;

LRESULT CALLBACK graphDemoWindowCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        programs::layOutSampleGraphs(firstGraph, secondGraph, lParam);
        break;
    case WM_CLOSE:
        // The window stays until the library ends: threads first, then windows.
        PostQuitMessage(0);
        return 0;
    }
    return CallWindowProcW(mainWindowProcedure, window, message, wParam, lParam);
}

void addLines()
{
    for (const programs::SampleLine& line : programs::sampleLines(MakeColor))
        programs::addSampleLine(firstGraph, line, refresh);
}

GraphDensityPlot* addDensityPlot()
{
    const std::vector<double> values = programs::densitySample();
    return addGraphDensityPlot(secondGraph, 0, 20, 0, 20, values.data(), programs::densityColumns - 1,
                               programs::densityRows - 1, static_cast<uint32_t>(MakeColour(255, 0, 255, 0)),
                               static_cast<uint32_t>(MakeColour(255, 0, 0, 255)), L"Density Plot2", nullptr, refresh);
}

int buildTestGraphs()
{
    SetUIColourMode(UICOLOURMODE_DEFAULT_GREY);
    mainWindow = OpenWindowEx(L"Test", 0, 0, 1600, 768, WS_OVERLAPPEDWINDOW, 0, nullptr);
    programs::centreOnScreen(mainWindow);
    LimitWindowSize(mainWindow, 264, 200, 0, 0);

    firstGraph = createGraph(mainWindow, -1, 10, 10, 500, 500);
    setGraphTitle(firstGraph, L"Helloooooo!", static_cast<uint32_t>(MakeColor(255, 0, 0, 0)), refresh);
    setGraphRanges(firstGraph, 0, 16, 0, 10, refresh);
    setGraphAxisTitles(firstGraph, L"X Axis Test", L"Y Axis Test", refresh);
    addLines();

    secondGraph = createGraph(mainWindow, -1, 510, 10, 500, 500);
    setGraphTitle(secondGraph, L"Another Graph with Density Plot!", static_cast<uint32_t>(MakeColour(255, 0, 0, 0)),
                  refresh);
    setGraphRanges(secondGraph, 0, 20, 0, 20, refresh);
    setGraphAxisTitles(secondGraph, L"X Axis Test", L"Y Axis Test", refresh);
    GraphDensityPlot* plot = addDensityPlot();
    setGraphDensityOptions(secondGraph, plot, 1, 1, static_cast<uint32_t>(MakeColour(255, 0, 0, 0)), refresh);

    mainWindowProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(graphDemoWindowCallback)));
    // The creation's WM_SIZE came before the callback: lay the graphs out
    // now, so the window is never shown with them at their first places.
    RECT client;
    GetClientRect(mainWindow, &client);
    SendMessageW(mainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The graph module starts with the library, at the draft output preset.
    Tavlin_Init();
    StartTavlin();
    buildTestGraphs();
    ShowWindow(mainWindow, SW_SHOW);
    UpdateWindow(mainWindow);

    programs::runGraphKeyLoop(firstGraph, refresh);
    Tavlin_End();
    return 0;
}
