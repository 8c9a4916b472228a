// Explorer bars without the pointer: group heights, the API's returns, the
// layout of headers, groups and items, the skin reader and skin updates, the
// group animation and its guards (freeing mid-way, items added mid-way, empty
// groups, no animation thread, dead headers), and leaks over many bars.
#include <gtest/gtest.h>

#include "controls/controls_internal.h"
#include "core/graphics_internal.h"
#include "panel_fixture.h"
#include "render/animation.h"
#include "skin/skin_internal.h"

#include <memory>
#include <vector>

using namespace tavlin;
using test::TrackedTest;
using test::clientHeight;
using test::placeInParent;

namespace {

// Passes a window handle where the API takes a window or a number; bars and item buttons are both
// addressed this way.
INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

void expectPlace(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

// Gives -1 for a panel without a record or without pages, so that a wait for alpha 0 cannot be met
// by a panel that is gone.
int alphaOf(HWND panel)
{
    const PanelEx* record = panelOfWindow(panel);
    return record && !record->pages.empty() ? record->pages.front()->alpha : -1;
}

// Writes to the class a bar reads when it is given no class name of its own, in the state
// "normal".
void setProperty(int skin, const wchar_t* property, const wchar_t* value)
{
    SetSkinProperty(skin, L"explorerbar", L"normal", property, value);
}

// Group margins 10/10, item paddings 0/2, items 22 and headers 25 high; the
// bar page blue and the group pages red.
int metricsSkin(const wchar_t* name)
{
    // The group heights expected in the tests come from these metrics: the two margins plus 24 for
    // an item, less the bottom padding of the last one. One item gives 10 + 10 + 24 - 2 = 42, two
    // give 66 and three give 90. The bar's own margin and the group padding stay unset and count
    // as 0, so the first header starts at the bar's top left.
    const int skin = CreateSkin(name);
    setProperty(skin, L"group margin", L"top: 10; bottom: 10;");
    setProperty(skin, L"item padding", L"top: 0; bottom: 2;");
    setProperty(skin, L"item height", L"22;");
    setProperty(skin, L"header height", L"25;");
    setProperty(skin, L"background", L"rgb(0,0,255);");
    setProperty(skin, L"group background", L"rgb(255,0,0);");
    return skin;
}

// Gives a test a fresh parent window and a fresh skin with known metrics; the test makes its own
// bars on them. Helpers reach into the bar's records, so that heights, alphas and places can be
// compared with what the API reports.
class ExplorerBarTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(320, 420, WS_POPUP | WS_VISIBLE);
        skin = metricsSkin(L"explorer bar metrics");
    }
    void TearDown() override
    {
        window.reset();
        TrackedTest::TearDown();
    }
    // The number passed is 0, so the result is the bar's window handle. Tests that need a number
    // call CreateExplorerBar themselves with Tavlin_Any or a fixed number.
    HWND makeBar(int barSkin, int width = 200, int height = 400)
    {
        return reinterpret_cast<HWND>(CreateExplorerBar(window->handle(), 0, 0, 0, width, height, barSkin));
    }
    // Gives null for a window that is no bar and for an index past the end. The bar owns the
    // record through a smart pointer in groups, so the pointer stays valid when later groups are
    // added, but not once the bar is freed.
    static ExplorerBarGroupRecord* group(HWND bar, size_t index)
    {
        ExplorerBarRecord* record = explorerBarOfWindow(bar);
        return record && index < record->groups.size() ? record->groups[index].get() : nullptr;
    }
    // Position is the index of the group. The number -1 lets the library allocate one, so repeated
    // calls do not run into the refusal of a number already used in the group. A failed assertion
    // ends this helper, not the calling test.
    static void addItems(HWND bar, int position, int count)
    {
        for (int index = 0; index < count; ++index)
            ASSERT_NE(0, ExplorerBarItem(ref(bar), position, -1, L"item"));
    }
    // Waits for a group to come to rest at a height with its page's alpha.
    static bool waitForRest(const ExplorerBarGroupRecord* record, int height, int alpha)
    {
        // Height and alpha are tested in one check, so reaching one of them before the other does
        // not end the wait.
        return test::waitUntil([&] { return clientHeight(record->groupPanel) == height && alphaOf(record->groupPanel) == alpha; });
    }
    std::unique_ptr<test::TestWindow> window;
    int skin = 0;
};

// ---- Records and the API ------------------------------------------------------------------

TEST_F(ExplorerBarTest, GroupHeightsFollowTheMetrics)
{
    const HWND bar = makeBar(skin);
    ASSERT_TRUE(bar);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"three", 0));
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"empty", 0));
    addItems(bar, 0, 3);
    // 10 + 10 + 3 x 24 - 2.
    EXPECT_EQ(90, clientHeight(group(bar, 0)->groupPanel));
    // 10 + 10 - 2 is below the header height.
    EXPECT_EQ(25, clientHeight(group(bar, 1)->groupPanel));

    // The last argument 1 creates the group closed. The result is the header button's number,
    // which is why it can be passed to GetButtonExState.
    const int header = AddExplorerBarGroup(ref(bar), L"closed", 1);
    ASSERT_NE(0, header);
    const ExplorerBarGroupRecord* closed = group(bar, 2);
    EXPECT_EQ(1, GetButtonExState(header));
    EXPECT_EQ(1, GetExplorerBarGroupState(ref(bar), 2));
    EXPECT_EQ(0, clientHeight(closed->groupPanel));
    // While the panel has height 0, openHeight keeps the height to open to; for a group without
    // items that is again the header height.
    EXPECT_EQ(25, closed->openHeight);
    addItems(bar, 2, 2);
    // Items added to a closed group raise openHeight to 66 and leave the panel at 0.
    EXPECT_EQ(0, clientHeight(closed->groupPanel));
    EXPECT_EQ(10 + 10 + 2 * 24 - 2, closed->openHeight);
}

TEST_F(ExplorerBarTest, ReturnsForBadInput)
{
    // Tavlin_Any makes the library pick a number and return it; ExplorerBarID turns that number
    // into the window.
    const INT_PTR number = CreateExplorerBar(window->handle(), Tavlin_Any, 0, 0, 200, 300, skin);
    ASSERT_NE(0, number);
    const HWND bar = ExplorerBarID(number);
    ASSERT_TRUE(bar);
    // The bar has no group yet, so -1, the last group, names nothing.
    EXPECT_EQ(0, ExplorerBarImageItem(number, -1, -1, L"none", nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(0, AddExplorerBarGroup(number, L"first", 0));
    ASSERT_NE(0, AddExplorerBarGroup(number, L"second", 0));

    // An item created with a number of its own comes back as a window handle, one created with -1
    // as the allocated number. The checks below hold each result against the matching field of the
    // item's record.
    const INT_PTR five = ExplorerBarItem(number, 0, 5, L"five");
    EXPECT_EQ(group(bar, 0)->items.front().buttonWindow, reinterpret_cast<HWND>(five));
    // Item numbers are unique within a group: a second 5 is refused in group 0 and accepted in
    // group 1.
    EXPECT_EQ(0, ExplorerBarItem(number, 0, 5, L"five again"));
    EXPECT_NE(0, ExplorerBarItem(number, 1, 5, L"five elsewhere"));
    // Two groups exist, so 2 is one past the end. Of the negative positions, -1 stands for the
    // last group and -2 is refused.
    EXPECT_EQ(0, ExplorerBarItem(number, 2, 6, L"no such group"));
    EXPECT_EQ(0, ExplorerBarItem(number, -2, 6, L"no such group"));
    const INT_PTR allocated = ExplorerBarItem(number, -1, -1, L"allocated");
    EXPECT_NE(0, allocated);
    EXPECT_EQ(allocated, group(bar, 1)->items.back().itemNumber);

    // An index without a group reads as 0, the same value as an open group, so a caller cannot
    // tell the two apart by this result.
    EXPECT_EQ(0, GetExplorerBarGroupState(number, 2));
    EXPECT_EQ(0, GetExplorerBarGroupState(number, -1));
    EXPECT_EQ(0, SetExplorerBarGroupState(number, 2, 1));
    // A state other than 0 or 1 still returns 1 for an existing group, but the group stays as it
    // was.
    EXPECT_EQ(1, SetExplorerBarGroupState(number, 0, 2));
    EXPECT_EQ(0, GetExplorerBarGroupState(number, 0));

    // A window or number that is no bar.
    const INT_PTR none = ref(window->handle());
    EXPECT_EQ(0, AddExplorerBarGroup(none, L"x", 0));
    EXPECT_EQ(0, AddExplorerBarGroup(12345, L"x", 0));
    EXPECT_EQ(0, ExplorerBarItem(none, 0, 1, L"x"));
    EXPECT_EQ(0, GetExplorerBarGroupState(none, 0));
    EXPECT_EQ(0, SetExplorerBarGroupState(none, 0, 1));
    EXPECT_EQ(0, GetExplorerBarSkin(none));
    EXPECT_EQ(0, SetExplorerBarSkin(none, skin, nullptr, 0));
    EXPECT_EQ(nullptr, ExplorerBarID(none));
    EXPECT_EQ(0, FreeExplorerBar(none));
    // The bar is valid here and the skin is not; an unknown skin is enough for a 0.
    EXPECT_EQ(0, SetExplorerBarSkin(number, 0x7654321, nullptr, 0));
    EXPECT_EQ(0, CreateExplorerBar(nullptr, Tavlin_Any, 0, 0, 10, 10, skin));

    EXPECT_EQ(1, FreeExplorerBar(number));
    EXPECT_EQ(nullptr, ExplorerBarID(number));
    // The first call gave the number up, so the second finds no bar under it.
    EXPECT_EQ(0, FreeExplorerBar(number));
}

TEST_F(ExplorerBarTest, DefaultSkinsAndTheUnknownSkin)
{
    // The first entry spells out its pair type so that the list has a type to deduce; the others
    // convert to it. 0, a negative value and a number without a skin end at the system skin, while
    // a style constant picks the skin of that style.
    for (const auto& [argument, name] : {std::pair<int, const wchar_t*>{0, L"sysxbarskin"},
                                         {UISTYLE_OFFICE2007, L"office2007xbarskin"},
                                         {-7, L"sysxbarskin"},
                                         {0x7654321, L"sysxbarskin"}}) {
        const INT_PTR number = CreateExplorerBar(window->handle(), Tavlin_Any, 0, 0, 200, 200, argument);
        ASSERT_NE(0, number);
        EXPECT_EQ(GetSkinHandle(name), GetExplorerBarSkin(number));
        FreeExplorerBar(number);
    }
}

TEST_F(ExplorerBarTest, SkinOfTheDefaultNameMadeEarlierIsTaken)
{
    // The builder makes no second skin of the name and gives none.
    const int early = CreateSkin(L"office2007xbarskin");
    ASSERT_NE(0, early);
    // This style is served by the skin named office2007xbarskin, which already exists here. The
    // bar has to find it by its name and not depend on what the builder returns.
    const INT_PTR number = CreateExplorerBar(window->handle(), Tavlin_Any, 0, 0, 200, 200, UISTYLE_OFFICE2007);
    ASSERT_NE(0, number);
    EXPECT_EQ(early, GetExplorerBarSkin(number));
}

TEST_F(ExplorerBarTest, SetGroupStateActsAsAClick)
{
    const HWND bar = makeBar(skin);
    const int header = AddExplorerBarGroup(ref(bar), L"group", 0);
    addItems(bar, 0, 3);
    const ExplorerBarGroupRecord* record = group(bar, 0);
    EXPECT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 0));  // already open: nothing
    EXPECT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 1));
    // The state changes with the call and not with the end of the animation, and the header button
    // shows it at the same time.
    EXPECT_EQ(1, GetExplorerBarGroupState(ref(bar), 0));
    EXPECT_EQ(1, GetButtonExState(header));
    // Other states change nothing, also mid-animation.
    EXPECT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 2));
    EXPECT_EQ(1, GetExplorerBarGroupState(ref(bar), 0));
    // Reaching height 0 also shows that the call with state 2 did not stop the closing under way.
    ASSERT_TRUE(waitForRest(record, 0, 0));
    EXPECT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 0));
    EXPECT_EQ(0, GetButtonExState(header));
    ASSERT_TRUE(waitForRest(record, 90, 255));
}

TEST_F(ExplorerBarTest, OnlyCommandsWithoutNotificationCodeAreExamined)
{
    const HWND bar = makeBar(skin);
    const int header = AddExplorerBarGroup(ref(bar), L"group", 0);
    ASSERT_NE(0, ExplorerBarItem(ref(bar), 0, 42, L"item"));
    const HWND page = explorerBarOfWindow(bar)->barPage;
    // The button's own number is not the item's number 42: the page receives the first and the
    // parent is to get the second. The cast to WORD keeps it within the low word of wParam, below
    // the notification code.
    const auto button = static_cast<WORD>(group(bar, 0)->items[0].buttonNumber);
    // Compares the whole wParam, so a command with a notification code and one without it are
    // counted apart even when their low words are equal.
    const auto commands = [&](WPARAM wParam) {
        int count = 0;
        for (const test::SeenMessage& seen : test::seenMessages())
            count += seen.window == window->handle() && seen.message == WM_COMMAND && seen.wParam == wParam &&
                     seen.lParam == 0;
        return count;
    };
    test::seenMessages().clear();

    // With a code the command climbs on to the bar's parent unexamined.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(button, 1), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(header, 1), 0);
    test::pumpMessages(50);
    // The command arrives with its wParam untouched; neither was it translated to 42 nor did the
    // header's toggle the group.
    EXPECT_EQ(1, commands(MAKEWPARAM(button, 1)));
    EXPECT_EQ(0, commands(42));
    EXPECT_EQ(0, GetExplorerBarGroupState(ref(bar), 0));

    // An item posts its number; a header toggles and posts nothing.
    EXPECT_EQ(1, SendMessageW(page, WM_COMMAND, button, 0));
    // The result 1 marks both commands as handled by the bar, so they do not climb on as the ones
    // with a code did.
    EXPECT_EQ(1, SendMessageW(page, WM_COMMAND, static_cast<WPARAM>(header), 0));
    // The item's number is posted to the parent, not sent, so it is seen after the queue has been
    // emptied.
    test::pumpMessages(50);
    EXPECT_EQ(1, commands(42));
    EXPECT_EQ(0, commands(static_cast<WPARAM>(header)));
    EXPECT_EQ(1, GetExplorerBarGroupState(ref(bar), 0));
}

// ---- Layout -------------------------------------------------------------------------------

TEST_F(ExplorerBarTest, LayoutFollowsMarginsAndPaddings)
{
    const int spaced = CreateSkin(L"spaced bar");
    const auto set = [&](const wchar_t* property, const wchar_t* value) { setProperty(spaced, property, value); };
    set(L"margin", L"left: 5; top: 7; right: 3; bottom: 50;");
    set(L"group padding", L"left: 2; top: 4; right: 1; bottom: 15;");
    set(L"group margin", L"left: 6; top: 8; right: 4; bottom: 9;");
    set(L"item padding", L"left: 1; top: 3; right: 2; bottom: 2;");
    set(L"header height", L"20;");
    set(L"item height", L"18;");
    // A height of 400 leaves the column at full width: both groups with their paddings and the
    // bottom margin of 50 end at about 240, so no vertical bar appears.
    const HWND bar = makeBar(spaced, 200, 400);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"first", 0));
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"second", 0));
    addItems(bar, 0, 3);
    const ExplorerBarGroupRecord* first = group(bar, 0);
    const ExplorerBarGroupRecord* second = group(bar, 1);

    // 8 + 9 + 3 x (18 + 3 + 2) - 2
    const int groupHeight = 84;
    // The left and right edges of the margin and of the group padding come off the bar's 200,
    // which leaves 189.
    const int width = 200 - (5 + 3 + 2 + 1);
    // Left is 5 + 2 and top is 7 + 4; the header is 20 high and the group's panel starts right at
    // its bottom.
    expectPlace({7, 11, 7 + width, 31}, placeInParent(first->headerWindow));
    expectPlace({7, 31, 7 + width, 31 + groupHeight}, placeInParent(first->groupPanel));
    // 15 below the group, then the next pair's top padding.
    EXPECT_EQ(31 + groupHeight + 15 + 4, placeInParent(second->headerWindow).top);

    // Items from the bottom up; in a group of full height the first item's
    // top is the group margin's top plus n item paddings' tops.
    const int itemWidth = width - 6 - 4 - 1 - 2;
    // The place is 7, 17, 183, 35 within the panel. The last item ends at 84 - 9 = 75, so the
    // first lies two steps of 18 + 2 above it. The top paddings count in the group's height but
    // not in the steps; the three of them gather above the first item, 8 + 9 = 17.
    expectPlace({7, 8 + 3 * 3, 7 + itemWidth, 8 + 3 * 3 + 18}, placeInParent(first->items[0].buttonWindow));
    const RECT lastItem = placeInParent(first->items[2].buttonWindow);
    EXPECT_EQ(groupHeight - 9, lastItem.bottom);
}

TEST_F(ExplorerBarTest, ExtremeMetricsSaturate)
{
    const int extreme = CreateSkin(L"extreme bar");
    for (const wchar_t* property : {L"margin", L"group padding", L"group margin", L"item padding"})
        setProperty(extreme, property, L"left: 2147483647; top: 2147483647; right: -2147483648; bottom: 2147483647;");
    // The metrics are the largest and smallest values of a 32-bit int, so that plain sums of
    // margins, paddings and heights would overflow at the first group with items.
    setProperty(extreme, L"item height", L"2147483647;");
    setProperty(extreme, L"header height", L"-2147483648;");
    const HWND bar = makeBar(extreme);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"first", 0));
    // One group starts open and one closed, so the toggles below run a closing and an opening with
    // these metrics.
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"second", 1));
    addItems(bar, 0, 3);
    addItems(bar, 1, 3);
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 1));
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 1, 0));
    ASSERT_TRUE(waitForRest(group(bar, 0), 0, 0));
    // The closed group had height 0: it has moved once its opening ends.
    ASSERT_TRUE(test::waitUntil([&] {
        // The flag is read under the bar's frameLock, and the height within the same hold.
        LockGuard guard(explorerBarOfWindow(bar)->frameLock);
        return !group(bar, 1)->animating && clientHeight(group(bar, 1)->groupPanel) > 0;
    }));
    EXPECT_EQ(255, alphaOf(group(bar, 1)->groupPanel));
}

TEST_F(ExplorerBarTest, ShownVerticalBarNarrowsTheColumn)
{
    // Three headers and groups of 25, 25 and 90 need 215, well over the 120 given, so the page has
    // to scroll.
    const HWND bar = makeBar(skin, 200, 120);
    for (int index = 0; index < 3; ++index)
        ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"group", 0));
    addItems(bar, 2, 3);
    ASSERT_TRUE(test::waitUntil([&] { return GetPanelExPageScrolling(ref(bar), 0, PAGESCROLLING_VERTICAL) != 0; }));
    // A layout made before the vertical bar was shown may have used the full width; a size message
    // makes the bar lay out again.
    SendMessageW(bar, WM_SIZE, SIZE_RESTORED, 0);
    const auto scrollBar = reinterpret_cast<HWND>(GetPanelExPageScrolling(ref(bar), 0, PAGESCROLLING_VERTICALBAR));
    ASSERT_TRUE(scrollBar);
    RECT barClient{};
    GetClientRect(scrollBar, &barClient);
    // A client rectangle starts at 0, so its right edge is the width.
    const int barWidth = barClient.right;
    // With a width of 0 the checks below would compare with 200 and pass for a bar that was not
    // narrowed.
    ASSERT_GT(barWidth, 0);
    for (size_t index = 0; index < 3; ++index) {
        const RECT header = placeInParent(group(bar, index)->headerWindow);
        EXPECT_EQ(200 - barWidth, header.right - header.left);
        EXPECT_EQ(200 - barWidth, placeInParent(group(bar, index)->groupPanel).right);
    }
}

TEST_F(ExplorerBarTest, FreedHeaderLeavesTheLayoutRight)
{
    const HWND bar = makeBar(skin);
    const int header = AddExplorerBarGroup(ref(bar), L"first", 0);
    addItems(bar, 0, 3);
    // Frees the button behind the bar's back: the group and its items stay in the record with a
    // header that no longer exists.
    ASSERT_EQ(1, FreeButtonEx(header));
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"second", 0));
    addItems(bar, 1, 1);
    const ExplorerBarGroupRecord* second = group(bar, 1);
    // 25 + 90, then the second header.
    EXPECT_EQ(25 + 90, placeInParent(second->headerWindow).top);
    // The freed header still takes its 25 in the column, so the second pair stands where it would
    // with the header alive.
    EXPECT_EQ(25 + 90 + 25, placeInParent(second->groupPanel).top);
    EXPECT_EQ(200, placeInParent(second->groupPanel).right);
    // The second header, perhaps under the freed one's number, toggles the second group.
    EXPECT_EQ(1, SetExplorerBarGroupState(ref(bar), 1, 1));
    ASSERT_TRUE(waitForRest(second, 0, 0));
    // The toggle reached the second group alone; the group without a header still reads as open.
    EXPECT_EQ(0, GetExplorerBarGroupState(ref(bar), 0));
}

// ---- Skin ---------------------------------------------------------------------------------

TEST_F(ExplorerBarTest, HeightsDefaultWhenZeroOrMissing)
{
    for (const wchar_t* value : {L"0;", L""}) {
        const int heights = CreateSkin(L"default heights");
        // An empty value sets neither property, so the defaults are met for a missing property as
        // well as for a zero.
        if (*value) {
            setProperty(heights, L"header height", value);
            setProperty(heights, L"item height", value);
        }
        const HWND bar = makeBar(heights);
        ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"group", 0));
        addItems(bar, 0, 1);
        const ExplorerBarRecord* record = explorerBarOfWindow(bar);
        // The record holds the default itself, not the 0 from the skin, and the windows are sized
        // from it.
        EXPECT_EQ(25, record->headerHeight);
        EXPECT_EQ(22, record->itemHeight);
        EXPECT_EQ(25, clientHeight(group(bar, 0)->headerWindow));
        EXPECT_EQ(22, clientHeight(group(bar, 0)->items[0].buttonWindow));
        // The bar goes first, as it still uses the skin. The skin is freed because the loop
        // creates one of the same name in its next turn.
        FreeExplorerBar(ref(bar));
        FreeSkin(heights);
    }
}

TEST_F(ExplorerBarTest, NewMetricsWaitForTheNextLayout)
{
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"group", 0));
    addItems(bar, 0, 2);
    const ExplorerBarGroupRecord* record = group(bar, 0);
    ASSERT_EQ(10 + 10 + 2 * 24 - 2, clientHeight(record->groupPanel));
    setProperty(skin, L"item height", L"30;");
    // Reads the metrics into the record again without a layout, so the record holds 30 while the
    // windows keep the sizes made with 22.
    ASSERT_EQ(1, SetExplorerBarSkin(ref(bar), skin, nullptr, 0));
    EXPECT_EQ(30, explorerBarOfWindow(bar)->itemHeight);
    EXPECT_EQ(66, clientHeight(record->groupPanel));
    EXPECT_EQ(22, clientHeight(record->items[0].buttonWindow));
    // Adding an item lays the group out with the new metrics: 10 + 10 + 3 x 32 - 2 = 114. The
    // items made earlier grow to 30 along with the new one.
    addItems(bar, 0, 1);
    EXPECT_EQ(10 + 10 + 3 * 32 - 2, clientHeight(record->groupPanel));
    EXPECT_EQ(30, clientHeight(record->items[0].buttonWindow));
}

TEST_F(ExplorerBarTest, ModesDressTheButtonsOrNot)
{
    const HWND bar = makeBar(skin);
    const int header = AddExplorerBarGroup(ref(bar), L"group", 0);
    const auto item = reinterpret_cast<HWND>(ExplorerBarItem(ref(bar), 0, 1, L"item"));
    // Buttons take the bar's skin when they are created, which is the starting point for the two
    // modes below.
    ASSERT_EQ(skin, GetButtonExSkin(header));
    ASSERT_EQ(skin, GetButtonExSkin(ref(item)));
    const int other = metricsSkin(L"other bar skin");
    // Mode 2 changes the bar's own skin and leaves header and items in the old one.
    ASSERT_EQ(1, SetExplorerBarSkin(ref(bar), other, L"", 2));
    EXPECT_EQ(other, GetExplorerBarSkin(ref(bar)));
    EXPECT_EQ(skin, GetButtonExSkin(header));
    EXPECT_EQ(skin, GetButtonExSkin(ref(item)));
    // Mode 1 dresses the buttons too, even though the bar itself already has this skin.
    ASSERT_EQ(1, SetExplorerBarSkin(ref(bar), other, L"", 1));
    EXPECT_EQ(other, GetButtonExSkin(header));
    EXPECT_EQ(other, GetButtonExSkin(ref(item)));
}

TEST_F(ExplorerBarTest, NumberBackgroundsGoToThePagesUnchanged)
{
    const int numbered = CreateSkin(L"numbered bar");
    // The values are plain numbers without rgb(), in a class other than the default one, so they
    // are found only if the class name passed below is used.
    SetSkinProperty(numbered, L"my bar", L"normal", L"background", L"3;");
    SetSkinProperty(numbered, L"my bar", L"normal", L"group background", L"99999;");
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"group", 0));
    ASSERT_EQ(1, SetExplorerBarSkin(ref(bar), numbered, L"my bar", 0));
    const ExplorerBarRecord* record = explorerBarOfWindow(bar);
    // The record's page and the group's page each hold the number as written, also when nothing is
    // known under it.
    EXPECT_EQ(3, pageOfWindow(record->barPage)->background);
    EXPECT_EQ(99999, pageOfWindow(group(bar, 0)->groupPage)->background);
    // The number no renderer knows draws nothing and breaks nothing.
    EXPECT_EQ(1, RefreshPanelEx(ref(bar), nullptr, 0));
}

TEST_F(ExplorerBarTest, SkinUpdatesFollowTheirCases)
{
    const HWND bar = makeBar(skin);
    const int header = AddExplorerBarGroup(ref(bar), L"group", 0);
    // Has the same metrics as the bar's skin, so its header height is 25 and cannot be mistaken
    // for the changed 31 or 33.
    const int other = metricsSkin(L"update target");
    const ExplorerBarRecord* record = explorerBarOfWindow(bar);
    // The page hands the message to the bar's callback twice; a changed
    // property is read again only for an auto-updating skin.
    const HWND page = record->barPage;
    // Auto-update is off while the property changes, so the change itself does not reach the bar;
    // the test then sends the message by hand and sees the effect of that one message.
    const auto change = [&](const wchar_t* height) {
        SetSkinAutoUpdate(skin, 0);
        setProperty(skin, L"header height", height);
        SetSkinAutoUpdate(skin, 1);
    };

    change(L"31;");
    SetSkinAutoUpdate(skin, 0);
    // The message names the bar's own skin, but auto-update is off, so the height stays at 25.
    SendMessageW(page, WM_SKINUPDATE, 0, skin);
    EXPECT_EQ(25, record->headerHeight);
    SetSkinAutoUpdate(skin, 1);
    // Auto-update is on, but the message names a skin the bar does not use.
    SendMessageW(page, WM_SKINUPDATE, 0, other);
    EXPECT_EQ(25, record->headerHeight);
    // Puts the header in another skin first, so that the update dressing it again can be seen.
    SetButtonExSkin(header, other, L"explorerbar group header", 1);
    // Now the skin matches and updates itself: the bar reads 31 and gives the header its skin
    // back.
    SendMessageW(page, WM_SKINUPDATE, 0, skin);
    EXPECT_EQ(31, record->headerHeight);
    EXPECT_EQ(skin, GetButtonExSkin(header));

    // All skins: the buttons are left to their own update.
    SetButtonExSkin(header, other, L"explorerbar group header", 1);
    change(L"33;");
    // An lParam of 0 stands for all skins. The bar reads its metrics again, yet the header keeps
    // the other skin it was given.
    SendMessageW(page, WM_SKINUPDATE, 0, 0);
    EXPECT_EQ(33, record->headerHeight);
    EXPECT_EQ(other, GetButtonExSkin(header));

    // wParam 1 hands the bar the skin in lParam.
    SetButtonExSkin(header, skin, L"explorerbar group header", 1);
    // The bar changes to the other skin, reads that skin's 25 in place of 33 and dresses the
    // header.
    SendMessageW(page, WM_SKINUPDATE, 1, other);
    EXPECT_EQ(other, GetExplorerBarSkin(ref(bar)));
    EXPECT_EQ(25, record->headerHeight);
    EXPECT_EQ(other, GetButtonExSkin(header));
}

// ---- The animation ------------------------------------------------------------------------

TEST_F(ExplorerBarTest, ClosingShrinksFadesAndMovesTheNextGroupUp)
{
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"first", 0));
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"second", 0));
    addItems(bar, 0, 3);
    const ExplorerBarGroupRecord* first = group(bar, 0);
    const ExplorerBarGroupRecord* second = group(bar, 1);
    const int secondTop = placeInParent(second->headerWindow).top;
    // The first header's 25 and the open group's 90, with no padding between.
    ASSERT_EQ(25 + 90, secondTop);

    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 1));
    // Mid-way the group's margin shows red faded over the bar's blue in the
    // composite, drawn when the render thread hands the root its frame.
    COLORREF pixel = 0;
    // Height and colour have to fit in the same check. The bounds 5 and 80 keep clear of both ends
    // of the way from 90 to 0, where the group would be nearly opaque or nearly gone.
    ASSERT_TRUE(test::waitUntil([&] {
        const int height = clientHeight(first->groupPanel);
        if (height <= 5 || height >= 80)
            return false;
        // Row 28 lies three rows inside the group, just under the header's 25.
        pixel = GetPixel(GetPanelExDC(ref(bar)), 20, 25 + 3);
        return GetRValue(pixel) > 0 && GetRValue(pixel) < 255 && GetBValue(pixel) > 0;
    })) << std::hex << pixel;
    const int height = clientHeight(first->groupPanel);
    const int alpha = alphaOf(first->groupPanel);
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 255);
    // The second header keeps to the bottom edge of the shrinking group during the animation, not
    // just at its end.
    EXPECT_EQ(25 + height, placeInParent(second->headerWindow).top);
    // The items ride up with the bottom edge.
    EXPECT_EQ(height - 10, placeInParent(first->items[2].buttonWindow).bottom);

    ASSERT_TRUE(waitForRest(first, 0, 0));
    EXPECT_EQ(25, placeInParent(second->headerWindow).top);
    EXPECT_EQ(1, GetExplorerBarGroupState(ref(bar), 0));
}

TEST_F(ExplorerBarTest, SecondToggleReversesFromThePresentHeight)
{
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"first", 0));
    addItems(bar, 0, 3);
    const ExplorerBarGroupRecord* first = group(bar, 0);
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 1));
    // Below 85 the closing from 90 has begun, so the next toggle meets an animation under way.
    ASSERT_TRUE(test::waitUntil([&] { return clientHeight(first->groupPanel) < 85; }));
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 0));
    // It grows from where it was without closing first.
    int lowest = clientHeight(first->groupPanel);
    ASSERT_TRUE(test::waitUntil([&] {
        // Samples the height at each check of the wait; a group that closed fully before growing
        // again could bring this down to 0.
        lowest = std::min(lowest, clientHeight(first->groupPanel));
        return clientHeight(first->groupPanel) == 90 && alphaOf(first->groupPanel) == 255;
    }));
    EXPECT_GT(lowest, 0);
    EXPECT_EQ(0, GetExplorerBarGroupState(ref(bar), 0));
}

TEST_F(ExplorerBarTest, GroupClosedAtCreationOpensFully)
{
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"closed", 1));
    addItems(bar, 0, 3);
    const ExplorerBarGroupRecord* closed = group(bar, 0);
    // The items were added to a group that has not been open yet, so the opening below depends on
    // the height kept for it and not on one it had before.
    ASSERT_EQ(0, clientHeight(closed->groupPanel));
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 0));
    // The items must have followed as well: the last one ends at 90 - 10.
    ASSERT_TRUE(waitForRest(closed, 90, 255));
    // The last item sits above the group margin's bottom.
    EXPECT_EQ(80, placeInParent(closed->items[2].buttonWindow).bottom);
}

TEST_F(ExplorerBarTest, EmptyMarginlessGroupTogglesAtOnce)
{
    // No property is set, so margins and paddings are 0 and an empty group adds up to 0.
    const int bare = CreateSkin(L"marginless bar");
    const HWND bar = makeBar(bare);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"empty", 0));
    const ExplorerBarGroupRecord* empty = group(bar, 0);
    // The sum of 0 is below the header height, so the new group is given 25.
    ASSERT_EQ(25, clientHeight(empty->groupPanel));
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 1));
    ASSERT_TRUE(waitForRest(empty, 0, 0));
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 0));
    // Open again, the group rests at 0 and not at the 25 it was created with. Its height is then
    // the same as when closed, and the alpha of 255 is what tells the two apart.
    ASSERT_TRUE(waitForRest(empty, 0, 255));
}

TEST_F(ExplorerBarTest, RapidTogglesOfTwoGroupsEndRight)
{
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"first", 0));
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"second", 0));
    addItems(bar, 0, 3);
    addItems(bar, 1, 2);
    for (int round = 0; round < 5; ++round) {
        SetExplorerBarGroupState(ref(bar), 0, 1 - GetExplorerBarGroupState(ref(bar), 0));
        // The pause is short, so that the next toggles can meet animations still running and have
        // to turn them round.
        test::pumpMessages(10);
        if (round < 4)
            SetExplorerBarGroupState(ref(bar), 1, 1 - GetExplorerBarGroupState(ref(bar), 1));
    }
    // Five toggles close the first, four leave the second open.
    const ExplorerBarGroupRecord* first = group(bar, 0);
    const ExplorerBarGroupRecord* second = group(bar, 1);
    ASSERT_TRUE(waitForRest(first, 0, 0));
    ASSERT_TRUE(waitForRest(second, 66, 255));
    // The first header's 25, the closed group's 0 and the second header's 25.
    EXPECT_EQ(25 + 0 + 25, placeInParent(second->groupPanel).top);
}

TEST_F(ExplorerBarTest, ItemsAddedWhileOpening)
{
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"closed", 1));
    addItems(bar, 0, 3);
    const ExplorerBarGroupRecord* record = group(bar, 0);
    ExplorerBarRecord* barRecord = explorerBarOfWindow(bar);
    // Reads the flag under the frameLock, like the wait in ExtremeMetricsSaturate.
    const auto animating = [&] {
        LockGuard guard(barRecord->frameLock);
        return record->animating != 0;
    };
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 0));
    // Without this wait the first items could be added before the opening has started, which is a
    // different case.
    ASSERT_TRUE(test::waitUntil(animating));
    for (int index = 0; index < 20; ++index) {
        addItems(bar, 0, 1);
        test::pumpMessages(2);
    }
    // It opens to the height of the item count its start read, opaque.
    ASSERT_TRUE(test::waitUntil([&] { return !animating(); }));
    EXPECT_EQ(255, alphaOf(record->groupPanel));
    // The opening may have started from any count between 3 and 23, so 90, the height for three
    // items, is the least to expect.
    EXPECT_GE(clientHeight(record->groupPanel), 90);
    // The count kept beside the items must agree with them: 3 + 20.
    EXPECT_EQ(23, record->itemCount);
    EXPECT_EQ(23u, record->items.size());
}

TEST_F(ExplorerBarTest, FreedWhileAnimatingStopsItsAnimations)
{
    // Under the composition lock, as from a root page's paint, the stops are
    // queued and the last one to end frees the record.
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "under the lock" : "plain");
        const HWND bar = makeBar(skin);
        ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"first", 0));
        ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"second", 1));
        addItems(bar, 0, 3);
        addItems(bar, 1, 3);
        // One group closes and the other opens, so the bar is freed with an animation in both
        // directions.
        SetExplorerBarGroupState(ref(bar), 0, 1);
        SetExplorerBarGroupState(ref(bar), 1, 0);
        // The animation numbers are copied out now, since the records cannot be read after the bar
        // is freed.
        const int32_t firstAnimation = group(bar, 0)->animation;
        const int32_t secondAnimation = group(bar, 1)->animation;
        const HWND panel = group(bar, 0)->groupPanel;
        // Makes sure that the bar is freed with the first animation under way and not still
        // waiting to start.
        ASSERT_TRUE(test::waitUntil([&] { return clientHeight(panel) < 85; }));
        if (locked) {
            // The guard ends with this block, so the lock is free again by the time the messages
            // are pumped.
            LockGuard guard(compositionLock);
            ASSERT_EQ(1, FreeExplorerBar(ref(bar)));
        } else {
            ASSERT_EQ(1, FreeExplorerBar(ref(bar)));
        }
        // The window is gone as soon as the call returns, under the lock too; what remains of the
        // animations ends while messages are pumped.
        EXPECT_FALSE(IsWindow(bar));
        test::pumpMessages(1000);
        // A 0 means that no animation is left under the number.
        EXPECT_EQ(0, stopAnimation(firstAnimation));
        EXPECT_EQ(0, stopAnimation(secondAnimation));
    }
}

TEST_F(ExplorerBarTest, WithoutTheAnimationThreadTogglesAtOnce)
{
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"first", 0));
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"second", 0));
    addItems(bar, 0, 3);
    // Stopped after the groups are laid out, so the toggles below are the first thing to miss the
    // thread.
    stopAnimationThread();
    const ExplorerBarGroupRecord* first = group(bar, 0);
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 1));
    // No wait comes before the checks: without the thread the call itself brings height, alpha and
    // the next header to their end.
    EXPECT_EQ(0, clientHeight(first->groupPanel));
    EXPECT_EQ(0, alphaOf(first->groupPanel));
    EXPECT_EQ(25, placeInParent(group(bar, 1)->headerWindow).top);
    ASSERT_EQ(1, SetExplorerBarGroupState(ref(bar), 0, 0));
    EXPECT_EQ(90, clientHeight(first->groupPanel));
    EXPECT_EQ(255, alphaOf(first->groupPanel));
}

// ---- Leaks --------------------------------------------------------------------------------

TEST_F(ExplorerBarTest, ManyBarsLeaveNoNumbersOrObjects)
{
    // A fixed number is taken again only once the freed bar gave it back.
    const auto makeAndFree = [this] {
        const INT_PTR bar = CreateExplorerBar(window->handle(), 7, 0, 0, 200, 300, skin);
        // Assertions in the lambda leave the lambda alone, so a failed round does not stop the
        // rounds after it.
        ASSERT_NE(0, bar);
        EXPECT_NE(0, AddExplorerBarGroup(7, L"group", 0));
        EXPECT_NE(0, ExplorerBarItem(7, 0, -1, L"item"));
        EXPECT_EQ(1, FreeExplorerBar(7));
        EXPECT_EQ(nullptr, ExplorerBarID(7));
    };
    // One round before the counts are taken, so that objects made once at first use are not taken
    // for leaks.
    makeAndFree();
    const size_t objects = test::liveGdiObjects();
    const size_t gradients = liveGradients.size();
    // With a hundred rounds, one object left by a bar shows as a difference of a hundred.
    for (int index = 0; index < 100; ++index)
        makeAndFree();
    EXPECT_EQ(objects, test::liveGdiObjects());
    EXPECT_EQ(gradients, liveGradients.size());
}

TEST_F(ExplorerBarTest, SkinUpdatesMakeNoNewObjects)
{
    // The bar reads its skin again on an update only when the skin updates itself, so without this
    // the loop would test nothing.
    SetSkinAutoUpdate(skin, 1);
    const HWND bar = makeBar(skin);
    ASSERT_NE(0, AddExplorerBarGroup(ref(bar), L"group", 0));
    addItems(bar, 0, 2);
    // A first update before the counts, so that whatever it makes once is part of the starting
    // figures.
    UpdateSkins(skin);
    const size_t objects = test::liveGdiObjects();
    const size_t gradients = liveGradients.size();
    for (int index = 0; index < 100; ++index)
        UpdateSkins(skin);
    EXPECT_EQ(objects, test::liveGdiObjects());
    EXPECT_EQ(gradients, liveGradients.size());
}

}  // namespace
