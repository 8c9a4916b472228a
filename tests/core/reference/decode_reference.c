/*
 * Host-side reference decoder for the decoder tests: decodes one PNG or JPEG
 * file with the system's libpng and libjpeg, using the settings the library
 * uses, and writes its pixels as rows of blue, green, red, alpha bytes.
 *
 *   decode_reference <input> <output>
 *
 * Prints "ok <width> <height>" or "rejected".
 */
#include <png.h>

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

/* Turns one PNG or JPEG file into a raw pixel file for comparison. main loads the input into a
   static buffer, picks a decoder by the first bytes and writes what it left in pixels, width and
   height. Both decoders read from memory and give up in the same way: an error callback jumps back
   to a setjmp, which cleans up and returns 0. The static state is not reset, so one run handles
   one file. */
#define MAX_SIDE 16384
#define MAX_SCANS 500

static unsigned char *data;
static size_t size, offset;
static unsigned char *pixels;
static unsigned width, height;

/* Returns 1 with data and size filled in. An empty file and a failed ftell (−1) both count as
   failure. */
static int read_file(const char *path)
{
    FILE *file = fopen(path, "rb");
    long length;
    if (!file)
        return 0;
    fseek(file, 0, SEEK_END);
    length = ftell(file);
    fseek(file, 0, SEEK_SET);
    if (length <= 0) {
        fclose(file);
        return 0;
    }
    size = (size_t)length;
    data = malloc(size);
    if (!data || fread(data, 1, size, file) != size) {
        fclose(file);
        return 0;
    }
    fclose(file);
    return 1;
}

/* ---- PNG ---- */

static void png_fail(png_structp png, png_const_charp message)
{
    (void)message;
    png_longjmp(png, 1);
}

static void png_quiet(png_structp png, png_const_charp message)
{
    (void)png;
    (void)message;
}

static void png_source(png_structp png, png_bytep out, size_t length)
{
    /* offset never passes size, so this subtraction cannot wrap, whereas offset + length could.
       png_error does not return, so a short file never reaches the memcpy. */
    if (length > size - offset)
        png_error(png, "short");
    memcpy(out, data + offset, length);
    offset += length;
}

static int decode_png(void)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, png_fail, png_quiet);
    png_infop info = png_create_info_struct(png);
    png_bytep *rows = NULL;
    unsigned y;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        free(rows);
        return 0;
    }
    png_set_read_fn(png, NULL, png_source);
    png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
    png_read_info(png, info);
    /* These steps bring the PNG kinds to 8-bit blue, green, red, alpha: palettes, small greys and
       tRNS are expanded, 16-bit samples scaled, grey tripled. The filler 0xFF is added only where
       no alpha exists. They must come before png_read_update_info, which works out the new row
       size. */
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * 4)
        png_error(png, "layout");
    pixels = calloc((size_t)width * height, 4);
    rows = malloc(sizeof *rows * height);
    if (!pixels || !rows)
        png_error(png, "memory");
    for (y = 0; y < height; ++y)
        rows[y] = pixels + (size_t)y * width * 4;
    png_read_image(png, rows);
    /* Reads on to the end chunk, so a file cut off after its image data is rejected too. */
    png_read_end(png, NULL);
    png_destroy_read_struct(&png, &info, NULL);
    free(rows);
    return 1;
}

/* ---- JPEG ---- */

struct jpeg_failure {
    /* Must stay first: jpeg_fail casts the manager's address back to the whole struct to reach
       jump. */
    struct jpeg_error_mgr manager;
    jmp_buf jump;
};

static void jpeg_fail(j_common_ptr common) { longjmp(((struct jpeg_failure *)common->err)->jump, 1); }

static void jpeg_quiet(j_common_ptr common) { (void)common; }

/* Negative levels are warnings, and all but one pass. At a premature end libjpeg warns and carries
   on with an invented end marker, so without this a cut-off JPEG would decode with made-up pixels. */
static void jpeg_message(j_common_ptr common, int level)
{
    if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF)
        jpeg_fail(common);
}

/* Gives up at scan 501, since a small progressive file can hold a great many scans that each cost
   decoding time. */
static void jpeg_progress(j_common_ptr common)
{
    if (common->is_decompressor && ((j_decompress_ptr)common)->input_scan_number > MAX_SCANS)
        jpeg_fail(common);
}

static int decode_jpeg(void)
{
    struct jpeg_decompress_struct decoder;
    struct jpeg_failure failure;
    struct jpeg_progress_mgr progress;
    memset(&decoder, 0, sizeof decoder);
    memset(&progress, 0, sizeof progress);
    decoder.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_fail;
    failure.manager.output_message = jpeg_quiet;
    failure.manager.emit_message = jpeg_message;
    progress.progress_monitor = jpeg_progress;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&decoder);
        return 0;
    }
    jpeg_create_decompress(&decoder);
    /* Set after creation, because jpeg_create_decompress clears the structure apart from err and
       client_data. */
    decoder.progress = &progress;
    jpeg_mem_src(&decoder, data, (unsigned long)size);
    if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK || decoder.image_width > MAX_SIDE ||
        decoder.image_height > MAX_SIDE)
        jpeg_fail((j_common_ptr)&decoder);
    /* Set after jpeg_read_header, which fills in its own defaults. The alpha byte comes out as
       255. */
    decoder.out_color_space = JCS_EXT_BGRA;
    decoder.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&decoder);
    width = decoder.output_width;
    height = decoder.output_height;
    if (decoder.output_components != 4)
        jpeg_fail((j_common_ptr)&decoder);
    pixels = calloc((size_t)width * height, 4);
    if (!pixels)
        jpeg_fail((j_common_ptr)&decoder);
    while (decoder.output_scanline < height) {
        JSAMPROW row = pixels + (size_t)decoder.output_scanline * width * 4;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return 1;
}

int main(int argc, char **argv)
{
    static const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    int decoded = 0;
    FILE *out;
    if (argc != 3) {
        fprintf(stderr, "usage: decode_reference <input> <output>\n");
        return 2;
    }
    if (read_file(argv[1])) {
        if (size >= 8 && memcmp(data, png_signature, 8) == 0)
            decoded = decode_png();
        else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
            decoded = decode_jpeg();
    }
    /* A refused or unreadable input is a normal answer with exit code 0, and the output is not
       opened. Code 1 means the output could not be written, 2 wrong usage. */
    if (!decoded) {
        printf("rejected 0 0\n");
        return 0;
    }
    out = fopen(argv[2], "wb");
    /* fclose is checked as well, since buffered bytes may only fail to reach the disk there. */
    if (!out || fwrite(pixels, 4, (size_t)width * height, out) != (size_t)width * height || fclose(out) != 0) {
        fprintf(stderr, "decode_reference: cannot write %s\n", argv[2]);
        return 1;
    }
    printf("ok %u %u\n", width, height);
    return 0;
}
