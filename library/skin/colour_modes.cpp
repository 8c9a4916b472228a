// UI colour modes and custom colours: which colour family and column the
// library draws with, the custom colours programs set, the visual style's
// colour-scheme word, and rebuilding the greyed images of menu items and
// toolbar buttons after a colour change.
//
// Sections: colour-scheme word, disabled images, exported functions.
#include "skin_internal.h"

#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "core/image_internal.h"
#include "render/render_internal.h"

namespace tavlin {

// ---- Colour-scheme word -------------------------------------------------------------

int pickColourSchemeName(COLORREF colour)
{
    // From this version on the colour is ignored and the word is fixed.
    if (windowsVersion >= 70) {
        defaultSkinColourTheme = L"blue";
        return 0;
    }
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    // A channel counts as high from 200 up. RGB(210, 200, 150) gives olive; mixes that fit none of
    // the three patterns, such as RGB(220, 100, 100), fall through to grey.
    if (red >= 200 && green >= 200 && blue >= 200)
        defaultSkinColourTheme = L"silver";
    else if (red < 200 && green < 200 && blue >= 200)
        defaultSkinColourTheme = L"blue";
    else if (red >= 200 && green >= 200 && blue < 200)
        defaultSkinColourTheme = L"olive";
    else
        defaultSkinColourTheme = L"grey";
    return 0;
}

// ---- Disabled images -------------------------------------------------------------------

namespace {

// Replaces image `index` of `target` with the disabled form of `icon`.
void replaceWithDisabled(HIMAGELIST target, int index, HICON icon, int style)
{
    // The image list stores its own copy, so the icon is destroyed here. If no disabled form can
    // be made, the present image stays.
    if (HICON disabled = makeDisabledImage(icon, style)) {
        ImageList_ReplaceIcon(target, index, disabled);
        DestroyIcon(disabled);
    }
}

// The type decides what target means: it is ignored for 0, the address of a menu record for 1 and
// a menu handle for 2. Types 1 and 2 skip items already made in the owner's style; type 0 redoes
// them, as a colour change needs.
void rebuildMenuItems(intptr_t target, int type)
{
    for (const auto& item : menuItemList) {
        MenuExMenu* owner = item->menu;
        if (!owner || item->hasImage != 255 || item->hasDisabledImage != 0)
            continue;
        const bool outdated = item->imageStyle != owner->style;
        const bool selected = type == 0 || (type == 1 && reinterpret_cast<intptr_t>(owner) == target && outdated) ||
                              (type == 2 && reinterpret_cast<intptr_t>(item->menuHandle) == target && outdated);
        if (!selected)
            continue;
        // Image 0 is the source and image 2 receives the greyed form. ImageList_GetIcon creates a
        // new icon, which must be destroyed after use.
        if (item->images)
            if (HICON normal = ImageList_GetIcon(item->images, 0, ILD_NORMAL)) {
                replaceWithDisabled(item->images, 2, normal, owner->style);
                DestroyIcon(normal);
            }
        item->imageStyle = owner->style;
    }
}

// Types 0 and 3 take the buttons of each toolbar, whatever style they were made in; type 4 takes
// those of toolbar number target, and only when their style is outdated.
void rebuildToolBarButtons(intptr_t target, int type)
{
    for (const auto& button : toolBarButtonList) {
        const bool selected = type == 0 || type == 3 || (type == 4 && button->toolBarNumber == target);
        ToolBarEx* toolBar = button->toolBar;
        if (!selected || button->imageButton != 1 || !toolBar)
            continue;
        if (type == 4 && button->disabledImageStyle == toolBar->uiStyle)
            continue;
        if (!toolBar->normalImages || toolBar->normalImages == reinterpret_cast<HIMAGELIST>(-1))
            continue;
        // The button's position in the toolbar doubles as its index in both the normal and the
        // disabled image list.
        const int index =
            static_cast<int>(SendMessageW(toolBar->window, TB_COMMANDTOINDEX, static_cast<WPARAM>(button->commandId), 0));
        HICON normal = ImageList_GetIcon(toolBar->normalImages, index, ILD_NORMAL);
        if (normal == defaultImage)
            continue;
        if (normal) {
            replaceWithDisabled(toolBar->disabledImages, index, normal, toolBar->uiStyle);
            DestroyIcon(normal);
        }
        button->disabledImageStyle = toolBar->uiStyle;
    }
}

void resetMenuSizes()
{
    for (const auto& menu : menuList)
        menu->backgroundWidth = menu->backgroundHeight = 0;
}

const wchar_t* colourWordOfMode(int mode)
{
    static const wchar_t* const words[5] = {L"", L"blue", L"olive", L"silver", L"grey"};
    // The custom modes repeat the order of the built-in ones five places later, so modes 1 and 6
    // both give blue.
    return words[mode % 5];
}

}  // namespace

int rebuildDisabledImages(intptr_t target, int type)
{
    // Type 0 reaches both lists, 1 and 2 only menu items, and 3 and 4 only toolbar buttons.
    if (!menuItemList.empty() && type >= 0 && type <= 2)
        rebuildMenuItems(target, type);
    if (!toolBarButtonList.empty() && (type == 0 || type >= 3))
        rebuildToolBarButtons(target, type);
    return 0;
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- Exported functions ---------------------------------------------------------------

int TAVLIN_API SetUIColourMode(int mode)
try {
    if (mode < UICOLOURMODE_DEFAULT || mode > UICOLOURMODE_CUSTOM_GREY)
        return 0;
    ensureLibraryInitialized();
    // The mode must be stored before the steps below, because they draw again with the colours it
    // selects.
    uiColourMode = mode;
    EnumWindows(refreshProcessWindow, static_cast<LPARAM>(GetCurrentProcessId()));
    freeUiColourCaches();
    renderRebarBackgrounds(1);
    rebuildDisabledImages(0, 0);
    resetMenuSizes();
    SetGlobalSkinColourTheme(colourWordOfMode(mode));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetUIColourMode(void) try { return uiColourMode; } TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetCurrentColourScheme(void)
try {
    ensureLibraryInitialized();
    // Slot -1 asks for the scheme number instead of a colour. Outside the custom mode 5 is taken
    // off, so 6 is reported as 1.
    const int scheme = static_cast<int>(getOfficeUiColour(UISTYLE_OFFICE2003, -1, 1));
    return uiColourMode == UICOLOURMODE_CUSTOM ? scheme : scheme - 5;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetUIColour(int style, int slot, int colour, int variant, BYTE noRedraw)
try {
    // Variants 0 to 4 are short forms of 5 to 9, so 1 means 6. A negative variant is still below 5
    // after the addition and is rejected.
    if (variant < 5)
        variant += 5;
    if (variant < 5 || variant > 9 || slot < 0 || slot > 55)
        return 0;
    if (style != UISTYLE_WHIDBEY && style != UISTYLE_OFFICE2003 && style != UISTYLE_OFFICE2007)
        return 0;
    ensureLibraryInitialized();
    // Variant 5 is the current family's custom column, whatever the style.
    if (variant == 5)
        variant = currentColourScheme();
    uint32_t value = static_cast<uint32_t>(colour);
    // GDI slots keep the caller's byte order; the others are stored as opaque GDI+ colours, so red
    // 0x000000FF becomes 0xFFFF0000.
    if (!isGdiUiColourSlot(slot))
        value = 0xFF000000u | ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
    // Columns 4 to 7 hold the custom blue, olive, silver and grey colours.
    uiColourTable(style)[slot].colours[variant - 2] = value;
    // Lets a program set several colours and refresh once with the last. Until then, strips
    // already cached show the old colours.
    if (noRedraw)
        return 1;
    // The caches must be emptied before the windows are redrawn: RDW_UPDATENOW paints at once, and
    // would otherwise copy strips in the old colours.
    freeUiColourCaches();
    renderRebarBackgrounds(1);
    rebuildDisabledImages(0, 0);
    for (const auto& host : subclassedHosts)
        if (host->window)
            RedrawWindow(host->window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    resetMenuSizes();
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
