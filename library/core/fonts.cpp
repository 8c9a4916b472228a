// GDI fonts by face, points and flags: LoadFontEx, FreeFontEx, GetFontSize,
// GetFontName, and the screen DPI they convert points with.
#include "graphics_internal.h"

#include <cmath>
#include <cwchar>

namespace tavlin {

namespace {

// LoadFontEx flags.
constexpr int fontBold = 1, fontItalic = 2, fontUnderline = 4, fontStrikeout = 8;
constexpr int fontBoldHigh = 0x100, fontItalicHigh = 0x200;
constexpr int fontNormalWeight = 400, fontBoldWeight = 700;
constexpr int fontAntialiased = 0x10000, fontNotAntialiased = 0x20000, fontClearType = 0x40000,
              fontDefaultQuality = 0x80000;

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

FontStyle decodeFontFlags(int flags)
{
    FontStyle style;
    int quality = DEFAULT_QUALITY;
    if (flags & fontAntialiased) {
        quality = ANTIALIASED_QUALITY;
        flags &= ~fontAntialiased;
    } else if (flags & fontNotAntialiased) {
        quality = NONANTIALIASED_QUALITY;
        flags &= ~fontNotAntialiased;
    } else if (flags & fontClearType) {
        quality = CLEARTYPE_QUALITY;
        flags &= ~fontClearType;
    } else {
        flags &= ~fontDefaultQuality;
    }
    // 700 to 708 keep only the low bits that are not part of 700 itself.
    if (flags >= fontBoldWeight && flags <= fontBoldWeight + 8) {
        style.weight = FW_BOLD;
        flags &= ~fontBoldWeight;
    }
    if (flags & fontBold) {
        style.weight = FW_BOLD;
        flags &= ~fontBold;
    }
    if (flags & fontItalic) {
        style.italic = TRUE;
        flags &= ~fontItalic;
    }
    if (flags & fontUnderline) {
        style.underline = TRUE;
        flags &= ~fontUnderline;
    }
    if (flags & fontStrikeout) {
        style.strikeout = TRUE;
        flags &= ~fontStrikeout;
    }
    if (flags == fontNormalWeight)
        flags = 0;
    if (flags & fontBoldHigh)
        style.weight = FW_BOLD;
    if (flags & fontItalicHigh)
        style.italic = TRUE;
    style.quality = static_cast<DWORD>(quality);
    style.remaining = flags;
    return style;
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
