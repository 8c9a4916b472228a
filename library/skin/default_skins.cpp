// The built-in default skins: the builder that makes them on first request,
// the images it owns, and the six button skins. The splitter skins are in
// default_splitter_skins.cpp, the explorer-bar skins in default_xbar_skins.cpp.
//
// Sections:
//   1. Rows, kept images and themed drawing with alpha
//   2. The embedded images
//   3. The button skins
//   4. The builder
#include "skin_internal.h"

#include "core/core_internal.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tavlin {

// ---- 1. Rows, kept images and themed drawing with alpha -----------------------

void addTextRow(DefaultSkinRows& rows, const std::wstring& component, const std::wstring& state,
                const std::wstring& property, const std::wstring& value)
{
    rows.push_back({component, state, property, value, false, nullptr});
}

void addImageRow(DefaultSkinRows& rows, const std::wstring& component, const std::wstring& state,
                 const std::wstring& property, HBITMAP image)
{
    rows.push_back({component, state, property, std::wstring(), true, image});
}

HBITMAP keepDefaultSkinImage(Image32 image)
{
    if (!image.valid())
        return nullptr;
    try {
        renderedDefaultSkinImages.reserve(renderedDefaultSkinImages.size() + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the image is freed with the object
    }
    HBITMAP bitmap = image.release();
    renderedDefaultSkinImages.push_back(bitmap);
    return bitmap;
}

namespace {

constexpr uint32_t rgbOf(uint32_t pixel) { return pixel & 0x00FFFFFFu; }

bool drawThemeBackground(Image32& image, HTHEME theme, int part, int state)
{
    HDC dc = image.beginDrawing();
    if (!dc)
        return false;
    RECT box{0, 0, image.width(), image.height()};
    uxTheme.DrawThemeBackground(theme, dc, part, state, &box, nullptr);
    image.endDrawing();
    return true;
}

// The pixel a part drawn over the ground shows as `overGround` and over black
// as `overBlack`: a theme that paints with coverage c gives
// overGround = c * colour + (1 - c) * ground and overBlack = c * colour.
uint32_t recoveredPixel(uint32_t overGround, uint32_t overBlack, uint32_t ground)
{
    if (rgbOf(overGround) == rgbOf(overBlack))
        return 0xFF000000u | rgbOf(overGround);
    if (rgbOf(overGround) == rgbOf(ground) && rgbOf(overBlack) == 0)
        return ground;
    // The coverage from the difference, over the channels the ground lights.
    int uncovered = 0, channels = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int groundChannel = static_cast<int>((ground >> shift) & 0xFF);
        if (groundChannel == 0)
            continue;
        const int difference = static_cast<int>((overGround >> shift) & 0xFF) - static_cast<int>((overBlack >> shift) & 0xFF);
        uncovered += std::max(0, std::min(difference * 255 / groundChannel, 255));
        ++channels;
    }
    const int alpha = channels ? 255 - (uncovered + channels / 2) / channels : 255;
    if (alpha <= 0)
        return ground;
    // The black-ground draw is the colour times the coverage.
    uint32_t result = static_cast<uint32_t>(alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int premultiplied = static_cast<int>((overBlack >> shift) & 0xFF);
        result |= static_cast<uint32_t>(std::min(255, (premultiplied * 255 + alpha / 2) / alpha)) << shift;
    }
    return result;
}

}  // namespace

void drawThemePartWithAlpha(Image32& image, HTHEME theme, int part, int state, uint32_t ground)
{
    if (!image.valid() || !theme || !uxTheme.DrawThemeBackground || !drawThemeBackground(image, theme, part, state))
        return;
    bool changed = false, anyAlpha = false;
    const int count = image.width() * image.height();
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = image.pixels()[i];
        changed = changed || rgbOf(pixel) != rgbOf(ground);
        anyAlpha = anyAlpha || (pixel >> 24) != 0;
    }
    // Told from the pixels: a theme that writes alpha is left as it drew.
    if (!changed || anyAlpha)
        return;
    Image32 onBlack(image.width(), image.height());
    if (!onBlack.valid())
        return;
    onBlack.fill(0x00000000u, DrawMode::WriteAll);
    if (drawThemeBackground(onBlack, theme, part, state))
        recoverThemeAlpha(image, onBlack, ground);
}

void recoverThemeAlpha(Image32& overGround, const Image32& overBlack, uint32_t ground)
{
    if (overGround.width() != overBlack.width() || overGround.height() != overBlack.height() ||
        overGround.bitsPerPixel() != 32 || overBlack.bitsPerPixel() != 32)
        return;
    GdiFlush();
    const int count = overGround.width() * overGround.height();
    for (int i = 0; i < count; ++i)
        overGround.pixels()[i] = recoveredPixel(overGround.pixels()[i], overBlack.pixels()[i], ground);
}

// ---- 2. The embedded images ---------------------------------------------------------

namespace {

struct EmbeddedImage {
    const unsigned char* data;
    size_t size;
};

#include "default_skin_images.inc"

void decodeDefaultSkinImages()
{
    for (int index = 1; index <= 12; ++index) {
        const EmbeddedImage& embedded = embeddedImages[index - 1];
        Image32 image = decodeImage(embedded.data, embedded.size);
        // A refused image leaves its properties without data, never a bad handle.
        defaultSkinImages[index] = image.valid() ? image.release() : nullptr;
    }
    defaultSkinImagesDecoded = true;
}

}  // namespace

// ---- 3. The button skins --------------------------------------------------------------

namespace {

const wchar_t* const buttonStates[] = {L"normal", L"hot", L"pressed", L"disabled",
                                       L"selected", L"selected hot", L"selected pressed"};

DefaultSkinRows imageButtonSkinRows()
{
    DefaultSkinRows rows;
    for (const wchar_t* state : {L"normal", L"hot", L"pressed", L"disabled"}) {
        addTextRow(rows, L"imagebuttonex", state, L"background", L"-1;");
        addTextRow(rows, L"imagebuttonex", state, L"image position", L"x: 50%; y: 50%;");
    }
    return rows;
}

// The background of each state, in the order of buttonStates.
using ButtonBackgrounds = const wchar_t* const[7];
constexpr ButtonBackgrounds pushBackgrounds = {L"8;", L"9;", L"10;", L"11;", L"8;", L"9;", L"10;"};
constexpr ButtonBackgrounds stickyBackgrounds = {L"8;", L"9;", L"10;", L"11;", L"10;", L"10;", L"10;"};

DefaultSkinRows pushButtonSkinRows(const wchar_t* component, const ButtonBackgrounds& backgrounds)
{
    DefaultSkinRows rows;
    for (int i = 0; i < 7; ++i) {
        const wchar_t* state = buttonStates[i];
        addTextRow(rows, component, state, L"background", backgrounds[i]);
        addTextRow(rows, component, state, L"image position", L"x: 50%; y: 50%;");
        addTextRow(rows, component, state, L"image padding", L"top: 2; left: 6; bottom: 2; right: 4;");
        addTextRow(rows, component, state, L"text position", L"x: 50%; y: 50%;");
        addTextRow(rows, component, state, L"text padding", L"top: 2; left: 2; bottom: 2; right: 6;");
    }
    return rows;
}

// One state image of the radio or check skin: its visual-style state and its
// classic frame-control flags.
struct ToggleStateImage {
    const wchar_t* state;
    int themeState;
    UINT classicFlags;
};

const ToggleStateImage radioStateImages[] = {
    {L"normal", 0, DFCS_BUTTONRADIO},
    {L"hot", 2, DFCS_BUTTONRADIO},
    {L"pressed", 3, DFCS_BUTTONRADIO | DFCS_PUSHED},
    {L"disabled", 4, DFCS_BUTTONRADIO | DFCS_INACTIVE},
    {L"selected", 5, DFCS_BUTTONRADIO | DFCS_CHECKED},
    {L"selected hot", 6, DFCS_BUTTONRADIO | DFCS_CHECKED},
    {L"selected pressed", 7, DFCS_BUTTONRADIO | DFCS_CHECKED | DFCS_PUSHED},
};

const ToggleStateImage checkStateImages[] = {
    {L"normal", 0, DFCS_BUTTONCHECK},
    {L"hot", 2, DFCS_BUTTONCHECK},
    {L"pressed", 3, DFCS_BUTTONCHECK | DFCS_PUSHED},
    {L"disabled", 4, DFCS_BUTTONCHECK | DFCS_INACTIVE},
    {L"selected", 5, DFCS_BUTTONCHECK | DFCS_CHECKED},
    {L"selected hot", 6, DFCS_BUTTONCHECK | DFCS_CHECKED},
    {L"selected pressed", 7, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_PUSHED},
    {L"inbetween", 9, DFCS_BUTTON3STATE | DFCS_CHECKED},
    {L"inbetween hot", 10, DFCS_BUTTON3STATE | DFCS_CHECKED},
    {L"inbetween pressed", 11, DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_PUSHED},
};

constexpr uint32_t transparentWhite = 0x00FFFFFFu;
constexpr uint32_t transparentGreen = 0x0000FF00u;

// A 16 x 16 state image: the visual style's part on a transparent ground, or
// the classic frame control, opaque, on a transparent surround.
HBITMAP renderToggleStateImage(bool radio, const ToggleStateImage& entry)
{
    Image32 image(16, 16);
    if (!image.valid())
        return nullptr;
    const uint32_t ground = radio ? 0x007D7D7Du : transparentWhite;
    image.fill(ground, DrawMode::WriteAll);
    // A class without theme data would draw nothing: the classic look instead.
    if (themesActive == 1 && buttonTheme && uxTheme.DrawThemeBackground) {
        drawThemePartWithAlpha(image, buttonTheme, radio ? BP_RADIOBUTTON : BP_CHECKBOX, entry.themeState, ground);
        return keepDefaultSkinImage(std::move(image));
    }
    image.fill(transparentGreen, DrawMode::WriteAll);
    if (HDC dc = image.beginDrawing()) {
        RECT box = radio ? RECT{1, 1, 15, 15} : RECT{1, 1, 14, 14};
        DrawFrameControl(dc, &box, DFC_BUTTON, entry.classicFlags);
        image.endDrawing();
    }
    image.fill(0xFF000000u, DrawMode::AlphaOnly);
    image.floodFill(0, 0, transparentWhite);
    return keepDefaultSkinImage(std::move(image));
}

template <size_t count>
DefaultSkinRows toggleButtonSkinRows(const wchar_t* component, const ToggleStateImage (&states)[count], bool radio)
{
    // Every image first, in state order, then the skin's rows.
    HBITMAP images[count];
    for (size_t i = 0; i < count; ++i)
        images[i] = renderToggleStateImage(radio, states[i]);
    DefaultSkinRows rows;
    for (size_t i = 0; i < count; ++i) {
        const wchar_t* state = states[i].state;
        addImageRow(rows, component, state, L"image", images[i]);
        addTextRow(rows, component, state, L"background", L"-1;");
        addTextRow(rows, component, state, L"image position", L"x: 0; y: centre;");
        addTextRow(rows, component, state, L"image padding", L"top: 2; left: 0; bottom: 2; right: 4;");
        addTextRow(rows, component, state, L"text position", L"x: 0; y: centre;");
        addTextRow(rows, component, state, L"text padding", L"top: 2; left: 2; bottom: 2; right: 6;");
    }
    return rows;
}

}  // namespace

// ---- 4. The builder -------------------------------------------------------------------

namespace {

struct DefaultSkinEntry {
    const wchar_t* lookupName;
    const wchar_t* createdName;
    DefaultSkinRows (*rows)();
};

// In the order of DefaultSkin, which is the order names are compared in.
const DefaultSkinEntry defaultSkinEntries[defaultSkinCount] = {
    {L"imagebuttonskin", L"imageButtonSkin", imageButtonSkinRows},
    {L"sysbuttonskin", L"sysButtonSkin", [] { return pushButtonSkinRows(L"buttonex", pushBackgrounds); }},
    {L"systogglebuttonskin", L"sysToggleButtonSkin",
     [] { return pushButtonSkinRows(L"togglebuttonex", pushBackgrounds); }},
    {L"sysstickybuttonskin", L"sysStickyButtonSkin",
     [] { return pushButtonSkinRows(L"togglebuttonex", stickyBackgrounds); }},
    {L"sysradiobuttonskin", L"sysRadioButtonSkin",
     [] { return toggleButtonSkinRows(L"radiobuttonex", radioStateImages, true); }},
    {L"syscheckbuttonskin", L"sysCheckButtonSkin",
     [] { return toggleButtonSkinRows(L"checkbuttonex", checkStateImages, false); }},
    {L"sysxbarskin", L"sysXBarSkin", sysXBarSkinRows},
    {L"office2007xbarskin", L"office2007XBarSkin", office2007XBarSkinRows},
    {L"syssplitterskin", L"sysSplitterSkin", splitterSkinRows},
    {L"syssplitter2skin", L"sysSplitter2Skin", splitter2SkinRows},
    {L"office2007splitterskin", L"office2007SplitterSkin", office2007SplitterSkinRows},
};

void applyDefaultSkinRows(int32_t skin, const DefaultSkinRows& rows)
{
    for (const DefaultSkinRow& row : rows) {
        if (row.isImage)
            SetSkinPropertyData(skin, row.component.c_str(), row.state.c_str(), row.property.c_str(),
                                reinterpret_cast<INT_PTR>(row.image));
        else
            SetSkinProperty(skin, row.component.c_str(), row.state.c_str(), row.property.c_str(), row.value.c_str());
    }
}

}  // namespace

int32_t buildDefaultSkin(const std::wstring& name)
{
    // The looks read the visual-style bindings and the menu font.
    ensureLibraryInitialized();
    if (!defaultSkinImagesDecoded)
        decodeDefaultSkinImages();
    const std::wstring lookupName = lowerCase(name);
    int which = -1;
    for (int i = 0; i < defaultSkinCount && which < 0; ++i)
        if (lookupName == defaultSkinEntries[i].lookupName)
            which = i;
    // A skin of that name, whoever made it, stops the build.
    if (GetSkinHandle(lookupName.c_str()))
        return which < 0 ? 0 : defaultSkinSlots[which];
    if (which < 0)
        return 0;
    const DefaultSkinEntry& entry = defaultSkinEntries[which];
    // Hundreds of property calls: none may run an update over every window.
    // A control that asked for the skin applies it itself.
    const bool suppressed = suppressSkinUpdates;
    suppressSkinUpdates = true;
    try {
        const DefaultSkinRows rows = entry.rows();
        const int32_t skin = CreateSkin(entry.createdName);
        defaultSkinSlots[which] = skin;
        applyDefaultSkinRows(skin, rows);
    } catch (const std::bad_alloc&) {
        // A part-built skin stays what it is; its slot says where it is.
    }
    suppressSkinUpdates = suppressed;
    return defaultSkinSlots[which];
}

}  // namespace tavlin
