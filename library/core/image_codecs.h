// The PNG and JPEG decoders: plain C++ over libpng and libjpeg-turbo, with no
// Windows types, so they build and can be fuzzed on any platform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlin::codec {

// Limits for untrusted files.
constexpr int maxSide = 16384;
constexpr int maxProgressiveScans = 500;

// True when both sides lie in 1..maxSide and width × height × 4 fits a size_t.
bool imageSizeAllowed(int64_t width, int64_t height);

enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Ico };
ImageFormat detectFormat(const uint8_t* data, size_t size);

// Where decoded pixels go: a block of width × height values 0xAARRGGBB (bytes
// blue, green, red, alpha), rows top to bottom. Null refuses the image.
class PixelTarget {
public:
    virtual uint32_t* allocate(int width, int height) = 0;

protected:
    ~PixelTarget() = default;
};

// PNG: palette and low-depth grey expanded, tRNS to alpha, 16-bit samples
// scaled to 8, grey to RGB, opaque alpha added where none; interlace passes
// combined; no gamma, bKGD ignored; read up to IEND. False on any error.
bool decodePng(const uint8_t* data, size_t size, PixelTarget& target);

// JPEG: baseline, progressive (at most maxProgressiveScans scans) or
// arithmetic, to BGRA with the accurate integer IDCT. A file that ends early
// counts as an error; other warnings are ignored. False on any error.
bool decodeJpeg(const uint8_t* data, size_t size, PixelTarget& target);

}  // namespace tavlin::codec
