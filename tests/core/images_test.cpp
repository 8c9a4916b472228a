// Images by path (LoadImg and its sharing, ImgPath, FreeImg, the size
// functions) and the conversions the border cache builds on.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "image_test_support.h"
#include "panel_fixture.h"
#include "test_support.h"
#include "tavlin.h"

#include <vector>

using namespace tavlin;
using namespace tavlin::test;

namespace {

bool isDibSection(HANDLE image)
{
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns the smaller size of a BITMAP, so the size comparison tells them apart.
    DIBSECTION section{};
    return GetObjectW(image, sizeof section, &section) == sizeof section && section.dsBm.bmBits &&
           section.dsBm.bmBitsPixel == 32;
}

std::vector<uint32_t> decodedPixels(const std::wstring& path)
{
    // Asks the decoder directly, which gives the tests a reference that has not passed through a
    // GDI handle.
    Image32 image = decodeImageFile(path);
    return std::vector<uint32_t>(image.pixels(), image.pixels() + image.width() * image.height());
}

// A 2 × 1 24-bit BMP file.
std::vector<uint8_t> tinyBmp()
{
    // The size 62 is 54 bytes of headers plus one row: two pixels take 6 bytes, padded to 8. The
    // bytes listed here end with the bit depth, and the resize zeroes the remaining header fields,
    // which includes the compression (0 is BI_RGB).
    std::vector<uint8_t> file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                 1, 0, 24, 0};
    file.resize(54, 0);
    // File order is blue, green, red, so these pixels are read as 0xFF302010 and 0xFF605040.
    for (uint8_t b : {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0})
        file.push_back(b);
    return file;
}

// The region the slow way: one pixel rectangle at a time.
HRGN pixelByPixelRegion(const Image32& image, uint32_t value, int rows)
{
    // CombineRgn needs an existing region as its destination, so the union starts from an empty
    // one. Pixels equal to value stay outside it, and rows from `rows` downwards are not looked
    // at.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.at(x, y) != value) {
                HRGN pixel = CreateRectRgn(x, y, x + 1, y + 1);
                CombineRgn(region, region, pixel, RGN_OR);
                DeleteObject(pixel);
            }
    return region;
}

}  // namespace

TEST(LoadImgTest, PngSizesAndKinds)
{
    const std::wstring png = pngContribFile("pngsuite/basn6a08.png");
    struct Case {
        int width, height, flags;
        int wantWidth, wantHeight;
        bool icon;
    };
    // A side of 0 keeps the file's own 32 pixels and does not follow the other side's scale: 16 by
    // 0 gives 16 × 32. Flag 2 asks for an icon.
    const Case cases[] = {
        {0, 0, 0, 32, 32, false}, {16, 0, 0, 16, 32, false}, {0, 8, 0, 32, 8, false},
        {48, 40, 0, 48, 40, false}, {0, 0, 2, 32, 32, true}, {20, 0, 2, 20, 32, true},
    };
    for (const Case& c : cases) {
        HANDLE image = LoadImg(png.c_str(), c.width, c.height, c.flags);
        ASSERT_NE(image, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(ImgWidth(image), c.wantWidth);
        EXPECT_EQ(ImgHeight(image), c.wantHeight);
        EXPECT_EQ(isIcon(image), c.icon);
        EXPECT_EQ(isDibSection(image), !c.icon);
        EXPECT_NE(FreeImg(image), 0);
        EXPECT_FALSE(alive(image));
    }
    // Unresized, bitmap and icon hold the decoded pixels, alpha included.
    const auto expected = decodedPixels(png);
    for (int flags : {0, 2}) {
        HANDLE image = LoadImg(png.c_str(), 32, 32, flags);
        EXPECT_EQ(readHandlePixels(image).pixels, expected) << flags;
        FreeImg(image);
    }
}

TEST(LoadImgTest, IcoFilesAreAlwaysIcons)
{
    const std::wstring ico = pngContribFile("visupng/VisualPng.ico");
    // A PNG loaded with flag 0 becomes a bitmap; an ICO file gives an icon with either value.
    for (int flags : {0, 2}) {
        HANDLE image = LoadImg(ico.c_str(), 0, 0, flags);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(isIcon(image));
        EXPECT_EQ(ImgWidth(image), 32);
        int width = 0, height = 0;
        EXPECT_EQ(getImageSize(image, &width, &height), 1);
        EXPECT_EQ(height, 32);
        EXPECT_NE(FreeImg(image), 0);
    }
}

TEST(LoadImgTest, MissingEmptyAndBadArgumentsGiveZero)
{
    const std::wstring folder = scratchFolder();
    ASSERT_TRUE(writeFile(folder + L"empty.png", {}));
    const std::wstring png = pngContribFile("pngsuite/basn6a08.png");
    EXPECT_EQ(LoadImg((folder + L"missing.png").c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImg((folder + L"empty.png").c_str(), 0, 0, 0), nullptr);
    // The path of a folder exists but cannot be read as a file.
    EXPECT_EQ(LoadImg(folder.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImg(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImg(png.c_str(), -1, 0, 0), nullptr);
    EXPECT_EQ(LoadImg(png.c_str(), 0, -16, 2), nullptr);
    // One more than 16384, the largest side that can be asked for.
    EXPECT_EQ(LoadImg(png.c_str(), 16385, 0, 0), nullptr);
    // Nothing was shared by the failures.
    EXPECT_EQ(LoadImg((folder + L"missing.png").c_str(), 0, 0, 4), nullptr);
    // An entry left behind by a failed load could make a later load of the same path look like a
    // hit.
    EXPECT_TRUE(sharedImages.empty());
    EXPECT_TRUE(sharedImagePaths.empty());
    EXPECT_EQ(FreeImg(nullptr), 0);
    // A number that names no live object is answered with 0, just like null.
    EXPECT_EQ(FreeImg(reinterpret_cast<HANDLE>(0x12345678)), 0);
}

TEST(LoadImgTest, AResizeWhoseWorkingBufferWouldBeHugeFails)
{
    // Files of a few hundred bytes whose resize would need gigabytes between its passes.
    const std::wstring folder = scratchFolder();
    const std::wstring tall = folder + L"tall.png", column = folder + L"column.png";
    ASSERT_TRUE(savePng(tall, std::vector<uint32_t>(16384, 0x336699), 1, 16384));
    ASSERT_TRUE(savePng(column, std::vector<uint32_t>(8192, 0x336699), 1, 8192));
    // Both counts are taken before the refusals, so a GDI object left over or an exception caught
    // on the way out would show as a difference.
    const size_t objects = liveGdiObjects();
    const long escaped = escapedExceptionCount();
    // Widening comes first, while all 16384 rows are still there: 8200 × 16384 is over 134 million
    // pixels between the passes, for a result of only 8200 × 16. The column at 16384 × 8192 comes
    // to about the same.
    EXPECT_EQ(LoadImg(tall.c_str(), 8200, 16, 0), nullptr);
    EXPECT_EQ(LoadImg(column.c_str(), 16384, 0, 0), nullptr);
    EXPECT_EQ(LoadImg(column.c_str(), 16384, 0, 2), nullptr);
    EXPECT_EQ(liveGdiObjects(), objects);
    // Refused before any allocation, not caught at the export.
    EXPECT_EQ(escapedExceptionCount(), escaped);
    // The same files at sizes whose work is small still load.
    HANDLE narrow = LoadImg(tall.c_str(), 4, 16, 0);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(ImgWidth(narrow), 4);
    // Averaging equal pixels gives the same colour again, so the 4 × 16 = 64 results can be
    // compared exactly. Here the intermediate image is only 4 × 16384.
    EXPECT_EQ(readHandlePixels(narrow).pixels, std::vector<uint32_t>(64, 0xFF336699u));
    FreeImg(narrow);
    HANDLE wide = LoadImg(column.c_str(), 256, 16, 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(ImgWidth(wide), 256);
    EXPECT_EQ(readHandlePixels(wide).pixels, std::vector<uint32_t>(256 * 16, 0xFF336699u));
    FreeImg(wide);
}

TEST(LoadImgTest, ImgPathPrefixesRelativePaths)
{
    const std::wstring folder = scratchFolder();
    ASSERT_TRUE(writeFile(folder + L"tiny.bmp", tinyBmp()));
    // The folder goes in without its final backslash, and ImgPath adds it back.
    EXPECT_EQ(ImgPath(folder.substr(0, folder.size() - 1).c_str()), 1);
    EXPECT_EQ(imagePath, folder);
    HANDLE image = LoadImg(L"tiny.bmp", 0, 0, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(readHandlePixels(image).pixels, (std::vector<uint32_t>{0xFF302010u, 0xFF605040u}));
    FreeImg(image);
    ImgPath(L"");
    EXPECT_EQ(imagePath, L"\\");
    // The backslash is added without checking how the path ends, so a path with a closing slash
    // gets a second separator.
    ImgPath(L"C:/images/");
    EXPECT_EQ(imagePath, L"C:/images/\\");
}

TEST(LoadImgTest, SharedImagesCountReferences)
{
    const std::wstring folder = scratchFolder();
    const std::wstring path = folder + L"shared.png";
    ASSERT_TRUE(writeFile(path, readFile(pngContribFile("pngsuite/basn6a08.png"))));
    HANDLE first = LoadImg(path.c_str(), 0, 0, 4);
    ASSERT_NE(first, nullptr);
    // A hit ignores the size, flag 2 and the folder.
    ImgPath(L"Q:\\nowhere");
    // Flags 6 are sharing (4) plus icon (2), yet the 32 × 32 bitmap from the first load comes back
    // and only its count rises.
    EXPECT_EQ(LoadImg(path.c_str(), 8, 8, 6), first);
    EXPECT_EQ(sharedImages[first].referenceCount, 2);
    HANDLE separate = LoadImg(path.c_str(), 0, 0, 0);
    EXPECT_EQ(separate, nullptr);  // the folder does apply to a load that is no hit
    ImgPath(folder.c_str());
    // Without flag 4 the load neither uses nor joins the shared entry, so the same file gives a
    // second handle with its own lifetime.
    separate = LoadImg(L"shared.png", 0, 0, 0);
    ASSERT_NE(separate, nullptr);
    EXPECT_NE(separate, first);
    FreeImg(separate);
    ImgPath(L"");
    // ImgPath cannot restore an empty prefix, since it appends a backslash. The prefix is
    // therefore cleared directly, or the reload by full path at the end of this test would fail.
    imagePath.clear();

    ASSERT_TRUE(writeFile(path, tinyBmp()));  // replaced behind the shared image
    // The count goes from 2 to 1 here, back to 2 with the next load, then to 1 and 0; only the
    // last step destroys the image. The load in between still gives the old picture, although the
    // file has changed.
    EXPECT_EQ(FreeImg(first), 1);
    EXPECT_TRUE(alive(first));
    EXPECT_EQ(LoadImg(path.c_str(), 0, 0, 4), first);
    EXPECT_EQ(FreeImg(first), 1);
    EXPECT_EQ(FreeImg(first), 1);
    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(sharedImages.empty());
    EXPECT_TRUE(sharedImagePaths.empty());
    // The last free also dropped the path, so the file is read again and the 2 × 1 picture
    // appears.
    HANDLE reloaded = LoadImg(path.c_str(), 0, 0, 4);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(ImgWidth(reloaded), 2);
    EXPECT_EQ(ImgHeight(reloaded), 1);
    EXPECT_EQ(FreeImg(reloaded), 1);
}

TEST(ImageSizeTest, IconsBitmapsAndOtherHandles)
{
    HBITMAP bitmap = makeBitmap(7, 5, std::vector<uint32_t>(35, 0xFF000000u));
    // Starting at -1 shows that the sizes are written even though the result is 0, which here
    // means "not an icon", not failure.
    int width = -1, height = -1;
    EXPECT_EQ(getImageSize(bitmap, &width, &height), 0);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(ImgWidth(bitmap), 7);
    EXPECT_EQ(ImgHeight(bitmap), 5);

    HICON icon = makeIcon(3, 4, std::vector<uint32_t>(12, 0xFF112233u), std::vector<bool>(12, false));
    EXPECT_EQ(getImageSize(icon, &width, &height), 1);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(ImgWidth(icon), 3);

    // A monochrome icon: its mask is twice as tall, and there is no colour bitmap.
    const std::vector<uint8_t> bits(16 * 2, 0);
    // Mask rows are padded to 16 bits, so 8 rows need 16 bytes. getImageSize measures the mask
    // with both its halves, 8 + 8 = 16, whereas ImgWidth gives 0 for lack of a colour bitmap.
    HICON mono = CreateIcon(nullptr, 8, 8, 1, 1, bits.data(), bits.data());
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(getImageSize(mono, &width, &height), 1);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(ImgWidth(mono), 0);

    // A font is neither: nothing is read from it as if it were a bitmap.
    HFONT font = CreateFontW(-40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    // The variables still hold the icon's size from the call before, so the 0 proves that width is
    // reset for an unsuitable handle.
    EXPECT_EQ(getImageSize(font, &width, &height), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(ImgWidth(font), 0);
    EXPECT_EQ(ImgHeight(nullptr), 0);

    EXPECT_NE(FreeImg(icon), 0);
    EXPECT_NE(FreeImg(mono), 0);
    EXPECT_NE(FreeImg(bitmap), 0);
    // Shows that FreeImg deleted the bitmap itself and did not just report success.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    DeleteObject(font);
}

TEST(ConversionTest, RegionFromImageLeavesOutTheBottomRow)
{
    struct Case {
        const char* name;
        uint32_t fill;
        uint32_t value;
        std::vector<POINT> different;  // pixels of another colour
    };
    // Pixels equal to value are outside the region. The points with y = 3 lie in the last of the
    // four rows and must make no difference.
    const Case cases[] = {
        {"all zero", 0, 0, {}},
        {"opaque", 0xFF000000u, 0, {}},
        {"scattered, bottom row too", 0, 0, {{0, 0}, {2, 0}, {3, 0}, {1, 2}, {4, 3}, {0, 3}}},
        {"value other than 0", 0xFFFFFFFFu, 0xFFFFFFFFu, {{1, 1}, {2, 3}}},
        {"uniform, equal to a non-zero value", 0x80402010u, 0x80402010u, {}},
    };
    for (const Case& c : cases) {
        Image32 image(5, 4);
        // The listed pixels are then flipped in the lowest bit of alpha and of blue, so they are
        // sure to differ from the fill: 0xFFFFFFFF becomes 0xFEFFFFFE.
        image.fill(c.fill, DrawMode::WriteAll);
        for (POINT p : c.different)
            image.at(p.x, p.y) = c.fill ^ 0x01000001u;
        HRGN region = regionFromImage(image, c.value);
        HRGN expected = pixelByPixelRegion(image, c.value, 3);
        // EqualRgn compares the area covered, so it does not matter how either region was built up
        // from rectangles.
        EXPECT_TRUE(EqualRgn(region, expected)) << c.name;
        RECT box{};
        // An empty region has no useful box. Otherwise bottom is exclusive, so 3 means that row 2
        // is the last one covered.
        if (GetRgnBox(region, &box) != NULLREGION) {
            EXPECT_GE(box.top, 0) << c.name;
            EXPECT_LE(box.bottom, 3) << c.name;
        }
        DeleteObject(region);
        DeleteObject(expected);
    }
    // Checks against a fixed 5 × 3 rectangle, independently of the pixel-by-pixel helper.
    Image32 opaque(5, 4);
    opaque.fill(0xFF000000u, DrawMode::WriteAll);
    HRGN region = regionFromImage(opaque, 0);
    HRGN rectangle = CreateRectRgn(0, 0, 5, 3);
    EXPECT_TRUE(EqualRgn(region, rectangle));
    DeleteObject(region);
    DeleteObject(rectangle);
}

TEST(ConversionTest, PremultipliedBitmaps)
{
    HBITMAP straight = makeBitmap(2, 1, {0x80C86432u, 0x00FFFFFFu});  // (200, 100, 50, 128), white at alpha 0
    HBITMAP premultiplied = makePremultipliedBitmap(straight);
    ASSERT_NE(premultiplied, nullptr);
    // Each channel is scaled by alpha / 255: 200 * 128 / 255 is about 100 (0x64), 100 gives 50
    // (0x32) and 50 gives 25 (0x19). At alpha 0 even white becomes 0.
    EXPECT_EQ(readHandlePixels(premultiplied).pixels, (std::vector<uint32_t>{0x80643219u, 0x00000000u}));
    DeleteObject(premultiplied);

    // A 24-bit bitmap has no alpha to multiply by, so it counts as opaque: the colours stay and
    // alpha becomes 255.
    HBITMAP opaque = makeBitmap24(2, 1, {0x00C86432u, 0x00FFFFFFu});
    premultiplied = makePremultipliedBitmap(opaque);
    EXPECT_EQ(readHandlePixels(premultiplied).pixels, (std::vector<uint32_t>{0xFFC86432u, 0xFFFFFFFFu}));
    DeleteObject(premultiplied);
    EXPECT_EQ(makePremultipliedBitmap(nullptr), nullptr);
    DeleteObject(straight);
    DeleteObject(opaque);
}

TEST(ConversionTest, CopyBitmapToImageReadsTheSectionMemory)
{
    const std::vector<uint32_t> pixels = {0x80112233u, 0xFF445566u, 0x00778899u, 0x40AABBCCu, 0xFF000000u, 0x01020304u};
    HBITMAP bitmap = makeBitmap(3, 2, pixels);
    // Still selected into a DC of the program's while it is copied.
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits requires that the bitmap is not selected into a DC; reading the section's own
    // memory has no such condition.
    HGDIOBJ previous = SelectObject(dc, bitmap);
    Image32 copy = copyBitmapToImage(bitmap, 0);
    ASSERT_TRUE(copy.valid());
    EXPECT_EQ(copy.bitsPerPixel(), 32);
    // The values match bit for bit, including colours under alpha 0, so the copy does not
    // premultiply.
    EXPECT_EQ(std::vector<uint32_t>(copy.pixels(), copy.pixels() + 6), pixels);
    SelectObject(dc, previous);
    DeleteDC(dc);

    // A bottom-up 24-bit section keeps its depth at 0 and gets alpha 255 at 32.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bottomUp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Each row is 6 bytes of pixels and 2 of padding. The positive height above makes the first
    // stored row the bottom one, so pixel (0, 0) comes from bytes 7, 8, 9 and reads 0xFF090807.
    const uint8_t rows[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};  // bottom row first
    std::copy(rows, rows + 16, static_cast<uint8_t*>(bits));
    Image32 kept = copyBitmapToImage(bottomUp, 0);
    EXPECT_EQ(kept.bitsPerPixel(), 24);
    EXPECT_EQ(kept.pixel(0, 0), 0xFF090807u);
    EXPECT_EQ(kept.pixel(1, 1), 0xFF060504u);
    Image32 wide = copyBitmapToImage(bottomUp, 32);
    EXPECT_EQ(wide.bitsPerPixel(), 32);
    EXPECT_EQ(wide.at(1, 0), 0xFF0C0B0Au);

    // A device-dependent bitmap has no section memory.
    HDC screen = GetDC(nullptr);
    HBITMAP dependent = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    // With no bits to read, the result is an invalid image, which callers have to test with
    // valid().
    EXPECT_FALSE(copyBitmapToImage(dependent, 0).valid());
    DeleteObject(dependent);
    DeleteObject(bottomUp);
    DeleteObject(bitmap);
}
