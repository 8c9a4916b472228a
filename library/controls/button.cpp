// Buttons: push, image, toggle, check and radio buttons on one record. Each
// is a panel with one image page, dressed per visual state from a skin
// component; radio buttons made one after another share a group.
//
// Sections:
//   1. Records, states and looks
//   2. Creation
//   3. Exports
#include "controls_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

#include <new>

namespace tavlin {

namespace {

INT_PTR reference(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// Every export that takes a reference starts here. The window check comes first so that the record
// is looked up only on a live window; a null result becomes the export's failure value.
ButtonEx* buttonOf(INT_PTR button)
{
    const HWND window = resolveControlWindow(button);
    return IsWindow(window) ? buttonOfWindow(window) : nullptr;
}

// A look's layers and border; the reduced set passes no placement, no
// slice, no cursor.
enum class LookSet { Full, Reduced };

// Dresses the panel from the look stored for the state and then redraws it. It leaves visualState
// alone, so callers set that themselves, and before the call, because onPaint picks its text and
// image layout from it.
void setLook(ButtonEx* button, ButtonState state, LookSet set)
{
    const ButtonLook& look = button->looks[state];
    if (set == LookSet::Full) {
        applyPageLook(button->panelWindow, look.page);
        if (button->looks[BUTTONSTATE_NORMAL].cursor)
            SetPanelExPageCursor(reference(button->panelWindow), 0, look.cursor);
    } else {
        // Starts from a default PageLook, so whatever is not copied below reaches the panel as
        // that type's default rather than as the skin's value.
        PageLook reduced;
        reduced.background = look.page.background;
        reduced.backgroundImage = look.page.backgroundImage;
        reduced.overlay = look.page.overlay;
        reduced.overlayImage = look.page.overlayImage;
        reduced.borderImage = look.page.borderImage;
        reduced.borderMask = look.page.borderMask;
        applyPageLook(button->panelWindow, reduced);
    }
    refreshPanelWindow(button->panelWindow, nullptr, 0);
}

}  // namespace

// ---- 1. Records, states and looks --------------------------------------------------------

ButtonEx* buttonOfWindow(HWND window)
{
    return static_cast<ButtonEx*>(recordProperty(window, PropertyAtom::ButtonEx));
}

// Maps toggleState 0, 1 and 2 to the look shown with no pointer on the button. A larger value
// falls back to normal instead of reading past the table.
ButtonState restingState(const ButtonEx* button)
{
    static constexpr ButtonState states[] = {BUTTONSTATE_NORMAL, BUTTONSTATE_SELECTED, BUTTONSTATE_INBETWEEN};
    return states[button->toggleState <= 2 ? button->toggleState : 0];
}

// Relies on the order of ButtonState: each resting state must be followed directly by its hot and
// then its pressed state. Reordering the enum would break this and pressedState.
ButtonState hotState(const ButtonEx* button) { return static_cast<ButtonState>(restingState(button) + 1); }

ButtonState pressedState(const ButtonEx* button) { return static_cast<ButtonState>(restingState(button) + 2); }

void applyButtonState(ButtonEx* button, ButtonState state) { setLook(button, state, LookSet::Full); }

// Clears only the member itself. The group's selected pointer is left to the caller, and both
// SetButtonExState and onButtonUp move it to the new button right after this call. No WM_COMMAND
// is posted for the member that loses its selection.
void deselectRadioMember(ButtonEx* member)
{
    member->toggleState = 0;
    // A disabled member keeps its look and shows the new state once enabled.
    if (member->disabled)
        return;
    member->visualState = BUTTONSTATE_NORMAL;
    applyButtonState(member, BUTTONSTATE_NORMAL);
}

// Appends an image without knowing its kind. The list functions copy the picture, so the handle
// still belongs to the caller.
bool addButtonImage(HIMAGELIST list, HANDLE image)
{
    if (!list || !image)
        return false;
    // Index -1 appends. A handle that is not an icon makes this call fail, and it is then tried as
    // a bitmap.
    if (ImageList_ReplaceIcon(list, -1, static_cast<HICON>(image)) >= 0)
        return true;
    // Pure green pixels in a bitmap become transparent.
    return ImageList_AddMasked(list, static_cast<HBITMAP>(image), RGB(0, 255, 0)) >= 0;
}

// ---- 2. Creation ----------------------------------------------------------------------------

namespace {

// A state's list at the button's image size holding the image (empty for
// image 0); 0 when the size is 0 (the system makes no such list).
HIMAGELIST makeStateList(const ButtonEx* button, HANDLE image)
{
    HIMAGELIST list = ImageList_Create(button->imageWidth, button->imageHeight, ILC_COLOR32 | ILC_MASK, 0, 0);
    if (list && image)
        addButtonImage(list, image);
    return list;
}

// Zero and numbers that are not a skin both end at the named default. makeButton differs: there a
// negative number means that no skin is applied yet.
int32_t chosenSkin(int skin, const wchar_t* defaultName)
{
    return skin == 0 || !IsSkin(skin) ? defaultControlSkin(defaultName) : skin;
}

// A null member means no image for that state. Only the normal image decides the size; the other
// lists are made at that same size.
struct ButtonImages {
    HANDLE normal = nullptr, hot = nullptr, pressed = nullptr, disabled = nullptr;
};

// The panel, page and record of a new button, or null with the number
// released. skin as ButtonEx takes it.
ButtonEx* makeButton(HWND parent, int number, int x, int y, int width, int height, const wchar_t* text,
                     const ButtonImages& images, int skin, const wchar_t* component)
{
    if (!IsWindow(parent))
        return nullptr;
    // The number is reserved before any window exists, so every failure after this point has to
    // release it again.
    ControlIdEntry* entry = allocateShortControlId(number);
    if (!entry)
        return nullptr;
    const int32_t id = entry->id;
    int imageWidth = 0, imageHeight = 0;
    if (images.normal) {
        // A zero width or height is taken from the normal image, each on its own: width 0 and
        // height 40 with a 16 x 16 image give a 16 x 40 button. The image size is kept apart from
        // the button size for the lists and for layout.
        getImageSize(images.normal, &imageWidth, &imageHeight);
        if (width == 0)
            width = imageWidth;
        if (height == 0)
            height = imageHeight;
    }
    // The panel takes a number of its own, separate from the button's. Clicks carry the button's
    // id, while panelNumber serves only the setup and cleanup here.
    const INT_PTR panelNumber = CreatePanelEx(Tavlin_Any, parent, x, y, width, height, buttonExCallback);
    const HWND panelWindow = panelNumber ? PanelExID(panelNumber, -1) : nullptr;
    const HWND pageWindow =
        panelWindow ? AddPanelExImagePage(panelNumber, -1, nullptr, 0, 0, 0, 0, PANELEXPAGE_NOTCONTAINER) : nullptr;
    // The non-throwing new lets a failed allocation share the cleanup path below with a failed
    // panel or page.
    auto* button = pageWindow ? new (std::nothrow) ButtonEx : nullptr;
    if (!button) {
        // The number goes back with the window that could not be made.
        if (panelWindow)
            FreePanelEx(panelNumber);
        releaseControlId(id);
        return nullptr;
    }
    button->id = id;
    button->panelWindow = panelWindow;
    button->pageWindow = pageWindow;
    entry->window = panelWindow;
    button->width = width;
    button->height = height;
    button->imageWidth = imageWidth;
    button->imageHeight = imageHeight;
    button->text = textOf(text);
    // Kept because a skin update re-applies the skin with this name. Check and radio buttons
    // replace it once they are made.
    button->component = component;
    // The lists need the image size stored above. A state without an image gets an empty list,
    // which onPaint treats as a reason to draw the normal image instead.
    button->imageLists[BUTTONSTATE_NORMAL] = makeStateList(button, images.normal);
    button->imageLists[BUTTONSTATE_HOT] = makeStateList(button, images.hot);
    button->imageLists[BUTTONSTATE_PRESSED] = makeStateList(button, images.pressed);
    button->imageLists[BUTTONSTATE_DISABLED] = makeStateList(button, images.disabled);
    // From here the callback and buttonOf can find the record, and WM_NCDESTROY can free it. It is
    // attached only after the fields are filled, so no message sees a half-built button.
    SetPropW(panelWindow, MAKEINTATOM(atomOf(PropertyAtom::ButtonEx)), button);
    // Zero, or a positive skin that cannot be applied, gives the default push button skin. A
    // negative skin applies nothing, for callers that finish the record first and apply their own.
    if (skin == 0 || (skin > 0 && !applyButtonSkin(button, skin, component, true)))
        applyButtonSkin(button, defaultControlSkin(L"sysbuttonskin"), component, true);
    return button;
}

// A caller that let the library choose the number gets the number back; one that chose it gets the
// window handle.
INT_PTR resultOf(const ButtonEx* button, int number)
{
    if (!button)
        return 0;
    return number == Tavlin_Any ? static_cast<INT_PTR>(button->id) : reference(button->panelWindow);
}

ButtonEx* makeToggleButton(HWND parent, int number, int x, int y, int width, int height, const wchar_t* text,
                           const ButtonImages& images, HANDLE selected, HANDLE selectedHot, HANDLE selectedPressed,
                           int skin)
{
    // Here 1 and 0 are selectors, not skins: 1 takes the sticky default and 0 the toggle default.
    // Other values go to applyButtonSkin as they are.
    if (skin == 1)
        skin = defaultControlSkin(L"sysstickybuttonskin");
    else if (skin == 0)
        skin = defaultControlSkin(L"systogglebuttonskin");
    // The -1 holds the skin back until the selected images and the toggle flag are in place.
    ButtonEx* button = makeButton(parent, number, x, y, width, height, text, images, -1, L"togglebuttonex");
    if (!button)
        return nullptr;
    button->imageLists[BUTTONSTATE_SELECTED] = makeStateList(button, selected);
    button->imageLists[BUTTONSTATE_SELECTEDHOT] = makeStateList(button, selectedHot);
    button->imageLists[BUTTONSTATE_SELECTEDPRESSED] = makeStateList(button, selectedPressed);
    button->toggle = 1;
    applyButtonSkin(button, skin, L"togglebuttonex", true);
    return button;
}

// A group without members is taken over rather than left behind.
RadioGroup* freshRadioGroup()
{
    if (currentRadioGroup && currentRadioGroup->memberCount == 0)
        return currentRadioGroup;
    // The group left behind lives on through its members and is deleted with the last of them. If
    // the allocation fails, currentRadioGroup becomes null, so callers must test it.
    return currentRadioGroup = new (std::nothrow) RadioGroup;
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

// ---- 3. Exports ----------------------------------------------------------------------------

extern "C" {

INT_PTR TAVLIN_API ButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t* text,
                            HANDLE normal, HANDLE hot, HANDLE pressed, HANDLE disabled, int skin)
try {
    ensureLibraryInitialized();
    const ButtonImages images{normal, hot, pressed, disabled};
    return resultOf(makeButton(parent, number, x, y, width, height, text, images, skin, L"buttonex"), number);
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API ImageButtonEx(HWND parent, int number, int x, int y, int width, int height, HANDLE normal,
                                 HANDLE hot, HANDLE pressed, HANDLE disabled)
try {
    ensureLibraryInitialized();
    const int32_t skin = defaultControlSkin(L"imagebuttonskin");
    const ButtonImages images{normal, hot, pressed, disabled};
    // The tavlin:: prefix is needed because the exported function ButtonEx shares its name with
    // the record type.
    tavlin::ButtonEx* button = makeButton(parent, number, x, y, width, height, L"", images, -1, L"imagebuttonex");
    if (button)
        applyButtonSkin(button, skin, L"imagebuttonex", true);
    return resultOf(button, number);
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API ToggleButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t* text,
                                  HANDLE normal, HANDLE hot, HANDLE pressed, HANDLE selected, HANDLE selectedHot,
                                  HANDLE selectedPressed, HANDLE disabled, int skin)
try {
    ensureLibraryInitialized();
    const ButtonImages images{normal, hot, pressed, disabled};
    return resultOf(makeToggleButton(parent, number, x, y, width, height, text, images, selected, selectedHot,
                                     selectedPressed, skin),
                    number);
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API CheckButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t* text,
                                 int skin)
try {
    ensureLibraryInitialized();
    const int32_t chosen = chosenSkin(skin, L"syscheckbuttonskin");
    tavlin::ButtonEx* button =
        makeToggleButton(parent, number, x, y, width, height, text, {}, nullptr, nullptr, nullptr, -1);
    if (button) {
        // This flag is what lets SetButtonExState accept the in-between state 2. It and the
        // component are set before the skin goes on.
        button->check = 1;
        button->component = L"checkbuttonex";
        applyButtonSkin(button, chosen, L"checkbuttonex", true);
    }
    return resultOf(button, number);
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API RadioButtonEx(HWND parent, int number, int x, int y, int width, int height, const wchar_t* text,
                                 int skin)
try {
    ensureLibraryInitialized();
    // A null parent makes no button; it ends the current group. After buttons A and B, such a call
    // puts the next button C into a second group. Repeating the call at once reuses the still
    // empty group.
    if (!parent) {
        freshRadioGroup();
        return 0;
    }
    const int32_t chosen = chosenSkin(skin, L"sysRadioButtonSkin");
    tavlin::ButtonEx* button =
        makeToggleButton(parent, number, x, y, width, height, text, {}, nullptr, nullptr, nullptr, -1);
    if (!button)
        return 0;
    // There is no group before the first radio button, nor after the current group's last member
    // has been destroyed.
    if (!currentRadioGroup)
        freshRadioGroup();
    button->radio = 1;
    button->component = L"radiobuttonex";
    // Joined only once the button exists, so a failed creation is never counted. The count is
    // lowered in letGoOfButton, which deletes the group at zero. Without a group the button still
    // works, but its selection clears no other.
    if (currentRadioGroup) {
        button->radioGroup = currentRadioGroup;
        ++currentRadioGroup->memberCount;
    }
    applyButtonSkin(button, chosen, L"radiobuttonex", true);
    return resultOf(button, number);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ChangeButtonEx(INT_PTR reference, HANDLE normal, HANDLE hot, HANDLE pressed, HANDLE selected,
                              HANDLE selectedHot, HANDLE selectedPressed, HANDLE disabled)
try {
    ensureLibraryInitialized();
    tavlin::ButtonEx* button = buttonOf(reference);
    if (!button)
        return 0;
    // The images are handled in table order, and the first failure ends the call with its own
    // code. If hot fails, the result is -2 and the new normal image stays in place.
    const struct {
        HANDLE image;
        ButtonState state;
        int failure;
        bool toggleOnly;
    } changes[] = {
        {normal, BUTTONSTATE_NORMAL, -1, false},
        {hot, BUTTONSTATE_HOT, -2, false},
        {pressed, BUTTONSTATE_PRESSED, -3, false},
        {selected, BUTTONSTATE_SELECTED, -5, true},
        {selectedHot, BUTTONSTATE_SELECTEDHOT, -6, true},
        {selectedPressed, BUTTONSTATE_SELECTEDPRESSED, -7, true},
        {disabled, BUTTONSTATE_DISABLED, -4, false},
    };
    for (const auto& change : changes) {
        // A null image leaves that state as it was. Selected images are passed over, not refused,
        // on a button that does not toggle.
        if (!change.image || (change.toggleOnly && !button->toggle))
            continue;
        // A reference, so that a list made or destroyed below is changed in the record itself.
        HIMAGELIST& list = button->imageLists[change.state];
        // A button made without an image takes the first image's size.
        if (button->imageWidth == 0 && button->imageHeight == 0)
            getImageSize(change.image, &button->imageWidth, &button->imageHeight);
        // Remembered because the failure path may destroy only a list created in this pass; an
        // older list keeps its previous image.
        const bool made = !list;
        if (made) {
            int width = 0, height = 0;
            getImageSize(change.image, &width, &height);
            list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 0);
        }
        // The old image goes only once the new one is in.
        const int oldCount = list ? ImageList_GetImageCount(list) : 0;
        // Also fails on a null list, which covers an ImageList_Create that did not succeed.
        if (!addButtonImage(list, change.image)) {
            if (made && list) {
                ImageList_Destroy(list);
                list = nullptr;
            }
            return change.failure;
        }
        // The new image was appended, so the old ones come first and each removal moves the rest
        // down. With one old image the new one sits at index 1, and one removal brings it to 0,
        // the index onPaint draws.
        for (int i = 0; i < oldCount; ++i)
            ImageList_Remove(list, 0);
    }
    refreshPanelWindow(button->panelWindow, nullptr, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API DisableButtonEx(INT_PTR reference, int disable)
try {
    ensureLibraryInitialized();
    tavlin::ButtonEx* button = buttonOf(reference);
    if (!button)
        return 0;
    // A button disabled or enabled under the pointer hears its next entry afresh.
    button->hoverTracked = 0;
    // Only the low byte counts, so 256 enables the button just as 0 does.
    if (disable & 0xFF) {
        button->disabled = 1;
        button->visualState = BUTTONSTATE_DISABLED;
    } else {
        button->disabled = 0;
        // Worked out from toggleState rather than from a saved look, because the state may have
        // been changed while the button was disabled.
        button->visualState = restingState(button);
    }
    setLook(button, static_cast<ButtonState>(button->visualState), LookSet::Reduced);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetButtonExState(INT_PTR reference, int state)
try {
    // Posts no WM_COMMAND, unlike a click, so the holder hears nothing of a state set from code.
    ensureLibraryInitialized();
    tavlin::ButtonEx* button = buttonOf(reference);
    if (!button)
        return 0;
    const int wanted = state & 0xFF;
    // Refuses values above 2, buttons that do not toggle, and state 2 on anything but a check
    // button. Nothing has been changed yet at this point.
    if (wanted > 2 || !button->toggle || (wanted == 2 && !button->check))
        return 0;
    if (button->radio && button->radioGroup && button->radioGroup->selected != button) {
        // Null when nothing in the group was selected yet or when the selected member has been
        // destroyed.
        if (tavlin::ButtonEx* previous = button->radioGroup->selected)
            deselectRadioMember(previous);
        button->radioGroup->selected = button;
    }
    button->toggleState = static_cast<uint8_t>(wanted);
    // A disabled button keeps its look and shows the state once enabled.
    if (button->disabled)
        return 1;
    button->visualState = restingState(button);
    applyButtonState(button, static_cast<ButtonState>(button->visualState));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetButtonExState(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::ButtonEx* button = buttonOf(reference);
    // A result of 0 is ambiguous: an unselected toggle, a button that does not toggle and an
    // unknown reference all give it.
    return button && button->toggle ? button->toggleState : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetButtonExText(INT_PTR reference, const wchar_t* text)
try {
    ensureLibraryInitialized();
    tavlin::ButtonEx* button = buttonOf(reference);
    if (!button)
        return 0;
    button->text = textOf(text);
    // onPaint measures and draws straight from the record's text, so a redraw is all the change
    // needs.
    refreshPanelWindow(button->panelWindow, nullptr, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

const wchar_t* TAVLIN_API GetButtonExText(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::ButtonEx* button = buttonOf(reference);
    // An unknown reference gives the same empty text as a button without one.
    return returnText(button ? button->text : std::wstring());
} TAVLIN_EXPORT_GUARD(L"")

int TAVLIN_API ButtonExToolTip(INT_PTR reference, const wchar_t* text)
try {
    ensureLibraryInitialized();
    tavlin::ButtonEx* button = buttonOf(reference);
    if (!button)
        return 0;
    // A local copy supplies the writable buffer that lpszText asks for. The tooltip control copies
    // the text while handling the message, so the copy need not outlive this call.
    std::wstring tip = textOf(text);
    TTTOOLINFOW tool{};
    tool.cbSize = 44;
    // The tool is named by window handle, and the control watches that window's mouse messages
    // itself. uId is therefore the page, which is where the button's mouse messages arrive.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = button->panelWindow;
    tool.uId = reinterpret_cast<UINT_PTR>(button->pageWindow);
    tool.lpszText = tip.data();
    // Later calls only change the text. The control finds the tool by hwnd and uId, so both must
    // match what was registered on the first call.
    if (button->tooltipWindow && IsWindow(button->tooltipWindow)) {
        SendMessageW(button->tooltipWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return 1;
    }
    // Created on first use with the panel as owner; letGoOfButton destroys it with the button.
    button->tooltipWindow = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                            CW_USEDEFAULT, CW_USEDEFAULT, button->panelWindow, nullptr, nullptr,
                                            nullptr);
    if (!button->tooltipWindow)
        return 0;
    SendMessageW(button->tooltipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return 1;
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API ButtonExID(int number)
try {
    ensureLibraryInitialized();
    const HWND window = lookupControlHandle(number);
    // The property lookup keeps out numbers whose window carries no button record.
    const tavlin::ButtonEx* button = window && IsWindow(window) ? buttonOfWindow(window) : nullptr;
    return button ? button->panelWindow : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API FreeButtonEx(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::ButtonEx* button = buttonOf(reference);
    if (!button)
        return 0;
    // The record is freed during this call, when the panel's WM_NCDESTROY reaches
    // buttonExCallback, so button must not be used afterwards.
    DestroyWindow(button->panelWindow);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetButtonExSkin(INT_PTR reference)
try {
    ensureLibraryInitialized();
    const tavlin::ButtonEx* button = buttonOf(reference);
    return button ? button->skin : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetButtonExSkin(INT_PTR reference, int skin, const wchar_t* component, int noRedraw)
try {
    ensureLibraryInitialized();
    tavlin::ButtonEx* button = buttonOf(reference);
    if (!button)
        return 0;
    // The flag is turned round, since applyButtonSkin takes whether to redraw. Its result is
    // passed on to the caller.
    return applyButtonSkin(button, skin, textOf(component), (noRedraw & 0xFF) == 0);
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
