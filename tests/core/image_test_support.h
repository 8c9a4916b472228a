// Helpers of the image tests: paths of the test files, reading a handle's
// pixels back the way a program would, and small fixtures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlin::test {

// A Unix path as Wine sees it (drive Z: is the file system's root).
std::wstring winePath(const std::string& unixPath);
// A file of libpng's contrib folder, such as "pngsuite/basn6a08.png".
std::wstring pngContribFile(const std::string& relative);
// A fresh, empty folder of this test program, ending in "\".
std::wstring scratchFolder();
bool writeFile(const std::wstring& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::wstring& path);

// True for an icon or cursor handle.
bool isIcon(HANDLE image);
// True while the handle names a live icon or GDI object.
bool alive(HANDLE image);

// A handle's pixels, 0xAARRGGBB rows top to bottom, as GetDIBits gives them
// for a bitmap; for an icon its colour bitmap, alpha from the mask when the
// colour bitmap has none.
struct HandlePixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
HandlePixels readHandlePixels(HANDLE image);

// A top-down 32-bit DIB section holding the pixels (0xAARRGGBB).
HBITMAP makeBitmap(int width, int height, const std::vector<uint32_t>& pixels);
// A 24-bit DIB section; the alpha bytes of the pixels are dropped.
HBITMAP makeBitmap24(int width, int height, const std::vector<uint32_t>& pixels);
// An icon of a 32-bit colour bitmap and a mask (1 = transparent).
HICON makeIcon(int width, int height, const std::vector<uint32_t>& pixels, const std::vector<bool>& transparent);

}  // namespace tavlin::test
