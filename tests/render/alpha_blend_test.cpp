// The SSE2 source-over against GdiAlphaBlend, its reference: the same pixels,
// exactly, on random images (premultiplied or not) and constant alphas.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "panel_fixture.h"
#include "render/render_internal.h"
#include "tavlin.h"
#include "test_support.h"

namespace tavlin::test {
namespace {

// A 32-bit DIB section in its own memory DC, top-down unless asked otherwise.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC held when it was created. The destructor selects it back, because GDI does
    // not delete a bitmap that is still selected into a DC.
    HGDIOBJ previous = nullptr;
    // Points straight into the DIB section's memory, which the bitmap owns, so it is valid only as
    // long as the bitmap. Each value is 0xAARRGGBB.
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;

    Surface(int w, int h, bool bottomUp = false) : width(w), height(h)
    {
        BITMAPINFO info{};
        // A negative height puts the top row first in memory, a positive one the bottom row. At 32
        // bits a row needs no padding, so the pixels are one block of width * height values.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, bottomUp ? h : -h, 1, 32, BI_RGB};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    ~Surface()
    {
        // The order matters: the bitmap is deselected first, then the DC goes, and only then is
        // the bitmap free to be deleted.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    std::vector<uint32_t> copy() const
    {
        // GDI may batch drawing calls, so they are flushed before the memory is read directly;
        // otherwise the copy could miss the latest blend.
        GdiFlush();
        return std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(width) * height);
    }
    void fill(const std::vector<uint32_t>& values)
    {
        // Pending drawing is flushed first so that it can't land on top of the new pixels. The
        // values must not outnumber the surface's pixels; nothing checks this.
        GdiFlush();
        std::memcpy(pixels, values.data(), values.size() * sizeof(uint32_t));
    }
};

// Random pixels; premultiplied ones keep each colour at most the alpha.
std::vector<uint32_t> randomPixels(std::mt19937& random, size_t count, bool premultiplied)
{
    std::vector<uint32_t> values(count);
    for (uint32_t& value : values) {
        value = random();
        if (premultiplied) {
            const uint32_t alpha = value >> 24;
            uint32_t out = alpha << 24;
            // Scales the three colour bytes and leaves the alpha byte as set above. With alpha 128
            // a colour of 200 becomes 200 * 128 / 255 = 100, rounded down, so no colour exceeds
            // the alpha.
            for (int shift = 0; shift < 24; shift += 8)
                out |= (((value >> shift) & 0xFF) * alpha / 255) << shift;
            value = out;
        }
    }
    return values;
}

// Runs of 1 to 9 pixels, each transparent black, opaque, premultiplied or
// not: groups of four pixels of one kind and of mixed kinds.
std::vector<uint32_t> pixelRuns(std::mt19937& random, size_t count)
{
    std::vector<uint32_t> values;
    while (values.size() < count) {
        // The last run is cut to what is left, so the result holds exactly count pixels.
        const size_t length = std::min<size_t>(1 + random() % 9, count - values.size());
        const uint32_t kind = random() % 4;
        // Kind 3 is premultiplied and kind 2 stays as drawn. Kinds 0 and 1 are then overwritten
        // below with zero or with a full alpha byte.
        std::vector<uint32_t> run = randomPixels(random, length, kind == 3);
        for (uint32_t& value : run)
            value = kind == 0 ? 0u : kind == 1 ? value | 0xFF000000u : value;
        values.insert(values.end(), run.begin(), run.end());
    }
    return values;
}

class AlphaBlend : public testing::Test {
protected:
    void SetUp() override { Tavlin_Init(); }
    void TearDown() override { Tavlin_End(); }
};

// Blends the source into two copies of the destination, by the reference and
// by the SSE2 path, and expects the same result and the same pixels.
struct Comparison {
    // The surfaces are borrowed. Reference and fast must enter with equal pixels and equal DC
    // state, and nothing is reset between calls: each blend lands on the result of the one before,
    // in both alike.
    Surface& reference;
    Surface& fast;
    Surface& source;

    void expectSame(int x, int y, int width, int height, int sourceX, int sourceY, BYTE constantAlpha,
                    int sourceWidth = -1, int sourceHeight = -1)
    {
        // Without a source width both source sizes are taken from the destination, giving an
        // unstretched blend; a source height passed alone is ignored.
        if (sourceWidth < 0)
            sourceWidth = width, sourceHeight = height;
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
        const BOOL wanted = GdiAlphaBlend(reference.dc, x, y, width, height, source.dc, sourceX, sourceY,
                                          sourceWidth, sourceHeight, blend);
        const BOOL got = blendSourceOver(fast.dc, x, y, width, height, source.dc, sourceX, sourceY, sourceWidth,
                                         sourceHeight, blend);
        // A call the reference refuses must be refused by the fast path too, not just leave the
        // same pixels.
        EXPECT_EQ(got, wanted);
        // The whole surfaces are compared, not just the blended rectangle, so a write outside it
        // shows up as well.
        const std::vector<uint32_t> want = reference.copy(), have = fast.copy();
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] != have[i] && !differing++)
                first = i;
        // The index is turned back into a position: at width 203, index 410 is 4,2. The row counts
        // in memory order, so on a bottom-up surface it counts from the bottom.
        EXPECT_EQ(differing, 0u) << "first at " << first % reference.width << "," << first / reference.width
                                 << ": " << std::hex << have[first] << " for " << want[first] << " (constant alpha "
                                 << std::dec << int(constantAlpha) << ")";
    }
};

TEST_F(AlphaBlend, RandomImagesAndConstantAlphasGiveGdiAlphaBlendsPixels)
{
    // A fixed seed repeats the same images and alphas on each run, so a failure can be reproduced.
    std::mt19937 random(30);
    // An odd width leaves a tail after the groups of four pixels.
    const int width = 203, height = 61;
    for (const int kind : {0, 1, 2}) {  // premultiplied, not premultiplied, runs of kinds
        // The fixed values are the ends and the middle of the range; each -1 draws a random alpha
        // instead.
        for (const int constantAlpha : {0, 1, 127, 128, 254, 255, -1, -1, -1}) {
            const BYTE constant = static_cast<BYTE>(constantAlpha < 0 ? random() % 256 : constantAlpha);
            Surface source(width, height), reference(width, height), fast(width, height);
            const size_t count = size_t(width) * height;
            // Pixels that aren't premultiplied can have colours above their alpha, so source plus
            // remaining background can pass 255; both paths must treat that alike.
            source.fill(kind == 2 ? pixelRuns(random, count) : randomPixels(random, count, kind == 0));
            const std::vector<uint32_t> background = randomPixels(random, size_t(width) * height, false);
            reference.fill(background);
            fast.fill(background);
            Comparison{reference, fast, source}.expectSame(0, 0, width, height, 0, 0, constant);
        }
    }
}

TEST_F(AlphaBlend, OffsetsOriginsClipsAndBottomUpBitmapsMatch)
{
    std::mt19937 random(7);
    for (const bool bottomUp : {false, true}) {
        // The source's row order is the opposite of the destinations', so each pass blends between
        // a top-down and a bottom-up bitmap.
        Surface source(90, 70, bottomUp), reference(120, 100, !bottomUp), fast(120, 100, !bottomUp);
        source.fill(randomPixels(random, 90 * 70, true));
        const std::vector<uint32_t> background = randomPixels(random, 120 * 100, false);
        reference.fill(background);
        fast.fill(background);
        Comparison compare{reference, fast, source};
        // Source and destination offsets, a part outside the destination.
        compare.expectSame(5, 9, 37, 23, 11, 3, 200);
        // Only 20 by 15 pixels of this rectangle lie inside the 120 by 100 destination.
        compare.expectSame(100, 85, 40, 30, 0, 0, 255);
        // Ten columns and seven rows fall off the top left, so the first visible pixel, 0,0, comes
        // from source pixel 30,22.
        compare.expectSame(-10, -7, 50, 40, 20, 15, 99);
        // Window origins on both DCs.
        for (Surface* s : {&reference, &fast})
            SetWindowOrgEx(s->dc, -13, 6, nullptr);
        // With these origins the blend below writes from device pixel 23,14 (10 + 13, 20 - 6) and
        // reads from 6,3. They stay set for the later calls.
        SetWindowOrgEx(source.dc, 4, 2, nullptr);
        compare.expectSame(10, 20, 60, 40, 10, 5, 127);
        // A clip region of two rectangles.
        for (Surface* s : {&reference, &fast}) {
            HRGN region = CreateRectRgn(3, 3, 40, 30);
            HRGN second = CreateRectRgn(25, 20, 97, 64);
            // The rectangles overlap, so their union is not a rectangle. Clip regions are in
            // device units, and SelectClipRgn takes a copy, which is why both regions can be
            // deleted at once.
            CombineRgn(region, region, second, RGN_OR);
            SelectClipRgn(s->dc, region);
            DeleteObject(region);
            DeleteObject(second);
        }
        compare.expectSame(0, 0, 80, 60, 0, 0, 254);
        compare.expectSame(0, 0, 80, 60, 3, 1, 1);
        // Refused and stretched calls go through the reference.
        compare.expectSame(0, 0, 80, 60, 50, 50, 255);
        compare.expectSame(0, 0, 80, 60, 0, 0, 255, 40, 30);
        compare.expectSame(0, 0, 0, 10, 0, 0, 255);
    }
}

// A nested page of alpha 1 to 254 over its root page: the root's buffer holds
// exactly GdiAlphaBlend of the page's opaque pixels over what lies behind it.
class TranslucentPage : public TrackedTest {};

TEST_F(TranslucentPage, ANestedPageBlendsAsGdiAlphaBlendWould)
{
    TestWindow window(300, 200);
    const PanelAndPage root = makePanel(window.handle(), 0, 0, 240, 160);
    const INT_PTR rootPanel = reinterpret_cast<INT_PTR>(root.panel);
    const INT_PTR under = CreateGradient(GRADIENT_HORIZONTAL, static_cast<int>(0xFFFF2000u), static_cast<int>(0xFF0020FFu));
    const INT_PTR over = CreateGradient(GRADIENT_VERTICAL, static_cast<int>(0xFF20FF40u), static_cast<int>(0xFFFFFF00u));
    SetPanelExPageBackground(rootPanel, 0, static_cast<int>(under), nullptr, 0, 0, 0, 0, 0, 1);
    const RECT box{20, 10, 220, 130};
    const INT_PTR nested = CreatePanelEx(Tavlin_Any, root.page, box.left, box.top, box.right - box.left,
                                         box.bottom - box.top, nullptr);
    AddPanelExPage(nested, static_cast<int>(over));
    const RECT whole{0, 0, 240, 160};
    // Sets the nested page's alpha, refreshes from the root panel and reads back the root's whole
    // buffer.
    const auto renderWithAlpha = [&](int alpha) {
        SetPanelExPageAlpha(nested, 0, alpha, 1);
        EXPECT_EQ(RefreshPanelEx(rootPanel, nullptr, 0), 1);
        return readPixels(GetPanelExDC(rootPanel), whole);
    };
    // Alpha 255 yields the page's own pixels and alpha 0 what lies behind it, so the expected
    // blend needs no knowledge of how gradients are drawn.
    const std::vector<uint32_t> opaque = renderWithAlpha(255), behind = renderWithAlpha(0);
    // If both were equal, every blend would match whatever the alpha did, and the test would prove
    // nothing.
    ASSERT_NE(opaque, behind);
    for (const int alpha : {1, 77, 128, 254}) {
        SCOPED_TRACE(alpha);
        const std::vector<uint32_t> blended = renderWithAlpha(alpha);
        Surface page(240, 160), expected(240, 160);
        std::vector<uint32_t> opaquePixels = opaque;
        // AC_SRC_ALPHA multiplies by each pixel's own alpha, so that is made 255 and the constant
        // alpha alone decides the mix.
        for (uint32_t& pixel : opaquePixels)
            pixel |= 0xFF000000u;
        page.fill(opaquePixels);
        expected.fill(behind);
        const int width = box.right - box.left, height = box.bottom - box.top;
        // Only the nested panel's box is blended; around it the expected image keeps the
        // background.
        GdiAlphaBlend(expected.dc, box.left, box.top, width, height, page.dc, box.left, box.top, width, height,
                      BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA});
        std::vector<uint32_t> want = expected.copy();
        // The top byte is cleared so that only the colours are compared.
        for (uint32_t& pixel : want)
            pixel &= 0xFFFFFF;
        EXPECT_EQ(blended, want);
    }
    FreePanelEx(nested);
    FreeGradient(under);
    FreeGradient(over);
}

}  // namespace
}  // namespace tavlin::test
