// Scrolling the copy of a tall menu, driven on the test thread without a
// window: fresh layouts, single passes down and up, the ends, and sources
// and heights at the edges. Every step leaves a valid layout that measures
// the kept height.
#include "menu_fixture.h"

#include <sstream>

using namespace tavlin;
using namespace tavlin::test;

namespace {

constexpr int SPACER = -13370, BOTTOM_SCROLL = -13373, TOP_SCROLL = -13374;
constexpr int FIRST_COMMAND = 100;

class MenuScrollingTest : public MenuTest {
protected:
    void TearDown() override
    {
        tallMenuCopy = nullptr;
        tallMenuSource = nullptr;
        if (image)
            DeleteObject(image);
        MenuTest::TearDown();
    }

    // A source of `count` items: a separator at every seventh from the
    // fourth, an image (a taller item) on every fifth; command 100 + index.
    void buildSource(int count)
    {
        image = solidBitmap(24, 0x336699);
        source = CreatePopupMenuEx(-1, 0);
        for (int index = 0; index < count; ++index) {
            if (index % 7 == 3 && index != count - 1) {
                MenuBarEx();
                continue;
            }
            const std::wstring text = L"Item " + std::to_wstring(index);
            MenuItemEx(FIRST_COMMAND + index, text.c_str(), index % 5 == 0 ? image : nullptr, nullptr, nullptr, 0);
        }
        HDC dc = CreateCompatibleDC(nullptr);
        scrollItemHeight = measureMenuItemHeight(dc, *menuItemOfData(systemItem(source, 1).dwItemData));
        DeleteDC(dc);
    }

    // An empty copy showing the source in `height` pixels, laid out from the top.
    void openCopy(int height)
    {
        tallMenuSource = source;
        tallMenuCopy = CreatePopupMenuEx(-1, 0);
        menuRecordOfHandle(tallMenuCopy)->registersNoHotKeys = true;
        tallMenuHeight = height;
        scrollHoverActive = 0;
        scrollStopRequest = 0;
        keyboardScroll(ScrollType::FromTop);
    }

    // The copy's commands, source items as their source index ("s" for a
    // separator), the special items by name.
    std::string sequence() const
    {
        std::ostringstream out;
        for (int position = 0; position < GetMenuItemCount(tallMenuCopy); ++position) {
            const MenuExItem* item = menuItemOfData(systemItem(tallMenuCopy, position).dwItemData);
            if (!item)
                out << "? ";
            else if (item->command == TOP_SCROLL)
                out << "T ";
            else if (item->command == BOTTOM_SCROLL)
                out << "B ";
            else if (item->command == SPACER)
                out << "S ";
            else if (item->text.empty())
                out << "s ";
            else
                out << item->command - FIRST_COMMAND << ' ';
        }
        return out.str();
    }

    std::vector<int> commands() const
    {
        std::vector<int> list;
        for (int position = 0; position < GetMenuItemCount(tallMenuCopy); ++position) {
            const MenuExItem* item = menuItemOfData(systemItem(tallMenuCopy, position).dwItemData);
            list.push_back(!item ? 1 : item->text.empty() && item->value == 0 ? -1 : item->command);
        }
        return list;
    }

    // Checks one of the four layouts: the special items at their places, the
    // shown items a run of the source in order (separators only inside it),
    // the kept height, and the indexes at the ends the last step names.
    void expectValidLayout(const std::string& context, int lastDirection) const
    {
        SCOPED_TRACE(context + " | " + sequence());
        const std::vector<int> list = commands();
        const int count = static_cast<int>(list.size());
        ASSERT_GE(count, 2);
        EXPECT_GE(spacerHeight, 0);
        EXPECT_EQ(measurePopupMenuHeight(tallMenuCopy), tallMenuHeight);
        const bool top = list.front() == TOP_SCROLL, bottom = list.back() == BOTTOM_SCROLL;
        ASSERT_TRUE(top || bottom);
        int spacer = -1;
        for (int position = 0; position < count; ++position)
            if (list[position] == SPACER) {
                EXPECT_EQ(spacer, -1) << "one spacer";
                spacer = position;
            }
        if (!top) {
            EXPECT_EQ(spacer, count - 2) << "top layout";
        } else if (!bottom) {
            EXPECT_EQ(spacer, 1) << "end layout";
        } else if (lastDirection > 0) {
            EXPECT_EQ(spacer, 1) << "scrolled downward";
        } else if (lastDirection < 0) {
            EXPECT_EQ(spacer, count - 2) << "scrolled upward";
        }
        std::vector<int> shown;
        int previous = -1;
        for (int position = 0; position < count; ++position) {
            const int command = list[position];
            if (command == SPACER || command == TOP_SCROLL || command == BOTTOM_SCROLL)
                continue;
            if (command == -1) {
                shown.push_back(-1);
                continue;
            }
            const int index = command - FIRST_COMMAND;
            EXPECT_GT(index, previous) << "in source order";
            if (previous >= 0) {
                for (int between = previous + 1; between < index; ++between)
                    EXPECT_EQ(between % 7, 3) << "only separators left out inside the run";
            }
            previous = index;
            shown.push_back(index);
        }
        ASSERT_FALSE(shown.empty());
        int first = -1, last = -1;
        for (int index : shown)
            if (index >= 0) {
                if (first < 0)
                    first = index;
                last = index;
            }
        if (!top)
            EXPECT_EQ(first, 0);
        if (!bottom)
            EXPECT_EQ(last, GetMenuItemCount(source) - 1);
        // The leading edge may show a separator, the source item next to the
        // shown one.
        if (top && bottom && lastDirection > 0) {
            EXPECT_NE(shown.front(), -1) << "no separator at the trailing edge";
            EXPECT_EQ(scrollLeadIndex, last + (shown.back() == -1 ? 1 : 0));
        }
        if (top && bottom && lastDirection < 0) {
            EXPECT_NE(shown.back(), -1) << "no separator at the trailing edge";
            EXPECT_EQ(scrollLeadIndex, first - (shown.front() == -1 ? 1 : 0));
        }
    }

    HBITMAP image = nullptr;
    HMENU source = nullptr;
};

TEST_F(MenuScrollingTest, StepsDownThenUpKeepAValidLayoutOfTheKeptHeight)
{
    buildSource(60);
    struct Scenario {
        int height, down, up;
    } scenarios[] = {{300, 1, 1}, {300, 5, 2}, {300, 20, 25}, {240, 40, 8}, {420, 12, 12}};
    for (const Scenario& scenario : scenarios) {
        const std::string name = std::to_string(scenario.height) + "/" + std::to_string(scenario.down) + "/" +
                                 std::to_string(scenario.up);
        openCopy(scenario.height);
        expectValidLayout(name + " from the top", 0);
        for (int step = 0; step < scenario.down; ++step) {
            keyboardScroll(ScrollType::Down);
            expectValidLayout(name + " down " + std::to_string(step + 1), 1);
        }
        for (int step = 0; step < scenario.up; ++step) {
            keyboardScroll(ScrollType::Up);
            expectValidLayout(name + " up " + std::to_string(step + 1), -1);
        }
        keyboardScroll(ScrollType::FromEnd);
        expectValidLayout(name + " from the end", 0);
        EXPECT_EQ(commands().front(), TOP_SCROLL);
        EXPECT_EQ(commands()[1], SPACER);
        EXPECT_EQ(commands().back(), FIRST_COMMAND + 59);
        FreeMenuEx(reinterpret_cast<INT_PTR>(tallMenuCopy));
    }
}

TEST_F(MenuScrollingTest, FirstStepDownPutsTheTopScrollItemAndSpacerFirst)
{
    buildSource(60);
    openCopy(300);
    const std::string before = sequence();
    EXPECT_EQ(before.rfind("0 1 2 s 4 5 ", 0), 0u) << before;
    keyboardScroll(ScrollType::Down);
    // Item 0 gave way to the top scroll item and item 1 scrolled out.
    EXPECT_EQ(sequence().rfind("T S 2 s 4 ", 0), 0u) << sequence();
    keyboardScroll(ScrollType::Down);
    // Item 2 went, and the separator at the trailing edge with it.
    EXPECT_EQ(sequence().rfind("T S 4 5 ", 0), 0u) << sequence();
    keyboardScroll(ScrollType::Up);
    const std::vector<int> list = commands();
    EXPECT_EQ(list[list.size() - 2], SPACER) << sequence();
}

TEST_F(MenuScrollingTest, HoverRunsToEachEndAndStopsThere)
{
    buildSource(60);
    openCopy(300);
    // Without a window a hover pass needs no sleeps: the run ends only by
    // the stop request of the end.
    scrollHoverActive = 1;
    menuScrollWorker(ScrollType::Down);
    EXPECT_EQ(scrollStopRequest, 0);
    expectValidLayout("at the end", 1);
    EXPECT_NE(commands().back(), BOTTOM_SCROLL);
    EXPECT_EQ(commands().back(), FIRST_COMMAND + 59);
    EXPECT_EQ(scrollLeadIndex, 59);

    menuScrollWorker(ScrollType::Up);
    expectValidLayout("at the top", -1);
    EXPECT_NE(commands().front(), TOP_SCROLL);
    EXPECT_EQ(commands().front(), FIRST_COMMAND);
    EXPECT_EQ(commands().back(), BOTTOM_SCROLL);
    scrollHoverActive = 0;

    // The fresh layouts from any state.
    for (int step = 0; step < 7; ++step)
        keyboardScroll(ScrollType::Down);
    keyboardScroll(ScrollType::FromTop);
    expectValidLayout("top again", 0);
    EXPECT_EQ(commands().front(), FIRST_COMMAND);
    keyboardScroll(ScrollType::FromEnd);
    expectValidLayout("end again", 0);
    keyboardScroll(ScrollType::FromEnd);
    expectValidLayout("end twice", 0);
}

TEST_F(MenuScrollingTest, SmallSourcesTinyHeightsAndAShrinkingSourceStayValid)
{
    {
        SCOPED_TRACE("three items in the height of one");
        buildSource(3);
        openCopy(scrollItemHeight * 3 + 6);
        for (int step = 0; step < 4; ++step)
            keyboardScroll(ScrollType::Down);
        for (int step = 0; step < 4; ++step)
            keyboardScroll(ScrollType::Up);
        keyboardScroll(ScrollType::FromEnd);
        expectValidLayout("three, end", 0);
        FreeMenuEx(reinterpret_cast<INT_PTR>(tallMenuCopy));
        FreeMenuEx(reinterpret_cast<INT_PTR>(source));
        DeleteObject(image);
        image = nullptr;
    }
    {
        SCOPED_TRACE("a height below one item");
        buildSource(60);
        openCopy(10);
        for (ScrollType type : {ScrollType::Down, ScrollType::Down, ScrollType::Up, ScrollType::FromEnd,
                                ScrollType::Up, ScrollType::FromTop}) {
            keyboardScroll(type);
            EXPECT_GE(spacerHeight, 0);
            for (int command : commands())
                EXPECT_NE(command, 1) << "no item from a failed read";
            EXPECT_TRUE(commands().front() == TOP_SCROLL || commands().back() == BOTTOM_SCROLL) << sequence();
        }
        FreeMenuEx(reinterpret_cast<INT_PTR>(tallMenuCopy));
    }
    {
        SCOPED_TRACE("a source that shrinks under the copy");
        openCopy(300);
        for (int step = 0; step < 30; ++step)
            keyboardScroll(ScrollType::Down);
        // Down to 20 items: the copy shows items beyond the source's end.
        while (GetMenuItemCount(source) > 20)
            RemoveMenuItemEx(reinterpret_cast<INT_PTR>(source), GetMenuItemCount(source) - 1, 1);
        keyboardScroll(ScrollType::Down);
        for (int command : commands())
            EXPECT_NE(command, 1) << sequence();
        EXPECT_NE(commands().back(), BOTTOM_SCROLL) << "the end layout: " << sequence();
        EXPECT_EQ(commands().back(), FIRST_COMMAND + 19) << sequence();
        for (int step = 0; step < 30; ++step)
            keyboardScroll(ScrollType::Up);
        EXPECT_EQ(commands().front(), FIRST_COMMAND) << sequence();
        EXPECT_GE(spacerHeight, 0);
    }
}

}  // namespace
