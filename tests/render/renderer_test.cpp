// The page renderer: buffers, backgrounds in both visual-style modes, image
// layers, callbacks, alpha, nested panels, and what the panel procedures do
// with it (static backgrounds, frames handed over, theme changes).
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"

#include <thread>

using namespace tavlin;
using test::TrackedTest;

namespace {

// Tests the renderer by driving real panels and reading pixels back. Each fixture test opens a
// host window, puts panels in it, sets a background or alpha, calls render() and then compares a
// pixel of the panel's buffer, or of the page window, with a system colour, a known constant or a
// reference drawing. The setters are mostly called with a last argument of 1, which changes the
// page without redrawing it, so a render() must come before the read. Some tests also read or set
// library globals and the panel's internal record, and put back what they changed.
INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// Coordinates count from the top left of the panel's own buffer. GetPixel gives CLR_INVALID for a
// point outside the bitmap, which matches no expected RGB value.
COLORREF bufferPixel(HWND panel, int x, int y) { return GetPixel(GetPanelExDC(ref(panel)), x, y); }

SIZE bufferSize(HWND panel)
{
    // Zeroed first, so a panel without a bitmap reports 0 x 0 when GetObjectW fails.
    BITMAP facts{};
    GetObjectW(GetPanelExBitmap(ref(panel)), sizeof facts, &facts);
    return SIZE{facts.bmWidth, facts.bmHeight};
}

// A fatal assertion needs a void function, and when it fails it leaves only this helper: the
// calling test goes on to its next line.
void render(HWND panel) { ASSERT_EQ(RefreshPanelEx(ref(panel), nullptr, 0), 1); }

// Compares channel by channel, so blending and rounding may be off by the tolerance in each of
// red, green and blue. The channels are promoted to int before the subtraction, so a negative
// difference does not wrap.
bool closeTo(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class RendererTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(700, 500);
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the host window object is gone before the base class
        // finishes its own tear-down.
        window.reset();
        TrackedTest::TearDown();
    }
    std::unique_ptr<test::TestWindow> window;
};

}  // namespace

TEST(NextPowerOfTwoTest, Values)
{
    // Exact powers map to themselves and one more jumps to the next: 512 stays 512, 513 gives
    // 1024.
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {300, 512}, {512, 512}, {513, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(PlaceImageLayerTest, PlacementFlags)
{
    // The expected corners follow from 300 free pixels across (400 - 100) and 250 down (300 - 50).
    // Flag 0x1 or 0x2 reads the offset as a percentage: 50 gives 150 or 125. Flag 0x400 or 0x800
    // measures from the right or bottom: 300 - 10 = 290, 250 - 10 = 240. Flag 0x10 or 0x20 centres
    // and ignores the offset, and 0x10 wins over 0x400.
    struct Case {
        uint32_t flags;
        int x, y;
        LONG left, top;
    };
    // Area 400 x 300, image 100 x 50.
    const Case cases[] = {
        {0, 7, 9, 7, 9},          {0x1, 50, 0, 150, 0},     {0x2, 0, 50, 0, 125},
        {0x400, 10, 0, 290, 0},   {0x800, 0, 10, 0, 240},   {0x10 | 0x400, 10, 0, 150, 0},
        {0x20, 0, 3, 0, 125},     {0x1 | 0x400, 50, 0, 150, 0},
    };
    for (const Case& c : cases) {
        const RECT place = placeImageLayer(400, 300, c.x, c.y, 100, 50, c.flags);
        EXPECT_EQ(place.left, c.left) << std::hex << c.flags;
        EXPECT_EQ(place.top, c.top) << std::hex << c.flags;
    }
}

// Within the maximum tracking size buffers only grow; a side beyond it (a
// graph's page off-screen) is taken exactly and made again once the area fits.
TEST_F(RendererTest, BuffersGrowByPowersOfTwoUpToTheCapAndExactlyBeyondIt)
{
    // The cap is a global shared with the other tests. The checks up to its restoration do not end
    // the test when they fail, so the old value is put back either way.
    const int savedCap = maxTrackWidth;
    maxTrackWidth = 1300;
    auto panel = test::makePanel(window->handle(), 0, 0, 300, 200);
    render(panel.panel);
    // 300 x 200 rounds up to 512 x 256, each side on its own.
    EXPECT_EQ(bufferSize(panel.panel).cx, 512);
    EXPECT_EQ(bufferSize(panel.panel).cy, 256);
    EXPECT_EQ(panel.record()->alphaImage, nullptr);  // alpha 255 makes no alpha buffer

    MoveWindow(panel.panel, 0, 0, 1100, 200, TRUE);
    render(panel.panel);
    // The next power for 1100 is 2048, which is above the cap, so the width stops at 1300.
    EXPECT_EQ(bufferSize(panel.panel).cx, 1300);
    MoveWindow(panel.panel, 0, 0, 200, 100, TRUE);
    render(panel.panel);
    // The smaller area still fits, so the 1300 x 256 buffer is kept instead of being made again.
    EXPECT_EQ(bufferSize(panel.panel).cx, 1300);
    EXPECT_EQ(bufferSize(panel.panel).cy, 256);
    MoveWindow(panel.panel, 0, 0, 1400, 200, TRUE);
    render(panel.panel);
    // 1400 is beyond the cap of 1300 and is therefore taken as it is, with no rounding.
    EXPECT_EQ(bufferSize(panel.panel).cx, 1400);
    MoveWindow(panel.panel, 0, 0, 100, 50, TRUE);
    render(panel.panel);
    // The oversized buffer is not kept: 100 x 50 gets a new one of 128 x 64, and the height
    // shrinks along with the width.
    EXPECT_EQ(bufferSize(panel.panel).cx, 128);
    EXPECT_EQ(bufferSize(panel.panel).cy, 64);
    maxTrackWidth = savedCap;

    // A panel without area renders nothing and makes no empty buffer.
    auto empty = test::makePanel(window->handle(), 0, 0, 0, 0);
    // Called directly because render() would insist on a result of 1, which is not the point here.
    // The paint message that follows tries the other way into the renderer.
    RefreshPanelEx(ref(empty.panel), nullptr, 0);
    SendMessageW(empty.page, WM_PAINT, 0, 0);
    EXPECT_EQ(GetPanelExBitmap(ref(empty.panel)), nullptr);
}

TEST_F(RendererTest, BuiltInBackgroundsFollowTheVisualStyle)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 120, 80);
    // The expected drawing depends on the mode the tests run in, so each run covers the themed or
    // the classic branch of the reference.
    const bool styled = themesActive == 1;
    for (int value = 0; value <= 11; ++value) {
        SetPanelExPageBackground(ref(panel.panel), 0, value, nullptr, 0, 0, 0, 0, 0, 1);
        render(panel.panel);
        const COLORREF centre = bufferPixel(panel.panel, 60, 40);
        // The reference: the same part drawn into a bitmap of the area's size.
        Image32 reference(120, 80);
        // Opaque black gives the reference known pixels wherever a theme part leaves some
        // untouched.
        reference.fill(0xFF000000u, DrawMode::WriteAll);
        HDC dc = reference.beginDrawing();
        RECT box{0, 0, 120, 80};
        // Picks the theme class by value: 0 is the tab pane, 7 the rebar, 8 to 11 push buttons,
        // and the others come from the explorer bar. Value 10, for example, is button part 1 in
        // state 3, the pressed look, and its classic counterpart below is DFCS_PUSHED.
        HTHEME theme = value == 0 ? tabTheme : value == 7 ? rebarTheme : value >= 8 ? buttonTheme : explorerBarTheme;
        const int parts[12] = {TABP_PANE, 0, 1, 5, 8, 9, 12, 0, 1, 1, 1, 1};
        const int states[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 4};
        // A theme that could not be opened falls through to the classic drawing even when styles
        // are active.
        if (styled && theme) {
            uxTheme.DrawThemeBackground(theme, dc, parts[value], states[value], &box, nullptr);
        } else if (value == 1) {
            FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
        } else if (value == 3) {
            FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
            // FillRect leaves out the right and bottom edges, so this covers columns 1 to 118 and
            // rows 0 to 78. A one-pixel line of button face stays at the left, right and bottom,
            // but not at the top.
            RECT inner{1, 0, 119, 79};
            FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
        } else if (value >= 8) {
            // Pushed, inactive and plain push buttons.
            const UINT state = DFCS_BUTTONPUSH | (value == 10 ? DFCS_PUSHED : 0) | (value == 11 ? DFCS_INACTIVE : 0);
            FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
            DrawFrameControl(dc, &box, DFC_BUTTON, state);
        } else {
            FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        }
        // Read while the drawing DC is still open, since endDrawing() follows.
        const COLORREF expected = GetPixel(dc, 60, 40);
        reference.endDrawing();
        EXPECT_TRUE(closeTo(centre, expected, 1)) << "background " << value << " got " << std::hex << centre
                                               << " expected " << expected;
        // The centre pixel cannot tell whether the border line was drawn, so the left column is
        // checked separately in classic mode.
        if (!styled && value == 3) {
            EXPECT_EQ(bufferPixel(panel.panel, 0, 40), GetSysColor(COLOR_BTNFACE));
        }
    }
}

TEST_F(RendererTest, NoBackgroundShowsTheParentAndBadValuesDrawNothing)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 120, 80);
    render(panel.panel);
    EXPECT_EQ(bufferPixel(panel.panel, 60, 40), GetSysColor(COLOR_WINDOW));

    // Both ends have the same colour, so the gradient is flat and the point read does not matter.
    // Freeing it leaves a number that was valid once.
    const INT_PTR freed = CreateGradient(0, static_cast<int>(0xFF00FF00), static_cast<int>(0xFF00FF00));
    FreeGradient(freed);
    // Three kinds of bad value: a freed gradient, a number that was not handed out here, and a
    // negative one other than the -1 that the image tests pass.
    for (int32_t bad : {static_cast<int32_t>(freed), 0x12345678, -7}) {
        // A known colour first, then the value: the buffer keeps the colour.
        SetPanelExPageBackground(ref(panel.panel), 0, 1, nullptr, 0, 0, 0, 0, 0, 1);
        render(panel.panel);
        const COLORREF before = bufferPixel(panel.panel, 60, 40);
        SetPanelExPageBackground(ref(panel.panel), 0, bad, nullptr, 0, 0, 0, 0, 0, 1);
        // render() also asserts that the refresh still reports success with the bad value set.
        render(panel.panel);
        EXPECT_EQ(bufferPixel(panel.panel, 60, 40), before) << std::hex << bad;
    }

    const INT_PTR green = CreateGradient(0, static_cast<int>(0xFF10C020), static_cast<int>(0xFF10C020));
    SetPanelExPageBackground(ref(panel.panel), 0, static_cast<int>(green), nullptr, 0, 0, 0, 0, 0, 1);
    render(panel.panel);
    // Gradient colours are ARGB while COLORREF stores red in the low byte, so the channels are
    // spelled out through RGB().
    EXPECT_TRUE(closeTo(bufferPixel(panel.panel, 60, 40), RGB(0x10, 0xC0, 0x20), 1));
    FreeGradient(green);
}

TEST_F(RendererTest, ImageLayersTileStretchAndPlace)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 250, 150);
    // A marker pixel at each tile's top-left corner.
    HBITMAP tile =
        test::makeBitmap(100, 100, [](int x, int y) { return x == 0 && y == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    // 0x300 repeats the image both ways. In a 250 x 150 area the 100-pixel tiles start at x 0, 100
    // and 200 and at y 0 and 100, the last ones being cut off at the edge.
    SetPanelExPageBackground(ref(panel.panel), 0, -1, tile, 0, 0, 0, 0, 0x300, 1);
    render(panel.panel);
    for (int y : {0, 100})
        for (int x : {0, 100, 200}) {
            EXPECT_EQ(bufferPixel(panel.panel, x, y), RGB(255, 0, 0)) << x << "," << y;
            EXPECT_EQ(bufferPixel(panel.panel, x + 1, y + 1), RGB(0, 0, 255)) << x << "," << y;
        }

    // A row at y 20 only.
    SetPanelExPageBackground(ref(panel.panel), 0, -1, tile, 0, 20, 0, 0, 0x100, 1);
    render(panel.panel);
    // The row covers y 20 to 119, so its third marker is at (200, 20). The point at y 10 lies
    // above it and must show the parent again, not the tiles of the earlier render.
    EXPECT_EQ(bufferPixel(panel.panel, 200, 20), RGB(255, 0, 0));
    EXPECT_EQ(bufferPixel(panel.panel, 200, 10), GetSysColor(COLOR_WINDOW));

    // Stretched (GDI+) over the whole area: one colour per quarter.
    HBITMAP quarters = test::makeBitmap(40, 40, [](int x, int y) {
        return x < 20 ? (y < 20 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 20 ? 0xFF0000FFu : 0xFFFFFF00u);
    });
    // The quarters meet at x 125 and y 75 after stretching. The four points checked are well away
    // from there, where interpolation would mix the colours.
    SetPanelExPageBackground(ref(panel.panel), 0, -1, quarters, 0, 0, 0, 0, 0x80, 1);
    render(panel.panel);
    EXPECT_EQ(bufferPixel(panel.panel, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(bufferPixel(panel.panel, 230, 10), RGB(0, 0, 255));
    EXPECT_EQ(bufferPixel(panel.panel, 10, 130), RGB(0, 255, 0));
    EXPECT_EQ(bufferPixel(panel.panel, 230, 130), RGB(255, 255, 0));
    // This point lies on the seam between two quarters, so its colour is read here and compared
    // later instead of being worked out.
    const COLORREF underDot = bufferPixel(panel.panel, 110, 75);

    // The second layer: a centred image over the first.
    HBITMAP dot = test::makeBitmap(10, 10, [](int, int) { return 0xFF00FFFFu; });
    // 0x2000 addresses the second layer and leaves the first in place. Centring puts the dot at x
    // 120 to 129 and y 70 to 79, so (125, 75) is inside it and (110, 75) beside it.
    SetPanelExPageBackground(ref(panel.panel), 0, -1, dot, 0, 0, 0, 0, 0x2000 | 0x10 | 0x20, 1);
    render(panel.panel);
    EXPECT_EQ(bufferPixel(panel.panel, 125, 75), RGB(0, 255, 255));
    EXPECT_EQ(bufferPixel(panel.panel, 110, 75), underDot);
    DeleteObject(tile);
    DeleteObject(quarters);
    DeleteObject(dot);
}

namespace {

// Draws a marker at the callback's (0, 0) in WM_PAINT.
LRESULT CALLBACK markingCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The template number ties this callback to recorder<70>, which the test reads, and keeps its
    // messages apart from those of other callbacks.
    test::recordingCallback<70>(window, message, wParam, lParam);
    if (message == WM_PAINT)
        SetPixel(reinterpret_cast<HDC>(wParam), 0, 0, RGB(1, 2, 3));
    return 0;
}

}  // namespace

TEST_F(RendererTest, CallbacksDrawWithTheAreaTopLeftAsOrigin)
{
    // The recorder outlives a single test, so it starts empty here. It is cleared again just
    // before the render so that messages from creating the panels do not count.
    test::recorder<70>() = {};
    auto outer = test::makePanel(window->handle(), 0, 0, 300, 200);
    auto inner = test::makePanel(outer.page, 40, 30, 100, 80, markingCallback);
    SetPanelExPageBackground(ref(inner.panel), 0, 1, nullptr, 0, 0, 0, 0, 0, 1);
    test::recorder<70>().seen.clear();
    render(outer.panel);
    EXPECT_EQ(test::recorder<70>().count(WM_ERASEBKGND), 1);
    EXPECT_EQ(test::recorder<70>().count(WM_PAINT), 1);
    // The nested panel is drawn into the root's buffer at its place.
    EXPECT_EQ(bufferPixel(outer.panel, 40, 30), RGB(1, 2, 3));
    EXPECT_EQ(bufferPixel(outer.panel, 60, 50), GetSysColor(COLOR_HIGHLIGHTTEXT));
    // Only the root has a buffer of its own after this render; the nested panel borrowed it.
    EXPECT_EQ(GetPanelExBitmap(ref(inner.panel)), nullptr);

    // Hidden, it is no longer drawn.
    ShowWindow(inner.panel, SW_HIDE);
    render(outer.panel);
    // The parent's colour has to replace the nested panel's old pixels, not merely stop being
    // covered by new ones.
    EXPECT_EQ(bufferPixel(outer.panel, 60, 50), GetSysColor(COLOR_WINDOW));
}

TEST_F(RendererTest, TranslucentPagesBlendAndAlphaZeroChangesNothing)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 120, 80, test::recordingCallback<71>);
    const INT_PTR red = CreateGradient(0, static_cast<int>(0xFFFF0000), static_cast<int>(0xFFFF0000));
    SetPanelExPageBackground(ref(panel.panel), 0, static_cast<int>(red), nullptr, 0, 0, 0, 0, 0, 1);
    // Any reading below depends on this alpha: an opaque panel makes no alpha buffer, as the
    // buffer size test checks.
    SetPanelExPageAlpha(ref(panel.panel), 0, 128, 1);
    render(panel.panel);
    ASSERT_NE(panel.record()->alphaImage, nullptr);
    const COLORREF parent = GetSysColor(COLOR_WINDOW);
    // Weighs the page by 128/255 and what is behind it by 127/255. Over a white parent, red gives
    // 255 in the red channel and 127 in the other two.
    const auto mix = [](int over, int under) { return (over * 128 + under * 127) / 255; };
    const COLORREF expected = RGB(mix(255, GetRValue(parent)), mix(0, GetGValue(parent)), mix(0, GetBValue(parent)));
    EXPECT_TRUE(closeTo(bufferPixel(panel.panel, 60, 40), expected, 2)) << std::hex << bufferPixel(panel.panel, 60, 40);

    // What reached the window is the blend too.
    HDC screen = GetDC(panel.page);
    EXPECT_EQ(GetPixel(screen, 60, 40), bufferPixel(panel.panel, 60, 40));

    // Alpha 0: both callbacks run, the window keeps its last picture.
    SetPanelExPageAlpha(ref(panel.panel), 0, 0, 1);
    test::recorder<71>().seen.clear();
    // Taken after the alpha is set but before the render, so that the comparison below covers the
    // render alone.
    const COLORREF before = GetPixel(screen, 60, 40);
    render(panel.panel);
    EXPECT_EQ(test::recorder<71>().count(WM_ERASEBKGND), 1);
    EXPECT_EQ(test::recorder<71>().count(WM_PAINT), 1);
    EXPECT_EQ(GetPixel(screen, 60, 40), before);
    ReleaseDC(panel.page, screen);
    FreeGradient(red);
}

TEST_F(RendererTest, RepaintsKeepHandlesAndSavedStatesFlat)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 200, 100);
    CreateWindowExW(0, L"STATIC", L"Label", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, panel.page, nullptr, nullptr,
                    nullptr);
    // An alpha below 255 brings the blending step and its extra buffer into the loop, and the
    // label adds the drawing of a child.
    SetPanelExPageAlpha(ref(panel.panel), 0, 200, 1);
    // Warm-up renders, so that objects made once on first use are already part of the baseline
    // count.
    for (int i = 0; i < 20; ++i)
        render(panel.panel);
    const size_t handles = test::liveGdiObjects();
    HDC buffer = GetPanelExDC(ref(panel.panel));
    // SaveDC returns the current depth of the saved-state stack, and the restore undoes this
    // probe. If a render left one state behind each time, a depth of 1 here would read 501 after
    // the loop.
    const int depth = SaveDC(buffer);
    RestoreDC(buffer, -1);
    for (int i = 0; i < 500; ++i)
        render(panel.panel);
    EXPECT_EQ(test::liveGdiObjects(), handles);
    EXPECT_EQ(SaveDC(buffer), depth);
    RestoreDC(buffer, -1);
}

TEST_F(RendererTest, StaticControlsGetABrushOfThePageBehindThem)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 200, 100);
    const INT_PTR blue = CreateGradient(0, static_cast<int>(0xFF2040E0), static_cast<int>(0xFF2040E0));
    SetPanelExPageBackground(ref(panel.panel), 0, static_cast<int>(blue), nullptr, 0, 0, 0, 0, 0, 1);
    HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, panel.page, nullptr,
                                 nullptr, nullptr);
    // A DC of the test's own: releasing the label's diverted DC would refresh
    // the panel, and every composite remakes the brush.
    HDC dc = CreateCompatibleDC(nullptr);
    // Asks the page the way a static control does before painting, with the control's handle in
    // lParam.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(panel.page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(label)));
    DeleteDC(dc);
    ASSERT_NE(brush, nullptr);
    Image32 probe(80, 20);
    HDC probeDC = probe.beginDrawing();
    RECT box{0, 0, 80, 20};
    // The page is one flat colour, so the brush origin does not influence the result.
    FillRect(probeDC, &box, brush);
    EXPECT_TRUE(closeTo(GetPixel(probeDC, 40, 10), RGB(0x20, 0x40, 0xE0), 1))<< std::hex << GetPixel(probeDC, 40, 10);
    probe.endDrawing();
    // Redraw off: no brush.
    panel.record()->redrawOff = 1;
    // A null brush handle is the expected answer while redrawing is off, and the flag is set
    // straight on the record to get there.
    EXPECT_EQ(SendMessageW(panel.page, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(label)), 0);
    panel.record()->redrawOff = 0;
    FreeGradient(blue);
}

// A static whose new text it painted at once, over the brush of the old
// background, is painted again when the background changes right after: its
// text stands on the new background, not the old.
TEST_F(RendererTest, AStaticPaintedJustBeforeTheBackgroundChangedShowsTheNewBackground)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 200, 100);
    ShowWindow(panel.panel, SW_SHOW);
    const INT_PTR blue = CreateGradient(0, static_cast<int>(0xFF2040E0), static_cast<int>(0xFF2040E0));
    const INT_PTR green = CreateGradient(0, static_cast<int>(0xFF30A050), static_cast<int>(0xFF30A050));
    SetPanelExPageBackground(ref(panel.panel), 0, static_cast<int>(blue), nullptr, 0, 0, 0, 0, 0, 1);
    HWND label = CreateWindowExW(0, L"STATIC", L"Old", WS_CHILD | WS_VISIBLE, 10, 10, 120, 20, panel.page, nullptr,
                                 nullptr, nullptr);
    test::pumpMessages(50);
    render(panel.panel);
    // What the page window shows.
    const auto shown = [&](int x, int y) {
        HDC dc = GetDC(panel.page);
        const COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(panel.page, dc);
        return pixel;
    };
    ASSERT_EQ(shown(120, 20), RGB(0x20, 0x40, 0xE0));
    // The first round changes blue to green right after the text, the second green back to blue
    // after messages have run, so both rounds really change the colour.
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "the loop ran between" : "one after the other");
        SetWindowTextW(label, settled ? L"Newer text" : L"New text");
        if (settled)
            test::pumpMessages(50);
        const INT_PTR next = settled ? blue : green;
        // Redrawn at once.
        SetPanelExPageBackground(ref(panel.panel), 0, static_cast<int>(next), nullptr, 0, 0, 0, 0, 0, 0);
        test::pumpMessages(50);
        const COLORREF expected = settled ? RGB(0x20, 0x40, 0xE0) : RGB(0x30, 0xA0, 0x50);
        // The label spans x 10 to 129, so x 150 is bare page and x 120 is inside the label.
        EXPECT_EQ(shown(150, 20), expected);
        // The right end of the label, past its text.
        EXPECT_EQ(shown(120, 20), expected);
    }
    FreeGradient(blue);
    FreeGradient(green);
}

// Controls that draw the page behind them (by the static brush or their
// parent's background) show the new background after it changed without a
// redraw and the page was refreshed, as their twins made on it do.
TEST_F(RendererTest, HostedControlsShowAPageBackgroundChangedWithoutARedraw)
{
    struct Case {
        const char* name;
        DWORD style;
    };
    const Case cases[] = {
        {"check box", BS_AUTOCHECKBOX},
        {"radio button", BS_AUTORADIOBUTTON},
        {"group box", BS_GROUPBOX},
        {"push button", BS_PUSHBUTTON},
    };
    const INT_PTR blue = CreateGradient(0, static_cast<int>(0xFF2040E0), static_cast<int>(0xFF2040E0));
    const INT_PTR green = CreateGradient(0, static_cast<int>(0xFF30A050), static_cast<int>(0xFF30A050));
    const RECT area{0, 0, 200, 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = test::makePanel(window->handle(), 0, 0, area.right, area.bottom);
        // Placed at y 100 under a 90-pixel-high twin, so the two panels do not overlap.
        auto fresh = test::makePanel(window->handle(), 0, 100, area.right, area.bottom);
        SetPanelExPageBackground(ref(changed.panel), 0, static_cast<int>(blue), nullptr, 0, 0, 0, 0, 0, 1);
        SetPanelExPageBackground(ref(fresh.panel), 0, static_cast<int>(green), nullptr, 0, 0, 0, 0, 0, 1);
        for (const test::PanelAndPage& panel : {changed, fresh}) {
            CreateWindowExW(0, L"BUTTON", L"Choice", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 150, 60, panel.page,
                            nullptr, nullptr, nullptr);
            ShowWindow(panel.panel, SW_SHOW);
        }
        test::pumpMessages(50);
        render(changed.panel);
        render(fresh.panel);
        // The point is outside the control. It makes sure the old colour was really drawn, since
        // otherwise the comparison would prove nothing about a change.
        ASSERT_EQ(bufferPixel(changed.panel, 190, 80), RGB(0x20, 0x40, 0xE0));
        SetPanelExPageBackground(ref(changed.panel), 0, static_cast<int>(green), nullptr, 0, 0, 0, 0, 0, 1);
        render(changed.panel);
        test::pumpMessages(50);
        // The twin gets a second refresh as well, so both panels have been rendered the same
        // number of times when they are compared.
        render(fresh.panel);
        const std::vector<uint32_t> seen = test::readPixels(GetPanelExDC(ref(changed.panel)), area);
        const std::vector<uint32_t> expected = test::readPixels(GetPanelExDC(ref(fresh.panel)), area);
        ASSERT_EQ(seen.size(), expected.size());
        // Counting gives one failure with a total instead of up to 18000 separate ones for a 200 x
        // 90 area.
        size_t differing = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            differing += seen[i] != expected[i];
        EXPECT_EQ(differing, 0u);
        // Both panels go before the next control type takes the same two places in the host
        // window.
        DestroyWindow(changed.panel);
        DestroyWindow(fresh.panel);
    }
    FreeGradient(blue);
    FreeGradient(green);
}

TEST_F(RendererTest, ChildrenAskingForTheirParentBackgroundGetThePageDrawing)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 200, 100);
    const INT_PTR green = CreateGradient(0, static_cast<int>(0xFF30A050), static_cast<int>(0xFF30A050));
    SetPanelExPageBackground(ref(panel.panel), 0, static_cast<int>(green), nullptr, 0, 0, 0, 0, 0, 1);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 120, 40, 40, 30, panel.page, nullptr,
                                 nullptr, nullptr);
    render(panel.panel);
    // As a themed control does for its transparent parts.
    Image32 probe(40, 30);
    HDC probeDC = probe.beginDrawing();
    RECT box{0, 0, 40, 30};
    // Black differs from the page colour, so a pixel the parent did not draw would show up in the
    // checks.
    FillRect(probeDC, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The theme functions are called through pointers, so this one is checked before it is used.
    ASSERT_NE(uxTheme.DrawThemeParentBackground, nullptr);
    uxTheme.DrawThemeParentBackground(child, probeDC, nullptr);
    EXPECT_EQ(GetPixel(probeDC, 0, 0), RGB(0x30, 0xA0, 0x50));
    // The last pixel of the 40 x 30 child; together with (0, 0) it shows that the drawing reaches
    // both opposite corners.
    EXPECT_EQ(GetPixel(probeDC, 39, 29), RGB(0x30, 0xA0, 0x50));
    probe.endDrawing();
    FreeGradient(green);
}

TEST_F(RendererTest, AResizedWindowIsRepaintedWholeAndAMovedOneOnlyCopied)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 300, 200);
    HWND edit = CreateWindowExW(0, L"EDIT", L"Moved", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 24, panel.page,
                                nullptr, nullptr, nullptr);
    render(panel.panel);
    test::pumpMessages(50);
    // The pump and this second render let the first paints of the new control finish before the
    // spy starts to listen.
    render(panel.panel);
    test::ProcedureSpy spy(edit);
    std::vector<RECT> repainted;
    spy.before = [&](UINT message, WPARAM, LPARAM) {
        // The update region has to be read before the control paints, because painting validates
        // it. FALSE asks for no erase, and an empty region returns zero, so a paint with nothing
        // pending is not recorded.
        RECT update{};
        if (message == WM_PAINT && GetUpdateRect(edit, &update, FALSE))
            repainted.push_back(update);
    };
    const COLORREF corner = bufferPixel(panel.panel, 10, 10);

    // SWP_NOREDRAW keeps the system from copying or invalidating anything, so what happens next is
    // the renderer's own doing.
    SetWindowPos(edit, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    render(panel.panel);
    EXPECT_TRUE(repainted.empty());
    EXPECT_EQ(bufferPixel(panel.panel, 40, 60), corner);  // the copy lands at the new place

    // One pixel wider, from 120 to 121, is enough to count as a resize.
    SetWindowPos(edit, nullptr, 0, 0, 121, 24, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    render(panel.panel);
    ASSERT_FALSE(repainted.empty());
    RECT client{};
    GetClientRect(edit, &client);
    RECT all{};
    // The repaint may arrive in several pieces. UnionRect ignores an empty rectangle, so the sum
    // can start from zero.
    for (const RECT& part : repainted)
        UnionRect(&all, &all, &part);
    EXPECT_TRUE(EqualRect(&all, &client));
}

TEST_F(RendererTest, GroupBoxesStayHiddenAndAreStillDrawn)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 200, 150);
    SetPanelExPageBackground(ref(panel.panel), 0, 1, nullptr, 0, 0, 0, 0, 0, 1);
    HWND group = CreateWindowExW(0, L"BUTTON", L"Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 150, 100,
                                 panel.page, nullptr, nullptr, nullptr);
    render(panel.panel);
    // The window was created visible, so it was the render that took WS_VISIBLE away.
    EXPECT_FALSE(GetWindowLongW(group, GWL_STYLE) & WS_VISIBLE);
    // Its frame runs along the left edge, a few pixels in.
    int drawn = 0;
    // The exact column of the frame depends on the style, so any differing pixel among the six
    // columns 10 to 15 is accepted.
    for (int x = 10; x < 16; ++x)
        drawn += bufferPixel(panel.panel, x, 60) != GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_GT(drawn, 0);
    // The second render starts with the group box already hidden and must still draw it.
    render(panel.panel);
    drawn = 0;
    for (int x = 10; x < 16; ++x)
        drawn += bufferPixel(panel.panel, x, 60) != GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_GT(drawn, 0);
}

TEST_F(RendererTest, FrameRenderedRepaintsTheQueuedRegionFromAnotherThread)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 200, 100);
    render(panel.panel);
    PanelEx* root = panel.record();
    test::ProcedureSpy paints(panel.page);
    root->renderState.rendering = 1;  // as the render thread would mark it
    RECT area{0, 0, 50, 50};
    // With the rendering mark set, the area is queued in invalidRects and the call still reports
    // 1.
    EXPECT_EQ(RefreshPanelEx(ref(panel.panel), &area, 0), 1);
    // From this (GUI) thread the state is kept one end-of-paint step longer.
    EXPECT_EQ(root->renderState.pendingCounter, 1);
    ASSERT_EQ(root->renderState.invalidRects.size(), 1u);
    // Touching counts, one pixel away does not.
    EXPECT_EQ(rectNeedsRedraw(root, RECT{50, 50, 60, 60}), 1);
    EXPECT_EQ(rectNeedsRedraw(root, RECT{51, 51, 60, 60}), 0);

    // Changed without a redraw, so only the parts repainted afterwards can show the new colour.
    SetPanelExPageBackground(ref(panel.panel), 0, 1, nullptr, 0, 0, 0, 0, 0, 1);
    // A message sent from another thread waits until this thread handles it. The loop below
    // therefore has to pump messages before join(), or both threads would wait for each other.
    std::thread sender([&] { SendMessageW(panel.panel, WM_FRAMERENDERED, 0, 0); });
    while (root->renderState.pendingCounter == 1)
        test::pumpMessages(10);
    sender.join();
    EXPECT_EQ(bufferPixel(panel.panel, 20, 20), GetSysColor(COLOR_HIGHLIGHTTEXT));
    // The old colour here shows that the repaint was limited to the queued 50 x 50 area.
    EXPECT_EQ(bufferPixel(panel.panel, 150, 80), GetSysColor(COLOR_WINDOW));  // outside the region
    EXPECT_EQ(root->renderState.invalidRects.size(), 1u);                     // kept once
    // The first message used up the extra step counted in pendingCounter and kept the region; this
    // second one empties the queue.
    SendMessageW(panel.panel, WM_FRAMERENDERED, 0, 0);
    EXPECT_TRUE(root->renderState.invalidRects.empty());
    // Takes back the mark set by hand, so the panel is not torn down as if a render were still
    // running.
    root->renderState.rendering = 0;
}

TEST_F(RendererTest, ThemeChangesKeepTheStyleInUseAndUpdateSkins)
{
    auto panel = test::makePanel(window->handle(), 0, 0, 100, 100, test::recordingCallback<42>);
    // Drops the messages from creating the panel, so a skin update counted below comes from the
    // theme change.
    test::recorder<42>().seen.clear();
    const int before = themesActive;
    EXPECT_EQ(before, test::visualStylesExpected() ? 1 : 0);
    SendMessageW(panel.panel, WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(themesActive, before);
    // The theme handle must exist exactly when styles are active, also after the change has been
    // handled.
    EXPECT_EQ(buttonTheme != nullptr, before == 1);
    EXPECT_GT(test::recorder<42>().count(WM_SKINUPDATE), 0);
}
