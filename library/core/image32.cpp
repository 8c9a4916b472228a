// The library's 32-bit image: a top-down DIB section with straight alpha.
//
// Sections: making and moving, pixels and blending, boxes and blits, the
// per-pixel callback and filter, flood fill, copies and parts, resizing, GDI drawing.
#include "image_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace tavlin {

// ---- Making and moving --------------------------------------------------------

Image32::Image32(int width, int height, int bitsPerPixel)
{
    // A refused size or depth raises no error: the constructor just returns without a bitmap, and
    // callers such as copy() and part() find out through valid().
    if (width <= 0 || height <= 0 || width > maxImageSide || height > maxImageSide)
        return;
    if (bitsPerPixel != 32 && bitsPerPixel != 24)
        return;
    BITMAPINFO info = topDownBitmapInfo(width, height, bitsPerPixel);
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bitmap)
        return;
    bits = static_cast<uint8_t*>(memory);
    imageWidth = width;
    imageHeight = height;
    depth = bitsPerPixel;
    // DIB rows are padded to a multiple of 4 bytes. At 24 bits a width of 5 needs 15 bytes, and
    // (120 + 31) / 32 * 4 gives 16.
    rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
}

Image32::~Image32()
{
    // The bitmap must leave its DC first, because GDI does not delete a bitmap that is still
    // selected into one.
    endDrawing();
    if (bitmap)
        DeleteObject(bitmap);
}

// The assignment tests drawingDC and bitmap before it takes anything over, so both members must
// already hold null defaults here.
Image32::Image32(Image32&& other) noexcept { *this = std::move(other); }

Image32& Image32::operator=(Image32&& other) noexcept
{
    // Without this test a self-move would delete the bitmap it is about to keep.
    if (this != &other) {
        endDrawing();
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = std::exchange(other.bitmap, nullptr);
        bits = std::exchange(other.bits, nullptr);
        imageWidth = std::exchange(other.imageWidth, 0);
        imageHeight = std::exchange(other.imageHeight, 0);
        depth = std::exchange(other.depth, 0);
        rowBytes = std::exchange(other.rowBytes, 0);
        // The DC moves along with the bitmap selected into it, so a drawing session goes on under
        // the new owner and the emptied object has nothing left to end.
        drawingDC = std::exchange(other.drawingDC, nullptr);
        previousBitmap = std::exchange(other.previousBitmap, nullptr);
    }
    return *this;
}

// Passes ownership of the bitmap to the caller, who must delete it. The image is empty afterwards,
// so its destructor frees nothing.
HBITMAP Image32::release()
{
    endDrawing();
    GdiFlush();
    bits = nullptr;
    imageWidth = imageHeight = depth = rowBytes = 0;
    return std::exchange(bitmap, nullptr);
}

// ---- Pixels and blending --------------------------------------------------------

uint32_t Image32::pixel(int x, int y) const
{
    // Coordinates are not checked here or in setPixel; callers clip them first. A 24-bit pixel is
    // stored blue, green, red and reads as opaque: bytes 10 20 30 (hex) give 0xFF302010.
    if (depth == 32)
        return at(x, y);
    const uint8_t* p = row(y) + x * 3;
    return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

void Image32::setPixel(int x, int y, uint32_t argb)
{
    if (depth == 32) {
        at(x, y) = argb;
        return;
    }
    // The 24-bit form has no room for alpha, so the top byte of argb is dropped.
    uint8_t* p = row(y) + x * 3;
    p[0] = static_cast<uint8_t>(argb);
    p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb >> 16);
}

// Works on straight (not premultiplied) colours and returns a straight colour. WriteAll and
// AlphaOnly ignore how opaque `over` is; only SourceOver mixes.
uint32_t blendPixel(uint32_t under, uint32_t over, DrawMode mode)
{
    switch (mode) {
    case DrawMode::WriteAll:
        return over;
    // Keeps the colour below and takes the new alpha. On a 24-bit image this changes nothing,
    // since setPixel drops the alpha.
    case DrawMode::AlphaOnly:
        return (under & 0x00FFFFFF) | (over & 0xFF000000);
    case DrawMode::SourceOver:
        break;
    }
    const uint32_t alpha = over >> 24;
    if (alpha == 255)
        return over;
    // Also keeps outAlpha above zero for the division below, even when both pixels are fully
    // transparent.
    if (alpha == 0)
        return under;
    const uint32_t underAlpha = under >> 24;
    // The lower pixel counts only as far as the upper one lets it through. With both alphas 128
    // the weight is 128 * 127 / 255 = 63 and outAlpha is 191; channels 200 over 100 then give (200
    // * 128 + 100 * 63) / 191 = 167.
    const uint32_t underWeight = underAlpha * (255 - alpha) / 255;
    const uint32_t outAlpha = alpha + underWeight;
    uint32_t result = outAlpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t source = (over >> shift) & 0xFF;
        const uint32_t dest = (under >> shift) & 0xFF;
        const uint32_t value = (source * alpha + dest * underWeight) / outAlpha;
        result |= (value > 255 ? 255 : value) << shift;
    }
    return result;
}

namespace {

// The part of a box that lies inside an image; false when none does.
bool clipBox(int imageWidth, int imageHeight, int& x, int& y, int& width, int& height)
{
    // The sums are made in 64 bits so that a box near the end of the int range does not wrap. For
    // an image 100 wide, x = -10 with width 30 becomes x = 0 with width 20.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, imageWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, imageHeight);
    // The arguments are changed only on success; after false they still hold the caller's box.
    if (width <= 0 || height <= 0 || right <= left || bottom <= top)
        return false;
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    width = static_cast<int>(right - left);
    height = static_cast<int>(bottom - top);
    return true;
}

}  // namespace

// ---- Boxes and blits --------------------------------------------------------------

void Image32::fill(uint32_t argb, DrawMode mode) { fillBox(0, 0, imageWidth, imageHeight, argb, mode); }

void Image32::fillBox(int x, int y, int width, int height, uint32_t argb, DrawMode mode)
{
    if (!bits || !clipBox(imageWidth, imageHeight, x, y, width, height))
        return;
    // GDI may batch drawing calls. Flushing lets them reach the bitmap before its memory is read
    // and written directly.
    GdiFlush();
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            setPixel(column, row, blendPixel(pixel(column, row), argb, mode));
}

void Image32::drawImage(const Image32& source, int x, int y, DrawMode mode)
{
    drawImage(source, x, y, RECT{0, 0, source.width(), source.height()}, mode);
}

void Image32::drawImage(const Image32& source, int x, int y, const RECT& sourcePart, DrawMode mode)
{
    if (!bits || !source.bits)
        return;
    // Overlapping areas would read pixels this call has already written, so drawing an image onto
    // itself goes through a copy. If the copy cannot be made, nothing is drawn.
    if (&source == this) {
        Image32 snapshot = copy();
        if (snapshot.valid())
            drawImage(snapshot, x, y, sourcePart, mode);
        return;
    }
    // Clip the part to the source, then the placed part to this image.
    int sx = sourcePart.left, sy = sourcePart.top;
    int width = sourcePart.right - sourcePart.left, height = sourcePart.bottom - sourcePart.top;
    int64_t dx = x, dy = y;
    const int originalX = sx, originalY = sy;
    if (!clipBox(source.width(), source.height(), sx, sy, width, height))
        return;
    // Where clipping cut the left or top of the part, the target moves by the same amount. A part
    // starting at -5 and placed at x = 10 now starts at 0 and lands at 15.
    dx += sx - originalX;
    dy += sy - originalY;
    // The shifted position may lie outside the int range. Clamped, it is still far off the image,
    // so the next clipBox rejects it.
    int tx = static_cast<int>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX));
    int ty = static_cast<int>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX));
    const int placedX = tx, placedY = ty;
    if (!clipBox(imageWidth, imageHeight, tx, ty, width, height))
        return;
    // The same correction the other way round: a part placed at x = -4 loses its first four
    // columns, so reading starts four columns further into the source.
    sx += tx - placedX;
    sy += ty - placedY;
    GdiFlush();
    // Whole rows can be copied only when no blending is asked and both images use the same bytes
    // per pixel. Other cases go through pixel() and setPixel(), which convert between the depths.
    const bool straightCopy = mode == DrawMode::WriteAll && depth == source.depth;
    for (int row = 0; row < height; ++row) {
        if (straightCopy) {
            std::memcpy(this->row(ty + row) + tx * (depth / 8), source.row(sy + row) + sx * (depth / 8),
                        static_cast<size_t>(width) * static_cast<size_t>(depth / 8));
            continue;
        }
        for (int column = 0; column < width; ++column) {
            const uint32_t over = source.pixel(sx + column, sy + row);
            setPixel(tx + column, ty + row, blendPixel(pixel(tx + column, ty + row), over, mode));
        }
    }
}

// ---- The per-pixel callback -----------------------------------------------------

void Image32::forEachPixel(int x, int y, int width, int height, PixelCallback callback, void* context, DrawMode mode)
{
    // The box is clipped first, so the callback gets only coordinates inside the image, row by row
    // from the top. Its result is not stored as it is but blended over the current pixel by
    // `mode`.
    if (!bits || !callback || !clipBox(imageWidth, imageHeight, x, y, width, height))
        return;
    GdiFlush();
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const uint32_t current = pixel(column, row);
            setPixel(column, row, blendPixel(current, callback(column, row, current, context), mode));
        }
}

// Unlike forEachPixel, this stores the filter's result without blending, and the filter receives
// source coordinates. The image itself is refused as source, because written pixels could be read
// again as input.
void Image32::drawImageFiltered(const Image32& source, int x, int y, PixelFilter filter)
{
    if (!bits || !source.bits || !filter || &source == this)
        return;
    GdiFlush();
    for (int row = 0; row < source.height(); ++row) {
        // Added in 64 bits so that a large offset cannot wrap back into the image. The filter is
        // not called for pixels that fall outside.
        const int64_t targetRow = int64_t{y} + row;
        if (targetRow < 0 || targetRow >= imageHeight)
            continue;
        for (int column = 0; column < source.width(); ++column) {
            const int64_t targetColumn = int64_t{x} + column;
            if (targetColumn < 0 || targetColumn >= imageWidth)
                continue;
            const int tx = static_cast<int>(targetColumn), ty = static_cast<int>(targetRow);
            setPixel(tx, ty, filter(column, row, source.pixel(column, row), pixel(tx, ty)));
        }
    }
}

// ---- Flood fill -----------------------------------------------------------------

int Image32::floodFill(int x, int y, uint32_t argb)
{
    // Fills the connected area of the start pixel's colour and returns the number of pixels
    // painted, 0 for a start outside the image. An explicit stack of pixel indexes replaces
    // recursion, so a large area cannot exhaust the call stack.
    if (!bits || x < 0 || y < 0 || x >= imageWidth || y >= imageHeight)
        return 0;
    GdiFlush();
    // Alpha is masked out here and in visit, so pixels of equal colour but different opacity
    // belong to the same area.
    const uint32_t target = pixel(x, y) & 0x00FFFFFF;
    const size_t count = static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight);
    std::vector<uint8_t> seen;
    std::vector<uint32_t> pending;
    try {
        seen.assign(count, 0);
        pending.reserve(1024);
        pending.push_back(static_cast<uint32_t>(y) * static_cast<uint32_t>(imageWidth) + static_cast<uint32_t>(x));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    seen[pending.back()] = 1;
    int painted = 0;
    // Seen marks keep every pixel to one visit, whatever colour is painted.
    auto visit = [&](int column, int row) {
        const uint32_t index = static_cast<uint32_t>(row) * static_cast<uint32_t>(imageWidth) + static_cast<uint32_t>(column);
        if (seen[index] || (pixel(column, row) & 0x00FFFFFF) != target)
            return;
        // Marked when pushed, not when painted; otherwise several neighbours could push the same
        // pixel before its turn came.
        seen[index] = 1;
        pending.push_back(index);
    };
    try {
        while (!pending.empty()) {
            const uint32_t index = pending.back();
            pending.pop_back();
            // Undoes row * width + column: in an image 10 wide, index 23 is column 3 of row 2.
            const int column = static_cast<int>(index % static_cast<uint32_t>(imageWidth));
            const int row = static_cast<int>(index / static_cast<uint32_t>(imageWidth));
            setPixel(column, row, argb);
            ++painted;
            // Only the four direct neighbours are tried, so the fill does not pass through
            // diagonal gaps. The edge tests belong here because visit reads the pixel without
            // checking its coordinates.
            if (column > 0)
                visit(column - 1, row);
            if (column + 1 < imageWidth)
                visit(column + 1, row);
            if (row > 0)
                visit(column, row - 1);
            if (row + 1 < imageHeight)
                visit(column, row + 1);
        }
    } catch (const std::bad_alloc&) {
    }
    // When memory for the stack runs out the fill stops early, and this counts what was painted
    // until then.
    return painted;
}

// ---- Copies and parts ---------------------------------------------------------------

Image32 Image32::copy() const
{
    // Equal size and depth give equal rowBytes, so one memcpy can take all rows with their
    // padding. For an empty image the constructor refuses the zero size and the copy is empty too.
    Image32 result(imageWidth, imageHeight, depth);
    if (result.valid()) {
        GdiFlush();
        std::memcpy(result.bits, bits, static_cast<size_t>(rowBytes) * static_cast<size_t>(imageHeight));
    }
    return result;
}

// The box may reach beyond this image; the result keeps the asked size and only the overlapping
// pixels are copied. With x = -5, source column 0 lands in result column 5.
Image32 Image32::part(int x, int y, int width, int height) const
{
    // An empty image has depth 0; its part is then a 32-bit image with nothing drawn into it.
    Image32 result(width, height, depth ? depth : 32);
    if (result.valid() && bits)
        result.drawImage(*this, 0, 0, RECT{x, y, x + width, y + height}, DrawMode::WriteAll);
    return result;
}

// ---- Resizing -----------------------------------------------------------------------

namespace {

// The source pixels and weights that make up one output pixel along one axis.
struct Taps {
    std::vector<int> first;      // first source index of each output index
    std::vector<int> count;      // how many source indexes follow
    std::vector<float> weights;  // count weights per output index, back to back
    // Counts differ from one output index to the next, so the start of a run cannot be computed
    // from the index alone.
    std::vector<size_t> offset;  // where each output index's weights start
};

// The weights of each output index add up to 1 apart from rounding, so an area of one colour keeps
// that colour. Both lengths must be above zero.
Taps makeTaps(int sourceLength, int targetLength)
{
    Taps taps;
    taps.first.resize(static_cast<size_t>(targetLength));
    taps.count.resize(static_cast<size_t>(targetLength));
    taps.offset.resize(static_cast<size_t>(targetLength));
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        taps.offset[static_cast<size_t>(i)] = taps.weights.size();
        if (targetLength > sourceLength) {
            // Growing: bilinear between the two nearest source centres.
            const double position = std::clamp((i + 0.5) * scale - 0.5, 0.0, sourceLength - 1.0);
            // Going from 2 to 4 pixels, index 1 lies at (1 + 0.5) * 0.5 - 0.5 = 0.25 and takes
            // 0.75 of pixel 0 and 0.25 of pixel 1. Index 3 is clamped to 1.0, where low equals
            // high and a single weight of 1 remains.
            const int low = static_cast<int>(std::floor(position));
            const int high = std::min(low + 1, sourceLength - 1);
            const float fraction = static_cast<float>(position - low);
            taps.first[static_cast<size_t>(i)] = low;
            taps.count[static_cast<size_t>(i)] = high - low + 1;
            taps.weights.push_back(high == low ? 1.0f : 1.0f - fraction);
            if (high != low)
                taps.weights.push_back(fraction);
        } else {
            // Shrinking (or equal): the average over the covered source area.
            const double start = i * scale, end = (i + 1) * scale;
            // Going from 5 to 2 pixels, index 0 covers 0 to 2.5 and takes pixels 0, 1 and 2 with
            // weights 0.4, 0.4 and 0.2. Index 1 covers 2.5 to 5, so pixel 2 is shared between
            // them.
            const int low = static_cast<int>(std::floor(start));
            // The upper limit keeps a rounding error in `end` from adding an index past the last
            // source pixel.
            const int high = std::min(static_cast<int>(std::ceil(end)) - 1, sourceLength - 1);
            taps.first[static_cast<size_t>(i)] = low;
            taps.count[static_cast<size_t>(i)] = high - low + 1;
            for (int j = low; j <= high; ++j) {
                const double covered = std::min(end, j + 1.0) - std::max(start, static_cast<double>(j));
                taps.weights.push_back(static_cast<float>(covered / scale));
            }
        }
    }
    return taps;
}

}  // namespace

// Resizes in two passes, first along the rows and then down the columns, with taps computed once
// per axis. Every failure returns an empty image, so callers must test the result.
Image32 Image32::resized(int width, int height) const
{
    if (!bits || width <= 0 || height <= 0 || width > maxImageSide || height > maxImageSide)
        return {};
    // The horizontal pass keeps every source row at the target width: a long
    // thin image asked wide would need gigabytes, so such a resize fails.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(imageHeight) > maxResizeIntermediatePixels)
        return {};
    Image32 result(width, height, depth);
    if (!result.valid())
        return {};
    GdiFlush();
    try {
        const Taps across = makeTaps(imageWidth, width);
        const Taps down = makeTaps(imageHeight, height);
        // Premultiplied source, then a horizontal pass into source rows × target columns.
        std::vector<float> wide(static_cast<size_t>(width) * static_cast<size_t>(imageHeight) * 4);
        std::vector<float> line(static_cast<size_t>(imageWidth) * 4);
        for (int y = 0; y < imageHeight; ++y) {
            for (int x = 0; x < imageWidth; ++x) {
                const uint32_t value = pixel(x, y);
                // Colours are weighted by their alpha so that the hidden colour of transparent
                // pixels does not bleed in. Averaging opaque red with fully transparent green then
                // gives red 255 at alpha 128, with no green.
                const float alpha = static_cast<float>(value >> 24);
                float* p = &line[static_cast<size_t>(x) * 4];
                p[0] = static_cast<float>(value & 0xFF) * alpha / 255.0f;
                p[1] = static_cast<float>((value >> 8) & 0xFF) * alpha / 255.0f;
                p[2] = static_cast<float>((value >> 16) & 0xFF) * alpha / 255.0f;
                p[3] = alpha;
            }
            for (int x = 0; x < width; ++x) {
                float sum[4] = {};
                const size_t base = across.offset[static_cast<size_t>(x)];
                for (int k = 0; k < across.count[static_cast<size_t>(x)]; ++k) {
                    const float weight = across.weights[base + static_cast<size_t>(k)];
                    const float* p = &line[static_cast<size_t>(across.first[static_cast<size_t>(x)] + k) * 4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c] * weight;
                }
                std::copy(sum, sum + 4, &wide[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]);
            }
        }
        // The second pass combines rows of `wide`, which already have the target width, so x is
        // the same in input and output.
        for (int y = 0; y < height; ++y) {
            const size_t base = down.offset[static_cast<size_t>(y)];
            for (int x = 0; x < width; ++x) {
                float sum[4] = {};
                for (int k = 0; k < down.count[static_cast<size_t>(y)]; ++k) {
                    const float weight = down.weights[base + static_cast<size_t>(k)];
                    const size_t sourceRow = static_cast<size_t>(down.first[static_cast<size_t>(y)] + k);
                    const float* p = &wide[(sourceRow * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c] * weight;
                }
                // The sums are floats; the clamp keeps rounding errors from leaving the byte
                // range.
                const int alpha = std::clamp(static_cast<int>(std::lround(sum[3])), 0, 255);
                uint32_t value = static_cast<uint32_t>(alpha) << 24;
                if (alpha > 0)
                    for (int c = 0; c < 3; ++c) {
                        // Divides the alpha back out, using the unrounded sum for accuracy. The
                        // alpha test above prevents a division by zero and leaves fully
                        // transparent pixels as 0.
                        const int channel = static_cast<int>(std::lround(sum[c] * 255.0f / sum[3]));
                        value |= static_cast<uint32_t>(std::clamp(channel, 0, 255)) << (c * 8);
                    }
                result.setPixel(x, y, value);
            }
        }
    } catch (const std::exception&) {
        // The float buffers can be large; a failed allocation ends as an empty image instead of an
        // exception.
        return {};
    }
    return result;
}

// ---- GDI drawing --------------------------------------------------------------------

HDC Image32::beginDrawing()
{
    // A second call returns the DC already open, and an empty image returns null. The image keeps
    // ownership of the DC, so callers finish with endDrawing() and do not delete it.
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
    // The order matters: pending drawing is flushed, the old bitmap is selected back so that ours
    // is free again, and only then is the DC deleted. Clearing both members makes a repeated call
    // do nothing.
    GdiFlush();
    SelectObject(drawingDC, previousBitmap);
    DeleteDC(drawingDC);
    drawingDC = nullptr;
    previousBitmap = nullptr;
}

}  // namespace tavlin
