// Helpers of the tall-menu loop tests: their host window, the copy as a
// driver thread sees it (commands by position, its layout, the highlighted
// item), the process's handle count, and the ways of choosing in a copy
// with what each gives.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include "menus/menus_internal.h"
#include "panel_fixture.h"
#include "popup_loop.h"
#include "toolbar_fixture.h"

namespace tavlin::test {

constexpr int SPACER = -13370, BOTTOM_SCROLL = -13373, TOP_SCROLL = -13374;

inline int copyCommand(int position)
{
    HMENU copy = tallMenuCopy;
    return copy ? static_cast<short>(GetMenuItemID(copy, position)) : 0;
}

inline int copyCount()
{
    HMENU copy = tallMenuCopy;
    return copy ? GetMenuItemCount(copy) : 0;
}

// The copy's commands in order.
inline std::vector<int> copyCommands()
{
    std::vector<int> commands;
    for (int position = 0, count = copyCount(); position < count; ++position)
        commands.push_back(copyCommand(position));
    return commands;
}

// The copy as the driver sees it: a scroll item at one end at least and one spacer.
inline bool copyInALayout()
{
    const int count = copyCount();
    int spacers = 0;
    for (int position = 0; position < count; ++position)
        spacers += copyCommand(position) == SPACER;
    return count >= 2 && spacers == 1 && (copyCommand(0) == TOP_SCROLL || copyCommand(count - 1) == BOTTOM_SCROLL);
}

// True while the loop highlights the copy's item at a position.
inline bool copyItemHighlighted(int position)
{
    HMENU copy = tallMenuCopy;
    const UINT state = copy ? GetMenuState(copy, static_cast<UINT>(position), MF_BYPOSITION) : static_cast<UINT>(-1);
    return state != static_cast<UINT>(-1) && (state & MF_HILITE) != 0;
}

// The positions of the copy the loop highlights.
inline std::vector<int> highlightedCopyItems()
{
    std::vector<int> found;
    for (int position = 0, count = copyCount(); position < count; ++position)
        if (copyItemHighlighted(position))
            found.push_back(position);
    return found;
}

// The first highlighted position, -1 when none.
inline int highlightedPosition()
{
    const std::vector<int> found = highlightedCopyItems();
    return found.empty() ? -1 : found.front();
}

// The window a tall menu's bar or toolbar lives on, away from the screen's
// corner, with the pointer parked off the menus before and after each test.
// A set-up ends with showHost once the menus are made.
class TallMenuTest : public ToolBarTest {
protected:
    void SetUp() override
    {
        ToolBarTest::SetUp();
        parkPointer();
        host = std::make_unique<TestWindow>(400, 200);
        SetWindowPos(host->handle(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    void TearDown() override
    {
        parkPointer();
        host.reset();
        ToolBarTest::TearDown();
    }
    void showHost()
    {
        SetForegroundWindow(host->handle());
        pumpMessages(200);
    }
    static bool waitWorker(bool running, int bound = 200)
    {
        return driverWait([&] { return scrollWorkerRunning() == running; }, bound);
    }
    std::unique_ptr<TestWindow> host;
};

inline DWORD processHandles()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

// The scroll items are no commands of the program: Enter or Space on one
// closes the menu as on an item but carries out nothing, and a click on one
// leaves the menu open. Enter on the first item carries it out once.
enum class CopyChoice { EnterOnTheFirstItem, EnterOnTheScrollItem, SpaceOnTheScrollItem, ClickOnTheScrollItem };
struct CopyChoiceCase {
    CopyChoice way;
    bool closes;
    std::vector<WPARAM> commands;
};

inline std::vector<CopyChoiceCase> copyChoiceCases(WPARAM firstCommand)
{
    return {{CopyChoice::EnterOnTheFirstItem, true, {firstCommand}},
            {CopyChoice::EnterOnTheScrollItem, true, {}},
            {CopyChoice::SpaceOnTheScrollItem, true, {}},
            {CopyChoice::ClickOnTheScrollItem, false, {}}};
}

// Chooses as the case says in the running loop of `owner`, from the
// driver's thread; true when the loop ended (else Escape ends it).
inline bool chooseInCopy(HWND owner, const CopyChoiceCase& choice)
{
    switch (choice.way) {
    case CopyChoice::EnterOnTheFirstItem:
        pressKey(owner, VK_HOME);
        pressKey(owner, VK_RETURN);
        break;
    case CopyChoice::EnterOnTheScrollItem:
    case CopyChoice::SpaceOnTheScrollItem:
        pressKey(owner, VK_END);
        pressKey(owner, choice.way == CopyChoice::SpaceOnTheScrollItem ? VK_SPACE : VK_RETURN);
        break;
    case CopyChoice::ClickOnTheScrollItem: {
        RECT box{};
        GetWindowRect(visiblePopup(), &box);
        clickAt({(box.left + box.right) / 2, box.bottom - 3 - scrollItemHeight / 2});
        break;
    }
    }
    // The dropped copy tells the loop ended: the popup looks hidden
    // whenever the worker turns its redraw off.
    const bool closed = driverWait([] { return !tallMenuCopy; }, choice.closes ? 200 : 30);
    if (!closed)
        pressKey(owner, VK_ESCAPE);
    return closed;
}

// The commands of a run: those posted to the loop's owner, and those the
// toolbar passed on to the program's window.
inline std::vector<WPARAM> commandsOfRun(LoopResult result, HWND program)
{
    for (const SeenMessage& seen : seenMessages())
        if (seen.window == program && seen.message == WM_COMMAND)
            result.commands.push_back(LOWORD(seen.wParam));
    return result.commands;
}

// Runs each way of choosing in a loop `run` starts and `owner` owns: what
// closes it and the commands reaching the loop's owner and `program`.
inline void expectCopyChoices(HWND owner, HWND program, WPARAM firstCommand,
                              const std::function<LoopResult(const std::function<void()>&)>& run)
{
    for (const CopyChoiceCase& choice : copyChoiceCases(firstCommand)) {
        SCOPED_TRACE(static_cast<int>(choice.way));
        parkPointer();
        seenMessages().clear();
        bool closed = false;
        const LoopResult result = run([&] { closed = chooseInCopy(owner, choice); });
        EXPECT_FALSE(result.rescued);
        EXPECT_EQ(closed, choice.closes);
        EXPECT_EQ(commandsOfRun(result, program), choice.commands);
        EXPECT_EQ(tallMenuCopy, nullptr);
        EXPECT_EQ(scrollThread, nullptr);
    }
}

}  // namespace tavlin::test
