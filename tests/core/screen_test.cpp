// The screen read-back the pixel tests rely on, under a real X display.
#include <gtest/gtest.h>

#include "test_support.h"

using namespace tavlin;

// Fills a topmost window with red, reads that part of the screen back and saves it as a PNG.
TEST(ScreenTest, ReadsBackWhatAWindowPaintedAndSavesIt)
{
    test::TestWindow window(200, 120, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window.handle(), HWND_TOPMOST, 40, 40, 200, 120, SWP_SHOWWINDOW);
    HDC dc = GetDC(window.handle());
    RECT box{0, 0, 200, 120};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &box, red);
    DeleteObject(red);
    ReleaseDC(window.handle(), dc);
    RECT onScreen{40, 40, 240, 160};
    const auto pixels = test::readScreen(onScreen);
    // Row 60, column 100 is the middle; red reads as 0xFF0000 here, unlike COLORREF's 0x0000FF.
    EXPECT_EQ(pixels[60 * 200 + 100], 0xFF0000u);
    EXPECT_TRUE(test::savePng(test::artifactPath(L"screen-test"), pixels, 200, 120));
}
