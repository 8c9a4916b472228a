// Emulated scroll bars of a hosted list box, driven by real input under an X
// display: arrow repeats counted in repeat-timer ticks, leaving and coming
// back to a pressed part, paging up to the pointer, thumb drags, and a press
// whose window goes.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tavlin;
using test::TrackedTest;

namespace {

constexpr int ITEMS = 60;

// The list box's WM_VSCROLL codes, as the library sent them.
std::vector<WPARAM> scrolls;
int repeatTicks = 0;

int countCode(WORD code)
{
    int count = 0;
    for (WPARAM sent : scrolls)
        count += LOWORD(sent) == code;
    return count;
}

void countRepeatTick(const MSG& message)
{
    if (message.message == WM_TIMER && message.wParam == TIMER_SCROLLREPEAT)
        ++repeatTicks;
}

// Dispatches for about `milliseconds`, counting the repeat timer's ticks.
void pump(DWORD milliseconds) { test::pumpMessages(milliseconds, countRepeatTick); }

// Pumps, counting the ticks, until `done` holds; false past a generous bound.
template <typename Predicate>
bool pumpUntil(Predicate done)
{
    return test::waitUntil(done, 20000, countRepeatTick);
}

void mouse(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// Puts the pointer there, counting the ticks while the move is handled.
void moveTo(POINT screen) { test::movePointerTo(screen, countRepeatTick); }

class EmulatedScrollBarTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        scrolls.clear();
        repeatTicks = 0;
        window = std::make_unique<test::TestWindow>(400, 320, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window->handle(), HWND_TOPMOST, 60, 60, 400, 320, SWP_SHOWWINDOW);
        made = test::makePanel(window->handle(), 0, 0, 400, 320);
        list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 20,
                               20, 160, 200, made.page, nullptr, nullptr, nullptr);
        for (int i = 0; i < ITEMS; ++i)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"Item " + std::to_wstring(i)).c_str()));
        spy = std::make_unique<test::ProcedureSpy>(list);
        spy->before = [](UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_VSCROLL)
                scrolls.push_back(wParam);
        };
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        // The first non-client paint decides who draws the hosted bars.
        pumpUntil([] { return hostedNonClientDiversion() != NonClientDiversion::Undecided; });
    }
    void TearDown() override
    {
        mouse(MOUSEEVENTF_LEFTUP);
        pump(20);
        spy.reset();
        TrackedTest::TearDown();
    }
    // The bar's parts on the screen.
    SCROLLBARINFO bar()
    {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        GetScrollBarInfo(list, OBJID_VSCROLL, &info);
        return info;
    }
    POINT downArrow()
    {
        const RECT r = bar().rcScrollBar;
        return POINT{(r.left + r.right) / 2, r.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2};
    }
    POINT thumbCentre()
    {
        const SCROLLBARINFO info = bar();
        return POINT{(info.rcScrollBar.left + info.rcScrollBar.right) / 2,
                     info.rcScrollBar.top + (info.xyThumbTop + info.xyThumbBottom) / 2};
    }
    int topIndex() { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); }
    void press(POINT screen)
    {
        SetCursorPos(screen.x, screen.y);
        pump(30);
        mouse(MOUSEEVENTF_LEFTDOWN);
        pump(30);
    }
    void release()
    {
        mouse(MOUSEEVENTF_LEFTUP);
        pump(30);
    }
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage made;
    HWND list = nullptr;
    std::unique_ptr<test::ProcedureSpy> spy;
};

// A pixel of the list box's window buffer, in window coordinates.
uint32_t bufferPixel(HWND window, int x, int y)
{
    const TrackWin* record = trackRecordOf(window);
    if (!record || !record->windowDC)
        return 0xFFFFFFFF;
    // Unclipped: the DC's clip follows the last real DC.
    SelectClipRgn(record->windowDC, nullptr);
    const COLORREF pixel = GetPixel(record->windowDC, x, y);
    SelectClipRgn(record->windowDC, record->windowClip);
    return (GetRValue(pixel) << 16) | (GetGValue(pixel) << 8) | GetBValue(pixel);
}

// The pixels of a screen rectangle of the list box as its window buffer holds them.
std::vector<uint32_t> bufferPixels(HWND window, RECT screen)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    std::vector<uint32_t> pixels;
    for (LONG y = screen.top; y < screen.bottom; ++y)
        for (LONG x = screen.left; x < screen.right; ++x)
            pixels.push_back(bufferPixel(window, x - outer.left, y - outer.top));
    return pixels;
}

uint32_t rgbOf(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }

TEST_F(EmulatedScrollBarTest, TheFirstNonClientPaintMeasuresAndTheLibraryDrawsTheBar)
{
    // Wine paints hosted frames and bars past the window buffers, in both modes.
    EXPECT_EQ(hostedNonClientDiversion(), NonClientDiversion::Undiverted);
    EXPECT_TRUE(libraryDrawsHostedScrollBars());
    // The classic look: the track's 2 x 2 pattern and a button-face thumb.
    const SCROLLBARINFO info = bar();
    RECT outer{};
    GetWindowRect(list, &outer);
    const int x = info.rcScrollBar.left - outer.left + 6;
    const int y = info.rcScrollBar.top - outer.top + info.xyThumbBottom + 10;
    const uint32_t track = rgbOf(GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(bufferPixel(list, x, y) ^ bufferPixel(list, x + 1, y), track ^ 0xFFFFFFu);
    EXPECT_EQ(bufferPixel(list, x, y), bufferPixel(list, x + 1, y + 1));
    const int thumbY = info.rcScrollBar.top - outer.top + (info.xyThumbTop + info.xyThumbBottom) / 2;
    EXPECT_EQ(bufferPixel(list, x, thumbY), rgbOf(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(bufferPixel(list, x + 1, thumbY), rgbOf(GetSysColor(COLOR_BTNFACE)));

    // The composite on the screen shows the bar; the screenshot is kept.
    RefreshPanelEx(reinterpret_cast<INT_PTR>(made.panel), nullptr, 0);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const int arrowY = height - GetSystemMetrics(SM_CYVSCROLL) / 2;
    const uint32_t face = rgbOf(GetSysColor(COLOR_BTNFACE)), arrowPixel = bufferPixel(list, x, arrowY);
    auto at = [width](const std::vector<uint32_t>& pixels, int px, int py) {
        return pixels[static_cast<size_t>(py * width + px)];
    };
    const auto screen = test::readScreenUntil(outer, [&](const std::vector<uint32_t>& pixels) {
        return at(pixels, x, thumbY) == face && at(pixels, x + 1, thumbY) == face && at(pixels, x, arrowY) == arrowPixel;
    });
    EXPECT_TRUE(test::savePng(test::artifactPath(L"emulated-scroll-bar"), screen, width, height));
    EXPECT_EQ(at(screen, x, thumbY), face);
    EXPECT_EQ(at(screen, x + 1, thumbY), face);
    EXPECT_EQ(at(screen, x, arrowY), arrowPixel);
}

TEST_F(EmulatedScrollBarTest, HoldingAnArrowStepsOnceThenOncePerRepeatTick)
{
    const RECT arrow{downArrow().x - 3, downArrow().y - 3, downArrow().x + 3, downArrow().y + 3};
    const std::vector<uint32_t> released = bufferPixels(list, arrow);
    press(downArrow());
    EXPECT_EQ(countCode(SB_LINEDOWN), 1);
    EXPECT_NE(scrollDragHook, nullptr);
    const std::vector<uint32_t> pushed = bufferPixels(list, arrow);
    EXPECT_NE(pushed, released);
    // The first tick is the delay; each one after it steps once.
    ASSERT_TRUE(pumpUntil([] { return repeatTicks >= 6; }));
    EXPECT_EQ(countCode(SB_LINEDOWN), repeatTicks);

    // Off the arrow: drawn released, ticks without steps.
    const RECT client = bar().rcScrollBar;
    moveTo(POINT{client.left - 40, downArrow().y});
    const int lines = countCode(SB_LINEDOWN);
    const int ticks = repeatTicks;
    ASSERT_TRUE(pumpUntil([&] { return repeatTicks >= ticks + 5; }));
    EXPECT_EQ(countCode(SB_LINEDOWN), lines);
    EXPECT_EQ(bufferPixels(list, arrow), released);

    // Back on it: the steps resume, one per tick.
    moveTo(downArrow());
    const int backTicks = repeatTicks;
    ASSERT_TRUE(pumpUntil([&] { return repeatTicks >= backTicks + 4; }));
    EXPECT_EQ(countCode(SB_LINEDOWN) - lines, repeatTicks - backTicks);
    EXPECT_EQ(bufferPixels(list, arrow), pushed);

    release();
    EXPECT_EQ(scrollDragHook, nullptr);
    EXPECT_EQ(trackRecordOf(list)->scrollState, 0u);
    const int endTicks = repeatTicks;
    pump(300);
    EXPECT_EQ(repeatTicks, endTicks);
    EXPECT_EQ(bufferPixels(list, arrow), released);
    EXPECT_EQ(countCode(SB_ENDSCROLL), 0);
    EXPECT_EQ(topIndex(), countCode(SB_LINEDOWN));
}

TEST_F(EmulatedScrollBarTest, TheTrackPagesUntilTheThumbReachesThePointer)
{
    const RECT r = bar().rcScrollBar;
    const POINT target{(r.left + r.right) / 2, r.bottom - GetSystemMetrics(SM_CYVSCROLL) - 4};
    press(target);
    EXPECT_EQ(countCode(SB_PAGEDOWN), 1);
    auto thumbReached = [&] {
        const SCROLLBARINFO info = bar();
        return info.rcScrollBar.top + info.xyThumbBottom >= target.y;
    };
    ASSERT_TRUE(pumpUntil(thumbReached));
    const int pages = countCode(SB_PAGEDOWN);
    EXPECT_GT(pages, 1);
    const int ticks = repeatTicks;
    ASSERT_TRUE(pumpUntil([&] { return repeatTicks >= ticks + 6; }));
    EXPECT_EQ(countCode(SB_PAGEDOWN), pages);
    const SCROLLBARINFO info = bar();
    EXPECT_LE(info.rcScrollBar.top + info.xyThumbTop, target.y);
    release();
    EXPECT_EQ(scrollDragHook, nullptr);
}

TEST_F(EmulatedScrollBarTest, ADraggedThumbStopsAtTheEndAndItsLastPositionIsSentOnRelease)
{
    // Pressed and released without a move: the position it had.
    SendMessageW(list, LB_SETTOPINDEX, 7, 0);
    pump(50);
    press(thumbCentre());
    release();
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.back(), MAKEWPARAM(SB_THUMBPOSITION, 7));
    EXPECT_EQ(countCode(SB_THUMBTRACK), 0);

    const SCROLLBARINFO before = bar();
    SCROLLINFO range{sizeof range, SIF_RANGE};
    GetScrollInfo(list, SB_VERT, &range);
    press(thumbCentre());
    moveTo(POINT{thumbCentre().x, before.rcScrollBar.bottom + 150});
    ASSERT_GT(countCode(SB_THUMBTRACK), 0);
    const WPARAM last = scrolls.back();
    // Held at the end of the track: the thumb's top is the track's end less its size.
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int track = (before.rcScrollBar.bottom - before.rcScrollBar.top) - 2 * arrow;
    const int size = before.xyThumbBottom - before.xyThumbTop;
    const int expected =
        static_cast<int>(std::lround((track - size) * (static_cast<float>(range.nMax - range.nMin) / track))) +
        range.nMin;
    EXPECT_EQ(LOWORD(last), SB_THUMBTRACK);
    EXPECT_EQ(static_cast<int>(HIWORD(last)), expected);
    EXPECT_LE(static_cast<int>(HIWORD(last)), range.nMax);
    // On the screen the dragged thumb sits at the end of the track, also
    // after a repaint of the frame meanwhile, and after the system's hover
    // tracking noticed that the pointer left (it redraws the system's bars on
    // the screen, the thumb at the scroll position).
    RedrawWindow(list, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(pumpUntil([&] { return spy->count(WM_NCMOUSELEAVE) > 0; }));
    RECT outer{};
    GetWindowRect(list, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const int x = before.rcScrollBar.left - outer.left + 6;
    const int nearEnd = before.rcScrollBar.bottom - outer.top - arrow - size / 2;
    const uint32_t face = rgbOf(GetSysColor(COLOR_BTNFACE));
    auto at = [width](const std::vector<uint32_t>& pixels, int px, int py) {
        return pixels[static_cast<size_t>(py * width + px)];
    };
    // The thumb's face is even; the track around it is a 2 x 2 pattern.
    const auto screen = test::readScreenUntil(outer, [&](const std::vector<uint32_t>& pixels) {
        return at(pixels, x, nearEnd) == face && at(pixels, x + 1, nearEnd) == face;
    });
    EXPECT_TRUE(test::savePng(test::artifactPath(L"emulated-scroll-bar-dragged"), screen, width, height));
    EXPECT_EQ(at(screen, x, nearEnd), face);
    EXPECT_EQ(at(screen, x + 1, nearEnd), face);
    release();
    EXPECT_EQ(scrolls.back(), MAKEWPARAM(SB_THUMBPOSITION, HIWORD(last)));
    // A list box follows the thumb position on release (it reads a track
    // position only the system's own tracking sets while dragging).
    EXPECT_EQ(topIndex(), static_cast<int>(HIWORD(last)));
    EXPECT_EQ(scrollDragHook, nullptr);
}

TEST_F(EmulatedScrollBarTest, APressEndsWithItsWindow)
{
    press(downArrow());
    ASSERT_NE(scrollDragHook, nullptr);
    ASSERT_TRUE(pumpUntil([] { return repeatTicks >= 2; }));
    spy.reset();
    DestroyWindow(list);
    EXPECT_EQ(scrollDragHook, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    const int ticks = repeatTicks;
    moveTo(POINT{downArrow().x - 30, downArrow().y});
    pump(200);
    EXPECT_EQ(repeatTicks, ticks);
}

TEST_F(EmulatedScrollBarTest, AnUnavailableBarIsDrawnDisabledAndNeverPressed)
{
    // Too few items: the bar stays, unavailable.
    HWND few = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_DISABLENOSCROLL, 200, 20,
                               100, 100, made.page, nullptr, nullptr, nullptr);
    SendMessageW(few, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    pump(100);
    TrackWin* record = trackRecordOf(few);
    ASSERT_NE(record, nullptr);
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    GetScrollBarInfo(few, OBJID_VSCROLL, &info);
    ASSERT_TRUE(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    RECT outer{};
    GetWindowRect(few, &outer);
    RECT box = info.rcScrollBar;
    OffsetRect(&box, -outer.left, -outer.top);
    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    HDC dc = divertDC(record, nullptr, DIVERTED_WINDOW_DC, 0, 0);
    ASSERT_NE(dc, nullptr);
    SelectClipRgn(dc, nullptr);
    HBRUSH marker = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &box, marker);
    DeleteObject(marker);
    // It shows, as the system shows it: arrows and track, no thumb.
    drawEmulatedScrollBars(record, nullptr, 0);
    EXPECT_NE(bufferPixel(few, x, y), 0x010203u);
    EXPECT_NE(bufferPixel(few, x, box.top + 2), 0x010203u);
    EXPECT_EQ(info.xyThumbTop, info.xyThumbBottom);
    // A press on it is taken and starts nothing.
    EXPECT_EQ(SendMessageW(few, WM_NCLBUTTONDOWN, HTVSCROLL, 0), 0);
    EXPECT_EQ(scrollDragHook, nullptr);
    EXPECT_EQ(record->scrollState, 0u);

}

TEST(EmulationDecisionTest, TheLibraryRunsTheBarsWithoutAStyleOrWhileDiversionIsNotKnown)
{
    const int themes = themesActive;
    const NonClientDiversion decided = hostedNonClientDiversion();
    struct Case {
        int themes;
        NonClientDiversion diversion;
        bool emulated;
    };
    const Case cases[] = {
        {0, NonClientDiversion::Undecided, true},  {0, NonClientDiversion::Diverted, true},
        {0, NonClientDiversion::Undiverted, true}, {1, NonClientDiversion::Undecided, true},
        {1, NonClientDiversion::Diverted, false},  {1, NonClientDiversion::Undiverted, true},
    };
    for (const Case& c : cases) {
        themesActive = c.themes;
        setHostedNonClientDiversion(c.diversion);
        EXPECT_EQ(libraryDrawsHostedScrollBars(), c.emulated) << c.themes << " " << static_cast<int>(c.diversion);
    }
    themesActive = themes;
    setHostedNonClientDiversion(decided);
}

}  // namespace
