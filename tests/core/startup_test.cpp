// Start-up and shut-down: atoms, shared resources, hooks, and the order in
// which Tavlin_End hides and destroys the process's windows.
#include <gtest/gtest.h>

#include "core/core_internal.h"

#include <commctrl.h>
#include <objbase.h>
#include "test_support.h"

using namespace tavlin;

// Starts and ends the library repeatedly in one process and checks what exists after each step.
// Tavlin_Init makes the shared resources; StartTavlin on its own brings up those and the window
// hook; Tavlin_End takes them down and destroys the windows. This state lives in library globals
// that outlast a test, so what one test leaves running is there for the next. nothingBound and
// comIsDown sum up the state after an end for the restart tests.
TEST(StartupTest, InitMakesTheSharedResources)
{
    Tavlin_Init();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(defaultImage, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 1);
    EXPECT_EQ(bitmap.bmHeight, 1);
    // GetIconInfo hands out copies of both bitmaps, which the caller must delete.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    for (HIMAGELIST list : {checkMarkImageList, radioBulletImageList}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ImageList_GetImageCount(list), 1);
        int width = 0, height = 0;
        ImageList_GetIconSize(list, &width, &height);
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 7);
    }
    for (HCURSOR cursor : {arrowCursor, sizeNsCursor, rebarSizeCursor, handCursor, sizeWeCursor})
        EXPECT_NE(cursor, nullptr);
    EXPECT_EQ(rebarSizeCursor, sizeNsCursor);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 500;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0);
    LOGFONTW font{};
    ASSERT_EQ(GetObjectW(menuFont, sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_STREQ(font.lfFaceName, metrics.lfMenuFont.lfFaceName);
    EXPECT_EQ(font.lfHeight, metrics.lfMenuFont.lfHeight);

    EXPECT_EQ(scrollBarWidth, GetSystemMetrics(SM_CXHTHUMB));
    EXPECT_EQ(maxTrackWidth, GetSystemMetrics(SM_CXMAXTRACK));
    EXPECT_GT(windowsVersion, 60);
    EXPECT_NE(gdiAlphaBlend, nullptr);
    for (HANDLE event : {frameSteppedEvent, animationStoppedEvent, animationMissingEvent}) {
        ASSERT_NE(event, nullptr);
        // A wait of 0 only polls: WAIT_TIMEOUT means the event exists but is not signalled.
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
}

TEST(StartupTest, TheMenuGlyphsHaveTheirShapes)
{
    Tavlin_Init();
    // Draw each glyph on white: opaque pixels are black.
    const char* const rows[2][7] = {
        {".......", "......#", ".....##", "#...##.", "##.##..", ".###...", "..#...."},
        {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."},
    };
    HIMAGELIST lists[2] = {checkMarkImageList, radioBulletImageList};
    for (int glyph = 0; glyph < 2; ++glyph) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 7, 7);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        RECT box{0, 0, 7, 7};
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ImageList_Draw(lists[glyph], 0, dc, 0, 0, ILD_NORMAL);
        // Checks both directions: a # must be pure black and a dot must not be, so stray and
        // missing pixels both fail.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(GetPixel(dc, x, y) == 0, rows[glyph][y][x] == '#') << glyph << " at " << x << "," << y;
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
}

TEST(StartupTest, StartTavlinActsOnce)
{
    StartTavlin();
    HHOOK hook = callWndProcHookHandle;
    EXPECT_NE(hook, nullptr);
    EXPECT_TRUE(libraryStarted);
    // A second start reports 0 and must leave the same hook in place; a new one would lose the
    // handle needed to remove the first.
    EXPECT_EQ(StartTavlin(), 0);
    EXPECT_EQ(callWndProcHookHandle, hook);
    Tavlin_End();
    EXPECT_EQ(callWndProcHookHandle, nullptr);
}

TEST(StartupTest, EndWithoutStartStillShutsDown)
{
    Tavlin_Init();
    test::TestWindow window;
    ASSERT_TRUE(IsWindow(window.handle()));
    EXPECT_EQ(Tavlin_End(), 0);
    EXPECT_FALSE(IsWindow(window.handle()));
    for (ATOM atom : propertyAtoms)
        EXPECT_EQ(atom, 0);
}

TEST(StartupTest, EndHidesEveryWindowBeforeDestroyingAny)
{
    Tavlin_Init();
    StartTavlin();
    test::TestWindow first, second;
    // Cleared after both windows exist, so that messages from their creation do not count.
    test::seenMessages().clear();
    Tavlin_End();
    // Indexes into the message list. The last hide must come before the first destroy: hide, hide,
    // destroy, destroy gives 1 < 2, while hide, destroy, hide, destroy gives 2 against 1 and
    // fails.
    int lastHide = -1, firstDestroy = -1, hides = 0;
    const auto& seen = test::seenMessages();
    for (int i = 0; i < static_cast<int>(seen.size()); ++i) {
        if (seen[i].message == WM_SHOWWINDOW && seen[i].wParam == FALSE) {
            lastHide = i;
            ++hides;
        }
        if (seen[i].message == WM_DESTROY && firstDestroy < 0)
            firstDestroy = i;
    }
    EXPECT_EQ(hides, 2);
    ASSERT_GE(firstDestroy, 0);
    EXPECT_LT(lastHide, firstDestroy);
    EXPECT_FALSE(IsWindow(first.handle()));
    EXPECT_FALSE(IsWindow(second.handle()));
}

TEST(StartupTest, ShutDownLeavesNoLogOutput)
{
    // Static, so the lambda can reach it without a capture.
    static std::vector<std::wstring> lines;
    setDebugLogObserver([](std::wstring_view text) { lines.emplace_back(text); });
    Tavlin_Init();
    Tavlin_End();
    setDebugLogObserver(nullptr);
    // Only the last three lines count, so whatever is logged before them does not matter.
    const std::vector<std::wstring> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L"freed rebars", L"freed toolbars", L"freed menus"}));
}

namespace {

// True when COM is not initialised on this thread (the library left none).
bool comIsDown()
{
    // S_OK means COM was not yet up on the thread. S_FALSE means it already was; that also
    // succeeds and so needs its own CoUninitialize, but the answer is then false.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result))
        CoUninitialize();
    return result == S_OK;
}

// True when the atoms, GDI+, the theme and DWM libraries and the init flag are all cleared. Hooks
// are not covered, so tests check them separately.
bool nothingBound()
{
    for (ATOM atom : propertyAtoms)
        if (atom)
            return false;
    return !libraryInitialized && !gdiplusToken && !gdiplusLibrary && !uxThemeModule && !dwmLibrary;
}

}  // namespace

TEST(StartupTest, CallsAfterEndStartNothing)
{
    StartTavlin();
    // Both are made while the library runs: the colour to compare with later, the gradient to show
    // that its handle outlives Tavlin_End.
    const int colour = GetUIColour(UISTYLE_OFFICE2003, 36, 2);
    INT_PTR gradient = CreateGradient(0, 0x0000FF, 0xFF0000);
    Tavlin_End();
    ASSERT_TRUE(nothingBound());
    test::TestWindow window;

    // Getters answer from what is left, or fail; nothing starts again.
    EXPECT_EQ(GetUIColour(UISTYLE_OFFICE2003, 36, 2), colour);
    EXPECT_EQ(PanelExWidth(reinterpret_cast<INT_PTR>(window.handle())), 0);
    EXPECT_EQ(CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 50, 50, nullptr), 0);
    EXPECT_EQ(HotKey(window.handle(), 100, L"Ctrl+S"), 0);
    HDC dc = GetDC(window.handle());
    RECT box{0, 0, 20, 20};
    EXPECT_EQ(DrawGradient(dc, gradient, &box), 1);
    ReleaseDC(window.handle(), dc);
    // The return value does not matter here; the call only has to leave nothing started, as the
    // next line checks.
    GetSkinProperty(0, L"button", L"normal", L"colour");
    EXPECT_TRUE(nothingBound());
    EXPECT_EQ(hotKeyHookHandle, nullptr);
    EXPECT_EQ(callWndProcHookHandle, nullptr);
    EXPECT_TRUE(comIsDown());
    FreeGradient(gradient);
}

TEST(StartupTest, AnExplicitStartAfterEndWorksAndLeavesNothingTwice)
{
    // The second round shows that an end leaves nothing behind that blocks a new start.
    for (int round = 0; round < 2; ++round) {
        StartTavlin();
        EXPECT_TRUE(libraryStarted) << round;
        EXPECT_NE(callWndProcHookHandle, nullptr) << round;
        EXPECT_NE(gdiplusToken, 0u) << round;
        for (ATOM atom : propertyAtoms)
            EXPECT_NE(atom, 0) << round;
        test::TestWindow window;
        const INT_PTR panel = CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 50, 40, nullptr);
        ASSERT_NE(panel, 0) << round;
        EXPECT_EQ(PanelExWidth(panel), 50) << round;
        Tavlin_End();
        EXPECT_TRUE(nothingBound()) << round;
        EXPECT_TRUE(comIsDown()) << round;
    }
    // So does Tavlin_Init on its own.
    Tavlin_Init();
    EXPECT_NE(gdiplusToken, 0u);
    Tavlin_End();
    EXPECT_TRUE(nothingBound());
}
