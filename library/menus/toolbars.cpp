// Toolbar records and creation: a standard toolbar on the single page of a
// panel of its own, so that it is composited with the panel, and a record
// carrying the library's three image lists, its UI style and its layout.
//
// Sections:
//   1. The toolbar facility and lookups
//   2. Layout and hooks
//   3. Exports
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

namespace {

// The creation flags the library reads itself; 0x800000 and 0x1000000 are
// also WS_BORDER and WS_MAXIMIZE, so they never reach the window's style.
constexpr DWORD FLAG_HIDE_CLIPPED = 0x800000;
constexpr DWORD FLAG_OFFICE2003 = 0x1000000;
constexpr DWORD FLAG_OFFICE2007 = 0x2000000;
constexpr DWORD FLAG_IMAGE_ONLY = 0x4000000;
// Only two of the flags are removed. The Office 2007 and image-only bits do reach the window,
// where they are WS_CLIPCHILDREN and WS_CLIPSIBLINGS.
constexpr DWORD WINDOW_STYLE_MASK = ~(FLAG_HIDE_CLIPPED | FLAG_OFFICE2003);

constexpr int WINDOWS_VISTA = 70;

// ---- 1. The toolbar facility and lookups --------------------------------------------

// Toolbar numbers are the facility's own, not control numbers: allocated
// ones count up from here, skipping those in use.
int nextToolBarNumber = 0x10000;

// Callers may pick numbers in this range themselves, so each candidate is checked: if 0x10000 is
// taken, the first result is 0x10001. The counter moves past what it hands out, so a freed number
// does not come back at once.
int allocateToolBarNumber()
{
    while (toolBarOfNumber(nextToolBarNumber) || nextToolBarNumber < 0)
        nextToolBarNumber = nextToolBarNumber < 0 ? 0x10000 : nextToolBarNumber + 1;
    return nextToolBarNumber++;
}

// A visible flat toolbar with tooltips on the parent, or 0.
HWND createToolBarWindow(HWND parent, int number, DWORD flags)
{
    if (toolBarCreationFails)
        return nullptr;
    const DWORD style = WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | (flags & WINDOW_STYLE_MASK);
    // A control id has only 16 bits, so number 0x10005 becomes id 5 and 0x10000 becomes 0. The
    // lookups therefore use the number in the record and not the control id.
    HWND window = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style, 0, 0, 0, 0, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(number & 0xFFFF)),
                                  GetModuleHandleW(nullptr), nullptr);
    if (window)
        SendMessageW(window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return window;
}

// The order decides when several bits are set: image-only beats both Office styles, and 2003 beats
// 2007. Image-only uses its flag value as the style; 0 means no style, which lets a combo fall
// back on the rebar's.
int uiStyleOfFlags(DWORD flags)
{
    if (flags & FLAG_IMAGE_ONLY)
        return static_cast<int>(FLAG_IMAGE_ONLY);
    if (flags & FLAG_OFFICE2003)
        return UISTYLE_OFFICE2003;
    if (flags & FLAG_OFFICE2007)
        return UISTYLE_OFFICE2007;
    return 0;
}

// Gives the toolbar three lists of the image size of its own; without a
// size, or when a list cannot be made, it keeps the facility's.
void makeImageLists(ToolBarEx& toolBar, int width, int height)
{
    // Set first, so that each early return leaves the record with valid lists. FreeToolBarEx
    // recognises this shared list and does not destroy it.
    toolBar.normalImages = toolBar.hotImages = toolBar.disabledImages = noImageList;
    if (width == 0 && height == 0)
        return;
    HIMAGELIST lists[3] = {};
    for (HIMAGELIST& list : lists)
        list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 0);
    // Either three lists are installed or none. Those already made are destroyed here, as nothing
    // else holds them yet.
    if (!lists[0] || !lists[1] || !lists[2]) {
        for (HIMAGELIST list : lists)
            if (list)
                ImageList_Destroy(list);
        return;
    }
    const UINT getters[3] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST};
    const UINT setters[3] = {TB_SETIMAGELIST, TB_SETHOTIMAGELIST, TB_SETDISABLEDIMAGELIST};
    for (int i = 0; i < 3; ++i) {
        // A toolbar control does not destroy its image lists, so a list being replaced is
        // destroyed here, and the new ones belong to the record until FreeToolBarEx.
        if (auto old = reinterpret_cast<HIMAGELIST>(SendMessageW(toolBar.window, getters[i], 0, 0)))
            ImageList_Destroy(old);
        SendMessageW(toolBar.window, setters[i], 0, reinterpret_cast<LPARAM>(lists[i]));
    }
    toolBar.normalImages = lists[0];
    toolBar.hotImages = lists[1];
    toolBar.disabledImages = lists[2];
}

LRESULT CALLBACK toolBarExPanelCallback(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The message packs the width into the low word and the height into the high one: 0x00160017 is 23
// wide and 22 high.
int buttonHeightOf(HWND toolBar) { return HIWORD(SendMessageW(toolBar, TB_GETBUTTONSIZE, 0, 0)); }

}  // namespace

// Accepts the toolbar's number or its window handle. The panel handle that CreateToolBarEx returns
// for a number chosen by the caller is not matched, so such a toolbar is addressed by that number.
ToolBarEx* findToolBar(intptr_t reference)
{
    for (const auto& toolBar : toolBarList)
        if (toolBar->number == reference || reinterpret_cast<intptr_t>(toolBar->window) == reference)
            return toolBar.get();
    return nullptr;
}

ToolBarEx* toolBarOfNumber(int number)
{
    for (const auto& toolBar : toolBarList)
        if (toolBar->number == number)
            return toolBar.get();
    return nullptr;
}

// Compares record addresses, which stay valid while the list grows because the list holds pointers
// to the records. Without the toolbar test, equal ids on two toolbars would be confused.
ToolBarExButton* buttonOfToolBar(const ToolBarEx& toolBar, int commandId)
{
    for (const auto& button : toolBarButtonList)
        if (button->toolBar == &toolBar && button->commandId == commandId)
            return button.get();
    return nullptr;
}

// ---- 2. Layout and hooks --------------------------------------------------------------

void layoutToolBarEx(ToolBarEx& toolBar)
{
    // Places the gadgets over their buttons, then fits the toolbar and its panel to the parent's
    // width and the rows that result. It has to run again after a change of button size or of the
    // buttons themselves.
    constexpr UINT placement = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    for (const auto& button : toolBarButtonList) {
        if (button->toolBarWindow != toolBar.window || !button->embeddedControl)
            continue;
        const LRESULT index = SendMessageW(toolBar.window, TB_COMMANDTOINDEX, static_cast<WPARAM>(button->commandId), 0);
        RECT rect{};
        // The index is -1 when the control has no button with that id; such a gadget stays where
        // it is.
        if (index < 0 || !SendMessageW(toolBar.window, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)))
            continue;
        const int height = rect.bottom - rect.top - button->padBottom;
        // The width follows the button, less both side paddings: a button of 130 with 4 and 6
        // leaves 120.
        SetWindowPos(button->embeddedControl, nullptr, rect.left + button->padLeft, rect.top + button->padTop,
                     rect.right - rect.left - button->padLeft - button->padRight, height, placement);
        wchar_t className[16] = {};
        GetClassNameW(button->embeddedControl, className, 16);
        if (lstrcmpiW(className, L"ComboBox") == 0)
            SendMessageW(button->embeddedControl, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - 6);
    }

    // The toolbar's ideal size ignores the width; it wraps at the width it
    // is given, so it is sized first and its rows are read after.
    if (!IsWindow(toolBar.panel))
        return;
    RECT client{};
    GetClientRect(GetParent(toolBar.panel), &client);
    const int width = client.right - client.left;
    RECT panelRect{};
    // The old place is kept in screen coordinates, to tell at the end whether anything moved and
    // what has to be repainted.
    GetWindowRect(toolBar.panel, &panelRect);
    constexpr UINT sizing = SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOZORDER | SWP_NOACTIVATE;
    // With CCS_NORESIZE the control leaves its own size alone on TB_AUTOSIZE, so its width and
    // height are set by hand in that case.
    const bool sizesItself = !(GetWindowLongW(toolBar.window, GWL_STYLE) & CCS_NORESIZE);
    // The panel gets its new width first and keeps its height, so the toolbar inside can wrap at
    // the final width.
    SetWindowPos(toolBar.panel, nullptr, 0, 0, width, panelRect.bottom - panelRect.top, sizing);
    RECT toolBarRect{};
    GetWindowRect(toolBar.window, &toolBarRect);
    if (!sizesItself)
        SetWindowPos(toolBar.window, nullptr, 0, 0, width, toolBarRect.bottom - toolBarRect.top, sizing | SWP_NOMOVE);
    SendMessageW(toolBar.window, TB_AUTOSIZE, 0, 0);
    // The rows are valid only after TB_AUTOSIZE has wrapped the buttons. Two rows of 22 give a
    // height of 44.
    int height = static_cast<int>(SendMessageW(toolBar.window, TB_GETROWS, 0, 0)) * buttonHeightOf(toolBar.window);
    // Rows and button height can multiply to 0, as with no rows; the control's own maximum size
    // then supplies the height.
    if (height <= 0) {
        SIZE size{};
        SendMessageW(toolBar.window, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        height = size.cy;
    }
    if (!sizesItself)
        SetWindowPos(toolBar.window, nullptr, 0, 0, width, height, sizing | SWP_NOMOVE);
    SetWindowPos(toolBar.panel, nullptr, 0, 0, width, height, SWP_NOREDRAW | SWP_NOOWNERZORDER);

    // Sized without redrawing: what the panel left and what it now covers
    // are painted once, after.
    RECT now{};
    GetWindowRect(toolBar.panel, &now);
    // An unchanged rectangle needs no repaint. Otherwise the union of old and new covers both the
    // strip left behind and the one now covered, and is mapped to the parent because RedrawWindow
    // expects its client coordinates.
    if (!EqualRect(&now, &panelRect)) {
        RECT area{};
        UnionRect(&area, &now, &panelRect);
        HWND parent = GetParent(toolBar.panel);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
        RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

void installMenuHooks(HWND window)
{
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    installCallWndProcHook(thread);
    // One keyboard hook serves the library: once it is set, later calls keep it, with the thread
    // it was first given.
    if (!keyboardHookHandle)
        keyboardHookHandle = SetWindowsHookExW(WH_KEYBOARD, menuKeyboardHook, nullptr, thread);
    // The font is made once and then kept. If the query fails it stays null and the next toolbar
    // tries again.
    if (!menuFont) {
        NONCLIENTMETRICSW metrics{};
        // 500 bytes is the Unicode structure without its last member, iPaddedBorderWidth. Windows
        // accepts this size both before and after that member was introduced.
        metrics.cbSize = 500;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0))
            menuFont = CreateFontIndirectW(&metrics.lfMenuFont);
    }
}

}  // namespace tavlin

using namespace tavlin;

// ---- 3. Exports -------------------------------------------------------------------------

extern "C" {

// A toolBar of -1 asks for a new number; any other must be free and not negative. The caller who
// passed -1 gets the number back, one who chose a number gets the panel's handle, and failure
// gives 0.
INT_PTR TAVLIN_API CreateToolBarEx(int toolBar, HWND parent, int imageWidth, int imageHeight, int flags)
try {
    ensureLibraryInitialized();
    if (toolBar < -1 || (toolBar != -1 && toolBarOfNumber(toolBar)) || !IsWindow(parent))
        return 0;
    // The size of 100 by 100 is provisional; layoutToolBarEx at the end sets the real one.
    const INT_PTR panelNumber = CreatePanelEx(-1, parent, 0, 0, 100, 100, toolBarExPanelCallback);
    HWND panel = panelNumber ? PanelExID(panelNumber, -1) : nullptr;
    if (!panel)
        return 0;
    AddPanelExPage(panelNumber, 0);
    HWND page = PanelExID(panelNumber, 0);
    const int number = toolBar == -1 ? allocateToolBarNumber() : toolBar;
    // A missing page is treated like a failed toolbar, so both end in the cleanup below.
    HWND window = page ? createToolBarWindow(page, number, static_cast<DWORD>(flags)) : nullptr;
    if (!window) {
        // The panel and its number go with the failed toolbar.
        FreePanelEx(panelNumber);
        return 0;
    }

    auto record = std::make_unique<ToolBarEx>();
    record->number = number;
    record->window = window;
    record->page = page;
    record->panel = panel;
    record->flags = static_cast<DWORD>(flags) | TBSTYLE_TOOLTIPS;
    record->uiStyle = uiStyleOfFlags(static_cast<DWORD>(flags));
    // Taken before the move: the pointer is empty afterwards, but the record itself stays at the
    // same address.
    ToolBarEx& made = *record;
    toolBarList.push_back(std::move(record));
    // Calls that name no toolbar, such as ToolBarExGadget, work on this one from now on.
    currentToolBar = number;

    const DWORD hideClipped = (flags & FLAG_HIDE_CLIPPED) ? TBSTYLE_EX_HIDECLIPPEDBUTTONS : 0;
    // A mask of 0 means that the whole extended style is replaced, not just the bits given.
    SendMessageW(window, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | hideClipped);
    const DWORD style = static_cast<DWORD>(SendMessageW(window, TB_GETSTYLE, 0, 0));
    // The style is read back first, so the bits the window already has are kept. The mask is
    // applied last and removes the two private flags that come in again with the caller's value.
    SendMessageW(window, TB_SETSTYLE, 0,
                 static_cast<LPARAM>((style | static_cast<DWORD>(flags) | TBSTYLE_TOOLTIPS | TBSTYLE_CUSTOMERASE) &
                                     WINDOW_STYLE_MASK));
    makeImageLists(made, imageWidth, imageHeight);
    // The page is the toolbar's parent and so receives its notifications, which is why it is the
    // window subclassed.
    subclassHostWindow(page, true);
    installMenuHooks(page);
    // Comes after the image lists, since the image size affects the button size and with it the
    // panel's height.
    layoutToolBarEx(made);
    return toolBar == -1 ? number : reinterpret_cast<INT_PTR>(panel);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API FreeToolBarEx(INT_PTR reference)
try {
    bool freed = false;
    for (size_t i = 0; i < toolBarList.size();) {
        ToolBarEx* toolBar = toolBarList[i].get();
        // A reference of -1 matches every toolbar; otherwise it may be the number or the window
        // handle.
        if (reference != -1 && toolBar->number != reference && reinterpret_cast<intptr_t>(toolBar->window) != reference) {
            ++i;
            continue;
        }
        for (size_t b = 0; b < toolBarButtonList.size();) {
            ToolBarExButton& button = *toolBarButtonList[b];
            if (button.toolBarNumber != toolBar->number) {
                ++b;
                continue;
            }
            auto tip = std::find_if(toolBarTooltipList.begin(), toolBarTooltipList.end(),
                                    [&](const auto& entry) { return entry->commandId == button.commandId; });
            if (tip != toolBarTooltipList.end())
                toolBarTooltipList.erase(tip);
            // DestroyWindow takes child windows with it. The gadgets belong to the program, so
            // they are hidden and moved to the root window before the toolbar goes.
            if (IsWindow(button.embeddedControl)) {
                ShowWindow(button.embeddedControl, SW_HIDE);
                SetParent(button.embeddedControl, GetAncestor(button.embeddedControl, GA_ROOT));
            }
            // The next button slides into this position, so the index must not advance.
            toolBarButtonList.erase(toolBarButtonList.begin() + static_cast<std::ptrdiff_t>(b));
        }
        // The shared list is left alone, as other toolbars may be using it.
        for (HIMAGELIST list : {toolBar->normalImages, toolBar->hotImages, toolBar->disabledImages})
            if (list && list != noImageList)
                ImageList_Destroy(list);
        destroyTitleShadowsOf(toolBar->window);
        if (IsWindow(toolBar->window))
            DestroyWindow(toolBar->window);
        toolBarList.erase(toolBarList.begin() + static_cast<std::ptrdiff_t>(i));
        freed = true;
        if (reference != -1)
            break;
    }
    // Freeing everything succeeds even when there was no toolbar; a single reference that matches
    // nothing gives 0.
    return reference == -1 || freed ? 1 : 0;
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API ToolBarExID(int number)
try {
    // Only the number is looked up here; a window handle is not accepted as it is in findToolBar.
    const ToolBarEx* toolBar = toolBarOfNumber(number);
    return toolBar ? toolBar->window : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API ToolBarExHeight(INT_PTR toolBar)
try {
    const ToolBarEx* record = findToolBar(toolBar);
    return record ? buttonHeightOf(record->window) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetToolBarExHeight(INT_PTR toolBar, int height)
try {
    ToolBarEx* record = findToolBar(toolBar);
    if (!record)
        return 0;
    const int result =
        static_cast<int>(SendMessageW(record->window, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, static_cast<WORD>(height))));
    // A new button height changes the rows, so the gadgets and the panel are fitted again, but
    // only if the control accepted the size.
    if (result == 1)
        layoutToolBarEx(*record);
    return result;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetToolBarExStyle(INT_PTR toolBar, int style)
try {
    ToolBarEx* record = findToolBar(toolBar);
    if (!record)
        return 0;
    // Stored before the redraw, which paints at once and reads the style from the record.
    record->uiStyle = style;
    rebuildDisabledImages(record->number, 4);
    // Starts at the root window, so everything around the toolbar is repainted as well, before the
    // call returns.
    RedrawWindow(GetAncestor(record->window, GA_ROOT), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API DisableToolBarExButtonFade(INT_PTR toolBar)
try {
    ToolBarEx* record = findToolBar(toolBar);
    if (windowsVersion < WINDOWS_VISTA || !record)
        return 0;
    // Without the theme function there is nothing to switch off, and the call still reports
    // success.
    if (!uxTheme.SetWindowTheme)
        return 1;
    uxTheme.SetWindowTheme(record->window, L"", L"");
    if (record->uiStyle == UISTYLE_OFFICE2003 || record->uiStyle == UISTYLE_OFFICE2007) {
        const LRESULT size = SendMessageW(record->window, TB_GETBUTTONSIZE, 0, 0);
        // The Office styles get buttons three pixels higher, so 22 becomes 25. The width is passed
        // back unchanged, and the new height is noted in the record.
        const int height = HIWORD(size) + 3;
        SendMessageW(record->window, TB_SETBUTTONSIZE, 0, MAKELPARAM(LOWORD(size), height));
        record->enlargedButtonHeight = height;
    }
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ToolBarExToolTipDelay(INT_PTR toolBar, int initial, int autoPop, int reshow)
try {
    const ToolBarEx* record = findToolBar(toolBar);
    if (!record)
        return 0;
    HWND tooltip = reinterpret_cast<HWND>(SendMessageW(record->window, TB_GETTOOLTIPS, 0, 0));
    const std::pair<WPARAM, int> delays[] = {{TTDT_INITIAL, initial}, {TTDT_AUTOPOP, autoPop}, {TTDT_RESHOW, reshow}};
    // A delay of 0 leaves the current setting as it is. A toolbar without a tooltip control skips
    // the messages, and the result is still 1.
    for (const auto& [which, value] : delays)
        if (value != 0 && tooltip)
            SendMessageW(tooltip, TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<WORD>(value), 0));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
