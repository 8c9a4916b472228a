// What the driver tests of both graph programs read on screen: the graph
// panels of a window, a graph's plot, the density blend and the shift of a
// band of pixels.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "program_run.h"

namespace tavlin::test {

inline constexpr uint32_t black = 0x000000, white = 0xFFFFFF;

// The panels among a window's children, left to right.
inline std::vector<HWND> childPanels(HWND parent)
{
    std::vector<HWND> panels;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (classOf(child) == L"Tavlin_PanelEx")
            panels.push_back(child);
    std::sort(panels.begin(), panels.end(),
              [](HWND a, HWND b) { return placeInParent(a).left < placeInParent(b).left; });
    return panels;
}

// A graph's plot: the largest panel on its container's page.
inline HWND plotOf(HWND container)
{
    HWND page = GetWindow(container, GW_CHILD);
    HWND plot = nullptr;
    long largest = 0;
    for (HWND panel : childPanels(page)) {
        RECT r;
        GetWindowRect(panel, &r);
        const long area = long(r.right - r.left) * (r.bottom - r.top);
        if (area > largest) {
            largest = area;
            plot = panel;
        }
    }
    return plot;
}

// A blend of the density plot's minimum green and maximum blue.
inline bool isBlend(uint32_t pixel)
{
    const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    return red <= 2 && std::abs(green + blue - 255) <= 3;
}

// A row of the density plot once painted: mostly blends.
inline bool mostlyBlends(const std::vector<uint32_t>& pixels)
{
    return std::count_if(pixels.begin(), pixels.end(), isBlend) > static_cast<long>(pixels.size()) / 2;
}

// The first graph's plot once painted: mostly its white background, not only.
inline bool whiteWithDrawing(const std::vector<uint32_t>& pixels)
{
    const long whites = std::count(pixels.begin(), pixels.end(), white);
    return whites > static_cast<long>(pixels.size()) / 2 && whites < static_cast<long>(pixels.size());
}

inline void resizeClient(HWND window, int width, int height)
{
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOMOVE);
}

// The shift s for which after[x] == before[x - s] holds for the most pixels
// of a band of rows.
inline int bestShift(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int width, int height)
{
    const int range = 20;
    int best = 0, bestMatches = -1;
    for (int shift = -range; shift <= range; ++shift) {
        int matches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = range; x < width - range; ++x)
                matches += after[y * width + x] == before[y * width + x - shift];
        if (matches > bestMatches) {
            bestMatches = matches;
            best = shift;
        }
    }
    return best;
}

// A run of a graph program from its folder, its window "Test" and both
// graphs shown.
class GraphProgramTest : public ::testing::Test {
protected:
    explicit GraphProgramTest(const wchar_t* program) : run{programFolder(), program, L"Test"} {}

    void SetUp() override
    {
        ASSERT_TRUE(run.started);
        window = run.waitForWindow();
        ASSERT_TRUE(window);
        graphs = childPanels(window);
        ASSERT_EQ(graphs.size(), 2u) << "two graph containers";
        for (HWND graph : graphs)
            ASSERT_TRUE(plotOf(graph));
    }

    ProgramRun run;
    HWND window = nullptr;
    std::vector<HWND> graphs;
};

// The sample window's 1600 x 768 client, laid out before it was shown: the
// graphs take its halves with margins of 40.
inline void expectHalvesOfTheSampleWindow(HWND window, const std::vector<HWND>& graphs)
{
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1600);
    EXPECT_EQ(client.bottom, 768);
    const RECT first = placeInParent(graphs[0]), second = placeInParent(graphs[1]);
    EXPECT_EQ(first.left, 40);
    EXPECT_EQ(first.top, 40);
    EXPECT_EQ(first.right, 40 + 720);
    EXPECT_EQ(first.bottom, 40 + 688);
    EXPECT_EQ(second.left, 800);
    EXPECT_EQ(second.right, 800 + 760);
}

// Each left-arrow key-down, auto-repeats included, moves the first graph's
// content one pixel right, the right arrow one back; Escape ends the program
// with 0. `drawn` tells when the band of the plot shows the sample.
template <class Drawn>
void expectArrowKeysPanAndEscapeEnds(ProgramRun& run, HWND window, HWND firstPlot, Drawn drawn)
{
    const RECT plot = clientOnScreen(firstPlot);
    const int width = plot.right - plot.left;
    const int top = plot.top + (plot.bottom - plot.top) / 4, height = (plot.bottom - plot.top) / 2;
    const RECT band{plot.left, top, plot.right, top + height};
    readScreenUntil(band, drawn, 20000);
    const auto before = settledRead(band);

    postKey(window, WM_KEYDOWN, VK_LEFT);
    readScreenUntil(band, [&](const std::vector<uint32_t>& pixels) { return pixels != before; });
    EXPECT_EQ(bestShift(before, settledRead(band), width, height), 1);

    for (int key = 0; key < 9; ++key)
        postKey(window, WM_KEYDOWN, VK_LEFT, 1 << 30);
    waitUntil([&] { return bestShift(before, settledRead(band), width, height) == 10; }, 5000);
    EXPECT_EQ(bestShift(before, settledRead(band), width, height), 10);

    postKey(window, WM_KEYDOWN, VK_RIGHT);
    waitUntil([&] { return bestShift(before, settledRead(band), width, height) == 9; }, 5000);
    EXPECT_EQ(bestShift(before, settledRead(band), width, height), 9);

    postKey(window, WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(run.waitForExit(), 0);
}

}  // namespace tavlin::test
