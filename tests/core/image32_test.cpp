// The image module: flood fill, the three drawing modes of boxes, blits and
// the per-pixel callback, resizing and parts.
#include <gtest/gtest.h>

#include "core/image_internal.h"

#include <string>
#include <vector>

using namespace tavlin;

namespace {

// Pixel letters of the grids below.
uint32_t colourOf(char letter)
{
    switch (letter) {
    case '.': return 0xFF000000u;  // opaque black
    case 'a': return 0x00000000u;  // transparent black: the same RGB as '.'
    case '#': return 0xFFFFFFFFu;
    case 'r': return 0xFFFF0000u;
    case 'F': return 0x80112233u;  // the fill colour
    }
    // No listed letter has this value, so a mistyped letter comes back from gridOf as '?' instead
    // of passing for a real colour.
    return 0x12345678u;
}

Image32 imageOf(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and the others must be no
    // shorter.
    Image32 image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.at(x, y) = colourOf(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
    return image;
}

std::vector<std::string> gridOf(const Image32& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            // Compares all 32 bits, which keeps '.' and 'a' apart although their RGB is the same;
            // a colour without a letter stays '?'.
            char letter = '?';
            for (char candidate : std::string(".a#rF"))
                if (colourOf(candidate) == image.at(x, y))
                    letter = candidate;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(Image32Test, FloodFillCases)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        int x, y;
        uint32_t colour;
        std::vector<std::string> after;
        // Counts the pixels of the filled area, not the changed ones: filling '.' with '.' alters
        // nothing and still gives 4.
        int painted;
    };
    // The walls split the grid into areas of 4, 5 and 2 pixels that touch only at corners, so a
    // fill that leaked diagonally would give a larger count.
    const std::vector<std::string> island = {"..#.", "..#.", "##..", "..#."};
    const Case cases[] = {
        {"four-connected, never diagonal", island, 0, 0, colourOf('F'), {"FF#.", "FF#.", "##..", "..#."}, 4},
        {"the far area", island, 3, 0, colourOf('F'), {"..#F", "..#F", "##FF", "..#F"}, 5},
        {"a corner area", island, 1, 3, colourOf('F'), {"..#.", "..#.", "##..", "FF#."}, 2},
        {"alpha is not compared", {".a", "a#"}, 0, 0, colourOf('F'), {"FF", "F#"}, 3},
        {"fill equal to the area ends", island, 0, 0, colourOf('.'), island, 4},
        {"same colour, other alpha: written", {"..", ".#"}, 1, 0, colourOf('a'), {"aa", "a#"}, 3},
        {"seed left of the image", island, -1, 0, colourOf('F'), island, 0},
        {"seed right of the image", island, 4, 0, colourOf('F'), island, 0},
        {"seed below the image", island, 0, 4, colourOf('F'), island, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh image, because floodFill paints in place.
        Image32 image = imageOf(c.before);
        EXPECT_EQ(image.floodFill(c.x, c.y, c.colour), c.painted) << c.name;
        EXPECT_EQ(gridOf(image), c.after) << c.name;
    }
}

TEST(Image32Test, BoxBlitAndCallbackCombineByMode)
{
    // SourceOver with alpha 0x80 (128 of 255) on opaque blue gives red 128 and blue 127, hence
    // 0xFF80007F. AlphaOnly keeps the colour below and takes only the alpha, hence 0x800000FF.
    constexpr uint32_t under = 0xFF0000FFu, over = 0x80FF0000u;
    struct Case {
        DrawMode mode;
        uint32_t onOpaque;       // over the opaque blue
        uint32_t onTransparent;  // over transparent black
    };
    const Case cases[] = {
        {DrawMode::WriteAll, 0x80FF0000u, 0x80FF0000u},
        {DrawMode::AlphaOnly, 0x800000FFu, 0x80000000u},
        {DrawMode::SourceOver, 0xFF80007Fu, 0x80FF0000u},
    };
    Image32 source(2, 2);
    source.fill(over, DrawMode::WriteAll);
    for (const Case& c : cases) {
        // The three operations share one table of results, so a mode has to mean the same in each
        // of them.
        for (int operation = 0; operation < 3; ++operation) {
            Image32 image(3, 2);
            image.fill(under, DrawMode::WriteAll);
            // Clears the last column, so that one box covers both an opaque and a transparent
            // background.
            image.fillBox(2, 0, 1, 2, 0, DrawMode::WriteAll);
            // Each draws a 2 × 2 box at x = 1, half of it over transparent pixels.
            if (operation == 0)
                image.fillBox(1, 0, 2, 2, over, c.mode);
            else if (operation == 1)
                image.drawImage(source, 1, 0, c.mode);
            else
                image.forEachPixel(1, 0, 2, 2, [](int, int, uint32_t, void*) { return over; }, nullptr, c.mode);
            const std::string label = "mode " + std::to_string(static_cast<int>(c.mode)) + ", operation " +
                                      std::to_string(operation);
            EXPECT_EQ(image.at(0, 0), under) << label;
            EXPECT_EQ(image.at(1, 1), c.onOpaque) << label;
            EXPECT_EQ(image.at(2, 1), c.onTransparent) << label;
        }
    }
}

TEST(Image32Test, DrawingClipsToBothImages)
{
    // Pixels are numbered 1 to 9 row by row, so a value tells which source pixel landed:
    // 0xFF000003 is (2, 0).
    Image32 source(3, 3);
    for (int i = 0; i < 9; ++i)
        source.pixels()[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    Image32 image(3, 3);
    image.fill(0, DrawMode::WriteAll);
    image.drawImage(source, -1, 2, DrawMode::WriteAll);  // only source (1..2, 0) lands, at (0..1, 2)
    EXPECT_EQ(image.at(0, 2), 0xFF000002u);
    EXPECT_EQ(image.at(1, 2), 0xFF000003u);
    EXPECT_EQ(image.at(2, 2), 0u);
    EXPECT_EQ(image.at(0, 1), 0u);
    // The part is cut to the source, which leaves only pixel (2, 2), number 9; it lands at (0, 0)
    // and its neighbour stays empty.
    image.drawImage(source, 0, 0, RECT{2, 2, 9, 9}, DrawMode::WriteAll);  // a part reaching past the source
    EXPECT_EQ(image.at(0, 0), 0xFF000009u);
    EXPECT_EQ(image.at(1, 0), 0u);
    // Starting at -5 with a size of 6, the box ends at 0 and covers just the pixel (0, 0).
    image.fillBox(-5, -5, 6, 6, 0xFFFFFFFFu, DrawMode::WriteAll);
    EXPECT_EQ(image.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(1, 1), 0u);
    // A negative width draws nothing; the box is not turned round to the left.
    image.fillBox(1, 1, -2, 5, 0xFFFFFFFFu, DrawMode::WriteAll);
    EXPECT_EQ(image.at(1, 1), 0u);
}

TEST(Image32Test, CallbackSeesEveryPixelOfTheBoxOnce)
{
    Image32 image(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.at(x, y) = static_cast<uint32_t>(y * 4 + x);
    struct Seen {
        std::vector<int> calls;
    } seen;
    // The box is cut to x 1..3 and y 1..2 and visited row by row, which gives the indices 5, 6, 7,
    // 9, 10, 11. The lambda captures nothing, so its record travels through the context pointer.
    image.forEachPixel(1, 1, 10, 10,
                       [](int x, int y, uint32_t current, void* context) {
                           static_cast<Seen*>(context)->calls.push_back(y * 4 + x);
                           EXPECT_EQ(current, static_cast<uint32_t>(y * 4 + x));
                           return 0xFF000000u | static_cast<uint32_t>(x * 16 + y);
                       },
                       &seen, DrawMode::WriteAll);
    EXPECT_EQ(seen.calls, (std::vector<int>{5, 6, 7, 9, 10, 11}));
    // The returned colour is stored: 3 * 16 + 2 = 50, which is 0x32. Index 4, at x = 0, lies
    // outside the box and keeps its value.
    EXPECT_EQ(image.at(3, 2), 0xFF000032u);
    EXPECT_EQ(image.at(0, 1), 4u);
}

TEST(Image32Test, ResizeGrowsBilinearAndShrinksByArea)
{
    Image32 ramp(2, 1);
    ramp.at(0, 0) = 0xFF000000u;
    ramp.at(1, 0) = 0xFF0000C8u;  // blue 200
    // Pixel centres map to -0.25, 0.25, 0.75 and 1.25 in the source. The outer two are held at the
    // ends, and the inner two give 200 * 0.25 = 50 and 200 * 0.75 = 150.
    Image32 grown = ramp.resized(4, 1);
    ASSERT_TRUE(grown.valid());
    std::vector<uint32_t> blues;
    for (int x = 0; x < 4; ++x)
        blues.push_back(grown.at(x, 0) & 0xFF);
    EXPECT_EQ(blues, (std::vector<uint32_t>{0, 50, 150, 200}));

    Image32 row(4, 1);
    const uint32_t values[4] = {0, 100, 200, 40};
    for (int x = 0; x < 4; ++x)
        row.at(x, 0) = 0xFF000000u | values[x];
    // Each result averages two pixels: (0 + 100) / 2 = 50 (0x32) and (200 + 40) / 2 = 120 (0x78).
    Image32 shrunk = row.resized(2, 1);
    EXPECT_EQ(shrunk.at(0, 0), 0xFF000032u);
    EXPECT_EQ(shrunk.at(1, 0), 0xFF000078u);

    // Premultiplied: a transparent red pixel lends no red to its neighbour.
    Image32 pair(2, 1);
    pair.at(0, 0) = 0x00FF0000u;
    pair.at(1, 0) = 0xFF0000FFu;
    // Half coverage gives alpha 0x80 with pure blue; averaging the channels without weighting them
    // by alpha would mix in half the red.
    EXPECT_EQ(pair.resized(1, 1).at(0, 0), 0x800000FFu);
    // Even where only the transparent pixel counts, its red is lost and the result is plain zero.
    EXPECT_EQ(pair.resized(4, 1).at(0, 0), 0x00000000u);
    EXPECT_EQ(pair.resized(4, 1).at(3, 0), 0xFF0000FFu);

    // Zero, negative and oversized sides give an invalid image, so callers have to check valid()
    // before using the result.
    EXPECT_FALSE(pair.resized(0, 1).valid());
    EXPECT_FALSE(pair.resized(-3, 1).valid());
    EXPECT_FALSE(pair.resized(1, maxImageSide + 1).valid());
}

TEST(Image32Test, TwentyFourBitImagesReadOpaqueAndKeepTheirDepth)
{
    Image32 image(3, 2, 24);
    ASSERT_TRUE(image.valid());
    // Three pixels take 9 bytes, and rows are padded to a multiple of 4, hence 12.
    EXPECT_EQ(image.stride(), 12);
    // The alpha of 0 has nowhere to go in 24 bits, so reading gives 0xFF in its place.
    image.fill(0x00123456u, DrawMode::WriteAll);
    EXPECT_EQ(image.pixel(2, 1), 0xFF123456u);
    EXPECT_EQ(image.copy().pixel(1, 1), 0xFF123456u);
    EXPECT_EQ(image.resized(6, 4).bitsPerPixel(), 24);
    // Only the first pixel of this part lies inside the 3 × 2 image; the other three are left
    // over.
    Image32 part = image.part(2, 1, 2, 2);
    EXPECT_EQ(part.pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(part.pixel(1, 1), 0xFF000000u);  // outside the image: zero bytes
    // A depth of 16 is refused through valid(), not through an exception.
    EXPECT_FALSE(Image32(3, 2, 16).valid());
}
