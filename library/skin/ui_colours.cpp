// UI colour tables and their lookups: the current colour family and column,
// the cached slot brushes, getWhidbeyUiColour, getOfficeUiColour, GetUIColour.
//
// Sections: filling, colour family, lookups, exported function.
#include "skin_internal.h"

#include "core/core_internal.h"

namespace tavlin {

bool isGdiUiColourSlot(int slot)
{
    switch (slot) {
    case 5: case 8: case 9: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19:
    case 25: case 26: case 28: case 30: case 42: case 43: case 49: case 50: case 51: case 54: case 55:
        return true;
    default:
        return false;
    }
}

namespace {

bool colourTablesFilled = false;
std::unordered_map<std::wstring, uint32_t> colourKeywords;

// An ARGB value as a GDI colour; a value without alpha is one already.
uint32_t asGdiColour(uint32_t value)
{
    if ((value >> 24) == 0)
        return value;
    return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
}

void fillTable(UiColourSlot (&table)[UI_COLOUR_SLOTS], const UiDefaultColumns& defaults)
{
    for (int slot = 0; slot < UI_COLOUR_SLOTS; ++slot)
        for (int family = 0; family < 4; ++family) {
            table[slot].colours[family] = defaults.cells[slot][family];
            table[slot].colours[family + 4] = defaults.cells[slot][family];
        }
}

}  // namespace

// ---- Filling -----------------------------------------------------------------

int initColourTables()
{
    if (colourTablesFilled)
        return 0;
    colourTablesFilled = true;
    colourKeywords.reserve(512);
    for (const NamedColour& colour : namedColours)
        colourKeywords.emplace(colour.name, colour.rgb);
    fillTable(whidbeyColours, whidbeyDefaultColumns);
    fillTable(office2003Colours, office2003DefaultColumns);
    fillTable(office2007Colours, office2007DefaultColumns);
    return 0;
}

UiColourSlot* uiColourTable(int style)
{
    initColourTables();
    switch (style) {
    case UISTYLE_WHIDBEY:
        return whidbeyColours;
    case 6:
    case UISTYLE_OFFICE2003:
        return office2003Colours;
    case UISTYLE_OFFICE2007:
        return office2007Colours;
    default:
        return nullptr;
    }
}

const std::unordered_map<std::wstring, uint32_t>& colourNameMap()
{
    initColourTables();
    return colourKeywords;
}

int uiColourSlotOfName(std::wstring_view lowerCaseName)
{
    for (int slot = 0; slot < 56; ++slot)
        if (lowerCaseName == uiColourSlotNames[slot])
            return slot;
    return -1;
}

// ---- Colour family -------------------------------------------------------------

namespace {

// 0 blue, 1 olive, 2 silver, 3 grey.
int currentFamily()
{
    switch (uiColourMode) {
    case 1: case 6: return 0;
    case 2: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: return 3;
    default: break;
    }
    if (!scrollBarTheme)
        return 3;
    const uint32_t red = themeCaptionColour & 0xFF, green = (themeCaptionColour >> 8) & 0xFF,
                   blue = (themeCaptionColour >> 16) & 0xFF;
    if (red >= 200 && green >= 200 && blue >= 200)
        return 2;
    if (red < 200 && green < 200 && blue >= 200)
        return 0;
    if (red >= 200 && green >= 200 && blue < 200)
        return 1;
    return 3;
}

// The column of the current mode: the family's default or custom colour.
int currentColumn()
{
    const bool custom = uiColourMode >= UICOLOURMODE_CUSTOM && uiColourMode <= UICOLOURMODE_CUSTOM_GREY;
    return currentFamily() + (custom ? 4 : 0);
}

// The column of a scheme number 1-4 or 6-9; -1 for any other.
int columnOfScheme(int scheme)
{
    if (scheme >= 1 && scheme <= 4)
        return scheme - 1;
    if (scheme >= 6 && scheme <= 9)
        return scheme - 2;
    return -1;
}

// The brush rule: one brush per slot number, re-made when its colour changes.
HBRUSH slotBrush(int slot, COLORREF colour)
{
    UiBrushSlot& cached = uiColourBrushes[slot];
    if (!cached.brush || cached.colour != colour) {
        if (cached.brush)
            DeleteObject(cached.brush);
        cached.brush = CreateSolidBrush(colour);
        cached.colour = colour;
    }
    return cached.brush;
}

}  // namespace

int currentColourScheme() { return 6 + currentFamily(); }

// ---- Lookups ---------------------------------------------------------------------

uintptr_t getWhidbeyUiColour(int style, int slot)
{
    if (slot == -1)
        return static_cast<uintptr_t>(currentColourScheme());
    if (slot < 0 || slot >= UI_COLOUR_SLOTS)
        return 0;
    const uint32_t colour = style == UISTYLE_WHIDBEY ? uiColourTable(style)[slot].colours[currentColumn()] : 0;
    switch (slot) {
    case 0: case 1: case 2: case 3: case 4: case 20: case 27: case 29:
        return colour;
    default:
        return reinterpret_cast<uintptr_t>(slotBrush(slot, colour));
    }
}

uintptr_t getOfficeUiColour(int style, int slot, int flags)
{
    if (slot == -1)
        return static_cast<uintptr_t>(currentColourScheme());
    if (slot < 0 || slot >= UI_COLOUR_SLOTS)
        return 0;
    const bool office = style == 6 || style == UISTYLE_OFFICE2003 || style == UISTYLE_OFFICE2007;
    const uint32_t stored = office ? uiColourTable(style)[slot].colours[currentColumn()] : 0;
    if (flags & 1)
        return stored;
    const uint32_t colour = asGdiColour(stored);
    if (flags & 2)
        return colour;
    return reinterpret_cast<uintptr_t>(slotBrush(slot, colour));
}

int32_t getUiColour(int style, int slot, int scheme)
{
    if (slot < 0 || slot > 55)
        return 0;
    uint32_t value = 0;
    if (style == UISTYLE_WHIDBEY) {
        // Scheme 0 reads the current family's custom column.
        const int column = columnOfScheme(scheme == 0 ? currentColourScheme() : scheme);
        if (column < 0)
            return 0;
        value = uiColourTable(style)[slot].colours[column];
    } else if (style == UISTYLE_OFFICE2003 || style == UISTYLE_OFFICE2007) {
        const int column = columnOfScheme(scheme);
        value = column >= 0 ? uiColourTable(style)[slot].colours[column]
                            : static_cast<uint32_t>(getOfficeUiColour(style, slot, 1));
    } else {
        return 0;
    }
    // A GDI colour kept in an ARGB slot comes back as stored, not swapped.
    return static_cast<int32_t>(isGdiUiColourSlot(slot) ? value : asGdiColour(value));
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- Exported function ------------------------------------------------------------

int TAVLIN_API GetUIColour(int style, int slot, int scheme)
try {
    // The automatic family follows the visual style, which start-up binds.
    ensureLibraryInitialized();
    return getUiColour(style, slot, scheme);
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
