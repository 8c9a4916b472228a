// A window animation on a real display: a red square that the animation
// moves is on the screen where the counted steps put it, frame after frame,
// and once the animation stops a refresh paints at once.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"
#include "render/animation.h"

#include <atomic>

using namespace tavlin;
using test::waitUntil;

namespace {

constexpr int SQUARE = 30, TOP = 20;
std::atomic<int> squareLeft{10};
std::atomic<int> stepsAllowed{0};
std::atomic<int> steps{0};
std::atomic<COLORREF> squareColour{RGB(255, 0, 0)};
INT_PTR animatedPanel = 0;

LRESULT CALLBACK drawingCallback(HWND, UINT message, WPARAM wParam, LPARAM)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (message == WM_ERASEBKGND) {
        RECT all{0, 0, 300, 100};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    if (message == WM_PAINT) {
        RECT square{squareLeft, TOP, squareLeft + SQUARE, TOP + SQUARE};
        HBRUSH brush = CreateSolidBrush(squareColour);
        FillRect(dc, &square, brush);
        DeleteObject(brush);
        return 1;
    }
    return 0;
}

// Each allowed step moves the square 10 pixels; every frame redraws the panel.
int32_t CALLBACK squareAnimation(int32_t, int32_t command, intptr_t, intptr_t)
{
    if (command == ANIM_STEP && stepsAllowed > 0) {
        --stepsAllowed;
        squareLeft += 10;
        ++steps;
    }
    if (command == ANIM_RENDER)
        RefreshPanelEx(animatedPanel, nullptr, 0);
    return 0;
}

bool isRed(uint32_t pixel) { return pixel == 0xFF0000u; }

TEST(AnimationScreenTest, TheSquareIsWhereTheCountedStepsPutIt)
{
    StartTavlin();
    {
        test::TestWindow window(300, 100, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window.handle(), HWND_TOPMOST, 40, 40, 300, 100, SWP_SHOWWINDOW);
        auto made = test::makePanel(window.handle(), 0, 0, 300, 100, drawingCallback);
        animatedPanel = reinterpret_cast<INT_PTR>(made.panel);
        test::ProcedureSpy frames(made.panel);
        RECT onScreen{};
        GetWindowRect(made.page, &onScreen);
        const int width = onScreen.right - onScreen.left;
        auto at = [&](const std::vector<uint32_t>& pixels, int x) {
            return pixels[static_cast<size_t>((TOP + SQUARE / 2) * width + x)];
        };
        const int32_t id = startWindowAnimation(made.page, -1, 60, 0, squareAnimation, 0, 0);
        ASSERT_GT(id, 0);

        // Three steps, then frames with the square standing at 40.
        stepsAllowed = 3;
        ASSERT_TRUE(waitUntil([] { return steps == 3; }));
        int seen = frames.count(WM_FRAMERENDERED);
        ASSERT_TRUE(waitUntil([&] { return frames.count(WM_FRAMERENDERED) >= seen + 2; }));
        const auto first = test::readScreen(onScreen);
        EXPECT_TRUE(test::savePng(test::artifactPath(L"animation-frame-3"), first, width, 100));
        // Five more: at 90.
        stepsAllowed = 5;
        ASSERT_TRUE(waitUntil([] { return steps == 8; }));
        seen = frames.count(WM_FRAMERENDERED);
        ASSERT_TRUE(waitUntil([&] { return frames.count(WM_FRAMERENDERED) >= seen + 2; }));
        const auto second = test::readScreen(onScreen);
        EXPECT_TRUE(test::savePng(test::artifactPath(L"animation-frame-8"), second, width, 100));

        EXPECT_NE(first, second);
        EXPECT_TRUE(isRed(at(first, 40 + SQUARE / 2)));
        EXPECT_FALSE(isRed(at(first, 90 + SQUARE / 2)));
        EXPECT_FALSE(isRed(at(second, 40 + SQUARE / 2)));
        EXPECT_TRUE(isRed(at(second, 90 + SQUARE / 2)));

        // Stopped: the root is let go and a refresh paints at once.
        EXPECT_EQ(stopAnimation(id), 1);
        PanelEx* root = made.record();
        ASSERT_TRUE(waitUntil([&] { return root->renderState.rendering == 0; }));
        squareColour = RGB(0, 0, 255);
        const uint32_t renders = made.renders();
        EXPECT_EQ(RefreshPanelEx(animatedPanel, nullptr, 0), 1);
        EXPECT_EQ(made.renders(), renders + 1);
        const auto stopped = test::readScreen(onScreen);
        EXPECT_EQ(at(stopped, 90 + SQUARE / 2), 0x0000FFu);
    }
    Tavlin_End();
}

}  // namespace
