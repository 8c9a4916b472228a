// Global lists of menus, toolbars and rebars, and the free functions that
// shut-down calls. Menus, toolbars and rebars are built in their own files.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"

#include <algorithm>

namespace tavlin {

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
HWND menuBarToolbar = nullptr;
std::vector<std::unique_ptr<MenuShadowSet>> menuShadowSets;

// Stand-ins until the menus land: the popup procedure passes everything on,
// rebar heights and menu-bar keys are not handled yet.
LRESULT CALLBACK menuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return popupMenuSavedProc ? CallWindowProcW(popupMenuSavedProc, window, message, wParam, lParam)
                              : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK menuKeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int notifyRebarHeight(int) { return 0; }

int layoutRebarBands(HWND) { return 0; }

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
int currentRebar = -1, rebarInsertPosition = -2, rebarBandBeingSized = -1;
int menuBarKeyboardValues[3] = {-1, -1, -1};
int menuImageWidth = 16, menuImageHeight = 16;
uint8_t menuF10Disabled = 0;
int menuAutoHotKeyDisabled = 0;
int radioGroupCounter = 0;
HMENU radioGroupMenu = nullptr;
int scrollItemHeight = 0, spacerHeight = 7;
bool menuInsertionFails = false;
bool popupCreationFails = false;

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

// Removes every element that matches, calling `release` on each first.
template <typename Record, typename Match, typename Release>
static bool freeMatching(std::vector<std::unique_ptr<Record>>& list, Match match, Release release)
{
    bool freed = false;
    for (size_t i = 0; i < list.size();) {
        if (match(*list[i])) {
            std::unique_ptr<Record> record = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            release(*record);
            freed = true;
        } else {
            ++i;
        }
    }
    return freed;
}

int FreeRebar(intptr_t reference)
{
    bool freed = freeMatching(
        rebarList,
        [&](const Rebar& rebar) {
            return reference == -1 || rebar.number == reference || reinterpret_cast<intptr_t>(rebar.window) == reference;
        },
        [](Rebar& rebar) {
            if (IsWindow(rebar.window))
                while (SendMessageW(rebar.window, RB_DELETEBAND, 0, 0)) {
                }
            freeMatching(
                rebarGadgetList, [&](const RebarGadget& gadget) { return gadget.rebar == &rebar; },
                [&](RebarGadget& gadget) {
                    if (IsWindow(gadget.control))
                        SetParent(gadget.control, GetParent(rebar.window));
                });
            if (IsWindow(rebar.window))
                DestroyWindow(rebar.window);
        });
    return reference == -1 || freed ? 1 : 0;
}

}  // namespace tavlin
