// Internal interface of the menus, toolbars and rebars that the core uses:
// the global lists and records it creates at start-up and frees at shut-down.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "core/image_internal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavlin {

struct MenuExMenu;
struct TrackWin;

// One rebar made by CreateRebar.
struct Rebar {
    int number = 0;
    HWND window = nullptr;
    HWND host = nullptr;
    REBARBANDINFOW bandTemplate{};    // what every new band starts from
    HBITMAP background = nullptr;     // what new bands get: the user's bitmap or the style's image
    HBITMAP userBackground = nullptr;
    int uiStyle = 0;
    WNDPROC userCallback = nullptr;   // hears WM_REBARHEIGHTCHANGED
    int nextBandId = 0;
    uint8_t bandBordersRemoved = 0;
    uint8_t compositedStyle = 0;      // 255 when asked for composited drawing
    uint8_t styleMark = 0;            // set by the host's first resize
    int lastHeight = 0;               // the height last announced for this rebar
};

// One band that AddRebarGadget made.
struct RebarGadget {
    Rebar* rebar = nullptr;
    HWND host = nullptr;
    HWND rebarWindow = nullptr;
    HWND control = nullptr;           // the band's child window
    int bandId = 0;
    int rowHeight = 0;                // the band's own height while it takes a row's
    int reserve = 0;                  // room kept below a fill band
    HBITMAP userBackground = nullptr;
    uint8_t shown = 255;
};

// One toolbar: a "ToolbarWindow32" on the single page of a panel of its own.
struct ToolBarEx {
    int number = 0;
    HWND window = nullptr;   // the toolbar window
    HWND page = nullptr;     // its parent, the panel's page
    DWORD flags = 0;         // creation flags with TBSTYLE_TOOLTIPS, library bits kept
    HIMAGELIST normalImages = nullptr;  // noImageList when the toolbar has none of its own
    HIMAGELIST hotImages = nullptr;
    HIMAGELIST disabledImages = nullptr;
    int enlargedButtonHeight = 0;  // 0 until an Office style or the fade removal enlarged the buttons
    int uiStyle = 0;
    uint8_t menuBar = 0;
    int rowCount = 1;
    HWND panel = nullptr;
};

// The image-list fields of a toolbar made without an image size.
inline HIMAGELIST const noImageList = reinterpret_cast<HIMAGELIST>(-1);

// What an embedded combo box shows: hot (the pointer is over it) and dropped down.
enum ComboState : int { COMBO_HOT = 1, COMBO_DROPPED = 2 };

struct ToolBarExButton {
    int commandId = 0;
    int toolBarNumber = 0;
    HWND toolBarWindow = nullptr;
    ToolBarEx* toolBar = nullptr;
    HANDLE normalImage = nullptr;  // -1 for separators and gadgets
    HANDLE hotImage = nullptr;
    HANDLE disabledImage = nullptr;
    uint8_t imageButton = 0;       // 1 when the library made the disabled image
    int disabledImageStyle = 0;    // the UI style it was made for, 0 when none
    std::wstring text;             // markup codes included
    int separator = 0;
    HWND embeddedControl = nullptr;
    uint8_t isCombo = 0;
    int controlState = 0;          // ComboState bits
    int padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
};

// A tooltip text, found by command id alone.
struct ToolBarExTooltip {
    int commandId = 0;
    std::wstring text;
    std::string narrowText;  // made when the tooltip asks for narrow text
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

// One window running hostWindowProc.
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
// dropdown records only when asked.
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
extern HWND activeMenuBar;      // the active menu bar's toolbar window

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

// ---- Toolbars (toolbars.cpp, toolbar_buttons.cpp, toolbar_gadgets.cpp) -------------

// The number of the toolbar the adders add to, -1 for none; the insert
// functions set the insert mode and position for one call.
extern int currentToolBar;
extern bool toolBarInsertMode;
// Test seams: while set, creating a toolbar window, appending an image to a
// toolbar's list, or inserting a toolbar button fails.
extern bool toolBarCreationFails;
extern bool toolBarImageAppendFails;
extern bool toolBarInsertionFails;

// The first toolbar whose number or window is the reference, or 0.
ToolBarEx* findToolBar(intptr_t reference);
ToolBarEx* toolBarOfNumber(int number);
// The button of the toolbar with the command id, or 0.
ToolBarExButton* buttonOfToolBar(const ToolBarEx& toolBar, int commandId);
// The current toolbar's record, 0 when there is none.
ToolBarEx* currentToolBarRecord();
// A command id no button of any toolbar uses; 0 when all are taken.
int allocateButtonId();
ToolBarExButton& appendButtonRecord(ToolBarEx& toolBar, int id);
void eraseButtonRecord(const ToolBarExButton* button);
// TB_SETBUTTONINFOW with TBIF_SIZE; the toolbar's answer.
int setToolBarButtonWidth(HWND toolBar, int id, int width);
// The insert functions' frame: the toolbar current and the insert mode on
// for one adder call.
template <typename Add>
int addToToolBar(intptr_t reference, int position, Add add)
{
    ToolBarEx* toolBar = findToolBar(reference);
    if (!toolBar)
        return 0;
    const int saved = currentToolBar;
    toolBarInsertMode = true;
    toolBarInsertPosition = position;
    currentToolBar = toolBar->number;
    const int result = add();
    toolBarInsertMode = false;
    currentToolBar = saved;
    return result;
}

// Sets a combo gadget's state, repainting it when it changed.
void setComboState(ToolBarExButton& button, int state);
// The combo gadget's button of a control, or 0.
ToolBarExButton* comboButtonOfWindow(HWND control);
// Places the embedded controls over their buttons and sizes the panel to the
// parent's client width and the rows' height.
void layoutToolBarEx(ToolBarEx& toolBar);
// Installs the window-creation and keyboard hooks on the window's thread
// unless they are there, and makes menuFont unless it exists.
void installMenuHooks(HWND window);
// An icon of a bitmap's pixels (0 when it cannot be read); the caller destroys it.
HICON bitmapToIcon(HBITMAP bitmap);
// A button's placement in its toolbar's button order: appended, or at the
// insert position with the three lists' last images moved there. 1 when
// the toolbar took the button.
bool insertToolBarButton(ToolBarEx& toolBar, TBBUTTON& button);
// Appends an image to a toolbar list (a bitmap as an icon when refused);
// defaultImage when nothing could be appended, so the lists stay in button order.
void appendToolBarImage(HIMAGELIST list, HANDLE image);
// A disabled, image-less button holding defaultImage in the three lists, its
// record filled by the caller before the insertion; 0 when it failed.
ToolBarExButton* addPlaceholderButton(ToolBarEx& toolBar, int id, const std::function<void(ToolBarExButton&)>& fill);
// Removes the image at an index of each of the toolbar's three lists.
void removeToolBarImages(ToolBarEx& toolBar, int index);
// Draws a downward triangle filling the top edge of width x height.
int drawDownTriangle(HDC dc, int x, int y, int width, int height, COLORREF colour);
// Each channel less its share amount / 255, truncated.
COLORREF darkenColour(int amount, COLORREF colour);

// ---- Host windows (host_window.cpp) ------------------------------------------------

// The width the popup gutter adds to the image width, set at every measuring.
extern int menuGutterPadding;
// -1 while a window with bars is sized live, else 0.
extern int windowSizingActive;
LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Subclasses a window with hostWindowProc unless it already runs it.
void subclassHostWindow(HWND window, bool clipChildren);
// Shut-down: gives the windows still running hostWindowProc their procedure
// back and forgets them and the dead ones.
void restoreHostProcedures();
// Opens the theme handles again after a theme change, each closed first.
void reopenThemeHandles();

// ---- Popup item drawing (menu_item_drawing.cpp) ------------------------------------

// 0 during the first paint of the newest popup window, -1 right after its
// last item, 1 while single items are redrawn.
extern int popupPaintPhase;
// The top of the item last drawn highlighted; 1 while the first item is.
extern int lastHotItemTop;
extern int firstMenuItemHot;
// Read by the drawing, set by the display loop and the scrolling.
extern std::atomic<int32_t> menuScrollActive;
extern int menuKeyboardNavigation;
extern int menuArrowKeyNavigation;
extern int submenuOpening;
// The scrolling copy of a menu too tall for the screen, and its item width.
extern HMENU tallMenuCopy;
extern int tallMenuItemWidth;
// The image column of an item: image width, padding and the style's share.
int menuGutterWidth(const MenuExItem& item, int style);
// Draws one of our popup items for its owner window; false when it drew
// nothing (scrolling, a cached background, no such item).
bool drawMenuItem(HWND window, const DRAWITEMSTRUCT& request);
// Deletes a menu's cached background, the bitmap out of its DC first.
void freeMenuBackground(MenuExMenu& owner);

// ---- Popup display (popup_display.cpp) -------------------------------------------

// The loop of DisplayPopupMenuEx: its record, the top popup's left edge and
// width, how far it was moved left to fit (plus 1, 0 when not moved).
extern MenuExMenu* openMenuRecord;
extern int popupScreenLeft, openPopupWidth, popupClampShift;
extern int menuKeyState;
extern HWND savedFocus;
// The highlighted item's sub-menu, the menu of the newest selection and its flags.
extern HMENU selectedSubmenu, activeMenuHandle;
extern int lastMenuSelectFlags;
// 1 when the newest selection of a popup window selected an item.
extern int itemSelected;
// Follows the owner's WM_MENUSELECT while a menu is shown.
void trackMenuSelect(WPARAM wParam, LPARAM lParam);

// What the opener of a title's or dropdown button's menu tells the popup
// windows (0 for DisplayPopupMenuEx), beside the bar in `activeMenuBar`: the
// title's width, height and screen left and bottom, the distance from the
// popup's left edge to the title's, -1 when the popup opens above it, and for
// a dropdown button 1 with a brush of its border colour.
extern int titleWidth, titleHeight, titleGapOffset, titleScreenLeft, titleScreenBottom;
extern int popupOpensUpward;
extern int dropdownMenuOpen;
extern HBRUSH dropdownBorderBrush;
// The first popup window of the loop that painted its frame.
extern HWND firstPopupWindow;

// ---- Popup windows (menu_window.cpp); callers hold menuLock ------------------------

// One open popup-menu window of a loop, chained from the newest to the first.
struct PopupMenuWindow {
    MenuExMenu* menu = nullptr;       // the record whose style draws the window
    int savedStyle = -1;              // a sub-menu record's style before it took loopStyle
    int parentLeft = 0;               // lastPopupLeft when this window was placed
    HMENU submenuHandle = nullptr;    // 0 for the top popup
    PopupMenuWindow* parent = nullptr;
    HWND window = nullptr;
    int positionCount = 0;
    bool placed = false;              // its showing position change was seen
    HWND bottomShadow = nullptr;
    HWND hiddenShadow = nullptr;      // a parent strip hidden while this window is open
    int bottomShadowFlags = 0;
    int bottomShadowX = 0, bottomShadowY = 0, bottomShadowLength = 0;
    HWND replacementShadow = nullptr; // the strip made in place of hiddenShadow
    int titleShadowX = 0, titleShadowY = 0, titleShadowLength = 0;
    HWND titleShadow = nullptr;
    int savedHotItemTop = 0;
};
extern std::vector<std::unique_ptr<PopupMenuWindow>> popupMenuWindowList;
extern PopupMenuWindow* newestPopupWindow;
extern int openPopupWindowCount;
// The left edge of the popup placed last, and its bottom edge.
extern int lastPopupLeft, lastPopupBottom;
// 1 while the system's selection fade is switched off by us.
extern int selectionFadeDisabled;
// The record of a live popup window of the loop, or 0.
PopupMenuWindow* popupWindowRecord(HWND window);
// True when the screen point lies on a live popup window of the loop.
bool pointOnLoopPopup(POINT point);
// After a loop: drops the records of windows that went without the
// procedure hearing their destruction, so the next loop starts afresh.
void forgetClosedPopupWindows();
// Shut-down: switches the selection fade back on when we left it off.
void restoreSelectionFade();

// ---- Drop shadows (drop_shadows.cpp) ------------------------------------------------

// One shadow window; its user data points here.
struct DropShadow {
    HWND window = nullptr;
    Image32 image;  // premultiplied, for UpdateLayeredWindow
};
extern std::vector<std::unique_ptr<DropShadow>> dropShadowList;

// The kinds of createDropShadow: a vertical strip (else horizontal), and
// which ends fade (none of the three: both).
enum ShadowKind : int {
    SHADOW_VERTICAL = 0x1000,
    SHADOW_START_FADES = 1,
    SHADOW_END_FADES = 2,
    SHADOW_NO_FADE = 4,
};

// A strip's gradient, straight alpha, 0xAARRGGBB, top-down: a vertical
// strip is thickness wide and length high, a horizontal one length wide and
// thickness high; depth 0 (next to the popup) is the left column or top row.
void fillShadowGradient(uint32_t* pixels, int thickness, int length, bool vertical, int alpha, COLORREF colour);

// A gradient kept for strips of one thickness, alpha and colour and at most its length.
struct ShadowGradientCache {
    Image32 image;
    int thickness = 0, length = 0, alpha = 0;
    COLORREF colour = 0;
};
extern ShadowGradientCache verticalShadowCache, horizontalShadowCache;

// Creates and shows one shadow strip at a screen point; 0 for a size or
// alpha of 0 or below, or when the window cannot be made.
HWND createDropShadow(int x, int y, int width, int height, COLORREF colour, int alpha, int kind);
// The shadows of a placed popup window (its record current, menuLock held):
// none when the system setting is off or the window has its set already.
void createMenuShadows(PopupMenuWindow& record);

// The popup rectangle a bar title's menu leaves behind (screen; width 0: none).
struct SavedPopupArea {
    int left = 0, top = 0, width = 0, height = 0;
};
extern SavedPopupArea savedPopupArea;
// Redraws what the saved rectangle held and the popup no longer covers, then forgets it.
void repairUncoveredArea(HWND popup, const MenuExMenu* menu);
// Redraws the windows under the whole saved rectangle and forgets it.
void redrawSavedPopupArea();
// Redraws the visible top-level windows under a screen rectangle, from the
// window below the given one (from the top when it is 0). Windows of other
// threads are only invalidated, never waited for.
void redrawScreenRect(const RECT& area, HWND below);

// ---- Menu bars (menu_bars.cpp); callers hold menuLock ------------------------------

// Sizes a title button to its text in menuFont: text width + 18, height
// raised to 14, less the style's corrections.
void sizeMenuTitleButton(HWND bar, int buttonId, int style, bool office2007Correction = true);
// A toolbar button's text, "" when it has none.
std::wstring toolBarButtonText(HWND toolBar, int command);
// Re-sizes one title and keeps a rebar band around its bar in step.
void remeasureMenuTitle(const MenuExMenu& title, bool office2007Correction);
// Re-measures every title of the bar (both style corrections).
void remeasureMenuBarTitles(HWND bar);

// ---- Toolbar custom draw (toolbar_custom_draw.cpp, menu_bar_titles.cpp) ----------

// The two shadow windows beside a pressed dropdown button or an open title,
// found by the toolbar and the item's left and top.
struct TitleShadow {
    HWND toolBar = nullptr;
    int left = 0, top = 0;
    HWND shadows[2] = {};
};
extern std::vector<std::unique_ptr<TitleShadow>> titleShadowList;
// hostWindowProc's NM_CUSTOMDRAW from a toolbar or rebar: the result, or the
// saved procedure's when the sender is none of ours.
LRESULT onToolBarCustomDraw(NMTBCUSTOMDRAW& draw, LRESULT saved);
// TTN_GETDISPINFOW/A: points the text at the tooltip entry of the command;
// false when there is none.
bool onToolTipText(NMHDR& header);
// A title's drawing (menuLock held); what other items get when its style has no look.
LRESULT drawMenuBarTitle(NMTBCUSTOMDRAW& draw, const MenuExMenu& title, LRESULT standing);
// The shadow pair of an item (client coordinates of the toolbar) in the
// colour of a slot 20 value, replacing the item's pair.
void makePressedButtonShadows(HWND toolBar, const RECT& item, uint32_t shadowColour);
void removeTitleShadow(HWND toolBar, int left, int top);
// Every pair of the toolbar, when it goes.
void destroyTitleShadowsOf(HWND toolBar);

// ---- Menu-bar opening and keys (menu_bar_opening.cpp, menu_bar_keys.cpp) ---------

// The title to open when the running menu ends (-1 none), the title under
// the mouse during a bar's loop (-1 none), 1 while the bar holds the
// keyboard after Alt or F10, sub-menus opened with Right, and whether a
// press on the open title ended the loop.
extern int nextTitleIndex, hitTitleIndex, barKeyboardMode, submenuDepth;
extern bool titlePressEnded;
// The "&" characters of a tall copy's items (upper case) and their commands.
struct Mnemonic {
    wchar_t character = 0;
    int command = 0;
};
extern std::vector<Mnemonic> mnemonicList;
extern HMENU tallMenuSource;
extern int tallMenuHeight;

// ---- Tall-menu scrolling (menu_scrolling.cpp) ----------------------------------------

// The popup window showing the tall copy (0: none), the source indexes of
// the visible items at the end the copy scrolled toward last and at the
// other end. The worker thread and the GUI thread share the flags;
// scrollThread is the GUI thread's alone.
extern HWND tallMenuWindow;
extern int scrollLeadIndex, scrollTrailIndex;
extern std::atomic<int32_t> scrollHoverActive, scrollStopRequest;
extern HANDLE scrollThread;
enum class ScrollType { Down = 0, Up = 1, FromEnd = 2, FromTop = 3 };
// One run of the worker on the calling thread: passes of a scroll while the
// hover lasts (one when it does not), or a fresh layout.
int menuScrollWorker(ScrollType type);
// True while the worker thread has not ended.
bool scrollWorkerRunning();
// Starts hover scrolling on the GUI thread unless a worker runs or a hover is on.
bool startScrollHover(ScrollType type);
// Asks the worker thread to stop, waits for it (bounded) handling sent
// messages with menuLock left, and closes its handle once it has ended.
void stopScrollWorker();
// A keyboard step: the worker stopped first, then one pass or a layout here.
void keyboardScroll(ScrollType type);
// Gives a copied item duplicates of the source item's images.
void copyMenuItemImages(MenuExItem& copy, const MenuExItem& source);
// The arrow key the bar's filter saw last (0: none since the last selection).
extern WPARAM lastScrollArrowKey;
// Highlight keys the library itself posted after a keyboard step and the
// loop has not read yet: they move the highlight but are no arrow of the user,
// so they start no further step.
extern int ownHighlightKeysPending;
// Marks the library's own highlight keys (a reserved bit of a key's
// lParam, which a toolbar's NM_KEYDOWN passes on in its flags).
constexpr LPARAM OWN_KEY_MARK = 1 << 25;
// A shown popup keeps the item places of its show on some systems: after a
// change of the copy the library ends the loop and tracks the copy again.
// tallMenuShowState is 1 while a worker's pass waits for the GUI thread to
// check the shown copy, 2 from the end of the loop until the popup tracked
// again is up, else 0; the worker makes its next pass at 0.
// tallMenuRetrackRequested is set just before the library's own EndMenu and
// read and cleared where the loop returns; retrackHighlightKeys are the keys
// that move the highlight once the new popup shows.
extern std::atomic<int32_t> tallMenuShowState;
extern bool tallMenuRetrackRequested;
extern std::vector<WPARAM> retrackHighlightKeys;
// Selections the keys posted for the new popup make before the highlight
// reaches its place: they start no hover and no step.
extern int restoreSelectionsPending;
// The message a worker's pass posts to the popup showing the copy.
UINT tallMenuCheckMessage();
// On the GUI thread, inside the loop: when the system's item rectangles of
// the copy do not stack its items as they measure, the loop is ended so
// that the copy is tracked again, with the highlight restored there when
// asked.
void checkShownTallCopy(HWND window, bool restoreHighlight);
// The popup showing the copy is up: after a re-track the kept keys go.
void tallCopyPopupShown(HWND window);
// Where the loop returns: true when the library ended it to track the copy
// again (the request is cleared either way).
bool takeTallMenuRetrack();
// No re-track is under way any more, and no key is kept for one.
void forgetTallMenuRetrack();
// Where a loop returns: the highlight keys posted for it that it did not
// read go, so that none reaches the bar (whose Down opens a title) or a
// popup tracked again, which has a highlight of its own.
void dropUnreadHighlightKeys();
// A key the loop reads: one of the user's ends the restoring of a highlight
// in a copy tracked again, so its selection is followed as any other.
void noteMenuLoopKey(const MSG& message);
// A selection in the tall copy (the owner's WM_MENUSELECT): after an arrow
// key it scrolls one step or wraps; otherwise a scroll item starts the hover
// and an ordinary item ends it.
void followTallMenuSelect(WPARAM wParam, LPARAM lParam);
// hostWindowProc's answers: TBN_DROPDOWN (false: no menu, the saved result
// stands), TBN_HOTITEMCHANGE, NM_KEYDOWN from a menu bar (true: handled) and
// the request posted after a title's loop (true when it was that message).
bool onButtonDropdown(HWND host, const NMTOOLBARW& notification, bool fromKeyboard);
LRESULT onHotItemChange(HWND host, const NMTBHOTITEM& change);
bool onBarKeyDown(HWND host, const NMKEY& key);
bool onAfterTitleLoop(HWND host, UINT message, WPARAM wParam, LPARAM lParam);
// A key press and its release posted to a window: no key stays held. The
// mark goes into the reserved bits of both lParams.
void postSimulatedKey(HWND target, WPARAM key, LPARAM mark = 0);
// The bar's message filter around a title's menu loop, or around a
// dropdown button's loop showing a tall copy (no title switching there).
enum class MenuBarFilterRole { Title, Dropdown };
void installMenuBarFilter(HWND bar, MenuBarFilterRole role);
void removeMenuBarFilter();

// Combo boxes embedded in toolbar buttons; 1 when it painted the window.
int handleToolBarExCombo(TrackWin* record, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Rebars (rebars.cpp, rebar_layout.cpp, rebar_chevron.cpp, rebar_files.cpp) ----

// One edge drag at a time in the process (rebarBandBeingSized is its band
// index, -1 when none), and the band drag of the rebar's own gripper.
struct RebarSizing {
    HWND rebar = nullptr;
    HWND host = nullptr;
    HWND captured = nullptr;     // the window that took the capture for the drag
    int edge = 0;                // 0 the top edge, -1 the bottom edge
    int lastY = 0;
    HHOOK cursorHook = nullptr;
    int cursorMode = 0;          // -1 on an edge, -2 dragging, 0 otherwise
    HHOOK mouseHook = nullptr;
    HWND bandDragRebar = nullptr;
    HWND bandDragHost = nullptr;
    int bandDragId = 0, bandDragIndex = 0, bandDragRowCount = 0;
    HHOOK bandDragHook = nullptr;
};
extern RebarSizing rebarSizing;


// The element of rebarList that currentRebar indexes, or 0.
Rebar* currentRebarRecord();
// The first rebar whose number or window is the reference, or 0.
Rebar* findRebar(intptr_t reference);
// The record of a band's lParam when it is one of ours, else 0.
RebarGadget* gadgetOfBand(LPARAM value);
// A band's fields of the mask (fMask 0 when it cannot be read), and setting them.
REBARBANDINFOW readRebarBand(HWND rebar, int index, UINT mask);
void writeRebarBand(HWND rebar, int index, REBARBANDINFOW band, UINT mask);
// Announces a rebar's height (0 = ask the rebar) when it differs from the
// last one announced for that rebar; returns 0.
int notifyRebarHeight(Rebar& rebar, int height);
// The same for the current rebar (trackWinProc's call).
int notifyRebarHeight(int height);
// Lays out the bands of the first rebar hosted on a window; returns 0.
int layoutRebarBands(HWND host);
// Places the host's rebars across the top of its client area at their bar
// heights (the host's WM_SIZE and a page's own sizing share it). sizeType
// is WM_SIZE's wParam; -1 when the caller is the page, which keeps toolbar
// row counts to the host's handler.
void placeHostRebars(HWND host, int sizeType, int width);
// Keeps the band of each toolbar in the rebar as tall as its rows.
void syncToolBarBandRows(HWND rebar);
// hostWindowProc's part of a rebar notification.
void onRebarNotify(HWND host, const NMHDR& header);
// The chevron menu of a band: a popup record that binds no shortcuts, with
// an item per cut-off button of the band's toolbar; 0 when none was made.
HMENU buildChevronMenu(HWND rebar, int bandIndex);
// The edge-sizing mouse hook on the current thread, installed once.
void installRebarMouseHook();
// Ends an edge or band drag of the rebar (freed, or the capture went).
void forgetRebarDrag(HWND rebar);
// RBN_BEGINDRAG and RBN_ENDDRAG of one of our rebars.
void onRebarBandDrag(HWND host, const NMHDR& header);
// RBN_CHEVRONPUSHED: the menu of the band toolbar's cut-off buttons.
void onRebarChevron(const NMREBARCHEVRON& chevron);
// Shows the chevron menu through DisplayPopupMenuEx; a choice is posted to
// the owner as WM_COMMAND. Its result, 0 for an empty menu.
int showChevronMenu(HMENU menu, HWND owner, int x, int y);

// Gives every rebar of the UI style the new background bitmap: the rebar's
// own and that of each band whose background is the old bitmap, none, or the
// rebar's previous one (with RBBS_FIXEDBMP). Style UISTYLE_OFFICE2003 also
// matches rebars that store it as 6. The current rebar stays. Returns 0.
int replaceRebarBackground(HBITMAP oldBitmap, HBITMAP newBitmap, int style);

}  // namespace tavlin
