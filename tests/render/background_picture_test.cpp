// Kept page backgrounds: every kind of background, drawn from its kept
// picture, gives exactly the pixels of drawing it afresh on every render
// (`keepPageBackgrounds` false), through full and partial refreshes, nested
// and translucent pages, borders, and values that change between redraws.
// Also the render's early end when a callback frees its panel, and the
// stretched layer of an image without alpha.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "core/graphics_internal.h"
#include "panel_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using namespace tavlin;
using test::TrackedTest;

namespace {

INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// The top-left width x height of a panel's off-screen buffer, all four channels.
std::vector<uint32_t> bufferPixels(HWND panel, int width, int height)
{
    DIBSECTION section{};
    GdiFlush();
    if (GetObjectW(GetPanelExBitmap(ref(panel)), sizeof section, &section) != sizeof section || !section.dsBm.bmBits)
        return {};
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(bits[static_cast<size_t>(y) * section.dsBm.bmWidth + x]);
    return pixels;
}

// Each render's WM_PAINT marks a different spot, so what lies beneath the
// next background differs from render to render.
int paintCount = 0;
LRESULT CALLBACK markingCallback(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_PAINT) {
        ++paintCount;
        const RECT spot{(paintCount * 37) % 250, (paintCount * 23) % 150, (paintCount * 37) % 250 + 30,
                        (paintCount * 23) % 150 + 20};
        HBRUSH brush = CreateSolidBrush(RGB(paintCount * 40 % 256, 90, 200));
        FillRect(reinterpret_cast<HDC>(wParam), &spot, brush);
        DeleteObject(brush);
    }
    return 0;
}

constexpr int pageWidth = 300, pageHeight = 200;

// One scenario: its panels are made by `build` on a fresh window; each step
// changes something (or nothing) and the root is rendered and captured.
struct Scenario {
    const char* name;
    std::function<void(HWND root, HWND parent)> build;
    std::vector<std::function<void(HWND root)>> steps;
};

void refreshWhole(HWND root) { ASSERT_EQ(RefreshPanelEx(ref(root), nullptr, 0), 1); }
void refreshPart(HWND root)
{
    RECT part{40, 30, 140, 110};
    ASSERT_EQ(RefreshPanelEx(ref(root), &part, 0), 1);
}

std::vector<std::vector<uint32_t>> play(const Scenario& scenario, bool keep, WNDPROC callback = markingCallback)
{
    keepPageBackgrounds = keep;
    paintCount = 0;
    std::vector<std::vector<uint32_t>> captures;
    {
        test::TestWindow window(400, 300);
        auto root = test::makePanel(window.handle(), 0, 0, pageWidth, pageHeight, callback);
        scenario.build(root.panel, window.handle());
        for (const auto& step : scenario.steps) {
            step(root.panel);
            captures.push_back(bufferPixels(root.panel, pageWidth, pageHeight));
        }
    }
    keepPageBackgrounds = true;
    return captures;
}

void expectSamePixels(const Scenario& scenario, WNDPROC callback = markingCallback)
{
    const auto fresh = play(scenario, false, callback);
    const auto kept = play(scenario, true, callback);
    ASSERT_EQ(fresh.size(), kept.size());
    for (size_t step = 0; step < fresh.size(); ++step) {
        ASSERT_EQ(fresh[step].size(), static_cast<size_t>(pageWidth * pageHeight)) << scenario.name;
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < fresh[step].size(); ++i)
            if (fresh[step][i] != kept[step][i] && differing++ == 0)
                first = i;
        EXPECT_EQ(differing, 0u) << scenario.name << ", step " << step << ": first at (" << first % pageWidth << ", "
                                 << first / pageWidth << ") " << std::hex << fresh[step][first] << " drawn afresh, "
                                 << kept[step][first] << " kept";
    }
}

const std::vector<std::function<void(HWND)>> wholeThenParts{refreshWhole, refreshWhole, refreshPart, refreshWhole,
                                                            refreshPart};

void setBackground(HWND panel, int value, HBITMAP image = nullptr, int flags = 0, int x = 0, int y = 0)
{
    SetPanelExPageBackground(ref(panel), 0, value, image, x, y, 0, 0, flags, 1);
}

// A translucent image: an opaque disc on a soft, half-transparent square.
HBITMAP makeSoftImage(int size)
{
    return test::makeBitmap(size, size, [size](int x, int y) {
        const int dx = x - size / 2, dy = y - size / 2;
        if (dx * dx + dy * dy < size * size / 9)
            return 0xFFC03010u;
        return static_cast<uint32_t>((x * 255 / size) << 24) | 0x002060A0u;
    });
}

// A 30 x 30 frame with transparent corners, cut at 10 and 20.
HBITMAP makeFrame()
{
    return test::makeBitmap(30, 30, [](int x, int y) {
        const bool corner = (x < 4 || x > 25) && (y < 4 || y > 25);
        const bool edge = x < 10 || x >= 20 || y < 10 || y >= 20;
        return corner ? 0u : edge ? 0xFF3050F0u : 0u;
    });
}

class BackgroundPictureTest : public TrackedTest {};

}  // namespace

TEST_F(BackgroundPictureTest, EveryBuiltInValueMatchesDrawingAfresh)
{
    for (int value = -1; value <= 11; ++value) {
        const std::string name = "background " + std::to_string(value);
        expectSamePixels({name.c_str(), [value](HWND root, HWND) { setBackground(root, value); }, wholeThenParts});
    }
}

TEST_F(BackgroundPictureTest, GradientsAndImageLayersMatchDrawingAfresh)
{
    const INT_PTR opaque = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
    const INT_PTR translucent = CreateGradient(1, static_cast<int>(0x80FF0000), static_cast<int>(0x2000FF00));
    const INT_PTR towardsOrigin = CreateGradient(-1, static_cast<int>(0xFF000080), static_cast<int>(0xFFFFFF00));
    const INT_PTR ellipse = CreateGradient(3, static_cast<int>(0xFFFFFFFF), static_cast<int>(0xFF004000));
    SetGradientColour(ellipse, 0.5f, static_cast<int>(0xFF8080FF));
    HBITMAP soft = makeSoftImage(60);
    HBITMAP small = makeSoftImage(17);
    const auto gradient = [](INT_PTR g) { return static_cast<int>(g); };
    const Scenario scenarios[] = {
        {"opaque gradient", [&](HWND r, HWND) { setBackground(r, gradient(opaque)); }, wholeThenParts},
        {"translucent gradient", [&](HWND r, HWND) { setBackground(r, gradient(translucent)); }, wholeThenParts},
        {"gradient towards the origin", [&](HWND r, HWND) { setBackground(r, gradient(towardsOrigin)); },
         wholeThenParts},
        {"ellipse gradient", [&](HWND r, HWND) { setBackground(r, gradient(ellipse)); }, wholeThenParts},
        {"tiled translucent image", [&](HWND r, HWND) { setBackground(r, 2, small, 0x300); }, wholeThenParts},
        {"row and column", [&](HWND r, HWND) {
             setBackground(r, -1, small, 0x100, 0, 40);
             setBackground(r, -1, small, 0x2000 | 0x200, 70, 0);
         }, wholeThenParts},
        {"stretched over no background", [&](HWND r, HWND) { setBackground(r, -1, soft, 0x80); }, wholeThenParts},
        {"placed from the corner and centred", [&](HWND r, HWND) {
             setBackground(r, gradient(opaque), soft, 0x400 | 0x800, 12, 8);
             setBackground(r, gradient(translucent), small, 0x2000 | 0x10 | 0x20);
         }, wholeThenParts},
        {"second layer themed", [&](HWND r, HWND) { setBackground(r, gradient(opaque), soft, 0x2000 | 1 | 2, 30, 70);
                                                    SetPanelExPageBackground(ref(r), 0, 7, nullptr, 0, 0, 0, 0,
                                                                             0x2000, 1); }, wholeThenParts},
    };
    for (const Scenario& scenario : scenarios)
        expectSamePixels(scenario);
    for (INT_PTR g : {opaque, translucent, towardsOrigin, ellipse})
        FreeGradient(g);
    DeleteObject(soft);
    DeleteObject(small);
}

// The border and theme clip regions are placed in each of their three ways:
// a direct render into the buffer, a nested page in its root's drawing, and
// a page drawn into its own alpha buffer (and one inside an enclosing one).
// Without a callback or windows on the page, a buffer that still holds the
// picture is shown as it is: whatever changes what the page shows (its
// values, a window on it, the program drawing into the buffer) is drawn.
// A background that is one fill with a system brush is filled again on
// every render, which costs less than a copy; others (themed parts, the
// tab pane and placed images too) are copied.
TEST_F(BackgroundPictureTest, APlainFillIsDrawnAfreshAndOtherBackgroundsAreCopied)
{
    const INT_PTR opaque = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
    test::TestWindow window(400, 300);
    auto panel = test::makePanel(window.handle(), 0, 0, pageWidth, pageHeight, markingCallback);
    HBITMAP placed = makeSoftImage(60);
    const struct {
        int value;
        bool copied;
        HBITMAP image;
        int flags;
    } cases[] = {{2, themesActive == 1 && explorerBarTheme, nullptr, 0},
                 {7, themesActive == 1 && rebarTheme, nullptr, 0},
                 {static_cast<int>(opaque), true, nullptr, 0},
                 {3, true, nullptr, 0},
                 {9, true, nullptr, 0},
                 {0, themesActive == 1 && tabTheme, nullptr, 0},
                 // Image kinds last: a page's image layer can be replaced but not removed.
                 {2, true, placed, 0x30}};
    for (const auto& entry : cases) {
        setBackground(panel.panel, entry.value, entry.image, entry.flags);
        const uint32_t before = panelOfWindow(panel.panel)->currentPage->backgroundCache.copies;
        for (int i = 0; i < 4; ++i)
            refreshWhole(panel.panel);
        EXPECT_EQ(panelOfWindow(panel.panel)->currentPage->backgroundCache.copies - before, entry.copied ? 3u : 0u)
            << "background " << entry.value << (entry.image ? " with a placed image" : "");
    }
    FreeGradient(opaque);
    DeleteObject(placed);
}

TEST_F(BackgroundPictureTest, ABufferHoldingTheBarePictureIsShownOnlyWhileNothingChanged)
{
    const INT_PTR opaque = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
    static HWND control;
    control = nullptr;
    const auto addStatic = [](HWND r) {
        control = CreateWindowExW(0, L"Static", L"text", WS_CHILD | WS_VISIBLE, 50, 40, 80, 30,
                                  panelOfWindow(r)->currentPage->window, nullptr, nullptr, nullptr);
        test::pumpMessages(20);
        refreshWhole(r);
    };
    const auto removeStatic = [](HWND r) {
        DestroyWindow(control);
        test::pumpMessages(20);
        refreshWhole(r);
    };
    const auto drawIntoBuffer = [](HWND r) {
        const RECT spot{10, 10, 60, 40};
        FillRect(GetPanelExDC(ref(r)), &spot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        refreshPart(r);
        refreshWhole(r);
    };
    const Scenario scenario{
        "opaque gradient without a callback",
        [&](HWND r, HWND) { setBackground(r, static_cast<int>(opaque)); },
        {refreshWhole, refreshWhole, refreshWhole, refreshPart,
         [](HWND r) { setBackground(r, 7); refreshPart(r); },
         refreshWhole, refreshWhole, addStatic, refreshWhole, removeStatic, refreshWhole, drawIntoBuffer,
         refreshWhole}};
    expectSamePixels(scenario, nullptr);
    FreeGradient(opaque);
}

TEST_F(BackgroundPictureTest, BorderAndThemeClipsMatchInEveryPlacement)
{
    HBITMAP frame = makeFrame();
    const INT_PTR opaque = CreateGradient(0, static_cast<int>(0xFF204060), static_cast<int>(0xFFE0C0A0));
    const RECT slice{10, 10, 20, 20};
    // A tiled layer shows where the clip lets the layers draw; without a page
    // border the themed values 0 and 8 to 11 clip by their theme part image.
    HBITMAP tile = makeSoftImage(17);
    bool withBorder = true;
    const auto bordered = [&](HWND panel, int value) {
        SetPanelExPageBackground(ref(panel), 0, value, tile, 0, 0, 0, 0, 0x300, 1);
        if (withBorder)
            SetPanelExPageBorder(ref(panel), 0, frame, 0, &slice, nullptr, 1);
    };
    for (int run = 0; run < 7; ++run) {
        const int values[] = {static_cast<int>(opaque), 0, 8, 10, 0, 9, 11};
        const int value = values[run];
        withBorder = run < 4;
        const std::string suffix =
            " with background " + std::to_string(value) + (withBorder ? " and a border" : " and no border");
        const std::string direct = "direct" + suffix, nested = "nested" + suffix, translucent = "translucent" + suffix,
                          inside = "inside a translucent page" + suffix;
        expectSamePixels({direct.c_str(), [&](HWND r, HWND) { bordered(r, value); }, wholeThenParts});
        expectSamePixels({nested.c_str(), [&](HWND r, HWND) {
                              setBackground(r, 1);
                              auto inner = test::makePanel(panelOfWindow(r)->currentPage->window, 35, 25, 180, 120);
                              bordered(inner.panel, value);
                          }, wholeThenParts});
        expectSamePixels({translucent.c_str(), [&](HWND r, HWND) {
                              bordered(r, value);
                              SetPanelExPageAlpha(ref(r), 0, 150, 1);
                          }, wholeThenParts});
        expectSamePixels({inside.c_str(), [&](HWND r, HWND) {
                              setBackground(r, static_cast<int>(opaque));
                              SetPanelExPageAlpha(ref(r), 0, 200, 1);
                              auto inner = test::makePanel(panelOfWindow(r)->currentPage->window, 50, 40, 150, 100);
                              bordered(inner.panel, value);
                              SetPanelExPageAlpha(ref(inner.panel), 0, 120, 1);
                          }, wholeThenParts});
    }
    FreeGradient(opaque);
    DeleteObject(frame);
    DeleteObject(tile);
}

// The border's clip region keeps the background out of the frame's cut
// corners in each of its placements: a direct render, a nested page in its
// root's drawing, and a page drawn into its own alpha buffer.
TEST_F(BackgroundPictureTest, TheBorderClipCutsTheCornersInEveryPlacement)
{
    test::TestWindow window(400, 300);
    HBITMAP frame = makeFrame();
    const RECT slice{10, 10, 20, 20};
    const INT_PTR red = CreateGradient(0, static_cast<int>(0xFFFF0000), static_cast<int>(0xFFFF0000));
    const INT_PTR seeThrough = CreateGradient(0, static_cast<int>(0xFEFF0000), static_cast<int>(0xFEFF0000));
    const COLORREF parent = GetSysColor(COLOR_WINDOW), frameColour = RGB(0x30, 0x50, 0xF0);
    const auto isRed = [](COLORREF c) { return GetRValue(c) >= 0xF0 && GetGValue(c) < 0x10 && GetBValue(c) < 0x10; };
    for (bool keep : {false, true}) {
        keepPageBackgrounds = keep;
        // Direct: a gradient with transparency, so the parent is filled in first.
        auto direct = test::makePanel(window.handle(), 0, 0, 160, 120);
        SetPanelExPageBackground(ref(direct.panel), 0, static_cast<int>(seeThrough), nullptr, 0, 0, 0, 0, 0, 1);
        SetPanelExPageBorder(ref(direct.panel), 0, frame, 0, &slice, nullptr, 1);
        // Nested in a root whose background is the highlight-text colour.
        auto root = test::makePanel(window.handle(), 170, 0, 200, 150);
        SetPanelExPageBackground(ref(root.panel), 0, 1, nullptr, 0, 0, 0, 0, 0, 1);
        auto nested = test::makePanel(root.page, 20, 20, 120, 90);
        SetPanelExPageBackground(ref(nested.panel), 0, static_cast<int>(red), nullptr, 0, 0, 0, 0, 0, 1);
        SetPanelExPageBorder(ref(nested.panel), 0, frame, 0, &slice, nullptr, 1);
        // Its own alpha buffer.
        auto translucent = test::makePanel(window.handle(), 0, 160, 160, 120);
        SetPanelExPageBackground(ref(translucent.panel), 0, static_cast<int>(red), nullptr, 0, 0, 0, 0, 0, 1);
        SetPanelExPageBorder(ref(translucent.panel), 0, frame, 0, &slice, nullptr, 1);
        SetPanelExPageAlpha(ref(translucent.panel), 0, 254, 1);
        for (int i = 0; i < 2; ++i)
            for (HWND panel : {direct.panel, root.panel, translucent.panel})
                refreshWhole(panel);
        const COLORREF rootColour = GetPixel(GetPanelExDC(ref(root.panel)), 5, 5);
        const struct {
            const char* name;
            HWND buffer;
            int x, y;
            COLORREF corner;
        } placements[] = {{"direct", direct.panel, 0, 0, parent},
                          {"nested", root.panel, 20, 20, rootColour},
                          {"own alpha buffer", translucent.panel, 0, 0, parent}};
        for (const auto& placement : placements) {
            HDC buffer = GetPanelExDC(ref(placement.buffer));
            const int x = placement.x, y = placement.y;
            EXPECT_EQ(GetPixel(buffer, x + 1, y + 1), placement.corner) << placement.name << (keep ? " kept" : "");
            EXPECT_TRUE(isRed(GetPixel(buffer, x + 60, y + 45))) << placement.name << (keep ? " kept" : "");
            // At alpha 254 the frame takes a trace of what lies beneath.
            const COLORREF edge = GetPixel(buffer, x + 6, y + 45);
            EXPECT_LE(std::abs(GetRValue(edge) - GetRValue(frameColour)) + std::abs(GetGValue(edge) - GetGValue(frameColour)) +
                          std::abs(GetBValue(edge) - GetBValue(frameColour)),
                      3)
                << placement.name << (keep ? " kept" : "") << std::hex << " " << edge;
        }
        for (HWND panel : {direct.panel, root.panel, translucent.panel})
            DestroyWindow(panel);
    }
    keepPageBackgrounds = true;
    FreeGradient(red);
    FreeGradient(seeThrough);
    DeleteObject(frame);
}

// The five theme part images are made by the first panel while a style is
// in use and kept for the process: a second panel and a theme change keep
// them. Their regions clip a themed page's layers where no border does.
TEST_F(BackgroundPictureTest, ThemePartImagesAreMadeOnceAndClipThemedPages)
{
    test::TestWindow window(400, 300);
    auto first = test::makePanel(window.handle(), 0, 0, 120, 80);
    if (themesActive != 1) {
        EXPECT_FALSE(themePartImagesDone);
        return;
    }
    ASSERT_TRUE(themePartImagesDone);
    void* made[5];
    std::copy(std::begin(themePartImages), std::end(themePartImages), made);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(made[i], nullptr) << i;  // the button states; the tab pane has theme data too
    EXPECT_NE(made[4], nullptr);
    auto second = test::makePanel(window.handle(), 0, 100, 120, 80);
    SendMessageW(first.panel, WM_THEMECHANGED, 0, 0);
    EXPECT_TRUE(std::equal(std::begin(themePartImages), std::end(themePartImages), made));

    // An opaque red layer over the button value: drawn inside the button's region only.
    HBITMAP red = test::makeBitmap(8, 8, [](int, int) { return 0xFFFF0000u; });
    const RECT area{0, 0, 120, 80};
    HRGN region = getBorderClipRegion(static_cast<ImagePartCache*>(made[0]), area);
    ASSERT_NE(region, nullptr);
    for (bool keep : {false, true}) {
        keepPageBackgrounds = keep;
        setBackground(second.panel, 8, red, 0x300);
        refreshWhole(second.panel);
        refreshWhole(second.panel);
        int inside = 0, outside = 0;
        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 120; x += 3) {
                const bool red = GetPixel(GetPanelExDC(ref(second.panel)), x, y) == RGB(255, 0, 0);
                if (PtInRegion(region, x, y)) {
                    EXPECT_TRUE(red) << x << "," << y;
                    ++inside;
                } else {
                    EXPECT_FALSE(red) << x << "," << y;
                    ++outside;
                }
            }
        EXPECT_GT(inside, 0);
    }
    keepPageBackgrounds = true;
    DeleteObject(red);
}

// The picture never outlives what it was drawn from. Each change is
// rendered twice: the second render draws from the picture of the new values.
TEST_F(BackgroundPictureTest, ChangedValuesLeaveNoStalePixels)
{
    // Made anew by each play, since the steps change it.
    INT_PTR gradient = 0;
    HBITMAP soft = makeSoftImage(60), other = makeSoftImage(40), frame = makeFrame();
    const RECT slice{10, 10, 20, 20};
    const auto resize = [](int width, int height) {
        return [width, height](HWND r) {
            SetWindowPos(r, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            refreshWhole(r);
            refreshWhole(r);
        };
    };
    const Scenario scenario{
        "changing values",
        [&](HWND r, HWND) {
            if (gradient)
                FreeGradient(gradient);
            gradient = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
            setBackground(r, static_cast<int>(gradient), soft, 0x10 | 0x20);
        },
        {refreshWhole, refreshWhole,
         [&](HWND r) {
             SetGradientColour(gradient, 0.5f, static_cast<int>(0xFF00FF00));
             refreshWhole(r);
             refreshWhole(r);
         },
         [&](HWND r) {
             SetGradientColour(gradient, 1.0f, static_cast<int>(0x80FF00FF));
             refreshPart(r);
             refreshPart(r);
         },
         [&](HWND r) {
             SetPanelExPageBackground(ref(r), 0, static_cast<int>(0xF0000001u), other, 0, 0, 0, 0,
                                      static_cast<int>(0xF0000001u), 1);
             refreshWhole(r);
             refreshWhole(r);
         },
         [&](HWND r) {
             SetPanelExPageBorder(ref(r), 0, frame, 0, &slice, nullptr, 1);
             refreshWhole(r);
             refreshWhole(r);
         },
         [&](HWND r) {
             setBackground(r, 9);
             refreshWhole(r);
             refreshWhole(r);
         },
         [&](HWND r) {
             SendMessageW(r, WM_THEMECHANGED, 0, 0);
             refreshWhole(r);
             refreshWhole(r);
         },
         [&](HWND r) {
             const int mode = GetUIColourMode();
             SetUIColourMode(mode == 0 ? 1 : 0);
             refreshWhole(r);
             refreshWhole(r);
             SetUIColourMode(mode);
         },
         resize(220, 160), resize(pageWidth, pageHeight), refreshPart}};
    expectSamePixels(scenario);
    FreeGradient(gradient);
    DeleteObject(soft);
    DeleteObject(other);
    DeleteObject(frame);
}

namespace {

// What the translucent page's callback draws on its next renders: nothing,
// or one kind of drawing on its erase.
enum class CallbackDrawing { Nothing, Fill, Text, Copy, Blend };
CallbackDrawing translucentDrawing = CallbackDrawing::Nothing;

LRESULT CALLBACK translucentCallback(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_ERASEBKGND)
        return 0;
    HDC dc = reinterpret_cast<HDC>(wParam);
    const RECT spot{20, 15, 70, 45};
    switch (translucentDrawing) {
    case CallbackDrawing::Nothing:
        break;
    case CallbackDrawing::Fill:
        FillRect(dc, &spot, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        break;
    case CallbackDrawing::Text:
        TextOutW(dc, 20, 15, L"drawn", 5);
        break;
    case CallbackDrawing::Copy:
    case CallbackDrawing::Blend: {
        HBITMAP image = makeSoftImage(30);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, image);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        if (translucentDrawing == CallbackDrawing::Copy)
            BitBlt(dc, 20, 15, 30, 30, source, 0, 0, SRCCOPY);
        else
            GdiAlphaBlend(dc, 20, 15, 30, 30, source, 0, 0, 30, 30, blend);
        SelectObject(source, previous);
        DeleteDC(source);
        DeleteObject(image);
        break;
    }
    }
    return 0;
}

}  // namespace

// A translucent page whose alpha buffer keeps its picture between renders
// gives the pixels of drawing it afresh whatever its callback draws, its
// refreshed part, its alpha and its values; while nothing changes the picture
// is neither copied into the buffer again nor cleared out of it.
TEST_F(BackgroundPictureTest, ATranslucentPageKeepsItsPictureOnlyWhileNothingIsDrawnOverIt)
{
    INT_PTR gradient = 0;
    HBITMAP tile = makeSoftImage(17);
    static HWND inner;
    const auto drawing = [](CallbackDrawing kind) {
        return [kind](HWND r) {
            translucentDrawing = kind;
            refreshWhole(r);
            refreshWhole(r);
            translucentDrawing = CallbackDrawing::Nothing;
            refreshWhole(r);
        };
    };
    const auto alpha = [](int value) {
        return [value](HWND r) {
            SetPanelExPageAlpha(ref(inner), 0, value, 1);
            refreshWhole(r);
            refreshWhole(r);
        };
    };
    for (const bool nested : {true, false}) {
        const Scenario scenario{
            nested ? "a translucent nested page" : "a translucent root page",
            [&, nested](HWND r, HWND) {
                if (gradient)
                    FreeGradient(gradient);
                gradient = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
                setBackground(r, 2, tile, 0x300);
                inner = nested ? test::makePanel(panelOfWindow(r)->currentPage->window, 30, 20, 200, 150,
                                                 translucentCallback).panel
                               : r;
                setBackground(inner, static_cast<int>(gradient));
                SetPanelExPageAlpha(ref(inner), 0, 128, 1);
            },
            {refreshWhole, refreshWhole, refreshWhole, drawing(CallbackDrawing::Fill), refreshPart, refreshWhole,
             drawing(CallbackDrawing::Text), drawing(CallbackDrawing::Copy), drawing(CallbackDrawing::Blend),
             alpha(0), alpha(200), alpha(255), alpha(60),
             [&](HWND r) {
                 SetGradientColour(gradient, 0.5f, static_cast<int>(0x8000FF00));
                 refreshWhole(r);
                 refreshWhole(r);
             },
             [](HWND r) {
                 setBackground(inner, 4);
                 refreshPart(r);
                 refreshWhole(r);
                 refreshWhole(r);
             }}};
        expectSamePixels(scenario, nested ? markingCallback : translucentCallback);
    }
    FreeGradient(gradient);
    DeleteObject(tile);

    // The cost: unchanged renders neither copy the picture nor clear the buffer.
    test::TestWindow window(400, 300);
    auto root = test::makePanel(window.handle(), 0, 0, pageWidth, pageHeight, markingCallback);
    const INT_PTR opaque = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
    auto translucent = test::makePanel(root.page, 30, 20, 200, 150, translucentCallback);
    setBackground(translucent.panel, static_cast<int>(opaque));
    SetPanelExPageAlpha(ref(translucent.panel), 0, 128, 1);
    for (int i = 0; i < 3; ++i)
        refreshWhole(root.panel);
    const uint32_t fills = translucent.record()->alphaBufferFills;
    for (int i = 0; i < 3; ++i)
        refreshWhole(root.panel);
    EXPECT_EQ(translucent.record()->alphaBufferFills, fills);
    translucentDrawing = CallbackDrawing::Fill;
    refreshWhole(root.panel);
    translucentDrawing = CallbackDrawing::Nothing;
    EXPECT_EQ(translucent.record()->alphaBufferFills, fills + 1) << "the drawing over the picture is cleared";
    refreshWhole(root.panel);
    EXPECT_EQ(translucent.record()->alphaBufferFills, fills + 2) << "the picture is copied again";
    FreeGradient(opaque);
}

namespace {

// The root's erase draws a spot under the translucent page while this is set.
bool drawBeneath = false;
LRESULT CALLBACK beneathCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND && drawBeneath) {
        const RECT spot{160, 110, 200, 140};
        FillRect(reinterpret_cast<HDC>(wParam), &spot, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    }
    return markingCallback(window, message, wParam, lParam);
}

}  // namespace

// A translucent nested page over its root's picture keeps the result of its
// blend and copies it while nothing beneath it or in it changes; every change
// (drawing under it by the root's erase or by an opaque page below it, the
// root's background, the page's drawing, values, alpha, place and size, a
// partial refresh) blends again, pixel for pixel as drawing afresh.
TEST_F(BackgroundPictureTest, ATranslucentNestedPageKeepsItsBlendOnlyWhileNothingBeneathOrInItChanges)
{
    INT_PTR gradient = 0, below = 0;
    HBITMAP tile = makeSoftImage(17), otherTile = makeSoftImage(23);
    static HWND inner, sibling;
    const auto then = [](std::function<void(HWND)> change) {
        return [change](HWND r) {
            change(r);
            refreshWhole(r);
        };
    };
    const std::function<void(HWND)> whole = refreshWhole;
    const Scenario scenario{
        "a translucent nested page over an opaque one",
        [&](HWND r, HWND) {
            for (INT_PTR* made : {&gradient, &below}) {
                if (*made)
                    FreeGradient(*made);
                *made = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
            }
            setBackground(r, 2, tile, 0x300);
            HWND rootPage = panelOfWindow(r)->currentPage->window;
            sibling = test::makePanel(rootPage, 60, 40, 80, 60).panel;
            setBackground(sibling, static_cast<int>(below));
            inner = test::makePanel(rootPage, 30, 20, 200, 150, translucentCallback).panel;
            SetWindowPos(inner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            setBackground(inner, static_cast<int>(gradient));
            SetPanelExPageAlpha(ref(inner), 0, 128, 1);
        },
        {whole, whole, whole, whole,
         then([](HWND) { drawBeneath = true; }), whole, then([](HWND) { drawBeneath = false; }), whole, whole,
         then([&](HWND) { SetGradientColour(below, 0.5f, static_cast<int>(0xFF00FF00)); }), whole, whole,
         then([](HWND) { ShowWindow(sibling, SW_HIDE); }), whole, whole,
         then([&](HWND r) { setBackground(r, 2, otherTile, 0x300); }), whole, whole,
         then([](HWND) { translucentDrawing = CallbackDrawing::Fill; }),
         then([](HWND) { translucentDrawing = CallbackDrawing::Nothing; }), whole, whole,
         then([&](HWND) { SetGradientColour(gradient, 0.5f, static_cast<int>(0x8000FF00)); }), whole, whole,
         then([](HWND) { SetPanelExPageAlpha(ref(inner), 0, 200, 1); }), whole, whole,
         then([](HWND) { SetPanelExPageAlpha(ref(inner), 0, 128, 1); }), whole, whole,
         then([](HWND) { MoveWindow(inner, 40, 30, 200, 150, FALSE); }), whole, whole,
         then([](HWND) { MoveWindow(inner, 40, 30, 150, 100, FALSE); }), whole, whole,
         refreshPart, whole, refreshPart, refreshPart, whole, whole}};
    expectSamePixels(scenario, beneathCallback);

    // The cost: unchanged renders copy the kept blend; a change beneath or in
    // the page blends again, and the second render after it keeps the result.
    test::TestWindow window(400, 300);
    auto root = test::makePanel(window.handle(), 0, 0, pageWidth, pageHeight, beneathCallback);
    setBackground(root.panel, 2, tile, 0x300);
    auto translucent = test::makePanel(root.page, 30, 20, 200, 150, translucentCallback);
    setBackground(translucent.panel, static_cast<int>(gradient));
    SetPanelExPageAlpha(ref(translucent.panel), 0, 128, 1);
    const auto blends = [&] { return translucent.record()->currentPage->backgroundCache.blends; };
    for (int i = 0; i < 3; ++i)
        refreshWhole(root.panel);
    uint32_t before = blends();
    for (int i = 0; i < 3; ++i)
        refreshWhole(root.panel);
    EXPECT_EQ(blends(), before) << "unchanged renders copy the kept blend";
    drawBeneath = true;
    refreshWhole(root.panel);
    drawBeneath = false;
    EXPECT_EQ(blends(), before + 1) << "drawing beneath blends again";
    for (int i = 0; i < 4; ++i)
        refreshWhole(root.panel);
    EXPECT_EQ(blends(), before + 3);
    SetPanelExPageAlpha(ref(translucent.panel), 0, 90, 1);
    for (int i = 0; i < 4; ++i)
        refreshWhole(root.panel);
    EXPECT_EQ(blends(), before + 5) << "a new alpha blends twice, then copies";
    FreeGradient(gradient);
    FreeGradient(below);
    DeleteObject(tile);
    DeleteObject(otherTile);
}

namespace {

HWND panelToDestroy = nullptr;
LRESULT CALLBACK destroyingCallback(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_ERASEBKGND && panelToDestroy) {
        HWND panel = panelToDestroy;
        panelToDestroy = nullptr;
        DestroyWindow(panel);
    }
    return 0;
}

}  // namespace

// A render ended by an erase callback that destroys its own panel gives
// back the regions and the caller's saved DC state it took.
TEST_F(BackgroundPictureTest, AnEraseCallbackThatFreesItsPanelLeavesNoHandles)
{
    test::TestWindow window(400, 300);
    HBITMAP frame = makeFrame();
    const RECT slice{10, 10, 20, 20};
    const auto once = [&] {
        auto panel = test::makePanel(window.handle(), 0, 0, 200, 150, destroyingCallback);
        SetPanelExPageBorder(ref(panel.panel), 0, frame, 0, &slice, nullptr, 1);
        SetPanelExPageAlpha(ref(panel.panel), 0, 128, 1);
        PanelExPage* page = panel.record()->currentPage;
        HDC dc = GetDC(window.handle());
        const int depth = SaveDC(dc);
        RestoreDC(dc, -1);
        panelToDestroy = panel.panel;
        // A direct render into a DC of the caller, not through the panel's buffer.
        page->renderMode = RENDERMODE_BYROOT;
        renderPanelExPage(page, dc, page->window, nullptr, 0);
        EXPECT_FALSE(IsWindow(panel.panel));
        EXPECT_EQ(SaveDC(dc), depth);
        RestoreDC(dc, -1);
        ReleaseDC(window.handle(), dc);
    };
    once();
    const size_t handles = test::liveGdiObjects();
    for (int i = 0; i < 10; ++i)
        once();
    EXPECT_EQ(test::liveGdiObjects(), handles);
    DeleteObject(frame);
}

// A bitmap without alpha stretched as the first layer is drawn opaque, as
// the same image drawn once is.
TEST_F(BackgroundPictureTest, AStretchedImageWithoutAlphaIsOpaque)
{
    test::TestWindow window(400, 300);
    auto panel = test::makePanel(window.handle(), 0, 0, 120, 80);
    for (int depth : {24, 32}) {
        void* bits = nullptr;
        HBITMAP image = test::makeDibSection(20, 20, depth, &bits);
        ASSERT_NE(image, nullptr);
        // Blue-green, alpha 0 in the 32-bit one.
        const int rowBytes = (20 * depth / 8 + 3) & ~3;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                auto* pixel = static_cast<BYTE*>(bits) + y * rowBytes + x * depth / 8;
                pixel[0] = 0xC0;
                pixel[1] = 0x80;
                pixel[2] = 0x10;
            }
        setBackground(panel.panel, 1, image, 0x80);
        refreshWhole(panel.panel);
        EXPECT_EQ(GetPixel(GetPanelExDC(ref(panel.panel)), 60, 40), RGB(0x10, 0x80, 0xC0)) << depth << " bits";
        DeleteObject(image);
    }
}

// Not a check but a measurement, run by hand (--gtest_also_run_disabled_tests):
// full redraws of large pages, a small refresh, and the floor of one copy.
TEST_F(BackgroundPictureTest, DISABLED_TimingsOfKeptBackgrounds)
{
    test::TestWindow window(1000, 700);
    auto panel = test::makePanel(window.handle(), 0, 0, 1920, 1080);
    const INT_PTR gradient = CreateGradient(0, static_cast<int>(0xFF102030), static_cast<int>(0xFFF0E0D0));
    const INT_PTR translucent = CreateGradient(1, static_cast<int>(0x80FF0000), static_cast<int>(0x2000FF00));
    HBITMAP tile = makeSoftImage(64);
    const auto median = [&](const std::function<void()>& work) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            work();
            GdiFlush();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times[2];
    };
    refreshWhole(panel.panel);
    Image32 copy(1920, 1080);
    HDC copyDC = copy.beginDrawing();
    const double floor = median([&] { BitBlt(copyDC, 0, 0, 1920, 1080, GetPanelExDC(ref(panel.panel)), 0, 0, SRCCOPY); });
    // Rendered straight into a full-size memory DC: the null display's screen is smaller than the page.
    const auto renderInto = [&](HWND panelWindow, const RECT* clip) {
        PanelExPage* page = panelOfWindow(panelWindow)->currentPage;
        const int state = SaveDC(copyDC);
        if (clip)
            IntersectClipRect(copyDC, clip->left, clip->top, clip->right, clip->bottom);
        renderPanelExPage(page, copyDC, page->window, nullptr, 0);
        RestoreDC(copyDC, state);
    };
    RECT part{100, 100, 300, 300};
    const struct {
        const char* name;
        std::function<void()> set;
    } kinds[] = {
        {"gradient", [&] { setBackground(panel.panel, static_cast<int>(gradient)); }},
        {"tab pane", [&] { setBackground(panel.panel, 0); }},
        {"plain colour", [&] { setBackground(panel.panel, 2); }},
        {"translucent gradient over the parent", [&] { setBackground(panel.panel, static_cast<int>(translucent)); }},
        {"gradient with a border", [&] {
             setBackground(panel.panel, static_cast<int>(gradient));
             static HBITMAP frame = makeFrame();
             static const RECT slice{10, 10, 20, 20};
             SetPanelExPageBorder(ref(panel.panel), 0, frame, 0, &slice, nullptr, 1);
         }},
        {"tiled image (no border)", [&] {
             SetPanelExPageBorder(ref(panel.panel), 0, nullptr, -1, nullptr, nullptr, 1);
             setBackground(panel.panel, 2, tile, 0x300);
         }},
        {"tiled image under a translucent nested page", [&] {
             setBackground(panel.panel, 2, tile, 0x300);
             static auto inner = test::makePanel(panel.page, 100, 100, 1600, 800);
             setBackground(inner.panel, static_cast<int>(gradient));
             SetPanelExPageAlpha(ref(inner.panel), 0, 128, 1);
         }},
    };
    for (const auto& kind : kinds)
        for (bool keep : {false, true}) {
            keepPageBackgrounds = keep;
            kind.set();
            refreshWhole(panel.panel);
            renderInto(panel.panel, nullptr);
            const double full = median([&] { renderInto(panel.panel, nullptr); });
            const double small = median([&] { renderInto(panel.panel, &part); });
            std::printf("%s %s: full %.1f ms (%.1fx the floor of %.2f ms), 200x200 %.2f ms\n", kind.name,
                        keep ? "kept" : "afresh", full, full / floor, floor, small);
        }
    keepPageBackgrounds = true;
    copy.endDrawing();
    FreeGradient(gradient);
    FreeGradient(translucent);
    DeleteObject(tile);
}
