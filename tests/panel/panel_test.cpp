// Panels: creation and its failures, the queries, freeing, and the links of
// the windows placed on panels to their composition root.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "panel_fixture.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// A 60 by 30 control, visible by default. Passing 0 as the style makes it hidden, which matters
// because a window is linked at other moments when it is shown later.
HWND child(const wchar_t* className, HWND parent, DWORD style = WS_VISIBLE, int x = 10, int y = 10)
{
    return CreateWindowExW(0, className, L"", WS_CHILD | style, x, y, 60, 30, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A non-zero answer to HCBT_CREATEWND makes Windows refuse the window, so CreateWindowExW fails.
// Other codes go on to the next hook.
LRESULT CALLBACK refuseWindows(int code, WPARAM wParam, LPARAM lParam)
{
    return code == HCBT_CREATEWND ? 1 : CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

class PanelTest : public TrackedTest {};

TEST_F(PanelTest, CreationResultsAndFailures)
{
    test::TestWindow window;
    // Drops message boxes caught earlier, so the check at the end speaks only for this test.
    takeCapturedMessageBoxes();

    // Not a window: nothing, and no number used.
    EXPECT_EQ(CreatePanelEx(7, reinterpret_cast<HWND>(0x1234), 0, 0, 10, 10, nullptr), 0);
    // Sets the next automatic number. The failed creation that follows must not use it up, which
    // the result 0x7FFFFFFF further down confirms.
    setDynamicIdCounter(0x7FFFFFFF);
    EXPECT_EQ(CreatePanelEx(Tavlin_Any, nullptr, 0, 0, 10, 10, nullptr), 0);

    // Tavlin_Any gives the allocated number; the number names the window.
    const INT_PTR number = CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 10, 10, nullptr);
    EXPECT_EQ(number, 0x7FFFFFFF);
    HWND panel = PanelExID(number, -1);
    ASSERT_TRUE(IsWindow(panel));
    EXPECT_EQ(GetParent(panel), window.handle());
    EXPECT_EQ(lookupControlHandle(number), panel);

    // A fixed number gives the window; taken, it gives 0 without a message.
    const INT_PTR fixed = CreatePanelEx(7, window.handle(), 0, 0, 10, 10, nullptr);
    // The result depends on how the number was chosen: an automatic number is returned itself,
    // while a fixed one returns the window.
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(fixed)));
    EXPECT_EQ(lookupControlHandle(7), reinterpret_cast<HWND>(fixed));
    EXPECT_EQ(CreatePanelEx(7, window.handle(), 0, 0, 10, 10, nullptr), 0);

    // A window that cannot be made gives its number back.
    HHOOK refuse = SetWindowsHookExW(WH_CBT, refuseWindows, nullptr, GetCurrentThreadId());
    EXPECT_EQ(CreatePanelEx(8, window.handle(), 0, 0, 10, 10, nullptr), 0);
    // Automatic numbers count down: 0x7FFFFFFF is in use, so the refused panel would have had
    // 0x7FFFFFFE.
    const INT_PTR refused = 0x7FFFFFFE;
    EXPECT_EQ(CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 10, 10, nullptr), 0);
    UnhookWindowsHookEx(refuse);
    EXPECT_EQ(lookupControlHandle(refused), nullptr);
    // Works only if the refused panel gave 8 back, for a number in use cannot be allocated again.
    // The test then releases it itself.
    ControlIdEntry* again = allocateControlId(8);
    ASSERT_NE(again, nullptr);
    releaseControlId(8);
    EXPECT_TRUE(takeCapturedMessageBoxes().empty());
}

TEST_F(PanelTest, APanelIsHiddenUntilItsFirstPage)
{
    test::TestWindow window;
    // Without a page the panel exists but stays hidden; adding the first page shows both.
    const INT_PTR number = CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 100, 80, nullptr);
    HWND panel = PanelExID(number, -1);
    EXPECT_FALSE(IsWindowVisible(panel));
    // -1 means a panel without pages. A reference to no panel gives 0 instead, the same as the
    // first page.
    EXPECT_EQ(PanelExPageIndex(number), -1);
    HWND first = AddPanelExPage(number, -1);
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_TRUE(IsWindowVisible(first));
    HWND second = AddPanelExPage(number, -1);
    // Later pages are added hidden, and the first one stays current.
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_EQ(PanelExPageIndex(number), 0);
    EXPECT_EQ(PanelExID(number, 0), first);
    EXPECT_EQ(PanelExID(number, 1), second);
    EXPECT_EQ(PanelExID(number, 2), nullptr);
    // Pages are the panel's creation size and composited.
    RECT client{};
    GetClientRect(second, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 80);
    // The extended style is set on hidden pages as well, not only when a page is shown.
    EXPECT_TRUE(GetWindowLongW(second, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

TEST_F(PanelTest, QueriesAndUnknownReferences)
{
    test::TestWindow window;
    const INT_PTR number = CreatePanelEx(Tavlin_Any, window.handle(), 5, 5, 100, 80, test::recordingCallback<1>);
    HWND panel = PanelExID(number, -1);
    // Makes the size differ from the creation size of 100 by 80, so the queries are shown to read
    // the live window.
    MoveWindow(panel, 5, 5, 140, 90, FALSE);
    EXPECT_EQ(PanelExWidth(number), 140);
    // A panel may be named by its window as well as by its number; the two queries use one each.
    EXPECT_EQ(PanelExHeight(reinterpret_cast<INT_PTR>(panel)), 90);
    EXPECT_EQ(GetPanelExUserCallback(number), test::recordingCallback<1>);
    EXPECT_EQ(SetPanelExUserCallback(number, test::recordingCallback<2>), 1);
    EXPECT_EQ(GetPanelExUserCallback(number), test::recordingCallback<2>);
    // A panel that has not been drawn yet has neither a bitmap nor a DC to hand out.
    EXPECT_EQ(GetPanelExBitmap(number), nullptr);
    EXPECT_EQ(GetPanelExDC(number), nullptr);

    // A number that names nothing, a window that is not a panel, and a dead panel.
    const INT_PTR freed = CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 10, 10, nullptr);
    HWND freedWindow = PanelExID(freed, -1);
    EXPECT_EQ(FreePanelEx(freed), 1);
    EXPECT_FALSE(IsWindow(freedWindow));
    // Every entry point has to refuse all five: a number never given out, a live window that is no
    // panel, the freed number, the destroyed window and -1.
    for (INT_PTR unknown : {INT_PTR(9999), reinterpret_cast<INT_PTR>(window.handle()), freed,
                            reinterpret_cast<INT_PTR>(freedWindow), INT_PTR(-1)}) {
        EXPECT_EQ(FreePanelEx(unknown), 0);
        EXPECT_EQ(PanelExID(unknown, -1), nullptr);
        EXPECT_EQ(PanelExWidth(unknown), 0);
        EXPECT_EQ(PanelExHeight(unknown), 0);
        EXPECT_EQ(SetPanelExUserCallback(unknown, nullptr), 0);
        EXPECT_EQ(GetPanelExUserCallback(unknown), nullptr);
        EXPECT_EQ(GetPanelExBitmap(unknown), nullptr);
        EXPECT_EQ(RefreshPanelEx(unknown, nullptr, 0), 0);
        EXPECT_EQ(ShowPanelExPage(unknown, 0), 0);
        EXPECT_EQ(PanelExPageIndex(unknown), 0);
        EXPECT_EQ(AddPanelExPage(unknown, -1), nullptr);
        EXPECT_EQ(AddPanelExImagePage(unknown, -1, nullptr, 0, 0, 0, 0, 0), nullptr);
        EXPECT_EQ(InsertPanelExPage(unknown, -1, -1), nullptr);
        EXPECT_EQ(FreePanelExPage(unknown, -1), 0);
        EXPECT_EQ(SetPanelExPageAlpha(unknown, 0, 1, 0), 0);
        EXPECT_EQ(SetPanelExPageCursor(unknown, 0, 0), 0);
        EXPECT_EQ(SetPanelExPageBackground(unknown, 0, 0, nullptr, 0, 0, 0, 0, 0, 0), 0);
    }
    // The freed panel's number is free again.
    EXPECT_EQ(lookupControlHandle(freed), nullptr);
}

TEST_F(PanelTest, FreeingDuringDestructionDestroysNothingMore)
{
    test::TestWindow window;
    // Static, so that the lambda below can use them without capturing anything.
    static INT_PTR number;
    static int freeResult;
    number = CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 50, 50, test::recordingCallback<3>);
    HWND panel = PanelExID(number, -1);
    AddPanelExPage(number, -1);
    // Frees the panel a second time from inside its own destruction, when WM_NCDESTROY arrives and
    // the outer FreePanelEx has not yet returned.
    test::recorder<3>().onMessage = [](HWND, UINT message, WPARAM, LPARAM) {
        if (message == WM_NCDESTROY)
            freeResult = FreePanelEx(number);
    };
    FreePanelEx(number);
    // The recorder outlives the test, and this handler would otherwise go on freeing by an old
    // number.
    test::recorder<3>().onMessage = nullptr;
    // The nested call still finds the panel and reports success, but it must not start the
    // destruction again.
    EXPECT_EQ(freeResult, 1);
    int panelDestroys = 0;
    // Counts any WM_NCDESTROY, but WM_DESTROY only for the panel's own window. One orderly
    // destruction makes 2 in all, and a repeated one would make more.
    for (const test::SeenMessage& m : test::recorder<3>().seen)
        panelDestroys += m.message == WM_NCDESTROY || (m.message == WM_DESTROY && m.window == panel);
    EXPECT_EQ(panelDestroys, 2);
    EXPECT_EQ(lookupControlHandle(number), nullptr);
}

TEST_F(PanelTest, WindowsOnPagesLinkToTheOutermostPanel)
{
    test::TestWindow window(500, 400);
    auto outer = test::makePanel(window.handle(), 0, 0, 400, 300);
    HWND onPage = child(L"Button", outer.page);
    HWND holder = child(L"Static", outer.page, WS_VISIBLE, 100, 0);
    // Hidden, and one level below the page, so neither its parent nor its creation makes it
    // transparent yet.
    HWND belowHolder = child(L"Edit", holder, 0);
    // Transparent at creation only when the parent is a page; elsewhere once shown.
    EXPECT_TRUE(GetWindowLongW(onPage, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_FALSE(GetWindowLongW(belowHolder, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // Showing the window is the moment at which its place inside the panel is noticed.
    ShowWindow(belowHolder, SW_SHOW);
    EXPECT_TRUE(GetWindowLongW(belowHolder, GWL_EXSTYLE) & WS_EX_TRANSPARENT);

    HWND middle = child(L"Static", outer.page, WS_VISIBLE, 0, 100);
    // The helper makes controls of 60 by 30; the holder is enlarged to contain the 200 by 100
    // panel placed in it.
    MoveWindow(middle, 0, 100, 300, 150, FALSE);
    auto inner = test::makePanel(middle, 10, 10, 200, 100);
    HWND onInner = child(L"Button", inner.page);

    PanelEx* outerPanel = outer.record();
    PanelEx* innerPanel = inner.record();
    PanelExPage* outerPage = pageOfWindow(outer.page);
    struct Expected {
        HWND window;
        PanelEx* enclosing;
    };
    // The root is the same for every window here, the outermost panel and its page. Only the
    // enclosing panel differs: it is the nearest one, and for a panel's own window that panel
    // itself.
    for (const Expected& e : {Expected{outer.panel, outerPanel}, Expected{outer.page, outerPanel},
                              Expected{onPage, outerPanel}, Expected{belowHolder, outerPanel},
                              Expected{inner.panel, innerPanel}, Expected{inner.page, innerPanel},
                              Expected{onInner, innerPanel}}) {
        const TrackWin* record = trackRecordOf(e.window);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->rootPanel, outerPanel);
        EXPECT_EQ(record->rootWindow, outer.panel);
        EXPECT_EQ(record->rootPageWindow, outer.page);
        EXPECT_EQ(record->rootPage, outerPage);
        EXPECT_EQ(record->enclosingPanel, e.enclosing);
    }
    EXPECT_EQ(trackRecordOf(outer.panel)->ownPanel, outerPanel);
    // Panel and tracking record point at each other, so both directions have to be kept in step.
    EXPECT_EQ(outerPanel->trackingRecord, trackRecordOf(outer.panel));
    EXPECT_EQ(trackRecordOf(outer.page)->ownPage, outerPage);
    // Both pages hold controls that are not pages or panels of their own, which their records mark
    // with 1.
    EXPECT_EQ(trackRecordOf(outer.page)->hasForeignChildren, 1);
    EXPECT_EQ(trackRecordOf(inner.page)->hasForeignChildren, 1);

    // Out of the composition: links go, and the panel inside becomes a root.
    SetParent(middle, window.handle());
    // After the move the window is hidden and shown, and the links are read only then, since
    // showing is what brings them up to date.
    ShowWindow(middle, SW_HIDE);
    ShowWindow(middle, SW_SHOW);
    EXPECT_EQ(trackRecordOf(middle)->rootPanel, nullptr);
    EXPECT_EQ(trackRecordOf(middle)->enclosingPanel, nullptr);
    // The whole branch below the moved window has to follow, down to the button on the inner page,
    // although only its top was moved.
    for (HWND w : {inner.panel, inner.page, onInner}) {
        EXPECT_EQ(trackRecordOf(w)->rootPanel, innerPanel);
        EXPECT_EQ(trackRecordOf(w)->rootWindow, inner.panel);
        EXPECT_EQ(trackRecordOf(w)->rootPageWindow, inner.page);
    }
    // What stayed behind on the outer page keeps its links.
    EXPECT_EQ(trackRecordOf(onPage)->rootPanel, outerPanel);

    // An owned popup is never linked.
    HWND popup = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, outer.page, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(trackRecordOf(popup)->rootPanel, nullptr);
    DestroyWindow(popup);
}

TEST_F(PanelTest, AFreedRootLeavesNoStaleLinks)
{
    test::TestWindow window(400, 300);
    auto outer = test::makePanel(window.handle(), 0, 0, 300, 200);
    HWND wanderer = child(L"Button", outer.page, 0);
    // A hidden child is linked at creation too; without that the checks at the end would pass with
    // nothing ever set.
    ASSERT_NE(trackRecordOf(wanderer)->rootPanel, nullptr);
    // A hidden window moved out is not noticed: its links name the root until the root goes.
    SetParent(wanderer, window.handle());
    // The button now belongs to the program window, so it survives the panel, and freeing has to
    // find its record even though it is no longer below the root.
    FreePanelEx(reinterpret_cast<INT_PTR>(outer.panel));
    const TrackWin* record = trackRecordOf(wanderer);
    EXPECT_EQ(record->rootPanel, nullptr);
    EXPECT_EQ(record->rootPage, nullptr);
    EXPECT_EQ(record->enclosingPanel, nullptr);
    // The link to the parent's record goes as well; left in place, each of these pointers would
    // lead to freed memory.
    EXPECT_EQ(record->parentTrack, nullptr);
}
