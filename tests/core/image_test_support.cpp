/*
 * Turns Unix paths into Wine paths, moves whole files in and out of memory, and converts between
 * pixel vectors and GDI handles. The makers and readHandlePixels share one layout, 0xAARRGGBB with
 * the top row first, so a test can compare what it put in with what it reads back. Failures come
 * back as false, a null handle or an empty vector, not as assertions. Returned handles belong to
 * the caller, while the bitmaps GetIconInfo creates are deleted here.
 */
#include "image_test_support.h"

#include "test_support.h"

#include <cstdio>
#include <fstream>

namespace tavlin::test {

std::wstring winePath(const std::string& unixPath)
{
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

std::wstring pngContribFile(const std::string& relative) { return winePath(std::string(TAVLIN_PNG_CONTRIB_DIR) + "/" + relative); }

std::wstring scratchFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int serial = 0;
    std::wstring folder = std::wstring(temp) + L"tavlin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(++serial) + L"\\";
    // The result is not checked, because an existing folder is acceptable: the loop below deletes
    // its files, though not its subfolders.
    CreateDirectoryW(folder.c_str(), nullptr);
    // Wine reuses process ids: a folder of an earlier run may hold its files.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + found.cFileName).c_str());
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return folder;
}

bool writeFile(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // With no bytes WriteFile is skipped and written stays 0, which equals the size, so creating
    // an empty file counts as success.
    const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// A missing file, an empty file and a failed read all give an empty vector.
std::vector<uint8_t> readFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    const DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (size && !ReadFile(file, bytes.data(), size, &read, nullptr))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

namespace {

std::vector<uint32_t> dibits(HBITMAP bitmap, int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for the top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(nullptr);
    if (GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS) != height)
        pixels.clear();
    ReleaseDC(nullptr, dc);
    return pixels;
}

}  // namespace

bool isIcon(HANDLE image)
{
    // GetIconInfo succeeds for icons and cursors only, and hands out new bitmaps that would leak
    // if they were not deleted here.
    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(image), &info))
        return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

// Icons are not GDI objects, so GetObjectType alone would report a live icon as gone.
bool alive(HANDLE image) { return isIcon(image) || GetObjectType(image) != 0; }

HandlePixels readHandlePixels(HANDLE image)
{
    HandlePixels result;
    ICONINFO icon{};
    if (GetIconInfo(static_cast<HICON>(image), &icon)) {
        BITMAP colour{}, mask{};
        GetObjectW(icon.hbmColor, sizeof colour, &colour);
        GetObjectW(icon.hbmMask, sizeof mask, &mask);
        result.width = colour.bmWidth;
        result.height = colour.bmHeight;
        result.pixels = dibits(icon.hbmColor, colour.bmWidth, colour.bmHeight);
        bool anyAlpha = false;
        for (uint32_t p : result.pixels)
            anyAlpha |= (p >> 24) != 0;
        // Without alpha the mask decides: a black mask pixel (0) becomes opaque, a white one keeps
        // alpha 0.
        if (!anyAlpha) {
            const auto maskPixels = dibits(icon.hbmMask, mask.bmWidth, mask.bmHeight);
            for (size_t i = 0; i < result.pixels.size() && i < maskPixels.size(); ++i)
                result.pixels[i] |= (maskPixels[i] & 0xFFFFFF) ? 0 : 0xFF000000u;
        }
        DeleteObject(icon.hbmColor);
        DeleteObject(icon.hbmMask);
        return result;
    }
    BITMAP bitmap{};
    if (!GetObjectW(image, sizeof bitmap, &bitmap))
        return result;
    result.width = bitmap.bmWidth;
    result.height = bitmap.bmHeight;
    result.pixels = dibits(static_cast<HBITMAP>(image), bitmap.bmWidth, bitmap.bmHeight);
    return result;
}

HBITMAP makeBitmap(int width, int height, const std::vector<uint32_t>& pixels)
{
    void* bits = nullptr;
    HBITMAP bitmap = makeDibSection(width, height, 32, &bits);
    // Rows of 32-bit pixels have no padding, so one copy fills the section; the vector must not
    // hold more than width * height values.
    if (bitmap)
        std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    return bitmap;
}

HBITMAP makeBitmap24(int width, int height, const std::vector<uint32_t>& pixels)
{
    void* bits = nullptr;
    HBITMAP bitmap = makeDibSection(width, height, 24, &bits);
    // Rows are padded to whole 4-byte units: width 2 is 48 bits, which gives a stride of 8 bytes.
    const int stride = ((width * 24 + 31) / 32) * 4;
    for (int y = 0; bitmap && y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = static_cast<uint8_t*>(bits) + y * stride + x * 3;
            const uint32_t v = pixels[static_cast<size_t>(y) * width + x];
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
        }
    return bitmap;
}

HICON makeIcon(int width, int height, const std::vector<uint32_t>& pixels, const std::vector<bool>& transparent)
{
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = makeBitmap(width, height, pixels);
    // CreateBitmap wants mask rows in whole 16-bit words, with the leftmost pixel in the highest
    // bit: x = 10 sets 0x20 in the row's second byte.
    const int stride = ((width + 15) / 16) * 2;
    std::vector<uint8_t> maskBits(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (transparent[static_cast<size_t>(y) * width + x])
                maskBits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    info.hbmMask = CreateBitmap(width, height, 1, 1, maskBits.data());
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so these can go at once.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return icon;
}

}  // namespace tavlin::test
