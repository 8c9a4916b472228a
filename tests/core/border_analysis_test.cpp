// Border image analysis: slice lines of framed images and their masks.
#include <gtest/gtest.h>

#include "core/image_internal.h"
#include "image_test_support.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Paints small framed images pixel by pixel and checks the slice lines and the mask derived from
// them. Colours carry alpha in the top byte, so these four are opaque and a plain 0 is fully
// transparent. The slice lines mark where the border ends on each side, and the mask has the size
// of the image.
constexpr uint32_t lightGrey = 0xFFC8C8C8u, black = 0xFF000000u, grey = 0xFF808080u, white = 0xFFFFFFFFu;

// Goes row by row from the top, so the pixel (x, y) ends up at index y * width + x.
std::vector<uint32_t> paint(int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(colour(x, y));
    return pixels;
}

// Light grey with a one-pixel black line on column and row 2 and 37.
std::vector<uint32_t> squareFrame()
{
    return paint(40, 40, [](int x, int y) { return x == 2 || y == 2 || x == 37 || y == 37 ? black : lightGrey; });
}

// Inside a rounded rectangle from `low` to `high` (pixel centres).
bool insideRounded(int x, int y, double low, double high, double radius)
{
    // Measuring from pixel centres keeps the shape symmetric: columns 2 and 37 both lie half a
    // pixel inside the edges 2 and 38.
    const double px = x + 0.5, py = y + 0.5;
    if (px < low || px > high || py < low || py > high)
        return false;
    // The nearest point of the inner core, the rectangle shrunk by the radius. Beside a straight
    // edge one distance is zero, so only corners are rounded. With 2, 38 and 12, pixel (4, 4) is
    // measured from (14, 14): 9.5 each way, about 13.4, so outside; pixel (6, 6) is about 10.6
    // away, so inside.
    const double cx = std::clamp(px, low + radius, high - radius), cy = std::clamp(py, low + radius, high - radius);
    return std::hypot(px - cx, py - cy) <= radius;
}

RECT sliceOf(HANDLE image)
{
    // Starts with values that no expected slice contains, so an edge left unwritten fails the
    // comparison.
    RECT slice{-9, -9, -9, -9};
    EXPECT_EQ(findBorderSliceLines(image, &slice), 1);
    return slice;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(BorderSliceTest, SquareFrameGivesLinesJustInsideIt)
{
    HBITMAP frame = makeBitmap(40, 40, squareFrame());
    // Two pixels inside the black lines: 2 + 2 = 4 and 37 - 2 = 35. The far edges mirror the near
    // ones, 39 - 4 = 35.
    EXPECT_TRUE(sameRect(sliceOf(frame), RECT{4, 4, 35, 35}));
    // Other depths count as opaque; an icon is read through its colour bitmap.
    HBITMAP opaque = makeBitmap24(40, 40, squareFrame());
    EXPECT_TRUE(sameRect(sliceOf(opaque), RECT{4, 4, 35, 35}));
    HICON icon = makeIcon(40, 40, squareFrame(), std::vector<bool>(1600, false));
    EXPECT_TRUE(sameRect(sliceOf(icon), RECT{4, 4, 35, 35}));
    DestroyIcon(icon);
    DeleteObject(opaque);
    DeleteObject(frame);
}

TEST(BorderSliceTest, FrameOnATransparentOutsideStopsOnTheLine)
{
    HBITMAP frame = makeBitmap(40, 40, paint(40, 40, [](int x, int y) {
        if (x < 2 || y < 2 || x > 37 || y > 37)
            return 0u;
        return x == 2 || y == 2 || x == 37 || y == 37 ? grey : white;
    }));
    // One pixel nearer the border than in the opaque frame: 2 + 1 = 3, and mirrored 39 - 3 = 36.
    EXPECT_TRUE(sameRect(sliceOf(frame), RECT{3, 3, 36, 36}));
    DeleteObject(frame);
}

TEST(BorderSliceTest, NarrowImagesScanOnlyHalfTheirWidth)
{
    // 10 wide: five steps, so the top probe sees rows 0 to 4 and misses row 6.
    HBITMAP narrow = makeBitmap(10, 40, paint(10, 40, [](int, int y) { return y == 6 ? black : lightGrey; }));
    // With no line found within five steps, the near edges end at 6; the far ones mirror them, 9 -
    // 6 = 3 and 39 - 6 = 33. Left is then greater than right, so users of a slice cannot count on
    // ordered edges.
    EXPECT_TRUE(sameRect(sliceOf(narrow), RECT{6, 6, 3, 33}));
    DeleteObject(narrow);
}

TEST(BorderSliceTest, TinyImagesStayInside)
{
    const SIZE sizes[] = {{1, 1}, {40, 2}, {2, 40}, {1, 40}, {40, 1}, {2, 2}, {3, 1}};
    for (const SIZE& size : sizes) {
        // Each size is tried fully opaque and fully transparent, as transparency changes where the
        // scan stops.
        for (uint32_t colour : {lightGrey, 0u}) {
            HBITMAP image = makeBitmap(size.cx, size.cy, std::vector<uint32_t>(size.cx * size.cy, colour));
            const RECT slice = sliceOf(image);
            // Each edge is only required to lie within the image, the far border included; the
            // edges may still cross.
            EXPECT_TRUE(slice.left >= 0 && slice.right >= 0 && slice.left <= size.cx && slice.right <= size.cx)
                << size.cx << "x" << size.cy;
            EXPECT_TRUE(slice.top >= 0 && slice.bottom >= 0 && slice.top <= size.cy && slice.bottom <= size.cy)
                << size.cx << "x" << size.cy;
            Image32 mask = makeBorderMask(image);
            EXPECT_EQ(mask.width(), size.cx);
            EXPECT_EQ(mask.height(), size.cy);
            DeleteObject(image);
        }
    }
}

TEST(BorderSliceTest, NoSizeNoResult)
{
    RECT slice{1, 2, 3, 4};
    EXPECT_EQ(findBorderSliceLines(nullptr, &slice), 0);
    // A failed call leaves the caller's rectangle untouched.
    EXPECT_TRUE(sameRect(slice, RECT{1, 2, 3, 4}));
    // A valid GDI handle that is no image, which has to be refused just like null.
    HFONT font = CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    EXPECT_EQ(findBorderSliceLines(font, &slice), 0);
    EXPECT_FALSE(makeBorderMask(font).valid());
    EXPECT_FALSE(makeBorderMask(nullptr).valid());
    DeleteObject(font);
}

TEST(BorderMaskTest, RoundedFrameFillsItsCornerPockets)
{
    // Transparent outside, a two-pixel grey ring with corners of radius 12, white inside.
    auto inner = [](int x, int y) { return insideRounded(x, y, 4, 36, 10); };
    // Both outlines have their corner centres at the same points, 2 + 12 = 4 + 10 = 14, so the
    // ring is two pixels thick around the curves too.
    HBITMAP frame = makeBitmap(40, 40, paint(40, 40, [&](int x, int y) {
        if (!insideRounded(x, y, 2, 38, 12))
            return 0u;
        return inner(x, y) ? white : grey;
    }));
    Image32 mask = makeBorderMask(frame);
    ASSERT_TRUE(mask.valid());
    EXPECT_EQ(mask.at(4, 4), white);  // a pocket between the curve and the box corner
    EXPECT_EQ(mask.at(35, 35), white);
    // Zero marks the inside, which the mask leaves clear.
    EXPECT_EQ(mask.at(20, 20), 0u);
    int wrong = 0;
    // Checks the whole mask: zero exactly where the inner shape is, and white on the ring, in the
    // pockets and outside. Mismatches are counted, so a broken mask gives one failure and not
    // hundreds.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            wrong += mask.at(x, y) != (inner(x, y) ? 0u : white);
    EXPECT_EQ(wrong, 0);
    DeleteObject(frame);
}

TEST(BorderMaskTest, SquareFrameCornerFillsRepaintItsInside)
{
    // The box corners lie inside a square frame, so their fills whiten all of it.
    HBITMAP frame = makeBitmap(40, 40, squareFrame());
    Image32 mask = makeBorderMask(frame);
    ASSERT_TRUE(mask.valid());
    // This counter hides the colour constant of the same name, which is why the comparison below
    // spells the value out.
    int white = 0;
    for (int i = 0; i < 1600; ++i)
        white += mask.pixels()[i] == 0xFFFFFFFFu;
    // All 40 * 40 pixels, the black line included.
    EXPECT_EQ(white, 1600);
    DeleteObject(frame);
}
