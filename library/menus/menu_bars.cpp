// Menu bars: a toolbar on the host window with one text button per title,
// each title a popup menu of its own. The bar's records share its number.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

namespace {

// Menu bars are flat list toolbars that wrap, never resize or divide.
constexpr int MENU_BAR_FLAGS = 6740;

// The rest of the menu code tests for the number 6, as sizeMenuTitleButton and lookOfStyle do, so
// a style has to pass through here before it is stored in a record. Other styles come back
// unchanged.
int normalisedStyle(int style) { return style == UISTYLE_OFFICE2003 ? 6 : style; }


// TB_GETBUTTONSIZE packs the width in the low word and the height in the high word.
int buttonHeightOf(HWND bar) { return HIWORD(SendMessageW(bar, TB_GETBUTTONSIZE, 0, 0)); }

// A rebar band holding the bar keeps its margin over the buttons' height.
void adjustRebarBand(HWND bar, int oldButtonHeight)
{
    const HWND parent = GetParent(bar);
    // The bar's parent may be the host window itself, which knows nothing of RB_ messages, so a
    // parent not in rebarList is left alone.
    if (std::none_of(rebarList.begin(), rebarList.end(), [&](const auto& rebar) { return rebar->window == parent; }))
        return;
    const int count = static_cast<int>(SendMessageW(parent, RB_GETBANDCOUNT, 0, 0));
    for (int band = 0; band < count; ++band) {
        REBARBANDINFOW info{};
        info.cbSize = 80;
        info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
        if (!SendMessageW(parent, RB_GETBANDINFOW, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info)) ||
            info.hwndChild != bar)
            continue;
        // The mask is narrowed so that setting the band writes back just the size fields. They
        // still hold the values read above, apart from the one changed next.
        info.fMask = RBBIM_CHILDSIZE;
        // The margin is the old band height less the old button height. A band of 26 over buttons
        // of 22 has a margin of 4, so buttons grown to 24 give 28. The casts to int let the margin
        // be negative.
        info.cyMinChild = static_cast<UINT>(buttonHeightOf(bar) + (static_cast<int>(info.cyMinChild) - oldButtonHeight));
        SendMessageW(parent, RB_SETBANDINFOW, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info));
        return;
    }
}

}  // namespace

std::wstring toolBarButtonText(HWND bar, int buttonId)
{
    // The first call, with no buffer, returns the length without the terminator, or -1 for an
    // unknown button. The second call also writes the terminator, hence the extra character that
    // is trimmed off again at the end.
    const LRESULT length = SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(buttonId), 0);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(buttonId), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void sizeMenuTitleButton(HWND bar, int buttonId, int style, bool office2007Correction)
{
    const std::wstring text = toolBarButtonText(bar, buttonId);
    // If no DC can be had the rectangle stays empty, and the title still gets a width from the
    // fixed 18 and a height from the minimum of 14.
    RECT rect{};
    if (HDC dc = CreateCompatibleDC(nullptr)) {
        HGDIOBJ old = menuFont ? SelectObject(dc, menuFont) : nullptr;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
    }
    // A text of 40 by 15 gives 58 by 15. Style 6 cuts that to 56 by 12, and the button is then
    // made 12 + 8 = 20 high. The minimum height is applied before the style's cut, so style 6 can
    // go down to 11.
    int width = rect.right - rect.left + 18;
    int height = rect.bottom - rect.top;
    if (height < 14)
        height = 14;
    if (style == 6) {
        width -= 2;
        height -= 3;
    } else if (style == UISTYLE_OFFICE2007 && office2007Correction) {
        width -= 2;
        height -= 2;
    }
    // The height set here holds for the whole toolbar, so the title measured last decides it. The
    // width is set for this button alone.
    SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, height + 8));
    setToolBarButtonWidth(bar, buttonId, width);
}

void remeasureMenuTitle(const MenuExMenu& title, bool office2007Correction)
{
    // The old height must be read before the button is resized, because adjustRebarBand works out
    // the band's margin from it.
    const int oldHeight = buttonHeightOf(title.barWindow);
    sizeMenuTitleButton(title.barWindow, title.buttonId, title.style, office2007Correction);
    adjustRebarBand(title.barWindow, oldHeight);
}

void remeasureMenuBarTitles(HWND bar)
{
    // A placeholder record has no button to measure, so it is passed over.
    for (const auto& record : menuList)
        if (record->kind == MenuKind::BarTitle && record->barWindow == bar)
            remeasureMenuTitle(*record, true);
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

INT_PTR TAVLIN_API CreateMenuEx(int number, HWND host, int style)
try {
    ensureLibraryInitialized();
    LockGuard menus(menuLock);
    const ControlIdEntry* entry = allocateControlId(number);
    if (!entry)
        return 0;
    // The number is reserved before the toolbar is made, so each failure after this point has to
    // release it again.
    const int32_t id = entry->id;
    const INT_PTR toolBarNumber = IsWindow(host) ? CreateToolBarEx(-1, host, 0, 0, MENU_BAR_FLAGS) : 0;
    HWND bar = toolBarNumber ? ToolBarExID(static_cast<int>(toolBarNumber)) : nullptr;
    if (!bar) {
        releaseControlId(id);
        return 0;
    }
    LockGuard toolBars(toolBarListLock);
    if (ToolBarEx* record = findToolBar(reinterpret_cast<intptr_t>(bar)))
        record->menuBar = 1;
    SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, 0);
    if (uxTheme.SetWindowTheme)
        uxTheme.SetWindowTheme(bar, L"", L"");
    SendMessageW(bar, TB_SETPADDING, 0, MAKELPARAM(0, 0));

    // An empty bar still needs a record, since MenuTitleEx finds the bar's window, host and style
    // through the first record with its number.
    auto placeholder = std::make_unique<MenuExMenu>();
    placeholder->number = id;
    placeholder->kind = MenuKind::BarPlaceholder;
    placeholder->hostWindow = host;
    placeholder->barWindow = bar;
    placeholder->style = normalisedStyle(style);
    menuList.push_back(std::move(placeholder));
    currentMenuNumber = id;
    activeMenuBar = bar;

    subclassHostWindow(host, true);
    installMenuHooks(host);
    // A caller that passed -1 gets the allocated number back, and one that chose its own number
    // gets the bar's window handle.
    return number == -1 ? static_cast<INT_PTR>(id) : reinterpret_cast<INT_PTR>(bar);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MenuTitleEx(const wchar_t* text)
try {
    LockGuard guard(menuLock);
    if (currentMenuNumber == -1)
        return 0;
    auto first = std::find_if(menuList.begin(), menuList.end(), [](const auto& record) {
        return record->kind != MenuKind::ToolBarDropdown && record->number == currentMenuNumber;
    });
    if (first == menuList.end() || !(*first)->isBar())
        return 0;
    // These are copied out because storing the first title destroys the placeholder that first
    // points to, while the bar and style are still needed afterwards.
    const HWND host = (*first)->hostWindow, bar = (*first)->barWindow;
    const int style = (*first)->style;
    ToolBarEx* toolBar = findToolBar(reinterpret_cast<intptr_t>(bar));
    HMENU popup = toolBar && !popupCreationFails ? CreatePopupMenu() : nullptr;
    if (!popup)
        return 0;
    // The title goes on this menu's bar, whatever toolbar was made since.
    const int savedToolBar = currentToolBar;
    currentToolBar = toolBar->number;
    const int buttonId = ToolBarButtonEx(-1, text, BTNS_DROPDOWN);
    // The current toolbar is put back before the result is tested, so a failed button leaves it as
    // it was too.
    currentToolBar = savedToolBar;
    // No record holds the popup yet, so it has to be destroyed here.
    if (!buttonId) {
        DestroyMenu(popup);
        return 0;
    }

    // A later title is inserted straight after the first record, so titles A, B and C stand in
    // menuList as A, C, B. List order is therefore not button order.
    auto title = std::make_unique<MenuExMenu>();
    title->number = currentMenuNumber;
    title->kind = MenuKind::BarTitle;
    title->hostWindow = host;
    title->barWindow = bar;
    title->menuHandle = popup;
    title->buttonId = buttonId;
    title->style = style;
    // The placeholder goes only once the first title is in.
    if ((*first)->kind == MenuKind::BarPlaceholder)
        *first = std::move(title);
    else
        menuList.insert(first + 1, std::move(title));
    currentMenuHandle = popup;
    sizeMenuTitleButton(bar, buttonId, style, true);
    layoutToolBarEx(*toolBar);
    return 0;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
