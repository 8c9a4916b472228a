// Internal interface of the menus, toolbars and rebars that the core uses:
// the global lists and records it creates at start-up and frees at shut-down.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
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

struct MenuExMenu {
    int number = 0;
    HMENU menu = nullptr;
    HWND barToolBar = nullptr;  // the menu bar's toolbar window, when it has one
    int uiStyle = 0;
    int cachedWidth = 0;
    int cachedHeight = 0;
    HBITMAP barBitmap = nullptr;
    HDC barDC = nullptr;
};

struct MenuExItem {
    MenuExMenu* owner = nullptr;
    HMENU menu = nullptr;
    uint8_t imageFlag = 0;
    uint8_t ownDisabledImage = 0;
    int disabledImageStyle = 0;
    HIMAGELIST images = nullptr;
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
extern int currentMenuNumber, currentPopupMenu;
extern int toolBarInsertPosition;
extern int currentRebar, rebarInsertPosition, rebarBandBeingSized;
extern int menuBarKeyboardValues[3];
extern int menuImageWidth, menuImageHeight;
void resetMenuState();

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
int FreeRebar(intptr_t rebar);
int FreeToolBarEx(intptr_t toolBar);
int FreeMenuEx(intptr_t menu);

// Gives every rebar of the UI style the new background bitmap: the rebar's
// own and that of each band whose background is the old bitmap, none, or the
// rebar's previous one (with RBBS_FIXEDBMP). Style UISTYLE_OFFICE2003 also
// matches rebars that store it as 6. The current rebar stays. Returns 0.
int replaceRebarBackground(HBITMAP oldBitmap, HBITMAP newBitmap, int style);

}  // namespace tavlin
