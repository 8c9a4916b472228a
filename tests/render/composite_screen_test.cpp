// A composited panel on a real display: a tiled image page with a centred
// second layer, a border, a nested panel and standard controls. The screen
// over the root panel shows its buffer; the screenshot is kept.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"

using namespace tavlin;

TEST(CompositeScreenTest, TheScreenShowsTheRootBuffer)
{
    StartTavlin();
    {
        test::TestWindow window(420, 300, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window.handle(), HWND_TOPMOST, 40, 40, 420, 300, SWP_SHOWWINDOW);
        auto root = test::makePanel(window.handle(), 10, 10, 400, 280);
        const INT_PTR reference = reinterpret_cast<INT_PTR>(root.panel);
        HBITMAP tile = test::makeBitmap(40, 40, [](int x, int y) {
            return ((x / 20 + y / 20) % 2) ? 0xFFE0E8F0u : 0xFFC0D0E0u;
        });
        HBITMAP badge = test::makeBitmap(60, 30, [](int, int) { return 0xFF3060C0u; });
        HBITMAP frame = test::makeBitmap(30, 30, [](int x, int y) {
            const bool edge = x < 4 || y < 4 || x >= 26 || y >= 26;
            return edge ? 0xFF404040u : 0u;
        });
        SetPanelExPageBackground(reference, 0, -1, tile, 0, 0, 0, 0, 0x300, 1);
        SetPanelExPageBackground(reference, 0, -1, badge, 0, 0, 0, 0, 0x2000 | 0x10 | 0x20, 1);
        const RECT slice{10, 10, 20, 20};
        SetPanelExPageBorder(reference, 0, frame, -1, &slice, nullptr, 1);
        auto nested = test::makePanel(root.page, 240, 150, 120, 80);
        SetPanelExPageBackground(reinterpret_cast<INT_PTR>(nested.panel), 0, 3, nullptr, 0, 0, 0, 0, 0, 1);
        CreateWindowExW(0, L"BUTTON", L"Push", WS_CHILD | WS_VISIBLE, 20, 20, 80, 26, root.page, nullptr, nullptr,
                        nullptr);
        CreateWindowExW(0, L"EDIT", L"Text", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 60, 120, 24, root.page, nullptr,
                        nullptr, nullptr);
        RefreshPanelEx(reference, nullptr, 0);
        test::pumpMessages(200);
        RefreshPanelEx(reference, nullptr, 0);

        RECT onScreen{};
        GetWindowRect(root.page, &onScreen);
        const int width = onScreen.right - onScreen.left, height = onScreen.bottom - onScreen.top;
        const auto pixels = test::readScreen(onScreen);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
        EXPECT_TRUE(test::savePng(test::artifactPath(L"composited-panel"), pixels, width, height));
        // The part of the panel without hosted controls equals the buffer.
        HDC buffer = GetPanelExDC(reference);
        int differing = 0;
        for (int y = 100; y < height; y += 3)
            for (int x = 0; x < width; x += 3) {
                const COLORREF c = GetPixel(buffer, x, y);
                const uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                differing += pixels[static_cast<size_t>(y * width + x)] != expected;
            }
        EXPECT_EQ(differing, 0);
        // The nested panel's group background, the badge and the border are in it.
        if (!explorerBarTheme) {
            EXPECT_EQ(GetPixel(buffer, 300, 190), GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        EXPECT_EQ(GetPixel(buffer, 200, 140), RGB(0x30, 0x60, 0xC0));
        EXPECT_EQ(GetPixel(buffer, 1, 1), RGB(0x40, 0x40, 0x40));
        DeleteObject(tile);
        DeleteObject(badge);
        DeleteObject(frame);
    }
    Tavlin_End();
}
