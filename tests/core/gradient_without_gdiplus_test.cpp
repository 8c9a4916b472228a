// Run only with GDI+ kept from loading (WINEDLLOVERRIDES=gdiplus=d).
#include <gtest/gtest.h>

#include "core/image_internal.h"
#include "tavlin.h"

using namespace tavlin;

// Draws one solid and two true gradients while GDI+ cannot load, and expects DrawGradient to
// report 1 yet leave each of the 400 pixels as it was.
TEST(GradientWithoutGdiPlusTest, ReturnsOneAndDrawsNothing)
{
    // Ends the test if the library loads after all, since the expectations below hold only without
    // it.
    ASSERT_EQ(LoadLibraryW(L"GDIPlus.DLL"), nullptr);
    for (int type : {GRADIENT_HORIZONTAL, GRADIENT_RECTANGLE, GRADIENT_ELLIPSE}) {
        Image32 image(20, 20);
        image.fill(0xFF123456u, DrawMode::WriteAll);
        const INT_PTR g = CreateGradient(type, static_cast<int>(0xFFFF0000u),
                                         static_cast<int>(type == GRADIENT_HORIZONTAL ? 0xFFFF0000u : 0xFF0000FFu));
        RECT rect{0, 0, 20, 20};
        EXPECT_EQ(DrawGradient(image.beginDrawing(), g, &rect), 1) << type;
        image.endDrawing();
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(image.pixels()[i], 0xFF123456u) << type;
        FreeGradient(g);
    }
}
