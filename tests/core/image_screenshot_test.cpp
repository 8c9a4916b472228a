// A screenshot of what the image functions draw: PngSuite images, the four
// gradient kinds and disabled icons in the three UI styles, on a real display.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "image_test_support.h"
#include "test_support.h"

using namespace tavlin;

namespace {

// Works on both handle kinds: getImageSize returns nonzero for an icon, which DrawIconEx draws
// itself, and fills width and height either way, so the bitmap path needs no second query.
void drawImage(HDC dc, HANDLE image, int x, int y)
{
    int width = 0, height = 0;
    if (getImageSize(image, &width, &height)) {
        DrawIconEx(dc, x, y, static_cast<HICON>(image), width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, image);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // With AC_SRC_ALPHA, GdiAlphaBlend expects colours already multiplied by their alpha, so white
    // at alpha 128 has to go in as (128, 128, 128, 128). If no such copy can be made, the image
    // itself is blended.
    HBITMAP premultiplied = makePremultipliedBitmap(static_cast<HBITMAP>(image));
    SelectObject(source, premultiplied ? premultiplied : static_cast<HBITMAP>(image));
    GdiAlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
    // GDI does not delete a bitmap that is selected into a DC, so the previous one goes back in
    // first.
    SelectObject(source, previous);
    if (premultiplied)
        DeleteObject(premultiplied);
    DeleteDC(source);
}

}  // namespace

TEST(ImageScreenshotTest, ImagesGradientsAndDisabledIconsShowOnScreen)
{
    Tavlin_Init();
    const int width = 560, height = 260;
    test::TestWindow window(width, height, WS_POPUP | WS_VISIBLE);
    // A borderless popup at (0, 0) makes client coordinates equal screen coordinates, which the
    // readback at the end relies on.
    SetWindowPos(window.handle(), HWND_TOPMOST, 0, 0, width, height, SWP_SHOWWINDOW);
    // The drawing below bypasses WM_PAINT, so waiting messages are handled first; an erase that
    // came later would wipe it out.
    test::pumpMessages(100);
    HDC dc = GetDC(window.handle());
    RECT all{0, 0, width, height};
    HBRUSH ground = CreateSolidBrush(RGB(200, 220, 240));
    FillRect(dc, &all, ground);
    DeleteObject(ground);

    const char* suite[] = {"pngsuite/basn6a08.png", "pngsuite/basn2c16.png", "pngsuite/interlaced/ibasn3p04.png",
                           "pngsuite/basn0g04.png", "pngsuite/ftbrn2c08.png", "pngsuite/basn4a16.png"};
    int x = 10;
    for (const char* name : suite) {
        HANDLE image = LoadImg(test::pngContribFile(name).c_str(), 0, 0, 0);
        ASSERT_NE(image, nullptr) << name;
        drawImage(dc, image, x, 10);
        FreeImg(image);
        x += 42;
    }

    const int kinds[] = {GRADIENT_HORIZONTAL, GRADIENT_VERTICAL, GRADIENT_RECTANGLE, GRADIENT_ELLIPSE};
    for (int i = 0; i < 4; ++i) {
        INT_PTR gradient = CreateGradient(kinds[i], MakeColour(255, 20, 60, 200), MakeColour(255, 250, 240, 90));
        SetGradientColour(gradient, 0.5f, MakeColour(255, 200, 40, 40));
        RECT box{10 + i * 130, 60, 130 + i * 130, 160};
        EXPECT_EQ(DrawGradient(dc, gradient, &box), 1);
        FreeGradient(gradient);
    }

    HANDLE icon = LoadImg(test::pngContribFile("pngsuite/basn6a08.png").c_str(), 32, 32, LOADIMG_ICON);
    ASSERT_NE(icon, nullptr);
    drawImage(dc, icon, 10, 180);
    const int styles[] = {UISTYLE_WHIDBEY, UISTYLE_OFFICE2003, UISTYLE_OFFICE2007};
    for (int i = 0; i < 3; ++i) {
        HICON disabled = makeDisabledImage(icon, styles[i]);
        ASSERT_NE(disabled, nullptr);
        drawImage(dc, disabled, 60 + i * 50, 180);
        DestroyIcon(disabled);
    }
    FreeImg(icon);
    ReleaseDC(window.handle(), dc);

    RECT onScreen{0, 0, width, height};
    // Pixels are indexed as y * width + x. Row 110 is halfway down the boxes (60 to 160), and
    // columns 12 and 127 lie two pixels inside the first box, which covers x 10 to 129.
    const auto pixels = test::readScreen(onScreen);
    // The gradients' ends: blue on the left of the horizontal one, yellow on its right.
    const uint32_t left = pixels[110 * width + 12], right = pixels[110 * width + 127];
    // The end colours have blue 200 and red 250; the lower limits leave room for the blend towards
    // the red middle colour.
    EXPECT_GT(left & 0xFF, 150u);
    EXPECT_GT((right >> 16) & 0xFF, 200u);
    EXPECT_TRUE(test::savePng(test::artifactPath(L"images"), pixels, width, height));
}
