// Splitters under the real pointer: hover and its hot look, the drag by the
// middle and its clamp in both orientations, a release away from the
// gripper, a resize right after a drag, the click collapse and restore,
// presses at one spot, a hovered gripper hidden, the skin's repaint modes,
// and the screenshot of a vertical splitter nested in a horizontal one.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "panel_fixture.h"

#include <algorithm>
#include <memory>

using namespace tavlin;
using test::TrackedTest;

namespace {

INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// Screen pixels (0x00RRGGBB) of the skin's gripper looks and the gadgets.
constexpr uint32_t GRIPPER_NORMAL_PIXEL = 0xC86432;  // rgb(200,100,50)
constexpr uint32_t GRIPPER_HOT_PIXEL = 0x3264C8;     // rgb(50,100,200)
constexpr COLORREF LEFT_COLOUR = RGB(10, 150, 60), TOP_COLOUR = RGB(120, 20, 160), BOTTOM_COLOUR = RGB(20, 180, 200);

uint32_t pixelOf(COLORREF colour)
{
    return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Gadgets that fill themselves with the colour kept in their user data.
LRESULT CALLBACK colouredGadgetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

HWND colouredGadget(HWND parent, COLORREF colour)
{
    const wchar_t* windowClass = test::registerWindowClass(L"TavlinSplitterGadget", colouredGadgetProcedure,
                                                           LoadCursorW(nullptr, IDC_ARROW));
    const HWND gadget = CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(gadget, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    return gadget;
}

// A window's client area on the screen, and its pixels by client point in a read of it.
struct ScreenArea {
    RECT rect{};
    int width = 0;
    explicit ScreenArea(HWND window)
    {
        GetClientRect(window, &rect);
        MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
        width = rect.right - rect.left;
    }
    uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

class SplitterMouseTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(420, 300, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window->handle(), HWND_TOPMOST, 40, 40, 420, 300, SWP_SHOWWINDOW);
        skin = CreateSkin(L"mouse splitter");
        SetSkinProperty(skin, L"splitterex", L"normal", L"gripper size", L"width: 6;");
        SetSkinProperty(skin, L"splitterex", L"normal vertical", L"gripper size", L"height: 6;");
        for (const wchar_t* suffix : {L"", L" vertical"}) {
            const std::wstring normal = std::wstring(L"normal") + suffix, hot = std::wstring(L"hot") + suffix;
            // A solid page: the visual style's pane would frame it.
            SetSkinProperty(skin, L"splitterex", normal.c_str(), L"background", L"rgb(240,240,240);");
            SetSkinProperty(skin, L"splitterex", normal.c_str(), L"gripper background", L"rgb(200,100,50);");
            SetSkinProperty(skin, L"splitterex", hot.c_str(), L"gripper background", L"rgb(50,100,200);");
        }
        test::movePointerTo(test::screenPoint(window->handle(), 400, 280));
        test::pumpMessages(100);
        test::seenMessages().clear();
    }
    void TearDown() override
    {
        test::movePointerTo({1023, 767});
        window.reset();
        TrackedTest::TearDown();
    }
    HWND make(int flags, int width = 200, int height = 100)
    {
        const auto gadget = [this] {
            return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window->handle(), nullptr,
                                   nullptr, nullptr);
        };
        splitter = reinterpret_cast<HWND>(
            SplitterEx(window->handle(), 0, 10, 10, width, height, gadget(), gadget(), skin, flags));
        record = splitterOfWindow(splitter);
        EXPECT_TRUE(record);
        test::pumpMessages(100);
        return splitter;
    }
    int edge() const { return static_cast<int>(GetSplitterExAttribute(ref(splitter), 512)); }
    // A point on the splitter page, on screen.
    POINT at(int x, int y = 50) const { return test::screenPoint(record->splitterPage, x, y); }
    POINT outside() const { return test::screenPoint(window->handle(), 400, 280); }
    int notices(UINT message, LPARAM lParam = -1) const
    {
        return static_cast<int>(std::count_if(test::seenMessages().begin(), test::seenMessages().end(),
                                              [&](const test::SeenMessage& m) {
                                                  return m.window == window->handle() && m.message == message &&
                                                         m.wParam == reinterpret_cast<WPARAM>(splitter) &&
                                                         (lParam == -1 || m.lParam == lParam);
                                              }));
    }
    // Press and release as separate inputs: the drag hook goes in on the press.
    void click(POINT at)
    {
        test::movePointerTo(at);
        test::pressLeftButton(true);
        test::pressLeftButton(false);
        test::pumpMessages(100);
    }
    // Waits for the whole gripper page of a splitter to show a look on the screen.
    static bool gripperShows(const SplitterExRecord* of, uint32_t pixel)
    {
        const ScreenArea area(of->gripperPage);
        const auto all = [pixel](const std::vector<uint32_t>& read) {
            return !read.empty() && std::all_of(read.begin(), read.end(), [pixel](uint32_t p) { return p == pixel; });
        };
        const auto read = test::readScreenUntil(area.rect, all);
        const bool shown = all(read);
        if (!shown)
            ADD_FAILURE() << std::hex << "the gripper never showed " << pixel << " all over; its middle is "
                          << read[read.size() / 2];
        return shown;
    }
    void drag(POINT from, POINT to)
    {
        test::movePointerTo(from);
        test::pressLeftButton(true);
        test::movePointerTo(to);
        test::pressLeftButton(false);
        test::pumpMessages(100);
    }

    std::unique_ptr<test::TestWindow> window;
    int skin = 0;
    HWND splitter = nullptr;
    SplitterExRecord* record = nullptr;
};

TEST_F(SplitterMouseTest, HoverAndDragByTheMiddle)
{
    make(0);
    ASSERT_EQ(97, edge());
    test::movePointerTo(at(100));
    ASSERT_TRUE(test::waitUntil([&] { return notices(WM_SPLITTERHOVER, 1) == 1; }, 5000));
    // Grabbed 3 pixels in, the gripper keeps that spot under the pointer.
    drag(at(100), at(150));
    EXPECT_EQ(147, edge());
    EXPECT_EQ(1, notices(WM_SPLITTERPRESS));
    EXPECT_EQ(1, notices(WM_SPLITTERRELEASE));
    EXPECT_EQ(0, splitterDragHookHandle == nullptr ? 0 : 1);
    // A resize right after the drag keeps it.
    SetWindowPos(splitter, nullptr, 0, 0, 400, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(297, edge());
    SetWindowPos(splitter, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(147, edge());
}

TEST_F(SplitterMouseTest, ReleaseAwayFromTheGripperClampsAndLeaves)
{
    make(0);
    SetSplitterExAttribute(ref(splitter), 4, 120);
    // Beyond the first maximum the gripper stops; the release is not over it.
    drag(at(100), at(180));
    EXPECT_EQ(120, edge());
    ASSERT_TRUE(test::waitUntil([&] { return notices(WM_SPLITTERHOVER, 0) == 1; }, 5000));
    EXPECT_EQ(0, notices(WM_SPLITTERRELEASE));
    EXPECT_FLOAT_EQ(100.0f / 200 * 123, record->position);
    EXPECT_EQ(0, splitterDragState);
}

TEST_F(SplitterMouseTest, LeftAnchorCollapsesAndRestores)
{
    make(SPLITTEREX_ANCHORLEFT);
    click(at(100));
    test::pumpMessages(100);
    EXPECT_EQ(1, notices(WM_SPLITTERPRESS));
    EXPECT_EQ(1, notices(WM_SPLITTERRELEASE));
    EXPECT_EQ(0, edge());
    EXPECT_EQ(97, GetSplitterExAttribute(ref(splitter), 1024));
    click(at(3));
    test::pumpMessages(100);
    EXPECT_EQ(97, edge());
}

TEST_F(SplitterMouseTest, RightAnchorWithSecondMinimum)
{
    make(SPLITTEREX_ANCHORRIGHT);
    SetSplitterExAttribute(ref(splitter), 8, 40);
    click(at(100));
    test::pumpMessages(100);
    EXPECT_EQ(200 - 40 - 6, edge());
    click(at(200 - 40 - 3));
    test::pumpMessages(100);
    EXPECT_EQ(97, edge());
}

TEST_F(SplitterMouseTest, SecondPressAtOneSpotIsIgnored)
{
    make(0);
    click(at(100));
    click(at(100));
    test::pumpMessages(100);
    EXPECT_EQ(1, notices(WM_SPLITTERPRESS));
    EXPECT_EQ(2, notices(WM_SPLITTERRELEASE));
    EXPECT_EQ(-1, splitterLastPress.x);
    click(at(100));
    test::pumpMessages(100);
    EXPECT_EQ(2, notices(WM_SPLITTERPRESS));
}

TEST_F(SplitterMouseTest, DestroyedMidDragLeavesHoverWorking)
{
    make(0);
    test::movePointerTo(at(100));
    test::pressLeftButton(true);
    test::movePointerTo(at(120));
    ASSERT_TRUE(splitterDragHookHandle);
    FreeSplitterEx(ref(splitter));
    EXPECT_EQ(nullptr, splitterDragHookHandle);
    EXPECT_EQ(0, splitterDragState);
    EXPECT_EQ(0, splitterHover);
    test::pressLeftButton(false);
    make(0);
    test::movePointerTo(at(100));
    EXPECT_TRUE(test::waitUntil([&] { return notices(WM_SPLITTERHOVER, 1) == 1; }, 5000));
}

TEST_F(SplitterMouseTest, AttributeOfAnotherSplitterDuringADragLeavesBothRight)
{
    const HWND other =
        SplitterExID(SplitterEx(window->handle(), Tavlin_Any, 10, 150, 200, 100, nullptr, nullptr, skin, 0));
    ASSERT_TRUE(other);
    make(0);
    test::movePointerTo(at(100));
    test::pressLeftButton(true);
    ASSERT_TRUE(splitterDragHookHandle);
    EXPECT_EQ(1, SetSplitterExAttribute(ref(other), 512, 30));
    EXPECT_EQ(1, splitterDragState);
    test::movePointerTo(at(150));
    test::pressLeftButton(false);
    test::pumpMessages(100);
    EXPECT_EQ(147, edge());
    EXPECT_EQ(30, GetSplitterExAttribute(ref(other), 512));
}

TEST_F(SplitterMouseTest, HoverShowsTheHotLookAndLeavingTheNormalOne)
{
    make(0);
    ASSERT_TRUE(gripperShows(record, GRIPPER_NORMAL_PIXEL));
    test::movePointerTo(at(100));
    EXPECT_TRUE(gripperShows(record, GRIPPER_HOT_PIXEL));
    EXPECT_TRUE(test::waitUntil([&] { return notices(WM_SPLITTERHOVER, 1) == 1; }, 5000));
    test::movePointerTo(outside());
    EXPECT_TRUE(gripperShows(record, GRIPPER_NORMAL_PIXEL));
    EXPECT_TRUE(test::waitUntil([&] { return notices(WM_SPLITTERHOVER, 0) == 1; }, 5000));
    EXPECT_EQ(1, notices(WM_SPLITTERHOVER, 1));
}

TEST_F(SplitterMouseTest, SkinModeOneWaitsForARefreshAndModeZeroRepaints)
{
    make(0);
    ASSERT_TRUE(gripperShows(record, GRIPPER_NORMAL_PIXEL));
    // Changed skin properties alone repaint nothing.
    SetSkinAutoUpdate(skin, 0);
    SetSkinProperty(skin, L"splitterex", L"normal", L"gripper background", L"rgb(90,200,10);");
    ASSERT_EQ(1, SetSplitterExSkin(ref(splitter), skin, L"", 1));
    // Nothing repaints by itself: the old look stays on the screen.
    const ScreenArea area(record->gripperPage);
    const auto unchanged = test::readScreen(area.rect, 300);
    EXPECT_EQ(static_cast<size_t>(std::count(unchanged.begin(), unchanged.end(), GRIPPER_NORMAL_PIXEL)),
              unchanged.size());
    RefreshPanelEx(ref(splitter), nullptr, 0);
    EXPECT_TRUE(gripperShows(record, 0x5AC80A));
    SetSkinProperty(skin, L"splitterex", L"normal", L"gripper background", L"rgb(200,100,50);");
    ASSERT_EQ(1, SetSplitterExSkin(ref(splitter), skin, L"", 0));
    EXPECT_TRUE(gripperShows(record, GRIPPER_NORMAL_PIXEL));
}

TEST_F(SplitterMouseTest, VerticalDragKeepsTheOffsetAndClampsAtTheBottom)
{
    make(SPLITTEREX_VERTICAL, 100, 200);
    ASSERT_EQ(97, edge());
    // Grabbed 3 pixels below its top edge, the gripper keeps that spot under the pointer.
    drag(at(50, 100), at(50, 150));
    EXPECT_EQ(147, edge());
    EXPECT_EQ(1, notices(WM_SPLITTERRELEASE));
    EXPECT_FLOAT_EQ(100.0f / 200 * 150, record->position);
    // Moves across the axis do not move it; past the page's bottom it stops at the edge.
    drag(at(50, 149), at(90, 149));
    EXPECT_EQ(147, edge());
    drag(at(50, 150), at(50, 260));
    EXPECT_EQ(194, edge());
    // The second minimum holds it off the bottom.
    SetSplitterExAttribute(ref(splitter), 8, 30);
    EXPECT_EQ(164, edge());
    drag(at(50, 167), at(50, 20));
    EXPECT_EQ(17, edge());
}

TEST_F(SplitterMouseTest, TopAnchorCollapsesAndRestoresAVerticalSplitter)
{
    make(SPLITTEREX_VERTICAL | SPLITTEREX_ANCHORTOP, 100, 200);
    click(at(50, 100));
    EXPECT_EQ(0, edge());
    EXPECT_EQ(97, GetSplitterExAttribute(ref(splitter), 1024));
    click(at(50, 3));
    EXPECT_EQ(97, edge());
    EXPECT_EQ(2, notices(WM_SPLITTERPRESS));
    EXPECT_EQ(2, notices(WM_SPLITTERRELEASE));
}

TEST_F(SplitterMouseTest, AHoveredGripperHiddenLetsTheWindowHearMovesAgain)
{
    make(0);
    test::movePointerTo(at(100));
    ASSERT_TRUE(test::waitUntil([&] { return notices(WM_SPLITTERHOVER, 1) == 1; }, 5000));
    // Hiding the first gadget hides the gripper under the resting pointer.
    ASSERT_EQ(1, SetSplitterExAttribute(ref(splitter), 128, 1));
    const auto movesSeen = [this] {
        return std::count_if(test::seenMessages().begin(), test::seenMessages().end(), [&](const test::SeenMessage& m) {
            return m.window == window->handle() && m.message == WM_MOUSEMOVE;
        });
    };
    test::movePointerTo(test::screenPoint(window->handle(), 300, 200));
    test::movePointerTo(test::screenPoint(window->handle(), 310, 210));
    EXPECT_TRUE(test::waitUntil([&] { return movesSeen() > 0; }, 5000));
    EXPECT_TRUE(test::waitUntil([&] { return notices(WM_SPLITTERHOVER, 0) == 1; }, 5000));
    EXPECT_EQ(0, splitterHover);
}

// The artefact: a vertical splitter as the second gadget of a horizontal one,
// the outer gripper dragged, the inner one dragged and collapsed to the bottom.
TEST_F(SplitterMouseTest, ScreenshotOfANestedSplitterDraggedAndCollapsed)
{
    const HWND parent = window->handle();
    const INT_PTR inner = SplitterEx(parent, Tavlin_Any, 0, 0, 10, 10, colouredGadget(parent, TOP_COLOUR),
                                     colouredGadget(parent, BOTTOM_COLOUR), skin,
                                     SPLITTEREX_VERTICAL | SPLITTEREX_ANCHORBOTTOM);
    ASSERT_NE(0, inner);
    const HWND innerWindow = SplitterExID(inner);
    const SplitterExRecord* innerRecord = splitterOfWindow(innerWindow);
    splitter = reinterpret_cast<HWND>(
        SplitterEx(parent, 0, 10, 10, 400, 280, colouredGadget(parent, LEFT_COLOUR), innerWindow, skin, 0));
    record = splitterOfWindow(splitter);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->splitterPage, GetParent(innerWindow));
    ASSERT_TRUE(gripperShows(record, GRIPPER_NORMAL_PIXEL));
    ASSERT_EQ(197, edge());
    ASSERT_EQ(137, GetSplitterExAttribute(inner, 512));

    // The outer gripper by its middle, 80 to the left; the inner one keeps its percentage.
    drag(at(200, 200), at(120, 200));
    EXPECT_EQ(117, edge());
    RECT innerPlace{};
    GetWindowRect(innerWindow, &innerPlace);
    EXPECT_EQ(400 - 123, innerPlace.right - innerPlace.left);
    EXPECT_EQ(137, GetSplitterExAttribute(inner, 512));
    // The inner gripper 80 up, then a click there collapses it to the bottom.
    const auto onInner = [&](int x, int y) { return test::screenPoint(innerRecord->splitterPage, x, y); };
    drag(onInner(100, 140), onInner(100, 60));
    EXPECT_EQ(57, GetSplitterExAttribute(inner, 512));
    click(onInner(100, 60));
    EXPECT_EQ(280 - 6, GetSplitterExAttribute(inner, 512));
    EXPECT_EQ(280 - 63, GetSplitterExAttribute(inner, 1024));
    test::movePointerTo(outside());

    // Outer page: the left gadget, the outer gripper, then the top gadget
    // above the collapsed inner gripper; nothing of the bottom gadget.
    const ScreenArea area(record->splitterPage);
    const auto expected = [&](const std::vector<uint32_t>& pixels) {
        return area.at(pixels, 50, 140) == pixelOf(LEFT_COLOUR) && area.at(pixels, 116, 10) == pixelOf(LEFT_COLOUR) &&
               area.at(pixels, 117, 140) == GRIPPER_NORMAL_PIXEL && area.at(pixels, 122, 270) == GRIPPER_NORMAL_PIXEL &&
               area.at(pixels, 123, 140) == pixelOf(TOP_COLOUR) && area.at(pixels, 399, 273) == pixelOf(TOP_COLOUR) &&
               area.at(pixels, 250, 274) == GRIPPER_NORMAL_PIXEL && area.at(pixels, 399, 279) == GRIPPER_NORMAL_PIXEL;
    };
    const auto pixels = test::readScreenUntil(area.rect, expected);
    EXPECT_TRUE(expected(pixels));
    EXPECT_EQ(pixels.end(), std::find(pixels.begin(), pixels.end(), pixelOf(BOTTOM_COLOUR)));
    EXPECT_TRUE(test::savePng(test::artifactPath(L"splitters"), pixels, area.width, area.rect.bottom - area.rect.top));

    // One more click brings the inner gripper back to its distance from the bottom.
    click(onInner(100, 277));
    EXPECT_EQ(57, GetSplitterExAttribute(inner, 512));
}

}  // namespace
