// The library's 32-bit image: a top-down DIB section with straight alpha.
#include "image_internal.h"

#include <utility>

namespace tavlin {

Image32::Image32(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bitmap)
        return;
    bits = static_cast<uint32_t*>(memory);
    imageWidth = width;
    imageHeight = height;
}

Image32::~Image32()
{
    endDrawing();
    if (bitmap)
        DeleteObject(bitmap);
}

Image32::Image32(Image32&& other) noexcept { *this = std::move(other); }

Image32& Image32::operator=(Image32&& other) noexcept
{
    if (this != &other) {
        endDrawing();
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = std::exchange(other.bitmap, nullptr);
        bits = std::exchange(other.bits, nullptr);
        imageWidth = std::exchange(other.imageWidth, 0);
        imageHeight = std::exchange(other.imageHeight, 0);
        drawingDC = std::exchange(other.drawingDC, nullptr);
        previousBitmap = std::exchange(other.previousBitmap, nullptr);
    }
    return *this;
}

HBITMAP Image32::release()
{
    endDrawing();
    bits = nullptr;
    imageWidth = imageHeight = 0;
    return std::exchange(bitmap, nullptr);
}

void Image32::fill(uint32_t argb, DrawMode mode)
{
    if (!bits)
        return;
    GdiFlush();
    const size_t count = static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight);
    switch (mode) {
    case DrawMode::WriteAll:
        for (size_t i = 0; i < count; ++i)
            bits[i] = argb;
        break;
    case DrawMode::AlphaOnly:
        for (size_t i = 0; i < count; ++i)
            bits[i] = (bits[i] & 0x00FFFFFF) | (argb & 0xFF000000);
        break;
    case DrawMode::SourceOver: {
        const uint32_t alpha = argb >> 24;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t under = bits[i];
            const uint32_t underAlpha = under >> 24;
            const uint32_t outAlpha = alpha + underAlpha * (255 - alpha) / 255;
            if (outAlpha == 0) {
                bits[i] = 0;
                continue;
            }
            uint32_t result = outAlpha << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t source = (argb >> shift) & 0xFF;
                const uint32_t dest = (under >> shift) & 0xFF;
                const uint32_t value = (source * alpha + dest * underAlpha * (255 - alpha) / 255) / outAlpha;
                result |= (value > 255 ? 255 : value) << shift;
            }
            bits[i] = result;
        }
        break;
    }
    }
}

HDC Image32::beginDrawing()
{
    if (drawingDC || !bitmap)
        return drawingDC;
    drawingDC = CreateCompatibleDC(nullptr);
    if (drawingDC)
        previousBitmap = SelectObject(drawingDC, bitmap);
    return drawingDC;
}

void Image32::endDrawing()
{
    if (!drawingDC)
        return;
    GdiFlush();
    SelectObject(drawingDC, previousBitmap);
    DeleteDC(drawingDC);
    drawingDC = nullptr;
    previousBitmap = nullptr;
}

}  // namespace tavlin
