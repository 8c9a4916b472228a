// The emulated caret, wrapped timers, scrolling and re-parenting of hosted
// windows, next to what plain windows keep getting from the system.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/core_internal.h"
#include "panel_fixture.h"
#include "render/render_internal.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// The parent decides what is tested: a child of a panel's page is hosted, while a child of host()
// is a plain window. The window goes away with its parent unless a test destroys it sooner.
HWND child(const wchar_t* className, HWND parent, int x = 10, int y = 10, DWORD style = 0)
{
    return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, x, y, 120, 60, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// One observed refresh, with the blink phase copied at that moment, because caretState has moved
// on by the time a test reads the list.
struct Refresh {
    HWND window;
    uint8_t blinkVisible;
};
// The observer is a plain function pointer without a context argument, so the list lives in a
// function static. It outlasts a single test, which is why SetUp empties it.
std::vector<Refresh>& refreshes()
{
    static std::vector<Refresh> seen;
    return seen;
}
// Keeps the window of the tracking record and ignores the other handle and the rectangle, so tests
// count refreshes per window, whatever area was refreshed.
void noteRefresh(const TrackWin* record, HWND, const RECT&)
{
    refreshes().push_back({record->window, caretState.blinkVisible});
}
int refreshesOf(HWND window)
{
    int n = 0;
    for (const Refresh& r : refreshes())
        n += r.window == window;
    return n;
}

// Asks the system, not caretState, for the caret of the calling thread. Null means that this
// thread has no system caret, which is what a hosted window's emulated caret should leave behind.
HWND systemCaretWindow()
{
    GUITHREADINFO info{sizeof info};
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    return info.hwndCaret;
}

// A class of the test's own that counts its timer procedures' calls.
int timerCalls[3];
// The slot matches the timer identifier the tests use with this procedure, so a mixed-up procedure
// would show in the wrong counter.
VOID CALLBACK firstTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerCalls[1]; }
VOID CALLBACK secondTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerCalls[2]; }

const wchar_t* plainClass() { return test::registerWindowClass(L"TavlinHostedCallsTest", DefWindowProcW); }

}  // namespace

class HostedCallsTest : public TrackedTest {
protected:
    // Two panels stand side by side, at 0 to 280 and 300 to 580 in a window 600 wide, so a test
    // can move a child from one to the other. The observer is installed last, so refreshes made
    // while building the fixture are not recorded.
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(600, 400);
        panel = test::makePanel(window->handle(), 0, 0, 280, 300);
        other = test::makePanel(window->handle(), 300, 0, 280, 300);
        refreshes().clear();
        setHostedRefreshObserver(noteRefresh);
    }
    // The caret goes first, while its window still exists, since some tests end with one alive.
    // The observer is removed before the windows are destroyed, so their destruction records
    // nothing, and the base class runs last because SetUp ran it first.
    void TearDown() override
    {
        DestroyCaret();
        setHostedRefreshObserver(nullptr);
        window.reset();
        TrackedTest::TearDown();
    }
    HWND host() const { return window->handle(); }
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage panel, other;
};

// Runs the same caret calls on an edit and on a plain class, each hosted and not. Hosted windows
// must change the emulation's state and leave the system without a caret; plain ones must get a
// real caret while the emulation keeps just the owner, size and position.
TEST_F(HostedCallsTest, CaretCallsFollowTheEmulationOnHostedWindowsAndTheSystemElsewhere)
{
    struct Case {
        const wchar_t* className;
        bool hosted;
        int showsBeforeShown;  // ShowCaret calls after SetCaretPos until it is shown; 0 never
    };
    const Case cases[] = {
        {L"Edit", true, 3},
        {plainClass(), true, 1},
        {L"Edit", false, 0},
        {plainClass(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.hosted ? "hosted " : "plain ") << (c.className[0] == L'E' ? "edit" : "own"));
        HWND w = child(c.className, c.hosted ? panel.page : host(), 10, 200);
        // Guards the table: the rest of the case means nothing if the window is not on the side of
        // the composition that its row claims.
        ASSERT_EQ(inComposition(trackRecordOf(w)), c.hosted);
        ASSERT_TRUE(CreateCaret(w, nullptr, 0, 0));
        EXPECT_EQ(caretState.window, w);
        // Zero was passed for both sizes, so 5 and 6 are the defaults put in their place. The
        // system caret of a plain window is checked for the same two numbers below.
        EXPECT_EQ(caretState.width, 5);
        EXPECT_EQ(caretState.height, 6);
        EXPECT_EQ(caretState.showCount, -1);
        EXPECT_EQ(systemCaretWindow(), c.hosted ? nullptr : w);
        if (!c.hosted) {
            GUITHREADINFO info{sizeof info};
            GetGUIThreadInfo(GetCurrentThreadId(), &info);
            EXPECT_EQ(info.rcCaret.right - info.rcCaret.left, 5);
            EXPECT_EQ(info.rcCaret.bottom - info.rcCaret.top, 6);
        }
        SetCaretPos(3, 4);
        EXPECT_EQ(caretState.x, 3);
        EXPECT_EQ(caretState.previousX, 3);
        // Moving a hosted caret starts it in the visible phase, so it can be seen at its new place
        // at once. For a plain window the position is noted but the blink is left alone.
        EXPECT_EQ(caretState.blinkVisible, c.hosted ? 1 : 0);
        if (c.hosted) {
            int shownAt = 0;
            // Stops at the first call that shows the caret, so shownAt is the number of calls
            // needed: 3 for the hosted edit, 1 for the plain class. If four calls are not enough
            // it stays 0 and the comparison fails.
            for (int call = 1; call <= 4 && !shownAt; ++call) {
                EXPECT_TRUE(ShowCaret(w));
                if (caretState.shown)
                    shownAt = call;
            }
            EXPECT_EQ(shownAt, c.showsBeforeShown);
            EXPECT_NE(caretState.blinkTimer, 0u);
            // Two hides and one show leave it hidden; the next show shows.
            ASSERT_TRUE(HideCaret(w));
            ASSERT_TRUE(HideCaret(w));
            // Hiding stops the blink timer, so a hidden caret causes no refreshes.
            EXPECT_EQ(caretState.blinkTimer, 0u);
            EXPECT_EQ(caretState.hideCount, 2);
            // Cleared by hand so that the checks below see what ShowCaret itself does. With
            // hideCount at 2, the first show still leaves one hide outstanding and returns FALSE;
            // the second brings the count to 0 and sets shown.
            caretState.shown = 0;
            EXPECT_FALSE(ShowCaret(w));
            EXPECT_EQ(caretState.shown, 0);
            EXPECT_TRUE(ShowCaret(w));
            EXPECT_EQ(caretState.shown, 1);
            EXPECT_EQ(caretState.hideCount, 0);
        } else {
            EXPECT_TRUE(ShowCaret(w));
            // The system shows this caret, so the emulation must neither mark it shown nor start a
            // timer, or it would be drawn twice.
            EXPECT_EQ(caretState.shown, 0);
            EXPECT_EQ(caretState.blinkTimer, 0u);
        }
        DestroyCaret();
        EXPECT_EQ(caretState.window, nullptr);
        EXPECT_EQ(caretState.blinkTimer, 0u);
        DestroyWindow(w);
    }
}

// Covers the life of a shown hosted caret: its timer alternates the phase through refreshes, a
// move refreshes without waiting for the timer, and destroying the window ends both.
TEST_F(HostedCallsTest, TheCaretBlinksThroughTheCompositionAndGoesWithItsWindow)
{
    HWND w = child(plainClass(), panel.page);
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
    // Set before ShowCaret, which starts the timer.
    caretState.blinkTime = 15;  // a quick blink keeps the test short
    SetCaretPos(5, 5);
    ShowCaret(w);
    // Drops the refreshes made by placing and showing the caret, leaving those of the blink.
    refreshes().clear();
    test::pumpMessages(250);
    std::vector<uint8_t> phases;
    for (const Refresh& r : refreshes())
        if (r.window == w)
            phases.push_back(r.blinkVisible);
    // Without a minimum the alternation loop would pass on an empty list. At 15 ms a blink, 250 ms
    // leaves ample room for three, even with coarse timers.
    ASSERT_GE(phases.size(), 3u);
    for (size_t i = 1; i < phases.size(); ++i)
        EXPECT_NE(phases[i], phases[i - 1]) << i;

    // Moving it refreshes the old area at once.
    refreshes().clear();
    // No messages are pumped between the move and the count, so the refresh has to come from
    // within SetCaretPos.
    SetCaretPos(40, 5);
    EXPECT_EQ(refreshesOf(w), 1);

    DestroyWindow(w);
    EXPECT_EQ(caretState.window, nullptr);
    EXPECT_EQ(caretState.blinkTimer, 0u);
    EXPECT_EQ(caretState.shown, 0);
    refreshes().clear();
    // 60 ms is four blink intervals, long enough for a timer that outlived its window to give
    // itself away.
    test::pumpMessages(60);
    EXPECT_TRUE(refreshes().empty());
}

// The emulation has one shared caretState, whereas the system keeps a caret per thread. Calls from
// a second thread must therefore pass through and leave the hosted caret of the first thread as it
// was.
TEST_F(HostedCallsTest, CaretCallsFromAnotherThreadGoToTheSystem)
{
    HWND hosted = child(plainClass(), panel.page);
    ASSERT_TRUE(CreateCaret(hosted, nullptr, 3, 12));
    // A copy, not a reference, so later changes to the shared state can be told apart from it.
    const CaretState before = caretState;
    RECT otherCaret{};
    BOOL created = FALSE;
    std::thread([&] {
        HWND own = CreateWindowExW(0, plainClass(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        created = CreateCaret(own, nullptr, 0, 0);
        SetCaretPos(7, 8);
        ShowCaret(own);
        HideCaret(own);
        // Read inside the thread and before DestroyCaret, since the query is for the calling
        // thread and the caret is gone afterwards.
        GUITHREADINFO info{sizeof info};
        GetGUIThreadInfo(GetCurrentThreadId(), &info);
        otherCaret = info.rcCaret;
        DestroyCaret();
        // A window can be destroyed only by the thread that created it.
        DestroyWindow(own);
    }).join();
    // The results are checked after join, so the thread's writes are complete and the assertions
    // run on the test's own thread.
    EXPECT_TRUE(created);
    EXPECT_EQ(otherCaret.right - otherCaret.left, 5);
    EXPECT_EQ(otherCaret.bottom - otherCaret.top, 6);
    EXPECT_EQ(caretState.window, before.window);
    // Would be 5 had the other thread's CreateCaret reached the emulation. In the same way its
    // HideCaret would have raised hideCount.
    EXPECT_EQ(caretState.width, 3);
    EXPECT_EQ(caretState.x, before.x);
    EXPECT_EQ(caretState.hideCount, 0);
}

// Starts with a hosted edit and moves it to the plain host. The window keeps its tracking record,
// so each hooked call has to look at where the window is now, not where it was created.
TEST_F(HostedCallsTest, ReparentedOutOfThePanelPaintTimerAndCaretRefreshNothing)
{
    HWND w = child(L"Edit", panel.page);
    SetParent(w, host());
    ASSERT_FALSE(inComposition(trackRecordOf(w)));
    refreshes().clear();  // an edit measures its text through GetDC while it is made
    CreateCaret(w, nullptr, 0, 0);
    SetCaretPos(2, 2);
    ShowCaret(w);
    timerCalls[1] = 0;
    SetTimer(w, 1, 5, firstTimer);
    // Painting, releasing a device context and a timer procedure are each a reason to refresh a
    // hosted window; here none of them may reach the observer.
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    ReleaseDC(w, GetDC(w));
    test::pumpMessages(80);
    KillTimer(w, 1);
    // Proves that the timer did run, so the zero refreshes below are not due to silence.
    EXPECT_GT(timerCalls[1], 0);
    EXPECT_EQ(refreshesOf(w), 0);
    EXPECT_EQ(systemCaretWindow(), w);
}

// A wrapped timer procedure calls the original and then counts as a refresh of the hosted window.
// Two timers with different procedures show that each identifier keeps its own.
TEST_F(HostedCallsTest, ProcedureTimersAreWrappedPerIdentifierUnderAVisualStyleOnly)
{
    HWND w = child(plainClass(), panel.page);
    TrackWin* record = trackRecordOf(w);
    timerCalls[1] = timerCalls[2] = 0;
    ASSERT_TRUE(SetTimer(w, 1, 5, firstTimer));
    ASSERT_TRUE(SetTimer(w, 2, 5, secondTimer));
    test::pumpMessages(100);
    // Taken before KillTimer, which removes the entries.
    const size_t wrapped = record->wrappedTimerProcs.size();
    KillTimer(w, 1);
    KillTimer(w, 2);
    EXPECT_GT(timerCalls[1], 0);
    EXPECT_GT(timerCalls[2], 0);
    if (themesActive) {
        EXPECT_EQ(wrapped, 2u);
        EXPECT_GE(refreshesOf(w), 2);
    } else {
        EXPECT_EQ(wrapped, 0u);
        EXPECT_EQ(refreshesOf(w), 0);
    }
    EXPECT_TRUE(record->wrappedTimerProcs.empty());
    // Checks the flag that chose the branch above against the fixture's own expectation, so a
    // wrong flag cannot pass by selecting the easier branch.
    EXPECT_EQ(themesActive != 0, test::visualStylesExpected());
}

TEST_F(HostedCallsTest, KilledTimersForgetTheirWrappedProcedures)
{
    // A window that takes a new identifier for every timer keeps only the live ones.
    HWND w = child(plainClass(), panel.page);
    TrackWin* record = trackRecordOf(w);
    const size_t wrapping = themesActive ? 1 : 0;
    // 2000 identifiers, 100 to 2099, each set and killed before the next. Under a visual style the
    // list must hold 1 entry each time; entries left behind would make it 2 on the second round.
    for (UINT_PTR identifier = 100; identifier < 2100; ++identifier) {
        ASSERT_TRUE(SetTimer(w, identifier, 1000, firstTimer));
        ASSERT_EQ(record->wrappedTimerProcs.size(), wrapping);
        ASSERT_TRUE(KillTimer(w, identifier));
    }
    EXPECT_TRUE(record->wrappedTimerProcs.empty());
    // A kill of an identifier never set fails as the system's does and forgets nothing.
    ASSERT_TRUE(SetTimer(w, 1, 1000, firstTimer));
    EXPECT_FALSE(KillTimer(w, 2));
    EXPECT_EQ(record->wrappedTimerProcs.size(), wrapping);
    // The wrapped procedure of the live timer still runs.
    timerCalls[1] = 0;
    // Setting identifier 1 again replaces the running timer, here with a shorter interval. One
    // KillTimer must then be enough to empty the list.
    ASSERT_TRUE(SetTimer(w, 1, 5, firstTimer));
    EXPECT_TRUE(test::waitUntil([] { return timerCalls[1] > 0; }));
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_TRUE(record->wrappedTimerProcs.empty());
}

// The call asks for no invalidation and the system would report just the uncovered strip, 10
// pixels high. For a hosted list the returned region, the returned rectangle and the window's
// update area must instead cover the whole client area.
TEST_F(HostedCallsTest, ScrollWindowExOnAHostedListBoxInvalidatesTheClientArea)
{
    HWND list = child(L"ListBox", panel.page, 10, 10, WS_VSCROLL);
    for (int i = 0; i < 20; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
    UpdateWindow(list);
    // Empties the update area, so what GetUpdateRect finds at the end comes from the scroll alone.
    ValidateRect(list, nullptr);
    RECT client{};
    GetClientRect(list, &client);
    RECT updated{};
    // ScrollWindowEx fills an existing region, so an empty one has to be made first, and the test
    // owns it.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ScrollWindowEx(list, 0, -10, nullptr, nullptr, region, &updated, 0), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&updated, &client));
    RECT regionBox{};
    EXPECT_EQ(GetRgnBox(region, &regionBox), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&regionBox, &client));
    DeleteObject(region);
    RECT invalid{};
    ASSERT_TRUE(GetUpdateRect(list, &invalid, FALSE));
    EXPECT_TRUE(EqualRect(&invalid, &client));
}

// The scroll is 4 right and 6 up. A child that moves goes from (10, 10) to (14, 4) or from (150,
// 100) to (154, 94); one that does not move keeps its place.
TEST_F(HostedCallsTest, ScrollWindowExMovesAHostedWindowsChildrenAsItsFlagAsks)
{
    struct Case {
        bool withFlag;
        bool withRect;
        bool nearMoves, farMoves;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, true},
        {true, true, true, false},  // only the children meeting the scrolled rectangle
    };
    for (const Case& c : cases) {
        HWND w = child(plainClass(), panel.page, 10, 10);
        SetWindowPos(w, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
        HWND nearChild = child(L"Static", w, 10, 10);
        HWND farChild = child(L"Static", w, 150, 100);
        SetWindowPos(nearChild, nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(farChild, nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER);
        ASSERT_TRUE(inComposition(trackRecordOf(w)));
        // The near child covers 10 to 40 by 10 to 30 and meets this rectangle; the far one starts
        // at (150, 100), outside it.
        const RECT scrolled{0, 0, 100, 80};
        const UINT flags = SW_INVALIDATE | (c.withFlag ? SW_SCROLLCHILDREN : 0);
        ScrollWindowEx(w, 4, -6, c.withRect ? &scrolled : nullptr, nullptr, nullptr, nullptr, flags);
        // GetWindowRect answers in screen coordinates, so both corners are mapped back into the
        // scrolled window, where the expected places are given.
        auto placeOf = [&](HWND window) {
            RECT place{};
            GetWindowRect(window, &place);
            MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&place), 2);
            return POINT{place.left, place.top};
        };
        const POINT nearAt = placeOf(nearChild), farAt = placeOf(farChild);
        SCOPED_TRACE(testing::Message() << c.withFlag << c.withRect);
        EXPECT_EQ(nearAt.x, c.nearMoves ? 14 : 10);
        EXPECT_EQ(nearAt.y, c.nearMoves ? 4 : 10);
        EXPECT_EQ(farAt.x, c.farMoves ? 154 : 150);
        EXPECT_EQ(farAt.y, c.farMoves ? 94 : 100);
        // The whole client area is still painted again.
        RECT client{}, invalid{};
        GetClientRect(w, &client);
        ASSERT_TRUE(GetUpdateRect(w, &invalid, FALSE));
        EXPECT_TRUE(EqualRect(&invalid, &client));
        DestroyWindow(w);
    }
}

// Moves a hosted static to the other panel and then attempts a move to a dead window. The first
// must renew the record's links and drop its brush; the second must leave both untouched.
TEST_F(HostedCallsTest, SetParentRenewsTheLinksAndAFailingOneChangesNothing)
{
    HWND w = child(L"Static", panel.page);
    TrackWin* record = trackRecordOf(w);
    ASSERT_EQ(record->enclosingPanel, panel.record());
    record->staticBrush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(SetParent(w, other.page), panel.page);
    EXPECT_EQ(record->rootPanel, other.record());
    EXPECT_EQ(record->enclosingPanel, other.record());
    EXPECT_EQ(record->parentTrack, trackRecordOf(other.page));
    // The brush was kept for the old parent's background, so a move has to forget it.
    EXPECT_EQ(record->staticBrush, nullptr);

    record->staticBrush = CreateSolidBrush(RGB(1, 2, 3));
    // Created and destroyed at once to obtain a handle that no longer names a window, which makes
    // SetParent fail.
    HWND gone = CreateWindowExW(0, plainClass(), L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(SetParent(w, gone), nullptr);
    EXPECT_EQ(record->rootPanel, other.record());
    EXPECT_EQ(record->parentTrack, trackRecordOf(other.page));
    EXPECT_NE(record->staticBrush, nullptr);
}

// Here the edit control itself makes the caret calls on taking the focus, which shows that calls
// from inside system controls reach the emulation too.
TEST_F(HostedCallsTest, AFocusedHostedEditTakesTheEmulatedCaret)
{
    HWND edit = child(L"Edit", panel.page, 10, 10, WS_BORDER);
    SetFocus(edit);
    test::pumpMessages(30);
    EXPECT_EQ(caretState.window, edit);
    EXPECT_EQ(systemCaretWindow(), nullptr);
    // A typed letter makes the edit move its caret to the right, so x must have left the start of
    // the line.
    SendMessageW(edit, WM_CHAR, L'a', 0);
    EXPECT_GT(caretState.x, 0);
}

// Reads one pixel of the composed page under the caret for the combinations of shown and blink
// phase, and compares each with the hidden look.
TEST_F(HostedCallsTest, TheCompositorInvertsTheShownCaretInThePanelBuffer)
{
    HWND edit = child(L"Edit", panel.page, 10, 10, WS_BORDER);
    SetFocus(edit);
    test::pumpMessages(30);
    ASSERT_EQ(caretState.window, edit);
    // Makes sure that the middle row lies within the caret.
    ASSERT_GT(caretState.height, 2);
    // The caret's middle in the page buffer.
    POINT at{caretState.x, caretState.y + caretState.height / 2};
    MapWindowPoints(edit, panel.page, &at, 1);
    const INT_PTR reference = reinterpret_cast<INT_PTR>(panel.panel);
    auto pixelWith = [&](uint8_t shown, uint8_t blinkVisible) {
        // Set right before the synchronous render: no blink tick comes between.
        caretState.shown = shown;
        caretState.blinkVisible = blinkVisible;
        RefreshPanelEx(reference, nullptr, 0);
        return GetPixel(GetPanelExDC(reference), at.x, at.y);
    };
    const COLORREF hidden = pixelWith(0, 0);
    // Inverting flips the 24 colour bits, so white 0xFFFFFF becomes 0x000000.
    EXPECT_EQ(pixelWith(1, 1), hidden ^ 0xFFFFFFu);
    EXPECT_EQ(pixelWith(1, 0), hidden);  // shown, in the dark phase of its blink
    EXPECT_EQ(pixelWith(0, 1), hidden);
    // Another window's caret is not drawn over the edit.
    caretState.window = panel.page;
    EXPECT_EQ(pixelWith(1, 1), hidden);
    // Gives the caret back to the edit, so teardown finds the state consistent with the real
    // owner.
    caretState.window = edit;
}
