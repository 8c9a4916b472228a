// PENDING-IMAGES: stand-ins until the image module lands; removed then.
#include "pending_images.h"

namespace tavlin {
// Whatever the input, the result is a default-constructed image, and no data or file is read.
Image32 decodeImage(const uint8_t*, size_t) { return Image32(); }
Image32 decodeImageFile(const std::wstring&) { return Image32(); }
HICON makeDisabledImage(HANDLE, int) { return nullptr; }
}
extern "C" {
INT_PTR TAVLIN_API CreateGradient(int, int, int) { return 0; }
int TAVLIN_API SetGradientColour(INT_PTR, float, int) { return 0; }
HFONT TAVLIN_API LoadFontEx(const wchar_t* face, int points, int flags)
{
    LOGFONTW f{};
    // A negative height asks for the character height; 9 points give -12 at the fixed 96 dpi.
    f.lfHeight = -MulDiv(points, 96, 72);
    f.lfWeight = (flags & 1) ? FW_BOLD : FW_DONTCARE;
    lstrcpynW(f.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&f);
}
}
