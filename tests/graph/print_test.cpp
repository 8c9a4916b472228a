// Printing a graph on a page of memory in the printer's place: the job's
// name, the picture stretched over the page, the error boxes, and the graph
// left as it was on every path.
#include "dialog_driver.h"
#include "graph_fixture.h"

#include "../core/image_test_support.h"

#include <memory>

namespace tavlin::test {
namespace {

// The tests install makeMemoryPage as the maker of print targets, so that printGraph draws into a
// bitmap in memory and its calls are recorded in the global printLog. A MemoryPage copies its
// pixels to the log only when it is destroyed, so they are read after printGraph has let go of it.
// The fixture's set-up clears the log, installs the maker and notes the graph window's parent and
// placement. Tests that reach the printer then call expectRestored to compare the graph with that
// state, and tear-down puts choosePrinter back.
constexpr int pageWidth = 850, pageHeight = 1100;
// Fills the page before printing, so a count of zero afterwards shows that the picture covered
// every pixel. Its top byte is zero, so it still compares equal once the log has masked that byte
// off.
constexpr uint32_t unprinted = 0x123456;

// What the page printer saw, kept after the printer is gone.
struct PrintLog {
    // Set by a test before it calls printGraph: cancel makes the maker return null, the other two
    // make startJob and startPage return false.
    bool cancel = false, failJob = false, failPage = false;
    int printersMade = 0, pagesStarted = 0, jobsEnded = 0;
    std::vector<std::wstring> jobs;
    std::vector<HWND> owners;
    std::vector<uint32_t> page;  // the last page's pixels, 0xRRGGBB
};
PrintLog printLog;

class MemoryPage : public GraphPrintTarget {
public:
    MemoryPage()
    {
        const BITMAPINFO info = topDownBitmapInfo(pageWidth, pageHeight, 32);
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        // Pixel (x, y) is bits[y * pageWidth + x]; rows of 32-bit pixels need no padding.
        std::fill(bits, bits + pageWidth * pageHeight, unprinted);
    }
    ~MemoryPage() override
    {
        // GDI may batch its drawing, so it must be flushed before the bitmap's memory is read
        // directly.
        GdiFlush();
        printLog.page.assign(bits, bits + pageWidth * pageHeight);
        // The top byte is not part of the colour, and comparisons with 0xRRGGBB values would fail
        // on it.
        for (uint32_t& pixel : printLog.page)
            pixel &= 0xFFFFFF;
        // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC pageDC() override { return dc; }
    SIZE pageSize() override { return SIZE{pageWidth, pageHeight}; }
    bool startJob(const wchar_t* name) override
    {
        // Logged before the answer is given, so a refused job leaves its name here too.
        printLog.jobs.push_back(name);
        return !printLog.failJob;
    }
    bool startPage() override
    {
        ++printLog.pagesStarted;
        return !printLog.failPage;
    }
    void endPage() override {}
    void endJob() override { ++printLog.jobsEnded; }

private:
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    HDC dc = nullptr;
};

std::unique_ptr<GraphPrintTarget> makeMemoryPage(HWND owner)
{
    // Counted before the cancel check, so a cancelled dialog still counts as one request for a
    // printer.
    ++printLog.printersMade;
    printLog.owners.push_back(owner);
    if (printLog.cancel)
        return nullptr;
    return std::make_unique<MemoryPage>();
}

class GraphPrint : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        printLog = PrintLog{};
        // Drops boxes captured earlier, so that a test sees just its own.
        takeCapturedMessageBoxes();
        graphPrintTargetMaker = makeMemoryPage;
        makeRangedGraph();
        ASSERT_EQ(setGraphTitle(graph, L"Sales", 0xFF000000, 0), 1);
        parent = GetParent(record->containerWindow);
        before = placement();
    }
    void TearDown() override
    {
        graphPrintTargetMaker = choosePrinter;
        GraphTest::TearDown();
    }
    RECT placement() const
    {
        RECT rect{};
        GetWindowRect(record->containerWindow, &rect);
        // Maps both corners from the screen to the parent's client area, so the placement is
        // relative to the parent.
        MapWindowPoints(nullptr, GetParent(record->containerWindow), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    void expectRestored() const
    {
        EXPECT_EQ(GetParent(record->containerWindow), parent);
        const RECT after = placement();
        EXPECT_TRUE(EqualRect(&before, &after));
        EXPECT_TRUE(IsWindowVisible(record->containerWindow));
        // Quality 1 is in force before printing, so a print with another preset must put it back.
        EXPECT_EQ(currentGraphQuality, 1);
        EXPECT_EQ(record->xMin, 0);
        EXPECT_EQ(record->xMax, 100);
    }
    // The first column (row) from the left (top) of the frame's colour along a middle line.
    static int firstFrameColumn(const std::vector<uint32_t>& pixels, int width, int height)
    {
        // Scans the row at half the height and gives -1 when the colour is not on it.
        for (int x = 0; x < width; ++x)
            if (pixels[size_t(height / 2) * width + x] == 0x848484)
                return x;
        return -1;
    }
    static int firstFrameRow(const std::vector<uint32_t>& pixels, int width, int height)
    {
        for (int y = 0; y < height; ++y)
            if (pixels[size_t(y) * width + width / 2] == 0x848484)
                return y;
        return -1;
    }

    HWND parent = nullptr;
    RECT before{};
};

TEST_F(GraphPrint, JobIsNamedForTheTitleAndThePictureStretchedOverThePage)
{
    ASSERT_EQ(printGraph(graph, 1), 1);
    EXPECT_EQ(printLog.jobs, std::vector<std::wstring>{L"Graph: Sales"});
    EXPECT_EQ(printLog.owners, std::vector<HWND>{window});
    EXPECT_EQ(printLog.pagesStarted, 1);
    EXPECT_EQ(printLog.jobsEnded, 1);
    EXPECT_TRUE(takeCapturedMessageBoxes().empty());
    expectRestored();

    // The same picture at draft, as the clipboard gets it.
    ASSERT_EQ(copyGraph(graph, 1), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The bitmap belongs to the clipboard, so its pixels are read before the clipboard is closed.
    HandlePixels picture = readHandlePixels(GetClipboardData(CF_BITMAP));
    CloseClipboard();
    ASSERT_EQ(picture.width, 1123);
    ASSERT_EQ(picture.height, 797);
    for (uint32_t& pixel : picture.pixels)
        pixel &= 0xFFFFFF;

    ASSERT_EQ(printLog.page.size(), size_t(pageWidth) * pageHeight);
    EXPECT_EQ(std::count(printLog.page.begin(), printLog.page.end(), unprinted), 0);
    // Narrower and taller: the frame moves by each side's own ratio.
    const int pictureColumn = firstFrameColumn(picture.pixels, picture.width, picture.height);
    const int pictureRow = firstFrameRow(picture.pixels, picture.width, picture.height);
    // Rules out the -1 of a failed search, which would make the scaled comparison below
    // meaningless.
    ASSERT_GT(pictureColumn, 0);
    ASSERT_GT(pictureRow, 0);
    // Across, the ratio is 850 / 1123, about 0.757, so column 100 would land near 76; down, it is
    // 1100 / 797, about 1.38, so row 100 would land near 138. Two pixels are allowed for rounding
    // and stretching.
    EXPECT_NEAR(firstFrameColumn(printLog.page, pageWidth, pageHeight), pictureColumn * pageWidth / 1123.0, 2);
    EXPECT_NEAR(firstFrameRow(printLog.page, pageWidth, pageHeight), pictureRow * pageHeight / 797.0, 2);
}

TEST_F(GraphPrint, FailuresShowTheirBoxEndTheJobAndRestoreTheGraph)
{
    // A job that was refused, or never asked for, must not be ended, but one that started must be
    // ended even when its page fails.
    struct Case {
        const char* name;
        bool cancel, failJob, failPage;
        const wchar_t* box;  // null: no box
        int jobsEnded;
    };
    const Case cases[] = {
        {"dialog cancelled", true, false, false, nullptr, 0},
        {"job refused", false, true, false, L"Error: Cannot print Graph: Sales print job!", 0},
        {"page refused", false, false, true, L"Error: Cannot draw to printer!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printLog = PrintLog{};
        printLog.cancel = c.cancel;
        printLog.failJob = c.failJob;
        printLog.failPage = c.failPage;
        // Preset 2 differs from the current quality of 1, so expectRestored would notice a quality
        // left behind.
        EXPECT_EQ(printGraph(graph, 2), 0);
        EXPECT_EQ(printLog.printersMade, 1);
        EXPECT_EQ(printLog.jobsEnded, c.jobsEnded);
        const std::vector<CapturedMessageBox> boxes = takeCapturedMessageBoxes();
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, L"Error!");
            EXPECT_EQ(boxes[0].text, c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        expectRestored();
    }
}

TEST_F(GraphPrint, PresetZeroAsksTheQualityFirstAndOkayPrints)
{
    // The call returns 0 with the dialog still open; the printing happens later, from the press of
    // Okay.
    EXPECT_EQ(printGraph(graph, 0), 0);
    const std::vector<HWND> dialogs = dialogsOfThread(L"Sales: Set graph quality");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(printLog.printersMade, 0);
    press(dialogs[0], L"Okay");
    EXPECT_FALSE(IsWindow(dialogs[0]));
    EXPECT_EQ(printLog.jobs, std::vector<std::wstring>{L"Graph: Sales"});
    EXPECT_EQ(printLog.jobsEnded, 1);
    expectRestored();
}

TEST_F(GraphPrint, UnknownGraphsAndPresetsAskForNoPrinter)
{
    EXPECT_EQ(printGraph(0, 1), 0);
    // Preset 0 is left out because it opens the quality dialog instead of being refused.
    for (int quality : {-1, 4, 7})
        EXPECT_EQ(printGraph(graph, quality), 0) << quality;
    EXPECT_EQ(printLog.printersMade, 0);
    EXPECT_EQ(currentGraphQuality, 1);
}

}  // namespace
}  // namespace tavlin::test
