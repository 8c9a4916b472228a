// A button's skin: one component read for the ten visual states into the
// record's looks and state images, and the look the button shows applied at once.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

namespace tavlin {

namespace {

// The readers of one component and state.
struct StateReader {
    int32_t skin;
    const std::wstring& component;
    std::wstring state;

    std::wstring text(const wchar_t* property) const { return getSkinPropertyText(skin, component, state, property); }
    std::wstring parameter(const wchar_t* property, const wchar_t* name) const
    {
        return getSkinPropertyParamText(skin, component, state, property, name);
    }
    int32_t number(const wchar_t* property, const wchar_t* name) const { return skinNumber(parameter(property, name)); }
    INT_PTR data(const wchar_t* property) const
    {
        return GetSkinPropertyData(skin, component.c_str(), state.c_str(), property);
    }
    int32_t dataSize(const wchar_t* property) const
    {
        return GetSkinPropertyDataSize(skin, component.c_str(), state.c_str(), property);
    }
    bool isTrue(const wchar_t* property, const wchar_t* name) const { return parameter(property, name) == L"true"; }
};

BackgroundPosition readLayerPosition(const StateReader& reader, const wchar_t* property)
{
    BackgroundPosition position;
    for (const wchar_t* name : {L"x", L"y", L"left", L"top", L"right", L"bottom"}) {
        const std::wstring value = reader.parameter(property, name);
        if (!value.empty())
            readBackgroundPosition(position, name, value);
    }
    if (reader.isTrue(property, L"stretch"))
        position.flags |= PAGE_STRETCH_OR_ONCE;
    if (reader.isTrue(property, L"tile"))
        position.flags |= PAGE_TILE_ROW | PAGE_TILE_COLUMN;
    if (reader.isTrue(property, L"masked"))
        position.flags |= PAGE_WHITE_TRANSPARENT;
    return position;
}

// A layer's page value: a skin gradient, a solid colour, else the text's number.
int32_t readLayerValue(const StateReader& reader, const wchar_t* property, int32_t missing)
{
    if (!reader.parameter(property, L"gradient").empty()) {
        const INT_PTR gradient = reader.data(property);
        return gradient && reader.dataSize(property) ? static_cast<int32_t>(gradient) : -1;
    }
    const int32_t colour = GetSkinPropertyColour(reader.skin, reader.component.c_str(), reader.state.c_str(), property);
    if (colour != -1)
        return solidSkinGradient(reader.skin, reader.component, reader.state, property, colour);
    const std::wstring text = reader.text(property);
    return text.empty() ? missing : skinNumber(text);
}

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

// The slice of a border image or mask: all four edges above 0, or none.
bool readSlice(const StateReader& reader, const wchar_t* property, RECT& slice)
{
    const RECT read{reader.number(property, L"left"), reader.number(property, L"top"),
                    reader.number(property, L"right"), reader.number(property, L"bottom")};
    if (read.left <= 0 || read.top <= 0 || read.right <= 0 || read.bottom <= 0)
        return false;
    slice = read;
    return true;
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
