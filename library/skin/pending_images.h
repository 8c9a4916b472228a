// PENDING-IMAGES: declarations the image module brings; removed when it lands.
#pragma once
#include "core/image_internal.h"
#include "tavlin.h"
#include <string>

#define GRADIENT_HORIZONTAL 0
#define GRADIENT_VERTICAL   1
#define GRADIENT_RECTANGLE  2
#define GRADIENT_ELLIPSE    3
// Each style is a bit of its own, so styles combine with "|": bold and underline together are 5.
#define FONT_BOLD          1
#define FONT_ITALIC        2
#define FONT_UNDERLINE     4
#define FONT_STRIKEOUT     8
extern "C" {
// A gradient is held as an INT_PTR. Skins keep it as a void pointer, which releaseGradientData
// casts back before freeing.
INT_PTR TAVLIN_API CreateGradient(int type, int colour0, int colour1);
int TAVLIN_API SetGradientColour(INT_PTR gradient, float position, int colour);
HFONT TAVLIN_API LoadFontEx(const wchar_t *face, int points, int flags);
}
namespace tavlin {
Image32 decodeImage(const uint8_t* data, size_t size);
Image32 decodeImageFile(const std::wstring& path);
HICON makeDisabledImage(HANDLE image, int style);
}
