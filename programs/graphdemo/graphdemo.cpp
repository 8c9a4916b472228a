// The linked graph test program: one window with two graphs of the library's
// graph control, five line series on the first and a density plot with its
// cell grid on the second. The arrow keys pan the first graph; Escape ends.
#include <windows.h>

#include <cmath>
#include <vector>

#include "tavlin.h"
#include "tavlin_graph.h"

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
    case WM_SIZE: {
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        resizeGraph(firstGraph, 40, 40, width / 2 - 80, height - 80, 0);
        resizeGraph(secondGraph, width / 2, 40, width / 2 - 40, height - 80, 0);
        break;
    }
    case WM_CLOSE:
        // The window stays until the library ends: threads first, then windows.
        PostQuitMessage(0);
        return 0;
    }
    return CallWindowProcW(mainWindowProcedure, window, message, wParam, lParam);
}

void addLines()
{
    struct Line {
        std::vector<GraphPoint> points;
        int colour;
        int width;
        int dashStyle;
        const wchar_t* name;
        int marker;
        uint8_t nameOnPlot;
    };
    const Line lines[] = {
        {{{0, 0}, {2, 2}, {3, 4}, {5, 6}, {8, 7}, {9, 8}, {11, 4}}, MakeColor(255, 0, 0, 255), 0, 1,
         L"This is a line", 1, 1},
        {{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 7}}, MakeColor(155, 255, 0, 0), 0, 0, L"Weeeee!", 8, 0},
        {{{-5, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 14}}, MakeColor(255, 0, 100, 0), 0, 0, L"Test line label", 11, 0},
        {{{-8, 1}, {-7, 2}, {-8, 3}, {-6, 4}, {-7, 5}}, MakeColor(255, 200, 0, 200), 1, 0, L"grrrr", 10, 0},
        {{{-8, -1}, {-7, -2}, {-8, -3}, {-6, -4}, {-7, -5}}, MakeColor(255, 155, 155, 0), 3, 0, L"poo!", 6, 0},
    };
    for (const Line& line : lines)
        addGraphLine(firstGraph, line.points.data(), static_cast<int>(line.points.size()),
                     static_cast<uint32_t>(line.colour), line.width, line.dashStyle, line.name, line.marker, 0, 0, 1,
                     line.nameOnPlot, refresh);
}

GraphDensityPlot* addDensityPlot()
{
    constexpr int columns = 60, rows = 20;
    // Column by column, as the graph reads them.
    std::vector<double> values(columns * rows);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const double value = std::cos(i / 10.0) * std::sin(j / 10.0);
            values[i * rows + j] = std::isinf(static_cast<float>(value)) ? 0.0 : value;
        }
    return addGraphDensityPlot(secondGraph, 0, 20, 0, 20, values.data(), columns - 1, rows - 1,
                               static_cast<uint32_t>(MakeColour(255, 0, 255, 0)),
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

    // Key-downs are seen here before any window gets them, auto-repeats and
    // keys typed into a graph's dialog included.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN) {
            if (message.wParam == VK_ESCAPE)
                break;
            if (message.wParam == VK_LEFT)
                scrollGraph(firstGraph, 1.0, 0.0, refresh);
            else if (message.wParam == VK_RIGHT)
                scrollGraph(firstGraph, -1.0, 0.0, refresh);
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Tavlin_End();
    return 0;
}
