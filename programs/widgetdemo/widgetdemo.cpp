// The widget test program: one window whose nested panels composite every
// standard control, the library's check and radio buttons, and a red square
// that a window animation bounces inside panel 4.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "tavlin.h"

#include "core/core_internal.h"
#include "render/animation.h"

#include "../program_window.h"
#include "browser_site.h"

namespace {

// Child window numbers, passed to CreateWindowExW in its menu argument. buildWindow finds the
// canvas again by its number, so that number must stay unique among the children of the main page.
enum ControlNumber : int {
    ID_BUTTON_TESTYAY = 7,
    ID_BUTTON_WEEEEE = 8,
    ID_CHECKBUTTON = 9,
    ID_BUTTON_YODUDE = 10,
    ID_BUTTON_WOOOOO = 11,
    ID_RADIOBUTTON = 12,
    ID_PROGRESS_INNER = 13,
    ID_PROGRESS_NESTED = 14,
    ID_CONTAINER_OUTER = 15,
    ID_CONTAINER_INNER = 16,
    ID_EDIT_LINE = 17,
    ID_EDIT_EDITOR = 18,
    ID_LISTBOX = 19,
    ID_LISTVIEW = 20,
    ID_TREEVIEW = 21,
    ID_EXPLORERCOMBO = 22,
    ID_TRACKBAR = 23,
    ID_DATEPICKER = 24,
    ID_MONTHCALENDAR = 25,
    ID_COMBOBOX = 26,
    ID_IPADDRESS = 27,
    ID_SPIN = 28,  // the red hyperlink reuses it
    ID_CANVAS = 29,
    ID_BROWSER = 31,
};

// Panel numbers by which the library's calls address a panel. The inner panel sits in a container
// on the main page, the nested one on the inner panel's page, and the square's panel directly on
// the main page.
enum PanelNumber : int { PANEL_MAIN = 0, PANEL_INNER = 2, PANEL_NESTED = 3, PANEL_SQUARE = 4 };

// The square crosses threads: the animation thread moves it, the GUI and
// render threads draw it.
struct MovingSquare {
    // Atomic because the animation thread stores it while painting code loads it.
    std::atomic<int32_t> x{0};
    // The top and the two sizes are plain integers: wWinMain sets them before the animation starts
    // and nothing writes them afterwards.
    int32_t top = 80;
    int32_t width = 20;
    int32_t height = 20;
    std::atomic<uint8_t> direction{0};  // 0 right, 1 left
};

MovingSquare square;
// Filled by loadImages and used by fixed index in buildWindow: 7 and 6 for the main page and its
// background, 8 for its border, 9 and 10 together for the borders of the inner and square panels.
HANDLE images[11];
// The procedure the main window had before buildWindow replaced it; demoWindowCallback passes
// messages on to it.
WNDPROC mainWindowProcedure;
HWND mainWindow;

constexpr wchar_t canvasClass[] = L"WidgetDemo_Canvas";
constexpr wchar_t hyperlinkClass[] = L"WidgetDemo_Hyperlink";
constexpr wchar_t browserHostClass[] = L"WidgetDemo_BrowserHost";

// ---- Small window classes of the program ----------------------------------

LRESULT CALLBACK canvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // A fixed 100 by 100 square. buildWindow's canvas is 200 by 200, so the rest shows the
        // class background brush.
        RECT box{0, 0, 100, 100};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &box, red);
        DeleteObject(red);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETFONT:
        // The font is kept in the first extra slot so that WM_GETFONT can return it; the painting
        // above does not use it.
        SetWindowLongPtrW(window, 0, static_cast<LONG_PTR>(wParam));
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(window, 0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hyperlink: its text in the colour kept in the window's extra bytes.
LRESULT CALLBACK hyperlinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Room for 255 characters and the terminator; a longer link text is cut.
        wchar_t text[256];
        GetWindowTextW(window, text, 256);
        RECT client;
        GetClientRect(window, &client);
        // Zero until a WM_SETFONT arrives. In that case nothing is selected and the text is drawn
        // in the device context's default font, as happens with the blue link.
        HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrW(window, 0));
        HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
        // The class has no background brush, so the text is drawn without a filled box and what
        // lies beneath stays visible.
        SetBkMode(dc, TRANSPARENT);
        // The colour sits in the second extra slot, one LONG_PTR past the font; hyperlink() stores
        // it there.
        SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrW(window, sizeof(LONG_PTR))));
        DrawTextW(dc, text, -1, &client, DT_LEFT | DT_TOP | DT_SINGLELINE);
        if (previous)
            SelectObject(dc, previous);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETFONT:
        SetWindowLongPtrW(window, 0, static_cast<LONG_PTR>(wParam));
        // The low word of lParam is the sender's redraw flag; without it the new font shows at the
        // next paint.
        if (LOWORD(lParam))
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(window, 0);
    // Returning TRUE ends the cursor handling here; the default procedure would put the class
    // arrow back.
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Adds no behaviour: the host needs a class of its own for its background brush, and the browser
// does the rest inside it.
LRESULT CALLBACK browserHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the three classes from one structure. Fields not set again carry over, so all three
// share the arrow cursor and the extra bytes. Must run before buildWindow creates windows of these
// classes.
void registerProgramClasses()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Two slots per window: the font at offset 0 and the link colour at offset sizeof(LONG_PTR).
    // In a 64-bit build that is 16 bytes with the colour at 8. Removing a slot would make the
    // access to it fail.
    windowClass.cbWndExtra = 2 * sizeof(LONG_PTR);
    windowClass.lpfnWndProc = canvasProc;
    // A system colour used as a brush is given as its index plus one, so that index 0 is not
    // mistaken for no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = canvasClass;
    RegisterClassExW(&windowClass);
    windowClass.lpfnWndProc = hyperlinkProc;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = hyperlinkClass;
    RegisterClassExW(&windowClass);
    windowClass.lpfnWndProc = browserHostProc;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = browserHostClass;
    RegisterClassExW(&windowClass);
}

// ---- Building the window ------------------------------------------------------

HWND child(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int width,
           int height, int number, DWORD extendedStyle = 0)
{
    // For a child window the menu argument carries the control number. It is widened to pointer
    // size first, as the handle type requires.
    return CreateWindowExW(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)), GetModuleHandleW(nullptr), nullptr);
}

// Created on the first call and kept for later ones, so the red link and the canvas share one
// handle. Controls don't own a font set by WM_SETFONT, so no caller may delete it.
HFONT courierFont()
{
    static HFONT font = [] {
        HDC screen = GetDC(nullptr);
        // Ten points in pixels: at 96 dots per inch 10 * 96 / 72 rounds to 13. The minus sign asks
        // for character height rather than cell height.
        const int height = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"courier");
    }();
    return font;
}

HWND hyperlink(HWND parent, const wchar_t* text, int x, int y, int width, int height, int number, COLORREF colour)
{
    HWND link = child(parent, hyperlinkClass, text, 0, x, y, width, height, number);
    // The colour can be stored only once the window exists; it is in place before the message loop
    // delivers a paint.
    if (link)
        SetWindowLongPtrW(link, sizeof(LONG_PTR), static_cast<LONG_PTR>(colour));
    return link;
}

// Fills the main page with one of each standard control. Positions are page coordinates and run
// well past the panel's visible height, which is why buildWindow turns on scrolling for this page.
void addStandardControls(HWND page)
{
    HWND explorerCombo = child(page, WC_COMBOBOXEXW, L"", CBS_DROPDOWN, 10, 10, 200, 30, ID_EXPLORERCOMBO);
    COMBOBOXEXITEMW drive{};
    drive.mask = CBEIF_TEXT;
    drive.iItem = 0;
    // The structure's text pointer is not const because it also serves for reading items back; an
    // insertion leaves the text unchanged. The same cast recurs for the list and tree views below.
    drive.pszText = const_cast<wchar_t*>(L"C:/");
    SendMessageW(explorerCombo, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&drive));
    SendMessageW(explorerCombo, CB_SETCURSEL, 0, 0);

    HWND trackBar = child(page, TRACKBAR_CLASSW, L"", TBS_HORZ, 10, 50, 150, 30, ID_TRACKBAR);
    // Both ends travel in one parameter, the minimum in the low word and the maximum in the high
    // word.
    SendMessageW(trackBar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    child(page, DATETIMEPICK_CLASSW, L"", 0, 10, 90, 200, 30, ID_DATEPICKER);
    child(page, MONTHCAL_CLASSW, L"", 0, 10, 130, 229, 164, ID_MONTHCALENDAR);

    HWND combo = child(page, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 304, 200, 30, ID_COMBOBOX);
    for (const wchar_t* item : {L"Test 1", L"Test 2", L"Test 3"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // The style does not sort, so index 0 is "Test 1".
    SendMessageW(combo, CB_SETCURSEL, 0, 0);

    // The spin control: an edit field with an up-down buddy.
    HWND spinEdit = child(page, WC_EDITW, L"0", ES_NUMBER | WS_BORDER, 10, 344, 200, 30, ID_SPIN);
    // Created with no size or position: with UDS_ALIGNRIGHT it places itself at the right edge of
    // the edit field once that becomes its buddy. UDS_SETBUDDYINT then makes it write its value
    // there.
    HWND upDown = child(page, UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 0, 0, 0);
    SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(spinEdit), 0);
    // The lower bound goes first, so the up arrow raises the value towards 100.
    SendMessageW(upDown, UDM_SETRANGE32, 0, 100);

    child(page, canvasClass, L"", 0, 10, 384, 200, 200, ID_CANVAS);
    child(page, WC_BUTTONW, L"Test yay!", BS_PUSHBUTTON, 10, 594, 200, 200, ID_BUTTON_TESTYAY);
    child(page, WC_IPADDRESSW, L"", 0, 10, 794, 200, 30, ID_IPADDRESS);
    child(page, WC_STATICW, L"I am a static text", 0, 300, 160, 100, 20, 0);
    HWND redLink = hyperlink(page, L"This is a red hyperlink", 450, 150, 220, 30, ID_SPIN, RGB(255, 0, 0));
    SendMessageW(redLink, WM_SETFONT, reinterpret_cast<WPARAM>(courierFont()), TRUE);
    child(page, WC_EDITW, L"Hello this is a string", ES_AUTOHSCROLL | WS_BORDER, 300, 60, 100, 30, ID_EDIT_LINE);
    child(page, WC_EDITW, L"This is an editor",
          ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_BORDER, 300, 210, 300, 200, ID_EDIT_EDITOR);

    HWND listBox = child(page, WC_LISTBOXW, L"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 700, 20, 300, 200, ID_LISTBOX);
    // Adds 31 rows, 0 to 30. The temporary string lasts until SendMessageW returns, and the list
    // box keeps its own copy.
    for (int n = 0; n <= 30; ++n)
        SendMessageW(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"Test item " + std::to_wstring(n)).c_str()));

    HWND listView = child(page, WC_LISTVIEWW, L"", LVS_REPORT | WS_BORDER, 700, 260, 300, 200, ID_LISTVIEW);
    const wchar_t* columns[] = {L"Test column1", L"Test column2", L"Test column3"};
    // The columns come first because the cell texts set below refer to them by index.
    for (int column = 0; column < 3; ++column) {
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_WIDTH;
        header.cx = 100;
        header.pszText = const_cast<wchar_t*>(columns[column]);
        SendMessageW(listView, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
    }
    for (int n = 0; n <= 30; ++n) {
        // The array holds the strings for the whole pass, so the pointers placed in the row stay
        // valid through the sends.
        const std::wstring cells[] = {L"Test item " + std::to_wstring(n), L"blaa " + std::to_wstring(n),
                                      L"Weee " + std::to_wstring(n)};
        LVITEMW row{};
        row.mask = LVIF_TEXT;
        row.iItem = n;
        row.pszText = const_cast<wchar_t*>(cells[0].c_str());
        // Insertion sets column 0 only. It returns the row's actual index, which the loop below
        // needs to fill columns 1 and 2.
        const int index = static_cast<int>(SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        for (int column = 1; column < 3; ++column) {
            row.iItem = index;
            row.iSubItem = column;
            row.pszText = const_cast<wchar_t*>(cells[column].c_str());
            SendMessageW(listView, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&row));
        }
    }

    HWND treeView = child(page, WC_TREEVIEWW, L"", TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, 700, 500, 300, 200,
                          ID_TREEVIEW);
    for (int n = 0; n <= 20; ++n) {
        const std::wstring text = L"Hello " + std::to_wstring(n);
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        // Appending at the end keeps the 21 root items in counting order.
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(treeView, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
}

// The browser lives in a host window of its own. Any failure leaves the
// program without it and changes nothing else.
void addBrowser(HWND page)
{
    // WS_CLIPCHILDREN keeps the host's background from being painted over the browser window
    // inside it.
    HWND host = child(page, browserHostClass, L"", WS_CLIPCHILDREN, 10, 935, 800, 600, ID_BROWSER);
    if (!host)
        return;
    // On failure the empty host goes too, so no blank box of 800 by 600 stays on the page.
    if (!embedBrowser(host, L"about:blank"))
        DestroyWindow(host);
}

// Uses the library's container class, which wWinMain registers before buildWindow; without that
// the creation would fail.
HWND container(HWND parent, int x, int y, int width, int height, int number)
{
    return child(parent, tavlin::containerWindowClass, L"", WS_CLIPCHILDREN, x, y, width, height, number);
}

// The range is 0 to 100, so the position is a percentage: the inner bar's 50 shows half full, the
// nested bar's 0 empty.
HWND progressBar(HWND parent, int x, int y, int width, int height, int number, int position)
{
    HWND bar = child(parent, PROGRESS_CLASSW, L"", 0, x, y, width, height, number);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, position, 0);
    return bar;
}

// ---- Callbacks ----------------------------------------------------------------

LRESULT CALLBACK demoWindowCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // Keeps a margin of 5 pixels on each side: a client area of 1200 by 800 gives a panel of
        // 1190 by 790. The message still goes on to the previous procedure.
        MoveWindow(PanelExID(PANEL_MAIN, -1), 5, 5, LOWORD(lParam) - 10, HIWORD(lParam) - 10, FALSE);
        break;
    case WM_CLOSE:
        // The window stays until the library ends: threads first, then windows.
        PostQuitMessage(0);
        // Not passed on, because the default handling of WM_CLOSE would destroy the window at
        // once.
        return 0;
    }
    return CallWindowProcW(mainWindowProcedure, window, message, wParam, lParam);
}

// Draws the square over the panel's background during WM_ERASEBKGND, where wParam is the device
// context to draw into. Every message gets 0 as its answer.
LRESULT CALLBACK demoPanelCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        // Loaded once, so both edges of the box come from the same position even if the animation
        // thread moves the square meanwhile.
        const int x = square.x.load();
        RECT box{x, square.top, x + square.width, square.top + square.height};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(reinterpret_cast<HDC>(wParam), &box, red);
        DeleteObject(red);
    }
    return 0;
}

// The step command moves the square and the render command asks for a redraw; the drawing itself
// is in demoPanelCallback. secondValue is the address of the square that buildWindow passed when
// it started the animation.
int32_t CALLBACK demoAnimation(int32_t id, int32_t command, intptr_t firstValue, intptr_t secondValue)
{
    auto* moving = reinterpret_cast<MovingSquare*>(secondValue);
    if (command == tavlin::ANIM_STEP) {
        // Moves one pixel per step. With a limit of 200 and a width of 20, x climbs to 180; the
        // next step gives 181, and 201 exceeds 200, so x returns to 180 and the direction flips.
        // On the left, -1 becomes 0 and the square turns right.
        int x = moving->x.load() + (moving->direction.load() ? -1 : 1);
        // Asked anew at each step, so a change of the panel's width moves the turning point with
        // it.
        const int limit = PanelExWidth(PANEL_SQUARE);
        if (x < 0) {
            x = 0;
            moving->direction = 0;
        } else if (x + moving->width > limit) {
            x = limit - moving->width;
            moving->direction = 1;
        }
        // Stored once, after clamping, so a painter never sees the out-of-range value in between.
        moving->x = x;
    } else if (command == tavlin::ANIM_RENDER) {
        RefreshPanelEx(PANEL_SQUARE, nullptr, 0);
    }
    return 0;
}

void loadImages()
{
    struct ImageFile {
        const wchar_t* path;
        int size;  // 0 keeps the file's own size
    };
    // The order is fixed by the indices buildWindow uses, so a new file belongs at the end, with
    // the array sizes and the loop bound raised to match. One icon is loaded twice, at 16 and at
    // 96 pixels.
    static const ImageFile files[11] = {
        {L"icons\\shell32_1007.ico", 16}, {L"icons\\shell32_271.ico", 16}, {L"icons\\shell32_22.ico", 16},
        {L"icons\\shell32_18.ico", 16},   {L"icons\\shell32_235.ico", 16}, {L"icons\\shell32_4.ico", 16},
        {L"icons\\shell32_4.ico", 96},    {L"icons\\background1.png", 0},  {L"icons\\downloadpanel_border.png", 0},
        {L"icons\\border.png", 0},        {L"icons\\border_m.png", 0},
    };
    // A missing file gives 0, which every function below accepts.
    for (int index = 0; index < 11; ++index)
        images[index] = LoadImg(files[index].path, files[index].size, files[index].size, 0);
}

// Builds from the outside in, because each child needs its parent's handle: window, main panel,
// page, controls, then the containers and panels nested in them. The animation and the window
// callback come last, as both rely on panels that exist by then.
void buildWindow()
{
    mainWindow = OpenWindowEx(L"Tavlin V2 test", 50, 50, 1200, 800, WS_OVERLAPPEDWINDOW, 0, nullptr);
    programs::centreOnScreen(mainWindow);

    // The size given here is provisional: demoWindowCallback fits the panel to the client area on
    // WM_SIZE.
    CreatePanelEx(PANEL_MAIN, mainWindow, 5, 5, 480, 490, nullptr);
    HWND page0 = AddPanelExImagePage(PANEL_MAIN, -1, images[7], 0, 0, 0, 0, 0x300);
    SetPanelExPageBackground(PANEL_MAIN, 0, -1, images[6], 0, 0, 0, 0, 0x2030, 0);
    SetPanelExPageBorder(PANEL_MAIN, 0, static_cast<HBITMAP>(images[8]), -1, nullptr, nullptr, 0);
    SetPanelExPageScrolling(PANEL_MAIN, 0, PAGESCROLLING_AUTO, 1);

    addStandardControls(page0);
    addBrowser(page0);
    HWND outerContainer = container(page0, 250, 450, 400, 400, ID_CONTAINER_OUTER);

    CreatePanelEx(PANEL_INNER, outerContainer, 50, 5, 300, 200, nullptr);
    HWND page2 = AddPanelExPage(PANEL_INNER, 4);
    SetPanelExPageBorder(PANEL_INNER, 0, static_cast<HBITMAP>(images[9]), reinterpret_cast<INT_PTR>(images[10]),
                         nullptr, nullptr, 0);
    SetPanelExPageScrolling(PANEL_INNER, 0, PAGESCROLLING_AUTO, 1);
    child(page2, WC_BUTTONW, L"weeeee!", BS_PUSHBUTTON, 20, 20, 100, 20, ID_BUTTON_WEEEEE);
    child(page2, WC_BUTTONW, L"wooooo!", BS_PUSHBUTTON, 130, 20, 100, 20, ID_BUTTON_WOOOOO);
    // The bar ends at 20 + 350 = 370, past the panel's width of 300, so this page has something to
    // scroll.
    progressBar(page2, 20, 60, 350, 30, ID_PROGRESS_INNER, 50);

    CreatePanelEx(PANEL_NESTED, page2, 55, 100, 250, 200, nullptr);
    HWND page3 = AddPanelExPage(PANEL_NESTED, 6);
    SetPanelExPageScrolling(PANEL_NESTED, 0, PAGESCROLLING_AUTO, 1);
    CheckButtonEx(page3, ID_CHECKBUTTON, 5, 5, 100, 30, L"hello there!", 0);
    child(page3, WC_STATICW, L"Blaa blaa blaa!", 0, 110, 5, 100, 30, 0);
    progressBar(page3, 20, 40, 350, 30, ID_PROGRESS_NESTED, 0);
    // Placed at 300 in a panel 200 high, so the nested page overflows downwards as well as
    // sideways.
    RadioButtonEx(page3, ID_RADIOBUTTON, 5, 300, 100, 30, L"Testy ;)", 0);
    HWND innerContainer = container(page3, 5, 80, 200, 200, ID_CONTAINER_INNER);
    child(innerContainer, WC_BUTTONW, L"Yo dude", BS_PUSHBUTTON, 20, 20, 100, 20, ID_BUTTON_YODUDE);
    child(innerContainer, WC_STATICW, L"Nice!", 0, 20, 50, 100, 20, 0);
    hyperlink(innerContainer, L"Blue hyperlink", 20, 80, 220, 30, 0, RGB(0, 0, 255));

    // The canvas was created inside addStandardControls, which returns no handles, so it is found
    // by its number.
    SendMessageW(GetDlgItem(page0, ID_CANVAS), WM_SETFONT, reinterpret_cast<WPARAM>(courierFont()), TRUE);

    // Placed below the tree view, which ends at 700. The callback must be given here, as it is
    // what draws the square.
    CreatePanelEx(PANEL_SQUARE, page0, 700, 720, 200, 200, demoPanelCallback);
    AddPanelExPage(PANEL_SQUARE, 6);
    SetPanelExPageBorder(PANEL_SQUARE, 0, static_cast<HBITMAP>(images[9]), reinterpret_cast<INT_PTR>(images[10]),
                         nullptr, nullptr, 0);

    // Started only after the panel and its page exist, since the steps ask for the panel's width.
    // From here on another thread may use the square, which is a global and so outlives the
    // animation.
    tavlin::startWindowAnimation(PanelExID(PANEL_SQUARE, -1), 0, 60, 0, demoAnimation, 0,
                                 reinterpret_cast<intptr_t>(&square));

    // Installed last, so messages sent during construction go straight to the window's own
    // procedure and the WM_SIZE branch never runs before the main panel exists.
    mainWindowProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(demoWindowCallback)));
}

}  // namespace

// Sets up the library, COM, the common controls and the window classes before any window needs
// them, then runs the message loop until WM_CLOSE posts the quit message.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    Tavlin_Init();
    StartTavlin();
    // The browser control needs a single-threaded apartment, and this thread both creates it and
    // pumps its messages.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Registers the control classes that addStandardControls and progressBar create; a class left
    // out here can make its CreateWindowExW call fail. The date flag covers the date picker and
    // calendar, the USEREX flag the extended combo box, and the Internet flag the IP address
    // field.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                                                       ICC_INTERNET_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    tavlin::registerContainerWindowClass();
    registerProgramClasses();

    loadImages();
    // Must precede buildWindow: these fields have no synchronisation of their own, and the
    // animation thread may read them once it is started there.
    square.top = 80;
    square.width = 20;
    square.height = 20;

    buildWindow();
    ShowWindow(mainWindow, SW_SHOW);
    // Paints the finished window now rather than when the loop first runs idle.
    UpdateWindow(mainWindow);

    MSG message;
    // Comparing with zero ends the loop both on WM_QUIT, which gives 0, and on an error, which
    // gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The main window still exists here, as WM_CLOSE did not destroy it, and the animation has not
    // been stopped by the program; both are left to the library's shutdown.
    Tavlin_End();
    return 0;
}
