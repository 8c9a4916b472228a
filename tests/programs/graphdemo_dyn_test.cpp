// Drives the shared-library graph program: its window and graphs over the
// real Tavlin.dll, and its start without the library, with a library that
// lacks a name it never calls and with one that lacks a name it calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "graph/graph_numbers.h"
#include "graph_screen.h"
#include "panel_fixture.h"
#include "program_run.h"

namespace tavlin::test {
namespace {

// The visible top-level windows of a process.
std::vector<HWND> visibleWindowsOf(DWORD processId)
{
    std::vector<HWND> windows;
    for (HWND candidate = GetTopWindow(nullptr); candidate; candidate = GetWindow(candidate, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (owner == processId && IsWindowVisible(candidate))
            windows.push_back(candidate);
    }
    return windows;
}

// Each folder holds the program beside a Tavlin.dll of its own, or none.
std::wstring folderOf(const wchar_t* name) { return programFolder() + L"\\" + name; }

// Starts the program in a folder and expects only the "Error!" box with the
// text; OK ends the program with 0.
void expectErrorBox(const std::wstring& folder, const std::wstring& text)
{
    ProgramRun run{folder, L"graphdemo_dyn.exe", L"Error!"};
    ASSERT_TRUE(run.started);
    HWND box = run.waitForWindow();
    ASSERT_TRUE(box) << "no Error! box";
    EXPECT_EQ(classOf(box), L"#32770");
    // The box's text is its static control, 0xFFFF.
    wchar_t shown[256] = L"";
    GetDlgItemTextW(box, 0xFFFF, shown, 256);
    EXPECT_EQ(std::wstring(shown), text);
    const auto windows = visibleWindowsOf(run.processId());
    ASSERT_EQ(windows.size(), 1u) << "the box alone";
    EXPECT_EQ(windows[0], box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(run.waitForExit(), 0);
}

TEST(GraphDemoDynStart, WithoutTheLibraryOnlyTheErrorBoxShows)
{
    expectErrorBox(folderOf(L"graphdemo_dyn_alone"), L"Could Not open Tavlin.dll");
}

TEST(GraphDemoDynStart, ALibraryWithoutACalledNameShowsTheBoxNamingIt)
{
    expectErrorBox(folderOf(L"graphdemo_dyn_norefresh"), L"Tavlin.dll has no function RefreshPanelEx");
}

TEST(GraphDemoDynStart, ALibraryWithoutAnUncalledNameRunsTheProgram)
{
    ProgramRun run{folderOf(L"graphdemo_dyn_nohotkey"), L"graphdemo_dyn.exe", L"Test"};
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.waitForWindow());
    EXPECT_EQ(childPanels(run.window).size(), 2u);
    EXPECT_EQ(run.closeAndWait(), 0);
}

// The shaded range "blah", translucent red over white, covers much of the
// first plot once the sample is drawn.
bool rangeRed(uint32_t pixel) { return closeTo(pixel, 0xFF9B9B, 12); }
bool firstSampleDrawn(const std::vector<uint32_t>& pixels)
{
    return std::count_if(pixels.begin(), pixels.end(), rangeRed) > static_cast<long>(pixels.size()) / 10;
}

// A run of the program beside the real library.
class GraphDemoDyn : public GraphProgramTest {
protected:
    GraphDemoDyn() : GraphProgramTest(L"graphdemo_dyn.exe") {}
};

TEST_F(GraphDemoDyn, GraphsTakeTheHalvesAndTheDensityPlotShows)
{
    expectHalvesOfTheSampleWindow(window, graphs);

    // The density cells are blends of the minimum green and the maximum blue.
    const RECT plot = clientOnScreen(plotOf(graphs[1]));
    const int y = (plot.top + plot.bottom) / 2;
    readScreenUntil(RECT{plot.left, y, plot.right, y + 1}, mostlyBlends, 20000);

    // The first graph's sample: its range over the white plot, and white beside it.
    const RECT firstPlot = clientOnScreen(plotOf(graphs[0]));
    const auto pixels = readScreenUntil(firstPlot, firstSampleDrawn, 20000);
    EXPECT_TRUE(firstSampleDrawn(pixels));
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), white), static_cast<long>(pixels.size()) / 20);

    // A screenshot for people looking at the run (and the README's).
    pumpMessages(500);
    const RECT shot = clientOnScreen(window);
    savePng(artifactPath(L"graphdemo_dyn"), settledRead(shot), shot.right - shot.left, shot.bottom - shot.top);

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(GraphDemoDyn, ArrowKeysPanTheFirstGraphAndEscapeEnds)
{
    expectArrowKeysPanAndEscapeEnds(run, window, plotOf(graphs[0]), firstSampleDrawn);
}

// A drag pans by whole pixels at every move and stops with the button: a
// quick release, which the library's build turns into a glide, moves nothing more.
TEST_F(GraphDemoDyn, ADragPansAtEachMoveAndNothingMovesAfterTheRelease)
{
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    const int width = plot.right - plot.left;
    const int top = plot.top + (plot.bottom - plot.top) / 4, height = (plot.bottom - plot.top) / 2;
    const RECT band{plot.left, top, plot.right, top + height};
    readScreenUntil(band, firstSampleDrawn, 20000);
    const auto before = settledRead(band);
    const auto shift = [&] { return bestShift(before, settledRead(band), width, height); };

    const POINT start{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
    movePointerTo(start);
    pressLeftButton(true);
    movePointerTo(POINT{start.x + 6, start.y});
    // Shown while the button is still down.
    waitUntil([&] { return shift() == 6; }, 5000);
    EXPECT_EQ(shift(), 6);
    movePointerTo(POINT{start.x + 12, start.y});
    movePointerTo(POINT{start.x + 16, start.y});
    pressLeftButton(false);
    waitUntil([&] { return shift() == 16; }, 5000);
    EXPECT_EQ(shift(), 16);
    pumpMessages(500);
    EXPECT_EQ(shift(), 16) << "moved after the release";
    EXPECT_EQ(run.closeAndWait(), 0);
}

// The text of the program's tooltip once it satisfies `wanted`; the last
// text read past the bound.
template <class Wanted>
std::wstring waitForTip(DWORD processId, Wanted wanted)
{
    std::wstring text;
    waitUntil([&] {
        for (HWND tip = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); tip;
             tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(tip, &owner);
            wchar_t buffer[256] = L"";
            DWORD_PTR copied = 0;
            if (owner == processId &&
                SendMessageTimeoutW(tip, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 1000, &copied)) {
                text = buffer;
                if (wanted(text))
                    return true;
            }
        }
        return false;
    }, 10000);
    return text;
}

// Rests the mouse on a screen point: a real move, so the plot hears it.
void hoverAt(int x, int y)
{
    SetCursorPos(x - 3, y - 3);
    pumpMessages(50);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = 3;
    input.mi.dy = 3;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
}

double densityValue(int column, int row) { return std::cos(column / 10.0) * std::sin(row / 10.0); }

TEST_F(GraphDemoDyn, HoverShowsTheDataAndThePaintedDensityCellOrBar)
{
    // The second graph shows 0..20 on both axes: 60 columns of 20 rows, row 0 on top.
    const RECT plot = clientOnScreen(plotOf(graphs[1]));
    readScreenUntil(RECT{plot.left, plot.top + 2, plot.right, plot.top + 3}, mostlyBlends, 20000);
    const double cellWidth = (plot.right - plot.left) / 60.0, cellHeight = (plot.bottom - plot.top) / 20.0;
    struct Cell {
        int column, row;
    };
    // Left, middle and the last column and row, where a cell size of a
    // twentieth of the span less would read a neighbour.
    for (const Cell cell : {Cell{2, 3}, Cell{30, 10}, Cell{45, 14}, Cell{59, 19}}) {
        hoverAt(plot.left + int((cell.column + 0.5) * cellWidth), plot.top + int((cell.row + 0.5) * cellHeight));
        const std::wstring part = L"  Density: " + defaultText(densityValue(cell.column, cell.row));
        const std::wstring text =
            waitForTip(run.processId(), [&](const std::wstring& tip) { return tip.find(part) != std::wstring::npos; });
        EXPECT_NE(text.find(part), std::wstring::npos) << "cell " << cell.column << ", " << cell.row << ": " << text.c_str();
        // "X: a.b , Y: c.d": one decimal more than the labels of 0..20.
        EXPECT_EQ(text.rfind(L"X: ", 0), 0u) << text.c_str();
        const size_t comma = text.find(L" , Y: ");
        ASSERT_NE(comma, std::wstring::npos) << text.c_str();
        EXPECT_EQ(comma - text.find(L'.'), 2u) << text.c_str();
    }

    // The first graph's horizontal "Bar 2" lies at Y 9 from X 0 to 8 (view 0..16, 0..10).
    const RECT first = clientOnScreen(plotOf(graphs[0]));
    hoverAt(first.left + (first.right - first.left) * 4 / 16, first.top + (first.bottom - first.top) * 1 / 10);
    const std::wstring text = waitForTip(run.processId(), [](const std::wstring& tip) {
        return tip.size() >= 10 && tip.compare(tip.size() - 10, 10, L"  Value: 8") == 0;
    });
    EXPECT_TRUE(text.size() >= 10 && text.compare(text.size() - 10, 10, L"  Value: 8") == 0) << text.c_str();
    EXPECT_EQ(text.find(L"Density"), std::wstring::npos);

    EXPECT_EQ(run.closeAndWait(), 0);
}

// The move that makes the plot's tooltip starts its delay too: one move, and
// the pointer rests.
TEST_F(GraphDemoDyn, TheFirstMoveOverAPlotShowsItsTip)
{
    const RECT plot = clientOnScreen(plotOf(graphs[1]));
    readScreenUntil(RECT{plot.left, plot.top + 2, plot.right, plot.top + 3}, mostlyBlends, 20000);
    // From the window's margin above the graph, then one step onto the plot.
    RECT container{};
    GetWindowRect(graphs[1], &container);
    const int x = (plot.left + plot.right) / 2;
    SetCursorPos(x, container.top - 20);
    pumpMessages(300);
    SetCursorPos(x, (plot.top + plot.bottom) / 2);
    const std::wstring text =
        waitForTip(run.processId(), [](const std::wstring& tip) { return tip.rfind(L"X: ", 0) == 0; });
    EXPECT_EQ(text.rfind(L"X: ", 0), 0u) << text.c_str();
    EXPECT_EQ(run.closeAndWait(), 0);
}

// The X value of a hover text "X: a , Y: b ...".
double hoverX(const std::wstring& text) { return text.rfind(L"X: ", 0) == 0 ? std::wcstod(text.c_str() + 3, nullptr) : NAN; }

void wheelAt(int x, int y, int distance)
{
    hoverAt(x, y);
    pumpMessages(50);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.mouseData = static_cast<DWORD>(distance);
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    SendInput(1, &input, sizeof input);
}

TEST_F(GraphDemoDyn, TheWheelZoomsOnceAboutTheCursorAndOnlyForWholeNotches)
{
    // The first graph shows X 0..16.
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    readScreenUntil(plot, firstSampleDrawn, 20000);
    const int centreX = (plot.left + plot.right) / 2, centreY = (plot.top + plot.bottom) / 2;
    const auto xNear = [](double expected) {
        return [expected](const std::wstring& tip) { return std::fabs(hoverX(tip) - expected) <= 0.15; };
    };
    hoverAt(centreX, centreY);
    const double centre = hoverX(waitForTip(run.processId(), xNear(8.0)));
    ASSERT_NEAR(centre, 8.0, 0.15);
    const auto rightEdge = [&](double expected) {
        hoverAt(plot.right - 1, centreY);
        return hoverX(waitForTip(run.processId(), xNear(expected)));
    };
    EXPECT_NEAR(rightEdge(16.0), 16.0, 0.15);

    // Half a notch does nothing.
    wheelAt(centreX, centreY, 60);
    EXPECT_NEAR(rightEdge(16.0), 16.0, 0.15);

    // Two notches in one message zoom once: the span is divided by 1.5 and
    // the point under the cursor stays; the view shows up to the next tick,
    // so the right edge reads 14, not 8 + 8 / 1.5.
    wheelAt(centreX, centreY, 240);
    const double zoomedEdge = 14;
    EXPECT_NEAR(rightEdge(zoomedEdge), zoomedEdge, 0.15);
    hoverAt(centreX, centreY);
    EXPECT_NEAR(hoverX(waitForTip(run.processId(), xNear(centre))), centre, 0.15);

    // One notch out gives the span back, shown up to a tick again (the
    // range may end just past 16, and so the view at 18), the point under
    // the cursor kept.
    wheelAt(centreX, centreY, -120);
    hoverAt(plot.right - 1, centreY);
    const auto atLeast16 = [](const std::wstring& tip) { return hoverX(tip) >= 16.0 - 0.15; };
    EXPECT_GE(hoverX(waitForTip(run.processId(), atLeast16)), 16.0 - 0.15);
    hoverAt(centreX, centreY);
    EXPECT_NEAR(hoverX(waitForTip(run.processId(), xNear(centre))), centre, 0.15);

    EXPECT_EQ(run.closeAndWait(), 0);
}

// The centre columns of the axis numbers under a plot, left to right: runs
// of dark pixels in a band of their rows, digits of one number joined.
std::vector<int> numberCentresUnder(const RECT& plot)
{
    // Below the frame and the last Y number, above the axis title.
    const RECT band{plot.left - 20, plot.bottom + 9, plot.right + 20, plot.bottom + 15};
    const int width = band.right - band.left, height = band.bottom - band.top;
    const std::vector<uint32_t> pixels = settledRead(band);
    std::vector<bool> dark(width, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[y * width + x];
            dark[x] = dark[x] || ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) < 3 * 128;
        }
    std::vector<int> centres;
    int start = -1, end = -1;
    for (int x = 0; x <= width; ++x) {
        if (x < width && dark[x]) {
            if (start < 0 || x - end > 4) {
                if (start >= 0)
                    centres.push_back(band.left + (start + end) / 2);
                start = x;
            }
            end = x;
        }
    }
    if (start >= 0)
        centres.push_back(band.left + (start + end) / 2);
    return centres;
}

// The columns of a row where the first ruler (X 6, translucent red) lies
// over the range "blah", in the second quarter of the plot, where no series
// crosses low rows.
std::vector<int> rulerColumns(const RECT& plot, int y)
{
    const int quarter = (plot.right - plot.left) / 4;
    const std::vector<uint32_t> row = settledRead(RECT{plot.left + quarter, y, plot.left + 2 * quarter, y + 1});
    std::vector<int> columns;
    for (size_t x = 0; x < row.size(); ++x)
        if (closeTo(row[x], 0xF33131, 30))
            columns.push_back(plot.left + quarter + int(x));
    return columns;
}

TEST_F(GraphDemoDyn, TheViewSnapsToTicksAtEvenStepsAndAPixelPanMovesThem)
{
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    readScreenUntil(plot, firstSampleDrawn, 20000);
    const int width = plot.right - plot.left;
    // One notch at the centre: X 0..16 becomes 2.67..13.33, shown from tick 2 to tick 14.
    wheelAt(plot.left + width / 2, (plot.top + plot.bottom) / 2, 120);
    std::vector<int> centres;
    waitUntil([&] { return (centres = numberCentresUnder(plot)).size() == 7; }, 5000);
    ASSERT_EQ(centres.size(), 7u) << "the numbers 2, 4, ..., 14";
    // The first and the last number sit on the plot's edges, the others at even steps.
    for (size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], plot.left + width * double(i) / 6, 2.0) << "number " << i;
    // The content is mapped from tick 2 to tick 14 too: the ruler at X 6 lies a
    // third across (from the ranges it would lie 12 pixels further left).
    // Above the tick marks, one of which covers it.
    const std::vector<int> ruler = rulerColumns(plot, plot.bottom - 20);
    ASSERT_FALSE(ruler.empty());
    for (int column : ruler)
        EXPECT_NEAR(column, plot.left + width / 3.0, 2.0);

    // A pixel to the right: every number follows, the last one off the plot loses its number.
    postKey(window, WM_KEYDOWN, VK_LEFT);
    std::vector<int> moved;
    waitUntil([&] { return (moved = numberCentresUnder(plot)).size() == 6; }, 5000);
    ASSERT_EQ(moved.size(), 6u);
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_EQ(moved[i], centres[i] + 1) << "number " << i;

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(GraphDemoDyn, TheRangeDialogShowsTheSnappedView)
{
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    readScreenUntil(plot, firstSampleDrawn, 20000);
    const int width = plot.right - plot.left;
    wheelAt(plot.left + width / 2, (plot.top + plot.bottom) / 2, 120);
    waitUntil([&] { return numberCentresUnder(plot).size() == 7; }, 5000);
    // Set ranges (65533, drawn second at start-up) opens the modeless dialog.
    PostMessageW(GetWindow(plotOf(graphs[0]), GW_CHILD), WM_COMMAND, MAKEWPARAM(65533, 0), 0);
    HWND dialog = nullptr;
    waitUntil([&] {
        for (HWND candidate : visibleWindowsOf(run.processId()))
            if (classOf(candidate) == L"#32770")
                dialog = candidate;
        return dialog != nullptr;
    }, 5000);
    ASSERT_TRUE(dialog);
    // The X fields hold the ticks the view snapped to, not the range 2.67..13.33.
    wchar_t minimum[64] = L"", maximum[64] = L"";
    GetDlgItemTextW(dialog, 102, minimum, 64);
    GetDlgItemTextW(dialog, 104, maximum, 64);
    EXPECT_EQ(std::wstring(minimum), L"2");
    EXPECT_EQ(std::wstring(maximum), L"14");
    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(GraphDemoDyn, ZoomingOutStopsBeforeEitherEndPassesTwoToThe52)
{
    // About the right edge only the left end grows: it must stop too.
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    readScreenUntil(plot, firstSampleDrawn, 20000);
    const int centreY = (plot.top + plot.bottom) / 2;
    constexpr double limit = 4503599627370496.0;
    // 1.5^90 is far beyond 2^52 / 16.
    for (int notch = 0; notch < 90; ++notch)
        wheelAt(plot.right - 1, centreY, -120);
    pumpMessages(500);
    hoverAt(plot.left, centreY);
    const std::wstring text =
        waitForTip(run.processId(), [](const std::wstring& tip) { return hoverX(tip) < -1e14; });
    const double leftEnd = hoverX(text);
    EXPECT_LT(leftEnd, -limit / 1.5 / 1.5) << text.c_str();
    EXPECT_GE(leftEnd, -limit) << text.c_str();

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(GraphDemoDyn, ZoomingInStopsBeforeLabelsNeedFiveDecimalsAndTheTipShowsTheView)
{
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    readScreenUntil(plot, firstSampleDrawn, 20000);
    const int centreX = (plot.left + plot.right) / 2, centreY = (plot.top + plot.bottom) / 2;
    // 16 / 1.5^40 is far below a step of 0.0001.
    for (int notch = 0; notch < 40; ++notch)
        wheelAt(centreX, centreY, 120);
    pumpMessages(500);
    // The decimals of a hover text's X part.
    const auto decimalsOf = [](const std::wstring& tip) {
        const size_t point = tip.find(L'.'), comma = tip.find(L" , Y: ");
        return point < comma && comma != std::wstring::npos ? int(comma - point - 1) : 0;
    };
    // The tip at a point once it differs from the one read before.
    const auto tipAt = [&](int x, const std::wstring& before) {
        hoverAt(x, centreY);
        return waitForTip(run.processId(),
                          [&](const std::wstring& tip) { return tip.rfind(L"X: ", 0) == 0 && tip != before; });
    };
    const std::wstring left = tipAt(plot.left + 3, L""), right = tipAt(plot.right - 1, left);
    // One decimal more than labels of at most 4.
    EXPECT_GE(decimalsOf(right), 2) << right.c_str();
    EXPECT_LE(decimalsOf(right), 5) << right.c_str();
    EXPECT_LT(hoverX(left), hoverX(right)) << left.c_str() << " / " << right.c_str();
    // A further notch is refused: the tip still describes the view shown.
    wheelAt(centreX, centreY, 120);
    pumpMessages(300);
    // The X parts: under Wine the pointer may land a pixel off in Y, which
    // the finely zoomed Y part shows.
    const auto xPart = [](const std::wstring& tip) { return tip.substr(0, tip.find(L" , Y: ")); };
    const std::wstring leftAgain = tipAt(plot.left + 3, tipAt(centreX, right));
    EXPECT_EQ(xPart(leftAgain), xPart(left));
    EXPECT_EQ(xPart(tipAt(plot.right - 1, leftAgain)), xPart(right));

    EXPECT_EQ(run.closeAndWait(), 0);
}

TEST_F(GraphDemoDyn, MenuCommandsZoomAboutTheCentreAndDefaultRangesRestore)
{
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    readScreenUntil(plot, firstSampleDrawn, 20000);
    HWND plotPage = GetWindow(plotOf(graphs[0]), GW_CHILD);
    ASSERT_TRUE(plotPage);
    const int centreY = (plot.top + plot.bottom) / 2;
    const auto rightEdge = [&](double expected) {
        hoverAt(plot.right - 1, centreY);
        return hoverX(waitForTip(run.processId(), [expected](const std::wstring& tip) {
            return std::fabs(hoverX(tip) - expected) <= 0.15;
        }));
    };
    // The command numbers follow the eight drawn at start-up from 65535 down:
    // Use default ranges 65534, Zoom In 65529, Zoom Out 65528, 65527 unused.
    const auto command = [&](int number, int notification = 0) {
        PostMessageW(plotPage, WM_COMMAND, MAKEWPARAM(number, notification), 0);
    };
    EXPECT_NEAR(rightEdge(16.0), 16.0, 0.15);
    command(65529);
    // The range ends near 8 + 8 / 1.5; the view shows up to its tick 14.
    const double zoomedEdge = 14;
    EXPECT_NEAR(rightEdge(zoomedEdge), zoomedEdge, 0.15);
    // The unused number and a notification change nothing.
    command(65527);
    command(65528, 1);
    EXPECT_NEAR(rightEdge(zoomedEdge), zoomedEdge, 0.15);
    command(65528);
    EXPECT_NEAR(rightEdge(16.0), 16.0, 0.15);
    // After a zoom and a pan the default ranges come back with no pan.
    command(65529);
    postKey(window, WM_KEYDOWN, VK_LEFT);
    EXPECT_NEAR(rightEdge(zoomedEdge), zoomedEdge, 0.2);
    command(65534);
    EXPECT_NEAR(rightEdge(16.0), 16.0, 0.15);
    hoverAt(plot.left, centreY);
    EXPECT_NEAR(hoverX(waitForTip(run.processId(), [](const std::wstring& tip) {
        return std::fabs(hoverX(tip)) <= 0.05;
    })), 0.0, 0.05);

    EXPECT_EQ(run.closeAndWait(), 0);
}

// Holds Ctrl down through SendInput while it lives; a key-down without its
// key-up would stay down for the rest of the session.
struct ControlHeld {
    ControlHeld() { send(0); }
    ~ControlHeld() { send(KEYEVENTF_KEYUP); }
    static void send(DWORD flags)
    {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_CONTROL;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_CONTROL, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = flags;
        SendInput(1, &input, sizeof input);
        pumpMessages(50);
    }
};

// A Ctrl-drag on a plot page from one client point to another; `during`
// runs with the button still down at the end point.
template <class During>
void boxDrag(HWND page, POINT from, POINT to, During during)
{
    movePointerTo(screenPoint(page, from.x, from.y));
    // Pressed after the move: a tooltip shown under the pointer may sync the
    // key state with the X server's, where Ctrl is up.
    ControlHeld control;
    pressLeftButton(true);
    movePointerTo(screenPoint(page, (from.x + to.x) / 2, (from.y + to.y) / 2));
    movePointerTo(screenPoint(page, to.x, to.y));
    during();
    pressLeftButton(false);
}

// The Y value of a hover text "X: a , Y: b ...".
double hoverY(const std::wstring& text)
{
    const size_t at = text.find(L" , Y: ");
    return at == std::wstring::npos ? NAN : std::wcstod(text.c_str() + at + 6, nullptr);
}

TEST_F(GraphDemoDyn, ABoxZoomSnapsToTicksAtOnceWithALiveTipOfItsCorners)
{
    // The first graph shows X 0..16 and Y 0..10 with no pan.
    const RECT plot = clientOnScreen(plotOf(graphs[0]));
    readScreenUntil(plot, firstSampleDrawn, 20000);
    HWND page = GetWindow(plotOf(graphs[0]), GW_CHILD);
    ASSERT_TRUE(page);
    RECT client{};
    GetClientRect(page, &client);
    const int width = client.right, height = client.bottom;
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 200);
    const auto dataX = [&](int x) { return x * 16.0 / width; };
    const auto dataY = [&](int y) { return (height - y) * 10.0 / height; };

    // Either end of an axis snapped as the labels of a plot of that length
    // would show the box: the maximum from the snapped minimum.
    struct Axis {
        double minimum, maximum;
    };
    const auto snapped = [](double a, double b, int length) {
        const int wanted = wantedTickCount(length, 40);
        const int count = countAxisTicks(std::min(a, b), std::max(a, b), wanted);
        const double first = tickValue(std::min(a, b), std::max(a, b), wanted, 0);
        return Axis{first, tickValue(first, std::max(a, b), wanted, count > 1 ? count - 1 : count)};
    };
    const POINT corner{width * 27 / 100, height * 24 / 100}, opposite{width * 67 / 100, height * 77 / 100};
    const Axis x = snapped(dataX(corner.x), dataX(opposite.x), width);
    const Axis y = snapped(dataY(corner.y), dataY(opposite.y), height);
    ASSERT_LT(x.minimum, x.maximum);
    ASSERT_LT(y.minimum, y.maximum);

    // The shown view read at the page's corners; after the zoom, pan 0
    // puts the snapped ends on the edges.
    // One decimal shown: within half its unit.
    const auto shows = [](double value, double expected) { return std::fabs(value - expected) <= 0.06; };
    // Read a few pixels inside the corners (hoverAt comes from 3 pixels up
    // and left), each after leaving the page: a tip hidden by a click
    // reads back its old text until the pointer comes back into the page.
    const auto expectView = [&](Axis expectedX, Axis expectedY, const char* when) {
        const double pixelX = (expectedX.maximum - expectedX.minimum) / width;
        const double pixelY = (expectedY.maximum - expectedY.minimum) / height;
        struct Probe {
            POINT at;
            double x, y;
        };
        for (const Probe probe : {Probe{{3, 3}, expectedX.minimum + 3 * pixelX, expectedY.maximum - 3 * pixelY},
                                  Probe{{width - 1, height - 1}, expectedX.maximum - pixelX,
                                        expectedY.minimum + pixelY}}) {
            movePointerTo(screenPoint(page, -20, -20));
            const POINT screen = screenPoint(page, probe.at.x, probe.at.y);
            hoverAt(screen.x, screen.y);
            const std::wstring text = waitForTip(run.processId(), [&](const std::wstring& tip) {
                return shows(hoverX(tip), probe.x) && shows(hoverY(tip), probe.y);
            });
            EXPECT_TRUE(shows(hoverX(text), probe.x) && shows(hoverY(text), probe.y))
                << when << ": " << text.c_str() << " wanted " << probe.x << ", " << probe.y;
        }
    };

    // While the box grows the tip names the start corner first, each number
    // with one decimal as the labels "16" and "10" have none.
    const auto tipOf = [&](POINT start, POINT end) {
        return L"X: " + fixedText(dataX(start.x), 1) + L" , Y: " + fixedText(dataY(start.y), 1) + L"  X2: " +
               fixedText(dataX(end.x), 1) + L" , Y2: " + fixedText(dataY(end.y), 1);
    };
    const auto dragAndCheckTip = [&](POINT start, POINT end) {
        // The press hides the tip, which reads back its old text until a move shows it again.
        boxDrag(page, start, end, [&] {
            const std::wstring wanted = tipOf(start, end);
            EXPECT_EQ(waitForTip(run.processId(), [&](const std::wstring& tip) { return tip == wanted; }), wanted);
        });
    };
    const Axis defaultX{0, 16}, defaultY{0, 10};
    dragAndCheckTip(corner, opposite);
    expectView(x, y, "top-left to bottom-right");

    // The default ranges are those of setGraphRanges, not the box's.
    PostMessageW(page, WM_COMMAND, 65534, 0);
    expectView(defaultX, defaultY, "default ranges");

    // The opposite drag gives the same view.
    dragAndCheckTip(opposite, corner);
    expectView(x, y, "bottom-right to top-left");

    // A Ctrl-click changes nothing.
    PostMessageW(page, WM_COMMAND, 65534, 0);
    expectView(defaultX, defaultY, "default ranges again");
    boxDrag(page, corner, corner, [] {});
    pumpMessages(200);
    expectView(defaultX, defaultY, "after a Ctrl-click");

    EXPECT_EQ(run.closeAndWait(), 0);
}

}  // namespace
}  // namespace tavlin::test
