// Diverted painting: what hosted windows get from the painting and
// device-context functions, what reaches the composition, and what is left
// when windows leave it or go.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "render/render_internal.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// A window class of the test's own: paints itself red unless told otherwise.
std::function<void(HWND)>& paintHandler()
{
    // The function-local static outlives each test, so a handler left behind would still hold
    // references to a finished test's locals. TearDown empties it, and an empty handler means the
    // default red fill.
    static std::function<void(HWND)> handler;
    return handler;
}

// A set handler replaces the red fill completely and has to call BeginPaint and EndPaint itself.
// WM_PAINT returns 0 without reaching DefWindowProcW, so nothing else would validate the window
// and the message would keep coming.
LRESULT CALLBACK ownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        if (paintHandler()) {
            paintHandler()(window);
            return 0;
        }
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, red);
        DeleteObject(red);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* ownClass()
{
    return test::registerWindowClass(L"TavlinDiversionTest", ownProcedure, LoadCursorW(nullptr, IDC_ARROW));
}

// Width and height are outer sizes. With WS_BORDER the client area is smaller than the numbers
// passed, so tests that need an exact client size, such as 100 x 50, leave the style at 0.
HWND child(const wchar_t* className, HWND parent, int width = 100, int height = 50, DWORD style = 0, int x = 10,
           int y = 10)
{
    return CreateWindowExW(0, className, L"text", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

struct SeenRefresh {
    HWND window;
    HWND panelWindow;
    RECT box;
};

// One list serves the whole fixture. Tests clear it just before the step they measure, because
// creating or preparing windows can add entries of its own.
std::vector<SeenRefresh>& refreshes()
{
    static std::vector<SeenRefresh> seen;
    return seen;
}

// Copies the handle and the box out of the record, so an entry can still be read after the record
// has changed.
void noteRefresh(const TrackWin* record, HWND panelWindow, const RECT& box)
{
    refreshes().push_back({record->window, panelWindow, box});
}

// Counts by window, so refreshes of the page, the panel or sibling controls during the same step
// do not disturb the expected number.
int refreshesOf(HWND window)
{
    int n = 0;
    for (const SeenRefresh& r : refreshes())
        n += r.window == window;
    return n;
}

// If GetObjectW fails, for instance on a null bitmap, the zeroed structure gives 0 x 0, and the
// size checks fail instead of reading garbage.
SIZE bitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

bool sameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// UpdateWindow sends WM_PAINT straight to the window procedure, so painting has finished when this
// returns. Work left for the message loop is still pending until a test pumps messages.
void repaintNow(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

}  // namespace

// The panel covers 400 x 300 of a 500 x 400 window. The strip from x = 400 on belongs to the host
// alone, which is where a test puts a child that must stay outside the composition.
class DiversionTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(500, 400);
        panel = test::makePanel(window->handle(), 0, 0, 400, 300);
        refreshes().clear();
        // Installed last, so refreshes caused by building the window and panel are not recorded.
        setHostedRefreshObserver(noteRefresh);
    }
    void TearDown() override
    {
        // The handler goes first because destroying the window can still dispatch messages, and
        // its captured locals are already gone. The window then goes while the base fixture is
        // still set up, the reverse of SetUp.
        paintHandler() = nullptr;
        setHostedRefreshObserver(nullptr);
        window.reset();
        TrackedTest::TearDown();
    }
    HWND host() const { return window->handle(); }
    // Made once the creation hook runs, so that every window has its record.
    std::unique_ptr<test::TestWindow> window;
    // Not released separately: the panel and page are descendants of the host window and are
    // destroyed with it.
    test::PanelAndPage panel;
};

TEST_F(DiversionTest, BeginPaintGivesAClientSizedMemoryDCAndEndPaintRefreshesThePaintedBox)
{
    HWND own = child(ownClass(), panel.page, 100, 50, 0, 30, 20);
    TrackWin* record = trackRecordOf(own);
    ASSERT_TRUE(isHosted(record));
    HDC handedOut = nullptr, savedReal = nullptr;
    int depthInside = -1;
    paintHandler() = [&](HWND w) {
        PAINTSTRUCT paint{};
        handedOut = BeginPaint(w, &paint);
        // Depth and saved DC are read while the paint is open, since EndPaint takes the depth back
        // to 0 and empties the slot.
        depthInside = record->paintDepth;
        savedReal = record->paintDCs[0];
        RECT client{};
        GetClientRect(w, &client);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(handedOut, &client, red);
        DeleteObject(red);
        EndPaint(w, &paint);
    };
    refreshes().clear();
    repaintNow(own);

    EXPECT_EQ(GetObjectType(handedOut), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(handedOut, record->clientDC);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(GetObjectType(savedReal), static_cast<DWORD>(OBJ_DC));
    const SIZE buffer = bitmapSize(record->clientBuffer);
    EXPECT_GE(buffer.cx, 100);
    EXPECT_GE(buffer.cy, 50);
    EXPECT_EQ(GetPixel(record->clientDC, 50, 25), RGB(255, 0, 0));
    // The real DC went back to the system and the window is validated.
    EXPECT_EQ(record->paintDepth, 0);
    EXPECT_EQ(record->paintDCs[0], nullptr);
    EXPECT_FALSE(GetUpdateRect(own, nullptr, FALSE));
    EXPECT_EQ(record->dcNesting, 0);
    // One refresh of the painted box, in page coordinates, through the enclosing panel.
    ASSERT_EQ(refreshesOf(own), 1);
    EXPECT_EQ(refreshes().back().panelWindow, panel.panel);
    // The child sits at (30, 20) without a frame and is 100 x 50, so the expected box is (30, 20,
    // 130, 70) on the page.
    EXPECT_PRED2(sameRect, refreshes().back().box, clientRectIn(own, panel.page));
    // The refresh marks the box: the composite at the next turn of the loop takes the request.
    EXPECT_EQ(record->refreshRequested, 1);
    test::pumpMessages(20);
    EXPECT_EQ(record->refreshRequested, 0);

    // Nothing of it reached the screen.
    RECT screen = clientRectIn(own, nullptr);
    const std::vector<uint32_t> pixels = test::readScreen(screen);
    int red = 0;
    // Screen pixels are 0xRRGGBB, so red is 0xFF0000. A COLORREF has the bytes the other way
    // round, and RGB(255, 0, 0) would be 0x0000FF here.
    for (uint32_t p : pixels)
        red += p == 0xFF0000;
    EXPECT_EQ(red, 0);
}

TEST_F(DiversionTest, StandardControlsPaintIntoTheirBuffers)
{
    for (const wchar_t* className : {L"Edit", L"Static", L"Button", L"ListBox"}) {
        SCOPED_TRACE(std::string(className, className + wcslen(className)));
        // The edit control gets a border and the others do not, so both a framed and an unframed
        // control are covered.
        HWND control = child(className, panel.page, 120, 40, className[0] == L'E' ? WS_BORDER : 0);
        TrackWin* record = trackRecordOf(control);
        refreshes().clear();
        repaintNow(control);
        ASSERT_NE(record->clientBuffer, nullptr);
        const SIZE buffer = bitmapSize(record->clientBuffer);
        RECT client{};
        GetClientRect(control, &client);
        EXPECT_GE(buffer.cx, client.right);
        EXPECT_GE(buffer.cy, client.bottom);
        EXPECT_GE(refreshesOf(control), 1);
        // Every control is made at the same place, so each is removed before the next one could
        // lie over it.
        DestroyWindow(control);
    }
}

TEST_F(DiversionTest, BuffersGrowKeepingTheirPixelsAndNeverShrink)
{
    HWND own = child(ownClass(), panel.page, 100, 50);
    TrackWin* record = trackRecordOf(own);
    repaintNow(own);
    ASSERT_EQ(bitmapSize(record->clientBuffer).cx, 100);
    // With the red fill still in place, a buffer that lost its pixels while growing would simply
    // be painted red again and the loss would not show.
    paintHandler() = [](HWND w) {  // paints nothing from now on
        PAINTSTRUCT paint{};
        BeginPaint(w, &paint);
        EndPaint(w, &paint);
    };
    SetWindowPos(own, nullptr, 0, 0, 120, 40, SWP_NOMOVE | SWP_NOZORDER);
    repaintNow(own);
    SIZE buffer = bitmapSize(record->clientBuffer);
    EXPECT_EQ(buffer.cx, 120);
    // Each dimension grows separately to the larger of old and new: 100 x 50 followed by a 120 x
    // 40 window gives 120 x 50.
    EXPECT_EQ(buffer.cy, 50);
    EXPECT_EQ(GetPixel(record->clientDC, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(record->clientDC, 99, 39), RGB(255, 0, 0));
    // Column 110 lies in the strip from 100 to 119 that growing added; nothing has painted there,
    // so it holds the window colour.
    EXPECT_EQ(GetPixel(record->clientDC, 110, 10), GetSysColor(COLOR_WINDOW));

    SetWindowPos(own, nullptr, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER);
    repaintNow(own);
    buffer = bitmapSize(record->clientBuffer);
    EXPECT_EQ(buffer.cx, 120);
    EXPECT_EQ(buffer.cy, 50);
}

TEST_F(DiversionTest, GetWindowDCGivesTheWindowBufferOnlyToAWindowWithAFrame)
{
    HWND framed = child(ownClass(), panel.page, 100, 50, WS_BORDER);
    HWND bare = child(ownClass(), panel.page, 100, 50, 0, 10, 100);
    TrackWin* framedRecord = trackRecordOf(framed);
    TrackWin* bareRecord = trackRecordOf(bare);

    HDC dc = GetWindowDC(framed);
    EXPECT_EQ(dc, framedRecord->windowDC);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    const SIZE size = bitmapSize(framedRecord->windowBuffer);
    EXPECT_GE(size.cx, 100);
    EXPECT_GE(size.cy, 50);
    EXPECT_EQ(framedRecord->getDCDepth, 1);
    EXPECT_EQ(ReleaseDC(framed, dc), 1);
    EXPECT_EQ(framedRecord->getDCDepth, 0);

    dc = GetWindowDC(bare);
    // Without a frame the window and client areas coincide, so the client buffer serves both and
    // no window buffer is made.
    EXPECT_EQ(dc, bareRecord->clientDC);
    EXPECT_EQ(bareRecord->windowDC, nullptr);
    EXPECT_EQ(ReleaseDC(bare, dc), 1);
    EXPECT_EQ(bareRecord->getDCDepth, 0);
}

TEST_F(DiversionTest, ReleaseDCPairsByTheDCItHandedOut)
{
    // Framed, so that its window DC differs from its client DC.
    HWND own = child(ownClass(), panel.page, 100, 50, WS_BORDER);
    TrackWin* record = trackRecordOf(own);
    // Painting once creates the client DC, which the release without a pending GetDC below needs
    // as its argument.
    repaintNow(own);
    HWND outsider = child(ownClass(), host(), 50, 50, 0, 420, 10);

    // A cache DC comes back real, and its ReleaseDC releases it.
    HDC cache = GetDCEx(own, nullptr, DCX_CACHE);
    EXPECT_EQ(GetObjectType(cache), static_cast<DWORD>(OBJ_DC));
    EXPECT_EQ(record->getDCDepth, 1);
    EXPECT_EQ(ReleaseDC(own, cache), 1);
    EXPECT_EQ(record->getDCDepth, 0);

    // No pending GetDC: the diverted DC releases nothing, and says so.
    EXPECT_EQ(ReleaseDC(own, record->clientDC), 1);
    EXPECT_EQ(record->getDCDepth, 0);

    // A failing ASSERT leaves only this lambda, not the test, so later rounds would still run.
    auto pairs = [&] {
        HDC diverted = GetDC(own);
        HDC real = GetDCEx(own, nullptr, DCX_CACHE);
        HDC windowDC = GetWindowDC(own);
        ASSERT_EQ(diverted, record->clientDC);
        ASSERT_EQ(windowDC, record->windowDC);
        ASSERT_EQ(record->getDCDepth, 3);
        // Out of order: the first handed out goes first, taking its own real DC.
        ASSERT_EQ(ReleaseDC(own, diverted), 1);
        ASSERT_EQ(record->getDCDepth, 2);
        // The entries behind the released one move down: the cache DC was second of three and is
        // now at index 0.
        ASSERT_EQ(record->getDCs[0], real);
        ASSERT_EQ(ReleaseDC(own, real), 1);
        ASSERT_EQ(ReleaseDC(own, windowDC), 1);
        ASSERT_EQ(record->getDCDepth, 0);
        // A DC of another window still goes to the system.
        HDC foreign = GetDC(outsider);
        ASSERT_EQ(ReleaseDC(own, foreign), 1);
    };
    pairs();  // the first round makes the window buffer and fills the DC cache
    const size_t objects = test::liveGdiObjects();
    // A single object lost per round would show as 200 extra, far from the exact equality
    // expected.
    for (int round = 0; round < 200; ++round)
        pairs();
    EXPECT_EQ(test::liveGdiObjects(), objects);
}

TEST_F(DiversionTest, PanelsPagesAndGroupBoxesGetRealDCs)
{
    HWND groupBox = child(L"Button", panel.page, 100, 50, BS_GROUPBOX);
    for (HWND w : {panel.panel, panel.page, groupBox}) {
        for (int call = 0; call < 3; ++call) {
            HDC dc = call == 0 ? GetDC(w) : call == 1 ? GetWindowDC(w) : GetDCEx(w, nullptr, DCX_WINDOW);
            EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC)) << call;
            ReleaseDC(w, dc);
        }
        // These windows do have records, but asking for a DC in any of the three ways must not
        // create a buffer for them.
        EXPECT_EQ(trackRecordOf(w)->clientBuffer, nullptr);
    }
}

TEST_F(DiversionTest, SuspendedPaintingLandsInTheNullDC)
{
    HWND own = child(ownClass(), panel.page);
    TrackWin* record = trackRecordOf(own);
    repaintNow(own);
    ASSERT_EQ(GetPixel(record->clientDC, 5, 5), RGB(255, 0, 0));
    SendMessageW(own, WM_SETREDRAW, FALSE, 0);
    HDC dc = GetDC(own);
    EXPECT_EQ(dc, record->nullDC);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 100, 50};
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    // Cleared after the blue fill, so the count covers just the release, which would otherwise
    // refresh the window.
    refreshes().clear();
    EXPECT_EQ(ReleaseDC(own, dc), 1);
    EXPECT_EQ(refreshesOf(own), 0);
    EXPECT_EQ(GetPixel(record->clientDC, 5, 5), RGB(255, 0, 0));
    SendMessageW(own, WM_SETREDRAW, TRUE, 0);
}

TEST_F(DiversionTest, AWindowLeavingItsCompositionMidPaintNeitherCrashesNorRefreshes)
{
    HWND own = child(ownClass(), panel.page);
    TrackWin* record = trackRecordOf(own);
    // Out during the paint: the diverted paint is ended on the real DC.
    paintHandler() = [&](HWND w) {
        PAINTSTRUCT paint{};
        BeginPaint(w, &paint);
        SetParent(w, host());
        EndPaint(w, &paint);
    };
    // Not cleared again in this test, so the zero counts further down cover all the moves so far,
    // not just the latest one.
    refreshes().clear();
    repaintNow(own);
    EXPECT_EQ(record->rootPanel, nullptr);
    EXPECT_EQ(record->paintDepth, 0);
    // In during the paint: the paint was begun real and ends real.
    paintHandler() = [&](HWND w) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(w, &paint);
        EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
        SetParent(w, panel.page);
        EndPaint(w, &paint);
    };
    repaintNow(own);
    EXPECT_NE(record->rootPanel, nullptr);
    EXPECT_EQ(record->paintDepth, 0);
    EXPECT_EQ(refreshesOf(own), 0);
    // Out again: GetDC and ReleaseDC are the system's, and nothing is refreshed.
    paintHandler() = nullptr;
    SetParent(own, host());
    HDC dc = GetDC(own);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    EXPECT_EQ(ReleaseDC(own, dc), 1);
    repaintNow(own);
    EXPECT_EQ(refreshesOf(own), 0);
}

TEST_F(DiversionTest, HostedWindowsLeaveNoGdiObjectsBehind)
{
    auto round = [&] {
        std::vector<HWND> made;
        // Each round makes 25 x 4 = 100 windows, four at each grid place. One object leaked per
        // window would exceed the allowance of 4 many times over.
        for (int i = 0; i < 25; ++i)
            for (const wchar_t* className : {ownClass(), L"Edit", L"Static", L"ListBox"})
                made.push_back(child(className, panel.page, 60, 30, WS_BORDER, (i % 5) * 70, (i / 5) * 25));
        for (HWND w : made) {
            repaintNow(w);
            ReleaseDC(w, GetWindowDC(w));
            ReleaseDC(w, GetDCEx(w, nullptr, DCX_CACHE));
        }
        for (HWND w : made)
            DestroyWindow(w);
    };
    round();  // the first round may allocate caches for good
    const size_t objects = test::liveGdiObjects();
    round();
    EXPECT_LE(test::liveGdiObjects(), objects + 4);
}

TEST_F(DiversionTest, BufferedAnimationsUseOnlyARealDCStillHeld)
{
    using Begin = decltype(&::BeginBufferedAnimation);
    HMODULE uxtheme = LoadLibraryW(L"UxTheme.dll");
    auto begin = reinterpret_cast<Begin>(GetProcAddress(uxtheme, "BeginBufferedAnimation"));
    ASSERT_NE(begin, nullptr);
    HWND own = child(ownClass(), panel.page);
    TrackWin* record = trackRecordOf(own);
    BP_ANIMATIONPARAMS animation{sizeof animation, 0, BPAS_LINEAR, 100};
    // No region code equals -1, so the value survives if the handler never ran or the DC had no
    // clip region, and the test fails.
    int clipInside = -1;
    paintHandler() = [&](HWND w) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(w, &paint);
        RECT box{0, 0, 10, 10};
        HDC from = nullptr, to = nullptr;
        begin(w, dc, &box, BPBF_COMPATIBLEBITMAP, nullptr, &animation, &from, &to);
        // The real DC under the paint is clipped to nothing.
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn copies into a region that must already exist and returns 1 only if the DC has
        // a clip. The copy belongs to the test, which deletes it.
        if (GetClipRgn(record->lastRealDC, clip) == 1) {
            RECT bounds{};
            clipInside = GetRgnBox(clip, &bounds);
        }
        DeleteObject(clip);
        EndPaint(w, &paint);
    };
    repaintNow(own);
    EXPECT_EQ(clipInside, NULLREGION);
    // After the paint the last real DC is gone: the call is passed on unchanged.
    HDC target = GetDC(host());
    RECT box{0, 0, 10, 10};
    HDC from = nullptr, to = nullptr;
    begin(own, target, &box, BPBF_COMPATIBLEBITMAP, nullptr, &animation, &from, &to);
    ReleaseDC(host(), target);
    EXPECT_EQ(record->paintDepth, 0);
}
