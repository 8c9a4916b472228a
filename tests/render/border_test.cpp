// Page borders: cutting an image into corners and edges, tiling and
// stretching them over an area, mask clip regions, and bad input.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "panel_fixture.h"

using namespace tavlin;

namespace {

constexpr uint32_t CORNER = 0xFFFF0000u, EDGE = 0xFF0000FFu, MARK = 0xFF00FF00u;

// 30 x 30 cut at (10, 10, 20, 20): red corners, blue edges with a green
// first column (top and bottom) or first row (left and right) per tile.
HBITMAP makeFrame()
{
    return test::makeBitmap(30, 30, [](int x, int y) {
        const bool middleX = x >= 10 && x < 20, middleY = y >= 10 && y < 20;
        if (!middleX && !middleY)
            return CORNER;
        if (middleX && !middleY)
            return x == 10 ? MARK : EDGE;
        if (middleY && !middleX)
            return y == 10 ? MARK : EDGE;
        return 0u;
    });
}

// Draws the cache's border into a fresh image of the area's size.
Image32 drawn(ImagePartCache* cache, int width, int height)
{
    Image32 image(width, height);
    image.fill(0, DrawMode::WriteAll);
    HDC dc = image.beginDrawing();
    drawBorderImage(dc, cache, RECT{0, 0, width, height});
    image.endDrawing();
    return image;
}

uint32_t rgb(const Image32& image, int x, int y) { return image.at(x, y) & 0xFFFFFF; }

class BorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        Tavlin_Init();
        cache = newImagePartCache();
        frame = makeFrame();
    }
    void TearDown() override
    {
        freeImagePartCache(cache);
        DeleteObject(frame);
    }
    ImagePartCache* cache = nullptr;
    HBITMAP frame = nullptr;
    const RECT slice{10, 10, 20, 20};
};

}  // namespace

TEST_F(BorderTest, CornersSitAtTheCornersAndEdgesTile)
{
    ASSERT_EQ(sliceBorderImage(cache, frame, -1, &slice, nullptr), 1);
    Image32 image = drawn(cache, 100, 50);
    for (POINT corner : {POINT{0, 0}, POINT{99, 0}, POINT{0, 49}, POINT{99, 49}, POINT{9, 9}, POINT{90, 40}})
        EXPECT_EQ(rgb(image, corner.x, corner.y), CORNER & 0xFFFFFF) << corner.x << "," << corner.y;
    // Eight top tiles from x 10 to 90, three left tiles from y 10 to 40.
    for (int x = 10; x < 90; ++x)
        EXPECT_EQ(rgb(image, x, 0), ((x % 10) == 0 ? MARK : EDGE) & 0xFFFFFF) << x;
    for (int y = 10; y < 40; ++y)
        EXPECT_EQ(rgb(image, 0, y), ((y % 10) == 0 ? MARK : EDGE) & 0xFFFFFF) << y;
    EXPECT_EQ(image.at(50, 25) >> 24, 0u);  // the centre is not drawn

    // Width 95: the top edge ends in a tile cut to 5 pixels.
    Image32 narrower = drawn(cache, 95, 50);
    EXPECT_EQ(rgb(narrower, 80, 0), MARK & 0xFFFFFF);
    EXPECT_EQ(rgb(narrower, 84, 0), EDGE & 0xFFFFFF);
    EXPECT_EQ(rgb(narrower, 85, 0), CORNER & 0xFFFFFF);
}

TEST_F(BorderTest, StretchedEdgesAlsoOnAReusedPieceSet)
{
    // Cut first without stretching, then switch the top edge to stretching.
    ASSERT_EQ(sliceBorderImage(cache, frame, -1, &slice, nullptr), 1);
    const int32_t stretchTop[4] = {0, 1, 0, 0};
    ASSERT_EQ(sliceBorderImage(cache, frame, -1, &slice, stretchTop), 1);
    Image32 image = drawn(cache, 100, 50);
    // One copy of the top piece over 80 pixels: its marker column is 8 wide.
    EXPECT_EQ(rgb(image, 12, 0), MARK & 0xFFFFFF);
    EXPECT_EQ(rgb(image, 20, 0), EDGE & 0xFFFFFF);
    EXPECT_EQ(rgb(image, 0, 20), MARK & 0xFFFFFF);  // the left edge still tiles
    // A flag of 2 tiles.
    const int32_t two[4] = {0, 2, 0, 0};
    sliceBorderImage(cache, frame, -1, &slice, two);
    EXPECT_EQ(rgb(drawn(cache, 100, 50), 20, 0), MARK & 0xFFFFFF);
}

TEST_F(BorderTest, MasksGiveClipRegions)
{
    // A mask whose outer two pixels are set: the clip is the area less a 2-pixel frame.
    HBITMAP mask = test::makeBitmap(30, 30, [](int x, int y) {
        return (x < 2 || y < 2 || x >= 28 || y >= 28) ? 0xFFFFFFFFu : 0u;
    });
    ASSERT_EQ(sliceBorderImage(cache, frame, reinterpret_cast<INT_PTR>(mask), &slice, nullptr), 1);
    HRGN clip = getBorderClipRegion(cache, RECT{0, 0, 100, 50});
    ASSERT_NE(clip, nullptr);
    HRGN expected = CreateRectRgn(2, 2, 98, 48);
    EXPECT_TRUE(EqualRgn(clip, expected));
    EXPECT_EQ(getBorderClipRegion(cache, RECT{5, 5, 105, 55}), clip);  // same size, same region
    HRGN other = getBorderClipRegion(cache, RECT{0, 0, 60, 60});
    HRGN expectedOther = CreateRectRgn(2, 2, 58, 58);
    EXPECT_TRUE(EqualRgn(other, expectedOther));
    DeleteObject(expected);
    DeleteObject(expectedOther);

    // -1: no clip; the border still draws.
    sliceBorderImage(cache, frame, -1, &slice, nullptr);
    EXPECT_EQ(getBorderClipRegion(cache, RECT{0, 0, 100, 50}), nullptr);
    // 0 after a cut with -1 keeps no clip until the image is cut again.
    sliceBorderImage(cache, frame, 0, &slice, nullptr);
    EXPECT_EQ(getBorderClipRegion(cache, RECT{0, 0, 100, 50}), nullptr);
    // -2 on a new image: a derived clip and no border drawn.
    HBITMAP second = makeFrame();
    ASSERT_EQ(sliceBorderImage(cache, second, -2, &slice, nullptr), 1);
    EXPECT_NE(getBorderClipRegion(cache, RECT{0, 0, 100, 50}), nullptr);
    EXPECT_EQ(drawBorderImage(GetDC(nullptr), cache, RECT{0, 0, 100, 50}), 0);
    // Image 0 with -1 removes the border altogether.
    sliceBorderImage(cache, nullptr, -1, nullptr, nullptr);
    EXPECT_EQ(getBorderClipRegion(cache, RECT{0, 0, 100, 50}), nullptr);
    EXPECT_EQ(drawn(cache, 100, 50).at(0, 0), 0u);
    DeleteObject(mask);
    DeleteObject(second);
}

TEST_F(BorderTest, AChangedPixelCutsAgain)
{
    ASSERT_EQ(sliceBorderImage(cache, frame, -1, &slice, nullptr), 1);
    DIBSECTION section{};
    GetObjectW(frame, sizeof section, &section);
    static_cast<uint32_t*>(section.dsBm.bmBits)[0] = 0xFFFFFFFFu;  // the top-left corner's first pixel
    ASSERT_EQ(sliceBorderImage(cache, frame, -1, &slice, nullptr), 1);
    EXPECT_EQ(rgb(drawn(cache, 100, 50), 0, 0), 0xFFFFFFu);
}

TEST_F(BorderTest, BadInputFailsAndTinyImagesEnd)
{
    ASSERT_EQ(sliceBorderImage(cache, frame, -1, &slice, nullptr), 1);
    const RECT pastTheImage{10, 10, 31, 20};
    EXPECT_EQ(sliceBorderImage(cache, frame, -1, &pastTheImage, nullptr), 0);
    HDC screen = GetDC(nullptr);
    HBITMAP deviceDependent = CreateCompatibleBitmap(screen, 30, 30);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(sliceBorderImage(cache, deviceDependent, -1, nullptr, nullptr), 0);
    EXPECT_EQ(sliceBorderImage(nullptr, frame, -1, &slice, nullptr), 0);
    // The old border is kept.
    EXPECT_EQ(rgb(drawn(cache, 100, 50), 0, 0), CORNER & 0xFFFFFF);
    DeleteObject(deviceDependent);

    // Tiny images with found slices, zero-size pieces and areas smaller than the corners.
    for (int side : {1, 2}) {
        HBITMAP tiny = test::makeBitmap(side, side, [](int, int) { return 0xFF808080u; });
        EXPECT_EQ(sliceBorderImage(cache, tiny, 0, nullptr, nullptr), 1) << side;
        drawn(cache, 100, 50);
        drawn(cache, 1, 1);
        getBorderClipRegion(cache, RECT{0, 0, 3, 3});
        DeleteObject(tiny);
    }
    EXPECT_EQ(bufferCrc32("123456789", 9), 0xCBF43926u);
}

TEST_F(BorderTest, SetPanelExPageBorderFindsThePage)
{
    StartTavlin();
    {
        test::TestWindow window(300, 200);
        auto panel = test::makePanel(window.handle(), 0, 0, 100, 50);
        const INT_PTR reference = reinterpret_cast<INT_PTR>(panel.panel);
        EXPECT_EQ(SetPanelExPageBorder(reference, 0, frame, -1, &slice, nullptr, 0), 1);
        EXPECT_EQ(GetPixel(GetPanelExDC(reference), 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(GetPanelExDC(reference), 50, 25), GetSysColor(COLOR_WINDOW));
        const RECT bad{0, 0, 99, 99};
        EXPECT_EQ(SetPanelExPageBorder(reference, reinterpret_cast<INT_PTR>(panel.page), frame, -1, &bad, nullptr, 0), 1);
        EXPECT_EQ(SetPanelExPageBorder(reference, 5, frame, -1, &slice, nullptr, 0), 0);
        EXPECT_EQ(SetPanelExPageBorder(12345, 0, frame, -1, &slice, nullptr, 0), 0);
    }
    Tavlin_End();
}
