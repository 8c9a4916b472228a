// The PNG and JPEG decoders. Both libraries report errors through handlers
// that jump back to the decoder silently: no message, no process exit.
//
// Sections: limits and signatures, PNG, JPEG.
#include <png.h>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "image_codecs.h"

namespace tavlin::codec {

// ---- Limits and signatures --------------------------------------------------------

bool imageSizeAllowed(int64_t width, int64_t height)
{
    // Sides are checked before they are multiplied, so negative values never reach the unsigned
    // casts.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return false;
    // Four bytes per pixel must fit in size_t. This matters where size_t has 32 bits: 40000 x
    // 30000 pixels would need 4.8 billion bytes and is refused.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    return bytes <= static_cast<uint64_t>(SIZE_MAX);
}

// Looks only at the leading bytes, so a match does not mean the rest can be decoded. Each size
// test comes before the bytes it covers are read.
ImageFormat detectFormat(const uint8_t* data, size_t size)
{
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data)
        return ImageFormat::Unknown;
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0)
        return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFormat::Bmp;
    if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0)
        return ImageFormat::Ico;
    return ImageFormat::Unknown;
}

// ---- PNG ------------------------------------------------------------------------------

namespace {

// Borrows the caller's bytes and must not outlive them. `offset` never exceeds `size`, which
// pngRead relies on when it subtracts.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// libpng requires that an error handler does not return; the jump lands at the setjmp in readPng.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with the bytes left instead of adding to offset, so a huge length cannot wrap.
    // png_error does not return, so the copy below is skipped.
    if (length > source->size - source->offset)
        png_error(png, "read past the end");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// Holds no C++ objects, so the error jump back into it skips no destructor.
bool readPng(png_structp png, png_infop info, PngSource* source, PixelTarget* target)
{
    // Must come before the other libpng calls here, since any of them may report an error by
    // jumping back to this point.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, pngRead);
    // Makes libpng itself refuse larger images while it reads the header, before any pixels are
    // allocated.
    png_set_user_limits(png, maxSide, maxSide);
    png_read_info(png, info);
    // These settings bring every PNG colour type to 8-bit blue, green, red, alpha: palettes and
    // low bit depths are expanded, 16 bits reduced, grey widened, and a missing alpha filled with
    // 0xFF.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must be asked before png_read_update_info. It returns 1 for a plain image and 7 for an
    // interlaced one.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The updated row size shows whether the conversions really give 4 bytes per pixel: a width of
    // 100 must report 400. The row addresses below depend on it.
    if (!imageSizeAllowed(width, height) || png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;
    uint32_t* pixels = target->allocate(static_cast<int>(width), static_cast<int>(height));
    if (!pixels)
        return false;
    // Each pass of an interlaced image fills in more pixels of the same rows, so all passes must
    // write to the same buffer.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * width), nullptr);
    // Reads on to the end chunk, so a file cut off after its pixel data still counts as failed.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, PixelTarget& target)
{
    if (detectFormat(data, size) != ImageFormat::Png)
        return false;
    PngSource source{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    const bool decoded = info && readPng(png, info, &source, &target);
    // Reached after success and failure alike, because readPng catches the jump and returns
    // normally.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return decoded;
}

// ---- JPEG -----------------------------------------------------------------------------

namespace {

// `manager` must stay the first member: libjpeg holds a pointer to it, and jpegFail casts that
// pointer back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jpegFail(j_common_ptr common) { longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1); }

void jpegSilent(j_common_ptr) {}

// Level -1 is a warning about corrupt data; a file that ends early is refused,
// other warnings (such as stray bytes before a marker) are not.
void jpegMessage(j_common_ptr common, int level)
{
    if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF)
        jpegFail(common);
}

void jpegProgress(j_common_ptr common)
{
    // Many scans can make a small progressive file very slow to decode, so it is given up beyond
    // the limit. The cast is valid only for a decompressor, hence the test before it.
    if (common->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > maxProgressiveScans)
        jpegFail(common);
}

// Holds no C++ objects, so the error jump back into it skips no destructor.
bool readJpeg(jpeg_decompress_struct* decoder, JpegErrors* errors, const uint8_t* data, size_t size,
              PixelTarget* target)
{
    // Replaces the jump point set in decodeJpeg, so that errors from here on return to that
    // function and it still destroys the decoder.
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(decoder, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(decoder, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!imageSizeAllowed(decoder->image_width, decoder->image_height))
        return false;
    // jpeg_read_header sets default output settings, so these must come after it and before
    // jpeg_start_decompress. This colour space is a libjpeg-turbo extension that writes four bytes
    // per pixel with an opaque alpha.
    decoder->out_color_space = JCS_EXT_BGRA;
    decoder->dct_method = JDCT_ISLOW;
    jpeg_start_decompress(decoder);
    if (decoder->output_components != 4 || decoder->output_width != decoder->image_width ||
        decoder->output_height != decoder->image_height)
        return false;
    const JDIMENSION width = decoder->output_width;
    uint32_t* pixels = target->allocate(static_cast<int>(width), static_cast<int>(decoder->output_height));
    if (!pixels)
        return false;
    // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter of its
    // own.
    while (decoder->output_scanline < decoder->output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + static_cast<size_t>(decoder->output_scanline) * width);
        jpeg_read_scanlines(decoder, &row, 1);
    }
    jpeg_finish_decompress(decoder);
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, PixelTarget& target)
{
    // jpeg_mem_src takes an unsigned long, which has 32 bits on Windows; a larger size would be
    // cut off, so it is refused.
    if (detectFormat(data, size) != ImageFormat::Jpeg || static_cast<unsigned long>(size) != size)
        return false;
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    std::memset(&decoder, 0, sizeof decoder);
    // The error manager must be in place before the decoder is created, since creation can already
    // fail. jpeg_std_error fills in all handlers, so the replacements come after it.
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.output_message = jpegSilent;
    errors.manager.emit_message = jpegMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegProgress;
    if (setjmp(errors.jump))
        return false;  // only jpeg_create_decompress can jump here
    jpeg_create_decompress(&decoder);
    // Set only now because jpeg_create_decompress clears the struct apart from a few fields such
    // as err.
    decoder.progress = &progress;
    const bool decoded = readJpeg(&decoder, &errors, data, size, &target);
    jpeg_destroy_decompress(&decoder);
    return decoded;
}

}  // namespace tavlin::codec
