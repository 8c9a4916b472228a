// Splitters without the pointer: geometry of the layout, resizing, the
// attribute and creation returns, the skin reader and leaks over many
// splitters and skin updates.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "core/graphics_internal.h"
#include "panel_fixture.h"
#include "skin/skin_internal.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace tavlin;
using test::TrackedTest;

namespace {

// These tests drive the splitter API by calls alone and check the numbers that come out: window
// rectangles, attribute returns, records and object counts. The fixture gives each test a fresh
// popup window and a skin with 5 pixel grippers, and its helpers put two STATIC gadgets into a new
// splitter. A test then sets attributes, resizes or reskins, and compares either the public
// getters or the internal record found through splitterOfWindow. Default skins and live gradients
// belong to the whole process, so tests that depend on them take a baseline or skip when an
// earlier test has already built them.
INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// A skin whose grippers are 5 pixels along the moving axis and span the page.
int fivePixelSkin()
{
    // The two states carry different keys: a gripper between left and right gadgets takes its
    // width from "normal", one between top and bottom gadgets its height from "normal vertical".
    // The size across the axis is left unset, and the layout cases expect the gripper to fill the
    // page there.
    const int skin = CreateSkin(L"five pixel splitter");
    SetSkinProperty(skin, L"splitterex", L"normal", L"gripper size", L"width: 5;");
    SetSkinProperty(skin, L"splitterex", L"normal vertical", L"gripper size", L"height: 5;");
    return skin;
}

// Tests may leave their splitters behind, since these are children of the window and go with it.
class SplitterTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(420, 300, WS_POPUP | WS_VISIBLE);
        // Tests that need more properties add them to this skin before they create the splitter,
        // because the looks are read at creation.
        skin = fivePixelSkin();
    }
    void TearDown() override
    {
        // The window is destroyed before the base class finishes, so the splitters and gadgets
        // under it are already gone by then.
        window.reset();
        TrackedTest::TearDown();
    }
    HWND gadget() const
    {
        // The gadget starts as a 10 by 10 child of the test window, so any other place or parent
        // seen later is the splitter's doing.
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window->handle(), nullptr,
                               nullptr, nullptr);
    }
    // Hands both gadgets back through the references, since the tests check where they end up. The
    // splitter is made with number 0, and the returned value is then used as its window handle.
    HWND makeSplitter(int width, int height, int flags, HWND& first, HWND& second)
    {
        first = gadget();
        second = gadget();
        return reinterpret_cast<HWND>(
            SplitterEx(window->handle(), 0, 0, 0, width, height, first, second, skin, flags));
    }
    std::unique_ptr<test::TestWindow> window;
    int skin = 0;
};

// One layout to try: the splitter's size and flags, the attribute and value pairs set after
// creation in the order given, and the expected places inside the page. An expected rectangle may
// have its right edge left of its left edge, which stands for a gadget with no room.
struct GeometryCase {
    const char* name;
    int width, height, flags;
    std::vector<std::pair<int, int>> attributes;
    RECT gripper, first, second;
};

TEST_F(SplitterTest, LayoutPlacesGripperAndGadgets)
{
    // The position is the gripper's middle. It is rounded to a whole pixel, halves to even, and
    // then half the gripper, 5 / 2 = 2, is taken off: width 200 gives 100 - 2 = 98, 201 gives
    // 100.5, so 100 - 2 = 98, and 203 gives 101.5, so 102 - 2 = 100. Limits of the second gadget
    // count from the far side: a minimum of 150 puts the edge at 200 - 150 - 5 = 45. Hiding a
    // gadget pushes the gripper just outside the page, to -5 or to 200.
    const std::vector<GeometryCase> cases = {
        {"default at half", 200, 100, 0, {}, {98, 0, 103, 100}, {0, 0, 98, 100}, {103, 0, 200, 100}},
        {"at the right anchor", 200, 100, SPLITTEREX_ATANCHOR | SPLITTEREX_ANCHORRIGHT, {},
         {195, 0, 200, 100}, {0, 0, 195, 100}, {200, 0, 200, 100}},
        {"at the left anchor", 200, 100, SPLITTEREX_ATANCHOR | SPLITTEREX_ANCHORLEFT, {},
         {0, 0, 5, 100}, {0, 0, 0, 100}, {5, 0, 200, 100}},
        {"explicit edge", 200, 100, 0, {{512, 10}}, {10, 0, 15, 100}, {0, 0, 10, 100}, {15, 0, 200, 100}},
        {"edge below the first minimum", 200, 100, 0, {{2, 30}, {512, 10}}, {30, 0, 35, 100}, {0, 0, 30, 100},
         {35, 0, 200, 100}},
        {"first maximum", 200, 100, 0, {{4, 60}}, {60, 0, 65, 100}, {0, 0, 60, 100}, {65, 0, 200, 100}},
        {"second minimum", 200, 100, 0, {{8, 150}}, {45, 0, 50, 100}, {0, 0, 45, 100}, {50, 0, 200, 100}},
        {"second maximum", 200, 100, 0, {{16, 30}}, {165, 0, 170, 100}, {0, 0, 165, 100}, {170, 0, 200, 100}},
        {"limits combined", 200, 100, 0, {{2, 20}, {4, 40}, {512, 100}}, {40, 0, 45, 100}, {0, 0, 40, 100},
         {45, 0, 200, 100}},
        {"first hidden", 200, 100, 0, {{128, 1}}, {-5, 0, 0, 100}, {0, 0, -5, 100}, {0, 0, 200, 100}},
        {"first shown again", 200, 100, 0, {{128, 1}, {128, 0}}, {98, 0, 103, 100}, {0, 0, 98, 100},
         {103, 0, 200, 100}},
        {"second hidden", 200, 100, 0, {{256, 1}}, {200, 0, 205, 100}, {0, 0, 200, 100}, {205, 0, 200, 100}},
        {"vertical", 100, 200, SPLITTEREX_VERTICAL, {}, {0, 98, 100, 103}, {0, 0, 100, 98}, {0, 103, 100, 200}},
        {"odd width rounds half to even down", 201, 100, 0, {}, {98, 0, 103, 100}, {0, 0, 98, 100},
         {103, 0, 201, 100}},
        {"odd width rounds half to even up", 203, 100, 0, {}, {100, 0, 105, 100}, {0, 0, 100, 100},
         {105, 0, 203, 100}},
    };
    // The loop variable shares its name with the namespace, but test:: below still finds the
    // namespace, because a name before :: is looked up only among namespaces and types.
    for (const GeometryCase& test : cases) {
        SCOPED_TRACE(test.name);
        HWND first = nullptr, second = nullptr;
        const HWND splitter = makeSplitter(test.width, test.height, test.flags, first, second);
        ASSERT_TRUE(splitter);
        // Order matters: "first shown again" hides the gadget and then shows it, and "limits
        // combined" asks for edge 100 only once the maximum of 40 is in force. Each call has to
        // report 1, even when a limit changes the edge that results.
        for (const auto& [attribute, value] : test.attributes)
            EXPECT_EQ(1, SetSplitterExAttribute(ref(splitter), attribute, value));
        const SplitterExRecord* record = splitterOfWindow(splitter);
        ASSERT_TRUE(record);
        const RECT gripper = test::placeInParent(record->gripperWindow);
        EXPECT_EQ(test.gripper.left, gripper.left);
        EXPECT_EQ(test.gripper.top, gripper.top);
        EXPECT_EQ(test.gripper.right, gripper.right);
        EXPECT_EQ(test.gripper.bottom, gripper.bottom);
        // Negative sizes clamp to 0.
        const RECT firstPlace = test::placeInParent(first), secondPlace = test::placeInParent(second);
        EXPECT_EQ(test.first.left, firstPlace.left);
        // With the first gadget hidden the table says 0 to -5, and max(-5, 0) turns that into an
        // empty gadget at 0.
        EXPECT_EQ(std::max(test.first.right, test.first.left), firstPlace.right);
        EXPECT_EQ(test.first.bottom, firstPlace.bottom);
        EXPECT_EQ(test.second.left, secondPlace.left);
        EXPECT_EQ(std::max(test.second.right, test.second.left), secondPlace.right);
        EXPECT_EQ(test.second.bottom, secondPlace.bottom);
        // The gadgets die with the splitter, so the next case starts in an empty window.
        FreeSplitterEx(ref(splitter));
    }
}

TEST_F(SplitterTest, ExplicitEdgeBecomesThePercentage)
{
    HWND first = nullptr, second = nullptr;
    const HWND splitter = makeSplitter(200, 100, 0, first, second);
    ASSERT_EQ(1, SetSplitterExAttribute(ref(splitter), 512, 10));
    // The stored position is the percentage of the gripper's middle, with the exact half of 2.5:
    // (10 + 2.5) / 200 is 6.25 %. Reading the edge back gives 12.5, rounded to 12, less 2, which
    // is 10 again.
    EXPECT_FLOAT_EQ(100.0f / 200 * 12.5f, splitterOfWindow(splitter)->position);
    EXPECT_EQ(10, GetSplitterExAttribute(ref(splitter), 512));
}

TEST_F(SplitterTest, PaddingsSurroundTheGadgets)
{
    // Paddings shrink each gadget inside its own side of the gripper, which stays at 98 to 103.
    // The first gadget therefore ends at 98 - 4 = 94, and the second starts at 103 + 1 = 104 and
    // ends at 200 - 7 = 193.
    SetSkinProperty(skin, L"splitterex", L"normal", L"first padding", L"left: 2; top: 3; right: 4; bottom: 5;");
    SetSkinProperty(skin, L"splitterex", L"normal", L"second padding", L"left: 1; top: 6; right: 7; bottom: 8;");
    HWND first = nullptr, second = nullptr;
    makeSplitter(200, 100, 0, first, second);
    const RECT firstPlace = test::placeInParent(first), secondPlace = test::placeInParent(second);
    EXPECT_EQ(2, firstPlace.left);
    EXPECT_EQ(3, firstPlace.top);
    EXPECT_EQ(98 - 4, firstPlace.right);
    EXPECT_EQ(95, firstPlace.bottom);
    EXPECT_EQ(104, secondPlace.left);
    EXPECT_EQ(6, secondPlace.top);
    EXPECT_EQ(193, secondPlace.right);
    EXPECT_EQ(92, secondPlace.bottom);
}

TEST_F(SplitterTest, ResizeKeepsThePercentage)
{
    HWND first = nullptr, second = nullptr;
    const HWND splitter = makeSplitter(200, 100, 0, first, second);
    SetSplitterExAttribute(ref(splitter), 512, 40);
    SetWindowPos(splitter, nullptr, 0, 0, 401, 100, SWP_NOMOVE | SWP_NOZORDER);
    // Edge 40 is stored as 42.5 / 200 = 21.25 %. At width 401 that is 85.2, so 85 - 2 = 83; back
    // at 200 it is 42.5, so 42 - 2 = 40. Resizing there and back must not drift, so the percentage
    // may not be recomputed from the rounded edge.
    EXPECT_EQ(83, GetSplitterExAttribute(ref(splitter), 512));
    SetWindowPos(splitter, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(40, GetSplitterExAttribute(ref(splitter), 512));
}

TEST_F(SplitterTest, EmptySplitterKeepsItsPercentage)
{
    HWND first = nullptr, second = nullptr;
    const HWND splitter = makeSplitter(0, 0, 0, first, second);
    // Setting a limit lays the splitter out again while its width is 0. Turning an edge into a
    // percentage would divide by that width, so the position has to stay at 50 and must not become
    // NaN, which no later resize could repair.
    EXPECT_EQ(1, SetSplitterExAttribute(ref(splitter), 2, 10));
    const float position = splitterOfWindow(splitter)->position;
    EXPECT_FALSE(std::isnan(position));
    EXPECT_FLOAT_EQ(50.0f, position);
    SetWindowPos(splitter, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    // Once there is room, half of 200 gives 98 again, and the minimum of 10 does not bite.
    EXPECT_EQ(98, GetSplitterExAttribute(ref(splitter), 512));
}

TEST_F(SplitterTest, ReturnsForBadInput)
{
    // 12345 names no splitter. The attribute getter answers -1 here, because 0 is a valid edge,
    // while the other calls answer 0 or null.
    EXPECT_EQ(0, SetSplitterExAttribute(12345, 2, 1));
    EXPECT_EQ(-1, GetSplitterExAttribute(12345, 2));
    EXPECT_EQ(nullptr, SplitterExID(12345));
    EXPECT_EQ(0, FreeSplitterEx(12345));
    EXPECT_EQ(0, GetSplitterExSkin(12345));
    EXPECT_EQ(0, SetSplitterExSkin(12345, skin, L"", 0));
    // Another program's window carrying the property (the desktop's, in
    // another process) is no splitter of this one.
    HWND foreign = GetDesktopWindow();
    DWORD process = 0;
    GetWindowThreadProcessId(foreign, &process);
    // The property value points to no record, so the lookup has to reject the window by its
    // process before following it. Setting the property can fail for lack of rights, and then this
    // part is passed over.
    if (process != GetCurrentProcessId() && SetPropW(foreign, MAKEINTATOM(atomOf(PropertyAtom::SplitterEx)),
                                                     reinterpret_cast<HANDLE>(0x12345678))) {
        EXPECT_EQ(nullptr, SplitterExID(ref(foreign)));
        EXPECT_EQ(0, GetSplitterExSkin(ref(foreign)));
        // The desktop window outlives the test, so the property must be taken off again.
        RemovePropW(foreign, MAKEINTATOM(atomOf(PropertyAtom::SplitterEx)));
    }

    HWND first = nullptr, second = nullptr;
    const HWND splitter = makeSplitter(200, 100, 0, first, second);
    // For attribute 1, -1 is also the answer of a splitter that is not vertical; a vertical one
    // gives 1.
    EXPECT_EQ(-1, GetSplitterExAttribute(ref(splitter), 1));
    EXPECT_EQ(-1, GetSplitterExAttribute(ref(splitter), 4096));
    EXPECT_EQ(0, SetSplitterExAttribute(ref(splitter), 2048, 5));
    EXPECT_EQ(0, GetSplitterExAttribute(ref(splitter), 2048));
    // Setting 4096 reports 1 although reading it gives -1, so the two returns do not mirror each
    // other.
    EXPECT_EQ(1, SetSplitterExAttribute(ref(splitter), 4096, 0));
    // An unknown skin is refused on an existing splitter and the old skin stays, unlike at
    // creation, where the splitter is made without a skin.
    EXPECT_EQ(0, SetSplitterExSkin(ref(splitter), -7, L"", 0));
    EXPECT_EQ(skin, GetSplitterExSkin(ref(splitter)));

    // Dead, parent and cyclic gadgets are refused, the old one kept.
    const HWND dead = gadget();
    DestroyWindow(dead);
    EXPECT_EQ(0, SetSplitterExAttribute(ref(splitter), 32, ref(dead)));
    EXPECT_EQ(0, SetSplitterExAttribute(ref(splitter), 32, ref(window->handle())));
    EXPECT_EQ(0, SetSplitterExAttribute(ref(splitter), 64, ref(splitter)));
    // The window given as second gadget is already the first one, and a gadget can fill only one
    // side.
    EXPECT_EQ(0, SetSplitterExAttribute(ref(splitter), 64, ref(first)));
    EXPECT_EQ(ref(first), GetSplitterExAttribute(ref(splitter), 32));
    EXPECT_EQ(ref(second), GetSplitterExAttribute(ref(splitter), 64));
    EXPECT_TRUE(IsWindow(first));

    // A replaced gadget goes to the splitter's parent, unmoved.
    const HWND replacement = gadget();
    const RECT before = test::placeInParent(first);
    EXPECT_EQ(1, SetSplitterExAttribute(ref(splitter), 32, ref(replacement)));
    EXPECT_EQ(window->handle(), GetParent(first));
    const RECT after = test::placeInParent(first);
    EXPECT_EQ(before.right - before.left, after.right - after.left);
    EXPECT_EQ(ref(replacement), GetSplitterExAttribute(ref(splitter), 32));

    // The gadgets die with the splitter.
    EXPECT_EQ(1, FreeSplitterEx(ref(splitter)));
    EXPECT_FALSE(IsWindow(replacement));
    EXPECT_FALSE(IsWindow(second));
    // The first gadget was replaced earlier and belongs to the test window again, so it survives
    // while the two current gadgets are destroyed.
    EXPECT_TRUE(IsWindow(first));
}

TEST_F(SplitterTest, FailedCreationTakesNoNumber)
{
    const HWND first = gadget(), second = gadget();
    // The refused calls share number 77: no parent, the parent as its own gadget, and one window
    // for both sides. Had any of them kept the number or moved a gadget, the checks after them
    // would fail.
    EXPECT_EQ(0, SplitterEx(nullptr, 77, 0, 0, 100, 100, first, second, skin, 0));
    EXPECT_EQ(0, SplitterEx(window->handle(), 77, 0, 0, 100, 100, window->handle(), second, skin, 0));
    EXPECT_EQ(0, SplitterEx(window->handle(), 77, 0, 0, 100, 100, first, first, skin, 0));
    EXPECT_EQ(window->handle(), GetParent(first));
    const INT_PTR made = SplitterEx(window->handle(), 77, 0, 0, 100, 100, first, second, skin, 0);
    ASSERT_NE(0, made);
    // With a number of the caller's choosing the return is the window handle; with Tavlin_Any it
    // is a number that SplitterExID turns into the window.
    EXPECT_EQ(reinterpret_cast<HWND>(made), SplitterExID(77));

    // A gadget that is no window is left out of the layout.
    const INT_PTR number = SplitterEx(window->handle(), Tavlin_Any, 0, 0, 100, 100, reinterpret_cast<HWND>(0x1234),
                                      gadget(), skin, 0);
    ASSERT_NE(0, number);
    EXPECT_EQ(0, GetSplitterExAttribute(number, 32));
}

TEST_F(SplitterTest, DefaultSkinsAndTheUnknownSkin)
{
    for (const auto& [argument, name] : {std::pair<int, const wchar_t*>{0, L"syssplitterskin"},
                                         {1, L"syssplitter2skin"},
                                         {UISTYLE_OFFICE2007, L"office2007splitterskin"}}) {
        const INT_PTR number = SplitterEx(window->handle(), Tavlin_Any, 0, 0, 100, 100, gadget(), gadget(), argument, 0);
        ASSERT_NE(0, number);
        // The name is looked up only after the creation, since the creation may be what builds the
        // default skin.
        EXPECT_EQ(GetSkinHandle(name), GetSplitterExSkin(number));
    }
    // A handle that is no skin leaves the sizes 0: the gripper spans nothing.
    const INT_PTR bare = SplitterEx(window->handle(), Tavlin_Any, 0, 0, 100, 100, gadget(), gadget(), -7, 0);
    ASSERT_NE(0, bare);
    EXPECT_EQ(0, GetSplitterExSkin(bare));
    EXPECT_EQ(0, splitterOfWindow(SplitterExID(bare))->horizontalGripper.cx);
}

TEST_F(SplitterTest, ADefaultSkinNameTakenBeforeTheBuildIsUsedAsItStands)
{
    // The builder leaves a name a program took first; the splitter takes that skin.
    if (GetSkinHandle(L"syssplitter2skin"))
        GTEST_SKIP() << "the default skin was built earlier in this process";
    // The capitals differ from the name the splitter asks for, so this also relies on skin names
    // matching without regard to case. The width of 9 tells this skin's gripper from a built
    // one's.
    const int own = CreateSkin(L"SysSplitter2Skin");
    SetSkinProperty(own, L"splitterex", L"normal", L"gripper size", L"width: 9;");
    const INT_PTR number = SplitterEx(window->handle(), Tavlin_Any, 0, 0, 100, 100, gadget(), gadget(), 1, 0);
    ASSERT_NE(0, number);
    EXPECT_EQ(own, GetSplitterExSkin(number));
    EXPECT_EQ(9, splitterOfWindow(SplitterExID(number))->horizontalGripper.cx);
}

// ---- The skin reader ----------------------------------------------------------------------

TEST_F(SplitterTest, PageLookReadsPositionsValuesAndSlices)
{
    const int reading = CreateSkin(L"look reading");
    SetSkinProperty(reading, L"c", L"s", L"background position", L"x: centre; y: centre;");
    SetSkinProperty(reading, L"c", L"s", L"overlay position", L"right: 4; top: 50%; masked: true;");
    SetSkinProperty(reading, L"c", L"s", L"gripper background", L"-1;");
    SetSkinProperty(reading, L"c", L"s", L"background", L"rgb(200,100,50);");
    SetSkinProperty(reading, L"c", L"s", L"gripper overlay", L"7;");
    const std::wstring component = L"c";
    const StateReader reader{reading, component, L"s"};
    RECT slice{};
    // An empty prefix reads the page's own properties, such as "background"; the prefix "gripper "
    // reads "gripper background" and its siblings from the same state. Properties that are absent
    // give -1 for a gradient and defaultImage for an image.
    const PageLook page = readPageLook(reader, L"", slice);
    EXPECT_EQ(0x30u, page.backgroundPosition.flags);
    EXPECT_EQ(4, page.overlayPosition.x);
    EXPECT_EQ(50, page.overlayPosition.y);
    // The coordinates hold just the numbers 4 and 50, so the right side, the percent and the
    // masking have to come from the flags.
    EXPECT_EQ(0x400u | 0x2u | 0x1000u, page.overlayPosition.flags);
    ASSERT_NE(-1, page.background);
    // The colour was turned into a gradient whose address is kept as an integer. Looking it up in
    // liveGradients proves that it exists without following the pointer.
    EXPECT_TRUE(liveGradients.count(reinterpret_cast<const Gradient*>(static_cast<INT_PTR>(page.background))));
    EXPECT_EQ(-1, page.overlay);
    EXPECT_EQ(defaultImage, page.backgroundImage);
    const PageLook gripper = readPageLook(reader, L"gripper ", slice);
    EXPECT_EQ(-1, gripper.background);
    EXPECT_EQ(7, gripper.overlay);

    // A border without "right" gives no slice of its own.
    HBITMAP border = test::makeBitmap(9, 9, [](int, int) { return 0xFF000000u; });
    SetSkinProperty(reading, L"c", L"t", L"border image", L"top: 3; left: 3; bottom: 3;");
    SetSkinPropertyData(reading, L"c", L"t", L"border image", reinterpret_cast<INT_PTR>(border));
    const StateReader borderReader{reading, component, L"t"};
    RECT none{};
    const PageLook unsliced = readPageLook(borderReader, L"", none);
    EXPECT_EQ(border, unsliced.borderImage);
    // The left value of 3 is not taken on its own: with one side absent the whole slice stays 0.
    EXPECT_EQ(0, unsliced.borderSlice.left);
    EXPECT_EQ(0, unsliced.borderSlice.right);
    SetSkinProperty(reading, L"c", L"t", L"border image", L"top: 3; left: 3; bottom: 3; right: 3;");
    SetSkinPropertyData(reading, L"c", L"t", L"border image", reinterpret_cast<INT_PTR>(border));
    const PageLook sliced = readPageLook(borderReader, L"", none);
    EXPECT_EQ(3, sliced.borderSlice.right);
    FreeSkin(reading);
}

TEST_F(SplitterTest, SkinGivesColourAndVerticalState)
{
    SetSkinProperty(skin, L"splitterex", L"normal", L"gripper background", L"rgb(200,100,50);");
    SetSkinProperty(skin, L"splitterex", L"normal vertical", L"gripper size", L"height: 7;");
    HWND first = nullptr, second = nullptr;
    const HWND splitter = makeSplitter(200, 100, 0, first, second);
    const SplitterExRecord* record = splitterOfWindow(splitter);
    const auto* gradient =
        reinterpret_cast<const Gradient*>(static_cast<INT_PTR>(record->gripperLooks[GRIPPER_NORMAL].background));
    // The colour in the skin has become a live gradient in the look for the normal state.
    ASSERT_TRUE(liveGradients.count(gradient));
    // Made vertical and skinned again, the splitter reads "normal vertical".
    SetSplitterExAttribute(ref(splitter), 1, 1);
    EXPECT_EQ(1, GetSplitterExAttribute(ref(splitter), 1));
    // Changing the orientation does not read the skin again, so the old 5 stays until the skin is
    // set once more.
    EXPECT_EQ(5, record->horizontalGripper.cx);
    // Mode 1 holds back the repaint, but the new size is read and laid out at once: the gripper is
    // 7 high without any refresh.
    ASSERT_EQ(1, SetSplitterExSkin(ref(splitter), skin, L"SplitterEx", 1));
    EXPECT_EQ(7, record->verticalGripper.cy);
    const RECT gripper = test::placeInParent(record->gripperWindow);
    EXPECT_EQ(7, gripper.bottom - gripper.top);
}

// ---- Leaks ----------------------------------------------------------------------------------

TEST_F(SplitterTest, ManySplittersLeaveNoNumbersOrObjects)
{
    // An ASSERT inside the lambda leaves only the lambda, so after a failure the loop below still
    // goes on with its next round.
    const auto makeAndFree = [this] {
        const INT_PTR number =
            SplitterEx(window->handle(), Tavlin_Any, 0, 0, 100, 100, gadget(), gadget(), 1, 0);
        ASSERT_NE(0, number);
        ASSERT_EQ(1, FreeSplitterEx(number));
        EXPECT_EQ(nullptr, SplitterExID(number));
    };
    // The first round builds the default skin and whatever else is made once per process. The
    // count is taken after it, so that these lasting objects do not look like leaks.
    makeAndFree();
    const size_t objects = test::liveGdiObjects();
    for (int index = 0; index < 200; ++index)
        makeAndFree();
    EXPECT_EQ(objects, test::liveGdiObjects());
}

TEST_F(SplitterTest, SkinUpdatesMakeNoNewGradients)
{
    SetSkinProperty(skin, L"splitterex", L"normal", L"gripper background", L"rgb(200,100,50);");
    SetSkinProperty(skin, L"splitterex", L"hot", L"background", L"rgb(20,100,50);");
    SetSkinAutoUpdate(skin, 1);
    HWND first = nullptr, second = nullptr;
    makeSplitter(200, 100, 0, first, second);
    // One update comes before the count, so that gradients made by the first reading are already
    // in it. A hundred more must then reuse them: even one new gradient per update would raise the
    // count by 100.
    UpdateSkins(skin);
    const size_t gradients = liveGradients.size();
    for (int index = 0; index < 100; ++index)
        UpdateSkins(skin);
    EXPECT_EQ(gradients, liveGradients.size());
}

}  // namespace
