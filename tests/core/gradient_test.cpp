// Gradients: the stop operations, stale handles, and what DrawGradient puts
// into a 32-bit DIB for each kind.
#include <gtest/gtest.h>

#include "core/graphics_internal.h"
#include "core/image_internal.h"
#include "tavlin.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tavlin;

namespace {

// Checks gradients through the exported calls and, because a handle shows nothing by itself,
// through copies of the stops behind it. The small helpers each return one part of such a copy.
// Canvas fills a 32-bit image, lets DrawGradient paint on its DC and then reads single pixels or
// counts the changed ones. Stop lists, return codes and solid fills are compared exactly, while
// interpolated or blended colours go through closeTo.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr int red = static_cast<int>(0xFFFF0000u), lime = static_cast<int>(0xFF00FF00u),
              blue = static_cast<int>(0xFF0000FFu);

// Works on a copy, so the result stays usable after later calls change the gradient. A dead handle
// fails the running test but does not stop it.
std::vector<float> positionsOf(INT_PTR handle)
{
    Gradient copy;
    EXPECT_TRUE(copyLiveGradient(handle, &copy));
    return copy.positions;
}

std::vector<uint32_t> coloursOf(INT_PTR handle)
{
    // The result is ignored here, so the handle has to be live for the colours to mean anything.
    Gradient copy;
    copyLiveGradient(handle, &copy);
    return copy.colours;
}

bool translucent(INT_PTR handle)
{
    Gradient copy;
    copyLiveGradient(handle, &copy);
    return copy.hasTransparency;
}

// Within a tolerance per channel.
::testing::AssertionResult closeTo(uint32_t actual, uint32_t expected, int tolerance = 10)
{
    // Compares byte by byte, so an error in one channel cannot spill into the next: 0xFF7F0080
    // against 0xFF800080 differs by 1, in red alone.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X, expected about 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A canvas of one colour, drawn on through its DC.
struct Canvas {
    Image32 image;
    Canvas(int width, int height, uint32_t colour) : image(width, height) { image.fill(colour, DrawMode::WriteAll); }
    int draw(INT_PTR gradient, RECT rect)
    {
        // The result is kept so that endDrawing has run before the caller looks at pixels.
        const int result = DrawGradient(image.beginDrawing(), gradient, &rect);
        image.endDrawing();
        return result;
    }
    uint32_t at(int x, int y) const { return image.at(x, y); }
    // Zero means untouched when given the old fill, and evenly painted when given the expected new
    // colour.
    int changed(uint32_t original) const
    {
        int count = 0;
        for (int i = 0; i < image.width() * image.height(); ++i)
            count += image.pixels()[i] != original;
        return count;
    }
};

}  // namespace

TEST(GradientTest, StopsKeepTheirOrderAndColours)
{
    const INT_PTR g = CreateGradient(GRADIENT_HORIZONTAL, red, blue);
    ASSERT_NE(g, 0);
    EXPECT_EQ(positionsOf(g), (std::vector<float>{0.0f, 1.0f}));
    struct Step {
        const char* name;
        float position;
        int colour;
        int result;
    };
    // The steps run on one gradient and build on each other: 0.5 must be added before it can be
    // recoloured. The order 0.7, 0.3, 0.5 makes the sorted list below prove that stops are
    // inserted by position. Refused steps carry colour 99, which would show up in the colour list
    // if one were stored.
    const Step steps[] = {
        {"0.7 added", 0.7f, 7, 1},       {"0.3 added", 0.3f, 3, 1},   {"0.5 added", 0.5f, 5, 1},
        {"0.5 recoloured", 0.5f, 55, 1}, {"0 recolours the first", 0.0f, 10, 1}, {"1 recolours the last", 1.0f, 11, 1},
        {"above 1", 1.5f, 99, 0},        {"below 0", -0.1f, 99, 0},   {"not a number", notANumber, 99, 0},
    };
    for (const Step& step : steps)
        EXPECT_EQ(SetGradientColour(g, step.position, step.colour), step.result) << step.name;
    EXPECT_EQ(positionsOf(g), (std::vector<float>{0.0f, 0.3f, 0.5f, 0.7f, 1.0f}));
    EXPECT_EQ(coloursOf(g), (std::vector<uint32_t>{10, 3, 55, 7, 11}));

    struct Read {
        float position;
        int colour;
    };
    // A colour is found only at a stop: 0.4 lies between the stops 0.3 and 0.5, yet the answer is
    // -1 and not a mixture.
    for (const Read& read : {Read{0.0f, 10}, Read{1.0f, 11}, Read{0.3f, 3}, Read{0.4f, -1}, Read{notANumber, -1},
                             Read{-1.0f, -1}})
        EXPECT_EQ(GetGradientColour(g, read.position), read.colour) << read.position;
    // Opaque white reads like a missing stop.
    SetGradientColour(g, 0.3f, -1);
    EXPECT_EQ(GetGradientColour(g, 0.3f), -1);

    struct Removal {
        float position;
        int result;
        size_t stopsLeft;
    };
    // The count carries over from row to row. The end stops at 0 and 1 cannot be removed, 0.5 goes
    // once (5 to 4), and -1 clears the inner stops 0.3 and 0.7 (4 to 2). A second -1 still returns
    // 1 with nothing left to clear, while -2 and -0.5 have no such meaning.
    const Removal removals[] = {{0.0f, 0, 5},  {1.0f, 0, 5},  {-2.0f, 0, 5}, {-0.5f, 0, 5}, {notANumber, 0, 5},
                                {0.5f, 1, 4},  {0.5f, 0, 4},  {-1.0f, 1, 2}, {-1.0f, 1, 2}};
    for (const Removal& removal : removals) {
        EXPECT_EQ(RemoveGradientColour(g, removal.position), removal.result) << removal.position;
        EXPECT_EQ(positionsOf(g).size(), removal.stopsLeft) << removal.position;
    }
    EXPECT_EQ(coloursOf(g), (std::vector<uint32_t>{10, 11}));
    EXPECT_EQ(SetGradient(g, 42), 1);
    EXPECT_EQ(FreeGradient(g), 1);
}

TEST(GradientTest, TransparencyFollowsTheStops)
{
    const INT_PTR g = CreateGradient(GRADIENT_VERTICAL, red, blue);
    EXPECT_FALSE(translucent(g));
    SetGradientColour(g, 0.5f, 0x80FFFFFF);
    EXPECT_TRUE(translucent(g));
    // Making the only translucent stop opaque has to clear the flag again, so it cannot be set
    // once and kept.
    SetGradientColour(g, 0.5f, lime);
    EXPECT_FALSE(translucent(g));
    SetGradientColour(g, 1.0f, 0x00000000);
    EXPECT_TRUE(translucent(g));
    // Takes out the inner stop; the flag stays because the last stop still has alpha 0.
    RemoveGradientColour(g, -1.0f);
    EXPECT_TRUE(translucent(g));
    FreeGradient(g);
    const INT_PTR seeThrough = CreateGradient(GRADIENT_VERTICAL, 0x10FFFFFF, red);
    EXPECT_TRUE(translucent(seeThrough));
    FreeGradient(seeThrough);
}

TEST(GradientTest, StaleAndMadeUpHandlesCountAsZero)
{
    const INT_PTR freed = CreateGradient(GRADIENT_RECTANGLE, red, blue);
    ASSERT_TRUE(isLiveGradient(freed));
    EXPECT_EQ(FreeGradient(freed), 1);
    Canvas canvas(8, 8, 0xFF123456u);
    for (INT_PTR handle : {freed, static_cast<INT_PTR>(0), static_cast<INT_PTR>(0x1234), static_cast<INT_PTR>(-1)}) {
        EXPECT_FALSE(isLiveGradient(handle));
        EXPECT_EQ(SetGradient(handle, 1), 0);
        EXPECT_EQ(SetGradientColour(handle, 0.5f, red), 0);
        // -2 marks a dead handle, apart from the -1 that a live gradient gives for a position
        // without a stop.
        EXPECT_EQ(GetGradientColour(handle, 0.0f), -2);
        EXPECT_EQ(RemoveGradientColour(handle, -1.0f), 0);
        EXPECT_EQ(FreeGradient(handle), 0);
        EXPECT_EQ(canvas.draw(handle, RECT{0, 0, 8, 8}), 0);
    }
    EXPECT_EQ(canvas.changed(0xFF123456u), 0);

    // With a live handle, a missing DC or a missing rectangle is enough on its own for a result of
    // 0.
    const INT_PTR live = CreateGradient(GRADIENT_HORIZONTAL, red, red);
    EXPECT_EQ(DrawGradient(nullptr, live, nullptr), 0);
    EXPECT_EQ(DrawGradient(canvas.image.beginDrawing(), live, nullptr), 0);
    canvas.image.endDrawing();
    EXPECT_EQ(canvas.changed(0xFF123456u), 0);
    FreeGradient(live);
}

TEST(GradientTest, TwoEqualStopsFillSolidForEveryKind)
{
    // Equal stops fill for 4 and -1 too, although these kinds draw nothing once the two colours
    // differ, as KindsThatDrawNothing shows.
    for (int type : {0, 1, 2, 3, 4, 99, -1}) {
        Canvas canvas(20, 10, 0x00000000u);
        const INT_PTR g = CreateGradient(type, 0xFF336699, 0xFF336699);
        EXPECT_EQ(canvas.draw(g, RECT{0, 0, 20, 10}), 1);
        EXPECT_EQ(canvas.changed(0xFF336699u), 0) << type;
        // A third stop of another colour makes it a true gradient.
        if (type == 0) {
            // The two ends still match, so comparing them alone would miss the lime middle.
            SetGradientColour(g, 0.5f, lime);
            canvas.draw(g, RECT{0, 0, 20, 10});
            EXPECT_TRUE(closeTo(canvas.at(10, 5), 0xFF00FF00u, 40));
        }
        FreeGradient(g);
    }
}

TEST(GradientTest, LinearGradientsReplaceOrBlend)
{
    // An odd width gives a true middle column: the centre of pixel 50 lies at 50.5 / 101 = 0.5,
    // right on the lime stop.
    Canvas canvas(101, 20, 0x00000000u);
    const INT_PTR g = CreateGradient(GRADIENT_HORIZONTAL, red, blue);
    SetGradientColour(g, 0.5f, lime);
    EXPECT_EQ(canvas.draw(g, RECT{0, 0, 101, 20}), 1);
    EXPECT_TRUE(closeTo(canvas.at(0, 10), 0xFFFF0000u));
    EXPECT_TRUE(closeTo(canvas.at(50, 10), 0xFF00FF00u));
    EXPECT_TRUE(closeTo(canvas.at(100, 10), 0xFF0000FFu));
    FreeGradient(g);

    // -1 is opaque white. One of 20 rows is worth about 255 / 20 = 13 levels, hence the wider
    // tolerance of 16 for the outer rows.
    const INT_PTR down = CreateGradient(GRADIENT_VERTICAL, static_cast<int>(0xFF000000u), -1);
    canvas.draw(down, RECT{0, 0, 101, 20});
    EXPECT_TRUE(closeTo(canvas.at(50, 0), 0xFF000000u, 16));
    EXPECT_TRUE(closeTo(canvas.at(50, 19), 0xFFFFFFFFu, 16));
    FreeGradient(down);

    // Translucent stops blend over what is there.
    Canvas over(101, 20, 0xFFFF0000u);
    // Alpha 0x80 is 128 of 255, so the red below keeps 127 (0x7F) and the new blue adds 128
    // (0x80), giving 0xFF7F0080 at the left end.
    const INT_PTR glass = CreateGradient(GRADIENT_HORIZONTAL, static_cast<int>(0x800000FFu), static_cast<int>(0x8000FF00u));
    over.draw(glass, RECT{0, 0, 101, 20});
    EXPECT_TRUE(closeTo(over.at(0, 10), 0xFF7F0080u, 12));
    EXPECT_TRUE(closeTo(over.at(100, 10), 0xFF7F8000u, 12));
    FreeGradient(glass);
}

TEST(GradientTest, RectangleAndEllipseRunFromTheEdgeToTheCentre)
{
    // Position 0 is the edge and 1 the centre, (40, 20). Both (20, 20) and (40, 10) lie halfway
    // in, so they show lime with three stops and an even mix of red and blue with two.
    for (int type : {GRADIENT_RECTANGLE, GRADIENT_ELLIPSE}) {
        for (int stops : {2, 3}) {
            const std::string label = "type " + std::to_string(type) + ", " + std::to_string(stops) + " stops";
            Canvas canvas(80, 40, 0xFF101010u);
            const INT_PTR g = CreateGradient(type, red, blue);
            if (stops == 3)
                SetGradientColour(g, 0.5f, lime);
            EXPECT_EQ(canvas.draw(g, RECT{0, 0, 80, 40}), 1);
            EXPECT_TRUE(closeTo(canvas.at(0, 20), 0xFFFF0000u, 24)) << label;
            EXPECT_TRUE(closeTo(canvas.at(40, 20), 0xFF0000FFu, 24)) << label;
            EXPECT_TRUE(closeTo(canvas.at(20, 20), stops == 3 ? 0xFF00FF00u : 0xFF800080u, 24)) << label;
            EXPECT_TRUE(closeTo(canvas.at(40, 10), stops == 3 ? 0xFF00FF00u : 0xFF800080u, 24)) << label;
            // The axes are 40 and 20 long, so (1, 1) gives (39/40)² + (19/20)² = 1.85, which is
            // above 1.
            if (type == GRADIENT_ELLIPSE)
                EXPECT_EQ(canvas.at(1, 1), 0xFF101010u) << label;  // outside the ellipse
            else
                EXPECT_TRUE(closeTo(canvas.at(1, 1), 0xFFFF0000u, 24)) << label;
            FreeGradient(g);
        }
    }
    // Placed away from the origin, clipped by the canvas.
    Canvas canvas(60, 60, 0xFF101010u);
    const INT_PTR g = CreateGradient(GRADIENT_RECTANGLE, red, blue);
    // The centre is (60, 60), just past the last canvas pixel. Blue at (59, 59) therefore shows
    // that the gradient spans the whole rectangle and not just its visible quarter.
    canvas.draw(g, RECT{30, 30, 90, 90});
    EXPECT_EQ(canvas.at(29, 29), 0xFF101010u);
    EXPECT_TRUE(closeTo(canvas.at(30, 59), 0xFFFF0000u, 24));
    EXPECT_TRUE(closeTo(canvas.at(59, 59), 0xFF0000FFu, 24));
    FreeGradient(g);
}

TEST(GradientTest, KindsThatDrawNothing)
{
    Canvas canvas(20, 20, 0xFF123456u);
    const INT_PTR unknown = CreateGradient(4, red, blue);
    // An unknown kind is no failure, unlike a dead handle: the call reports 1 and leaves the
    // pixels alone.
    EXPECT_EQ(canvas.draw(unknown, RECT{0, 0, 20, 20}), 1);
    const INT_PTR negative = CreateGradient(-1, red, blue);
    EXPECT_EQ(canvas.draw(negative, RECT{0, 0, 20, 20}), 1);
    EXPECT_EQ(canvas.changed(0xFF123456u), 0);
    FreeGradient(unknown);
    FreeGradient(negative);
}

TEST(GradientTest, ExtentsBeyondWhatGdiPlusTakesAreRefused)
{
    constexpr LONG most = std::numeric_limits<LONG>::max(), least = std::numeric_limits<LONG>::min();
    // Each has a side whose length does not fit a LONG: least to most is 4294967295, the third
    // runs backwards by as much, and -2 to most is 2147483649, two above the limit.
    const RECT refused[] = {{least, 0, most, 10}, {0, least, 10, most}, {most, 0, least, 10}, {-2, -2, most, most}};
    // Sides of 2000000000 still fit, and with the centre at (0, 0) the canvas lies deep inside the
    // ellipse too.
    const RECT huge{-1000000000, -1000000000, 1000000000, 1000000000};
    for (int type : {GRADIENT_HORIZONTAL, GRADIENT_VERTICAL, GRADIENT_RECTANGLE, GRADIENT_ELLIPSE}) {
        for (bool solid : {false, true}) {
            // Equal stops are tried as well, so a solid fill has to obey the same limits.
            const INT_PTR g = CreateGradient(type, red, solid ? red : blue);
            Canvas canvas(20, 20, 0xFF123456u);
            for (const RECT& rect : refused)
                EXPECT_EQ(canvas.draw(g, rect), 0) << type << " " << rect.left << "," << rect.top;
            EXPECT_EQ(canvas.changed(0xFF123456u), 0) << type;
            // Extents that fit are drawn, whatever their size.
            EXPECT_EQ(canvas.draw(g, huge), 1) << type;
            EXPECT_EQ(canvas.changed(0xFF123456u), 400) << type << " solid " << solid;
            FreeGradient(g);
        }
    }
}
