// A button's skin: one component read for the ten visual states into the
// record's looks and state images, and the look the button shows applied at once.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

namespace tavlin {

namespace {

ElementPosition readElement(const StateReader& reader, const wchar_t* property)
{
    ElementPosition position;
    for (const wchar_t* name : {L"x", L"y", L"left", L"top", L"bottom", L"right"}) {
        const std::wstring value = reader.parameter(property, name);
        if (!value.empty())
            readElementPosition(position, name, value);
    }
    return position;
}

Padding readPadding(const StateReader& reader, const wchar_t* property)
{
    return {reader.number(property, L"top"), reader.number(property, L"left"), reader.number(property, L"bottom"),
            reader.number(property, L"right")};
}

// The state's image list made again at the image's size, holding the image.
void replaceStateImage(ButtonEx* button, ButtonState state, HANDLE image)
{
    int width = 0, height = 0;
    getImageSize(image, &width, &height);
    HIMAGELIST& list = button->imageLists[state];
    if (list)
        ImageList_Destroy(list);
    list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 0);
    addButtonImage(list, image);
    button->imageWidth = width;
    button->imageHeight = height;
}

void showLookNow(ButtonEx* button, const ButtonLook& look, bool sliced, const std::array<int, 4>& stretch)
{
    const INT_PTR panel = reinterpret_cast<INT_PTR>(button->panelWindow);
    const BackgroundPosition& back = look.backgroundPosition;
    const BackgroundPosition& over = look.overlayPosition;
    SetPanelExPageBackground(panel, 0, look.background, look.backgroundImage, back.x, back.y, look.backgroundWidth,
                             look.backgroundHeight, static_cast<int>(back.flags), 1);
    SetPanelExPageBackground(panel, 0, look.overlay, look.overlayImage, over.x, over.y, look.overlayWidth,
                             look.overlayHeight, static_cast<int>(over.flags | PAGE_SECOND_LAYER), 1);
    SetPanelExPageBorder(panel, 0, look.borderImage, look.borderMask, sliced ? &look.borderSlice : nullptr,
                         stretch.data(), 1);
}

}  // namespace

int applyButtonSkin(ButtonEx* button, int32_t skin, const std::wstring& requested, bool redraw)
{
    if (!button || !IsSkin(skin))
        return 0;
    const std::wstring component =
        !requested.empty() ? requested : !button->component.empty() ? button->component : std::wstring(L"buttonex");
    // One look goes on the page: the disabled one while disabled, else the at-rest one.
    const ButtonState shown = button->disabled ? BUTTONSTATE_DISABLED : restingState(button);
    for (int index = 0; index < BUTTONSTATE_COUNT; ++index) {
        const auto state = static_cast<ButtonState>(index);
        const StateReader reader{skin, component, buttonStateNames[index]};
        ButtonLook look;
        const HANDLE backgroundImage = reinterpret_cast<HANDLE>(reader.data(L"background image"));
        look.backgroundImage = backgroundImage ? backgroundImage : defaultImage;
        look.backgroundPosition = readLayerPosition(reader, L"background position");
        look.background = readLayerValue(reader, L"background", 0);

        look.borderImage = reinterpret_cast<HBITMAP>(reader.data(L"border image"));
        bool sliced = look.borderImage && readSlice(reader, L"border image", look.borderSlice);
        const std::array<int, 4> stretch = borderStretchSides(reader.parameter(L"border image", L"stretch"));
        const INT_PTR mask = reader.data(L"border mask");
        look.borderMask = mask ? mask : skinNumber(reader.text(L"border mask"));
        if (mask && readSlice(reader, L"border mask", look.borderSlice))
            sliced = true;

        const HANDLE overlayImage = reinterpret_cast<HANDLE>(reader.data(L"overlay image"));
        look.overlayImage = overlayImage ? overlayImage : defaultImage;
        look.overlayPosition = readLayerPosition(reader, L"overlay position");
        look.overlay = readLayerValue(reader, L"overlay", -1);

        if (const HANDLE image = reinterpret_cast<HANDLE>(reader.data(L"image")))
            replaceStateImage(button, state, image);
        if (reader.isTrue(L"image", L"noclip"))
            look.backgroundPosition.flags |= PAGE_NESTED_UNCLIPPED;
        look.imagePosition = readElement(reader, L"image position");
        look.imagePadding = readPadding(reader, L"image padding");

        if (countSkinPropertySubParams(skin, component, reader.state, L"text", L"font") > 1)
            look.font = reinterpret_cast<HFONT>(reader.data(L"text"));
        look.textColour = skinTextColour(skinNumber(reader.parameter(L"text", L"colour")));
        look.textPosition = readElement(reader, L"text position");
        look.textPadding = readPadding(reader, L"text padding");

        if (state == shown)
            showLookNow(button, look, sliced, stretch);

        // States the skin gives no cursor or slice keep theirs.
        const ButtonLook& previous = button->looks[index];
        look.cursor = previous.cursor;
        if (!sliced)
            look.borderSlice = previous.borderSlice;
        if (const INT_PTR cursor = skinCursorValue(reader.text(L"cursor")))
            look.cursor = SetPanelExPageCursor(reinterpret_cast<INT_PTR>(button->panelWindow), 0, cursor);
        button->looks[index] = look;
    }
    button->component = component;
    button->skin = skin;
    if (redraw)
        refreshPanelWindow(button->panelWindow, nullptr, 0);
    return 1;
}

}  // namespace tavlin
