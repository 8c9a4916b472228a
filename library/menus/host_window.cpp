// The host-window subclass: one procedure on every window that hears the
// notifications of menus, toolbars and rebars. It lets the window's own
// procedure answer first, then keeps combo gadgets, menu bars, live sizing
// and the library's theme state in step with what happened.
//
// Sections:
//   1. Installation and shut-down
//   2. Handlers
//   3. The procedure
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"

#include <algorithm>

namespace tavlin {

namespace {

// ---- 1. Installation and shut-down ------------------------------------------------------

SubclassedHost* hostOf(HWND window)
{
    // A linear search by handle, null for a window never subclassed or already forgotten. The list
    // owns its records through unique pointers, so a returned address survives growth of the list
    // but not forgetHost.
    for (const auto& host : subclassedHosts)
        if (host->window == window)
            return host.get();
    return nullptr;
}

// False for a dead handle, and also when another procedure has since been put on top of ours.
// Every place that writes a saved procedure back asks this first, because restoring beneath a
// later subclass would cut that one out of the chain.
bool runsHostProcedure(HWND window)
{
    return IsWindow(window) &&
           GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&hostWindowProc);
}

// Matches by the record's address, and a record not in the list changes nothing. Erasing destroys
// the record, so the caller's pointer is dead afterwards.
void forgetHost(const SubclassedHost* host)
{
    auto found = std::find_if(subclassedHosts.begin(), subclassedHosts.end(),
                              [&](const auto& entry) { return entry.get() == host; });
    if (found != subclassedHosts.end())
        subclassedHosts.erase(found);
}

}  // namespace

void subclassHostWindow(HWND window, bool clipChildren)
{
    // A second call for the same window must stop here: it would store hostWindowProc as its own
    // saved procedure, and the first message would then recurse without end. The clipChildren wish
    // of such a second call is ignored too.
    if (!IsWindow(window) || hostOf(window))
        return;
    auto host = std::make_unique<SubclassedHost>();
    host->window = window;
    host->newProcedure = hostWindowProc;
    // The swap returns the procedure that was in place, which hostWindowProc later reaches through
    // CallWindowProcW.
    host->savedProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hostWindowProc)));
    subclassedHosts.push_back(std::move(host));
    // The bit is added to the style the window has now, so its other style bits stay.
    if (clipChildren)
        SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_CLIPCHILDREN);
}

void restoreHostProcedures()
{
    // A window another procedure was put on since keeps us in its chain, and
    // so its record; the others are restored or dead and go.
    for (size_t i = 0; i < subclassedHosts.size();) {
        // The index advances only past a record that is kept; erasing moves the next record into
        // slot i. With records A, B, C and only B kept, A goes at 0, B moves to 0 and i becomes 1,
        // then C goes at 1.
        SubclassedHost& host = *subclassedHosts[i];
        if (IsWindow(host.window) && !runsHostProcedure(host.window)) {
            ++i;
            continue;
        }
        // A window already destroyed fails this test and merely loses its record.
        if (host.savedProcedure && runsHostProcedure(host.window))
            SetWindowLongPtrW(host.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(host.savedProcedure));
        subclassedHosts.erase(subclassedHosts.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void reopenThemeHandles()
{
    // Without the theme library nothing can be opened, so themes count as inactive.
    if (!uxThemeModule) {
        themesActive = 0;
        scrollBarTheme = nullptr;
        return;
    }
    HWND foreground = GetForegroundWindow();
    closeTheme(scrollBarTheme);
    scrollBarTheme = openTheme(foreground, L"scrollbar");
    // If the scroll bar theme does not open, the caption colour and the scheme chosen from it keep
    // their earlier values.
    if (scrollBarTheme && uxTheme.GetThemeSysColor) {
        themeCaptionColour = uxTheme.GetThemeSysColor(scrollBarTheme, COLOR_ACTIVECAPTION);
        pickColourSchemeName(themeCaptionColour);
    }
    themesActive = readThemesActive();
    // Each is closed before it is opened again, whatever the scroll bar's gave.
    for (HTHEME* handle : {&explorerBarTheme, &rebarTheme, &tabTheme, &toolbarTheme, &menuTheme, &buttonTheme})
        closeTheme(*handle);
    openClassThemes(foreground);
}

namespace {

// ---- 2. Handlers ----------------------------------------------------------------------------

void onComboCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word of wParam holds the notification code, and lParam the control's window. Other
    // kinds of control can send the same numbers, so the lookup of the combo's button below
    // decides whether the message concerns us.
    const UINT code = HIWORD(wParam);
    if ((code != CBN_DROPDOWN && code != CBN_CLOSEUP) || toolBarButtonList.empty())
        return;
    const HWND combo = reinterpret_cast<HWND>(lParam);
    ToolBarExButton* button = comboButtonOfWindow(combo);
    if (!button)
        return;
    if (code == CBN_DROPDOWN) {
        setComboState(*button, button->controlState | COMBO_DROPPED);
        return;
    }
    // Closing always clears the dropped bit, but the hot bit stays while the cursor is still over
    // the combo or a direct child of it, such as its edit field.
    int state = button->controlState & ~COMBO_DROPPED;
    POINT cursor{};
    GetCursorPos(&cursor);
    const HWND under = WindowFromPoint(cursor);
    if (under != combo && GetParent(under) != combo)
        state &= ~COMBO_HOT;
    setComboState(*button, state);
}

LRESULT onActivate(HWND window, WPARAM wParam)
{
    LockGuard guard(menuLock);
    HWND redrawnLast = nullptr;
    for (const auto& record : menuList) {
        if (record->hostWindow != window)
            continue;
        // Only the low byte is compared, because the high word of wParam tells whether the window
        // is minimized.
        record->hostInactive = LOBYTE(LOWORD(wParam)) == WA_INACTIVE ? 0xFF : 0;
        // Titles of one bar share its window, so a run of neighbouring records redraws it once:
        // records on bars A, A, B cause two redraws. A bar whose records were not adjacent would
        // be redrawn again, which is harmless.
        if (record->barWindow != redrawnLast) {
            RedrawWindow(record->barWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE);
            redrawnLast = record->barWindow;
        }
    }
    return 0;
}

LRESULT onNonClientMetrics()
{
    freeUiColourCaches();
    LockGuard guard(menuLock);
    // All records are marked stale before any title is measured again, popups included, though the
    // next loop skips those.
    for (const auto& record : menuList)
        record->markStale();
    for (const auto& record : menuList) {
        if (record->isPopup() || record->buttonId == -1)
            continue;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = 500;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0))
            if (HFONT font = CreateFontIndirectW(&metrics.lfMenuFont)) {
                // The old font is deleted only once its replacement exists, so a failed query or
                // creation leaves menuFont usable.
                if (menuFont)
                    DeleteObject(menuFont);
                menuFont = font;
            }
        remeasureMenuTitle(*record, true);
    }
    return 0;
}

// The toolbars in rebar bands of the window: their grandparent is it.
template <typename Act>
void forToolBarsInBands(HWND window, Act act)
{
    // A toolbar's parent is the rebar and the rebar's parent is the host, hence the two steps up.
    for (const auto& toolBar : toolBarList)
        if (IsWindow(toolBar->window) && GetParent(GetParent(toolBar->window)) == window)
            act(toolBar->window);
}

void onSizing(HWND window)
{
    // WM_SIZING comes repeatedly during a drag; setting the flag and the style bit again changes
    // nothing. Both last until onExitSizeMove takes them back.
    windowSizingActive = -1;
    forToolBarsInBands(window, [](HWND toolBar) {
        SetWindowLongW(toolBar, GWL_EXSTYLE, GetWindowLongW(toolBar, GWL_EXSTYLE) | WS_EX_COMPOSITED);
    });
}

void onExitSizeMove(HWND window)
{
    forToolBarsInBands(window, [](HWND toolBar) {
        SetWindowLongW(toolBar, GWL_EXSTYLE, GetWindowLongW(toolBar, GWL_EXSTYLE) & ~WS_EX_COMPOSITED);
        // RDW_UPDATENOW paints before the call returns, so this repaint still runs with
        // windowSizingActive at -1; the flag drops only after all toolbars are done.
        RedrawWindow(toolBar, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    });
    windowSizingActive = 0;
}

void readCompositionState()
{
    // When the function is absent or fails, the last known state is kept.
    if (dwmLibrary && dwm.DwmIsCompositionEnabled) {
        BOOL enabled = FALSE;
        if (SUCCEEDED(dwm.DwmIsCompositionEnabled(&enabled)))
            dwmCompositionEnabled = enabled;
    }
}

// The size of a menu item of ours; other items are the saved procedure's.
void onMeasureItem(LPARAM lParam)
{
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!measure || measure->CtlType != ODT_MENU)
        return;
    LockGuard guard(menuLock);
    // Item data that belongs to no item of ours leaves the sizes as the saved procedure filled
    // them in.
    const MenuExItem* item = menuItemOfData(measure->itemData);
    if (!item)
        return;
    if (HDC dc = CreateCompatibleDC(nullptr)) {
        measure->itemHeight = static_cast<UINT>(measureMenuItemHeight(dc, *item));
        DeleteDC(dc);
    }
    // A tall menu's scrolling copy keeps one width, unless a sub-menu opens from it.
    if (tallMenuCopy && submenuOpening != 1) {
        measure->itemWidth = static_cast<UINT>(tallMenuItemWidth);
        return;
    }
    // The padding follows the glyph size for the current font: a glyph size of 16 gives 14.
    menuGutterPadding = menuGlyphSize(menuFontPoints()) - 2;
    measure->itemWidth = static_cast<UINT>(measureMenuItemWidth(*item));
}

// Our menu items are drawn here; 0 when scrolling or a cached background
// left one undrawn.
LRESULT onDrawItem(HWND window, LPARAM lParam, LRESULT result)
{
    const auto* request = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!request || request->CtlType != ODT_MENU || request->itemData == 0)
        return result;
    return drawMenuItem(window, *request) ? result : 0;
}

void onThemeChanged()
{
    reopenThemeHandles();
    readCompositionState();
    freeUiColourCaches();
    {
        // The lock covers only the marking and is released before the rebar backgrounds are
        // rendered.
        LockGuard guard(menuLock);
        for (const auto& record : menuList)
            record->markStale();
    }
    renderRebarBackgrounds(1);
}

LRESULT onNotify(HWND window, NMHDR& header, LRESULT result)
{
    // Handlers here differ in what becomes of the saved procedure's result: some replace it when
    // they report the notification as handled, the hot-item handler always does, and the tooltip
    // and rebar cases pass it on unchanged.
    switch (header.code) {
    case NM_CUSTOMDRAW:
        return onToolBarCustomDraw(reinterpret_cast<NMTBCUSTOMDRAW&>(header), result);
    case TTN_GETDISPINFOW:
    case TTN_GETDISPINFOA:
        onToolTipText(header);
        return result;
    case TBN_DROPDOWN:
        return onButtonDropdown(window, reinterpret_cast<const NMTOOLBARW&>(header), false) ? 0 : result;
    case TBN_HOTITEMCHANGE:
        return onHotItemChange(window, reinterpret_cast<const NMTBHOTITEM&>(header));
    case NM_KEYDOWN:
        return onBarKeyDown(window, reinterpret_cast<const NMKEY&>(header)) ? 1 : result;
    default:
        onRebarNotify(window, header);
        return result;
    }
}

}  // namespace

// ---- 3. The procedure -----------------------------------------------------------------------

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SubclassedHost* host = hostOf(window);
    // Copied out of the record because the saved procedure may destroy the window. The nested
    // WM_NCDESTROY then frees the record, so host must not be touched after the call below; the
    // handlers get the window handle instead.
    const WNDPROC saved = host ? host->savedProcedure : nullptr;
    if (message == WM_NCDESTROY) {
        // The handle may come back on another window: it is forgotten here.
        if (host) {
            // Unhooking and forgetting come before the last message is passed on; the local copy
            // of the saved procedure still works once the record is gone.
            if (saved && runsHostProcedure(window))
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
            forgetHost(host);
        }
        return saved ? CallWindowProcW(saved, window, message, wParam, lParam) : 0;
    }
    const LRESULT result = saved ? CallWindowProcW(saved, window, message, wParam, lParam) : 0;
    switch (message) {
    case WM_COMMAND:
        onComboCommand(wParam, lParam);
        break;
    case WM_ACTIVATE:
        return onActivate(window, wParam);
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETNONCLIENTMETRICS)
            return onNonClientMetrics();
        if (wParam == SPI_SETDROPSHADOW)
            SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &dropShadowEnabled, 0);
        break;
    case WM_SIZING:
        onSizing(window);
        break;
    case WM_EXITSIZEMOVE:
        onExitSizeMove(window);
        break;
    case WM_THEMECHANGED:
        onThemeChanged();
        break;
    case WM_DWMCOMPOSITIONCHANGED:
        readCompositionState();
        break;
    case WM_MEASUREITEM:
        onMeasureItem(lParam);
        break;
    case WM_DRAWITEM:
        return onDrawItem(window, lParam, result);
    // wParam is the kind of resize and the low word of lParam the new client width. The saved
    // procedure has already handled the message, but its result is replaced by 0.
    case WM_SIZE:
        placeHostRebars(window, static_cast<int>(wParam), LOWORD(lParam));
        return 0;
    // For example, a toolbar's custom draw reaching its listed rebar has the toolbar as sender and
    // is skipped, while the rebar's own notification reaching the host passes, since the host is
    // not in rebarList.
    case WM_NOTIFY:
        // A rebar owning its chevron menu runs this procedure too: it hears
        // its children, whose notifications are not its own.
        if (lParam && (reinterpret_cast<const NMHDR*>(lParam)->hwndFrom == window ||
                       std::none_of(rebarList.begin(), rebarList.end(),
                                    [&](const auto& rebar) { return rebar->window == window; })))
            return onNotify(window, *reinterpret_cast<NMHDR*>(lParam), result);
        break;
    default:
        // Registered window messages start at 0xC000. One that onAfterTitleLoop does not claim
        // keeps the saved procedure's result.
        if (message >= 0xC000 && onAfterTitleLoop(window, message, wParam, lParam))
            return 0;
        break;
    }
    return result;
}

}  // namespace tavlin
