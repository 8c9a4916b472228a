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

// Turns the text and data of skin properties into values ready for painting. Numbers go through
// skinNumber, which ends in clampedInt, so odd text gives 0 or a limit instead of failing. A
// StateReader fixes skin, component and state; readLayerPosition, readLayerValue and readSlice
// query one property through it and combine the answers. A solid colour becomes a gradient that
// solidSkinGradient stores back in the skin, so reading the same colour again returns the same
// handle.
int32_t clampedInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, where converting it to an integer
    // is undefined.
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // The cast drops the fraction towards zero: 2.9 gives 2, -2.9 gives -2, and 1e12 stops at
    // 2147483647.
    return static_cast<int32_t>(value < lowest ? lowest : value > highest ? highest : value);
}

// Reads the number at the start of the text and ignores what follows, so "50%" gives 50. Text that
// starts with something else gives 0 even if a digit comes later, as in "x5".
int32_t skinNumber(const std::wstring& text)
{
    const std::wstring trimmed = trimSpaces(text);
    // wcstod also accepts words such as "inf", which would clamp to the highest integer; asking
    // for a digit turns them into 0.
    if (trimmed.find_first_of(L"0123456789") == std::wstring::npos)
        return 0;
    return clampedInt(std::wcstod(trimmed.c_str(), nullptr));
}

namespace {

bool holds(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

}  // namespace

// Adds one parameter to a position that several calls build up. x, left and right share one
// target, so the last one read decides the number, while flags are only added. An unknown
// parameter changes nothing.
void readBackgroundPosition(BackgroundPosition& position, const std::wstring& parameter, const std::wstring& value)
{
    const bool horizontal = parameter == L"x" || parameter == L"left" || parameter == L"right";
    const bool vertical = parameter == L"y" || parameter == L"top" || parameter == L"bottom";
    if (!horizontal && !vertical)
        return;
    int32_t& target = horizontal ? position.x : position.y;
    // The percent test comes first and skips the edge flags: right="10%" stores 10 with the
    // horizontal percent flag, not PAGE_FROM_RIGHT.
    if (holds(value, L"%")) {
        position.flags |= horizontal ? PAGE_CENTRE_X_PERCENT : PAGE_CENTRE_Y_PERCENT;
        target = skinNumber(value);
    } else if (holds(value, L"centre")) {
        // Centring and repeating set a flag and leave the number as it was.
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

// Follows the same parameter rules as readBackgroundPosition, but has no repeat, and keeps percent
// in a separate field for each axis.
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
        // Centre is stored as 50 percent, so it needs no flag of its own.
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

// The match is exact and in capitals, so callers convert the name first. No entry has identifier
// 0, which leaves 0 free to mean an unknown name.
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

// Accepts a cursor name or a number. "hand;" becomes "HAND" and gives 32649; text that is neither
// gives 0.
INT_PTR skinCursorValue(const std::wstring& text)
{
    const std::wstring name = replaceAll(upperCase(text), L";", L"");
    if (const int32_t identifier = standardCursorOfName(trimSpaces(name)))
        return identifier;
    return skinNumber(name);
}

// Accepts either a GDI colour or an ARGB one and returns a GDI colour. -1 stands for no colour and
// gives black.
COLORREF skinTextColour(int32_t colour)
{
    if (colour == -1)
        return 0;
    const uint32_t value = static_cast<uint32_t>(colour);
    if ((value >> 24) == 0)
        return value;
    // Swaps red and blue and drops alpha: 0xFF112233 becomes 0x00332211.
    return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
}

// The order is left, top, right, bottom, and one value may name several sides: "left right" gives
// {1, 0, 1, 0}.
std::array<int, 4> borderStretchSides(const std::wstring& value)
{
    return {holds(value, L"left") ? 1 : 0, holds(value, L"top") ? 1 : 0, holds(value, L"right") ? 1 : 0,
            holds(value, L"bottom") ? 1 : 0};
}

// Returns a gradient handle whose two colours are both the given colour, or -1 on failure. The
// skin owns the gradient, so the caller must not free it.
int32_t solidSkinGradient(int32_t skin, const std::wstring& component, const std::wstring& state,
                          const std::wstring& property, int32_t colour)
{
    // A top byte of 0 marks a GDI colour: 0x00332211 becomes the opaque ARGB value 0xFF112233.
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
        // The stored handle is reused only if it is still a live gradient of type 0 with exactly
        // these two colours. Without this test each read would create another gradient.
        Gradient current;
        if (existing->dataSize == 4 && copyLiveGradient(static_cast<intptr_t>(existing->data), &current) &&
            current.type == 0 && current.colours.size() == 2 && current.colours[0] == argb &&
            current.colours[1] == argb)
            return static_cast<int32_t>(existing->data);
    }
    const INT_PTR made = CreateGradient(0, static_cast<int>(argb), static_cast<int>(argb));
    if (!made)
        return -1;
    // Ownership passes to the skin only when this succeeds; otherwise the new gradient has to be
    // freed here or it would leak.
    if (!setSkinPropertyOwnedData(skin, written, wantedState, wantedProperty, static_cast<uintptr_t>(made),
                                  SkinDataOwner::Gradient, 4)) {
        FreeGradient(made);
        return -1;
    }
    return static_cast<int32_t>(made);
}

std::wstring StateReader::text(const wchar_t* property) const
{
    return getSkinPropertyText(skin, component, state, property);
}

std::wstring StateReader::parameter(const wchar_t* property, const wchar_t* name) const
{
    return getSkinPropertyParamText(skin, component, state, property, name);
}

// A parameter without digits and one that says "0" both give 0, so callers can't tell them apart.
int32_t StateReader::number(const wchar_t* property, const wchar_t* name) const
{
    return skinNumber(parameter(property, name));
}

INT_PTR StateReader::data(const wchar_t* property) const
{
    return GetSkinPropertyData(skin, component.c_str(), state.c_str(), property);
}

int32_t StateReader::dataSize(const wchar_t* property) const
{
    return GetSkinPropertyDataSize(skin, component.c_str(), state.c_str(), property);
}

// Only the exact lower-case word counts: "True" and "1" are false.
bool StateReader::isTrue(const wchar_t* property, const wchar_t* name) const
{
    return parameter(property, name) == L"true";
}

BackgroundPosition readLayerPosition(const StateReader& reader, const wchar_t* property)
{
    BackgroundPosition position;
    // The order decides conflicts: with x="5" and left="10" the position ends at 10.
    for (const wchar_t* name : {L"x", L"y", L"left", L"top", L"right", L"bottom"}) {
        const std::wstring value = reader.parameter(property, name);
        // An absent parameter must be skipped, because it would be read as 0 and overwrite a
        // number already taken from the same axis.
        if (!value.empty())
            readBackgroundPosition(position, name, value);
    }
    if (reader.isTrue(property, L"stretch"))
        position.flags |= PAGE_STRETCH_OR_ONCE;
    // Has the same effect on the flags as "repeat" given for both x and y.
    if (reader.isTrue(property, L"tile"))
        position.flags |= PAGE_TILE_ROW | PAGE_TILE_COLUMN;
    if (reader.isTrue(property, L"masked"))
        position.flags |= PAGE_WHITE_TRANSPARENT;
    return position;
}

// Tries a gradient, then a colour, then plain text as a number. The missing value is returned only
// when all three are absent; a source that is named but unusable gives -1.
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

// The slice of a border image or mask: all four edges above 0, or none.
bool readSlice(const StateReader& reader, const wchar_t* property, RECT& slice)
{
    const RECT read{reader.number(property, L"left"), reader.number(property, L"top"),
                    reader.number(property, L"right"), reader.number(property, L"bottom")};
    // The caller's slice is written only after all four edges pass, so an incomplete one leaves
    // the previous slice in place.
    if (read.left <= 0 || read.top <= 0 || read.right <= 0 || read.bottom <= 0)
        return false;
    slice = read;
    return true;
}

// Falls back to looking the name up when the build does not yield a valid skin.
int32_t defaultControlSkin(const wchar_t* name)
{
    const int32_t built = buildDefaultSkin(name);
    return IsSkin(built) ? built : GetSkinHandle(name);
}

}  // namespace tavlin
