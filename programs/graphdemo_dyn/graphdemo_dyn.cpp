// The shared-library graph program: loads Tavlin.dll by name, starts it with
// StartTavlin alone and shows the fullest graph sample through the program's
// own build of the graph control, which reaches the library through the
// bound pointers. The arrow keys pan the first graph; Escape or closing ends.
#include <windows.h>

#include <vector>

#include "bound_core.h"
#include "graph/graph_internal.h"
#include "library_binding.h"

#include "../graph_program.h"
#include "../program_window.h"

namespace {

using graphdemo::libraryBinding;

HWND mainWindow;
INT_PTR firstGraph;
INT_PTR secondGraph;

constexpr uint8_t refresh = 0;

uint32_t colour(int alpha, int red, int green, int blue)
{
    return static_cast<uint32_t>(libraryBinding.MakeColor(alpha, red, green, blue));
}

LRESULT CALLBACK graphDemoWindowCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        programs::layOutSampleGraphs(firstGraph, secondGraph, lParam);
        return 0;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND createMainWindow()
{
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = graphDemoWindowCallback;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"GraphDemoDynWindow";
    RegisterClassExW(&windowClass);
    RECT outer{0, 0, 1600, 768};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Test", WS_OVERLAPPEDWINDOW, 0, 0,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    programs::centreOnScreen(window);
    return window;
}

void addLines()
{
    int index = 0;
    for (const programs::SampleLine& line : programs::sampleLines(libraryBinding.MakeColor)) {
        programs::addSampleLine(firstGraph, line, refresh, programs::SampleArrays::SpareLast);
        // The shaded ranges lie between the third and the fourth line.
        if (++index == 3) {
            addGraphRange(firstGraph, 2, 8, 0, 10, 0x64FF0000, 1, L"blah", refresh);
            addGraphRange(firstGraph, 8, 14, 0, 10, 0x6400FF00, 1, L"wah", refresh);
        }
    }
}

void addBars()
{
    const auto bar = [](const wchar_t* label, uint32_t barColour, double at, double end) {
        return GraphBar{0, end, at, at, barColour, label, 0, 0, 0, 0};
    };
    const GraphBar vertical[] = {
        bar(L"Bar 1", 0xFF0000FF, 14, 5),  bar(L"Bar 2", 0xFFFF0000, 16, 8), bar(L"Bar 3", 0xFF00FF00, 19, 10),
        bar(L"Bar 4", 0xFF00FFFF, 22, 12), bar(L"Bar 5", 0xFFFFFF00, 26, 8), bar(L"Bar 6", 0xFFFF00FF, 28, 5),
        GraphBar{},
    };
    // Each array ends in the spare element this build's adders take.
    addGraphBars(firstGraph, vertical, 7, 0, refresh);
    const GraphBar horizontal[] = {
        bar(L"Bar 1", 0xFFF9CD82, 8, 5),
        bar(L"Bar 2", 0xFF91C9D8, 9, 8),
        bar(L"Bar 3", 0xFF92B153, 10, 10),
        GraphBar{},
    };
    addGraphBars(firstGraph, horizontal, 4, 1, refresh);
}

void addAnnotations()
{
    GraphFont* font = createGraphFont(L"Arial", 14, 1);
    addGraphFeature(firstGraph, L"This is a test feature", 0xFFFF0000, font, 14, 12, 45, refresh);
    addGraphFeature(firstGraph, L"Another test feature label", 0xFF0000FF, font, 0, 15, 0, refresh);
    addGraphRuler(firstGraph, 6, 0, L"Test ruler1", 0x9BFF0000, 0, 1, nullptr, refresh);
    addGraphRuler(firstGraph, 9, 0, L"Test ruler2", 0x9B0000FF, 0, 1, nullptr, refresh);
    addGraphRuler(firstGraph, 4, 1, L"Test ruler3", 0x9B009B00, 3, 3, nullptr, refresh);
    const GraphPoint polygon[] = {{-14, 2}, {-12, 4}, {-11, 8}, {-7, 8}, {-3, 8}, {-2, 4}, {0, 2}, {0, 0}};
    addGraphPolyRange(firstGraph, L"Poly Range", 0x64FF0000, polygon, 8, 1, 5, 1, 1, refresh);
}

void addDensityPlot()
{
    const std::vector<double> values = programs::densitySample();
    addGraphDensityPlot(secondGraph, 0, 20, 0, 20, values.data(), programs::densityColumns - 1,
                        programs::densityRows - 1, 0xFF00FF00, 0xFF0000FF, L"Density Plot2", nullptr, refresh);
}

int buildTestGraphs()
{
    libraryBinding.SetUIColourMode(UICOLOURMODE_DEFAULT_GREY);
    mainWindow = createMainWindow();

    firstGraph = createGraph(-1, mainWindow, 10, 10, 500, 500);
    setGraphTitle(firstGraph, L"Helloooooo!", colour(255, 0, 0, 0), refresh);
    setGraphRanges(firstGraph, 0, 16, 0, 10, refresh);
    setGraphAxisTitles(firstGraph, L"X Axis Test", L"Y Axis Test", refresh);
    addLines();

    secondGraph = createGraph(-1, mainWindow, 510, 10, 500, 500);
    setGraphTitle(secondGraph, L"Another Graph with Density Plot!", colour(255, 0, 0, 0), refresh);
    setGraphRanges(secondGraph, 0, 20, 0, 20, refresh);
    setGraphAxisTitles(secondGraph, L"X Axis Test", L"Y Axis Test", refresh);
    addDensityPlot();

    addBars();
    addAnnotations();

    // The creation's WM_SIZE found no graphs: lay them out before the window shows.
    RECT client;
    GetClientRect(mainWindow, &client);
    SendMessageW(mainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    graphdemo::bindLibrary();
    // The graph module of this build starts here, over the program's GDI+.
    graphdemo::startGdiPlus();
    tavlin::initGraphModule();
    buildTestGraphs();
    ShowWindow(mainWindow, SW_SHOW);
    UpdateWindow(mainWindow);

    programs::runGraphKeyLoop(firstGraph, refresh);
    // Nothing is freed one by one and the library is never ended.
    graphdemo::stopGdiPlus();
    return 0;
}
