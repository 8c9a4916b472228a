// GDI fonts by face, points and flags: LoadFontEx, FreeFontEx, GetFontSize,
// GetFontName, and the screen DPI they convert points with.
#include "graphics_internal.h"

#include <cmath>
#include <cwchar>

namespace tavlin {

namespace {

// The LOGFONT of a font handle; false for anything that is not a font.
bool readFont(HFONT font, LOGFONTW* logFont)
{
    *logFont = LOGFONTW{};
    return font && GetObjectType(font) == OBJ_FONT && GetObjectW(font, sizeof *logFont, logFont) != 0;
}

}  // namespace

int getScreenDpi(int horizontal)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return 0;
    const int dpi = GetDeviceCaps(dc, (horizontal & 0xFF) ? LOGPIXELSX : LOGPIXELSY);
    DeleteDC(dc);
    return dpi;
}

const wchar_t* getFontFaceName(HFONT font)
{
    LOGFONTW logFont;
    if (!readFont(font, &logFont))
        return returnText(std::wstring());
    return returnText(std::wstring(logFont.lfFaceName, wcsnlen(logFont.lfFaceName, LF_FACESIZE)));
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

HFONT TAVLIN_API LoadFontEx(const wchar_t* face, int points, int flags)
try {
    const int height = -MulDiv(points, getScreenDpi(0), 72);
    const FontStyle style = decodeFontFlags(flags);
    return CreateFontW(height, 0, 0, 0, style.weight, style.italic, style.underline, style.strikeout,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, style.quality, VARIABLE_PITCH,
                       face ? face : L"");
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API FreeFontEx(HFONT font) try { return DeleteObject(font) ? 1 : 0; } TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetFontSize(HFONT font)
try {
    LOGFONTW logFont;
    if (!readFont(font, &logFont))
        return 0;
    const int dpi = getScreenDpi(0);
    if (dpi <= 0)
        return 0;
    const double height = std::fabs(static_cast<double>(logFont.lfHeight));
    return static_cast<int>(std::nearbyint(height * 72.0 / dpi));
} TAVLIN_EXPORT_GUARD(0)

const wchar_t* TAVLIN_API GetFontName(HFONT font) try { return getFontFaceName(font); } TAVLIN_EXPORT_GUARD(L"")

}  // extern "C"
