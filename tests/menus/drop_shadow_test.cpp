// Drop shadow strips: the gradient against a plain reference, the strips a
// window holds for each kind, the gradient cache, the shadow sets of popup
// windows, and the screen repair (which must not wait for a blocked thread).
#include "menu_fixture.h"

#include <atomic>
#include <thread>

using namespace tavlin;
using namespace tavlin::test;

namespace {

// The alpha at a position along a strip of a length, at a depth, written
// out as plainly as it can be.
int referenceAlpha(int alpha, int thickness, int length, int position, int depth)
{
    // Both fades are as long as the strip is thick. With alpha 200, thickness 5 and length 20,
    // position 0 gives 40, positions 4 to 15 give 200 and position 19 gives 40. When the fades
    // overlap the first one wins: at thickness 7 and length 9, positions 0 to 6 rise and only 7
    // and 8 fall.
    int along;
    if (position < thickness)
        along = alpha * (position + 1) / thickness;
    else if (position < length - thickness)
        along = alpha;
    else
        along = alpha * (length - position) / thickness;
    // Fades outwards from depth 0: at thickness 5 an alpha of 200 becomes 160, 120, 80, 40 and 0.
    // The value along the strip is already truncated here; a single combined division could round
    // differently and break the exact comparisons.
    return along * (thickness - depth - 1) / thickness;
}

uint32_t referencePremultiplied(int a, COLORREF colour)
{
    // Each channel is scaled by a / 255 and truncated, so red 200 at alpha 160 becomes 125. A
    // COLORREF keeps red in its low byte while the pixel has it in bits 16 to 23, hence the
    // rebuilding channel by channel.
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(GetRValue(colour) * a / 255) << 16 |
           static_cast<uint32_t>(GetGValue(colour) * a / 255) << 8 | static_cast<uint32_t>(GetBValue(colour) * a / 255);
}

const DropShadow& shadowOf(HWND window)
{
    // Valid only for a living window from createDropShadow, whose user data points to its
    // DropShadow.
    return *reinterpret_cast<const DropShadow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The premultiplied pixel at a position along the strip and a depth.
uint32_t stripPixel(HWND window, bool vertical, int position, int depth)
{
    // Depth runs across the strip: it is x in a vertical strip and y in a horizontal one.
    const Image32& image = shadowOf(window).image;
    return vertical ? image.at(depth, position) : image.at(position, depth);
}

class DropShadowTest : public MenuTest {
protected:
    void TearDown() override
    {
        // Windows a test puts here are destroyed even when an assertion ends it early, and before
        // the base fixture is torn down.
        for (HWND window : made)
            DestroyWindow(window);
        MenuTest::TearDown();
    }
    HWND strip(int x, int y, int width, int height, COLORREF colour, int alpha, int kind)
    {
        HWND window = createDropShadow(x, y, width, height, colour, alpha, kind);
        if (window)
            made.push_back(window);
        return window;
    }
    std::vector<HWND> made;
};

TEST(ShadowGradient, EqualsThePlainReference)
{
    struct Case { int thickness, length; bool vertical; int alpha; COLORREF colour; };
    // The last two cases are shorter than two fades, so they also check which fade wins where they
    // overlap.
    for (const Case& c : {Case{5, 20, true, 40, RGB(0, 0, 0)}, Case{5, 20, false, 200, RGB(10, 120, 250)},
                          Case{7, 9, true, 255, RGB(255, 255, 255)}, Case{3, 4, false, 90, RGB(1, 2, 3)}}) {
        // Filled with a value that none of the cases expects, so a pixel left unwritten fails the
        // comparison.
        std::vector<uint32_t> pixels(static_cast<size_t>(c.thickness * c.length), 0xDEADBEEF);
        fillShadowGradient(pixels.data(), c.thickness, c.length, c.vertical, c.alpha, c.colour);
        // The gradient keeps the full colour beside the alpha; the images of finished strips hold
        // premultiplied pixels instead.
        const uint32_t rgb = static_cast<uint32_t>(GetRValue(c.colour)) << 16 | GetGValue(c.colour) << 8 | GetBValue(c.colour);
        for (int position = 0; position < c.length; ++position)
            for (int depth = 0; depth < c.thickness; ++depth) {
                // A vertical gradient has a row of thickness pixels for each position, a
                // horizontal one a row of length pixels for each depth.
                const size_t index = c.vertical ? static_cast<size_t>(position * c.thickness + depth)
                                                : static_cast<size_t>(depth * c.length + position);
                const uint32_t expected =
                    static_cast<uint32_t>(referenceAlpha(c.alpha, c.thickness, c.length, position, depth)) << 24 | rgb;
                ASSERT_EQ(pixels[index], expected) << c.thickness << "x" << c.length << " at " << position << "," << depth;
            }
    }
    // Next to the popup four fifths of the row's alpha, none at the outside.
    std::vector<uint32_t> pixels(5 * 20);
    fillShadowGradient(pixels.data(), 5, 20, true, 200, RGB(0, 0, 0));
    // Row 10 lies between the fades, which cover rows 0 to 4 and 15 to 19, so the row's alpha is
    // the full 200 and 200 * 4 / 5 = 160.
    EXPECT_EQ(pixels[10 * 5 + 0] >> 24, 160u);
    EXPECT_EQ(pixels[10 * 5 + 4] >> 24, 0u);
}

TEST_F(DropShadowTest, StripKindsFadeTheirEnds)
{
    const COLORREF colour = RGB(200, 100, 50);
    struct Case { int kind; bool startFades, endFades; };
    // Bit 0x1000 makes the strip vertical. In the low bits, 0 fades both ends, 1 only the start, 2
    // only the end and 4 neither.
    for (const Case& c : {Case{0x1000, true, true}, Case{0x1001, true, false}, Case{0x1002, false, true},
                          Case{0x1004, false, false}, Case{0, true, true}, Case{1, true, false}, Case{4, false, false}}) {
        const bool vertical = (c.kind & 0x1000) != 0;
        // Width and height change places with the direction, so every case is 5 thick and 20 long.
        HWND window = vertical ? strip(300, 300, 5, 20, colour, 200, c.kind) : strip(300, 300, 20, 5, colour, 200, c.kind);
        ASSERT_NE(window, nullptr);
        RECT box{};
        GetWindowRect(window, &box);
        EXPECT_EQ(box.right - box.left, vertical ? 5 : 20);
        EXPECT_EQ(box.bottom - box.top, vertical ? 20 : 5);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
        for (int position = 0; position < 20; ++position) {
            // An end that does not fade keeps 200 up to its last pixel. For kind 0x1001 at depth
            // 0, position 0 has alpha 40 * 4 / 5 = 32 and position 19 has 160.
            int along = 200;
            if (c.startFades && position < 5)
                along = 200 * (position + 1) / 5;
            if (c.endFades && position >= 15)
                along = 200 * (20 - position) / 5;
            for (int depth = 0; depth < 5; ++depth)
                ASSERT_EQ(stripPixel(window, vertical, position, depth),
                          referencePremultiplied(along * (4 - depth) / 5, colour))
                    << "kind " << c.kind << " at " << position << "," << depth;
        }
    }
}

TEST_F(DropShadowTest, TheCacheServesShorterStripsOfTheSameThicknessOnly)
{
    const COLORREF colour = RGB(0, 0, 0);
    ASSERT_NE(strip(300, 300, 100, 5, colour, 40, 0), nullptr);
    // The bitmap's handle shows whether the next strip reuses this gradient or builds another.
    const HBITMAP first = horizontalShadowCache.image.handle();
    EXPECT_EQ(horizontalShadowCache.length, 100);
    HWND shorter = strip(300, 320, 50, 5, colour, 40, 0);
    ASSERT_NE(shorter, nullptr);
    EXPECT_EQ(horizontalShadowCache.image.handle(), first) << "reused";
    EXPECT_EQ(horizontalShadowCache.length, 100);
    // The shorter strip needs its own end fade and cannot be just the first 50 columns of the
    // cached gradient: position 49 must have 40 * 1 / 5 = 8 along the strip, where the cached one
    // still has the full 40.
    for (int position = 0; position < 50; ++position)
        for (int depth = 0; depth < 5; ++depth)
            ASSERT_EQ(stripPixel(shorter, false, position, depth),
                      referencePremultiplied(referenceAlpha(40, 5, 50, position, depth), colour))
                << position << "," << depth;

    // Another alpha, then another thickness, build their own gradient.
    ASSERT_NE(strip(300, 340, 50, 5, colour, 41, 0), nullptr);
    EXPECT_EQ(horizontalShadowCache.alpha, 41);
    ASSERT_NE(strip(300, 360, 60, 7, colour, 41, 0), nullptr);
    EXPECT_EQ(horizontalShadowCache.thickness, 7);
    // The cached gradient is longer, 60 against 40, but 7 thick, so its length alone must not make
    // it a match.
    HWND thinner = strip(300, 380, 40, 5, colour, 41, 0);
    ASSERT_NE(thinner, nullptr);
    EXPECT_EQ(horizontalShadowCache.thickness, 5);
    for (int position = 0; position < 40; ++position)
        for (int depth = 0; depth < 5; ++depth)
            ASSERT_EQ(stripPixel(thinner, false, position, depth),
                      referencePremultiplied(referenceAlpha(41, 5, 40, position, depth), colour))
                << position << "," << depth;

    // A strip shorter than two fades takes what fits.
    HWND stub = strip(300, 400, 3, 5, colour, 41, 0);
    ASSERT_NE(stub, nullptr);
    // Only the width is checked: 3 pixels cannot hold two fades of 5.
    EXPECT_EQ(shadowOf(stub).image.width(), 3);
}

TEST_F(DropShadowTest, NothingForEmptySizesOrAlphaAndWindowsFreeTheirBitmaps)
{
    // Counts are compared with this one because the list is global and need not be empty here.
    const size_t shadowsBefore = dropShadowList.size();
    EXPECT_EQ(strip(10, 10, 0, 5, 0, 40, 0), nullptr);
    EXPECT_EQ(strip(10, 10, 5, -1, 0, 40, 0x1000), nullptr);
    EXPECT_EQ(strip(10, 10, 20, 5, 0, 0, 0), nullptr);
    EXPECT_EQ(dropShadowList.size(), shadowsBefore);

    // Warm the caches so that only the windows' own objects count.
    DestroyWindow(createDropShadow(10, 10, 30, 5, 0, 40, 0));
    DestroyWindow(createDropShadow(10, 10, 5, 30, 0, 40, 0x1000));
    const size_t objects = liveGdiObjects();
    // Same thickness, length, alpha and colour as the warmed horizontal gradient, so no new one is
    // built. It is created without the fixture's helper because the test destroys it itself.
    HWND window = createDropShadow(10, 10, 30, 5, 0, 40, 0);
    ASSERT_NE(window, nullptr);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    EXPECT_STREQ(name, L"Tavlin_DropShadow");
    EXPECT_EQ(dropShadowList.size(), shadowsBefore + 1);
    DestroyWindow(window);
    // Destroying the window must take its entry off the list and release its GDI objects.
    EXPECT_EQ(dropShadowList.size(), shadowsBefore);
    EXPECT_EQ(liveGdiObjects(), objects);
}

// Redrawing the screen over a window whose thread does not pump returns.
TEST_F(DropShadowTest, ScreenRedrawOverABlockedThreadReturns)
{
    std::atomic<HWND> other{nullptr};
    // Manual reset and not signalled, so the window's thread stays blocked until the test sets it.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread blocked([&] {
        HWND window = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 50, 50, 200, 150, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        other = window;
        // The thread owns a visible window but handles no messages while it waits. The limit of 20
        // seconds is well beyond the 5 the redraw is given.
        WaitForSingleObject(release, 20000);
        // A window can be destroyed only by the thread that created it.
        DestroyWindow(window);
    });
    ASSERT_TRUE(waitUntil([&] { return other.load() != nullptr; }, 5000));
    std::atomic<bool> returned{false};
    // The redraw runs on its own thread so that the test can time out if it hangs.
    std::thread caller([&] {
        redrawScreenRect({60, 60, 120, 120}, nullptr);
        returned = true;
    });
    // Read before the event is set, since releasing the window's thread could let a stuck redraw
    // finish and hide the failure.
    const bool done = waitUntil([&] { return returned.load(); }, 5000);
    // Must come before the joins: the blocked thread waits for this event, and a stuck redraw may
    // be waiting for that thread.
    SetEvent(release);
    caller.join();
    blocked.join();
    CloseHandle(release);
    // Checked last, so both threads are joined and the handle is closed whatever the result.
    EXPECT_TRUE(done);
}

}  // namespace

namespace {

HWND plainPopup(int x, int y, int width, int height)
{
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

RECT rectOf(HWND window)
{
    RECT box{};
    GetWindowRect(window, &box);
    return box;
}

bool isRect(HWND window, int x, int y, int width, int height)
{
    const RECT box = rectOf(window);
    // The window is tested as well because the rectangle of a null one stays all zero.
    return window && box.left == x && box.top == y && box.right - box.left == width && box.bottom - box.top == height;
}

class MenuShadowSetTest : public DropShadowTest {
protected:
    void SetUp() override
    {
        DropShadowTest::SetUp();
        // Turns shadows on for the test, whatever the setting was before.
        shadows.emplace(TRUE);
    }
    void TearDown() override
    {
        // The shadow windows are destroyed while the sets still hold their handles; a set can have
        // empty places.
        for (const auto& set : menuShadowSets)
            for (HWND shadow : set->shadows)
                if (shadow)
                    DestroyWindow(shadow);
        menuShadowSets.clear();
        // These globals steer where strips are placed, so values left here would shift the shadows
        // of later tests.
        popupOpensUpward = titleWidth = titleGapOffset = titleScreenLeft = titleHeight = 0;
        DropShadowTest::TearDown();
    }
    std::optional<DropShadowSetting> shadows;
};

// A sub-menu ending on its parent's bottom shares one strip with it, and the
// parent's own strip is hidden.
TEST_F(MenuShadowSetTest, ASubMenuOnTheParentsBottomTakesOverItsStrip)
{
    // The parent covers x 100 to 300 and y 100 to 220. The sub-menu covers x 299 to 449 and y 160
    // to 220, so they overlap by one pixel and share a bottom edge.
    HWND parentWindow = plainPopup(100, 100, 200, 120);
    HWND subWindow = plainPopup(299, 160, 150, 60);
    made = {parentWindow, subWindow};
    PopupMenuWindow parent;
    parent.window = parentWindow;
    lastPopupBottom = 220;
    createMenuShadows(parent);
    // The strip starts 5 right of the popup and is 200 - 1 = 199 long, so it ends at 304, 4 past
    // the popup's right edge.
    ASSERT_TRUE(isRect(parent.bottomShadow, 105, 220, 199, 5));
    EXPECT_EQ(parent.bottomShadowX, 105);
    EXPECT_EQ(parent.bottomShadowLength, 199);

    PopupMenuWindow sub;
    sub.window = subWindow;
    sub.parent = &parent;
    sub.submenuHandle = reinterpret_cast<HMENU>(1);
    createMenuShadows(sub);
    const MenuShadowSet& set = *menuShadowSets.back();
    // It starts at the sub-menu's right edge, 299 + 150 = 449, and 5 below its top, which leaves
    // 60 - 5 = 55 of height.
    EXPECT_TRUE(isRect(set.shadows[0], 449, 165, 5, 55)) << "right strip";
    // The length is 348, from 105 to 453, again ending 4 past the right edge, this time the
    // sub-menu's.
    EXPECT_TRUE(isRect(sub.bottomShadow, 105, 220, 299 + 150 - 100 - 1, 5)) << "one strip under both";
    // The parent's strip is only hidden, and the sub-menu keeps its handle.
    EXPECT_EQ(sub.hiddenShadow, parent.bottomShadow);
    EXPECT_FALSE(IsWindowVisible(parent.bottomShadow));

    // Its set is made once; with the setting off none at all.
    const size_t sets = menuShadowSets.size();
    createMenuShadows(sub);
    EXPECT_EQ(menuShadowSets.size(), sets);
    dropShadowEnabled = FALSE;
    // A fresh window is needed, because the sub-menu already has its set and would add none even
    // with the setting on.
    PopupMenuWindow other;
    other.window = plainPopup(10, 10, 50, 50);
    made.push_back(other.window);
    createMenuShadows(other);
    EXPECT_EQ(menuShadowSets.size(), sets);
}

// Opening above a title that starts right of the popup: the bottom strip
// starts at the title's right part and a piece joins it from the left.
TEST_F(MenuShadowSetTest, APopupAboveItsTitleLeavesTheTitleFree)
{
    HWND window = plainPopup(100, 100, 200, 120);
    made = {window};
    // The popup covers x 100 to 300 and its bottom is at 220, where the title covers x 130 to 190.
    popupOpensUpward = -1;
    titleWidth = 60;
    titleGapOffset = 30;
    titleScreenLeft = 130;
    lastPopupBottom = 220;
    PopupMenuWindow top;
    top.window = window;
    createMenuShadows(top);
    const int gap = 30 - 4;
    // This gives a strip from 186, 4 short of the title's right edge, with a width of 144.
    EXPECT_TRUE(isRect(top.bottomShadow, 100 + 60 + gap, 220, 200 + 5 - 60 - 1, 5));
    // The joining piece runs from 105 to 130, the title's left edge, so nothing is drawn from 130
    // to 186.
    EXPECT_TRUE(isRect(top.titleShadow, 105, 220, 130 - 100 - 5, 5));
    EXPECT_EQ(top.titleShadowLength, 25);
    EXPECT_TRUE(isRect(menuShadowSets.back()->shadows[0], 300, 105, 5, 115));
}

// The windows under the part of the old popup that the new one leaves are
// repainted there and nowhere else.
struct PaintLog {
    std::vector<RECT> areas;
};
PaintLog paintLog;

LRESULT CALLBACK paintLoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        // BeginPaint also validates the area; without it Windows would keep sending WM_PAINT and
        // the log would fill with repeats.
        BeginPaint(window, &paint);
        paintLog.areas.push_back(paint.rcPaint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DropShadowTest, RepairRedrawsWhatTheNewPopupLeavesUncovered)
{
    // The window has no border and sits at the screen's origin, so the logged client rectangles
    // can be compared directly with screen coordinates.
    HWND under = CreateWindowExW(0, registerWindowClass(L"TavlinPaintLogger", paintLoggingProc), L"", WS_POPUP | WS_VISIBLE,
                                 0, 0, 600, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND popup = plainPopup(150, 100, 100, 200);
    made = {popup, under};
    SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Lets the first paints happen now, before the log is cleared for the measured repair.
    pumpMessages(100);
    MenuExMenu menu;
    menu.openedFromButton = 1;

    // The previous popup at (100, 100) 120 x 200: the new one covers its right part.
    savedPopupArea = {100, 100, 120, 200};
    paintLog.areas.clear();
    // The old popup covers x 100 to 220 and the new one starts at 150, so just the strip from 100
    // to 150 is left bare.
    repairUncoveredArea(popup, &menu);
    // No messages are pumped in between, so the repair must have the window painted before it
    // returns.
    ASSERT_EQ(paintLog.areas.size(), 1u);
    EXPECT_TRUE(EqualRect(&paintLog.areas[0], std::data({RECT{100, 100, 150, 300}})));
    // A width of 0 means that no area is saved, so the same repair is not done twice.
    EXPECT_EQ(savedPopupArea.width, 0) << "forgotten";

    // Apart from it: the old rectangle whole. Not from a button: nothing.
    savedPopupArea = {400, 100, 50, 50};
    paintLog.areas.clear();
    repairUncoveredArea(popup, &menu);
    ASSERT_EQ(paintLog.areas.size(), 1u);
    EXPECT_TRUE(EqualRect(&paintLog.areas[0], std::data({RECT{400, 100, 450, 150}})));
    // With the flag off the repair paints nothing but leaves the saved area in place, which the
    // call to redrawSavedPopupArea below then uses.
    menu.openedFromButton = 0;
    savedPopupArea = {400, 100, 50, 50};
    paintLog.areas.clear();
    repairUncoveredArea(popup, &menu);
    EXPECT_TRUE(paintLog.areas.empty());
    redrawSavedPopupArea();
    ASSERT_EQ(paintLog.areas.size(), 1u) << "the whole saved area when no popup follows";
    EXPECT_EQ(savedPopupArea.width, 0);
}

}  // namespace
