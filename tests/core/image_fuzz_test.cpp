// Mutated image files (ICO, BMP, PNG, JPEG) through LoadImg and the copies
// made from what it returns: each loads or fails, never crashes or hangs, and
// every handle goes back once freed.
#include <gtest/gtest.h>

#include <windows.h>

#include "fuzz_driver.h"
#include "image_test_support.h"
#include "tavlin.h"

namespace tavlin::test {

namespace {

using fuzz::Bytes;

void put16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(Bytes& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

enum class BmpKind { Palette1, RunLength4, RunLength8, Bitfields16, Plain24, TopDown32 };

// A small BMP file of each layout the decoder reads.
Bytes bmpBytes(BmpKind kind)
{
    const int width = 5, height = 3;
    uint32_t bits = 24, compression = BI_RGB, colours = 0;
    Bytes pixels;
    switch (kind) {
    case BmpKind::Palette1:
        bits = 1, colours = 2;
        for (int row = 0; row < height; ++row)
            put32(pixels, 0x000000A8u);
        break;
    case BmpKind::RunLength4:
        bits = 4, compression = BI_RLE4, colours = 16;
        pixels = {5, 0x12, 0, 0, 3, 0x34, 0, 3, 0x56, 0x70, 0, 0, 0, 1};
        break;
    case BmpKind::RunLength8:
        bits = 8, compression = BI_RLE8, colours = 4;
        pixels = {5, 1, 0, 0, 0, 2, 1, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1};
        break;
    case BmpKind::Bitfields16:
        bits = 16, compression = BI_BITFIELDS;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x)
                put16(pixels, 0x7C00u >> x);
            put16(pixels, 0);
        }
        break;
    case BmpKind::Plain24:
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width * 3; ++x)
                pixels.push_back(static_cast<uint8_t>(row * 40 + x));
            pixels.push_back(0);
        }
        break;
    case BmpKind::TopDown32:
        bits = 32;
        for (int i = 0; i < width * height; ++i)
            put32(pixels, 0x80000000u | static_cast<uint32_t>(i * 0x010203));
        break;
    }
    const uint32_t masks = compression == BI_BITFIELDS ? 12 : 0;
    const uint32_t offset = 14 + 40 + masks + colours * 4;
    Bytes out = {'B', 'M'};
    put32(out, offset + static_cast<uint32_t>(pixels.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, width);
    put32(out, kind == BmpKind::TopDown32 ? static_cast<uint32_t>(-height) : height);
    put16(out, 1);
    put16(out, bits);
    put32(out, compression);
    put32(out, static_cast<uint32_t>(pixels.size()));
    put32(out, 2835), put32(out, 2835), put32(out, colours), put32(out, 0);
    if (masks)
        put32(out, 0x7C00), put32(out, 0x03E0), put32(out, 0x001F);
    for (uint32_t i = 0; i < colours; ++i)
        put32(out, 0x00102030u * (i + 1));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// An icon file of one image: a PNG, as newer icons store large sizes, or a
// device-independent bitmap of twice the height (colours, then the mask).
Bytes iconFileOf(const Bytes& image, int size)
{
    Bytes out;
    put16(out, 0), put16(out, 1), put16(out, 1);
    out.push_back(static_cast<uint8_t>(size)), out.push_back(static_cast<uint8_t>(size));
    out.push_back(0), out.push_back(0);
    put16(out, 1), put16(out, 32), put32(out, static_cast<uint32_t>(image.size())), put32(out, 22);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

Bytes iconBitmap(int size, uint32_t argb)
{
    Bytes out;
    put32(out, 40), put32(out, size), put32(out, size * 2);
    put16(out, 1), put16(out, 32);
    put32(out, 0), put32(out, size * size * 4), put32(out, 0), put32(out, 0), put32(out, 0), put32(out, 0);
    for (int i = 0; i < size * size; ++i)
        put32(out, argb ^ static_cast<uint32_t>(i));
    out.insert(out.end(), static_cast<size_t>(((size + 31) / 32) * 4 * size), 0x55);
    return out;
}

Bytes fileBytes(const std::wstring& path)
{
    return readFile(path);  // image_test_support's reader: bytes as stored
}

uint32_t crc32Of(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Mends the chunk checksums of a mutated PNG, so the mutation reaches the
// chunk readers instead of stopping at the first checksum.
void mendPngChecksums(Bytes& data)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() < 8 || !std::equal(signature, signature + 8, data.begin()))
        return;
    size_t at = 8;
    while (at + 12 <= data.size()) {
        const uint32_t length = (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                                (uint32_t{data[at + 2]} << 8) | data[at + 3];
        if (length > data.size() - at - 12)
            return;
        const uint32_t crc = crc32Of(&data[at + 4], length + 4);
        for (int i = 0; i < 4; ++i)
            data[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

fuzz::Corpus imageCorpus()
{
    fuzz::Corpus corpus;
    for (BmpKind kind : {BmpKind::Palette1, BmpKind::RunLength4, BmpKind::RunLength8, BmpKind::Bitfields16,
                         BmpKind::Plain24, BmpKind::TopDown32})
        corpus.seeds.push_back(bmpBytes(kind));
    corpus.seeds.push_back(iconFileOf(iconBitmap(4, 0x80336699), 4));
    corpus.seeds.push_back(iconFileOf(fileBytes(pngContribFile("pngsuite/basn6a08.png")), 32));
    corpus.seeds.push_back(fileBytes(pngContribFile("visupng/VisualPng.ico")));
    // Bit depths, palettes, transparency, interlacing, gamma, and hostile chunks.
    for (const char* name : {"pngsuite/basn0g01", "pngsuite/basn0g16", "pngsuite/basn2c16", "pngsuite/basn3p04",
                             "pngsuite/basn4a08", "pngsuite/basn6a16", "pngsuite/ibasn3p08", "pngsuite/ftbbn3p08",
                             "pngsuite/ftp0n3p08", "testpngs/gray-16-1.8-tRNS", "testpngs/crashers/bad_iCCP",
                             "testpngs/crashers/empty_ancillary_chunks", "testpngs/crashers/huge_iTXt_chunk"})
        corpus.seeds.push_back(fileBytes(pngContribFile(std::string(name) + ".png")));
    // Baseline, arithmetic-coded and progressive JPEG.
    for (const char* name : {"testimgint.jpg", "testimgari.jpg", "testorig.jpg"})
        corpus.seeds.push_back(fileBytes(winePath(std::string(TAVLIN_JPEG_TEST_IMAGE_DIR) + "/" + name)));
    corpus.dictionary = {"IHDR", "IDAT", "IEND", "PLTE", "tRNS", "iCCP", "zTXt", "iTXt", "sBIT", "gAMA",
                         std::string("\xFF\xD8\xFF", 3), std::string("\xFF\xC0", 2), std::string("\xFF\xC2", 2),
                         std::string("\xFF\xDA", 2), std::string("\xFF\xDB", 2), std::string("\xFF\xC4", 2),
                         std::string("\xFF\xD9", 2), "BM", std::string("\0\0\1\0", 4)};
    corpus.maxSize = 16384;
    return corpus;
}

std::wstring imageFolder;

// Loads the file at a size and in a form picked by `random`, looks at it,
// copies it and frees everything.
bool loadImageInput(const Bytes& input, fuzz::Random& random)
{
    writeFile(imageFolder + L"input.img", input);
    // Mostly small; now and then one side at the limit, where the resize must
    // refuse unreasonable work instead of failing the process. (Both sides
    // there is a gigabyte of honest work: 15 s under Wine.)
    static const SIZE sizes[] = {{0, 0}, {0, 0}, {16, 16}, {1, 1}, {0, 20}, {33, 0}, {48, 7}};
    static const SIZE largeSizes[] = {{8200, 16}, {16384, 1}, {1, 16384}, {16384, 0}};
    const SIZE size = random.oneIn(40) ? largeSizes[random.below(std::size(largeSizes))]
                                       : sizes[random.below(std::size(sizes))];
    const int flags = random.oneIn(3) ? LOADIMG_ICON : 0;
    const bool shared = random.oneIn(4);
    HANDLE image = LoadImg(L"input.img", size.cx, size.cy, flags | (shared ? LOADIMG_SHARED : 0));
    if (!image)
        return false;
    if (shared) {
        // A second load shares the first; the one path stays known until both are freed.
        HANDLE again = LoadImg(L"input.img", size.cx, size.cy, flags | LOADIMG_SHARED);
        if (again != image)
            fuzz::failCheck("a shared image loaded again is another handle");
        FreeImg(again);
    }
    ImgWidth(image), ImgHeight(image);
    if (random.oneIn(3)) {
        HANDLE copy = random.oneIn(2) ? ImgBlend(image, 128, 0.5f, 0.2f, 0x3366CC, 100, random.below(4))
                                      : ImgHueBlend(image, 200, 0x00CC33, 0.1f, 0.3f, 0x102030, 64, random.below(3));
        if (copy && (FreeImg(copy) != 1 || alive(copy)))
            fuzz::failCheck("a copy made by ImgBlend or ImgHueBlend outlives FreeImg");
    }
    if (FreeImg(image) != 1 || alive(image))
        fuzz::failCheck("an image LoadImg made outlives FreeImg");
    return true;
}

const bool imagesRegistered = fuzz::registerTarget({
    "images",
    imageCorpus,
    [](const fuzz::Corpus& corpus, fuzz::Random& random) {
        Bytes input = fuzz::mutate(random.pick(corpus.seeds), corpus, random);
        if (!random.oneIn(4))
            mendPngChecksums(input);
        return input;
    },
    [] {
        Tavlin_Init();
        imageFolder = scratchFolder();
        ImgPath(imageFolder.c_str());
    },
    loadImageInput,
    [] {
        DeleteFileW((imageFolder + L"input.img").c_str());
        RemoveDirectoryW(imageFolder.c_str());
    },
});

}  // namespace

TEST(ImageFuzzTest, MutatedImageFilesLoadOrFailAndGiveBackTheirHandles)
{
    fuzz::expectCampaignHolds("images", 3000);
}

}  // namespace tavlin::test
