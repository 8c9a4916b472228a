// The benchmark program: redraws, creating and freeing controls, and skin
// loading, each as a ratio to what the same pixels or windows cost without
// the library, measured in one run. "--short" is ctest's quick run: it checks
// that every case really renders and fails only on a broken run, never on a ratio.

#include "benchmark.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tavlin.h"
#include "test_support.h"

namespace tavlin::benchmark {

namespace {

// A latch: fail() sets it and nothing clears it, so one failed check makes the exit status 1 even
// when later cases succeed.
bool runBroken = false;

// Leaves all messages to DefWindowProcW, which erases with the class brush and validates the
// window on WM_PAINT, so the plain window adds no work of its own to a measurement.
LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

double nowMilliseconds()
{
    // Queried on the first call only; the frequency is fixed while the system runs, so later calls
    // pay for one counter read.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Converting to double before the division keeps fractions of a millisecond: 25,000 ticks at
    // 10,000,000 a second give 2.5.
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// `run` returns its own elapsed time, so it can keep its setup out of the figure. It may also
// return stored values, which is how the other benchmarks take the median of times already
// recorded.
double medianOf(int repetitions, const std::function<double()>& run)
{
    std::vector<double> times;
    // Zero or negative repetitions still run once, because the indexing below needs at least one
    // element.
    for (int i = 0; i < std::max(repetitions, 1); ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    // An even number of times has no middle one, so the two around it are averaged: 1, 2, 3, 4
    // gives middle = 2 and (2 + 3) / 2 = 2.5.
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

double floorMilliseconds(HWND window, int width, int height, int repetitions)
{
    void* bits = nullptr;
    HBITMAP bitmap = test::makeDibSection(width, height, 32, &bits);
    auto* pixels = static_cast<uint32_t*>(bits);
    // Writes varied, opaque pixels before any timing. Pixel 1 is 2654435761 (0x9E3779B1) shifted
    // right by 8, then given alpha FF: 0xFF9E3779. Without a bitmap the loop is skipped, as
    // `pixels` would be null.
    for (size_t i = 0; bitmap && i < static_cast<size_t>(width) * height; ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    HDC dc = GetDC(window);
    // At least five copies are timed, even in a short run of three repetitions, because the other
    // figures are divided by this one.
    const double floor = medianOf(std::max(repetitions, 5), [&] {
        const double start = nowMilliseconds();
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        // GDI may batch calls, so without the flush the clock could stop before the copy is
        // carried out.
        GdiFlush();
        return nowMilliseconds() - start;
    });
    ReleaseDC(window, dc);
    // The bitmap has to be out of the DC before DeleteObject, which fails on a bitmap that is
    // still selected.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return floor;
}

void printHeading(const std::string& title)
{
    // The column widths (58, 10, 22) must match those in printRow, or the headings no longer stand
    // over their columns.
    std::printf("\n%s\n%-58s %-10s %-22s %s\n", title.c_str(), "figure", "size", "measured", "target");
    std::fflush(stdout);
}

void printRow(const std::string& figure, const SIZE& size, const std::string& measured, const std::string& target)
{
    // The dash stays for a row without a size, that is when cx is zero or negative.
    char area[24] = "-";
    if (size.cx > 0)
        std::snprintf(area, sizeof area, "%ldx%ld", size.cx, size.cy);
    std::printf("%-58s %-10s %-22s %s\n", figure.c_str(), area, measured.c_str(), target.c_str());
    // Flushed row by row, so the finished figures are already out if a later case crashes or
    // hangs.
    std::fflush(stdout);
}

std::string ratioText(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

std::string millisecondsText(double milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", milliseconds);
    return text;
}

// Only reports and records: it neither throws nor exits, so a caller that cannot go on must return
// by itself.
void fail(const std::string& what)
{
    std::printf("BROKEN RUN: %s\n", what.c_str());
    std::fflush(stdout);
    runBroken = true;
}

bool failed() { return runBroken; }

// The pattern repeats every 20 indices, so 20, 100 and 400 controls have the same mix: index 47
// becomes 7, a list view. The index must not be negative, since % would then give a negative
// subscript.
ControlKind controlKindAt(int index)
{
    static const ControlKind pattern[20] = {
        ControlKind::Static,   ControlKind::Button,   ControlKind::Edit,     ControlKind::ListBox,
        ControlKind::Static,   ControlKind::CheckBox, ControlKind::Button,   ControlKind::ListView,
        ControlKind::Static,   ControlKind::Toolbar,  ControlKind::ListBox,  ControlKind::Button,
        ControlKind::Static,   ControlKind::ComboBox, ControlKind::Trackbar, ControlKind::Edit,
        ControlKind::Static,   ControlKind::CheckBox, ControlKind::ListBox,  ControlKind::Button};
    return pattern[index % 20];
}

// Picks 7 of the 20 controls in the pattern: five static texts, the toolbar and the trackbar. The
// redraw benchmark times these alone in a plain window.
bool isRepaintedByEveryComposite(ControlKind kind)
{
    return kind == ControlKind::Static || kind == ControlKind::Toolbar || kind == ControlKind::Trackbar;
}

HWND createControl(HWND parent, int index, int count, int width, int height)
{
    // A grid of nearly square cells that holds `count` controls.
    int columns = 1;
    // Tries column counts until columns times rows holds them all, with rows being columns *
    // height / width rounded up. For 20 controls in 800x600, four columns give 4 * 3 = 12 and five
    // give 5 * 4 = 20, so cells are 160x150. The width must be positive.
    while (columns * ((columns * height + width - 1) / width) < count)
        ++columns;
    const int rows = (count + columns - 1) / columns;
    // With a count of 0 there are no rows, and the max keeps the division valid.
    const int cellWidth = width / columns, cellHeight = height / std::max(rows, 1);
    // Cells fill row by row with a margin of 2 pixels. In that 5x4 grid index 7 is column 2, row
    // 1, at (322, 152), and measures 156x146.
    const int x = index % columns * cellWidth + 2, y = index / columns * cellHeight + 2;
    const int w = std::max(cellWidth - 4, 8), h = std::max(cellHeight - 4, 8);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // For a child window the menu argument carries the control's identifier, here 1000 + index and
    // so unique within its parent.
    const auto make = [&](const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD extended = 0) {
        return CreateWindowExW(extended, windowClass, text, child | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000 + index)), instance, nullptr);
    };
    HWND window = nullptr;
    switch (controlKindAt(index)) {
    case ControlKind::Static:
        window = make(L"Static", L"A static text", SS_LEFT);
        break;
    case ControlKind::Button:
        window = make(L"Button", L"Button", BS_PUSHBUTTON);
        break;
    case ControlKind::CheckBox:
        window = make(L"Button", L"Check box", BS_AUTOCHECKBOX);
        break;
    case ControlKind::Edit:
        window = make(L"Edit", L"Some text", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
        break;
    case ControlKind::ListBox:
        window = make(L"ListBox", L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
        // A control that could not be created gets no items, and the null handle goes back to the
        // caller to report.
        for (int i = 0; window && i < 12; ++i)
            SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"List box item"));
        break;
    case ControlKind::ListView:
        window = make(WC_LISTVIEWW, L"", LVS_LIST, WS_EX_CLIENTEDGE);
        for (int i = 0; window && i < 12; ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            // LVITEMW takes a non-const pointer, but inserting an item only reads the text.
            item.pszText = const_cast<wchar_t*>(L"List view item");
            SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        break;
    case ControlKind::ComboBox:
        window = make(L"ComboBox", L"", CBS_DROPDOWNLIST);
        for (int i = 0; window && i < 5; ++i)
            SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Combo item"));
        // A drop-down list shows an empty field until an item is selected, so the first one is
        // chosen to give it text to paint.
        if (window)
            SendMessageW(window, CB_SETCURSEL, 0, 0);
        break;
    case ControlKind::Toolbar: {
        // Without CCS_NORESIZE and CCS_NOPARENTALIGN the toolbar would size and place itself along
        // its parent's edge instead of staying in its cell.
        window = make(TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN |
                                                  CCS_NODIVIDER);
        if (window)
            test::addTextButtons(window);
        break;
    }
    case ControlKind::Trackbar:
        window = make(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS);
        if (window)
            SendMessageW(window, TBM_SETPOS, TRUE, 30);
        break;
    }
    return window;
}

HWND createHostWindow(int width, int height, bool visible)
{
    // A system colour index plus one is accepted as a class brush. The redraw benchmark reads this
    // brush back to time the parent's fill alone.
    const wchar_t* windowClass = test::registerWindowClass(L"TavlinBenchmarkHost", hostProcedure,
                                                           LoadCursorW(nullptr, IDC_ARROW),
                                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // A popup without border or caption has a client area equal to its window size, so width and
    // height need no adjustment.
    HWND window = CreateWindowExW(0, windowClass, L"Tavlin benchmark", WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0),
                                  0, 0, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Paints at once, so the first paint does not fall into a later measurement.
    if (visible && window)
        UpdateWindow(window);
    return window;
}

}  // namespace tavlin::benchmark

// The graph benchmark shares the helpers above and has a main of its own.
#ifndef TAVLIN_BENCHMARK_HELPERS_ONLY
int main(int argc, char** argv)
{
    using namespace tavlin::benchmark;
    Settings settings;
    // "--only redraws|creation|skins" runs one part of the table; "--size
    // WxH" and "--counts N,N..." replace the full run's sizes and counts.
    const char* only = nullptr;
    // Collected apart and applied after the defaults, so the order of options does not matter:
    // "--size 640x480 --short" still runs at 640x480.
    std::vector<SIZE> sizes;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--short") == 0) {
            settings.shortRun = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            long width = 0, height = 0;
            // Both numbers must be read and be positive, so "640" alone adds nothing. Each further
            // --size adds another size.
            if (std::sscanf(argv[++i], "%ldx%ld", &width, &height) == 2 && width > 0 && height > 0)
                sizes.push_back(SIZE{width, height});
        } else if (std::strcmp(argv[i], "--counts") == 0 && i + 1 < argc) {
            for (const char* at = argv[++i]; *at;) {
                char* end = nullptr;
                const long count = std::strtol(at, &end, 10);
                // No number could be read here; without the break the loop would stay at this
                // position forever. "20,x" therefore keeps 20 and stops.
                if (end == at)
                    break;
                if (count > 0)
                    counts.push_back(static_cast<int>(count));
                at = *end == ',' ? end + 1 : end;
            }
        }
    const auto runs = [only](const char* part) { return !only || std::strcmp(only, part) == 0; };
    if (settings.shortRun) {
        settings.repetitions = 3;
        settings.creationRepetitions = 1;
        settings.sizes = {{800, 600}};
        settings.controlCounts = {20};
    } else {
        settings.sizes = {{800, 600}, {1920, 1080}};
        settings.controlCounts = {20, 100, 400};
    }
    if (!sizes.empty())
        settings.sizes = sizes;
    if (!counts.empty())
        settings.controlCounts = counts;
    // The common control classes must be registered before createControl asks for a list view,
    // toolbar or trackbar.
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    StartTavlin();
    std::printf("Tavlin benchmark (%s run): medians of %d repetitions; the floor is one BitBlt of the same area\n"
                "from a 32-bit memory DC into the same window.\n",
                settings.shortRun ? "short" : "full", settings.repetitions);
    if (runs("redraws"))
        runRedraws(settings);
    if (runs("creation"))
        runCreation(settings);
    if (runs("skins"))
        runSkinLoading(settings);
    // Comes after all parts have run, since each of them makes and frees panels or gradients of
    // the library.
    Tavlin_End();
    std::printf("\n%s\n", failed() ? "The run is broken: see the lines above." : "Every case rendered as it should.");
    return failed() ? 1 : 0;
}
#endif
