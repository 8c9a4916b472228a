// Drives the widget test program: starts it as a child process in its folder,
// finds its window, checks the windows and pixels a user sees, and ends it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace tavlin::test {
namespace {

// One run of the widget program.
class DemoRun : public ProgramRun {
public:
    explicit DemoRun(const std::wstring& folder) : ProgramRun(folder, L"widgetdemo.exe", L"Tavlin V2 test") {}
};

BOOL CALLBACK collectWindow(HWND window, LPARAM found)
{
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

std::vector<HWND> descendants(HWND parent)
{
    std::vector<HWND> found;
    EnumChildWindows(parent, collectWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND findDescendant(HWND root, const wchar_t* className, int id = -1)
{
    for (HWND window : descendants(root))
        if (_wcsicmp(classOf(window).c_str(), className) == 0 && (id < 0 || GetDlgCtrlID(window) == id))
            return window;
    return nullptr;
}

// A screen point of a page's client coordinates.
POINT onScreen(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

uint32_t settledPixel(POINT point)
{
    return settledRead(RECT{point.x, point.y, point.x + 1, point.y + 1})[0];
}

// The pixel of icons/background1.png at (x, y) of its 64 x 64 tile, as the
// generator script draws it.
uint32_t backgroundPixel(int x, int y)
{
    const int qx = x % 32, qy = y % 32;
    const bool firstQuarter = x < 32 && y < 32;
    const uint32_t red = firstQuarter ? 64 + 2 * qx : 255 - 2 * qx;
    const uint32_t green = firstQuarter ? 64 + 2 * qy : 255 - 2 * qy;
    const uint32_t blue = firstQuarter ? 160 : 96;
    return (red << 16) | (green << 8) | blue;
}

// The first and last x of the red run in a row of pixels, or -1, -1.
std::pair<int, int> redRun(const std::vector<uint32_t>& row)
{
    int first = -1, last = -1;
    for (int x = 0; x < static_cast<int>(row.size()); ++x)
        if (row[x] == 0xFF0000) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// A run of the program from its folder, its window shown.
class WidgetDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.started);
        window = run.waitForWindow();
        ASSERT_TRUE(window);
    }

    DemoRun run{programFolder()};
    HWND window = nullptr;
};

TEST_F(WidgetDemo, WindowHoldsOneOfEachControl)
{

    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1200);
    EXPECT_EQ(client.bottom, 800);

    // The standard controls are direct children of panel 0's page.
    HWND explorerCombo = findDescendant(window, L"ComboBoxEx32", 22);
    ASSERT_TRUE(explorerCombo);
    HWND page = GetParent(explorerCombo);
    EXPECT_EQ(classOf(page), L"Tavlin_PanelExPage");
    std::map<std::wstring, int> counts;
    for (HWND candidate = GetWindow(page, GW_CHILD); candidate; candidate = GetWindow(candidate, GW_HWNDNEXT))
        ++counts[classOf(candidate)];
    const std::pair<const wchar_t*, int> expected[] = {
        {L"ComboBoxEx32", 1},     {L"msctls_trackbar32", 1}, {L"SysDateTimePick32", 1}, {L"SysMonthCal32", 1},
        {L"ComboBox", 1},         {L"msctls_updown32", 1},   {L"SysIPAddress32", 1},   {L"Button", 1},
        {L"Edit", 3},             {L"ListBox", 1},           {L"SysListView32", 1},    {L"SysTreeView32", 1},
        {L"Static", 1},           {L"Tavlin_Container", 1},  {L"Tavlin_PanelEx", 1},
    };
    for (const auto& [className, count] : expected)
        EXPECT_EQ(counts[className], count) << "class " << std::string(className, className + wcslen(className));

    // Over the whole window: four buttons, two progress bars, three statics,
    // four panels and the library's check and radio buttons.
    std::map<std::wstring, int> all;
    for (HWND candidate : descendants(window))
        ++all[classOf(candidate)];
    EXPECT_EQ(all[L"Button"], 4);
    EXPECT_EQ(all[L"msctls_progress32"], 2);
    EXPECT_EQ(all[L"Static"], 3);
    // The library's buttons are panels too.
    EXPECT_EQ(all[L"Tavlin_PanelEx"], 6);
    EXPECT_EQ(all[L"Tavlin_Container"], 2);
    int libraryButtons = 0;
    for (HWND candidate : descendants(window)) {
        RECT r;
        GetWindowRect(candidate, &r);
        libraryButtons += classOf(candidate) == L"Tavlin_PanelEx" && r.right - r.left == 100 && r.bottom - r.top == 30;
    }
    EXPECT_EQ(libraryButtons, 2) << "the check and the radio button";
    // The spin's edit field and the red hyperlink share number 28.
    HWND spinBuddy = reinterpret_cast<HWND>(SendMessageW(findDescendant(page, L"msctls_updown32"), UDM_GETBUDDY, 0, 0));
    EXPECT_EQ(classOf(spinBuddy), L"Edit");
    EXPECT_EQ(GetDlgCtrlID(spinBuddy), 28);
    EXPECT_TRUE(findDescendant(page, L"WidgetDemo_Hyperlink", 28));
    // The browser is optional: its host stays only with the browser's own
    // window in place inside it.
    if (HWND browserHost = findDescendant(page, L"WidgetDemo_BrowserHost", 31)) {
        EXPECT_TRUE(GetWindow(browserHost, GW_CHILD)) << "a browser host without its browser";
    }

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(WidgetDemo, PagesShowTheirImagesAndTheSquareMoves)
{
    HWND page = GetParent(findDescendant(window, L"ComboBoxEx32", 22));
    ASSERT_TRUE(page);

    // A new Wine session shows the window late: wait for the canvas's frame.
    const POINT canvas = onScreen(page, 60, 434);
    const auto canvasPixels = readScreenUntil(
        RECT{canvas.x, canvas.y, canvas.x + 1, canvas.y + 1},
        [](const std::vector<uint32_t>& pixels) { return pixels[0] == 0xFF0000u; }, 20000);
    EXPECT_EQ(canvasPixels[0], 0xFF0000u) << "the canvas box";

    // A screenshot for people looking at the run (and the README's),
    // once the window has been painted (the list and tree views paint last).
    pumpMessages(1000);
    const RECT shot = clientOnScreen(window);
    savePng(artifactPath(L"widgetdemo"), settledRead(shot), shot.right - shot.left, shot.bottom - shot.top);

    const uint32_t freeSpot = settledPixel(onScreen(page, 250, 30));
    EXPECT_TRUE(closeTo(freeSpot, backgroundPixel(250 % 64, 30 % 64), 2))
        << std::hex << freeSpot << " expected " << backgroundPixel(250 % 64, 30 % 64);

    // Grow the client to 1200 x 1000: panel 0 follows, five pixels inside.
    RECT outer{0, 0, 1200, 1000};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER);
    HWND panel = GetParent(page);
    waitUntil([&] {
        RECT r;
        GetWindowRect(panel, &r);
        return r.right - r.left == 1190 && r.bottom - r.top == 990;
    }, 5000);
    RECT panelRect;
    GetWindowRect(panel, &panelRect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&panelRect), 2);
    EXPECT_EQ(panelRect.left, 5);
    EXPECT_EQ(panelRect.top, 5);
    EXPECT_EQ(panelRect.right - panelRect.left, 1190);
    EXPECT_EQ(panelRect.bottom - panelRect.top, 990);

    // Panel 4's square row (its top is 80, its height 20): the red run moves.
    HWND squarePanel = nullptr;
    for (HWND candidate = GetWindow(page, GW_CHILD); candidate; candidate = GetWindow(candidate, GW_HWNDNEXT))
        if (classOf(candidate) == L"Tavlin_PanelEx" && GetDlgCtrlID(candidate) != 15) {
            RECT r;
            GetWindowRect(candidate, &r);
            if (r.right - r.left == 200 && r.bottom - r.top == 200)
                squarePanel = candidate;
        }
    ASSERT_TRUE(squarePanel);
    const POINT rowStart = onScreen(squarePanel, 0, 90);
    std::vector<int> starts;
    for (int read = 0; read < 3; ++read) {
        if (read)
            pumpMessages(300);
        // The first read waits for the repaint after the resize.
        const auto row = readScreenUntil(RECT{rowStart.x, rowStart.y, rowStart.x + 200, rowStart.y + 1},
                                         [](const std::vector<uint32_t>& pixels) { return redRun(pixels).first >= 0; });
        const auto [first, last] = redRun(row);
        ASSERT_GE(first, 0) << "no red in read " << read;
        EXPECT_GE(last - first + 1, 10);
        EXPECT_LE(last, 199);
        starts.push_back(first);
    }
    EXPECT_TRUE(starts[0] != starts[1] || starts[1] != starts[2]) << starts[0] << " " << starts[1];
    std::sort(starts.begin(), starts.end());
    EXPECT_NE(std::unique(starts.begin(), starts.end()) - starts.begin(), 1);

    EXPECT_EQ(run.closeAndWait(), 0);
}

// The list box's scroll bar is drawn by the library into the composite: it
// shows there, and a click on its down arrow scrolls the list.
TEST_F(WidgetDemo, HostedListBoxBarShowsAndScrolls)
{
    HWND listBox = findDescendant(window, L"ListBox", 19);
    ASSERT_TRUE(listBox);
    ASSERT_EQ(SendMessageW(listBox, LB_GETTOPINDEX, 0, 0), 0);

    RECT box;
    GetWindowRect(listBox, &box);
    const int arrowSize = GetSystemMetrics(SM_CXVSCROLL);
    const POINT arrow{box.right - 1 - arrowSize / 2, box.bottom - 1 - arrowSize / 2};
    // The bar's down arrow differs from the list's white once it is drawn
    // (its track may be mostly white, in the library's pattern or Wine's).
    const RECT column{box.right - 1 - arrowSize, box.bottom - 1 - arrowSize, box.right - 1, box.bottom - 1};
    const auto bar = readScreenUntil(column, [](const std::vector<uint32_t>& pixels) {
        return std::count(pixels.begin(), pixels.end(), 0xFFFFFFu) < static_cast<long>(pixels.size()) / 2;
    });
    EXPECT_LT(std::count(bar.begin(), bar.end(), 0xFFFFFFu), static_cast<long>(bar.size()) / 2)
        << "no scroll bar in the composite";

    SetCursorPos(arrow.x, arrow.y);
    INPUT clicks[2]{};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
    EXPECT_TRUE(waitUntil([&] { return SendMessageW(listBox, LB_GETTOPINDEX, 0, 0) > 0; }, 5000));

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST(WidgetDemoWithoutImages, WindowStillAppearsAndExitCodeIsZero)
{
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring folder = std::wstring(temporary) + L"widgetdemo-noicons-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW((programFolder() + L"\\widgetdemo.exe").c_str(), (folder + L"\\widgetdemo.exe").c_str(),
                          FALSE));
    {
        DemoRun run(folder);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.waitForWindow());
        EXPECT_EQ(run.closeAndWait(), 0);
    }
    DeleteFileW((folder + L"\\widgetdemo.exe").c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace tavlin::test
