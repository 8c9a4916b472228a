// Internal interface of the menus, toolbars and rebars that the core uses:
// the global lists and records it creates at start-up and frees at shut-down.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace tavlin {

struct MenuExMenu;
struct TrackWin;

struct Rebar {
    int number = 0;
    HWND window = nullptr;
    HWND host = nullptr;
    int uiStyle = 0;
    HBITMAP background = nullptr;
    WNDPROC savedProcedure = nullptr;
    uint8_t compositedStyle = 0;
    uint8_t styleMark = 0;
};

struct RebarGadget {
    Rebar* rebar = nullptr;
    HWND control = nullptr;
};

struct ToolBarEx {
    int number = 0;
    HWND window = nullptr;
    HIMAGELIST normalImages = nullptr;  // -1 when none
    HIMAGELIST hotImages = nullptr;
    HIMAGELIST disabledImages = nullptr;
    int uiStyle = 0;
};

struct ToolBarExButton {
    int commandId = 0;
    int toolBarNumber = 0;
    ToolBarEx* toolBar = nullptr;
    HWND embeddedControl = nullptr;
    uint8_t imageButton = 0;
    int disabledImageStyle = 0;
};

struct ToolBarExTooltip {
    ToolBarExButton* button = nullptr;
};

// What a menu record stands for. A dropdown record shares its source's menu
// handle, so lookups by handle skip it unless asked for it.
enum class MenuKind { BarPlaceholder, BarTitle, Popup, ToolBarDropdown };

// The menu a dropdown button shows: none (the record's own), blocked (shows
// nothing) or another record.
struct SourceMenu {
    enum class Kind { None, Blocked, Record };
    Kind kind = Kind::None;
    MenuExMenu* record = nullptr;
};

struct MenuExMenu {
    int number = 0;
    MenuKind kind = MenuKind::Popup;
    HWND hostWindow = nullptr;  // hosts the bar and hears its commands; 0 on popups
    HWND barWindow = nullptr;   // the bar's toolbar, or the dropdown button's; 0 on popups
    HMENU menuHandle = nullptr; // 0 on a bar's placeholder
    int buttonId = -1;
    SourceMenu sourceMenu;
    uint8_t hostInactive = 0;
    uint8_t openedFromButton = 0;
    int style = 0;
    int popupWidth = 0;
    int popupHeight = 0;
    uint8_t isOpen = 0;
    HDC backgroundDC = nullptr;
    HBITMAP backgroundBitmap = nullptr;
    int backgroundWidth = 0;  // 0 marks the cached background as stale
    int backgroundHeight = 0;
    // Temporary copies of a menu (a tall menu's, a chevron's) share the
    // original items' shortcuts, so their items bind and unbind none.
    bool registersNoHotKeys = false;

    uint8_t isPopup() const { return kind == MenuKind::Popup || kind == MenuKind::ToolBarDropdown ? 255 : 0; }
    bool isBar() const { return kind == MenuKind::BarPlaceholder || kind == MenuKind::BarTitle; }
    void markStale() { backgroundWidth = backgroundHeight = 0; }
};

struct MenuExItem {
    MenuExMenu* menu = nullptr;
    HMENU menuHandle = nullptr;
    int command = 0;  // the command number the item was made with (0 for a separator)
    std::wstring text;
    int position = 0;
    uint8_t hasImage = 0;
    uint8_t hasHotImage = 0;
    uint8_t hasDisabledImage = 0;
    int imageStyle = 0;
    HIMAGELIST images = nullptr;  // normal, hot, disabled
    int imageHeight = 0;
    int imageWidth = 0;
    uint8_t imageInCheckBox = 0;
    uint8_t isRadio = 0;
    int radioGroup = 0;
    int value = 0;  // negative on the scroll and spacer items of a tall menu
};

struct SubclassedHost {
    HWND window = nullptr;
    WNDPROC newProcedure = nullptr;
    WNDPROC savedProcedure = nullptr;
};

// The subsystem's global lists. A list's current element is kept apart.
extern std::vector<std::unique_ptr<RebarGadget>> rebarGadgetList;
extern std::vector<std::unique_ptr<Rebar>> rebarList;
extern std::vector<std::unique_ptr<ToolBarEx>> toolBarList;
extern std::vector<std::unique_ptr<ToolBarExButton>> toolBarButtonList;
extern std::vector<std::unique_ptr<ToolBarExTooltip>> toolBarTooltipList;
extern std::vector<std::unique_ptr<MenuExItem>> menuItemList;
extern std::vector<std::unique_ptr<MenuExMenu>> menuList;
extern std::vector<std::unique_ptr<SubclassedHost>> subclassedHosts;

// Start-up values of the subsystem's state (set by resetMenuState).
// The current menu, the one MenuItemEx and MenuBarEx add to, is the record
// carrying both currentMenuNumber and currentMenuHandle (-1 and 0: none).
extern int currentMenuNumber;
extern HMENU currentMenuHandle;
extern int toolBarInsertPosition;
extern int currentRebar, rebarInsertPosition, rebarBandBeingSized;
extern int menuBarKeyboardValues[3];
extern int menuImageWidth, menuImageHeight;
extern uint8_t menuF10Disabled;
extern int menuAutoHotKeyDisabled;
extern int radioGroupCounter;
extern HMENU radioGroupMenu;
// Heights of a tall menu's scroll items and spacer.
extern int scrollItemHeight, spacerHeight;
void resetMenuState();

// Test seams: while set, the system insertion of a menu item, or the
// creation of a popup menu, fails.
extern bool menuInsertionFails;
extern bool popupCreationFails;

// ---- Menu records (menus.cpp); callers hold menuLock -----------------------

// The current menu's record, or 0.
MenuExMenu* currentMenuRecord();
// The first record whose number, menu handle or bar window is the reference;
// dropdown records are matched by number and bar window only unless asked.
MenuExMenu* findMenuRecord(intptr_t reference, bool includeDropdowns = false);
// The first record of the menu handle that is not a dropdown record.
MenuExMenu* menuRecordOfHandle(HMENU menu);
// The item record a system item's data names, or 0 when it names none.
MenuExItem* menuItemOfData(ULONG_PTR data);
// Sets the bitmap of each item to none, making the system measure them
// again, and rebuilds the outdated disabled images; 1, or 0 for no menu.
int refreshMenuItems(HMENU menu);

// Leaves menuLock for the time of a system menu call, which may send
// measuring and drawing messages whose handlers take it, and takes it again
// with the current menu as it was.
class MenuLockRelease {
public:
    MenuLockRelease();
    ~MenuLockRelease();
    MenuLockRelease(const MenuLockRelease&) = delete;
    MenuLockRelease& operator=(const MenuLockRelease&) = delete;

private:
    int savedNumber;
    HMENU savedHandle;
};

// ---- Shortcuts (menu_hot_keys.cpp) ---------------------------------------------

// Hands the shortcut of an item text to HotKey for the host window with the
// command taken as a 16-bit value; HotKey's result, or 0 when nothing was
// registered or removed.
int registerMenuItemHotKey(HWND host, int command, const std::wstring& text);
// Binds or unbinds the shortcut of an item. An item whose command reads -1
// in 16 bits binds nothing, and so unbinds nothing (a -1 call would drop the
// binding of another item with those keys); so do items of records that
// register no hot keys.
int bindMenuItemShortcut(const MenuExItem& item, int command);
int unbindMenuItemShortcut(const MenuExItem& item);

// ---- Metrics (menu_metrics.cpp) ----------------------------------------------------

int menuGlyphSize(int points);
// The point size of menuFont at the screen's resolution.
int menuFontPoints();
int measureMenuItemWidth(const MenuExItem& item);
int measureMenuItemHeight(HDC dc, const MenuExItem& item);
int measurePopupMenuHeight(HMENU menu);

// Popup-menu state that the window-creation hook reads.
extern HMENU shownMenuHandle;   // the MenuEx menu being shown, 0 when none
extern int menuBarTracking;     // non-zero while a menu bar's title menu is tracked
extern int menuBarHotTitle;     // hot title of that menu bar, -1 or -2 when none
extern HWND menuBarToolbar;     // the active menu bar's toolbar window

// The three shadow windows of a shown popup menu window.
struct MenuShadowSet {
    HWND shadows[3] = {};
    int values[2] = {};
    HWND menuWindow = nullptr;
};
extern std::vector<std::unique_ptr<MenuShadowSet>> menuShadowSets;

// The procedure the hook puts on popup-menu windows ("#32768"); it passes what
// it does not draw to popupMenuSavedProc.
LRESULT CALLBACK menuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The menu bars' keyboard access (WH_KEYBOARD); its handle is keyboardHookHandle.
// Autoscroll pages install it on their thread when no keyboard hook is there yet.
LRESULT CALLBACK menuKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

// Combo boxes embedded in toolbar buttons; 1 when it painted the window.
int handleToolBarExCombo(TrackWin* record, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Announces the current rebar's height (0 = ask the rebar); returns 0.
// `currentRebar` is the index of the current element of rebarList.
int notifyRebarHeight(int height);
// Lays out the bands of the rebars hosted on a window; returns 0.
int layoutRebarBands(HWND host);

// Free functions, -1 for all; 1 when one was freed (always 1 for -1).
// FreeMenuEx is exported (tavlin.h).
int FreeRebar(intptr_t rebar);
int FreeToolBarEx(intptr_t toolBar);

// Gives every rebar of the UI style the new background bitmap: the rebar's
// own and that of each band whose background is the old bitmap, none, or the
// rebar's previous one (with RBBS_FIXEDBMP). Style UISTYLE_OFFICE2003 also
// matches rebars that store it as 6. The current rebar stays. Returns 0.
int replaceRebarBackground(HBITMAP oldBitmap, HBITMAP newBitmap, int style);

}  // namespace tavlin
