// The resolution patch of TIFF files, on crafted files in both byte orders
// and on files it must leave alone; the clipboard copy and the TIFF save.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "../core/image_test_support.h"
#include "dialog_driver.h"
#include "graph_fixture.h"
#include "panel/panel_internal.h"

#include <gdiplus.h>
#include <commdlg.h>
#include <dlgs.h>

namespace tavlin::test {
namespace {

// A TIFF of `size` bytes: the directory at 8 with XResolution, YResolution
// (value offsets xAt, yAt) and ResolutionUnit, then zero bytes.
struct CraftedTiff {
    bool bigEndian = false;
    uint32_t size = 160;
    uint32_t directory = 8;
    uint16_t count = 3;
    uint32_t xAt = 100, yAt = 108;
    const char* magic = nullptr;  // two bytes other than the byte order's

    void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) const
    {
        if (at + 2 > bytes.size())
            return;
        bytes[at] = uint8_t(bigEndian ? value >> 8 : value);
        bytes[at + 1] = uint8_t(bigEndian ? value : value >> 8);
    }
    void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) const
    {
        put16(bytes, at + (bigEndian ? 2 : 0), uint16_t(value));
        put16(bytes, at + (bigEndian ? 0 : 2), uint16_t(value >> 16));
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> file(size, 0);
        file[0] = file[1] = bigEndian ? 'M' : 'I';
        if (magic) {
            file[0] = uint8_t(magic[0]);
            file[1] = uint8_t(magic[1]);
        }
        put16(file, 2, 42);
        put32(file, 4, directory);
        put16(file, directory, count);
        const uint16_t tags[] = {282, 283, 296};
        const uint32_t values[] = {xAt, yAt, 0};
        for (int i = 0; i < 3; ++i) {
            const size_t entry = directory + 2 + 12 * i;
            put16(file, entry, tags[i]);
            put16(file, entry + 2, i < 2 ? 5 : 3);
            put32(file, entry + 4, 1);
            if (i < 2)
                put32(file, entry + 8, values[i]);
            else
                put16(file, entry + 8, 1);
        }
        return file;
    }
};

class TiffPatch : public testing::Test {
protected:
    std::wstring path = scratchFolder() + L"crafted.tiff";
};

TEST_F(TiffPatch, PatchesInTheFilesByteOrder)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        CraftedTiff tiff;
        tiff.bigEndian = bigEndian;
        ASSERT_TRUE(writeFile(path, tiff.bytes()));
        ASSERT_EQ(patchTiffResolution(path.c_str(), 300), 1);
        std::vector<uint8_t> expected = tiff.bytes();
        tiff.put32(expected, 100, 300);
        tiff.put32(expected, 104, 1);
        tiff.put32(expected, 108, 300);
        tiff.put32(expected, 112, 1);
        tiff.put16(expected, 8 + 2 + 24 + 8, 2);
        EXPECT_EQ(readFile(path), expected);
    }
    EXPECT_EQ(swapBytes16(0x1234), 0x3412);
    EXPECT_EQ(swapBytes32(0x12345678u), 0x78563412u);
}

TEST_F(TiffPatch, RefusedFilesStayUnchanged)
{
    struct Case {
        const char* name;
        CraftedTiff tiff;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, auto change) {
        CraftedTiff tiff;
        change(tiff);
        cases.push_back({name, tiff});
    };
    add("rational in the last 7 bytes", [](CraftedTiff& t) { t.xAt = t.size - 7; });
    add("154 bytes", [](CraftedTiff& t) { t.size = 154; });
    add("bad magic", [](CraftedTiff& t) { t.magic = "IM"; });
    add("no entries", [](CraftedTiff& t) { t.count = 0; });
    add("directory past the end", [](CraftedTiff& t) { t.directory = 0xFFFFFFF0u; });
    // The last entry's value would lie past the end: the entry is not read.
    add("entries cut off", [](CraftedTiff& t) { t.directory = t.size - 2 - 12 * 3 + 4; });
    add("rational offset near 2^32", [](CraftedTiff& t) { t.yAt = 0xFFFFFFFCu; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.tiff.bytes();
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_EQ(patchTiffResolution(path.c_str(), 300), 0);
        EXPECT_EQ(readFile(path), bytes);
    }
    EXPECT_EQ(patchTiffResolution((scratchFolder() + L"missing.tiff").c_str(), 300), 0);
    EXPECT_EQ(patchTiffResolution(nullptr, 300), 0);
}

}  // namespace
}  // namespace tavlin::test

namespace tavlin::test {
namespace {

class GraphCopy : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        makeRangedGraph();
    }
    RECT placement() const
    {
        RECT rect{};
        GetWindowRect(record->containerWindow, &rect);
        MapWindowPoints(nullptr, GetParent(record->containerWindow), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
};

TEST_F(GraphCopy, DraftPictureOnTheClipboardOutlivesTheGraph)
{
    record->panX = 3.4;
    record->panY = -2.6;
    const RECT before = placement();
    HWND parent = GetParent(record->containerWindow);
    const double xMin = record->xMin, xMax = record->xMax;
    ASSERT_EQ(copyGraph(graph, 1), 1);

    // The graph as it was: parent, rectangle, ranges, whole-pixel pan, preset 1.
    EXPECT_EQ(GetParent(record->containerWindow), parent);
    const RECT after = placement();
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_TRUE(IsWindowVisible(record->containerWindow));
    EXPECT_EQ(record->xMin, xMin);
    EXPECT_EQ(record->xMax, xMax);
    EXPECT_EQ(record->panX, 3);
    EXPECT_EQ(record->panY, -3);
    EXPECT_EQ(currentGraphQuality, 1);
    EXPECT_TRUE(GetWindowLongPtrW(record->containerWindow, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    ASSERT_EQ(freeGraph(graph), 1);
    record = nullptr;
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 1123);
    EXPECT_EQ(std::abs(header->biHeight), 797);
    GlobalUnlock(dib);
    CloseClipboard();
}

// The first directory's entries of a little-endian TIFF: tag to value (or value offset).
std::map<uint16_t, uint32_t> tiffEntries(const std::vector<uint8_t>& file)
{
    std::map<uint16_t, uint32_t> entries;
    const auto u16 = [&](size_t at) { return uint16_t(file[at] | file[at + 1] << 8); };
    const auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    if (file.size() < 8 || file[0] != 'I')
        return entries;
    const size_t directory = u32(4);
    for (size_t i = 0, count = u16(directory); i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        const uint16_t type = u16(entry + 2);
        entries[u16(entry)] = type == 3 ? u16(entry + 8) : u32(entry + 8);
    }
    return entries;
}

TEST_F(GraphCopy, HighTiffCarriesItsResolution)
{
    const std::wstring folder = scratchFolder();
    ASSERT_EQ(saveGraphAsTiff(graph, (folder + L"plot").c_str(), 2), 1);
    const std::vector<uint8_t> file = readFile(folder + L"plot.tiff");
    auto entries = tiffEntries(file);
    EXPECT_EQ(entries[256], 3398u);
    EXPECT_EQ(entries[257], 2370u);
    EXPECT_TRUE(entries[259] == 1 || entries[259] == 5) << entries[259];
    EXPECT_EQ(entries[296], 2u);
    for (uint16_t tag : {282, 283}) {
        const uint32_t at = entries[tag];
        ASSERT_LE(size_t(at) + 8, file.size());
        EXPECT_EQ(file[at] | file[at + 1] << 8, 300);
        EXPECT_EQ(file[at + 4], 1);
    }
    EXPECT_EQ(currentGraphQuality, 1);
    // Only the one file is left in the folder: the temporary went into place.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"*.t*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int files = 0;
    do
        files += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(files, 1);
    DeleteFileW((folder + L"plot.tiff").c_str());  // 24 MB
}

// A TIFF read back through GDI+, 0xRRGGBB rows top to bottom.
HandlePixels tiffPixels(const std::wstring& path)
{
    using namespace Gdiplus::DllExports;
    HandlePixels result;
    Gdiplus::GpBitmap* image = nullptr;
    if (GdipCreateBitmapFromFile(path.c_str(), &image) != Gdiplus::Ok || !image)
        return result;
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    const Gdiplus::Rect all(0, 0, INT(width), INT(height));
    Gdiplus::BitmapData data{};
    if (GdipBitmapLockBits(image, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) == Gdiplus::Ok) {
        result.width = int(width);
        result.height = int(height);
        result.pixels.resize(size_t(width) * height);
        for (UINT y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) + y * data.Stride);
            for (UINT x = 0; x < width; ++x)
                result.pixels[size_t(y) * width + x] = row[x] & 0xFFFFFF;
        }
        GdipBitmapUnlockBits(image, &data);
    }
    GdipDisposeImage(image);
    return result;
}

// The save dialog's answers and the owners it was asked for.
std::wstring dialogAnswer;
std::vector<HWND> dialogOwners;
std::wstring answerSaveDialog(HWND owner)
{
    dialogOwners.push_back(owner);
    return dialogAnswer;
}

// The save dialog answered by the test while the object lives.
struct AnsweredSaveDialog {
    AnsweredSaveDialog()
    {
        dialogOwners.clear();
        graphSaveDialog = answerSaveDialog;
    }
    ~AnsweredSaveDialog() { graphSaveDialog = askTiffFileName; }
};

class GraphSave : public GraphCopy {
    AnsweredSaveDialog answered;
};

TEST_F(GraphSave, EmptyNameAsksAndTheFileReloadsAsTheClipboardPicture)
{
    const GraphPoint line[] = {{5, 10}, {40, 80}, {90, 30}};
    ASSERT_NE(addGraphLine(graph, line, 3, 0xFF3399FF, 2, 0, L"Line", 1, 8, 0, 1, 1, 0), nullptr);
    const std::wstring folder = scratchFolder();
    dialogAnswer = folder + L"asked";
    ASSERT_EQ(saveGraphAsTiff(graph, L"", 1), 1);
    EXPECT_EQ(dialogOwners, std::vector<HWND>{window});
    const HandlePixels saved = tiffPixels(folder + L"asked.tiff");
    ASSERT_EQ(saved.width, 1123);
    ASSERT_EQ(saved.height, 797);

    ASSERT_EQ(copyGraph(graph, 1), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HandlePixels copied = readHandlePixels(GetClipboardData(CF_BITMAP));
    CloseClipboard();
    for (uint32_t& pixel : copied.pixels)
        pixel &= 0xFFFFFF;
    ASSERT_EQ(copied.pixels.size(), saved.pixels.size());
    EXPECT_TRUE(copied.pixels == saved.pixels);
    // The line's colour is in it: the picture is the graph, not a blank page.
    EXPECT_GT(std::count(saved.pixels.begin(), saved.pixels.end(), 0x3399FFu), 50);
}

TEST_F(GraphSave, CancelledDialogWritesNothing)
{
    const std::wstring folder = scratchFolder();
    dialogAnswer.clear();
    EXPECT_EQ(saveGraphAsTiff(graph, L"", 2), 0);
    EXPECT_EQ(saveGraphAsTiff(graph, nullptr, 2), 0);
    EXPECT_EQ(dialogOwners.size(), 2u);
    EXPECT_EQ(GetFileAttributesW((folder + L".tiff").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(currentGraphQuality, 1);
    // A bad preset or graph asks nothing.
    EXPECT_EQ(saveGraphAsTiff(graph, L"", 4), 0);
    EXPECT_EQ(saveGraphAsTiff(0, L"", 1), 0);
    EXPECT_EQ(dialogOwners.size(), 2u);
}

// The menu's Save and Copy as a user chooses them: the quality dialog first,
// draft chosen and Okay pressed, then the file named in the save dialog.
class GraphMenuOutput : public GraphDialog {
protected:
    void choose(int command)
    {
        const size_t asked = dialogOwners.size();
        SendMessageW(containerPage(), WM_COMMAND, MAKEWPARAM(graphCommandIds[command], 0), 0);
        HWND dialog = qualityDialog();
        ASSERT_NE(dialog, nullptr);
        // Nothing is output before Okay.
        EXPECT_EQ(dialogOwners.size(), asked);
        SendMessageW(controlsOf(dialog)[1], BM_CLICK, 0, 0);  // draft
        press(dialog, L"Okay");
        EXPECT_FALSE(IsWindow(dialog));
    }
    AnsweredSaveDialog answered;
};

TEST_F(GraphMenuOutput, SavedTiffReloadsAsTheCopiedPicture)
{
    const GraphPoint line[] = {{5, 10}, {40, 80}, {90, 30}};
    ASSERT_NE(addGraphLine(graph, line, 3, 0xFFCC3333, 2, 0, L"Line", 1, 8, 0, 1, 1, 0), nullptr);
    dialogAnswer = scratchFolder() + L"menu";
    choose(COMMAND_SAVE);
    EXPECT_EQ(dialogOwners, std::vector<HWND>{window});
    const HandlePixels saved = tiffPixels(dialogAnswer + L".tiff");
    ASSERT_EQ(saved.width, 1123);
    ASSERT_EQ(saved.height, 797);
    choose(COMMAND_COPY);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HandlePixels copied = readHandlePixels(GetClipboardData(CF_BITMAP));
    CloseClipboard();
    for (uint32_t& pixel : copied.pixels)
        pixel &= 0xFFFFFF;
    EXPECT_TRUE(copied.pixels == saved.pixels);
    EXPECT_GT(std::count(saved.pixels.begin(), saved.pixels.end(), 0xCC3333u), 50);
    EXPECT_EQ(currentGraphQuality, 1);
}

BOOL CALLBACK cancelDialog(HWND window, LPARAM)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") == 0)
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// The real file-save dialog, answered from a second thread: its title, and
// the name typed into it. A dialog not found by its title is cancelled.
TEST_F(GraphSave, FileDialogGivesTheTypedName)
{
    const std::wstring typed = scratchFolder() + L"typed";
    const DWORD thread = GetCurrentThreadId();
    bool foundByTitle = false;
    std::thread answer([&] {
        HWND dialog = nullptr;
        for (int i = 0; i < 400 && !dialog; ++i) {
            Sleep(25);
            dialog = FindWindowW(L"#32770", L"Save As TIFF image...");
        }
        foundByTitle = dialog != nullptr;
        if (dialog) {
            SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(typed.c_str()));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            for (int i = 0; i < 200 && IsWindow(dialog); ++i)
                Sleep(25);
        }
        EnumThreadWindows(thread, cancelDialog, 0);
    });
    const std::wstring name = askTiffFileName(window);
    answer.join();
    EXPECT_TRUE(foundByTitle);
    EXPECT_EQ(name, typed);
}

// Without a printer the print dialog shows its box or fails; cancelled, it
// gives no printer and leaves nothing open.
TEST_F(GraphSave, PrintDialogCancelledGivesNoPrinter)
{
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> returned{false};
    std::thread answer([&] {
        for (int i = 0; i < 400 && !returned; ++i) {
            Sleep(25);
            EnumThreadWindows(thread, cancelDialog, 0);
        }
    });
    const bool chosen = choosePrinter(window) != nullptr;
    returned = true;
    answer.join();
    EXPECT_FALSE(chosen);
}

// Very high: a 6906 x 4850 page, whose off-screen buffer is sized exactly and
// goes again once the graph is back in its place, on a plain window or
// nested in a panel's page.
TEST_F(GraphSave, VeryHighPageIsWrittenAndItsBufferGoesAfterwards)
{
    const PanelAndPage holder = makePanel(window, 0, 0, 560, 480);
    const INT_PTR nested = createGraph(holder.page, -1, 0, 0, 520, 440);
    ASSERT_NE(nested, 0);
    ASSERT_EQ(setGraphRanges(nested, 0, 100, 0, 100, 0), 1);
    for (INT_PTR output : {graph, nested}) {
        SCOPED_TRACE(output == graph ? "on a window" : "in a panel");
        const std::wstring path = scratchFolder() + L"large.tif";
        ASSERT_EQ(saveGraphAsTiff(output, path.c_str(), 3), 1);
        {
            const std::vector<uint8_t> file = readFile(path);
            auto entries = tiffEntries(file);
            EXPECT_EQ(entries[256], 6906u);
            EXPECT_EQ(entries[257], 4850u);
            for (uint16_t tag : {282, 283}) {
                const uint32_t at = entries[tag];
                ASSERT_LE(size_t(at) + 8, file.size());
                EXPECT_EQ(file[at] | file[at + 1] << 8, 600);
            }
        }
        DeleteFileW(path.c_str());  // 100 MB
        EXPECT_EQ(currentGraphQuality, 1);
        ASSERT_EQ(refreshGraph(output), 1);
        pumpMessages(50);
        const PanelEx* panel = panelOfWindow(findGraph(output)->containerWindow);
        ASSERT_NE(panel, nullptr);
        EXPECT_LT(panel->bufferWidth, 2048);
        EXPECT_LT(panel->bufferHeight, 2048);
    }
}

TEST_F(GraphCopy, FailedTiffWriteKeepsTheOldFile)
{
    const std::wstring path = scratchFolder() + L"keep.tiff";
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(writeFile(path, old));
    // No bitmap: GDI+ cannot write, and the old file stays.
    EXPECT_EQ(writeGraphTiff(nullptr, path, 300), 0);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(saveGraphAsTiff(graph, path.c_str(), 4), 0);
    EXPECT_EQ(saveGraphAsTiff(0, path.c_str(), 1), 0);
    EXPECT_EQ(readFile(path), old);
}

TEST_F(GraphCopy, RefusesUnknownGraphsAndPresets)
{
    for (int quality : {-1, 0, 4, 5})
        EXPECT_EQ(copyGraph(graph, quality), 0) << quality;
    EXPECT_EQ(copyGraph(0, 1), 0);
    EXPECT_EQ(currentGraphQuality, 1);
}

}  // namespace
}  // namespace tavlin::test
