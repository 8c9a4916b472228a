// SetSkinProperty: the one way a value text enters a skin. Besides storing
// the text it turns values that name files, "gradient" parameters and "font"
// parameters into data the controls use without parsing again, and re-applies
// the skin when it updates automatically.
//
// Sections: number texts, gradients, fonts, setSkinProperty, exported function.
#include "skin_internal.h"

#include "core/core_internal.h"
#include "core/image_internal.h"

#include <cwchar>

namespace tavlin {

namespace {

// ---- Number texts -------------------------------------------------------------

// The readers hand colours back as signed decimals; any other text is 0.
int32_t integerOf(const std::wstring& text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(std::wcstoll(trimSpaces(text).c_str(), nullptr, 10)));
}

float decimalOf(const std::wstring& text)
{
    return static_cast<float>(std::wcstod(trimSpaces(text).c_str(), nullptr));
}

// A GDI colour (alpha byte 0) becomes the opaque ARGB colour of its channels;
// an ARGB colour keeps its alpha.
int32_t opaqueArgb(int32_t colour)
{
    const uint32_t value = static_cast<uint32_t>(colour);
    if (value >> 24)
        return colour;
    return static_cast<int32_t>(0xFF000000u | ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

// The property being set, named as the readers read it: when a colour-theme
// variant of the component has this state and property, its value is read,
// while the data goes to the property just set.
struct PropertyName {
    int32_t skin;
    const std::wstring& component;
    const std::wstring& state;
    const std::wstring& property;

    int count(const wchar_t* param) const { return countSkinPropertySubParams(skin, component, state, property, param); }
    std::wstring sub(const wchar_t* param, int n) const
    {
        return getSkinPropertySubParamText(skin, component, state, property, param, n);
    }
    void attach(uintptr_t data, SkinDataOwner owner, int32_t size) const
    {
        setSkinPropertyOwnedData(skin, component, state, property, data, owner, size);
    }
};

// ---- Gradients ------------------------------------------------------------------

void attachGradient(const PropertyName& name)
{
    const int count = name.count(L"gradient");
    if (count <= 1)
        return;
    const std::wstring word = name.sub(L"gradient", 1);
    int type = GRADIENT_HORIZONTAL, first = 1;
    if (word == L"vertical")
        type = GRADIENT_VERTICAL, first = 2;
    else if (word == L"rectangle")
        type = GRADIENT_RECTANGLE, first = 2;
    else if (word == L"ellipse")
        type = GRADIENT_ELLIPSE, first = 2;
    const int32_t start = opaqueArgb(integerOf(name.sub(L"gradient", first)));
    const int32_t end = opaqueArgb(integerOf(name.sub(L"gradient", first + 1)));
    const INT_PTR gradient = CreateGradient(type, start, end);
    if (!gradient)
        return;
    name.attach(static_cast<uintptr_t>(gradient), SkinDataOwner::Gradient, 4);
    if (count < 4)
        return;
    // Further stops come in pairs of a position and a colour.
    for (int k = first + 2;; k += 2) {
        const std::wstring position = name.sub(L"gradient", k);
        const std::wstring colour = name.sub(L"gradient", k + 1);
        if (position.empty() && colour.empty())
            break;
        SetGradientColour(gradient, decimalOf(position), opaqueArgb(integerOf(colour)));
    }
}

// ---- Fonts ------------------------------------------------------------------------

int fontStyleOfWord(const std::wstring& word)
{
    if (word == L"bold")
        return FONT_BOLD;
    if (word == L"italic")
        return FONT_ITALIC;
    if (word == L"underline" || word == L"underlined")
        return FONT_UNDERLINE;
    if (word == L"strike" || word == L"striked" || word == L"strikeout" || word == L"strikethrough")
        return FONT_STRIKEOUT;
    return 0;
}

void attachFont(const Skin& skin, const PropertyName& name)
{
    const int count = name.count(L"font");
    if (count <= 1)
        return;
    SkinFontDescription description;
    description.face = name.sub(L"font", 1);
    description.points = integerOf(name.sub(L"font", 2));
    for (int k = 3; k <= count; ++k)
        description.styles |= fontStyleOfWord(name.sub(L"font", k));
    // A font the skin carries is installed before the font is made from it.
    installSkinFont(skin, description.face);
    if (HFONT font = sharedSkinFont(description))
        name.attach(reinterpret_cast<uintptr_t>(font), SkinDataOwner::Font, 0);
}

}  // namespace

// ---- setSkinProperty ----------------------------------------------------------------

int setSkinProperty(int32_t skin, const std::wstring& component, const std::wstring& state,
                    const std::wstring& property, const std::wstring& value)
{
    Skin* target = findSkin(skin);
    if (!target)
        return 0;
    const std::wstring componentName = joinThemedComponentName(lowerCase(component));
    const std::wstring stateName = lowerCase(state), propertyName = lowerCase(property);
    // Values are stored, parsed and used in lower case.
    const std::wstring valueText = lowerCase(value);
    selectSkinProperty(*target, componentName, stateName, propertyName).value = valueText;

    int result = 1;
    const int file = findSkinFile(*target, valueText);
    if (file == 1) {
        result = loadSkinImage(*target, componentName, stateName, propertyName, valueText);
    } else if (file != 0) {
        result = file;
    } else {
        // A value with both parameters ends up with the font as its data.
        const PropertyName name{skin, componentName, stateName, propertyName};
        attachGradient(name);
        attachFont(*target, name);
    }

    if (target->autoUpdate == 1 && !suppressSkinUpdates)
        updateSkins(skin);
    return result;
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- Exported function -----------------------------------------------------------------

int TAVLIN_API SetSkinProperty(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property,
                               const wchar_t* value)
try {
    return setSkinProperty(skin, textOf(component), textOf(state), textOf(property), textOf(value));
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
