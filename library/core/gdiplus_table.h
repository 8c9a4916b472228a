// The GDI+ flat-API functions the library binds by name from GDIPlus.DLL.
// Types come from the platform headers; nothing links against gdiplus.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace tavlin {

// Binding order; each entry is 0 until initGdiPlus binds it.
#define TAVLIN_GDIPLUS_FUNCTIONS(X)                                                              \
    X(GdipCreateFromHDC) X(GdipCreateLineBrushI) X(GdipCreateSolidFill) X(GdipFillRectangleI)    \
    X(GdipDeleteGraphics) X(GdipDeleteBrush) X(GdipCreatePathGradientI)                          \
    X(GdipSetPathGradientCenterPointI) X(GdipDrawLineI) X(GdipCreatePen1) X(GdipDeletePen)       \
    X(GdipDrawImageRectRectI) X(GdipDisposeImage) X(GdipCreateBitmapFromHBITMAP)                 \
    X(GdipCreateBitmapFromScan0) X(GdipImageRotateFlip) X(GdipSetCompositingMode)                \
    X(GdipSetCompositingQuality) X(GdipSetPixelOffsetMode) X(GdipSetSmoothingMode)               \
    X(GdipSetLinePresetBlend) X(GdipCreatePath) X(GdipCreatePathGradientFromPath)                \
    X(GdipAddPathEllipseI) X(GdipGetImageEncodersSize) X(GdipGetImageEncoders)                   \
    X(GdipSaveImageToFile) X(GdipSetInterpolationMode) X(GdipDrawLines) X(GdipSetPenStartCap)    \
    X(GdipSetPenEndCap) X(GdipCreateFontFromDC) X(GdipDeleteFont) X(GdipDrawString)              \
    X(GdipMeasureString) X(GdipRotateWorldTransform) X(GdipTranslateWorldTransform)              \
    X(GdipResetWorldTransform) X(GdipAddPathArc) X(GdipClosePathFigure) X(GdipDrawPath)          \
    X(GdipFillPath) X(GdipFillRectangle) X(GdipDrawRectangle) X(GdipSetPenDashStyle)             \
    X(GdipCreateLineBrush) X(GdipDrawEllipse) X(GdipFillEllipse) X(GdipAddPathLine)              \
    X(GdipAddPathLine2) X(GdipAddPathPolygon) X(GdipSetClipPath) X(GdipDeletePath)               \
    X(GdipSetPathGradientPresetBlend) X(GdipCreateFromHWND) X(GdipFillEllipseI)                  \
    X(GdipSetPathGradientCenterColor) X(GdipDrawImage) X(GdipDrawImageI) X(GdipDrawImageRectI)   \
    X(GdipDrawImageRectRect) X(GdipCreateImageAttributes) X(GdipSetImageAttributesColorMatrix)   \
    X(GdipDisposeImageAttributes) X(GdipCreateBitmapFromGraphics) X(GdipCreateBitmapFromGdiDib)  \
    X(GdipBitmapSetPixel) X(GdipBitmapLockBits) X(GdipBitmapUnlockBits)                          \
    X(GdipSetPathGradientCenterPoint) X(GdipSetTextRenderingHint) X(GdipCreateStringFormat)      \
    X(GdipDeleteStringFormat) X(GdipSetStringFormatTrimming) X(GdipSetStringFormatAlign)         \
    X(GdipWidenPath) X(GdipSetClipHrgn) X(GdipSetClipRect) X(GdipSetPenMode)

struct GdiPlusTable {
#define TAVLIN_GDIPLUS_ENTRY(name) decltype(&Gdiplus::DllExports::name) name;
    TAVLIN_GDIPLUS_FUNCTIONS(TAVLIN_GDIPLUS_ENTRY)
#undef TAVLIN_GDIPLUS_ENTRY
};

extern GdiPlusTable gdiplus;

// A GDI+ bitmap over a 32-bit DIB section's pixels (rows in either order),
// which must outlive it; the caller disposes of it. 0 without GDI+, for other
// bitmaps, or when GDI+ fails.
Gdiplus::GpBitmap* createGdipBitmapFromImage(HBITMAP bitmap);

// The number of bound names: the table's entries.
constexpr int gdiplusFunctionCount = sizeof(GdiPlusTable) / sizeof(void*);

}  // namespace tavlin
