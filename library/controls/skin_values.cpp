// Skin values the skinned controls read alike: numbers, the two position
// syntaxes, cursor names, text colours, border stretch sides and the solid
// gradients made from colour backgrounds. Nothing here keeps window state.
#include "controls_internal.h"

#include "core/graphics_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tavlin {

int32_t clampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value < lowest ? lowest : value > highest ? highest : value);
}

int32_t skinNumber(const std::wstring& text)
{
    const std::wstring trimmed = trimSpaces(text);
    if (trimmed.find_first_of(L"0123456789") == std::wstring::npos)
        return 0;
    return clampedInt(std::wcstod(trimmed.c_str(), nullptr));
}

namespace {

bool holds(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

}  // namespace

void readBackgroundPosition(BackgroundPosition& position, const std::wstring& parameter, const std::wstring& value)
{
    const bool horizontal = parameter == L"x" || parameter == L"left" || parameter == L"right";
    const bool vertical = parameter == L"y" || parameter == L"top" || parameter == L"bottom";
    if (!horizontal && !vertical)
        return;
    int32_t& target = horizontal ? position.x : position.y;
    if (holds(value, L"%")) {
        position.flags |= horizontal ? PAGE_CENTRE_X_PERCENT : PAGE_CENTRE_Y_PERCENT;
        target = skinNumber(value);
    } else if (holds(value, L"centre")) {
        position.flags |= horizontal ? PAGE_CENTRE_HORIZONTALLY : PAGE_CENTRE_VERTICALLY;
    } else if (holds(value, L"repeat")) {
        position.flags |= horizontal ? PAGE_TILE_ROW : PAGE_TILE_COLUMN;
    } else {
        target = skinNumber(value);
        if (parameter == L"right")
            position.flags |= PAGE_FROM_RIGHT;
        else if (parameter == L"bottom")
            position.flags |= PAGE_FROM_BOTTOM;
    }
}

void readElementPosition(ElementPosition& position, const std::wstring& parameter, const std::wstring& value)
{
    const bool horizontal = parameter == L"x" || parameter == L"left" || parameter == L"right";
    const bool vertical = parameter == L"y" || parameter == L"top" || parameter == L"bottom";
    if (!horizontal && !vertical)
        return;
    int32_t& target = horizontal ? position.x : position.y;
    uint8_t& percent = horizontal ? position.xPercent : position.yPercent;
    if (holds(value, L"%")) {
        percent = 1;
        target = skinNumber(value);
    } else if (holds(value, L"centre")) {
        percent = 1;
        target = 50;
    } else {
        target = skinNumber(value);
        if (parameter == L"right")
            position.alignment |= ALIGN_FROM_RIGHT;
        else if (parameter == L"bottom")
            position.alignment |= ALIGN_FROM_BOTTOM;
    }
}

int32_t standardCursorOfName(const std::wstring& name)
{
    static const struct {
        const wchar_t* name;
        int32_t identifier;
    } cursors[] = {
        {L"APPSTARTING", 32650}, {L"ARROW", 32512},    {L"CROSS", 32515},    {L"HAND", 32649},
        {L"HELP", 32651},        {L"IBEAM", 32513},    {L"NO", 32648},       {L"SIZE", 32640},
        {L"SIZEALL", 32646},     {L"SIZENESW", 32643}, {L"SIZENS", 32645},   {L"SIZENWSE", 32642},
        {L"SIZEWE", 32644},      {L"UPARROW", 32516},  {L"WAIT", 32514},
    };
    for (const auto& cursor : cursors)
        if (name == cursor.name)
            return cursor.identifier;
    return 0;
}

INT_PTR skinCursorValue(const std::wstring& text)
{
    const std::wstring name = replaceAll(upperCase(text), L";", L"");
    if (const int32_t identifier = standardCursorOfName(trimSpaces(name)))
        return identifier;
    return skinNumber(name);
}

COLORREF skinTextColour(int32_t colour)
{
    if (colour == -1)
        return 0;
    const uint32_t value = static_cast<uint32_t>(colour);
    if ((value >> 24) == 0)
        return value;
    return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
}

std::array<int, 4> borderStretchSides(const std::wstring& value)
{
    return {holds(value, L"left") ? 1 : 0, holds(value, L"top") ? 1 : 0, holds(value, L"right") ? 1 : 0,
            holds(value, L"bottom") ? 1 : 0};
}

int32_t solidSkinGradient(int32_t skin, const std::wstring& component, const std::wstring& state,
                          const std::wstring& property, int32_t colour)
{
    uint32_t argb = static_cast<uint32_t>(colour);
    // A GDI colour holds red in the low byte and no alpha.
    if ((argb >> 24) == 0)
        argb = 0xFF000000u | ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
    const std::wstring wantedComponent = lowerCase(component), wantedState = lowerCase(state),
                       wantedProperty = lowerCase(property);
    // Written where the readers read it, so that the next call finds it.
    std::wstring written = wantedComponent;
    if (Skin* found = findSkin(skin))
        written = resolveThemedComponent(*found, wantedComponent, wantedState, wantedProperty);
    if (const SkinProperty* existing = findReadProperty(skin, written, wantedState, wantedProperty)) {
        Gradient current;
        if (existing->dataSize == 4 && copyLiveGradient(static_cast<intptr_t>(existing->data), &current) &&
            current.type == 0 && current.colours.size() == 2 && current.colours[0] == argb &&
            current.colours[1] == argb)
            return static_cast<int32_t>(existing->data);
    }
    const INT_PTR made = CreateGradient(0, static_cast<int>(argb), static_cast<int>(argb));
    if (!made)
        return -1;
    if (!setSkinPropertyOwnedData(skin, written, wantedState, wantedProperty, static_cast<uintptr_t>(made),
                                  SkinDataOwner::Gradient, 4)) {
        FreeGradient(made);
        return -1;
    }
    return static_cast<int32_t>(made);
}

}  // namespace tavlin
