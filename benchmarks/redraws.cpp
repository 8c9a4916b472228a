// Full redraws of a root page for each background kind with 0, 20, 100 and 400
// controls, a 200x200 refresh of each, a translucent nested page, and what the
// hosted repaints of every composite and the Office backgrounds' passes cost
// alone. Each timed redraw must be one render, and the screen must show the
// panel's buffer afterwards.

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "benchmark.h"
#include "core/core_internal.h"
#include "render/render_internal.h"
#include "tavlin.h"
#include "test_support.h"

namespace tavlin::benchmark {

namespace {

// What the pages' callback counts and draws.
struct CallbackState {
    HWND countedPage = nullptr;  // renders are the callback's WM_PAINT for this page
    int renders = 0;
    int officeStyle = 0;  // a UI style whose background the callback erases with, or 0
    RECT area{};
};
CallbackState callbackState;

LRESULT CALLBACK pageCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT && window == callbackState.countedPage)
        ++callbackState.renders;
    if (message == WM_ERASEBKGND && callbackState.officeStyle)
        drawUiStyleBackground(reinterpret_cast<HDC>(wParam), callbackState.officeStyle, 6, &callbackState.area, 0);
    return 0;
}

enum class Background { Gradient, TabPane, PlainColour, Office2003, Office2007, TiledImage, PlacedImage };

struct BackgroundKind {
    Background kind;
    const char* name;
};
// Image kinds come last: a page's image layer can be replaced but not removed.
const BackgroundKind backgroundKinds[] = {
    {Background::Gradient, "gradient"},
    {Background::TabPane, "themed tab pane (value 0)"},
    {Background::PlainColour, "plain colour (value 2)"},
    {Background::Office2003, "Office 2003 background"},
    {Background::Office2007, "Office 2007 background"},
    {Background::TiledImage, "tiled image"},
    {Background::PlacedImage, "placed image"},
};

struct Resources {
    INT_PTR gradient = 0;
    HBITMAP tile = nullptr;
    HBITMAP picture = nullptr;
};

void applyBackground(INT_PTR panel, const BackgroundKind& kind, const Resources& resources)
{
    callbackState.officeStyle = kind.kind == Background::Office2003   ? UISTYLE_OFFICE2003
                                : kind.kind == Background::Office2007 ? UISTYLE_OFFICE2007
                                                                      : 0;
    switch (kind.kind) {
    case Background::Gradient:
        SetPanelExPageBackground(panel, 0, static_cast<int>(resources.gradient), nullptr, 0, 0, 0, 0, 0, 1);
        break;
    case Background::TabPane:
        SetPanelExPageBackground(panel, 0, 0, nullptr, 0, 0, 0, 0, 0, 1);
        break;
    case Background::PlainColour:
        SetPanelExPageBackground(panel, 0, 2, nullptr, 0, 0, 0, 0, 0, 1);
        break;
    case Background::Office2003:
    case Background::Office2007:
        SetPanelExPageBackground(panel, 0, -1, nullptr, 0, 0, 0, 0, 0, 1);
        break;
    case Background::TiledImage:
        SetPanelExPageBackground(panel, 0, 2, resources.tile, 0, 0, 0, 0, 0x300, 1);
        break;
    case Background::PlacedImage:
        SetPanelExPageBackground(panel, 0, 2, resources.picture, 0, 0, 0, 0, 0x30, 1);
        break;
    }
}

// One refresh of the root, timed; a refresh that is not exactly one render breaks the run.
double timedRefresh(INT_PTR panel, const RECT* part, const std::string& what)
{
    RECT rectangle = part ? *part : RECT{};
    callbackState.renders = 0;
    const double start = nowMilliseconds();
    RefreshPanelEx(panel, part ? &rectangle : nullptr, 0);
    GdiFlush();
    const double elapsed = nowMilliseconds() - start;
    if (callbackState.renders != 1)
        fail(what + ": a redraw made " + std::to_string(callbackState.renders) + " renders");
    return elapsed;
}

// What the window shows: the screen under an X display (read after Wine has
// flushed its surfaces), else the window's own pixels (the null display
// driver's screen does not show windows).
std::vector<uint32_t> shownPixels(HWND window, int width, int height)
{
    wchar_t display[8] = L"";
    GetEnvironmentVariableW(L"TAVLIN_WINE_DISPLAY", display, 8);
    if (std::wstring(display) == L"x11")
        return test::readScreen(RECT{0, 0, width, height});
    test::pumpMessages(50);
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels = test::readPixels(dc, RECT{0, 0, width, height});
    ReleaseDC(window, dc);
    return pixels;
}

// What the page window shows against the panel's buffer, colour channels only.
void checkScreenShowsBuffer(INT_PTR panel, HWND page, int width, int height, const std::string& what)
{
    const std::vector<uint32_t> screen = shownPixels(page, width, height);
    HDC buffer = GetPanelExDC(panel);
    if (!buffer) {
        fail(what + ": the panel has no buffer");
        return;
    }
    const std::vector<uint32_t> pixels = test::readPixels(buffer, RECT{0, 0, width, height});
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < screen.size(); ++i)
        if (pixels[i] != screen[i] && !differing++)
            first = i;
    if (differing) {
        char text[160];
        std::snprintf(text, sizeof text,
                      ": %zu pixels on screen differ from the buffer, the first at (%zu, %zu): %06x for %06x",
                      differing, first % width, first / width, screen[first], pixels[first]);
        fail(what + text);
    }
}

// A root panel filling a host window, its page holding `count` controls that
// were created while the window was hidden; shown and settled.
struct RootPage {
    HWND host = nullptr;
    INT_PTR panel = 0;
    HWND page = nullptr;

    RootPage(int width, int height, int count, int background)
    {
        host = createHostWindow(width, height, false);
        panel = CreatePanelEx(Tavlin_Any, host, 0, 0, width, height, pageCallback);
        page = AddPanelExPage(panel, background);
        for (int i = 0; i < count; ++i)
            createControl(page, i, count, width, height);
        callbackState.countedPage = page;
        callbackState.area = RECT{0, 0, width, height};
        ShowWindow(host, SW_SHOWNOACTIVATE);
        UpdateWindow(host);
        test::pumpMessages(300);
    }
    ~RootPage()
    {
        FreePanelEx(panel);
        DestroyWindow(host);
        test::pumpMessages(0);
    }
};

// The hosted kinds every composite repaints, in a plain window: their repaint alone.
double hostedRepaintsAlone(int width, int height, int repetitions)
{
    HWND plain = createHostWindow(width, height, true);
    std::vector<HWND> repainted;
    for (int i = 0; i < 20; ++i) {
        HWND control = createControl(plain, i, 20, width, height);
        if (isRepaintedByEveryComposite(controlKindAt(i)))
            repainted.push_back(control);
    }
    test::pumpMessages(200);
    const double cost = medianOf(repetitions, [&] {
        const double start = nowMilliseconds();
        for (HWND control : repainted)
            RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        GdiFlush();
        return nowMilliseconds() - start;
    });
    DestroyWindow(plain);
    test::pumpMessages(0);
    return cost;
}

struct BlendCosts {
    double reference = 0, sse2 = 0;
};

// One translucent page's blend of the whole area: GdiAlphaBlend against the
// library's SSE2 source-over, between two 32-bit DIB sections.
BlendCosts blendCosts(int width, int height, int repetitions)
{
    HBITMAP source = test::makeBitmap(width, height, [](int x, int y) {
        const uint32_t alpha = static_cast<uint32_t>(x + y) & 0xFF;
        return alpha << 24 | (alpha / 2) << 16 | (alpha / 3) << 8 | alpha / 4;
    });
    HBITMAP target = test::makeBitmap(width, height, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * y); });
    HDC sourceDC = CreateCompatibleDC(nullptr), targetDC = CreateCompatibleDC(nullptr);
    HGDIOBJ previousSource = SelectObject(sourceDC, source), previousTarget = SelectObject(targetDC, target);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    const auto timed = [&](auto function) {
        return medianOf(std::max(repetitions, 5), [&] {
            const double start = nowMilliseconds();
            function(targetDC, 0, 0, width, height, sourceDC, 0, 0, width, height, blend);
            GdiFlush();
            return nowMilliseconds() - start;
        });
    };
    BlendCosts costs;
    costs.reference = timed(GdiAlphaBlend);
    costs.sse2 = timed(blendSourceOver);
    SelectObject(sourceDC, previousSource);
    SelectObject(targetDC, previousTarget);
    DeleteDC(sourceDC);
    DeleteDC(targetDC);
    DeleteObject(source);
    DeleteObject(target);
    return costs;
}

// The full-area passes of one render of a root page with background -1
// whose callback erases with a UI-style background, each alone into a
// 32-bit buffer: the parent's class brush, the parent's own erase through
// DrawThemeParentBackground, the callback's strip copy. The fourth is the
// copy to the screen, the floor.
struct OfficePasses {
    double brushFill = 0, parentErase = 0, stripCopy = 0;
};

OfficePasses officePasses(int width, int height, int repetitions)
{
    OfficePasses costs;
    HWND host = createHostWindow(width, height, false);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, host, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    HBITMAP buffer = test::makeBitmap(width, height, [](int, int) { return 0xFF000000u; });
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, buffer);
    const RECT area{0, 0, width, height};
    const auto timed = [&](auto pass) {
        pass();  // the first call may fill caches
        return medianOf(std::max(repetitions, 5), [&] {
            const double start = nowMilliseconds();
            pass();
            GdiFlush();
            return nowMilliseconds() - start;
        });
    };
    const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(host, GCLP_HBRBACKGROUND));
    costs.brushFill = timed([&] { FillRect(dc, &area, brush); });
    if (uxTheme.DrawThemeParentBackground)
        costs.parentErase = timed([&] { uxTheme.DrawThemeParentBackground(child, dc, nullptr); });
    costs.stripCopy = timed([&] { drawUiStyleBackground(dc, UISTYLE_OFFICE2003, 6, &area, 0); });
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(buffer);
    DestroyWindow(host);
    test::pumpMessages(0);
    return costs;
}

}  // namespace

void runRedraws(const Settings& settings)
{
    Resources resources;
    resources.gradient = CreateGradient(GRADIENT_VERTICAL, static_cast<int>(0xFF3060A0u), static_cast<int>(0xFFE8ECF4u));
    resources.tile = test::makeBitmap(64, 64, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | ((x ^ y) * 4));
    });
    resources.picture = test::makeBitmap(256, 256, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(x << 16 | y << 8 | 0x80);
    });
    std::vector<int> counts = {0};
    counts.insert(counts.end(), settings.controlCounts.begin(), settings.controlCounts.end());
    const RECT smallPart{100, 100, 300, 300};

    for (const SIZE& size : settings.sizes) {
        const int width = size.cx, height = size.cy;
        HWND floorWindow = createHostWindow(width, height, true);
        const double floor = floorMilliseconds(floorWindow, width, height, settings.repetitions);
        DestroyWindow(floorWindow);
        test::pumpMessages(0);
        printHeading("Full redraws of a root page and a 200x200 refresh (floor " + millisecondsText(floor) + ")");
        printRow("floor: BitBlt of the area into the window", size, millisecondsText(floor), "");

        // full[kind][count]: the median full redraw.
        std::map<int, std::map<int, double>> full;
        for (int count : counts) {
            RootPage root(width, height, count, static_cast<int>(resources.gradient));
            for (const BackgroundKind& kind : backgroundKinds) {
                const std::string what = std::string(kind.name) + ", " + std::to_string(count) + " controls";
                applyBackground(root.panel, kind, resources);
                // A kept picture is made at the second render with the same
                // key: both come before the timed ones, which copy it.
                for (int i = 0; i < 2; ++i)
                    timedRefresh(root.panel, nullptr, what);
                // A bare page's redraw is a copy or two, as short as the
                // machine's other work: more rounds steady its median.
                const int rounds = count == 0 ? 3 * settings.repetitions : settings.redrawRepetitionsFor(count);
                const double redraw = medianOf(rounds, [&] { return timedRefresh(root.panel, nullptr, what); });
                const double part =
                    medianOf(rounds, [&] { return timedRefresh(root.panel, &smallPart, what + ", 200x200"); });
                timedRefresh(root.panel, nullptr, what);
                checkScreenShowsBuffer(root.panel, root.page, width, height, what);
                full[static_cast<int>(kind.kind)][count] = redraw;
                std::string target = count == 0 ? "<= 2x once rendered" : "";
                if (kind.kind == Background::Gradient && count == 20)
                    target = "<= 5x + hosted repaints (below)";
                printRow(what + ": full redraw", size, ratioText(redraw / floor) + " (" + millisecondsText(redraw) + ")",
                         target);
                char share[64];
                std::snprintf(share, sizeof share, "%.1f%% of full (%s)", 100.0 * part / redraw, millisecondsText(part).c_str());
                printRow(what + ": 200x200 refresh", size, share, "<= 10% of the full redraw");
            }
        }
        for (const BackgroundKind& kind : backgroundKinds) {
            auto& byCount = full[static_cast<int>(kind.kind)];
            if (byCount.count(400) && byCount.count(20))
                printRow(std::string(kind.name) + ": 400 controls against 20", size,
                         ratioText(byCount[400] / byCount[20]), "<= 10x");
        }

        // A tiled image page under a nested page of alpha 128 with a gradient.
        {
            RootPage root(width, height, 0, 2);
            applyBackground(root.panel, backgroundKinds[5], resources);
            const INT_PTR nested = CreatePanelEx(Tavlin_Any, root.page, 0, 0, width, height, pageCallback);
            AddPanelExPage(nested, static_cast<int>(resources.gradient));
            SetPanelExPageAlpha(nested, 0, 128, 1);
            test::pumpMessages(100);
            const std::string what = "image page under a translucent nested page";
            // The kept blend is made at the second blend with the same key.
            for (int i = 0; i < 2; ++i)
                timedRefresh(root.panel, nullptr, what);
            const double redraw = medianOf(settings.repetitions, [&] { return timedRefresh(root.panel, nullptr, what); });
            checkScreenShowsBuffer(root.panel, root.page, width, height, what);
            printRow(what, size, ratioText(redraw / floor) + " (" + millisecondsText(redraw) + ")", "<= 4x");
            FreePanelEx(nested);
        }

        const OfficePasses passes = officePasses(width, height, settings.repetitions);
        printRow("Office backgrounds' passes alone: the parent's brush,", size,
                 ratioText(passes.brushFill / floor) + " (" + millisecondsText(passes.brushFill) + ")", "");
        printRow("  the parent's erase (DrawThemeParentBackground),", size,
                 ratioText(passes.parentErase / floor) + " (" + millisecondsText(passes.parentErase) + ")", "");
        printRow("  the callback's strip copy (+ the floor's copy)", size,
                 ratioText(passes.stripCopy / floor) + " (" + millisecondsText(passes.stripCopy) + ")", "");

        const BlendCosts blends = blendCosts(width, height, settings.repetitions);
        printRow("GdiAlphaBlend of the area (per-pixel and constant alpha)", size,
                 ratioText(blends.reference / floor) + " (" + millisecondsText(blends.reference) + ")", "");
        printRow("the SSE2 source-over of the same pixels", size,
                 ratioText(blends.sse2 / floor) + " (" + millisecondsText(blends.sse2) + ")", "");

        const double hosted = hostedRepaintsAlone(width, height, settings.repetitions);
        printRow("hosted repaints of every composite alone (20 controls:", size,
                 ratioText(hosted / floor) + " (" + millisecondsText(hosted) + ")", "");
        printRow("  5 static texts, a toolbar, a trackbar; plain window)", size, "",
                 "gradient + 20 controls <= " + ratioText(5 + hosted / floor));
    }
    FreeGradient(resources.gradient);
    DeleteObject(resources.tile);
    DeleteObject(resources.picture);
}

}  // namespace tavlin::benchmark
