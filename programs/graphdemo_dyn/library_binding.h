// The shared-library graph program's binding of Tavlin.dll: one pointer per
// exported name, typed by the public header, so that a changed signature
// fails to compile here.
#pragma once

#include <windows.h>

#include "tavlin.h"

namespace graphdemo {

// The exported names in binding order, by family: words and colours, start
// and end, windows and hot keys, gradients, images, version, UI colours,
// fonts, scroll-bar box, panels, skins, menus, toolbars, rebars, text
// controls, buttons, splitters, explorer bars. StartTavlin is bound after
// these and called at once.
#define GRAPHDEMO_BOUND_FUNCTIONS(X) \
    X(LWord) X(HWord) X(MakeRGB) X(MakeColor) X(MakeColour) X(AlphaBlendColour) X(AlphaBlendColor) \
    X(Tavlin_Init) X(Tavlin_End) X(OpenWindowEx) X(LimitWindowSize) X(HotKey) X(CreateGradient) \
    X(DrawGradient) X(SetGradient) X(SetGradientColour) X(GetGradientColour) X(RemoveGradientColour) \
    X(FreeGradient) X(ImgPath) X(LoadImg) X(ImgWidth) X(ImgHeight) X(FreeImg) X(ImgBlend) X(ImgHueBlend) \
    X(TavlinVersion) X(SetUIColourMode) X(GetUIColourMode) X(GetCurrentColourScheme) X(GetUIColour) \
    X(SetUIColour) X(LoadFontEx) X(FreeFontEx) X(SetWindowFont) X(GetFontSize) X(GetFontName) \
    X(createScrollbarBox) X(CreatePanelEx) X(AddPanelExPage) X(AddPanelExImagePage) X(InsertPanelExPage) \
    X(InsertPanelExImagePage) X(SetPanelExPageBorder) X(SetPanelExPageBackground) X(SetPanelExPageAlpha) \
    X(SetPanelExUserCallback) X(GetPanelExUserCallback) X(GetPanelExBitmap) X(GetPanelExDC) X(RefreshPanelEx) \
    X(SetPanelExPageScrolling) X(GetPanelExPageScrolling) X(SetPanelExPageCursor) X(ShowPanelExPage) \
    X(PanelExID) X(PanelExPageIndex) X(FreePanelEx) X(FreePanelExPage) X(PanelExWidth) X(PanelExHeight) \
    X(GetDefaultGlobalSkinColourTheme) X(UpdateSkins) X(SetGlobalSkinColourTheme) X(GetGlobalSkinColourTheme) \
    X(SetSkinPath) X(LoadSkin) X(SaveSkin) X(CreateSkin) X(GetSkinName) X(SetSkinName) X(GetSkinHandle) \
    X(SetSkinAutoUpdate) X(GetSkinAutoUpdate) X(SetSkinProperty) X(SetSkinPropertyParam) X(GetSkinProperty) \
    X(GetSkinPropertyParam) X(GetSkinPropertySubParam) X(CountSkinPropertySubParams) X(GetSkinPropertyColour) \
    X(GetSkinPropertySubParamColour) X(GetSkinPropertyData) X(GetSkinPropertyDataSize) X(SetSkinPropertyData) \
    X(SetSkinPropertyDataSize) X(MergeSkins) X(CopySkin) X(CopySkinComponent) X(IsSkin) X(FreeSkin) \
    X(CreateMenuEx) X(CreatePopupMenuEx) X(DisplayPopupMenuEx) X(MenuExF10Disable) X(MenuExAutoHotKeyDisable) \
    X(SetMenuExStyle) X(MenuTitleEx) X(SetMenuExImageSize) X(MenuItemEx) X(MenuBarEx) X(SetMenuItemEx) \
    X(RemoveMenuItemEx) X(InsertMenuItemEx) X(GetMenuItemExText) X(SetMenuExFont) X(GetMenuExFont) X(MenuExID) \
    X(DisableMenuItemEx) X(SetMenuExItemState) X(GetMenuExItemState) X(CalcMenuItemWidth) \
    X(GetMenuExBarHeight) X(FreeMenuEx) X(CreateToolBarEx) X(SetToolBarExStyle) X(FreeToolBarEx) \
    X(ToolBarImageButtonEx) X(ToolBarButtonEx) X(ToolBarSeparatorEx) X(ToolBarDropdownImageButtonEx) \
    X(ToolBarExAttachDropdownMenu) X(ToolBarExGadget) X(InsertToolBarButtonEx) X(InsertToolBarImageButtonEx) \
    X(InsertToolBarSeparatorEx) X(InsertToolBarDropdownImageButtonEx) X(InsertToolBarExGadget) \
    X(DisableToolbarExButton) X(SelectToolbarExButton) X(ChangeToolbarExButton) X(RemoveToolBarExButton) \
    X(HideToolBarExButton) X(ToolBarExToolTip) X(ToolBarExToolTipDelay) X(ToolBarExID) X(ToolBarExGadgetID) \
    X(ToolBarExButtonWidth) X(SetToolBarExButtonWidth) X(ToolBarExHeight) X(SetToolBarExHeight) \
    X(DisableToolBarExButtonFade) X(CreateRebar) X(SetRebarStyle) X(SetRebarUserCallback) X(AddRebarGadget) \
    X(ShowRebarBand) X(RebarHeight) X(FreeRebar) X(DeleteRebarBand) X(InsertRebarGadget) X(RebarID) \
    X(RebarBandID) X(MoveRebarBand) X(SaveRebarLayout) X(LoadRebarLayout) X(TextControlEx) \
    X(SetTextControlExPadding) X(SetTextControlExFont) X(SetTextControlExColour) X(SetTextControlExGradient) \
    X(SetTextControlExText) X(GetTextControlExText) X(SetTextControlExStyle) X(GetTextControlExStyle) \
    X(SetTextControlExLinePadding) X(SetTextControlExDimensions) X(TextControlExWidth) X(TextControlExHeight) \
    X(TextControlExCalcSize) X(TextControlExID) X(FreeTextControlEx) X(changeListiconSubIcon) \
    X(SetButtonExSkin) X(GetButtonExSkin) X(ButtonEx) X(ImageButtonEx) X(ToggleButtonEx) X(RadioButtonEx) \
    X(CheckButtonEx) X(ChangeButtonEx) X(SetButtonExText) X(GetButtonExText) X(ButtonExToolTip) \
    X(GetButtonExState) X(SetButtonExState) X(ButtonExID) X(DisableButtonEx) X(FreeButtonEx) \
    X(SetSplitterExSkin) X(GetSplitterExSkin) X(SplitterEx) X(SetSplitterExAttribute) \
    X(GetSplitterExAttribute) X(SplitterExID) X(FreeSplitterEx) X(SetExplorerBarSkin) X(GetExplorerBarSkin) \
    X(CreateExplorerBar) X(AddExplorerBarImageGroup) X(AddExplorerBarGroup) X(SetExplorerBarGroupState) \
    X(GetExplorerBarGroupState) X(ExplorerBarImageItem) X(ExplorerBarItem) X(ExplorerBarID) X(FreeExplorerBar)

struct LibraryBinding {
    HMODULE library = nullptr;
#define GRAPHDEMO_BINDING_ENTRY(name) decltype(&::name) name = nullptr;
    GRAPHDEMO_BOUND_FUNCTIONS(GRAPHDEMO_BINDING_ENTRY)
#undef GRAPHDEMO_BINDING_ENTRY
};

// Written only by bindLibrary.
extern LibraryBinding libraryBinding;

// Every name the program binds, StartTavlin last.
inline constexpr const char* boundNames[] = {
#define GRAPHDEMO_BINDING_NAME(name) #name,
    GRAPHDEMO_BOUND_FUNCTIONS(GRAPHDEMO_BINDING_NAME)
#undef GRAPHDEMO_BINDING_NAME
    "StartTavlin",
};
inline constexpr int boundNameCount = sizeof boundNames / sizeof boundNames[0];

// The names the program calls: without any of them it cannot run.
inline constexpr const char* calledNames[] = {
    "StartTavlin",     "LWord",        "HWord",         "MakeColor",         "AlphaBlendColour",
    "FreeFontEx",      "CreatePanelEx", "AddPanelExPage", "PanelExID",         "SetPanelExPageCursor",
    "SetPanelExPageBackground", "RefreshPanelEx", "GetPanelExDC", "SetUIColourMode", "CreatePopupMenuEx",
    "MenuItemEx",      "MenuBarEx",    "DisplayPopupMenuEx", "FreeMenuEx",
};

// Opens "Tavlin.dll", binds every name and returns what StartTavlin returns.
// When the library cannot be opened, or lacks a name the program calls, it
// shows an "Error!" box and ends the process with exit code 0.
int bindLibrary();

}  // namespace graphdemo
