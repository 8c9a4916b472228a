// The UxTheme, DWM and GDI+ bindings, in both visual-style modes.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "core/gdiplus_table.h"
#include "test_support.h"

using namespace tavlin;

// Checks which library handles and function pointers exist after start-up, after shut-down and
// after a second start-up. Tests call Tavlin_Init themselves, because another test may have left
// everything cleared. Theme handles depend on whether visual styles are expected, while the
// function tables are bound in both modes.
TEST(BindingsTest, ThemeStateFollowsTheVisualStyle)
{
    Tavlin_Init();
    ASSERT_NE(uxThemeModule, nullptr);
    // Binding again returns the module already held, so repeated calls do no harm.
    EXPECT_EQ(bindUxTheme(), uxThemeModule);
    if (test::visualStylesExpected()) {
        EXPECT_EQ(themesActive, 1);
        EXPECT_NE(scrollBarTheme, nullptr);
        EXPECT_NE(buttonTheme, nullptr);
        EXPECT_NE(tabTheme, nullptr);
        EXPECT_NE(rebarTheme, nullptr);
        EXPECT_NE(toolbarTheme, nullptr);
        // Wine's light style has no explorer-bar class.
        EXPECT_EQ(explorerBarTheme, nullptr);
        EXPECT_EQ(themeCaptionColour, 0xFA9632u);
    } else {
        EXPECT_EQ(themesActive, 0);
        for (HTHEME theme : {scrollBarTheme, explorerBarTheme, rebarTheme, tabTheme, toolbarTheme, menuTheme,
                             buttonTheme})
            EXPECT_EQ(theme, nullptr);
    }
    // Outside the branches on purpose: the functions are bound even when there is no theme to
    // open.
    EXPECT_NE(uxTheme.GetCurrentThemeName, nullptr);
}

TEST(BindingsTest, DwmCompositionIsOff)
{
    Tavlin_Init();
    EXPECT_NE(dwmLibrary, nullptr);
    EXPECT_NE(dwm.DwmIsCompositionEnabled, nullptr);
    // The library and its function are present, so the false here is an answer about composition
    // and not the result of a failed load.
    EXPECT_FALSE(dwmCompositionEnabled);
}

TEST(BindingsTest, GdiPlusTokenIsStableAndTheTableBound)
{
    Tavlin_Init();
    const ULONG_PTR token = initGdiPlus();
    ASSERT_NE(token, 0u);
    // Later calls hand back the first token and do not start GDI+ again.
    EXPECT_EQ(initGdiPlus(), token);
    EXPECT_EQ(initGdiPlus(), token);
    EXPECT_EQ(gdiplusFunctionCount, 79);
    EXPECT_NE(gdiplus.GdipCreateFromHDC, nullptr);
    EXPECT_NE(gdiplus.GdipSetPathGradientPresetBlend, nullptr);
    EXPECT_NE(gdiplus.GdipFillRectangleI, nullptr);
}

TEST(BindingsTest, ShutDownClearsTheBindingsAndStartUpWorksAgain)
{
    Tavlin_Init();
    Tavlin_End();
    EXPECT_EQ(uxThemeModule, nullptr);
    EXPECT_EQ(uxTheme.OpenThemeData, nullptr);
    EXPECT_EQ(scrollBarTheme, nullptr);
    EXPECT_EQ(themesActive, 0);
    EXPECT_EQ(gdiplusToken, 0u);
    // The pointers are cleared along with the token, so a null entry shows that the table must be
    // bound again before use.
    EXPECT_EQ(gdiplus.GdipCreateFromHDC, nullptr);
    EXPECT_EQ(dwmLibrary, nullptr);
    // A second drawing start-up after shut-down binds everything afresh.
    Tavlin_Init();
    EXPECT_NE(uxThemeModule, nullptr);
    EXPECT_EQ(themesActive, test::visualStylesExpected() ? 1 : 0);
    EXPECT_NE(initGdiPlus(), 0u);
    EXPECT_NE(gdiplus.GdipCreateFromHDC, nullptr);
    Tavlin_End();
}

TEST(BindingsTest, ThemePartImagesRenderOnceAndOnlyWithStyles)
{
    Tavlin_Init();
    // The result is 0 in both modes, so it cannot tell them apart; the flag checked next does,
    // being set only when themes are active.
    EXPECT_EQ(renderThemePartImages(), 0);
    EXPECT_EQ(themePartImagesDone, themesActive == 1);
}
