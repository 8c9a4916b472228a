// The default skins' images on screen: a window alpha-blends every rendered
// image over a coloured ground; the screen read back shows them, and the
// screenshot is kept as an artefact of each prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/image_internal.h"
#include "default_skin_support.h"
#include "skin/skin_internal.h"
#include "tavlin.h"
#include "test_support.h"

using namespace tavlin;

namespace {

// Any pixel that differs from this colour counts as drawn, so an image's own colours should stay
// clear of it.
constexpr COLORREF groundColour = RGB(0, 128, 128);
constexpr int windowWidth = 760, windowHeight = 330, windowX = 40, windowY = 40;

// The bitmap handle is borrowed from the skin; nothing here deletes it.
struct PlacedImage {
    HBITMAP bitmap;
    const wchar_t* label;
    const wchar_t* state;
    RECT box;  // in the window, scaled
};
// Filled by placeImages before the window exists, then read by both the paint handler and the
// pixel checks.
std::vector<PlacedImage> placedImages;

// Rows by label; small images twice their size.
void placeImages()
{
    int x = 10, y = 10, rowHeight = 0;
    std::wstring label;
    for (const test::RenderedImage& entry : test::renderedImages()) {
        const int skin = buildDefaultSkin(entry.lookupName);
        const auto bitmap = reinterpret_cast<HBITMAP>(GetSkinPropertyData(skin, entry.component, entry.state, entry.property));
        BITMAP header{};
        ASSERT_NE(GetObjectW(bitmap, sizeof header, &header), 0) << entry.label << " " << entry.state;
        // A 16 x 16 radio is drawn at 32 x 32 and a 19 x 19 glyph at 38 x 38, while a 100 x 100
        // frame keeps its size.
        const int scale = header.bmWidth <= 20 && header.bmHeight <= 20 ? 2 : 1;
        const int width = header.bmWidth * scale, height = header.bmHeight * scale;
        // A row ends at a new label or when the image would pass x = 750. With 32-pixel radios the
        // boxes start at 10, 52, 94 and so on.
        if (entry.label != label || x + width > windowWidth - 10) {
            // The first entry also counts as a new label, but it must stay at the starting
            // position instead of moving down.
            if (!label.empty()) {
                x = 10;
                y += rowHeight + 10;
                rowHeight = 0;
            }
            label = entry.label;
        }
        placedImages.push_back({bitmap, entry.label, entry.state, RECT{x, y, x + width, y + height}});
        x += width + 10;
        rowHeight = std::max(rowHeight, height);
    }
}

void paintImages(HDC dc)
{
    RECT whole{0, 0, windowWidth, windowHeight};
    HBRUSH ground = CreateSolidBrush(groundColour);
    FillRect(dc, &whole, ground);
    DeleteObject(ground);
    HDC source = CreateCompatibleDC(dc);
    for (const PlacedImage& placed : placedImages) {
        BITMAP header{};
        GetObjectW(placed.bitmap, sizeof header, &header);
        // AC_SRC_ALPHA expects colours already multiplied by alpha, so each image is converted
        // into a temporary bitmap before blending.
        HBITMAP premultiplied = makePremultipliedBitmap(placed.bitmap);
        HGDIOBJ previous = SelectObject(source, premultiplied);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, placed.box.left, placed.box.top, placed.box.right - placed.box.left,
                      placed.box.bottom - placed.box.top, source, 0, 0, header.bmWidth, header.bmHeight, blend);
        // A bitmap cannot be deleted while it is selected into a device context, so the previous
        // object goes back first.
        SelectObject(source, previous);
        DeleteObject(premultiplied);
    }
    DeleteDC(source);
}

LRESULT CALLBACK showcaseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Claims the erase as done, because paintImages fills the whole window itself.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        paintImages(dc);
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST(DefaultSkinScreenTest, EveryRenderedImageShowsOverTheGround)
{
    // Must come before the window is created, since the first WM_PAINT already walks the placed
    // images.
    placeImages();
    const wchar_t* windowClass = test::registerWindowClass(L"TavlinDefaultSkinShowcase", showcaseProc);
    ASSERT_NE(windowClass, nullptr);
    // A popup without a border has a client area equal to its window rectangle, so box coordinates
    // index the captured pixels directly. Topmost keeps ordinary windows from covering it.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass, L"", WS_POPUP | WS_VISIBLE, windowX, windowY, windowWidth,
                                  windowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // Sends the pending WM_PAINT at once instead of waiting for a message loop.
    UpdateWindow(window);
    const RECT onScreen{windowX, windowY, windowX + windowWidth, windowY + windowHeight};
    const std::vector<uint32_t> screen = test::readScreen(onScreen, 300);
    EXPECT_TRUE(test::savePng(test::artifactPath(L"default-skins"), screen, windowWidth, windowHeight));
    // Rebuilt as 0x00RRGGBB to match the captured pixels; the ground becomes 0x00008080.
    const uint32_t ground = (GetRValue(groundColour) << 16) | (GetGValue(groundColour) << 8) | GetBValue(groundColour);

    for (const PlacedImage& placed : placedImages) {
        int differing = 0;
        // The comparison yields 0 or 1, so the sum is the number of box pixels that are not
        // ground.
        for (int y = placed.box.top; y < placed.box.bottom; ++y)
            for (int x = placed.box.left; x < placed.box.right; ++x)
                differing += screen[static_cast<size_t>(y) * windowWidth + static_cast<size_t>(x)] != ground;
        const uint32_t corner = screen[static_cast<size_t>(placed.box.top) * windowWidth + static_cast<size_t>(placed.box.left)];
        const std::wstring label = placed.label;
        if (label == L"glyph" && std::wstring(placed.state) == L"disabled") {
            EXPECT_EQ(differing, 0) << "the disabled glyph is empty";
            continue;
        }
        EXPECT_GT(differing, 20) << placed.label << " " << placed.state;
        // Radios, checks and glyphs have a transparent surround; the office
        // frames and dots start with an opaque corner.
        if (label != L"splitter") {
            EXPECT_EQ(corner, ground) << "transparent corner: " << placed.label << " " << placed.state;
        }
    }
    DestroyWindow(window);
}
