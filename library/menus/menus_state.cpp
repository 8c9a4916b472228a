// Global lists of menus, toolbars and rebars, and the free functions that
// shut-down calls. Menus, toolbars and rebars are built in their own files.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"

#include <algorithm>
#include <iterator>

namespace tavlin {

// Holds the menu, toolbar and rebar state as namespace-level globals, and resetMenuState puts the
// current-item cursors and image size back to their start-up values. Each list owns its objects
// through unique_ptr, so erasing an entry destroys the object, while growth of a vector moves only
// the pointers and leaves object addresses valid.
std::vector<std::unique_ptr<RebarGadget>> rebarGadgetList;
std::vector<std::unique_ptr<Rebar>> rebarList;
std::vector<std::unique_ptr<ToolBarEx>> toolBarList;
std::vector<std::unique_ptr<ToolBarExButton>> toolBarButtonList;
std::vector<std::unique_ptr<ToolBarExTooltip>> toolBarTooltipList;
std::vector<std::unique_ptr<MenuExItem>> menuItemList;
std::vector<std::unique_ptr<MenuExMenu>> menuList;
std::vector<std::unique_ptr<SubclassedHost>> subclassedHosts;

HMENU shownMenuHandle = nullptr;
int menuBarTracking = 0;
int menuBarHotTitle = -1;
HWND activeMenuBar = nullptr;
std::vector<std::unique_ptr<MenuShadowSet>> menuShadowSets;
std::vector<std::unique_ptr<TitleShadow>> titleShadowList;

int currentMenuNumber = -1;
HMENU currentMenuHandle = nullptr;
int toolBarInsertPosition = -1;
int currentToolBar = -1;
bool toolBarInsertMode = false;
bool toolBarCreationFails = false;
bool toolBarImageAppendFails = false;
bool toolBarInsertionFails = false;
int windowSizingActive = 0;
int menuGutterPadding = 0;
// The rebar insert position starts at -2, not the -1 used for toolBarInsertPosition, so the two
// defaults are not interchangeable.
int currentRebar = -1, rebarInsertPosition = -2, rebarBandBeingSized = -1;
RebarSizing rebarSizing;
// All three need an explicit -1: with a fourth element and this same initializer, the last would
// start at 0 but become -1 after a reset.
int menuBarKeyboardValues[3] = {-1, -1, -1};
int menuImageWidth = 16, menuImageHeight = 16;
uint8_t menuF10Disabled = 0;
int menuAutoHotKeyDisabled = 0;
int radioGroupCounter = 0;
HMENU radioGroupMenu = nullptr;
int scrollItemHeight = 0, spacerHeight = 7;
// Atomic, so threads can read and write it without a data race; the plain ints nearby give no such
// guarantee.
std::atomic<int32_t> menuScrollActive{0};
HWND tallMenuWindow = nullptr;
int scrollLeadIndex = 0, scrollTrailIndex = 0;
std::atomic<int32_t> scrollHoverActive{0}, scrollStopRequest{0};
HANDLE scrollThread = nullptr;
WPARAM lastScrollArrowKey = 0;
int ownHighlightKeysPending = 0;
std::atomic<int32_t> tallMenuShowState{0};
bool tallMenuRetrackRequested = false;
std::vector<WPARAM> retrackHighlightKeys;
int restoreSelectionsPending = 0;
bool menuInsertionFails = false;
bool popupCreationFails = false;

// Values here must match the initializers above. The owning lists, failure flags and scroll state
// keep their contents.
void resetMenuState()
{
    currentMenuNumber = -1;
    currentMenuHandle = nullptr;
    toolBarInsertPosition = -1;
    currentToolBar = -1;
    toolBarInsertMode = false;
    currentRebar = -1;
    rebarInsertPosition = -2;
    rebarBandBeingSized = -1;
    std::fill(std::begin(menuBarKeyboardValues), std::end(menuBarKeyboardValues), -1);
    menuImageWidth = menuImageHeight = 16;
}

}  // namespace tavlin
