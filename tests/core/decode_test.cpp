// The decoders against files no one here wrote (the test images of the
// libpng and libjpeg-turbo source packages, decoded on the host for
// reference), and against hand-made headers that lie about their contents.
#include <gtest/gtest.h>

#include "core/image_internal.h"
#include "image_test_support.h"
#include "tavlin.h"

#include <jpeglib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Feeds image files to decodeImage as raw bytes, and the reference images to LoadImg as well, then
// checks the 0xAARRGGBB pixels or the refusal. Expectations come from a manifest of reference
// files, from pairs of images that must decode alike, and from BMP, ICO, JPEG and PNG bytes built
// or altered in memory. The byte writers build on one another: put16 serves put32, infoHeader
// serves the BMP files and the DIB icon entries, and icoFile packs those entries. Most refusal
// cases take a file that decodes and change one field or cut its end.
struct Reference {
    std::string kind;
    bool accepted = false;
    int width = 0, height = 0;
    std::wstring input;
    std::wstring pixelsFile;
    std::string name;  // for messages
};

// The slash stays in the result, so a file name can be appended directly: "a/b.png" gives "a/".
// Without a slash, npos + 1 wraps to 0 and the result is empty.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Each line holds six tab-separated fields in fixed order: kind, status, width, height, input,
// pixels. A manifest that cannot be opened gives an empty list and no error; both callers catch
// that by the counts they check.
std::vector<Reference> readManifest()
{
    std::vector<Reference> references;
    std::ifstream manifest(TAVLIN_DECODER_MANIFEST);
    const std::string folder = folderOf(TAVLIN_DECODER_MANIFEST);
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        Reference reference;
        std::string status, width, height, input, pixels;
        std::getline(fields, reference.kind, '\t');
        std::getline(fields, status, '\t');
        std::getline(fields, width, '\t');
        std::getline(fields, height, '\t');
        std::getline(fields, input, '\t');
        std::getline(fields, pixels, '\t');
        reference.accepted = status == "ok";
        // std::stoi throws on an empty or non-numeric field, so the line of a refused image needs
        // numbers too, and a blank line ends the test with an exception.
        reference.width = std::stoi(width);
        reference.height = std::stoi(height);
        reference.name = input;
        // An input that starts with a slash is used as it stands, any other is relative to the
        // manifest's folder. The pixel file is relative to that folder in both cases.
        reference.input = winePath(input[0] == '/' ? input : folder + input);
        reference.pixelsFile = winePath(folder + pixels);
        references.push_back(reference);
    }
    return references;
}

// Empty when equal, else where they first differ.
std::string compare(const std::vector<uint32_t>& actual, const std::vector<uint8_t>& expected)
{
    // Checked first because the loop indexes the reference bytes by pixel, four to each: 2 × 2
    // pixels need 16 bytes.
    if (actual.size() * 4 != expected.size())
        return "size " + std::to_string(actual.size() * 4) + " bytes, reference " + std::to_string(expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        uint32_t want;
        // Copied, not cast, so the byte vector needs no 32-bit alignment. On a little-endian host
        // the file's bytes B, G, R, A read as 0xAARRGGBB.
        std::memcpy(&want, &expected[i * 4], 4);
        if (actual[i] != want) {
            std::ostringstream text;
            text << "pixel " << i << ": 0x" << std::hex << actual[i] << ", reference 0x" << want;
            return text.str();
        }
    }
    return {};
}

std::vector<uint32_t> pixelsOf(const Image32& image)
{
    // Reads width × height pixels as one block, so rows must follow each other without gaps. The
    // top row comes first.
    return std::vector<uint32_t>(image.pixels(), image.pixels() + image.width() * image.height());
}

Image32 decodeBytes(const std::vector<uint8_t>& bytes) { return decodeImage(bytes.data(), bytes.size()); }

void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Low byte first, as BMP and ICO store numbers; bits above 16 are dropped. Both bytes must
    // already exist, since nothing here grows the vector.
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // 0x00102030 is stored as 30 20 10 00, which is blue, green, red and a spare or alpha byte
    // when the value is a colour.
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

void append32(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    put32(bytes, bytes.size() - 4, value);
}

// A BITMAPINFOHEADER.
std::vector<uint8_t> infoHeader(int width, int height, int bitCount, uint32_t compression = BI_RGB,
                                uint32_t coloursUsed = 0)
{
    std::vector<uint8_t> header(40, 0);
    put32(header, 0, 40);
    // A negative size is stored in two's complement: height -2 becomes 0xFFFFFFFE, which marks a
    // top-down bitmap. In a BMP file these fields lie 14 bytes further on, so width is at 18 and
    // height at 22.
    put32(header, 4, static_cast<uint32_t>(width));
    put32(header, 8, static_cast<uint32_t>(height));
    put16(header, 12, 1);
    put16(header, 14, static_cast<uint32_t>(bitCount));
    put32(header, 16, compression);
    put32(header, 32, coloursUsed);
    return header;
}

std::vector<uint8_t> bmpFile(const std::vector<uint8_t>& header, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    file.insert(file.end(), header.begin(), header.end());
    for (uint32_t colour : palette)
        append32(file, colour);
    // Has to come after the palette and before the pixels, because the size at this moment is
    // where the pixels start: 14 + 40 + 2 × 4 = 62 for a two-colour palette. The total size at
    // offset 2 can only be filled in once the pixels are there.
    put32(file, 10, static_cast<uint32_t>(file.size()));
    file.insert(file.end(), pixels.begin(), pixels.end());
    put32(file, 2, static_cast<uint32_t>(file.size()));
    return file;
}

// 2 × 2, 24 bits, bottom-up: blue, white under red, green.
std::vector<uint8_t> smallBmp()
{
    // Two pixels take 6 bytes, so each row carries 2 bytes of padding to reach 8. With 16 bytes of
    // pixels after 54 of headers, the file is 70 bytes long.
    const std::vector<uint8_t> rows = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    return bmpFile(infoHeader(2, 2, 24), {}, rows);
}

struct IcoEntry {
    int width, height, bitCount;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> icoFile(const std::vector<IcoEntry>& entries)
{
    std::vector<uint8_t> file(6, 0);
    put16(file, 2, 1);
    put16(file, 4, static_cast<uint32_t>(entries.size()));
    // The data starts behind the whole directory, so the first offset depends on the number of
    // entries: 22 for one, 38 for two. The second loop must append the data in the same order for
    // the offsets to hold.
    size_t offset = 6 + 16 * entries.size();
    for (const IcoEntry& entry : entries) {
        std::vector<uint8_t> directory(16, 0);
        // The field is a single byte, so 256 would be stored as 0, which is how the ICO format
        // writes that size.
        directory[0] = static_cast<uint8_t>(entry.width);
        directory[1] = static_cast<uint8_t>(entry.height);
        put16(directory, 4, 1);
        put16(directory, 6, static_cast<uint32_t>(entry.bitCount));
        put32(directory, 8, static_cast<uint32_t>(entry.data.size()));
        put32(directory, 12, static_cast<uint32_t>(offset));
        offset += entry.data.size();
        file.insert(file.end(), directory.begin(), directory.end());
    }
    for (const IcoEntry& entry : entries)
        file.insert(file.end(), entry.data.begin(), entry.data.end());
    return file;
}

// A DIB icon entry of one colour; the mask hides the top-left pixel.
IcoEntry dibEntry(int side, int bitCount, uint32_t colour)
{
    // The header's height is doubled because an icon's DIB counts the colour rows and the mask
    // rows together.
    IcoEntry entry{side, side, bitCount, infoHeader(side, side * 2, bitCount)};
    // Rows are rounded up to 32 bits. For side 2 at 24 bits, (48 + 31) / 32 = 2 words give 8
    // bytes; the mask's 2 bits still take 4 bytes.
    const int colourStride = ((side * bitCount + 31) / 32) * 4, maskStride = ((side + 31) / 32) * 4;
    for (int y = 0; y < side; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(colourStride), 0);
        for (int x = 0; x < side; ++x)
            std::memcpy(&row[static_cast<size_t>(x * bitCount / 8)], &colour, static_cast<size_t>(bitCount / 8));
        entry.data.insert(entry.data.end(), row.begin(), row.end());
    }
    for (int y = 0; y < side; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(maskStride), 0);
        // The highest bit of a mask byte is its leftmost pixel, and a set bit means transparent.
        if (y == side - 1)  // bottom-up: the last row is the top one
            row[0] = 0x80;
        entry.data.insert(entry.data.end(), row.begin(), row.end());
    }
    return entry;
}

}  // namespace

TEST(DecodeTest, TestImagesEqualTheirReferencesByLoadImgAndFromMemory)
{
    const auto references = readManifest();
    // Without this, a missing or shortened manifest would leave little to compare and the test
    // would still pass.
    ASSERT_GT(references.size(), 240u) << TAVLIN_DECODER_MANIFEST;
    int accepted = 0;
    for (const Reference& reference : references) {
        const auto bytes = readFile(reference.input);
        ASSERT_FALSE(bytes.empty()) << reference.name;
        // Only accepted images have reference pixels to read.
        const std::vector<uint8_t> expected = reference.accepted ? readFile(reference.pixelsFile) : std::vector<uint8_t>();
        Image32 decoded = decodeBytes(bytes);
        HANDLE loaded = LoadImg(reference.input.c_str(), 0, 0, 0);
        if (!reference.accepted) {
            EXPECT_FALSE(decoded.valid()) << "accepted from memory: " << reference.name;
            EXPECT_EQ(loaded, nullptr) << "accepted by LoadImg: " << reference.name;
            // A handle that should not exist is still released, so one failure does not leave an
            // image behind for the rest of the loop.
            if (loaded)
                FreeImg(loaded);
            continue;
        }
        ++accepted;
        ASSERT_TRUE(decoded.valid()) << "refused from memory: " << reference.name;
        EXPECT_EQ(decoded.width(), reference.width) << reference.name;
        EXPECT_EQ(decoded.height(), reference.height) << reference.name;
        EXPECT_EQ(compare(pixelsOf(decoded), expected), "") << "from memory: " << reference.name;
        ASSERT_NE(loaded, nullptr) << "refused by LoadImg: " << reference.name;
        const HandlePixels read = readHandlePixels(loaded);
        // The return value tells the kinds apart: 1 for an image loaded from an icon file, 0 for
        // the others.
        EXPECT_EQ(getImageSize(loaded, nullptr, nullptr), reference.kind == "ico" ? 1 : 0) << reference.name;
        EXPECT_EQ(compare(read.pixels, expected), "") << "by LoadImg: " << reference.name;
        EXPECT_NE(FreeImg(loaded), 0) << reference.name;
    }
    // Keeps the test from passing on a manifest that consists mainly of refused images.
    EXPECT_GT(accepted, 170);
}

TEST(DecodeTest, InterlacedImagesEqualTheirTwins)
{
    int pairs = 0;
    for (const Reference& reference : readManifest()) {
        const std::string name = reference.name.substr(reference.name.rfind('/') + 1);
        if (reference.name.find("pngsuite/") == std::string::npos || name[0] != 'i' || !reference.accepted)
            continue;
        // The twin's name is the interlaced one without its leading "i", in the same folder.
        std::string twin = folderOf(reference.name) + name.substr(1);
        // Images in an "interlaced" folder have their twin one folder up:
        // "pngsuite/interlaced/ibasn0g08.png" leads to "pngsuite/basn0g08.png". Cutting the name
        // and its slash first makes folderOf drop the folder too.
        if (reference.name.find("/interlaced/") != std::string::npos)
            twin = folderOf(reference.name.substr(0, reference.name.size() - name.size() - 1)) + name.substr(1);
        const auto interlacedBytes = readFile(reference.input);
        const auto twinBytes = readFile(winePath(twin));
        ASSERT_FALSE(twinBytes.empty()) << twin;
        Image32 interlaced = decodeBytes(interlacedBytes), plain = decodeBytes(twinBytes);
        ASSERT_TRUE(interlaced.valid() && plain.valid()) << name;
        EXPECT_EQ(pixelsOf(interlaced), pixelsOf(plain)) << name;
        ++pairs;
    }
    // An exact count, so that a changed file name or filter cannot quietly skip pairs.
    EXPECT_EQ(pairs, 30);
}

TEST(DecodeTest, BmpVariantsDecode)
{
    Image32 small = decodeBytes(smallBmp());
    ASSERT_TRUE(small.valid());
    EXPECT_EQ(pixelsOf(small), (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));

    // Top-down 32 bits with alpha keeps it; without any alpha it is opaque.
    std::vector<uint8_t> withAlpha;
    for (uint32_t p : {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x40000040u})
        append32(withAlpha, p);
    Image32 alpha = decodeBytes(bmpFile(infoHeader(2, -2, 32), {}, withAlpha));
    // Red 0xFF with alpha 0x80 comes back unscaled, and the all-zero pixel stays transparent
    // because other pixels of the image have alpha.
    EXPECT_EQ(pixelsOf(alpha), (std::vector<uint32_t>{0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x40000040u}));
    std::vector<uint8_t> noAlpha;
    for (uint32_t p : {0x00FF0000u, 0x00000000u, 0x0000FF00u, 0x00000040u})
        append32(noAlpha, p);
    // Here the top byte is zero in all four pixels, so it is taken as unused and replaced by 0xFF
    // throughout.
    Image32 opaque = decodeBytes(bmpFile(infoHeader(2, -2, 32), {}, noAlpha));
    EXPECT_EQ(pixelsOf(opaque), (std::vector<uint32_t>{0xFFFF0000u, 0xFF000000u, 0xFF00FF00u, 0xFF000040u}));

    // 8 bits through a two-colour palette, rows padded to four bytes.
    Image32 indexed = decodeBytes(bmpFile(infoHeader(3, 1, 8, BI_RGB, 2), {0x00102030u, 0x00A0B0C0u},
                                          {1, 0, 1, 0}));
    // Indices 1, 0, 1 choose the second, first and second colour. The palette's zero top byte does
    // not make the pixels transparent.
    EXPECT_EQ(pixelsOf(indexed), (std::vector<uint32_t>{0xFFA0B0C0u, 0xFF102030u, 0xFFA0B0C0u}));
}

TEST(DecodeTest, BmpHeadersThatLieAreRefused)
{
    struct Case {
        const char* name;
        size_t offset;  // 0: no field change
        uint32_t value;
        size_t cut;  // bytes taken off the end
    };
    const size_t size = smallBmp().size();
    // Offsets count from the start of the file: 10 is where the pixels begin, 14 the info header's
    // size field, and the later ones are infoHeader's offsets plus 14. Cutting size - 54 = 16
    // bytes leaves just the two headers.
    const Case cases[] = {
        {"pixel data one byte short", 0, 0, 1},
        {"header only", 0, 0, size - 54},
        {"width 0", 18, 0, 0},
        {"negative width", 18, static_cast<uint32_t>(-2), 0},
        {"height 0", 22, 0, 0},
        {"too wide", 18, 16385, 0},
        {"too tall", 22, 0xFFFFB000u, 0},  // -20480
        {"two planes", 26, 2, 0},
        {"7 bits per pixel", 28, 7, 0},
        {"JPEG compression", 30, BI_JPEG, 0},
        {"run-length 24 bits", 30, BI_RLE8, 0},
        {"header larger than the file", 14, 200, 0},
        {"unknown header size", 14, 20, 0},
        {"pixels past the end", 10, static_cast<uint32_t>(size + 10), 0},
        {"pixels inside the header", 10, 30, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that changes do not add up.
        std::vector<uint8_t> file = smallBmp();
        if (c.offset)
            put32(file, c.offset, c.value);
        file.resize(file.size() - c.cut);
        EXPECT_FALSE(decodeBytes(file).valid()) << c.name;
    }
    // More palette entries than 8 bits can index; run-length data that is not bottom-up.
    EXPECT_TRUE(decodeBytes(bmpFile(infoHeader(3, 1, 8, BI_RGB, 2), {0, 0}, {1, 0, 1, 0})).valid());
    // All 300 palette entries are really in the file, so it is the count that is wrong and not a
    // missing part.
    EXPECT_FALSE(decodeBytes(bmpFile(infoHeader(3, 1, 8, BI_RGB, 300), std::vector<uint32_t>(300), {1, 0, 1, 0})).valid());
    // The bytes 0, 1 are the run-length code for the end of the bitmap, so the data is well formed
    // and only the negative height is at odds with it.
    EXPECT_FALSE(decodeBytes(bmpFile(infoHeader(2, -2, 8, BI_RLE8, 1), {0}, {0, 1})).valid());
    const std::vector<uint8_t> whole = smallBmp();
    // Ends the file before the signature, inside it, right after it, and within the info header.
    for (size_t length : {0u, 1u, 2u, 20u})
        EXPECT_FALSE(decodeBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length))).valid());
}

TEST(DecodeTest, IcoPicksTheLargestThenDeepestEntry)
{
    // Alpha from the entry itself when it has some.
    Image32 alpha = decodeBytes(icoFile({dibEntry(2, 32, 0x80102030u)}));
    ASSERT_TRUE(alpha.valid());
    // The mask hides the top-left pixel, yet all four keep alpha 0x80: an entry with alpha of its
    // own does not use the mask.
    EXPECT_EQ(pixelsOf(alpha), std::vector<uint32_t>(4, 0x80102030u));
    // From the mask when it has none.
    Image32 masked = decodeBytes(icoFile({dibEntry(2, 24, 0x00102030u)}));
    ASSERT_TRUE(masked.valid());
    // The hidden pixel gets alpha 0 but keeps its colour, the others become opaque.
    EXPECT_EQ(pixelsOf(masked), (std::vector<uint32_t>{0x00102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u}));

    // The larger entry has fewer bits per pixel, so size must count before depth. The pixel read
    // is away from the top-left one, which the mask hides.
    Image32 largest = decodeBytes(icoFile({dibEntry(2, 32, 0xFF000001u), dibEntry(4, 24, 0x00000002u)}));
    EXPECT_EQ(largest.width(), 4);
    EXPECT_EQ(largest.at(3, 3), 0xFF000002u);
    // The deepest entry stands in the middle, so taking simply the first or the last would fail.
    Image32 deepest = decodeBytes(icoFile({dibEntry(2, 24, 0x00000001u), dibEntry(2, 32, 0xFF000002u),
                                           dibEntry(2, 8, 0)}));
    EXPECT_EQ(deepest.at(1, 1), 0xFF000002u);

    // A PNG entry decodes as the PNG it holds.
    const auto png = readFile(pngContribFile("pngsuite/basn6a08.png"));
    Image32 fromIco = decodeBytes(icoFile({{32, 32, 32, png}}));
    ASSERT_TRUE(fromIco.valid());
    EXPECT_EQ(pixelsOf(fromIco), pixelsOf(decodeBytes(png)));
}

TEST(DecodeTest, IcoDirectoriesThatLieAreRefused)
{
    const std::vector<uint8_t> good = icoFile({dibEntry(2, 32, 0x80102030u)});
    // Shows that the unchanged file decodes, so the refusals below come from the changes.
    ASSERT_TRUE(decodeBytes(good).valid());
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
        bool wide;  // a 32-bit field, else 16
        size_t cut;
    };
    // With one entry its directory starts at 6 and its data at 22, so 14 is the data size, 18 the
    // data offset, and 22 + 8 and 22 + 16 are the DIB's height and compression. A height of 3
    // cannot be split into equal colour and mask halves.
    const Case cases[] = {
        {"no entries", 4, 0, false, 0},
        {"a cursor file", 2, 2, false, 0},
        {"more entries than the file holds", 4, 40, false, 0},
        {"entry past the end", 18, 4000, true, 0},
        {"entry longer than the file", 14, 4000, true, 0},
        {"entry too short for a header", 14, 12, true, 0},
        {"odd doubled height", 22 + 8, 3, true, 0},
        {"compressed entry", 22 + 16, BI_RLE8, true, 0},
        {"mask cut off", 0, 0, false, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        // The width matters: a 32-bit write to the entry count at 4 would also overwrite the first
        // entry's width and height bytes.
        if (c.offset)
            c.wide ? put32(file, c.offset, c.value) : put16(file, c.offset, c.value);
        if (c.cut) {
            file.resize(file.size() - c.cut);
            // The directory is made to agree with the shortened file, 64 - 4 = 60 bytes, so what
            // is left to find is the missing mask row.
            put32(file, 14, static_cast<uint32_t>(file.size() - 22));
        }
        EXPECT_FALSE(decodeBytes(file).valid()) << c.name;
    }
}

TEST(DecodeTest, ProgressiveJpegsOfMoreThan500ScansAreRefused)
{
    // A small progressive JPEG, then its last scan repeated: repeated
    // refinement only earns warnings, so the scan count alone decides.
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    // Null and 0 make jpeg_mem_dest allocate the buffer itself; the caller then owns it and
    // releases it with free.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&encoder, &buffer, &length);
    encoder.image_width = 16;
    encoder.image_height = 16;
    encoder.input_components = 1;
    encoder.in_color_space = JCS_GRAYSCALE;
    // Needs in_color_space to be set. The progression script comes after it, since it builds on
    // the defaults.
    jpeg_set_defaults(&encoder);
    jpeg_simple_progression(&encoder);
    jpeg_start_compress(&encoder, TRUE);
    std::vector<uint8_t> row(16);
    for (int y = 0; y < 16; ++y) {
        // A gradient from 0 to 15 × 16 + 15 = 255, so the values fit a byte and the scans have
        // something to code.
        for (int x = 0; x < 16; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 16 + y);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    // Buffer and length are final only after jpeg_finish_compress; the copy is taken before the
    // buffer is freed.
    const std::vector<uint8_t> file(buffer, buffer + length);
    free(buffer);
    jpeg_destroy_compress(&encoder);

    // Finds the start-of-scan markers, FF DA. Inside coded data an FF byte is followed by a
    // stuffed 00, so picture data does not look like one.
    size_t lastScan = 0, scans = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {
            lastScan = i;
            ++scans;
        }
    ASSERT_GT(scans, 1u);
    ASSERT_TRUE(decodeBytes(file).valid());
    // Drops the end marker, repeats the last scan until there are total scans, then puts FF D9
    // back. The copy needs no Huffman tables, because those defined before the last scan stay in
    // force. A total below the encoder's own count leaves the file as it was.
    auto withScans = [&](size_t total) {
        std::vector<uint8_t> longer(file.begin(), file.end() - 2);
        for (size_t i = scans; i < total; ++i)
            longer.insert(longer.end(), file.begin() + static_cast<ptrdiff_t>(lastScan), file.end() - 2);
        longer.push_back(0xFF);
        longer.push_back(0xD9);
        return longer;
    };
    EXPECT_TRUE(decodeBytes(withScans(500)).valid());
    EXPECT_FALSE(decodeBytes(withScans(501)).valid());
}

TEST(DecodeTest, OversizedPngHeadersAreRefusedBeforeAnyPixelIsMade)
{
    auto bytes = readFile(pngContribFile("pngsuite/basn6a08.png"));
    // The 8-byte signature and the IHDR chunk, 4 + 4 + 13 + 4 bytes, make 33, the part that
    // withWidth rewrites.
    ASSERT_GT(bytes.size(), 33u);
    // IHDR width, then its CRC made right again so that only the size is wrong.
    auto withWidth = [&](uint32_t width) {
        std::vector<uint8_t> file = bytes;
        // PNG numbers are big-endian, so the highest byte goes first, unlike in put32.
        for (int i = 0; i < 4; ++i)
            file[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
        uint32_t crc = 0xFFFFFFFFu;
        // The CRC covers the chunk's type and data, bytes 12 to 28, but not its length field. It
        // is computed bit by bit: 0u - (crc & 1) is all ones when the low bit is set, which
        // applies the polynomial, and zero otherwise.
        for (size_t i = 12; i < 29; ++i) {
            crc ^= file[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i)
            file[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        return file;
    };
    // An accepted width proves that the recomputed CRC is right; with a wrong one, the refusals
    // below would say nothing about size.
    EXPECT_TRUE(decodeBytes(withWidth(32)).valid());
    EXPECT_FALSE(decodeBytes(withWidth(16385)).valid());
    // The largest width the PNG format allows, where size arithmetic in 32 bits would overflow.
    EXPECT_FALSE(decodeBytes(withWidth(0x7FFFFFFF)).valid());
}
