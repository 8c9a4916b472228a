// The decoding of LoadFontEx's flags, apart from the fonts themselves so that
// a build of the graph over the bound exports can share it.
#include "graphics_internal.h"

namespace tavlin {

namespace {

// LoadFontEx flags.
constexpr int fontBold = 1, fontItalic = 2, fontUnderline = 4, fontStrikeout = 8;
constexpr int fontBoldHigh = 0x100, fontItalicHigh = 0x200;
constexpr int fontNormalWeight = 400, fontBoldWeight = 700;
constexpr int fontAntialiased = 0x10000, fontNotAntialiased = 0x20000, fontClearType = 0x40000,
              fontDefaultQuality = 0x80000;

}  // namespace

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

}  // namespace tavlin
