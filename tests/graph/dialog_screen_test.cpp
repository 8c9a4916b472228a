// The graph's dialogs on the screen, kept as screenshots: the dialog face and
// the fields painted where the layout puts them.
#include "dialog_driver.h"

namespace tavlin::test {
namespace {

using GraphDialogScreen = GraphDialog;

struct ExpectedPixel {
    POINT client;
    int colourIndex;  // a GetSysColor index
};

uint32_t screenColour(int index)
{
    const COLORREF c = GetSysColor(index);
    return uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// Waits for the dialog's pixels to show the colours, then keeps its window as a screenshot.
void expectPaintedAndSave(HWND dialog, const std::vector<ExpectedPixel>& expected, const wchar_t* name)
{
    RECT area{};
    GetWindowRect(dialog, &area);
    const int width = area.right - area.left;
    const auto at = [&](const std::vector<uint32_t>& pixels, POINT client) {
        ClientToScreen(dialog, &client);
        return pixels[size_t(client.y - area.top) * width + (client.x - area.left)];
    };
    const auto painted = [&](const std::vector<uint32_t>& pixels) {
        for (const ExpectedPixel& pixel : expected)
            if (at(pixels, pixel.client) != screenColour(pixel.colourIndex))
                return false;
        return true;
    };
    const std::vector<uint32_t> screen = readScreenUntil(area, painted);

    savePng(artifactPath(name), screen, width, area.bottom - area.top);
    for (const ExpectedPixel& pixel : expected)
        EXPECT_EQ(at(screen, pixel.client), screenColour(pixel.colourIndex))
            << pixel.client.x << "," << pixel.client.y;
}

TEST_F(GraphDialogScreen, RangeAndQualityDialogsArePainted)
{
    UpdateWindow(window);
    HWND ranges = openRanges();
    ASSERT_NE(ranges, nullptr);
    // Below the frames, left of the buttons; the X minimum field right of its text.
    expectPaintedAndSave(ranges, {{{5, 225}, COLOR_BTNFACE}, {{260, 55}, COLOR_WINDOW}}, L"graph-range-dialog");
    typeRanges(ranges, {L"-10", L"10", L"-5", L"5"});
    press(ranges, L"Apply");
    EXPECT_FALSE(IsWindow(ranges));
    EXPECT_EQ(shown(), (Ranges{-10, 10, -5, 5}));

    ASSERT_EQ(copyGraph(graph, 0), 0);
    HWND quality = qualityDialog();
    ASSERT_NE(quality, nullptr);
    // Beside the buttons, and between the frame and the buttons.
    expectPaintedAndSave(quality, {{{5, 195}, COLOR_BTNFACE}, {{100, 155}, COLOR_BTNFACE}}, L"graph-quality-dialog");
    press(quality, L"Cancel");
}

}  // namespace
}  // namespace tavlin::test
