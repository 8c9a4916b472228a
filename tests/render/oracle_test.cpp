// The reference oracle: standard controls on a panel page look on screen as
// their twins do outside any panel, with the same size, state and background.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <tuple>
#include <vector>

#include "panel_fixture.h"

using namespace tavlin;

namespace {

// The system colour behind both sets: the host's class brush (which a page
// with no background shows), the static colour it answers and the parent
// background themed controls print. Push buttons get the default button
// colour, as on a page.
int backdrop = COLOR_WINDOW;

// Answers the two ways a control asks for its parent's background, a colour message and a print
// request, with the same system colour. If they differed, plain twins would differ from each other
// before any panel was involved.
LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
        // As a page answers: the text shows the brush, not a box of its own.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // The brush belongs to the system and must not be deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(backdrop));
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(backdrop));
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The class starts with the window colour; a class brush given as a system colour is the index
// plus one, so that index 0 is not taken for no brush.
const wchar_t* hostClass()
{
    return test::registerWindowClass(L"TavlinOracleHost", hostProcedure, LoadCursorW(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

// One row describes both windows of a pair, so the hosted control and its twin cannot drift apart
// in style, text, size or contents.
struct Control {
    const char* name;
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    RECT place;  // left, top, width, height
    void (*prepare)(HWND);
    // A page shows through a tab's body, which outside a panel erases in
    // the face colour: it matches only on a backdrop of that colour.
    bool onFaceOnly = false;
    // Stands last with a default, like onFaceOnly, so most rows can leave both out.
    DWORD extendedStyle = 0;
};

void checked(HWND w) { SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0); }
// 40 in the control's default range of 0 to 100, which leaves both filled and empty track to
// compare.
void progressed(HWND w) { SendMessageW(w, PBM_SETPOS, 40, 0); }
void filledList(HWND w)
{
    SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"One"));
    SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Two"));
}
// Selecting the entry makes the closed box show its text.
void filledCombo(HWND w)
{
    SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Alpha"));
    SendMessageW(w, CB_SETCURSEL, 0, 0);
}
// A report view of one column holding the rows.
void fillListView(HWND w, int columnWidth, const wchar_t* heading, const std::vector<std::wstring>& rows)
{
    // The column comes first: a report view shows its items' text in columns.
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = columnWidth;
    column.pszText = const_cast<wchar_t*>(heading);
    SendMessageW(w, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        // The structure serves reading as well as writing and so wants a mutable pointer;
        // inserting just reads the text, which the control copies.
        item.pszText = const_cast<wchar_t*>(rows[i].c_str());
        SendMessageW(w, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}
void filledListView(HWND w) { fillListView(w, 120, L"Name", {L"First", L"Second"}); }
void filledTree(HWND w)
{
    TVINSERTSTRUCTW insert{};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(L"Root");
    // The handle is kept because the leaf needs it as its parent. The zeroed hParent of this first
    // insert places the item at the root.
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageW(w, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    insert.hParent = root;
    insert.item.pszText = const_cast<wchar_t*>(L"Leaf");
    SendMessageW(w, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    // Done after the leaf is in, since an item without children has nothing to expand.
    SendMessageW(w, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
}
void filledTabs(HWND w)
{
    const wchar_t* names[] = {L"One", L"Two"};
    for (int i = 0; i < 2; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(names[i]);
        // The index is passed in wParam, so the tabs keep the order of the names.
        SendMessageW(w, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}
void filledHeader(HWND w)
{
    const wchar_t* names[] = {L"Left", L"Right"};
    for (int i = 0; i < 2; ++i) {
        HDITEMW item{};
        // The mask names the fields that count; without HDI_FORMAT the alignment and string flag
        // set below would be ignored.
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.cxy = 90;
        item.fmt = HDF_LEFT | HDF_STRING;
        item.pszText = const_cast<wchar_t*>(names[i]);
        SendMessageW(w, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}
void placedTrackbar(HWND w)
{
    // The range is set without a redraw and the position with one, so the bar is drawn once with
    // both. The thumb stands at 3 of 10, off either end.
    SendMessageW(w, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    SendMessageW(w, TBM_SETPOS, TRUE, 3);
}
void chosenDate(HWND w)
{
    // A fixed day keeps the month and selection the same whenever the test runs.
    SYSTEMTIME day{};
    day.wYear = 2024;
    day.wMonth = 5;
    day.wDay = 14;
    SendMessageW(w, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
}
void filledToolbar(HWND w)
{
    // The control needs the size of TBBUTTON before buttons are added, to know which layout it is
    // being given.
    SendMessageW(w, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(w, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    // The string list must end in two nulls: the literal writes one after Save and the compiler
    // adds the other. The result is the index of the first string, so button i uses first + i.
    const auto first = SendMessageW(w, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(L"Open\0Save\0"));
    TBBUTTON buttons[2]{};
    for (int i = 0; i < 2; ++i) {
        // The buttons carry text alone, in keeping with the bitmap size of zero set above.
        buttons[i].iBitmap = I_IMAGENONE;
        buttons[i].idCommand = 100 + i;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
        buttons[i].iString = first + i;
    }
    SendMessageW(w, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
}

// Places are in the page's client coordinates; twins sit at the same places
// in the host, shifted right.
const Control controls[] = {
    {"push button", L"Button", L"Push", BS_PUSHBUTTON, {20, 20, 90, 26}, nullptr},
    {"check box", L"Button", L"Check", BS_AUTOCHECKBOX, {20, 60, 100, 20}, checked},
    {"radio button", L"Button", L"Radio", BS_AUTORADIOBUTTON, {20, 90, 100, 20}, checked},
    {"edit", L"Edit", L"Text", WS_BORDER | ES_AUTOHSCROLL, {20, 120, 120, 24}, nullptr},
    {"static", L"Static", L"Label", SS_LEFT, {20, 154, 100, 20}, nullptr},
    {"progress bar", PROGRESS_CLASSW, L"", 0, {20, 184, 180, 18}, progressed},
    {"list box", L"ListBox", L"", WS_BORDER | LBS_NOTIFY, {20, 212, 100, 50}, filledList},
    {"sunken list box", L"ListBox", L"", LBS_NOTIFY, {130, 212, 80, 50}, filledList, false,
     WS_EX_CLIENTEDGE},
    {"static with an edge", L"Static", L"Edge", SS_LEFT, {130, 154, 70, 20}, nullptr, false, WS_EX_STATICEDGE},
    {"combo box", L"ComboBox", L"", CBS_DROPDOWNLIST, {20, 272, 120, 200}, filledCombo},
    {"group box", L"Button", L"Group", BS_GROUPBOX, {20, 306, 150, 60}, nullptr},
    {"tab", WC_TABCONTROLW, L"", 0, {20, 376, 180, 70}, filledTabs, true},
    {"toolbar", TOOLBARCLASSNAMEW, L"",
     CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | TBSTYLE_FLAT | TBSTYLE_LIST, {20, 456, 180, 28},
     filledToolbar},
    {"list view", WC_LISTVIEWW, L"", WS_BORDER | LVS_REPORT, {220, 20, 190, 80}, filledListView},
    {"tree view", WC_TREEVIEWW, L"", WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT,
     {220, 110, 190, 70}, filledTree},
    {"header", WC_HEADERW, L"", HDS_HORZ, {220, 190, 190, 24}, filledHeader},
    {"up-down", UPDOWN_CLASSW, L"", 0, {220, 224, 20, 30}, nullptr},
    {"trackbar", TRACKBAR_CLASSW, L"", TBS_HORZ, {250, 224, 160, 30}, placedTrackbar},
    {"month calendar", MONTHCAL_CLASSW, L"", MCS_NOTODAY, {220, 264, 200, 170}, chosenDate},
};

// 30 rows do not fit a view 150 pixels high, so the list gets a vertical scroll bar.
void manyRows(HWND w)
{
    std::vector<std::wstring> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(L"Row " + std::to_wstring(i));
    fillListView(w, 100, L"Column", rows);
}
void manyItems(HWND w)
{
    for (int i = 0; i < 20; ++i) {
        // Lives until the insert below has returned, by which time the tree has its own copy.
        const std::wstring text = L"Item " + std::to_wstring(i);
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(w, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
}
// As with the rows and items above, more lines than the box can show, so its bar has something to
// scroll.
void manyLines(HWND w)
{
    for (int i = 0; i < 30; ++i)
        SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"A line"));
}

// Windows with scroll bars and a toolbar filled once shown, built on a
// hidden window that is then shown, as a program builds its window: their
// first frame is compared.
const Control firstShown[] = {
    {"list view with rows", WC_LISTVIEWW, L"", WS_BORDER | LVS_REPORT, {20, 20, 200, 150}, manyRows},
    {"tree view with items", WC_TREEVIEWW, L"", WS_BORDER | TVS_HASLINES | TVS_LINESATROOT, {20, 180, 200, 150},
     manyItems},
    {"list box with a bar", L"ListBox", L"", WS_BORDER | WS_VSCROLL, {230, 20, 150, 150}, manyLines},
    {"editor with both bars", L"Edit", L"An editor", WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE,
     {230, 180, 180, 150}, nullptr},
    {"toolbar", TOOLBARCLASSNAMEW, L"",
     CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | TBSTYLE_FLAT | TBSTYLE_LIST, {20, 340, 180, 28},
     nullptr},
};
// Positions in firstShown, and so in the pairs built from it in the same order. They have to be
// changed along with the table.
constexpr size_t firstShownEditor = 3, firstShownToolbar = 4;

// Builds one side of a pair; dx and dy are zero on the page and the twin's shift in the host. The
// rectangle's right and bottom are passed on directly as width and height, and a failed creation
// is returned as null for the caller to check.
HWND create(const Control& c, HWND parent, int dx, int dy)
{
    HWND w = CreateWindowExW(c.extendedStyle, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.place.left + dx,
                             c.place.top + dy, c.place.right, c.place.bottom, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // Filling comes after creation, when the control already has its final size and parent.
    if (w && c.prepare)
        c.prepare(w);
    return w;
}

}  // namespace

// The parameter is a system colour index, the backdrop shared by both sets.
class OracleTest : public testing::TestWithParam<int> {};

// Puts each control on a panel page and again beside the panel, takes one picture of the screen
// and compares each pair pixel by pixel. Since both come from the same picture, the theme, fonts
// and colours are the same for the two.
TEST_P(OracleTest, ControlsOnAPageLookAsTheirTwinsOutsideAnyPanel)
{
    // Set before the host exists, because its window procedure reads it for each background it is
    // asked for.
    backdrop = GetParam();
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_UPDOWN_CLASS | ICC_DATE_CLASSES};
    InitCommonControlsEx(&classes);
    StartTavlin();
    {
        const int hostWidth = 900, hostHeight = 520;
        // Topmost, since the pixels are read from the screen and a window lying over the host
        // would be compared instead.
        HWND host = CreateWindowExW(WS_EX_TOPMOST, hostClass(), L"Oracle", WS_POPUP | WS_VISIBLE, 40, 40, hostWidth,
                                    hostHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        // Replaces the registered window colour, so the area around the twins follows the backdrop
        // of this run.
        SetClassLongPtrW(host, GCLP_HBRBACKGROUND, static_cast<LONG_PTR>(backdrop + 1));
        // No child holds the focus: neither set shows a caret or a focus cue.
        SetFocus(host);
        auto panel = test::makePanel(host, 10, 10, 440, 500);
        const INT_PTR reference = reinterpret_cast<INT_PTR>(panel.panel);
        SetPanelExPageBackground(reference, 0, -1, nullptr, 0, 0, 0, 0, 0, 1);
        // A twin stands 440 pixels to the right of its hosted control at the same height. The push
        // button at (20, 20) on the page is at (30, 30) in the host, and its twin at (470, 30).
        const int twinX = 450, twinY = 10;  // the page's top-left in the host is (10, 10)
        std::vector<std::pair<HWND, HWND>> pairs;
        std::vector<const Control*> compared;
        for (const Control& c : controls) {
            // Skips the control in both sets at once. The list of compared rows grows together
            // with the pairs, so an index names the same control in both.
            if (c.onFaceOnly && backdrop != COLOR_BTNFACE)
                continue;
            compared.push_back(&c);
            pairs.push_back({create(c, panel.page, 0, 0), create(c, host, twinX, twinY)});
        }
        // The first refresh composes the page, pumping lets queued paints and the controls' own
        // timers run, and the second takes up what they changed.
        RefreshPanelEx(reference, nullptr, 0);
        test::pumpMessages(200);
        RefreshPanelEx(reference, nullptr, 0);

        RECT hostRect{};
        GetWindowRect(host, &hostRect);
        const auto pixels = test::readScreen(hostRect);
        // The index arithmetic below relies on exactly 900 pixels a row and 520 rows.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(hostWidth * hostHeight));
        // Saved before the comparison, so a failing run leaves a picture to look at. The name
        // depends on the backdrop, or the second run would overwrite the first.
        EXPECT_TRUE(test::savePng(test::artifactPath(backdrop == COLOR_BTNFACE ? L"oracle-face" : L"oracle"), pixels, hostWidth, hostHeight));

        for (size_t i = 0; i < pairs.size(); ++i) {
            SCOPED_TRACE(compared[i]->name);
            ASSERT_NE(pairs[i].first, nullptr);
            ASSERT_NE(pairs[i].second, nullptr);
            RECT hosted{}, twin{};
            GetWindowRect(pairs[i].first, &hosted);
            GetWindowRect(pairs[i].second, &twin);
            // The loops take their bounds from the hosted window, so the twin must be as wide for
            // columns to correspond.
            ASSERT_EQ(hosted.right - hosted.left, twin.right - twin.left);
            int differing = 0;
            POINT first{-1, -1};
            COLORREF onPage = 0, outside = 0;
            for (int y = 0; y < hosted.bottom - hosted.top; ++y)
                for (int x = 0; x < hosted.right - hosted.left; ++x) {
                    // Turns a point inside a control into an index of the host's picture. For the
                    // push button's top-left this is 30 * 900 + 30 = 27030 on the page and 30 *
                    // 900 + 470 = 27470 for the twin.
                    const auto at = [&](const RECT& r) {
                        return pixels[static_cast<size_t>((r.top - hostRect.top + y) * hostWidth + r.left -
                                                          hostRect.left + x)];
                    };
                    // The counter rises at each mismatch, but the negated old value is true just
                    // once, so the place and the two colours of the first one are kept for the
                    // message.
                    if (at(hosted) != at(twin) && !differing++) {
                        first = {x, y};
                        onPage = at(hosted);
                        outside = at(twin);
                    }
                }
            EXPECT_EQ(differing, 0) << "first at " << first.x << "," << first.y << std::hex << ": 0x" << onPage
                                    << " on the page, 0x" << outside << " outside";
        }
        // Takes the panel and both sets of controls with it, before Tavlin_End shuts the library
        // down.
        DestroyWindow(host);
    }
    Tavlin_End();
}

INSTANTIATE_TEST_SUITE_P(Backdrops, OracleTest, testing::Values(COLOR_WINDOW, COLOR_BTNFACE),
                         [](const testing::TestParamInfo<int>& info) {
                             // Gives the two runs readable names in place of 0 and 1.
                             return info.param == COLOR_BTNFACE ? std::string("Face") : std::string("Window");
                         });

// The first frames of a page shown for the first time, then grown to show
// its windows whole, hold what they paint: rows, items, lines and buttons as
// their twins show them outside any panel (client areas: the library draws
// hosted bars in its own look, an editor's disabled ones too), and the same
// frame, bars included, as a later full redraw gives.
TEST(OracleFirstFrameTest, WindowsShownWithTheirPageForTheFirstTimeLookAsTheirTwins)
{
    // The variable is global and a run of the other test may have left it at the face colour.
    backdrop = COLOR_WINDOW;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    StartTavlin();
    {
        const int hostWidth = 900, hostHeight = 400;
        // Created hidden, unlike the host of the other test, so the controls are built and filled
        // before anything has been painted.
        HWND host = CreateWindowExW(WS_EX_TOPMOST, hostClass(), L"Oracle", WS_POPUP, 40, 40, hostWidth, hostHeight,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        // Small at first, as a program's panel before its window's WM_SIZE
        // places it: most of each window lies outside it.
        auto panel = test::makePanel(host, 10, 10, 60, 60);
        // The host is still hidden, so this just marks the panel visible; it appears together with
        // the host.
        ShowWindow(panel.panel, SW_SHOW);
        const INT_PTR reference = reinterpret_cast<INT_PTR>(panel.panel);
        SetPanelExPageBackground(reference, 0, -1, nullptr, 0, 0, 0, 0, 0, 1);
        const int twinX = 450, twinY = 10;
        std::vector<std::pair<HWND, HWND>> pairs;
        for (const Control& c : firstShown)
            pairs.push_back({create(c, panel.page, 0, 0), create(c, host, twinX, twinY)});
        // Taken before the host is shown, so that the waits below count renders caused by showing
        // and growing, not by the setup.
        const uint32_t renders = panel.renders();
        ShowWindow(host, SW_SHOWNOACTIVATE);
        UpdateWindow(host);
        ASSERT_TRUE(test::waitUntil([&] { return panel.renders() > renders; }, 5000));
        // Grown without a repaint of its own; its size message refreshes it.
        MoveWindow(panel.panel, 10, 10, 440, 380, FALSE);
        // Asks for at least two renders since the count was taken, so one for the small panel does
        // not suffice.
        ASSERT_TRUE(test::waitUntil([&] { return panel.renders() > renders + 1; }, 5000));
        // Buttons come last, as a program adds them to its shown toolbar
        // (which measures them through a device context of its own first).
        filledToolbar(pairs[firstShownToolbar].first);
        // The twin is filled at the same stage as the hosted toolbar, so the pair goes through the
        // same steps.
        filledToolbar(pairs[firstShownToolbar].second);

        RECT hostRect{};
        GetWindowRect(host, &hostRect);
        // Counts the pixels in which two windows differ, either in their client areas or with
        // frames and bars. Client rectangles start at (0, 0) and are mapped to the screen first,
        // since the picture is addressed by screen position.
        const auto differing = [&](const std::vector<uint32_t>& pixels, HWND first, HWND second, bool client) {
            RECT a{}, b{};
            if (client) {
                GetClientRect(first, &a);
                GetClientRect(second, &b);
                MapWindowPoints(first, nullptr, reinterpret_cast<POINT*>(&a), 2);
                MapWindowPoints(second, nullptr, reinterpret_cast<POINT*>(&b), 2);
            } else {
                GetWindowRect(first, &a);
                GetWindowRect(second, &b);
            }
            int count = 0;
            for (int y = 0; y < a.bottom - a.top; ++y)
                for (int x = 0; x < a.right - a.left; ++x) {
                    const auto at = [&](const RECT& r) {
                        return pixels[static_cast<size_t>((r.top - hostRect.top + y) * hostWidth + r.left -
                                                          hostRect.left + x)];
                    };
                    count += at(a) != at(b);
                }
            return count;
        };
        // The condition for reading the screen again: one differing pair is enough to try once
        // more, for up to two seconds.
        const auto allMatch = [&](const std::vector<uint32_t>& pixels) {
            for (const auto& [hosted, twin] : pairs)
                if (differing(pixels, hosted, twin, true))
                    return false;
            return true;
        };
        const auto first = test::readScreenUntil(hostRect, allMatch, 2000);
        EXPECT_TRUE(test::savePng(test::artifactPath(L"oracle-first-frame"), first, hostWidth, hostHeight));
        // Compares the final picture once more pair by pair, so a failure names the control and
        // the number of pixels, which allMatch does not report.
        for (size_t i = 0; i < pairs.size(); ++i)
            EXPECT_EQ(differing(first, pairs[i].first, pairs[i].second, true), 0) << firstShown[i].name;
        // The editor has nothing to scroll: the library shows both its bars
        // disabled, each arrow as the system draws an inactive one.
        const HWND editor = pairs[firstShownEditor].first;
        // Each bar is listed with the shapes of its two arrows, the one at the top or left first,
        // in the same order as the boxes computed from its rectangle.
        for (const auto& [bar, up, down] : {std::tuple{OBJID_VSCROLL, DFCS_SCROLLUP, DFCS_SCROLLDOWN},
                                            std::tuple{OBJID_HSCROLL, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT}}) {
            SCROLLBARINFO info{};
            info.cbSize = sizeof info;
            ASSERT_TRUE(GetScrollBarInfo(editor, bar, &info));
            const RECT& r = info.rcScrollBar;
            const bool vertical = bar == OBJID_VSCROLL;
            const int arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CYHSCROLL);
            // Cuts a square-ended box off each end of the bar, in screen coordinates. A vertical
            // bar from y 100 to 230 with arrows of 17 gives 100 to 117 and 213 to 230.
            const RECT arrows[] = {
                vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom},
                vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom}
                         : RECT{r.right - arrow, r.top, r.right, r.bottom}};
            for (int k = 0; k < 2; ++k) {
                const RECT& box = arrows[k];
                const int w = box.right - box.left, h = box.bottom - box.top;
                void* bits = nullptr;
                // The expected arrow is drawn off screen at the size of the real one, so the
                // system's own drawing serves as the reference under the current colours.
                HBITMAP bitmap = test::makeDibSection(w, h, 32, &bits);
                HDC dc = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(dc, bitmap);
                RECT local{0, 0, w, h};
                DrawFrameControl(dc, &local, DFC_SCROLL, (k ? down : up) | DFCS_INACTIVE);
                const auto expected = test::readPixels(dc, local);
                // The old bitmap goes back first, because a bitmap still selected into a device
                // context cannot be deleted. The pixels were copied out before this.
                SelectObject(dc, old);
                DeleteDC(dc);
                DeleteObject(bitmap);
                int wrong = 0;
                // The screen picture has rows of hostWidth pixels and the drawn arrow rows of w,
                // so the same point needs a different index in each.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        wrong += first[static_cast<size_t>((box.top - hostRect.top + y) * hostWidth + box.left -
                                                           hostRect.left + x)] != expected[static_cast<size_t>(y * w + x)];
                EXPECT_EQ(wrong, 0) << (vertical ? "vertical" : "horizontal") << " bar, arrow " << k;
            }
        }

        // Every window painted afresh shows the same frame.
        RedrawWindow(panel.page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        RefreshPanelEx(reference, nullptr, 0);
        const auto again = test::readScreen(hostRect);
        for (size_t i = 0; i < pairs.size(); ++i) {
            RECT r{};
            // Compares the hosted window with itself in the earlier picture, not with its twin, so
            // scroll bars and borders can be included although their look differs outside a panel.
            GetWindowRect(pairs[i].first, &r);
            int changed = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const size_t at = static_cast<size_t>((y - hostRect.top) * hostWidth + x - hostRect.left);
                    changed += first[at] != again[at];
                }
            EXPECT_EQ(changed, 0) << firstShown[i].name << " changed after a full redraw";
        }
        DestroyWindow(host);
    }
    Tavlin_End();
}
