// A button's skin: one component read for the ten visual states into the
// record's looks and state images, and the look the button shows applied at once.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

namespace tavlin {

namespace {

// Turns one skin component into a button's ten stored looks. For each state, a reader bound to
// that state's name fills a fresh look, replaces the state's image list when the skin has an
// image, and carries over the old cursor and border slice where none is given. The page gets just
// the look of the state on show, during the same pass; the others wait in the record. The skin
// handle is checked before anything changes, and the handle and component name are stored at the
// end.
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
    // Padding is declared top, left, bottom, right, so the values must come in this order, not in
    // that of a RECT.
    return {reader.number(property, L"top"), reader.number(property, L"left"), reader.number(property, L"bottom"),
            reader.number(property, L"right")};
}

// The state's image list made again at the image's size, holding the image.
void replaceStateImage(ButtonEx* button, ButtonState state, HANDLE image)
{
    int width = 0, height = 0;
    getImageSize(image, &width, &height);
    // A reference, so the new handle lands in the record; the old list is destroyed first or it
    // would leak.
    HIMAGELIST& list = button->imageLists[state];
    if (list)
        ImageList_Destroy(list);
    list = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 0);
    addButtonImage(list, image);
    // One size serves all ten states, so the last state with an image sets it.
    button->imageWidth = width;
    button->imageHeight = height;
}

}  // namespace

int applyButtonSkin(ButtonEx* button, int32_t skin, const std::wstring& requested, bool redraw)
{
    if (!button || !IsSkin(skin))
        return 0;
    // A local copy, because each reader below keeps a reference to it. The caller's name wins,
    // then the stored one, then "buttonex".
    const std::wstring component =
        !requested.empty() ? requested : !button->component.empty() ? button->component : std::wstring(L"buttonex");
    // One look goes on the page: the disabled one while disabled, else the at-rest one.
    const ButtonState shown = button->disabled ? BUTTONSTATE_DISABLED : restingState(button);
    for (int index = 0; index < BUTTONSTATE_COUNT; ++index) {
        const auto state = static_cast<ButtonState>(index);
        const StateReader reader{skin, component, buttonStateNames[index]};
        ButtonLook look;
        PageLook& page = look.page;
        const HANDLE backgroundImage = reinterpret_cast<HANDLE>(reader.data(L"background image"));
        page.backgroundImage = backgroundImage ? backgroundImage : defaultImage;
        page.backgroundPosition = readLayerPosition(reader, L"background position");
        page.background = readLayerValue(reader, L"background", 0);

        page.borderImage = reinterpret_cast<HBITMAP>(reader.data(L"border image"));
        bool sliced = page.borderImage && readSlice(reader, L"border image", page.borderSlice);
        const std::array<int, 4> stretch = borderStretchSides(reader.parameter(L"border image", L"stretch"));
        const INT_PTR mask = reader.data(L"border mask");
        page.borderMask = mask ? mask : skinNumber(reader.text(L"border mask"));
        // A complete mask slice replaces the image's, since both write the same field and the mask
        // is read second.
        if (mask && readSlice(reader, L"border mask", page.borderSlice))
            sliced = true;

        const HANDLE overlayImage = reinterpret_cast<HANDLE>(reader.data(L"overlay image"));
        page.overlayImage = overlayImage ? overlayImage : defaultImage;
        page.overlayPosition = readLayerPosition(reader, L"overlay position");
        // An empty overlay text gives -1, no layer, while an empty background text gives 0.
        page.overlay = readLayerValue(reader, L"overlay", -1);

        if (const HANDLE image = reinterpret_cast<HANDLE>(reader.data(L"image")))
            replaceStateImage(button, state, image);
        // Added after the position is read, as that assignment would wipe the flag, and before the
        // look is applied.
        if (reader.isTrue(L"image", L"noclip"))
            page.backgroundPosition.flags |= PAGE_NESTED_UNCLIPPED;
        look.imagePosition = readElement(reader, L"image position");
        look.imagePadding = readPadding(reader, L"image padding");

        // With one font sub-parameter or none, the font stays null and the menu font is used.
        if (countSkinPropertySubParams(skin, component, reader.state, L"text", L"font") > 1)
            look.font = reinterpret_cast<HFONT>(reader.data(L"text"));
        look.textColour = skinTextColour(skinNumber(reader.parameter(L"text", L"colour")));
        look.textPosition = readElement(reader, L"text position");
        look.textPadding = readPadding(reader, L"text padding");

        if (state == shown)
            applyPageLook(button->panelWindow, page, stretch.data());

        // States the skin gives no cursor or slice keep theirs.
        const ButtonLook& previous = button->looks[index];
        look.cursor = previous.cursor;
        if (!sliced)
            page.borderSlice = previous.page.borderSlice;
        if (const INT_PTR cursor = skinCursorValue(reader.text(L"cursor")))
            look.cursor = SetPanelExPageCursor(reinterpret_cast<INT_PTR>(button->panelWindow), 0, cursor);
        button->looks[index] = look;
    }
    button->component = component;
    button->skin = skin;
    // applyPageLook does not redraw, so when redraw is false the refresh is left to the caller.
    if (redraw)
        refreshPanelWindow(button->panelWindow, nullptr, 0);
    return 1;
}

}  // namespace tavlin
