// Placeholders for the images family until it lands: the image size and a
// plain copy in place of recolouring.
#include "image_internal.h"

#include "tavlin.h"

namespace tavlin {

int getImageSize(HANDLE image, int* width, int* height)
{
    *width = *height = 0;
    ICONINFO icon{};
    if (GetIconInfo(static_cast<HICON>(image), &icon)) {
        BITMAP bitmap{};
        if (GetObjectW(icon.hbmColor ? icon.hbmColor : icon.hbmMask, sizeof bitmap, &bitmap)) {
            *width = bitmap.bmWidth;
            *height = bitmap.bmHeight;
        }
        if (icon.hbmColor)
            DeleteObject(icon.hbmColor);
        if (icon.hbmMask)
            DeleteObject(icon.hbmMask);
        return 1;
    }
    BITMAP bitmap{};
    if (GetObjectW(image, sizeof bitmap, &bitmap)) {
        *width = bitmap.bmWidth;
        *height = bitmap.bmHeight;
    }
    return 0;
}

}  // namespace tavlin

// A copy of the image of the same kind; the recolouring arguments are ignored.
extern "C" HANDLE TAVLIN_API ImgBlend(HANDLE image, float, float, float, int, float, int)
{
    int width = 0, height = 0;
    const bool icon = tavlin::getImageSize(image, &width, &height) == 1;
    if (width <= 0 || height <= 0)
        return nullptr;
    return icon ? CopyImage(image, IMAGE_ICON, 0, 0, 0) : CopyImage(image, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}
