// Opening the menu of a menu-bar title or a toolbar dropdown button: the
// popup goes below the button (above when it does not fit), inside the work
// area and joined to the button; a menu that fits on neither side shows as
// a trimmed copy. The mouse along the bar and the arrow keys move the menu
// from title to title.
//
// Sections:
//   1. Loop state and lookups
//   2. Placement and the tall-menu copy
//   3. Running a menu
//   4. The notifications
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

// ---- 1. Loop state and lookups ------------------------------------------------------------

int nextTitleIndex = -1;
int hitTitleIndex = -1;
int barKeyboardMode = 0;
int submenuDepth = 0;
bool titlePressEnded = false;
std::vector<Mnemonic> mnemonicList;
HMENU tallMenuSource = nullptr;
int tallMenuHeight = 0;

namespace {

constexpr int SPACER_COMMAND = -13370;
constexpr int BOTTOM_SCROLL_COMMAND = -13373;

// Posted to the bar's parent after a title's loop: wParam the bar, lParam
// 0 to open nextTitleIndex, 1 to take the hot item off the bar once the
// toolbar has finished the press that opened the menu (it makes the
// pressed button hot again after its notification returns).
UINT afterTitleLoopMessage()
{
    static const UINT message = RegisterWindowMessageW(L"Tavlin_AfterTitleLoop");
    return message;
}

bool isLiveRecord(const MenuExMenu* record)
{
    return record && std::any_of(menuList.begin(), menuList.end(), [&](const auto& entry) { return entry.get() == record; });
}

// The menu a button opens: the first record of the bar's button; a record
// pointing at a source hands over to it, a blocked one opens nothing.
struct ButtonMenu {
    MenuExMenu* found = nullptr;
    MenuExMenu* shown = nullptr;
    bool title() const { return found && !found->isPopup(); }
};

ButtonMenu findButtonMenu(HWND bar, int id)
{
    ButtonMenu menu;
    for (const auto& record : menuList) {
        if (record->barWindow != bar || record->buttonId != id)
            continue;
        menu.found = record.get();
        break;
    }
    if (!menu.found)
        return menu;
    switch (menu.found->sourceMenu.kind) {
    case SourceMenu::Kind::Blocked:
        break;
    case SourceMenu::Kind::Record:
        if (isLiveRecord(menu.found->sourceMenu.record))
            menu.shown = menu.found->sourceMenu.record;
        break;
    case SourceMenu::Kind::None:
        menu.shown = menu.found;
        break;
    }
    if (menu.shown && !menu.shown->menuHandle)
        menu.shown = nullptr;
    return menu;
}

int styleOffsetOf(int style) { return style == UISTYLE_WHIDBEY ? 1 : 0; }
bool isOfficeOpeningStyle(int style) { return style == 6 || style == UISTYLE_OFFICE2007; }

void redrawBar(HWND bar, UINT flags)
{
    SendMessageW(bar, WM_SETREDRAW, TRUE, 0);
    RECT update{};
    const BOOL pending = GetUpdateRect(bar, &update, FALSE);
    MenuLockRelease release;
    RedrawWindow(bar, pending ? &update : nullptr, nullptr, flags);
}

// ---- 2. Placement and the tall-menu copy ------------------------------------------------------

struct Opening {
    HWND bar = nullptr;
    HWND host = nullptr;
    int id = 0;
    ButtonMenu menu;
    bool fromDropdown = true;  // TBN_DROPDOWN, not a move along the bar
    RECT screen{};             // the button
    int style = 0;
    HMENU shownHandle = nullptr;
    MenuExMenu* shownRecord = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

MenuExItem* itemOfCommand(const MenuExMenu* menu, int command)
{
    for (auto item = menuItemList.rbegin(); item != menuItemList.rend(); ++item)
        if ((*item)->menu == menu && (*item)->command == command)
            return item->get();
    return nullptr;
}

// Copies the leading items of the shown menu into a popup record that binds
// no shortcuts, and trims it until it fits above or below the button.
void buildTallCopy(Opening& opening, const RECT& work, int styleOffset)
{
    MenuExMenu& source = *opening.shownRecord;
    const int savedNumber = currentMenuNumber;
    const HMENU savedHandle = currentMenuHandle;
    source.openedFromButton = 255;
    tallMenuSource = source.menuHandle;
    tallMenuCopy = CreatePopupMenuEx(-1, source.style);
    MenuExMenu* copy = tallMenuCopy ? menuRecordOfHandle(tallMenuCopy) : nullptr;
    if (!copy) {
        tallMenuCopy = nullptr;
        currentMenuNumber = savedNumber;
        currentMenuHandle = savedHandle;
        return;
    }
    copy->registersNoHotKeys = true;
    copy->barWindow = source.barWindow;
    copy->buttonId = source.buttonId;
    copy->hostWindow = source.hostWindow;
    HDC measuring = CreateCompatibleDC(nullptr);
    for (int position = 0;; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        if (!GetMenuItemInfoW(tallMenuSource, static_cast<UINT>(position), TRUE, &info))
            break;
        const MenuExItem* item = menuItemOfData(info.dwItemData);
        const std::wstring text = item ? item->text : std::wstring();
        if (item && !text.empty() && measuring) {
            scrollItemHeight = measureMenuItemHeight(measuring, *item);
            menuGutterPadding = menuGlyphSize(menuFontPoints()) - 2;
        }
        const size_t ampersand = text.find(L'&');
        if (ampersand != std::wstring::npos && ampersand + 1 < text.size())
            mnemonicList.push_back({static_cast<wchar_t>(towupper(text[ampersand + 1])), static_cast<int>(info.wID)});
        const int command = item ? item->command : static_cast<int>(info.wID);
        MenuItemEx(command, text.c_str(), nullptr, nullptr, nullptr, reinterpret_cast<INT_PTR>(info.hSubMenu));
        MENUITEMINFOW state{};
        state.cbSize = sizeof state;
        state.fMask = MIIM_STATE;
        state.fState = info.fState;
        SetMenuItemInfoW(tallMenuCopy, info.wID, FALSE, &state);
        if (item && item->images)
            if (MenuExItem* made = itemOfCommand(copy, command))
                copyMenuItemImages(*made, *item);
    }
    if (measuring)
        DeleteDC(measuring);
    // Trim from the end; when even an empty copy fits nowhere, it opens on
    // the side with more room (below on a tie) and scrolls.
    const int top = opening.screen.top, bottom = opening.screen.bottom;
    int height = 0;
    for (;;) {
        const int count = GetMenuItemCount(tallMenuCopy);
        if (count > 0)
            RemoveMenuItemEx(reinterpret_cast<INT_PTR>(tallMenuCopy), count - 1, 1);
        height = measurePopupMenuHeight(tallMenuCopy);
        const int needed = height + scrollItemHeight + 7;
        if (bottom + needed < work.bottom - 2) {
            popupOpensUpward = 0;
            break;
        }
        if (top + styleOffset - needed > work.top) {
            popupOpensUpward = -1;
            break;
        }
        if (count <= 1) {
            popupOpensUpward = (top - work.top) > (work.bottom - bottom) ? -1 : 0;
            break;
        }
    }
    spacerHeight = 7;
    MenuItemEx(SPACER_COMMAND, L"", nullptr, nullptr, nullptr, 0);
    if (MenuExItem* spacer = itemOfCommand(copy, SPACER_COMMAND))
        spacer->value = -3;
    MenuItemEx(BOTTOM_SCROLL_COMMAND, L"", nullptr, nullptr, nullptr, 0);
    if (MenuExItem* scroll = itemOfCommand(copy, BOTTOM_SCROLL_COMMAND))
        scroll->value = -1;
    tallMenuItemWidth = opening.width - GetSystemMetrics(SM_CXMENUCHECK);
    tallMenuHeight = measurePopupMenuHeight(tallMenuCopy);
    opening.height = tallMenuHeight;
    opening.shownHandle = tallMenuCopy;
    opening.shownRecord = copy;
    currentMenuNumber = savedNumber;
    currentMenuHandle = savedHandle;
}

void dropTallCopy()
{
    if (!tallMenuCopy)
        return;
    // The worker edits the copy: it ends before the copy goes.
    stopScrollWorker();
    forgetTallMenuRetrack();
    tallMenuWindow = nullptr;
    scrollHoverActive = 0;
    ownHighlightKeysPending = 0;
    if (MenuExMenu* copy = menuRecordOfHandle(tallMenuCopy)) {
        copy->barWindow = reinterpret_cast<HWND>(-1);
        FreeMenuEx(copy->number);
    }
    popupPaintPhase = 0;
    if (MenuExMenu* source = menuRecordOfHandle(tallMenuSource)) {
        currentMenuNumber = source->number;
        currentMenuHandle = source->menuHandle;
        source->openedFromButton = 0;
    }
    tallMenuCopy = nullptr;
    tallMenuSource = nullptr;
    menuScrollActive = 0;
    mnemonicList.clear();
}

void placePopup(Opening& opening)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&opening.screen, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    const int styleOffset = styleOffsetOf(opening.style);
    int left = opening.screen.left;
    const int top = opening.screen.top;
    int bottom = opening.screen.bottom;
    if (left < work.left) {
        titleGapOffset = left - work.left;
        left = work.left;
    }
    if (opening.fromDropdown)
        popupOpensUpward = bottom - styleOffset - 1;
    {
        MenuLockRelease release;
        opening.width = CalcMenuItemWidth(opening.shownHandle);
    }
    popupScreenLeft = left;
    if (left + opening.width > work.right) {
        titleGapOffset = left + opening.width - work.right +
                         (opening.style == 6 || opening.style == UISTYLE_OFFICE2007 ? 4 : 2);
        popupScreenLeft = work.right - opening.width;
    }
    popupClampShift = 0;
    if (left + opening.width + 5 > work.right) {
        popupClampShift = left + opening.width - work.right + 6;
        left = work.right - opening.width - 5;
    }
    opening.height = measurePopupMenuHeight(opening.shownHandle);
    if (bottom + opening.height >= work.bottom + styleOffset - 1)
        popupOpensUpward = -1;
    if (popupOpensUpward == -1 && top + styleOffset + 1 - opening.height < work.top)
        buildTallCopy(opening, work, styleOffset);
    if (popupOpensUpward == -1) {
        bottom = top - opening.height + styleOffset + 2;
        if (opening.style < 5)
            bottom -= 1;
        if (opening.fromDropdown && opening.shownRecord->isPopup() && isOfficeOpeningStyle(opening.style))
            bottom += 2;
    }
    opening.x = left;
    opening.y = bottom - styleOffset - 1;
}

// ---- 3. Running a menu -------------------------------------------------------------------------

// Opens the button's menu and runs its loop (menuLock held on entry and
// on return).
void runButtonMenu(Opening& opening)
{
    MenuExMenu* found = opening.menu.found;
    const bool title = opening.menu.title();
    opening.shownRecord = opening.menu.shown;
    opening.shownHandle = opening.shownRecord->menuHandle;
    opening.style = opening.shownRecord->style;
    RECT button{};
    SendMessageW(opening.bar, TB_GETRECT, static_cast<WPARAM>(opening.id), reinterpret_cast<LPARAM>(&button));
    titleGapOffset = 0;
    firstPopupWindow = nullptr;
    submenuOpening = 0;
    selectedSubmenu = nullptr;
    if (!opening.fromDropdown)
        popupOpensUpward = 0;
    titleWidth = button.right - button.left;
    titleHeight = button.bottom - button.top;
    if (title) {
        menuBarTracking = -1;
    } else if (opening.fromDropdown) {
        if (isOfficeOpeningStyle(opening.style)) {
            button.bottom -= 2;
        } else if (opening.style == UISTYLE_WHIDBEY) {
            titleWidth += 4;
            button.bottom -= 1;
        }
        titleHeight = button.bottom - button.top;
    }
    if (!title)
        dropdownMenuOpen = 1;
    opening.screen = button;
    MapWindowPoints(opening.bar, nullptr, reinterpret_cast<POINT*>(&opening.screen), 2);
    titleScreenLeft = opening.screen.left;
    if (opening.fromDropdown)
        titleScreenBottom = opening.screen.bottom;
    if (title)
        installMenuBarFilter(opening.bar, MenuBarFilterRole::Title);

    placePopup(opening);
    // A dropdown's tall copy scrolls as a title's does, through the same filter.
    const bool filtered = title || (tallMenuCopy && opening.shownHandle == tallMenuCopy);
    if (!title && filtered)
        installMenuBarFilter(opening.bar, MenuBarFilterRole::Dropdown);
    MenuExMenu* shown = opening.shownRecord;
    openPopupWidth = opening.width;
    shown->popupWidth = opening.width;
    shown->popupHeight = opening.height;
    shown->openedFromButton = 255;
    found->openedFromButton = 255;
    shown->isOpen = 1;
    if (opening.fromDropdown) {
        SendMessageW(opening.bar, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
        redrawBar(opening.bar, RDW_UPDATENOW | RDW_ERASENOW);
    }
    shownMenuHandle = opening.shownHandle;
    openMenuRecord = shown;
    lastMenuSelectFlags = 0;
    activeMenuHandle = nullptr;
    // A keyboard opening highlights the first item: the key goes with its release.
    if (menuKeyState == 1 && opening.fromDropdown)
        postSimulatedKey(opening.bar, VK_DOWN);
    // Menus reached along the bar never animate.
    BOOL fading = FALSE;
    if (opening.fromDropdown)
        SystemParametersInfoW(SPI_GETMENUFADE, 0, &fading, 0);
    const UINT flags = (fading ? 0 : TPM_NOANIMATION) | TPM_VERTICAL;
    if (!title)
        if (const ToolBarEx* toolBar = findToolBar(reinterpret_cast<intptr_t>(opening.bar)))
            dropdownBorderBrush = reinterpret_cast<HBRUSH>(getOfficeUiColour(toolBar->uiStyle, 12, 0));
    {
        MenuLockRelease release;
        TrackPopupMenuEx(opening.shownHandle, flags, opening.x, opening.y, opening.bar, nullptr);
    }
    dropUnreadHighlightKeys();
    // The library ended the loop because the shown copy changed and the
    // system keeps a shown popup's first layout: the same copy is tracked
    // again at the same place, without the opening's effects.
    while (takeTallMenuRetrack()) {
        firstPopupWindow = nullptr;
        lastMenuSelectFlags = 0;
        activeMenuHandle = nullptr;
        {
            MenuLockRelease release;
            TrackPopupMenuEx(opening.shownHandle, TPM_NOANIMATION | TPM_VERTICAL, opening.x, opening.y, opening.bar,
                             nullptr);
        }
        dropUnreadHighlightKeys();
    }
    shownMenuHandle = nullptr;
    openMenuRecord = nullptr;
    if (isLiveRecord(shown)) {
        shown->openedFromButton = 0;
        shown->isOpen = 0;
    }
    if (isLiveRecord(found))
        found->openedFromButton = 0;
    menuBarTracking = 0;
    dropdownMenuOpen = 0;
    popupPaintPhase = 0;
    dropTallCopy();
    if (filtered)
        removeMenuBarFilter();
    redrawSavedPopupArea();
}

// The end of a title's loop: the bar is reset unless another title opens next.
void finishTitleLoop(const Opening& opening)
{
    if (titlePressEnded) {
        // The press on the open title closed it; it must not open it again.
        titlePressEnded = false;
        MSG pending{};
        while (PeekMessageW(&pending, opening.bar, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
        }
        nextTitleIndex = -1;
    }
    if (nextTitleIndex != -1) {
        PostMessageW(opening.host, afterTitleLoopMessage(), reinterpret_cast<WPARAM>(opening.bar), 0);
        return;
    }
    SendMessageW(opening.bar, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
    hitTitleIndex = -1;
    menuKeyState = 0;
    barKeyboardMode = 0;
    menuBarHotTitle = -1;
    if (savedFocus && IsWindow(savedFocus))
        SetFocus(savedFocus);
    savedFocus = nullptr;
    redrawBar(opening.bar, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
    PostMessageW(opening.host, afterTitleLoopMessage(), reinterpret_cast<WPARAM>(opening.bar), 1);
}

HWND barLeftHot = nullptr;

void CALLBACK clearBarHotItem(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (IsWindow(barLeftHot) && !shownMenuHandle && nextTitleIndex == -1 && barKeyboardMode != 1)
        SendMessageW(barLeftHot, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
    barLeftHot = nullptr;
}

// Opens a title by its button index, as a move along the bar does.
void openTitleAt(HWND host, HWND bar, int index)
{
    TBBUTTON button{};
    if (!SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return;
    LockGuard guard(menuLock);
    Opening opening;
    opening.bar = bar;
    opening.host = host;
    opening.id = button.idCommand;
    opening.menu = findButtonMenu(bar, button.idCommand);
    opening.fromDropdown = false;
    if (!opening.menu.title() || !opening.menu.shown)
        return;
    activeMenuBar = bar;
    menuBarHotTitle = index;
    nextTitleIndex = -1;
    SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(index), 0);
    // A switch made from the keyboard highlights the first item too.
    if (menuKeyState == -2) {
        menuKeyState = 1;
        postSimulatedKey(bar, VK_DOWN);
    }
    runButtonMenu(opening);
    finishTitleLoop(opening);
}

}  // namespace

void postSimulatedKey(HWND target, WPARAM key, LPARAM mark)
{
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
    const LPARAM extended = (key >= VK_PRIOR && key <= VK_DOWN) ? (1 << 24) : 0;
    PostMessageW(target, WM_KEYDOWN, key, 1 | scan | extended | mark);
    PostMessageW(target, WM_KEYUP, key, 1 | scan | extended | mark | (1u << 30) | (1u << 31));
}

// ---- 4. The notifications ---------------------------------------------------------------------

bool onButtonDropdown(HWND host, const NMTOOLBARW& notification, bool fromKeyboard)
{
    const HWND bar = notification.hdr.hwndFrom;
    LockGuard guard(menuLock);
    activeMenuBar = bar;
    Opening opening;
    opening.bar = bar;
    opening.host = host;
    opening.id = notification.iItem;
    opening.menu = findButtonMenu(bar, notification.iItem);
    if (!opening.menu.found || !opening.menu.shown)
        return false;
    if (hitTitleIndex != -1) {
        // The press that ended the last menu lay on a title: menu mode ends.
        hitTitleIndex = -1;
        if (savedFocus && IsWindow(savedFocus))
            SetFocus(savedFocus);
        savedFocus = nullptr;
        menuBarTracking = 0;
        redrawSavedPopupArea();
        redrawBar(bar, RDW_UPDATENOW | RDW_ERASENOW);
        return true;
    }
    if (fromKeyboard)
        menuKeyState = 1;
    if (menuKeyState != 1 && nextTitleIndex == -1)
        savedFocus = GetFocus();
    menuBarHotTitle = static_cast<int>(SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    if (opening.menu.title() && menuBarHotTitle < 0)
        menuBarHotTitle = static_cast<int>(SendMessageW(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(opening.id), 0));
    nextTitleIndex = -1;
    runButtonMenu(opening);
    if (opening.menu.title())
        finishTitleLoop(opening);
    if (menuKeyState == -2)
        menuKeyState = 1;
    return true;
}

LRESULT onHotItemChange(HWND host, const NMTBHOTITEM& change)
{
    if (nextTitleIndex == -1 || (change.dwFlags & HICF_LEAVING))
        return 0;
    const HWND bar = change.hdr.hwndFrom;
    int index = -1;
    {
        LockGuard guard(menuLock);
        for (const auto& record : menuList)
            if (record->barWindow == bar && !record->isPopup() && record->buttonId == change.idNew) {
                index = static_cast<int>(SendMessageW(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(change.idNew), 0));
                break;
            }
    }
    // The release of the press that opened the last menu reports its own
    // button: only the title the mouse moved to opens (the posted request
    // opens it otherwise).
    if (index < 0 || index != nextTitleIndex)
        return 0;
    openTitleAt(host, bar, index);
    return nextTitleIndex == -1 && hitTitleIndex == -1 ? 2 : 0;
}

bool onAfterTitleLoop(HWND host, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != afterTitleLoopMessage())
        return false;
    const HWND bar = reinterpret_cast<HWND>(wParam);
    if (!IsWindow(bar) || shownMenuHandle)
        return true;
    if (lParam == 0 && nextTitleIndex != -1)
        openTitleAt(host, bar, nextTitleIndex);
    else if (lParam == 1) {
        // The release of that press may still be queued, and input comes
        // after posted messages: a timer comes after both.
        barLeftHot = bar;
        SetTimer(nullptr, 0, 1, clearBarHotItem);
    }
    return true;
}

// Down or Enter on the hot title of a bar opens it; Left and Right move
// the hot title. Other keys are the toolbar's.
bool onBarKeyDown(HWND host, const NMKEY& key)
{
    const HWND bar = key.hdr.hwndFrom;
    {
        LockGuard guard(menuLock);
        if (std::none_of(menuList.begin(), menuList.end(),
                         [&](const auto& record) { return record->barWindow == bar && !record->isPopup(); }))
            return false;
    }
    // A highlight key the library posted for a loop that has ended is no
    // key of the user's: neither the bar nor the toolbar acts on it.
    if (key.uFlags & HIWORD(OWN_KEY_MARK))
        return true;
    const int count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    const int hotIndex = static_cast<int>(SendMessageW(bar, TB_GETHOTITEM, 0, 0));
    if (count <= 0)
        return false;
    switch (key.nVKey) {
    case VK_LEFT:
    case VK_RIGHT: {
        const int step = key.nVKey == VK_LEFT ? count - 1 : 1;
        SendMessageW(bar, TB_SETHOTITEM, static_cast<WPARAM>(((hotIndex < 0 ? 0 : hotIndex) + step) % count), 0);
        return true;
    }
    case VK_DOWN:
    case VK_RETURN: {
        if (hotIndex < 0)
            return false;
        TBBUTTON button{};
        SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(hotIndex), reinterpret_cast<LPARAM>(&button));
        NMTOOLBARW notification{};
        notification.hdr.hwndFrom = bar;
        notification.hdr.code = TBN_DROPDOWN;
        notification.iItem = button.idCommand;
        barKeyboardMode = 0;
        onButtonDropdown(host, notification, true);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace tavlin
