// Rebars: band ids and references, freeing, backgrounds and band borders,
// height announcements, placement on the host's resize, and layout files.
#include "toolbar_fixture.h"

#include "core/zip_pack.h"
#include "render/render_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// The helpers share the library's current rebar. rebarOn makes its new rebar current, and addBand
// names no rebar, so its band goes to the one created last. A test with two rebars therefore fills
// the first before it creates the second.
class RebarTest : public ToolBarTest {
protected:
    // A rebar on the host, made current; its window.
    HWND rebarOn(HWND host, HBITMAP background = nullptr, int flags = 0)
    {
        // With -1 the library picks the rebar's number. RebarID and FreeRebar take that number,
        // while the band functions take the window handle cast to INT_PTR, which is why the tests
        // keep a separate reference.
        const INT_PTR number = CreateRebar(-1, host, background, flags, 0);
        EXPECT_GT(number, 0);
        return RebarID(static_cast<int>(number));
    }
    // A static child of the host as a band of the current rebar: its id.
    int addBand(HWND host, int height = 24, int width = 100, HBITMAP background = nullptr, int style = 0)
    {
        HWND child = makeChild(host, L"STATIC", 0, width, height);
        // The first band's id is 0, and 0 also comes back when there is no current rebar, so the
        // value alone does not prove that a band was added.
        return AddRebarGadget(child, L"", width, 10, height, background, style);
    }
};

// Only the fields named in the mask are filled; the others stay zero. The message's result is not
// checked, so an index without a band also gives zeros.
REBARBANDINFOW bandInfo(HWND rebar, int index, UINT mask)
{
    REBARBANDINFOW info{};
    // The control needs the size set before the message. The V6 size leaves out the chevron fields
    // that later headers append, so control versions that do not know them accept the structure
    // too.
    info.cbSize = REBARBANDINFOW_V6_SIZE;
    info.fMask = mask;
    SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    return info;
}

// Walks the bands by position, so the result shows both which ids are alive and the order in which
// the bands stand.
std::vector<int> bandIds(HWND rebar)
{
    std::vector<int> ids;
    for (int i = 0; i < static_cast<int>(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0)); ++i)
        ids.push_back(RebarBandID(reinterpret_cast<INT_PTR>(rebar), i));
    return ids;
}

// The heights announced to a window, in order.
std::vector<int> announcedTo(HWND window, HWND rebar)
{
    // The message carries the height in wParam and the rebar's handle in lParam, which lets the
    // log of one host be split by rebar. The log grows until a test clears it.
    std::vector<int> heights;
    for (const SeenMessage& seen : seenMessages())
        if (seen.window == window && seen.message == WM_REBARHEIGHTCHANGED && reinterpret_cast<HWND>(seen.lParam) == rebar)
            heights.push_back(static_cast<int>(seen.wParam));
    return heights;
}

// Changes the height in the control itself, past the library's functions, so a test can then see
// how the library reacts to a bar height it did not set.
void setBandHeight(HWND rebar, int index, int height)
{
    // Reading the child sizes first keeps the minimum width, because RBBIM_CHILDSIZE writes width
    // and height together.
    REBARBANDINFOW info = bandInfo(rebar, index, RBBIM_CHILDSIZE);
    info.fMask = RBBIM_CHILDSIZE;
    info.cyMinChild = info.cyChild = static_cast<UINT>(height);
    SendMessageW(rebar, RB_SETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

std::string readFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    readWholeFile(path, bytes, 1 << 20);
    // The bytes are taken over untranslated, so CR LF pairs survive for the comparison with the
    // expected text.
    return std::string(bytes.begin(), bytes.end());
}

void writeFile(const std::wstring& path, const std::string& text)
{
    // A failed ASSERT leaves only this helper. The test records the failure but goes on running.
    ASSERT_TRUE(writeWholeFile(path, text.data(), text.size()));
}

std::wstring tempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // GetTempPathW ends its result with a backslash, so the name is appended directly. An empty
    // name gives the bare folder, which one test uses as a path without a file part.
    return std::wstring(folder) + name;
}

TEST_F(RebarTest, BandIdsNeverRepeatALiveBandAndReferencesResolve)
{
    TestWindow host(500, 300);
    HWND rebar = rebarOn(host.handle());
    const auto reference = reinterpret_cast<INT_PTR>(rebar);
    EXPECT_EQ(addBand(host.handle()), 0);
    EXPECT_EQ(addBand(host.handle()), 1);
    EXPECT_EQ(addBand(host.handle()), 2);
    // Until here ids and positions agree. After this, ids 1 and 2 stand at positions 0 and 1, so
    // an id taken from the count of two bands would repeat the living 2; the next band must get 3.
    EXPECT_EQ(DeleteRebarBand(reference, 0), 1) << "by id";
    EXPECT_EQ(addBand(host.handle()), 3) << "2 is still a live band's";
    EXPECT_EQ(bandIds(rebar), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(DeleteRebarBand(reference, 7), 0);

    HWND child = makeChild(host.handle(), L"STATIC", 0, 50, 20);
    // The second argument is tried as a band id first and as a position only if no band has that
    // id. In {1, 2, 3} the value 3 finds the last band and inserts before it, at position 2; taken
    // as a position it would have appended.
    const int byId = InsertRebarGadget(reference, 3, child, L"", 50, 10, 20, nullptr, 0);
    EXPECT_EQ(bandIds(rebar), (std::vector<int>{1, 2, byId, 3})) << "before the band with id 3";
    child = makeChild(host.handle(), L"STATIC", 0, 50, 20);
    const int byIndex = InsertRebarGadget(reference, 0, child, L"", 50, 10, 20, nullptr, 0);
    EXPECT_EQ(bandIds(rebar).front(), byIndex) << "no band has id 0: index 0";
    // A position past the end gives 0, which is also a possible id, whereas an unknown rebar gives
    // -1.
    EXPECT_EQ(RebarBandID(reference, 40), 0);

    // A value that belongs to no rebar must be answered by each function with its own failure
    // result: -1 from RebarBandID and SetRebarUserCallback, a null handle from RebarID, and 0 from
    // the others.
    const INT_PTR unknown = 0x7654321;
    EXPECT_EQ(RebarBandID(unknown, 0), -1);
    EXPECT_EQ(DeleteRebarBand(unknown, 0), 0);
    EXPECT_EQ(ShowRebarBand(unknown, 0, 0), 0);
    EXPECT_EQ(ShowRebarBand(reference, 40, 0), 0);
    EXPECT_EQ(MoveRebarBand(unknown, 0, 1), 0);
    EXPECT_EQ(SetRebarStyle(unknown, 0), 0);
    EXPECT_EQ(SetRebarUserCallback(unknown, DefWindowProcW), -1);
    EXPECT_EQ(SetRebarUserCallback(reference, nullptr), -1);
    EXPECT_EQ(RebarID(0x7654321), nullptr);
    EXPECT_EQ(InsertRebarGadget(unknown, 0, child, L"", 1, 1, 1, nullptr, 0), 0);
    EXPECT_EQ(RebarHeight(reinterpret_cast<INT_PTR>(host.handle())), 0) << "only rebars are asked";
    EXPECT_EQ(RebarHeight(reference), static_cast<int>(SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0)));
    EXPECT_EQ(FreeRebar(unknown), 0);
    EXPECT_EQ(FreeRebar(-1), 1);
    EXPECT_EQ(addBand(host.handle()), 0) << "no current rebar after it went";
}

TEST_F(RebarTest, ShownFlagAndFreeingKeepTheGadgets)
{
    TestWindow host(500, 300);
    HWND rebar = rebarOn(host.handle());
    HWND first = makeChild(host.handle(), L"STATIC", 0, 80, 20);
    HWND second = makeChild(host.handle(), L"STATIC", 0, 80, 20);
    AddRebarGadget(first, L"one", 80, 10, 20, nullptr, 0);
    AddRebarGadget(second, L"two", 80, 10, 20, nullptr, 0);
    // Adding a gadget moves it from the host into the rebar.
    EXPECT_EQ(GetParent(first), rebar);
    EXPECT_EQ(ShowRebarBand(reinterpret_cast<INT_PTR>(rebar), 1, 0), 1);
    // The library keeps its own shown flag beside the control's RBBS_HIDDEN style. The two are
    // separate state and must change together.
    EXPECT_EQ(rebarGadgetList[1]->shown, 0);
    EXPECT_TRUE(bandInfo(rebar, 1, RBBIM_STYLE).fStyle & RBBS_HIDDEN);

    const int number = rebarList.front()->number;
    EXPECT_EQ(FreeRebar(number), 1);
    EXPECT_FALSE(IsWindow(rebar));
    EXPECT_TRUE(rebarGadgetList.empty());
    // Destroying a window destroys its children, so the gadgets survive only if they are handed
    // back to the host before the rebar goes.
    for (HWND gadget : {first, second}) {
        EXPECT_TRUE(IsWindow(gadget));
        EXPECT_EQ(GetParent(gadget), host.handle());
    }
    EXPECT_EQ(CreateRebar(number, host.handle(), nullptr, 0, 0), 0) << "the number stays reserved";
}

TEST_F(RebarTest, GadgetsAreAskedOnlyWhatTheirClassAnswers)
{
    TestWindow host(500, 300);
    HWND rebar = rebarOn(host.handle());
    // Loading the library registers the RichEdit20W class; without it the child window could not
    // be created.
    LoadLibraryW(L"riched20.dll");
    HWND edit = makeChild(host.handle(), L"RichEdit20W", 0, 120, 33);
    ASSERT_TRUE(IsWindow(edit));
    // Height 0 asks the library to find the height itself. Messages from WM_USER up differ by
    // class: TB_GETBUTTONSIZE is WM_USER + 58, which a rich edit takes as EM_GETCHARFORMAT with
    // lParam as a pointer. The class must therefore be known before the gadget is asked; here the
    // window height 33 is used.
    EXPECT_EQ(AddRebarGadget(edit, L"", 120, 10, 0, nullptr, 0), 0);
    EXPECT_EQ(bandInfo(rebar, 0, RBBIM_CHILDSIZE).cyMinChild, 33u) << "the window's own height";
    EXPECT_TRUE(IsWindow(edit));

    HWND toolBar = makeChild(host.handle(), TOOLBARCLASSNAMEW, 0, 120, 30);
    SendMessageW(toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolBar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 26));
    AddRebarGadget(toolBar, L"", 120, 10, 0, nullptr, 0);
    // A toolbar's band takes the button height, not the window's 30. It is read back from the
    // control, which may adjust the 26 asked for.
    EXPECT_EQ(static_cast<int>(bandInfo(rebar, 1, RBBIM_CHILDSIZE).cyMinChild),
              HIWORD(SendMessageW(toolBar, TB_GETBUTTONSIZE, 0, 0)));
    // Without CCS_NORESIZE the toolbar would size itself to its parent and work against the place
    // the band gives it.
    EXPECT_TRUE(SendMessageW(toolBar, TB_GETSTYLE, 0, 0) & CCS_NORESIZE);
}

TEST_F(RebarTest, UserBitmapAndOfficeImagesOnTheBands)
{
    TestWindow host(500, 300);
    HBITMAP user = solidBitmap(16, 0x336699);
    HWND rebar = rebarOn(host.handle(), user, RBS_BANDBORDERS);
    addBand(host.handle());
    addBand(host.handle());
    // The borders were asked for at creation, but a user bitmap switches them off.
    EXPECT_FALSE(GetWindowLongW(rebar, GWL_STYLE) & RBS_BANDBORDERS);
    for (int band : {0, 1}) {
        const REBARBANDINFOW info = bandInfo(rebar, band, RBBIM_STYLE | RBBIM_BACKGROUND);
        EXPECT_EQ(info.hbmBack, user);
        // RBBS_FIXEDBMP keeps the picture still when a band moves, so bands that share one bitmap
        // look like one continuous background.
        EXPECT_TRUE(info.fStyle & RBBS_FIXEDBMP);
    }
    const auto reference = reinterpret_cast<INT_PTR>(rebar);
    // A style's own image takes precedence over the user's bitmap, but the bitmap must be
    // remembered, because style 0 brings it back.
    EXPECT_EQ(SetRebarStyle(reference, UISTYLE_OFFICE2007), 1);
    ASSERT_TRUE(office2007RebarBackground.image.valid());
    EXPECT_EQ(bandInfo(rebar, 0, RBBIM_BACKGROUND).hbmBack, office2007RebarBackground.image.handle());
    EXPECT_EQ(SetRebarStyle(reference, 0), 1);
    EXPECT_EQ(bandInfo(rebar, 1, RBBIM_BACKGROUND).hbmBack, user) << "back to the user's bitmap";
    EXPECT_FALSE(GetWindowLongW(rebar, GWL_STYLE) & RBS_BANDBORDERS) << "borders stay off with a user bitmap";

    // Without a user bitmap the borders go off only while the Office style is on. The library has
    // to remember that they were asked for at creation in order to restore them with style 0.
    HWND plain = rebarOn(host.handle(), nullptr, RBS_BANDBORDERS);
    addBand(host.handle());
    EXPECT_EQ(SetRebarStyle(reinterpret_cast<INT_PTR>(plain), UISTYLE_OFFICE2007), 1);
    EXPECT_FALSE(GetWindowLongW(plain, GWL_STYLE) & RBS_BANDBORDERS);
    EXPECT_EQ(SetRebarStyle(reinterpret_cast<INT_PTR>(plain), 0), 1);
    EXPECT_TRUE(GetWindowLongW(plain, GWL_STYLE) & RBS_BANDBORDERS);
    EXPECT_EQ(bandInfo(plain, 0, RBBIM_BACKGROUND).hbmBack, nullptr);

    // The flags mix the control's styles with the library's own style value. That value must be
    // taken out before the window is created, or the window would start maximised.
    HWND office = rebarOn(host.handle(), nullptr, UISTYLE_OFFICE2003 | RBS_BANDBORDERS);
    addBand(host.handle());
    EXPECT_FALSE(IsZoomed(office)) << "the style bit is no WS_MAXIMIZE";
    EXPECT_FALSE(GetWindowLongW(office, GWL_STYLE) & WS_MAXIMIZE);
    ASSERT_TRUE(office2003RebarBackground.image.valid());
    EXPECT_EQ(bandInfo(office, 0, RBBIM_BACKGROUND).hbmBack, office2003RebarBackground.image.handle());
    EXPECT_EQ(office2003RebarBackground.image.height(), 256);
    // The new colour mode renews the shared image, so bands that already exist must be given the
    // new handle. The expected handle is read after the change for that reason.
    SetUIColourMode(2);
    EXPECT_EQ(bandInfo(office, 0, RBBIM_BACKGROUND).hbmBack, office2003RebarBackground.image.handle())
        << "the renewed image";
    // The bands still refer to the user's bitmap, so the rebars are freed before it is deleted.
    FreeRebar(-1);
    DeleteObject(user);
}

TEST_F(RebarTest, EachRebarsHeightChangesAreAnnounced)
{
    TestWindow host(500, 300);
    HWND first = rebarOn(host.handle());
    addBand(host.handle(), 20);
    HWND second = rebarOn(host.handle());
    addBand(host.handle(), 20);
    seenMessages().clear();
    setBandHeight(second, 0, 30);
    // Setting style 0 again changes no look here; it makes the library compare the bar height with
    // the one it last announced for this rebar.
    SetRebarStyle(reinterpret_cast<INT_PTR>(second), 0);
    const int secondHeight = RebarHeight(reinterpret_cast<INT_PTR>(second));
    EXPECT_EQ(announcedTo(host.handle(), second), (std::vector<int>{secondHeight, secondHeight}))
        << "twice: the host is root and parent";
    setBandHeight(first, 0, 30);
    SetRebarStyle(reinterpret_cast<INT_PTR>(first), 0);
    // The equal heights are the point of this step. If the last announced height were kept once
    // for all rebars, the first rebar's change to the value just sent for the second would be
    // taken for no change and stay silent.
    ASSERT_EQ(RebarHeight(reinterpret_cast<INT_PTR>(first)), secondHeight);
    EXPECT_EQ(announcedTo(host.handle(), first), (std::vector<int>{secondHeight, secondHeight}))
        << "the height the other rebar announced last";
    SetRebarStyle(reinterpret_cast<INT_PTR>(first), 0);
    // The log was not cleared, so the count stays at the two messages from before.
    EXPECT_EQ(announcedTo(host.handle(), first).size(), 2u) << "no change, no message";

    // A move without a size announces the bar height, not the cy passed along.
    setBandHeight(second, 0, 44);
    SetWindowPos(second, nullptr, 0, 1, 10, 999, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const std::vector<int> moved = announcedTo(host.handle(), second);
    ASSERT_FALSE(moved.empty());
    // The log still holds this rebar's earlier messages, so the last one is compared, and it must
    // not be 999.
    EXPECT_EQ(moved.back(), RebarHeight(reinterpret_cast<INT_PTR>(second)));
}

TEST_F(RebarTest, RebarsSpanTheHostAndThePage)
{
    TestWindow host(500, 300);
    HWND first = rebarOn(host.handle());
    addBand(host.handle(), 26);
    HWND second = rebarOn(host.handle());
    addBand(host.handle(), 22);
    // The resize is what triggers placement. The sizes given include the frame, so the expected
    // width comes from the client area and not from 420.
    SetWindowPos(host.handle(), nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(host.handle(), &client);
    for (HWND rebar : {first, second}) {
        const RECT place = placeInParent(rebar);
        EXPECT_EQ(place.left, 0);
        EXPECT_EQ(place.top, 0) << "two rebars of one host both at the origin";
        EXPECT_EQ(place.right, client.right);
        EXPECT_EQ(place.bottom, static_cast<int>(SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0)));
    }

    const PanelAndPage panel = makePanel(host.handle(), 0, 60, 300, 200);
    HWND onPage = rebarOn(panel.page);
    addBand(panel.page, 28);
    // Here the panel is resized, not the page that holds the rebar. The page follows its panel, so
    // its client area has to be read again.
    SetWindowPos(panel.panel, nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(panel.page, &client);
    const RECT place = placeInParent(onPage);
    EXPECT_EQ(place.right, client.right);
    EXPECT_EQ(place.bottom, static_cast<int>(SendMessageW(onPage, RB_GETBARHEIGHT, 0, 0)));
}

// A program's window that keeps its status bar at the bottom.
LRESULT CALLBACK withStatusBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A status bar places itself at the bottom of its parent when it gets WM_SIZE, whatever the
    // parameters say. While the window is still being created there is no status bar yet, and the
    // search finds nothing.
    if (message == WM_SIZE)
        if (HWND status = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr))
            SendMessageW(status, WM_SIZE, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(RebarTest, AFillBandStopsFiveAboveTheStatusBar)
{
    const ProgramWindow window(L"TavlinStatusHost", withStatusBar, 0, 0, 500, 300);
    HWND host = window.handle();
    ASSERT_NE(host, nullptr);
    HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    // RBS_VARHEIGHT lets rows differ in height, and RBBS_BREAK puts the second band on a row of
    // its own, so the first band can grow while the other stays 20 high.
    HWND rebar = rebarOn(host, nullptr, RBS_VARHEIGHT);
    addBand(host, 40, 200, nullptr, 0x20000);
    const int other = addBand(host, 20, 200, nullptr, RBBS_BREAK);
    RECT borders{};
    SendMessageW(rebar, RB_GETBANDBORDERS, 1, reinterpret_cast<LPARAM>(&borders));
    struct Case {
        int height;
        bool otherShown;
    };
    // The cases run on one rebar, each starting from the state the last one left. The steps from
    // 420 to 260 and from 360 to 240 show that the filling band also shrinks.
    for (const Case& c : {Case{300, true}, Case{420, true}, Case{260, true}, Case{360, false}, Case{240, false}}) {
        SCOPED_TRACE(c.height);
        // The band is shown or hidden before the resize, so the resize already works with the new
        // set of rows.
        ShowRebarBand(reinterpret_cast<INT_PTR>(rebar), other, c.otherShown);
        SetWindowPos(host, nullptr, 0, 0, 500, c.height, SWP_NOMOVE | SWP_NOZORDER);
        const RECT bar = placeInParent(status);
        // With the status bar at 240 and borders of 2 above and below, the other row takes 24 and
        // the filling band gets 240 - 5 - 24 = 211. With the other band hidden it gets 235. Either
        // way the rebar ends at 235.
        const int otherRow = c.otherShown ? 20 + borders.top + borders.bottom : 0;
        EXPECT_EQ(static_cast<int>(bandInfo(rebar, 0, RBBIM_CHILDSIZE).cyMinChild), bar.top - 5 - otherRow)
            << "a hidden band's row does not count";
        EXPECT_EQ(placeInParent(rebar).bottom, bar.top - 5);
    }
}

TEST_F(RebarTest, WrappedToolBarRowsResyncOnRestoreNotOnMaximise)
{
    TestWindow host(200, 300);
    HWND rebar = rebarOn(host.handle(), nullptr, RBS_VARHEIGHT);
    const INT_PTR number = CreateToolBarEx(-1, host.handle(), 16, 16, TBSTYLE_WRAPABLE);
    HWND toolBar = ToolBarExID(static_cast<int>(number));
    for (int i = 0; i < 8; ++i)
        ToolBarImageButtonEx(-1, L"Item", icon(0x3030C0), nullptr, nullptr, 0);
    AddRebarGadget(toolBar, L"", 400, 10, 0, nullptr, 0);
    const int buttonHeight = HIWORD(SendMessageW(toolBar, TB_GETBUTTONSIZE, 0, 0));
    const auto bandHeight = [&] { return static_cast<int>(bandInfo(rebar, 0, RBBIM_CHILDSIZE).cyMinChild); };
    const auto setWidth = [&](int width) {
        SetWindowPos(host.handle(), nullptr, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER);
    };
    // The wide host gives a known start of one row, so the later heights can be counted in button
    // heights.
    setWidth(600);
    ASSERT_EQ(SendMessageW(toolBar, TB_GETROWS, 0, 0), 1);
    ASSERT_EQ(bandHeight(), buttonHeight);

    setWidth(200);
    ASSERT_EQ(SendMessageW(toolBar, TB_GETROWS, 0, 0), 2);
    EXPECT_EQ(bandHeight(), 2 * buttonHeight) << "restored: a button height taller";

    // Maximised, the toolbar fits one row, but its band keeps the two rows.
    ShowWindow(host.handle(), SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(host.handle()));
    ASSERT_EQ(SendMessageW(toolBar, TB_GETROWS, 0, 0), 1);
    EXPECT_EQ(bandHeight(), 2 * buttonHeight);

    // Restored to a wide place, the band follows the one row.
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    GetWindowPlacement(host.handle(), &place);
    // The normal place is widened while the window is still maximised, so restoring goes straight
    // to 600. Restored to the old 200, the buttons would wrap into two rows again and the kept
    // height would look right without any resync.
    place.rcNormalPosition.right = place.rcNormalPosition.left + 600;
    SetWindowPlacement(host.handle(), &place);
    ShowWindow(host.handle(), SW_RESTORE);
    ASSERT_FALSE(IsZoomed(host.handle()));
    ASSERT_EQ(SendMessageW(toolBar, TB_GETROWS, 0, 0), 1);
    EXPECT_EQ(bandHeight(), buttonHeight);
    // The library's record of the row count has to follow along with the band's height, since
    // later changes are judged from it.
    EXPECT_EQ(findToolBar(number)->rowCount, 1);
}

TEST_F(RebarTest, LayoutFilesRestoreOrderWidthsAndStyles)
{
    TestWindow host(600, 300);
    HWND rebar = rebarOn(host.handle());
    const auto reference = reinterpret_cast<INT_PTR>(rebar);
    addBand(host.handle(), 20, 120);
    addBand(host.handle(), 20, 140, nullptr, 0x800000 | RBBS_CHILDEDGE);
    addBand(host.handle(), 20, 160);
    const std::wstring path = tempPath(L"tavlin_rebar_layout.xml");
    // A file left by an earlier run must not be able to stand in for the one saved here.
    DeleteFileW(path.c_str());
    ASSERT_EQ(SaveRebarLayout(reference, path.c_str()), 1);
    std::vector<int> widths;
    // The widths are read back rather than taken as 120, 140 and 160, because a rebar stretches
    // bands to fill their row.
    for (int i = 0; i < 3; ++i)
        widths.push_back(static_cast<int>(bandInfo(rebar, i, RBBIM_SIZE).cx));

    // Moving the last band to the front gives the ids {2, 0, 1}. Position 1 then holds id 0, so
    // the width 60 set below goes to that band, and loading has to undo both changes.
    EXPECT_EQ(MoveRebarBand(reference, 2, 0), 1);
    REBARBANDINFOW changed = bandInfo(rebar, 1, RBBIM_SIZE);
    changed.fMask = RBBIM_SIZE;
    changed.cx = 60;
    SendMessageW(rebar, RB_SETBANDINFOW, 1, reinterpret_cast<LPARAM>(&changed));
    ASSERT_EQ(bandIds(rebar), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(LoadRebarLayout(reference, path.c_str()), 1);
    EXPECT_EQ(bandIds(rebar), (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<int>(bandInfo(rebar, i, RBBIM_SIZE).cx), widths[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(bandInfo(rebar, 1, RBBIM_STYLE).fStyle & 0x800000u, 0x800000u);

    // One element per line, CR LF, 3 spaces of indentation.
    const std::string text = readFile(path);
    // Skips the first line, the XML declaration, so only the layout itself is compared.
    const std::string body = text.substr(text.find("\r\n") + 2);
    // Bands added with style 0 are saved with fStyle 4, which is RBBS_CHILDEDGE. The second band
    // is saved as 0x800000 | 4, that is 8388612 in decimal.
    const std::string expected = "<Layout>\r\n"
                                 "   <Band ID=\"0\" cx=\"" + std::to_string(widths[0]) + "\" fStyle=\"4\"/>\r\n"
                                 "   <Band ID=\"1\" cx=\"" + std::to_string(widths[1]) + "\" fStyle=\"" +
                                 std::to_string(0x800000 | 4) + "\"/>\r\n"
                                 "   <Band ID=\"2\" cx=\"" + std::to_string(widths[2]) + "\" fStyle=\"4\"/>\r\n"
                                 "</Layout>";
    EXPECT_EQ(body.substr(0, expected.size()), expected) << text;
    DeleteFileW(path.c_str());
}

TEST_F(RebarTest, LayoutFilesRejectWhatTheyCannotApply)
{
    TestWindow host(600, 300);
    HWND rebar = rebarOn(host.handle());
    const auto reference = reinterpret_cast<INT_PTR>(rebar);
    addBand(host.handle(), 20, 120);
    addBand(host.handle(), 20, 140);
    addBand(host.handle(), 20, 160);
    const std::vector<int> order = bandIds(rebar);
    const UINT width0 = bandInfo(rebar, 0, RBBIM_SIZE).cx;
    const UINT style1 = bandInfo(rebar, 1, RBBIM_STYLE).fStyle;
    const std::wstring path = tempPath(L"tavlin_rebar_cases.xml");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

    const struct {
        const char* document;
        int result;
    } unchanged[] = {
        {"<Other><Band ID=\"2\" cx=\"50\" fStyle=\"4\"/></Other>", 0},
        {"<Layout><Band ID=\"2\" cx=\"50\" fStyle=\"4\"", 0},
        {"<Layout><Band ID=\"9\" cx=\"50\" fStyle=\"4\"/><Band cx=\"51\"/><Band ID=\"x1\" cx=\"52\"/></Layout>", 1},
        {"<Layout></Layout>", 1},
    };
    for (const auto& entry : unchanged) {
        writeFile(path, declaration + entry.document);
        EXPECT_EQ(LoadRebarLayout(reference, path.c_str()), entry.result) << entry.document;
        EXPECT_EQ(bandIds(rebar), order) << entry.document;
        EXPECT_EQ(bandInfo(rebar, 0, RBBIM_SIZE).cx, width0) << entry.document;
    }

    // Upper-case root; a missing style keeps the band's, a negative width is refused.
    const UINT width2 = bandInfo(rebar, 2, RBBIM_SIZE).cx;
    // The named bands take the front positions in file order and the unnamed band 0 moves to the
    // end, which gives {1, 2, 0}. Band 2 still moves although its width -5 is refused, so order
    // and width are applied separately.
    writeFile(path, declaration + "<LAYOUT><Band ID=\"1\" cx=\"90\"/><Band ID=\"2\" cx=\"-5\" fStyle=\"4\"/></LAYOUT>");
    EXPECT_EQ(LoadRebarLayout(reference, path.c_str()), 1);
    EXPECT_EQ(bandIds(rebar), (std::vector<int>{1, 2, 0}));
    // Position 0 now holds the band with id 1, so its style is compared with the one read at
    // position 1 before.
    EXPECT_EQ(bandInfo(rebar, 0, RBBIM_STYLE).fStyle, style1);
    EXPECT_EQ(bandInfo(rebar, 0, RBBIM_SIZE).cx, 90u);
    EXPECT_EQ(bandInfo(rebar, 1, RBBIM_SIZE).cx, width2);

    // A hidden style hides the band and its record knows.
    writeFile(path, declaration + "<Layout><Band ID=\"0\" cx=\"80\" fStyle=\"" + std::to_string(RBBS_HIDDEN | 4) +
                        "\"/></Layout>");
    EXPECT_EQ(LoadRebarLayout(reference, path.c_str()), 1);
    EXPECT_EQ(rebarGadgetList[0]->shown, 0);

    // Unsafe names touch no file.
    EXPECT_EQ(SaveRebarLayout(reference, L"bad|name.xml"), 0);
    EXPECT_EQ(GetFileAttributesW(L"bad|name.xml"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(LoadRebarLayout(reference, L"bad|name.xml"), 0);
    EXPECT_EQ(SaveRebarLayout(reference, (tempPath(L"")).c_str()), 0) << "no file part";
    EXPECT_EQ(SaveRebarLayout(0x7654321, path.c_str()), 0);

    // A save that cannot replace the file keeps the old one and leaves no
    // temporary beside it. The file is in a folder of its own: tests running
    // beside this one make temporaries of the same pattern in the shared one.
    DeleteFileW(path.c_str());
    const std::wstring folder = tempPath((L"tavlin_rebar_" + std::to_wstring(GetCurrentProcessId())).c_str());
    // A folder left by an earlier run that had the same process id is accepted.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring heldPath = folder + L"\\layout.xml";
    writeFile(heldPath, "old");
    // The handle shares reading only, so nobody can write, delete or replace the file until it is
    // closed.
    HANDLE held = CreateFileW(heldPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SaveRebarLayout(reference, heldPath.c_str()), 0) << "the target is held open";
    // Closed before the clean-up, because the open handle would also keep the file from being
    // deleted and the folder from being removed.
    CloseHandle(held);
    EXPECT_EQ(readFile(heldPath), "old");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\skn*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary was left";
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    DeleteFileW(heldPath.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(RebarTest, LoadingAnnouncesOnlyAChangedHeight)
{
    TestWindow host(600, 300);
    HWND rebar = rebarOn(host.handle());
    const auto reference = reinterpret_cast<INT_PTR>(rebar);
    addBand(host.handle(), 20, 120);
    addBand(host.handle(), 20, 140);
    // Lets the library announce the starting height now, before the log is cleared. Otherwise the
    // first load could report that height as new.
    SetRebarStyle(reference, 0);
    const std::wstring path = tempPath(L"tavlin_rebar_height.xml");
    ASSERT_EQ(SaveRebarLayout(reference, path.c_str()), 1);
    seenMessages().clear();
    EXPECT_EQ(LoadRebarLayout(reference, path.c_str()), 1);
    EXPECT_TRUE(announcedTo(host.handle(), rebar).empty());
    // A layout file holds ids, widths and styles but no heights, so loading does not bring back
    // 20. The load finds the changed bar height and announces it twice, to the host as root and as
    // parent.
    setBandHeight(rebar, 0, 40);
    EXPECT_EQ(LoadRebarLayout(reference, path.c_str()), 1);
    EXPECT_EQ(announcedTo(host.handle(), rebar).size(), 2u);
    DeleteFileW(path.c_str());
}

}  // namespace

namespace {

// Sums over all windows, so a binding is noticed whichever window it was made for.
size_t hotKeyBindings()
{
    size_t count = 0;
    for (const auto& [window, bindings] : hotKeyMap)
        count += bindings.size();
    return count;
}

}  // namespace

TEST_F(RebarTest, ChevronMenuListsTheCutOffButtons)
{
    TestWindow host(600, 300);
    HWND rebar = rebarOn(host.handle());
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ImageList_AddIcon(images, static_cast<HICON>(icon(0x20C040)));
    HWND toolBar = chevronToolBar(host.handle(), images);
    AddRebarGadget(toolBar, L"", 130, 20, 24, nullptr, RBBS_USECHEVRON);
    // The wide second band takes the rest of the row, so the toolbar's band cannot grow enough to
    // show its buttons in full.
    addBand(host.handle(), 24, 400);
    SetWindowPos(host.handle(), nullptr, 0, 0, 610, 300, SWP_NOMOVE | SWP_NOZORDER);

    RECT band{};
    SendMessageW(rebar, RB_GETRECT, 0, reinterpret_cast<LPARAM>(&band));
    // The band is measured in the rebar and the buttons in the toolbar, so both go to screen
    // coordinates before they are compared. The count 2 treats the rectangle as two points.
    MapWindowPoints(rebar, nullptr, reinterpret_cast<POINT*>(&band), 2);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i) {
        RECT item{};
        SendMessageW(toolBar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        MapWindowPoints(toolBar, nullptr, reinterpret_cast<POINT*>(&item), 2);
        // A button counts as cut off when fewer than 21 pixels remain between it and the band's
        // right edge. With that edge at 130, a button ending at 109 stays out of the menu and one
        // ending at 110 is listed. The command ids run from 501, so index 2 is 503.
        if (item.right + 21 > band.right)
            expected.push_back(501 + i);
    }
    ASSERT_GE(expected.size(), 3u) << "the band cuts off Three, Four and the image button";
    ASSERT_LT(expected.size(), 5u);

    const size_t hotKeysBefore = hotKeyBindings();
    HMENU menu = buildChevronMenu(rebar, 0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
    EXPECT_EQ(hotKeyBindings(), hotKeysBefore) << "the copy binds no shortcut";
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        const MENUITEMINFOW item = systemItem(menu, position);
        EXPECT_EQ(static_cast<int>(item.wID), expected[static_cast<size_t>(position)]);
        // The menu takes over the toolbar's disabled state; 503 is the one disabled button among
        // those listed.
        EXPECT_EQ((item.fState & MFS_DISABLED) != 0, item.wID == 503) << item.wID;
    }
    EXPECT_EQ(textsByPosition(menu).back(), L" ") << "a text-less button with an image";
    FreeMenuEx(reinterpret_cast<INT_PTR>(menu));

    // The whole press: a choice reaches the host through the rebar.
    seenMessages().clear();
    // The notification is built by hand, as the rebar would send it when its chevron is pressed.
    // The rectangle starts in screen coordinates and is mapped back, because the notification
    // gives it relative to the rebar.
    NMREBARCHEVRON chevron{};
    chevron.hdr.hwndFrom = rebar;
    chevron.hdr.code = RBN_CHEVRONPUSHED;
    chevron.uBand = 0;
    chevron.rc = RECT{band.right - 10, 0, band.right, 20};
    MapWindowPoints(nullptr, rebar, reinterpret_cast<POINT*>(&chevron.rc), 2);
    // Up wraps to the last item, the enabled image button.
    PostMessageW(host.handle(), WM_KEYDOWN, VK_UP, 0);
    PostMessageW(host.handle(), WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(host.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&chevron));
    // The choice is posted to the rebar, which passes it on.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(seenMessages().begin(), seenMessages().end(), [&](const SeenMessage& seen) {
            return seen.window == host.handle() && seen.message == WM_COMMAND &&
                   static_cast<int>(LOWORD(seen.wParam)) == expected.back();
        });
    }, 3000));
    // The menu built for the press must leave no shortcut behind either.
    EXPECT_EQ(hotKeyBindings(), hotKeysBefore);
    FreeRebar(-1);
    ImageList_Destroy(images);
}

TEST_F(RebarTest, ChevronOfABandWithoutAToolBarIsEmpty)
{
    TestWindow host(600, 300);
    HWND rebar = rebarOn(host.handle());
    addBand(host.handle(), 20, 40, nullptr, RBBS_USECHEVRON);
    HMENU menu = buildChevronMenu(rebar, 0);
    // A band without a toolbar still gives a valid menu with no items, which the caller has to
    // free.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    // An empty menu must return at once. If it were opened, the call would wait for a choice that
    // no one can make.
    EXPECT_EQ(showChevronMenu(menu, rebar, 0, 0), 0) << "nothing to show";
    FreeMenuEx(reinterpret_cast<INT_PTR>(menu));
}
