// Window tracking: the kinds records get, which windows get none, what the
// creation hook does for toolbars and popup menus, and that a record and the
// GDI objects it holds go with the window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "panel_fixture.h"
#include "render/render_internal.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

// Its address lets a test tell whether a window still has the procedure its class was registered
// with.
LRESULT CALLBACK plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerPlainClass(const wchar_t* name) { test::registerWindowClass(name, plainProcedure); }

// Children all get the same place and size, so siblings in one parent overlap completely.
HWND child(const wchar_t* className, HWND parent, DWORD style = 0)
{
    return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 80, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

class TrackingTest : public TrackedTest {};

TEST_F(TrackingTest, KindsComeFromTheClassName)
{
    // The class RichEdit20W exists only once this library is loaded; without it the window could
    // not be made.
    LoadLibraryW(L"riched20.dll");
    // The odd spelling shows that rich edits are recognised by part of the name, whatever its
    // case.
    registerPlainClass(L"MyRiChEdItBox");
    registerPlainClass(L"SomethingElse");
    // The date classes are needed for the month calendar; the Windows 95 set registers the other
    // common controls in the table.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    test::TestWindow window(400, 300);

    // The style is part of a case because the class name does not settle everything: a Button is a
    // group box with BS_GROUPBOX and a button with the other two styles.
    struct Case {
        const wchar_t* className;
        DWORD style;
        int32_t kind;
        uint8_t libraryErases;
    };
    const Case cases[] = {
        {L"Edit", 0, KIND_EDIT, 1},
        {L"Button", BS_GROUPBOX, KIND_GROUPBOX, 1},
        {L"Button", BS_PUSHBUTTON, KIND_BUTTON, 1},
        {L"Button", BS_AUTOCHECKBOX, KIND_BUTTON, 1},
        {L"Static", 0, KIND_STATIC, 1},
        {L"RichEdit20W", 0, KIND_RICHEDIT, 1},
        {L"MyRiChEdItBox", 0, KIND_RICHEDIT, 1},
        {L"ComboBox", CBS_DROPDOWN, KIND_COMBOBOX, 0},
        {L"ListBox", 0, KIND_LISTBOX, 1},
        {L"ScrollBar", 0, KIND_SCROLLBAR, 1},
        {WC_LISTVIEWW, 0, KIND_LISTVIEW, 1},
        {WC_TREEVIEWW, 0, KIND_TREEVIEW, 1},
        {WC_TABCONTROLW, 0, KIND_TAB, 1},
        {PROGRESS_CLASSW, 0, KIND_PROGRESS, 1},
        {TRACKBAR_CLASSW, 0, KIND_TRACKBAR, 0},
        {UPDOWN_CLASSW, 0, KIND_UPDOWN, 0},
        {MONTHCAL_CLASSW, 0, KIND_MONTHCAL, 0},
        {L"SomethingElse", 0, KIND_OTHER, 0},
    };
    for (const Case& c : cases) {
        HWND made = child(c.className, window.handle(), c.style);
        // A class that was not registered gives a null window, and the checks below need both a
        // window and its record.
        ASSERT_NE(made, nullptr) << c.className;
        const TrackWin* record = trackRecordOf(made);
        ASSERT_NE(record, nullptr) << c.className;
        EXPECT_EQ(record->kind, c.kind) << c.className;
        EXPECT_EQ(record->libraryErases, c.libraryErases) << c.className;
        EXPECT_EQ(record->neverDivert, 0) << c.className;
        EXPECT_EQ(record->parent, window.handle()) << c.className;
        // Records are linked as the windows are: parentTrack has to be the very record found for
        // the parent's handle.
        EXPECT_EQ(record->parentTrack, trackRecordOf(window.handle())) << c.className;
        // The record sits in front of the window's own procedure.
        EXPECT_EQ(GetWindowLongPtrW(made, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(trackWinProc)) << c.className;
    }

    // The edit inside a combo box is the combo's own kind, without erasing.
    HWND combo = child(L"ComboBox", window.handle(), CBS_DROPDOWN);
    // A CBS_DROPDOWN combo box creates its edit itself, so this also shows that windows a control
    // makes for itself are tracked.
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    const TrackWin* editRecord = trackRecordOf(edit);
    ASSERT_NE(editRecord, nullptr);
    // The class of this window is plain Edit, so its kind depends on the parent's class too. It
    // differs from a free edit, for which libraryErases is 1.
    EXPECT_EQ(editRecord->kind, KIND_COMBOEDIT);
    EXPECT_EQ(editRecord->libraryErases, 0);
}

// Works on class names alone and creates no windows, so the browser components need not be present
// and the tracking fixture is not used.
TEST(TrackingKindTest, BrowserKindsAreNeverDiverted)
{
    struct Case {
        const wchar_t* className;
        int32_t kind;
        uint8_t neverDivert;
    };
    const Case cases[] = {
        {L"Shell Embedding", KIND_SHELLEMBEDDING, 1},
        {L"Internet Explorer_Server", KIND_IESERVER, 1},
        {L"Shell DocObject View", KIND_SHELLDOCOBJECTVIEW, 1},
        {webViewWindowClass, KIND_WEBBROWSER, 1},
        {containerWindowClass, KIND_CONTAINER, 0},
        {splitterWindowClass, KIND_SPLITTERWINDOW, 0},
        {L"static", KIND_OTHER, 0},  // exact names are case-sensitive
        {L"Tavlin_ScrollbarBox", KIND_SCROLLBARBOX, 0},
        {L"ReBarWindow32", KIND_REBAR, 0},
    };
    for (const Case& c : cases) {
        // The second argument is the parent's class name, left empty here because these kinds do
        // not need it.
        const KindOfClass kind = classifyWindowClass(c.className, L"", 0);
        EXPECT_EQ(kind.kind, c.kind) << c.className;
        EXPECT_EQ(kind.neverDivert, c.neverDivert) << c.className;
    }
    // The same class name under a ComboBox parent gives the combo's edit, the rule the real combo
    // box in the test above goes through.
    EXPECT_EQ(classifyWindowClass(L"Edit", L"ComboBox", 0).kind, KIND_COMBOEDIT);
}

TEST_F(TrackingTest, MessageOnlyWindowsGetNoRecord)
{
    registerPlainClass(L"PlainWindow");
    HWND messageOnly = CreateWindowExW(0, L"PlainWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(messageOnly, nullptr);
    // The child has an ordinary window handle as its parent, not HWND_MESSAGE, so looking only for
    // that constant would miss it.
    HWND below = CreateWindowExW(0, L"PlainWindow", L"", WS_CHILD, 0, 0, 0, 0, messageOnly, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(trackRecordOf(messageOnly), nullptr);
    EXPECT_EQ(trackRecordOf(below), nullptr);
    // Having no record also means not being subclassed: the class's own procedure is still in
    // place.
    EXPECT_EQ(GetWindowLongPtrW(messageOnly, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(plainProcedure));
    // An ordinary top-level window of the same class is tracked.
    HWND top = CreateWindowExW(0, L"PlainWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    // The class is the same, so being message-only is what kept the other two out.
    EXPECT_NE(trackRecordOf(top), nullptr);
    // The child goes first, since destroying its parent would destroy it too and leave this handle
    // invalid.
    DestroyWindow(below);
    DestroyWindow(messageOnly);
    DestroyWindow(top);
}

TEST_F(TrackingTest, ToolbarsLoseTheirDivider)
{
    // Registers the toolbar class.
    InitCommonControls();
    test::TestWindow window;
    HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 30, window.handle(),
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(toolbar, nullptr);
    // The style passed above has no CCS_NODIVIDER, so the bit must have been added while the
    // window was being created.
    EXPECT_TRUE(GetWindowLongW(toolbar, GWL_STYLE) & CCS_NODIVIDER);
    EXPECT_EQ(trackRecordOf(toolbar)->kind, KIND_TOOLBAR);
}

namespace {

// A timer callback gets no pointer of the caller's, so what it sees is handed back through these
// two variables.
HWND seenMenuWindow;
LONG_PTR seenProcedure;

// Runs inside the menu's own message loop, the only time the popup window exists. The menu is
// closed even when no window was noted, because TrackPopupMenuEx would otherwise not return and
// the test would hang.
void CALLBACK lookAtTheMenuAndClose(HWND, UINT, UINT_PTR, DWORD)
{
    seenMenuWindow = popupMenuWindow;
    if (seenMenuWindow)
        seenProcedure = GetWindowLongPtrW(seenMenuWindow, GWLP_WNDPROC);
    EndMenu();
}

HWND otherThreadWindow;

// Looks for the record on the thread that made the window and before destroying it, as a record
// goes with its window. The answer, 1 or 0, becomes the thread's exit code.
DWORD WINAPI makeWindowOnOtherThread(void*)
{
    otherThreadWindow = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const DWORD tracked = trackRecordOf(otherThreadWindow) ? 1 : 0;
    DestroyWindow(otherThreadWindow);
    return tracked;
}

}  // namespace

TEST_F(TrackingTest, PopupMenusOfAShownMenuGetTheMenuProcedure)
{
    test::TestWindow window;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"One");
    // Set before the menu opens and cleared before it is destroyed, so the global does not keep a
    // dead handle for later tests.
    shownMenuHandle = menu;
    seenMenuWindow = nullptr;
    seenProcedure = 0;
    // The menu loop runs the timer; it looks at the menu window and closes it.
    SetTimer(window.handle(), 1, 100, lookAtTheMenuAndClose);
    SetForegroundWindow(window.handle());
    // Does not return until the timer callback has closed the menu. TPM_RETURNCMD makes the choice
    // the return value instead of a WM_COMMAND; nothing is chosen here.
    TrackPopupMenuEx(menu, TPM_RETURNCMD, 50, 50, window.handle(), nullptr);
    // The timer repeats every 100 milliseconds and would go on firing after the menu has closed.
    KillTimer(window.handle(), 1);
    shownMenuHandle = nullptr;
    DestroyMenu(menu);
    // Still null if the callback never ran or found no popup window, in which case the procedure
    // it saved means nothing.
    ASSERT_NE(seenMenuWindow, nullptr);
    EXPECT_EQ(seenProcedure, reinterpret_cast<LONG_PTR>(menuWindowProc));
    // The procedure it replaced is the tracking subclass.
    EXPECT_EQ(popupMenuSavedProc, trackWinProc);
}

TEST_F(TrackingTest, DestroyingAWindowFreesItsRecordAndEveryObjectInIt)
{
    test::TestWindow window;
    // The parent window is tracked as well, so the counts are compared with this number and not
    // with zero.
    const size_t recordsBefore = liveTrackRecords.size();
    HWND edit = child(L"Edit", window.handle());
    TrackWin* record = trackRecordOf(edit);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(liveTrackRecords.size(), recordsBefore + 1);

    // Taken after the edit exists and before anything is put into its record, so the final
    // comparison covers the objects made below.
    const size_t objectsBefore = test::liveGdiObjects();
    // What diverted painting and the compositor leave in a record.
    HDC screen = GetDC(nullptr);
    record->staticBrush = CreateSolidBrush(RGB(1, 2, 3));
    record->clientDC = CreateCompatibleDC(screen);
    record->clientBuffer = CreateCompatibleBitmap(screen, 8, 8);
    // The bitmap the context came with is kept because a bitmap cannot be deleted while selected
    // into a context; putting the old one back frees the buffer for deletion.
    record->clientDCInitialBitmap = SelectObject(record->clientDC, record->clientBuffer);
    record->windowDC = CreateCompatibleDC(screen);
    record->windowBuffer = CreateCompatibleBitmap(screen, 8, 8);
    record->windowDCInitialBitmap = SelectObject(record->windowDC, record->windowBuffer);
    record->clientClip = CreateRectRgn(0, 0, 4, 4);
    record->windowClip = CreateRectRgn(0, 0, 4, 4);
    record->nullDC = CreateCompatibleDC(nullptr);
    record->nullRegion = CreateRectRgn(0, 0, 0, 0);
    ReleaseDC(nullptr, screen);
    // The handles are copied because the record is gone after DestroyWindow and must not be read.
    // The two initial bitmaps are left out: they came with their contexts and were not created
    // here.
    const HGDIOBJ made[] = {record->staticBrush, record->clientDC, record->clientBuffer, record->windowDC,
                            record->windowBuffer, record->clientClip, record->windowClip, record->nullDC,
                            record->nullRegion};
    EXPECT_GT(test::liveGdiObjects(), objectsBefore);

    DestroyWindow(edit);
    EXPECT_EQ(liveTrackRecords.size(), recordsBefore);
    // GetObjectType gives 0 for a handle that no longer names an object, so a leak shows up handle
    // by handle before the total is checked.
    for (HGDIOBJ object : made)
        EXPECT_EQ(GetObjectType(object), 0u);
    EXPECT_EQ(test::liveGdiObjects(), objectsBefore);
}

TEST_F(TrackingTest, WindowsOfOtherThreadsAreNotTracked)
{
    HANDLE thread = CreateThread(nullptr, 0, makeWindowOnOtherThread, nullptr, 0, nullptr);
    // The exit code is the answer only once the thread has ended.
    WaitForSingleObject(thread, INFINITE);
    // Starts at 2, which the thread never returns, so a failed call to GetExitCodeThread cannot
    // pass for "not tracked".
    DWORD tracked = 2;
    GetExitCodeThread(thread, &tracked);
    CloseHandle(thread);
    EXPECT_EQ(tracked, 0u);
}

// The child list a record keeps follows the system's through every change
// of the children: creation, every way of re-ordering them, showing and
// hiding, re-parenting away and back, and destruction.
TEST_F(TrackingTest, AKeptChildListFollowsTheSystemsOrder)
{
    test::TestWindow window;
    test::TestWindow elsewhere;
    TrackWin* parent = trackRecordOf(window.handle());
    ASSERT_NE(parent, nullptr);
    // Walks from the topmost child down, which is the order the kept list has to have.
    const auto systemOrder = [&] {
        std::vector<HWND> order;
        for (HWND at = GetWindow(window.handle(), GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT))
            order.push_back(at);
        return order;
    };
    std::vector<HWND> children;
    // Compared after each creation, so a list already read once has to take in the next child.
    for (const wchar_t* className : {L"Static", L"Button", L"Edit", L"ListBox"}) {
        children.push_back(child(className, window.handle()));
        EXPECT_EQ(childWindowsInOrder(parent), systemOrder()) << "after creating " << children.size();
    }
    using Change = std::pair<const char*, std::function<void()>>;
    // The steps build on each other and must stay in this order: a child is moved away before it
    // is moved back, and children[2] is destroyed after its last use. Indexes follow the order of
    // creation, not the current stacking.
    const Change changes[] = {
        {"to the top", [&] { SetWindowPos(children[3], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        {"to the bottom", [&] { SetWindowPos(children[0], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        {"after a sibling",
         [&] { SetWindowPos(children[1], children[2], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }},
        {"brought to the top", [&] { BringWindowToTop(children[2]); }},
        {"deferred", [&] {
             HDWP batch = BeginDeferWindowPos(1);
             batch = DeferWindowPos(batch, children[0], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
             // Nothing is re-ordered until this call, which applies the whole batch.
             EndDeferWindowPos(batch);
         }},
        {"hidden and shown", [&] {
             ShowWindow(children[1], SW_HIDE);
             ShowWindow(children[1], SW_SHOW);
         }},
        {"moved elsewhere", [&] { SetParent(children[3], elsewhere.handle()); }},
        {"moved back", [&] { SetParent(children[3], window.handle()); }},
        {"destroyed", [&] { DestroyWindow(children[2]); }},
        {"another created", [&] { child(L"Static", window.handle()); }},
    };
    for (const auto& [what, change] : changes) {
        // Reading the list first makes sure there is a kept one to go stale. Without this, the
        // read after the change could build it afresh and hide a missed update.
        childWindowsInOrder(parent);
        change();
        EXPECT_EQ(childWindowsInOrder(parent), systemOrder()) << what;
    }
    // The other parent had a child for one step only, and its list must not still hold it.
    EXPECT_EQ(childWindowsInOrder(trackRecordOf(elsewhere.handle())).size(), 0u);
}
