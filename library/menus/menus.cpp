// Menu records and the building API: free popup menus whose items are all
// owner-drawn, one MenuExMenu per menu and one MenuExItem per item, each
// item's shortcut bound as a hot key.
//
// Sections:
//   1. Records, lookups and the lock
//   2. Item images
//   3. Items
//   4. Exports
#include "menus_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "skin/skin_internal.h"

#include <algorithm>

namespace tavlin {

// ---- 1. Records, lookups and the lock ------------------------------------------------

MenuExMenu* currentMenuRecord()
{
    // Number and handle must both match: the records of a bar share one number, so the number
    // alone would not tell which title is current.
    for (const auto& record : menuList)
        if (record->number == currentMenuNumber && record->menuHandle == currentMenuHandle)
            return record.get();
    return nullptr;
}

// The list is searched in order and the first match wins, so a bar's number or window gives only
// the first of its records. Code that must reach every title loops with matchesReference instead.
MenuExMenu* findMenuRecord(intptr_t reference, bool includeDropdowns)
{
    for (const auto& record : menuList) {
        if (record->kind == MenuKind::ToolBarDropdown && !includeDropdowns)
            continue;
        // The null checks here and on barWindow keep a reference of 0 from matching a placeholder,
        // which has no menu, or a popup, which has no bar window.
        const bool byHandle = record->menuHandle && reinterpret_cast<intptr_t>(record->menuHandle) == reference;
        if (record->number == reference || byHandle ||
            (record->barWindow && reinterpret_cast<intptr_t>(record->barWindow) == reference))
            return record.get();
    }
    return nullptr;
}

MenuExMenu* menuRecordOfHandle(HMENU menu)
{
    // Placeholder records hold a null handle, so a null argument would otherwise find one of them.
    if (!menu)
        return nullptr;
    for (const auto& record : menuList)
        if (record->menuHandle == menu && record->kind != MenuKind::ToolBarDropdown)
            return record.get();
    return nullptr;
}

// The data is only compared with the addresses of the records in menuItemList and is not
// dereferenced before one matches. Each call costs a linear search.
MenuExItem* menuItemOfData(ULONG_PTR data)
{
    // A foreign item's data, or a stale one, is never taken for a record.
    for (const auto& item : menuItemList)
        if (reinterpret_cast<ULONG_PTR>(item.get()) == data)
            return item.get();
    return nullptr;
}

// The current menu is saved while the lock is still held, because a message handler or another
// thread may select a different one as soon as it is free.
MenuLockRelease::MenuLockRelease() : savedNumber(currentMenuNumber), savedHandle(currentMenuHandle)
{
    menuLock.leave();
}

MenuLockRelease::~MenuLockRelease()
{
    // The lock comes first, since the two globals may only be written under it. A menu made
    // current in the meantime is no longer current afterwards.
    menuLock.enter();
    currentMenuNumber = savedNumber;
    currentMenuHandle = savedHandle;
}

int refreshMenuItems(HMENU menu)
{
    // A handle that is no menu becomes -1 and ends in the result 0, while an existing menu without
    // items still counts as success.
    const int count = IsMenu(menu) ? GetMenuItemCount(menu) : -1;
    if (count < 0)
        return 0;
    {
        // The inner block ends the release before rebuildDisabledImages is called, so that call
        // runs with menuLock held again.
        MenuLockRelease unlocked;
        for (int position = 0; position < count; ++position) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_BITMAP;
            info.hbmpItem = nullptr;
            SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
        }
    }
    rebuildDisabledImages(reinterpret_cast<intptr_t>(menu), 2);
    return 1;
}

namespace {

// ---- 2. Item images -----------------------------------------------------------------------

// Adds an icon or bitmap as image `index` of the list, which then holds
// exactly index + 1 images (an empty slot when nothing could be added).
bool addItemImage(HIMAGELIST list, HANDLE image, int index)
{
    // Images are added at the end of the list, so the calls must come in the order 0, 1, 2 for
    // each to land on its index.
    bool added = false;
    if (image) {
        // Any handle that is not a bitmap is treated as an icon.
        if (GetObjectType(image) == OBJ_BITMAP) {
            added = ImageList_Add(list, static_cast<HBITMAP>(image), nullptr) >= 0;
            // A bitmap the list refuses is tried again as an icon. That icon is temporary: the
            // list keeps its own copy, so it is destroyed here.
            if (!added)
                if (HICON icon = bitmapToIcon(static_cast<HBITMAP>(image))) {
                    added = ImageList_AddIcon(list, icon) >= 0;
                    DestroyIcon(icon);
                }
        } else {
            added = ImageList_AddIcon(list, static_cast<HICON>(image)) >= 0;
        }
    }
    // A bitmap wider than the list adds several images: keep the first.
    while (ImageList_GetImageCount(list) > index + 1)
        ImageList_Remove(list, ImageList_GetImageCount(list) - 1);
    // Padding keeps the later slots aligned. If image 0 could not be added, the count goes from 0
    // to 1, and the hot image still lands on index 1.
    if (ImageList_GetImageCount(list) < index + 1)
        ImageList_SetImageCount(list, static_cast<UINT>(index + 1));
    // False although the slot exists, so that the has-image flags are set only for real images.
    return added;
}

// Builds the item's three images; the has-image flags are only ever set.
void buildItemImages(MenuExItem& item, HANDLE image, HANDLE hotImage, HANDLE disabledImage, int style)
{
    // Without a normal image the item gets no list at all, and a hot or disabled image passed with
    // it is ignored.
    if (!image)
        return;
    HIMAGELIST list = ImageList_Create(item.imageWidth, item.imageHeight, ILC_COLOR32 | ILC_MASK, 3, 0);
    if (!list)
        return;
    // From here the item owns the list, and destroyItemImages frees it. An earlier list is not
    // released here, so a caller replacing images must destroy the old ones first, as
    // SetMenuItemEx does.
    item.images = list;
    if (addItemImage(list, image, 0))
        item.hasImage = 255;
    // Without a hot image the normal one is repeated in slot 1 and hasHotImage stays as it was, so
    // the list still has an entry at that index.
    if (hotImage && addItemImage(list, hotImage, 1))
        item.hasHotImage = 255;
    else
        addItemImage(list, image, 1);
    if (disabledImage && addItemImage(list, disabledImage, 2)) {
        item.hasDisabledImage = 255;
    } else {
        // With no disabled image supplied, one is derived from the normal image for the given UI
        // style. If that yields nothing, slot 2 is left empty.
        HICON greyed = makeDisabledImage(image, style);
        addItemImage(list, greyed, 2);
        if (greyed)
            DestroyIcon(greyed);
    }
}

void destroyItemImages(MenuExItem& item)
{
    if (item.images)
        ImageList_Destroy(item.images);
    // Clearing the handle makes a second call harmless.
    item.images = nullptr;
}

// ---- 3. Items ---------------------------------------------------------------------------------

int normalisedStyle(int style) { return style == UISTYLE_OFFICE2003 ? 6 : style; }

bool commandInUse(int command)
{
    // Only the menus recorded in menuList are asked. GetMenuState answers -1 when a menu has no
    // item with the command.
    for (const auto& record : menuList)
        if (record->menuHandle &&
            GetMenuState(record->menuHandle, static_cast<UINT>(command), MF_BYCOMMAND) != static_cast<UINT>(-1))
            return true;
    return false;
}

int allocateMenuCommand()
{
    // The command space holds fewer than 65536 numbers: past that all are taken.
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        const int command = static_cast<int>(allocateCommandId());
        // Programs also choose command numbers of their own, so a number from the allocator may
        // already be on a menu and has to be tested.
        if (!commandInUse(command))
            return command;
    }
    return 0;
}

// A sub-menu argument: a menu handle, or the number of a menu record.
HMENU resolveSubMenu(intptr_t value)
{
    if (value == 0)
        return nullptr;
    // A real menu handle takes precedence; only a value that is no menu is looked up as a record
    // number. Menus made outside the library can therefore serve as sub-menus too.
    if (IsMenu(reinterpret_cast<HMENU>(value)))
        return reinterpret_cast<HMENU>(value);
    for (const auto& record : menuList)
        if (record->number == value && record->menuHandle)
            return record->menuHandle;
    return nullptr;
}

// The returned pointer stays valid while menuItemList grows, because the vector moves only the
// owning pointers. This matters because insertSystemItem stores the record's address in the system
// item.
MenuExItem* appendItemRecord(MenuExMenu& record, int command, const std::wstring& text, int position)
{
    auto item = std::make_unique<MenuExItem>();
    item->menu = &record;
    item->menuHandle = record.menuHandle;
    item->command = command;
    item->text = text;
    item->position = position;
    // The size is fixed per item here, so a later SetMenuExImageSize leaves existing items alone
    // until SetMenuItemEx gives them a new image.
    item->imageWidth = menuImageWidth;
    item->imageHeight = menuImageHeight;
    menuItemList.push_back(std::move(item));
    return menuItemList.back().get();
}

void deleteItemRecord(MenuExItem* item)
{
    // Only the record and its image list go. The system item must already be removed, or never
    // have been inserted, since its data would still hold this address.
    auto found = std::find_if(menuItemList.begin(), menuItemList.end(),
                              [&](const std::unique_ptr<MenuExItem>& entry) { return entry.get() == item; });
    if (found == menuItemList.end())
        return;
    destroyItemImages(**found);
    menuItemList.erase(found);
}

// Inserts the owner-drawn system item of the record (position -1 appends),
// with menuLock left for the call.
bool insertSystemItem(HMENU menu, int position, const MenuExItem& item, HMENU subMenu)
{
    if (menuInsertionFails)
        return false;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // MIIM_DATA carries the record's address, the one link from a system item back to its record.
    // The record must therefore be in menuItemList before this call, as the system may ask for the
    // item's size at once.
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
    info.fType = MFT_OWNERDRAW;
    info.wID = static_cast<UINT>(item.command);
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&item);
    // A local copy, because dwTypeData wants a writable pointer.
    std::wstring text = item.text;
    if (!text.empty()) {
        info.fMask |= MIIM_STRING;
        info.dwTypeData = text.data();
        info.cch = static_cast<UINT>(text.size());
    }
    if (subMenu) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = subMenu;
    }
    // The index after the last item appends: with three items at 0 to 2, -1 becomes 3. It is
    // worked out before the lock is left.
    const UINT where = position < 0 ? static_cast<UINT>(GetMenuItemCount(menu)) : static_cast<UINT>(position);
    MenuLockRelease unlocked;
    return InsertMenuItemW(menu, where, TRUE, &info) != FALSE;
}

// The item record at each position of the menu gets that position.
void renumberItems(HMENU menu)
{
    // Items without a record are skipped but still use up a position. Inserting at 1 between A (0)
    // and B (1) leaves A at 0, the new item at 1 and B at 2. A count of -1 for an invalid menu
    // runs no pass.
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info))
            if (MenuExItem* item = menuItemOfData(info.dwItemData))
                item->position = position;
    }
}

// The record is the one that matched the caller's reference, while the item may sit in one of its
// sub-menus. System calls should therefore use item->menuHandle, not record->menuHandle. Both
// pointers are null when nothing was found.
struct FoundItem {
    MenuExMenu* record = nullptr;
    MenuExItem* item = nullptr;
};

MenuExItem* itemOfCommand(HMENU menu, int command)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    // FALSE looks the item up by command, which makes the system search sub-menus as well. An item
    // the library did not make gives null.
    if (!menu || !GetMenuItemInfoW(menu, static_cast<UINT>(command), FALSE, &info))
        return nullptr;
    return menuItemOfData(info.dwItemData);
}

// Dropdown records borrow their source's menu: references never name them.
bool matchesReference(const MenuExMenu& record, intptr_t reference)
{
    // The same tests as findMenuRecord, but for one record, so that a caller can go on to the next
    // match.
    return record.kind != MenuKind::ToolBarDropdown &&
           (record.number == reference ||
            (record.menuHandle && reinterpret_cast<intptr_t>(record.menuHandle) == reference) ||
            (record.barWindow && reinterpret_cast<intptr_t>(record.barWindow) == reference));
}

// The first record matching the reference whose menu (sub-menus included)
// holds an item with the command, and that item.
FoundItem findItemByCommand(intptr_t reference, int command)
{
    // The search continues past matching records that lack the command. If bar 7 has two titles
    // and command 20 is only in the second menu, the first title gives null and the second gives
    // the item.
    for (const auto& record : menuList)
        if (matchesReference(*record, reference))
            if (MenuExItem* item = itemOfCommand(record->menuHandle, command))
                return {record.get(), item};
    return {};
}

bool readItemState(HMENU menu, int command, UINT& state)
{
    // The output state is left untouched when the item cannot be read.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(command), FALSE, &info))
        return false;
    state = info.fState;
    return true;
}

bool writeItemState(HMENU menu, UINT item, BOOL byPosition, UINT state)
{
    // The whole state is replaced, not merged, so callers must pass the bits they read with only
    // the intended ones changed.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    info.fState = state;
    MenuLockRelease unlocked;
    return SetMenuItemInfoW(menu, item, byPosition, &info) != FALSE;
}

bool setItemChecked(HMENU menu, UINT item, BOOL byPosition, bool checked)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoW(menu, item, byPosition, &info))
        return false;
    // Only the check bit changes; a disabled or default item keeps those bits through the write.
    const UINT state = checked ? (info.fState | MFS_CHECKED) : (info.fState & ~static_cast<UINT>(MFS_CHECKED));
    return writeItemState(menu, item, byPosition, state);
}

// Removes the record's item at a position or with a command; the system
// removal's result. A removal the system refuses changes nothing.
int removeMenuItem(MenuExMenu& record, int value, bool byPosition)
{
    HMENU menu = record.menuHandle;
    if (!menu)
        return 0;
    int position = -1;
    ULONG_PTR data = 0;
    const int count = GetMenuItemCount(menu);
    // By position exactly one candidate is looked at, and a negative or too large one finds
    // nothing. By command the search starts at 0 and takes the first match in this menu itself,
    // without entering sub-menus.
    for (int candidate = byPosition ? value : 0; candidate >= 0 && candidate < count; ++candidate) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(candidate), TRUE, &info) &&
            (byPosition || static_cast<int>(info.wID) == value)) {
            position = candidate;
            data = info.dwItemData;
            break;
        }
        if (byPosition)
            break;
    }
    // An item without a record is left in place and gives 0, which also ends the emptying loop in
    // freeMenuRecord.
    MenuExItem* item = position >= 0 ? menuItemOfData(data) : nullptr;
    if (!item)
        return 0;
    BOOL removed;
    {
        MenuLockRelease unlocked;
        // RemoveMenu only detaches a sub-menu, where DeleteMenu would destroy it together with the
        // item.
        removed = RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
    if (!removed)
        return 0;
    // The shortcut is found through the item's text, so it has to be unbound before the record is
    // deleted.
    unbindMenuItemShortcut(*item);
    deleteItemRecord(item);
    // The items behind the gap have moved up by one, and their stored positions must follow.
    renumberItems(menu);
    record.markStale();
    return removed;
}

// Frees one record: its items and their shortcuts, its system menu, its
// cached background. Its number stays reserved.
void freeMenuRecord(MenuExMenu* record)
{
    if (record->isBar() && record->barWindow)
        FreeToolBarEx(reinterpret_cast<intptr_t>(record->barWindow));
    // A dropdown record only borrows its source's menu and items.
    if (record->kind != MenuKind::ToolBarDropdown && record->menuHandle) {
        // Position 0 is removed each time because the rest move up. A menu of three items takes
        // three successful calls, and the fourth returns 0.
        while (removeMenuItem(*record, 0, true)) {
        }
        HMENU menu = record->menuHandle;
        // DestroyMenu also destroys sub-menus that are still attached. Emptying the menu first
        // detaches those of our items, so other records can go on using them.
        DestroyMenu(menu);
        // This collects records that still name the handle, for example those behind a foreign
        // item that stopped the loop above. The index stays put after an erase, as the next
        // element has moved into its place.
        for (size_t i = 0; i < menuItemList.size();) {
            if (menuItemList[i]->menuHandle == menu) {
                destroyItemImages(*menuItemList[i]);
                menuItemList.erase(menuItemList.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    freeMenuBackground(*record);
    // Other records may show this menu and would keep a dangling pointer. They become Blocked
    // rather than None, because None would mean the record's own menu.
    for (const auto& other : menuList)
        if (other->sourceMenu.kind == SourceMenu::Kind::Record && other->sourceMenu.record == record)
            other->sourceMenu = {SourceMenu::Kind::Blocked, nullptr};
    auto found = std::find_if(menuList.begin(), menuList.end(),
                              [&](const std::unique_ptr<MenuExMenu>& entry) { return entry.get() == record; });
    // This destroys the record, so a caller must not touch its pointer after freeMenuRecord
    // returns.
    if (found != menuList.end())
        menuList.erase(found);
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

// ---- 4. Exports ------------------------------------------------------------------------------

extern "C" {

HMENU TAVLIN_API CreatePopupMenuEx(int number, int style)
try {
    ensureLibraryInitialized();
    LockGuard guard(menuLock);
    ControlIdEntry* entry = allocateControlId(number);
    if (!entry)
        return nullptr;
    // The number is taken from the entry, not from the argument, and is what the record and a
    // failure below use.
    const int32_t id = entry->id;
    HMENU menu = popupCreationFails ? nullptr : CreatePopupMenu();
    // The number was reserved before the menu existed, so it is given back when the menu cannot be
    // made.
    if (!menu) {
        releaseControlId(id);
        return nullptr;
    }
    auto record = std::make_unique<MenuExMenu>();
    record->number = id;
    record->kind = MenuKind::Popup;
    record->menuHandle = menu;
    record->style = normalisedStyle(style);
    menuList.push_back(std::move(record));
    // The new popup becomes the current menu, to which the following MenuItemEx and MenuBarEx
    // calls add.
    currentMenuNumber = id;
    currentMenuHandle = menu;
    return menu;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API MenuItemEx(int command, const wchar_t* text, HANDLE image, HANDLE hotImage, HANDLE disabledImage,
                          INT_PTR subMenu)
try {
    LockGuard guard(menuLock);
    MenuExMenu* record = currentMenuRecord();
    if (!record)
        return 0;
    record->markStale();
    const bool allocated = command == -1;
    // A command of -1 asks for a free number, which is then the result instead of 1. 0 means
    // failure and is never handed out as a command.
    if (allocated && (command = allocateMenuCommand()) == 0)
        return 0;
    const HMENU sub = resolveSubMenu(subMenu);
    const std::wstring itemText = textOf(text);
    // The position is the item count before the insertion, which is the index the appended item
    // will get.
    MenuExItem* item = appendItemRecord(*record, command, itemText, GetMenuItemCount(record->menuHandle));
    item->imageStyle = record->style;
    buildItemImages(*item, image, hotImage, disabledImage, record->style);
    HMENU menu = record->menuHandle;
    // On failure the record goes together with its images, so menuItemList holds no entry without
    // a system item.
    if (!insertSystemItem(menu, -1, *item, sub)) {
        debugLog(L"failed on: " + itemText);
        deleteItemRecord(item);
        return 0;
    }
    // Bound only once the item exists: a failed insertion unbinds nothing.
    bindMenuItemShortcut(*item, command);
    return allocated ? command : 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MenuBarEx(void)
try {
    LockGuard guard(menuLock);
    MenuExMenu* record = currentMenuRecord();
    if (!record)
        return 0;
    record->markStale();
    // A separator is an ordinary owner-drawn item with command 0 and no text. The system does not
    // know it as a separator, because insertSystemItem sets no such type.
    MenuExItem* item = appendItemRecord(*record, 0, std::wstring(), GetMenuItemCount(record->menuHandle));
    if (!insertSystemItem(record->menuHandle, -1, *item, nullptr))
        deleteItemRecord(item);
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API InsertMenuItemEx(INT_PTR menu, int position, int command, const wchar_t* text, HANDLE image,
                                HANDLE hotImage, HANDLE disabledImage, INT_PTR subMenuOrValue)
try {
    LockGuard guard(menuLock);
    MenuExMenu* record = findMenuRecord(menu);
    if (!record || !record->menuHandle)
        return 0;
    HMENU handle = record->menuHandle;
    // A negative argument is no sub-menu but is kept in item->value, which marks the scroll and
    // spacer items of a tall menu.
    const HMENU sub = subMenuOrValue < 0 ? nullptr : resolveSubMenu(subMenuOrValue);
    MenuExItem* item =
        appendItemRecord(*record, command, textOf(text), position >= 0 ? position : GetMenuItemCount(handle));
    if (subMenuOrValue < 0)
        item->value = static_cast<int>(subMenuOrValue);
    buildItemImages(*item, image, hotImage, disabledImage, record->style);
    if (!insertSystemItem(handle, position, *item, sub)) {
        deleteItemRecord(item);
        return 0;
    }
    bindMenuItemShortcut(*item, command);
    // Inserting at a position moves the items behind it, so all are numbered again. An appended
    // item already has its final position.
    if (position >= 0)
        renumberItems(handle);
    record->markStale();
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetMenuItemEx(INT_PTR menu, int command, const wchar_t* text, HANDLE image, HANDLE hotImage,
                             HANDLE disabledImage, INT_PTR subMenu)
try {
    LockGuard guard(menuLock);
    const FoundItem found = findItemByCommand(menu, command);
    if (!found.item)
        return 0;
    MenuExItem* item = found.item;
    // The old shortcut must go while the text still names its keys. The new text is then bound to
    // the same command.
    unbindMenuItemShortcut(*item);
    item->text = textOf(text);
    bindMenuItemShortcut(*item, command);
    // Without a new image the item keeps its images and their size. With one, the list is rebuilt
    // at the current global image size.
    if (image) {
        destroyItemImages(*item);
        item->imageWidth = menuImageWidth;
        item->imageHeight = menuImageHeight;
        buildItemImages(*item, image, hotImage, disabledImage, found.record->style);
    }
    const HMENU sub = resolveSubMenu(subMenu);
    HMENU handle = item->menuHandle;
    std::wstring newText = item->text;
    // Position is used because the item's own menu, not the referenced one, may be a sub-menu. An
    // item that already opens a sub-menu is taken out and inserted again; the others are changed
    // in place.
    if (sub && GetSubMenu(handle, item->position)) {
        // The old sub-menu stays the program's: it is taken out, not destroyed.
        {
            MenuLockRelease unlocked;
            RemoveMenu(handle, static_cast<UINT>(command), MF_BYCOMMAND);
        }
        // It returns to the position it left, so the other items' stored positions remain right
        // without renumbering.
        insertSystemItem(handle, item->position, *item, sub);
    } else {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = newText.data();
        info.cch = static_cast<UINT>(newText.size());
        if (sub) {
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = sub;
        }
        MenuLockRelease unlocked;
        SetMenuItemInfoW(handle, static_cast<UINT>(command), FALSE, &info);
    }
    found.record->markStale();
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API RemoveMenuItemEx(INT_PTR menu, int item, BYTE byPosition)
try {
    LockGuard guard(menuLock);
    // Indexed rather than range-based, because removeMenuItem leaves menuLock for the system call
    // and the list may change then. The first record that loses an item ends the search.
    for (size_t i = 0; i < menuList.size(); ++i) {
        MenuExMenu* record = menuList[i].get();
        if (!matchesReference(*record, menu))
            continue;
        if (const int removed = removeMenuItem(*record, item, byPosition != 0))
            return removed;
    }
    return 0;
} TAVLIN_EXPORT_GUARD(0)

const wchar_t* TAVLIN_API GetMenuItemExText(INT_PTR menu, int command)
try {
    LockGuard guard(menuLock);
    for (const auto& record : menuList) {
        if (!matchesReference(*record, menu))
            continue;
        const MenuExItem* item = itemOfCommand(record->menuHandle, command);
        // The command lookup also reaches into sub-menus, but only an item of the matched menu
        // itself counts here. A command found only in a sub-menu gives an empty text.
        if (item && item->menuHandle == record->menuHandle) {
            debugLog(item->text);
            return returnText(item->text);
        }
    }
    return returnText(std::wstring());
} TAVLIN_EXPORT_GUARD(L"")

int TAVLIN_API DisableMenuItemEx(INT_PTR menu, int command, BYTE disable)
try {
    LockGuard guard(menuLock);
    const FoundItem found = findItemByCommand(menu, command);
    UINT state = 0;
    if (!found.item || !readItemState(found.item->menuHandle, command, state))
        return 0;
    if (disable) {
        // A disabled item also gives up its shortcut, since a hot key would otherwise still send
        // the command; enabling binds it again. The other bits are kept: a checked item goes from
        // 8 to 11 and back to 8.
        state |= MFS_DISABLED | MFS_GRAYED;
        unbindMenuItemShortcut(*found.item);
    } else {
        state &= ~static_cast<UINT>(MFS_DISABLED | MFS_GRAYED);
        bindMenuItemShortcut(*found.item, found.item->command);
    }
    if (!writeItemState(found.item->menuHandle, static_cast<UINT>(command), FALSE, state))
        return 0;
    found.record->markStale();
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetMenuExItemState(INT_PTR menu, int command, int flags)
try {
    constexpr int imageInCheckBox = 0x1000, checked = 1, radioChecked = 2, endOfGroup = 0x10000;
    LockGuard guard(menuLock);
    const FoundItem found = findItemByCommand(menu, command);
    if (!found.item) {
        // The end-of-group flag works without an item: it closes the group and returns 1. Without
        // that flag an unknown item is a failure.
        if (!(flags & endOfGroup))
            return 0;
        ++radioGroupCounter;
        radioGroupMenu = nullptr;
        return 1;
    }
    MenuExItem* item = found.item;
    HMENU handle = item->menuHandle;
    // Set anew on every call, so leaving the flag out switches the option off.
    item->imageInCheckBox = (flags & imageInCheckBox) ? 1 : 0;
    if (flags & checked) {
        if (!setItemChecked(handle, static_cast<UINT>(command), FALSE, true))
            return 0;
    } else if (flags & radioChecked) {
        // An item joins a radio group once and keeps it. With the counter at 4, two items of one
        // menu both get 4; a first radio item from another menu raises the counter to 5 and gets
        // 5.
        if (!item->isRadio) {
            if (radioGroupMenu && radioGroupMenu != handle)
                ++radioGroupCounter;
            item->isRadio = 1;
            item->radioGroup = radioGroupCounter;
            radioGroupMenu = handle;
        }
        setItemChecked(handle, static_cast<UINT>(command), FALSE, true);
        // The other members are unchecked by their stored positions in their own menus, so a
        // repeated command number cannot hit the wrong item. The loop is indexed because writing a
        // state leaves the lock.
        for (size_t i = 0; i < menuItemList.size(); ++i) {
            MenuExItem* other = menuItemList[i].get();
            if (other != item && other->isRadio == 1 && other->radioGroup == item->radioGroup)
                setItemChecked(other->menuHandle, static_cast<UINT>(other->position), TRUE, false);
        }
    } else if ((flags & ~endOfGroup) == 0) {
        // Reached only when the flags are 0 or just the end-of-group flag. Passing 0x1000 alone
        // changes the image option and leaves the check mark as it is.
        if (!setItemChecked(handle, static_cast<UINT>(command), FALSE, false))
            return 0;
    }
    // The group closes after the item has joined it, so the item carrying this flag is the last
    // member and the next new radio item starts another group.
    if (flags & endOfGroup) {
        ++radioGroupCounter;
        radioGroupMenu = nullptr;
    }
    found.record->markStale();
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetMenuExItemState(INT_PTR menu, int command)
try {
    LockGuard guard(menuLock);
    const FoundItem found = findItemByCommand(menu, command);
    UINT state = 0;
    // -1 tells a missing item from an unchecked one, which gives 0.
    if (!found.item || !readItemState(found.item->menuHandle, command, state))
        return -1;
    return (state & MFS_CHECKED) ? 1 : 0;
} TAVLIN_EXPORT_GUARD(-1)

INT_PTR TAVLIN_API MenuExID(int number)
try {
    LockGuard guard(menuLock);
    // Dropdown records count as popups here and give the menu handle; the records of a bar give
    // its toolbar window.
    for (const auto& record : menuList)
        if (record->number == number)
            return record->isPopup() ? reinterpret_cast<INT_PTR>(record->menuHandle)
                                     : reinterpret_cast<INT_PTR>(record->barWindow);
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetMenuExStyle(INT_PTR menu, int style)
try {
    style = normalisedStyle(style);
    LockGuard guard(menuLock);
    MenuExMenu* target = findMenuRecord(menu);
    if (!target)
        return 0;
    // Bars: every title of the bar; popups: every record of the menu handle.
    const bool bar = target->isBar();
    const HWND barWindow = target->barWindow;
    const HMENU handle = target->menuHandle;
    // Indexed because refreshMenuItems leaves the lock. The bar window and handle were copied
    // beforehand, so the comparison does not depend on the target record staying alive.
    for (size_t i = 0; i < menuList.size(); ++i) {
        MenuExMenu* record = menuList[i].get();
        // For a popup, dropdown records sharing the handle match as well, so one menu does not end
        // up with two styles.
        const bool same = bar ? record->isBar() && record->barWindow == barWindow : record->menuHandle == handle;
        if (!same)
            continue;
        record->style = style;
        record->markStale();
        if (record->menuHandle)
            refreshMenuItems(record->menuHandle);
    }
    // Title sizes depend on the style, so they are measured only after each record of the bar has
    // the new one.
    if (bar)
        remeasureMenuBarTitles(barWindow);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetMenuExImageSize(int width, int height)
try {
    menuImageWidth = width;
    menuImageHeight = height;
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetMenuExFont(HFONT font)
try {
    // The library keeps a font of its own made from this description, so the caller remains the
    // owner of the font passed in.
    LOGFONTW description{};
    if (!font || GetObjectType(font) != OBJ_FONT || GetObjectW(font, sizeof description, &description) != sizeof description)
        return 0;
    HFONT replacement = CreateFontIndirectW(&description);
    if (!replacement)
        return 0;
    HFONT previous = menuFont;
    // The replacement is in place before the old font is deleted, so menuFont does not name a
    // deleted font.
    menuFont = replacement;
    if (previous)
        DeleteObject(previous);
    LockGuard guard(menuLock);
    for (const auto& record : menuList) {
        record->markStale();
        // Titles are toolbar buttons sized to their text, so they are resized directly. Popup
        // items are measured again by the system once their bitmap field is set below.
        if (record->kind == MenuKind::BarTitle)
            remeasureMenuTitle(*record, false);
        const int count = record->menuHandle ? GetMenuItemCount(record->menuHandle) : 0;
        for (int position = 0; position < count; ++position) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_BITMAP;
            info.hbmpItem = nullptr;
            SetMenuItemInfoW(record->menuHandle, static_cast<UINT>(position), TRUE, &info);
        }
    }
    return 1;
} TAVLIN_EXPORT_GUARD(0)

HFONT TAVLIN_API GetMenuExFont(void)
try {
    // This is the library's own handle: the next successful SetMenuExFont deletes it, so a caller
    // should neither delete nor keep it.
    return menuFont;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API MenuExF10Disable(BYTE flag)
try {
    menuF10Disabled = flag;
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MenuExAutoHotKeyDisable(BYTE flag)
try {
    // The cast keeps the sign, so a flag of 255 is stored as -1.
    menuAutoHotKeyDisabled = static_cast<int8_t>(flag);
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetMenuExBarHeight(INT_PTR menu)
try {
    LockGuard guard(menuLock);
    const MenuExMenu* record = findMenuRecord(menu);
    RECT client{};
    if (!record || record->isPopup() || !GetClientRect(record->barWindow, &client))
        return 0;
    return client.bottom - client.top;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API FreeMenuEx(INT_PTR menu)
try {
    LockGuard guard(menuLock);
    if (menu == -1) {
        // Each call erases the record it is given, so taking the front one repeatedly empties the
        // list.
        while (!menuList.empty())
            freeMenuRecord(menuList.front().get());
        // Shut-down: the system's selection fade must not stay off.
        restoreSelectionFade();
        return 1;
    }
    // The normal lookup skips dropdown records, so a second search finds them by number only.
    // Their handle belongs to the source menu and must not lead to them.
    MenuExMenu* record = findMenuRecord(menu);
    if (!record)
        for (const auto& candidate : menuList)
            if (candidate->kind == MenuKind::ToolBarDropdown && candidate->number == menu) {
                record = candidate.get();
                break;
            }
    if (!record)
        return 0;
    if (record->isBar()) {
        // A bar goes with all its titles, and its toolbar once.
        const HWND bar = record->barWindow;
        const int number = record->number;
        // Number and window were copied because the record found above is itself freed in this
        // loop. The index moves on only when nothing was erased.
        for (size_t i = 0; i < menuList.size();)
            if (menuList[i]->isBar() && menuList[i]->number == number && menuList[i]->barWindow == bar)
                freeMenuRecord(menuList[i].get());
            else
                ++i;
        return 1;
    }
    freeMenuRecord(record);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
