// Splitters under the real pointer: hover, the drag by the middle and its
// clamp, a release away from the gripper, a resize right after a drag, the
// click collapse and restore, and presses at one spot.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "panel_fixture.h"

#include <algorithm>
#include <memory>

using namespace tavlin;
using test::TrackedTest;

namespace {

INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

class SplitterMouseTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(420, 300, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window->handle(), HWND_TOPMOST, 40, 40, 420, 300, SWP_SHOWWINDOW);
        skin = CreateSkin(L"mouse splitter");
        SetSkinProperty(skin, L"splitterex", L"normal", L"gripper size", L"width: 6;");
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
    HWND make(int flags)
    {
        const auto gadget = [this] {
            return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window->handle(), nullptr,
                                   nullptr, nullptr);
        };
        splitter = reinterpret_cast<HWND>(
            SplitterEx(window->handle(), 0, 10, 10, 200, 100, gadget(), gadget(), skin, flags));
        record = splitterOfWindow(splitter);
        EXPECT_TRUE(record);
        test::pumpMessages(100);
        return splitter;
    }
    int edge() const { return static_cast<int>(GetSplitterExAttribute(ref(splitter), 512)); }
    // A point on the splitter page, on screen.
    POINT at(int x, int y = 50) const { return test::screenPoint(record->splitterPage, x, y); }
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

}  // namespace
