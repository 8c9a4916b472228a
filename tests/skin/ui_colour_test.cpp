// The UI colour tables, the current colour family and the colour lookups.
#include <gtest/gtest.h>

#include <set>

#include "core/core_internal.h"
#include "skin/skin_internal.h"
#include "tavlin.h"
#include "test_support.h"

using namespace tavlin;

namespace {

// Red sits in the low byte: gdi(1, 2, 3) is 0x030201. Components must stay below 256, or they
// spill into the next channel.
constexpr uint32_t gdi(uint32_t red, uint32_t green, uint32_t blue) { return red | (green << 8) | (blue << 16); }
// Alpha sits in the top byte and blue in the lowest: argb(87, 106, 140, 203) is 0x576A8CCB.
constexpr uint32_t argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// Style 6 is left out because it shares the Office 2003 table, so looping over it would check the
// same cells twice.
constexpr int styles[3] = {UISTYLE_WHIDBEY, UISTYLE_OFFICE2003, UISTYLE_OFFICE2007};

// Sets the colour mode and the two theme globals the automatic family reads,
// and puts them back afterwards.
class FamilySeam {
public:
    // Start-up binds the visual style first, so it cannot overwrite the seam later.
    FamilySeam() : theme((Tavlin_Init(), scrollBarTheme)), caption(themeCaptionColour), mode(uiColourMode) {}
    // Puts the three globals back even when a failed ASSERT leaves the test early.
    ~FamilySeam()
    {
        scrollBarTheme = theme;
        themeCaptionColour = caption;
        uiColourMode = mode;
    }
    void set(bool themed, COLORREF captionColour, int colourMode = UICOLOURMODE_DEFAULT)
    {
        // The value 1 is no real theme handle, just a non-null mark for a themed system. Nothing
        // that draws with the theme may run while it is set.
        scrollBarTheme = themed ? reinterpret_cast<HTHEME>(1) : nullptr;
        themeCaptionColour = captionColour;
        uiColourMode = colourMode;
    }

private:
    // Must stay the first member. Members are initialised in declaration order, and this one's
    // initialiser runs Tavlin_Init, so the caption colour and the mode are read after start-up has
    // set them.
    HTHEME theme;
    COLORREF caption;
    int mode;
};

// Slots that hold 0 in every column of the Whidbey table.
const std::set<int> whidbeySkipped = {6, 7, 10, 11, 21, 22, 23, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                      42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};
const std::set<int> officeSkipped = {5, 9, 13, 18, 56};
// Slots kept as GDI colours in the Office tables; those neither here nor skipped are ARGB. Slot 48
// is listed for Office 2003, and isGdiForm makes the exception for Office 2007.
const std::set<int> officeGdiForm = {0,  1,  2,  3,  4,  8,  12, 14, 15, 16, 17, 19, 25, 26, 27,
                                     28, 29, 30, 42, 43, 48, 49, 50, 51, 54, 55};

// Tells which form a slot's colours are stored in. Skipped slots get an answer too, though they
// hold no colour, so callers test for those first.
bool isGdiForm(int style, int slot)
{
    if (style == UISTYLE_WHIDBEY)
        return slot != 20;
    // Slot 48 is where the two Office tables part: a GDI colour in Office 2003, ARGB in Office
    // 2007.
    if (style == UISTYLE_OFFICE2007 && slot == 48)
        return false;
    return officeGdiForm.count(slot) > 0;
}

}  // namespace

// The top byte gives the form away: it is 0 in a GDI colour and holds a non-zero alpha in the ARGB
// slots.
TEST(UiColourTablesTest, ColumnsKeepEachSlotsFormAndStartEqual)
{
    for (int style : styles) {
        const UiColourSlot* table = uiColourTable(style);
        ASSERT_NE(table, nullptr);
        const auto& skipped = style == UISTYLE_WHIDBEY ? whidbeySkipped : officeSkipped;
        for (int slot = 0; slot < UI_COLOUR_SLOTS; ++slot) {
            SCOPED_TRACE(testing::Message() << "style " << style << " slot " << slot);
            const uint32_t* colours = table[slot].colours;
            for (int column = 0; column < 4; ++column) {
                if (skipped.count(slot))
                    EXPECT_EQ(colours[column], 0u);
                else if (isGdiForm(style, slot))
                    EXPECT_EQ(colours[column] >> 24, 0u) << column;
                else
                    EXPECT_NE(colours[column] >> 24, 0u) << column;
                // A family's custom column lies four after its default one: blue is 0 and 4, grey
                // 3 and 7.
                EXPECT_EQ(colours[column + 4], colours[column]) << "custom starts as default";
            }
            if (style == UISTYLE_OFFICE2007) {
                EXPECT_EQ(colours[1], colours[0]) << "olive is blue";
            }
        }
    }
    // The families differ where the blue cell is cool.
    EXPECT_NE(uiColourTable(UISTYLE_OFFICE2003)[36].colours[1], uiColourTable(UISTYLE_OFFICE2003)[36].colours[0]);
    // Style 6 returns the very same table, not a copy, so a change made through either style shows
    // in both. An unknown style gives null, which callers must check before indexing.
    EXPECT_EQ(uiColourTable(6), uiColourTable(UISTYLE_OFFICE2003));
    EXPECT_EQ(uiColourTable(0), nullptr);
}

TEST(UiColourTablesTest, VerbatimRowsAndBlueCells)
{
    struct Row {
        int style, slot;
        uint32_t blue, olive, silver, grey;
    };
    // Expected values in column order 0 to 3. They include slots whose alpha depends on the
    // family, such as Office 2003 slot 20 with 87 for blue, 63 for olive and silver and 125 for
    // grey.
    const Row rows[] = {
        {UISTYLE_WHIDBEY, 3, gdi(172, 168, 153), gdi(172, 168, 153), gdi(172, 168, 153), gdi(128, 128, 128)},
        {UISTYLE_WHIDBEY, 5, gdi(193, 210, 238), gdi(206, 210, 197), gdi(232, 232, 236), gdi(182, 190, 211)},
        {UISTYLE_WHIDBEY, 8, gdi(49, 106, 197), gdi(147, 160, 112), gdi(178, 180, 191), gdi(10, 36, 106)},
        {UISTYLE_WHIDBEY, 20, argb(50, 0, 0, 0), argb(50, 0, 0, 0), argb(50, 0, 0, 0), argb(50, 0, 0, 0)},
        {UISTYLE_OFFICE2003, 3, gdi(0, 0, 128), gdi(63, 93, 56), gdi(75, 75, 111), gdi(10, 36, 106)},
        {UISTYLE_OFFICE2003, 6, argb(255, 255, 244, 204), argb(255, 255, 244, 204), argb(255, 255, 244, 204),
         argb(255, 182, 189, 210)},
        {UISTYLE_OFFICE2003, 20, argb(87, 106, 140, 203), argb(63, 96, 128, 88), argb(63, 110, 109, 143),
         argb(125, 102, 102, 102)},
        {UISTYLE_OFFICE2003, 31, argb(255, 158, 190, 245), argb(255, 217, 217, 167), argb(255, 215, 215, 229),
         argb(255, 212, 208, 200)},
        {UISTYLE_OFFICE2003, 32, argb(255, 195, 218, 249), argb(255, 242, 240, 228), argb(255, 243, 243, 247),
         argb(255, 245, 245, 244)},
        {UISTYLE_OFFICE2007, 0, gdi(0, 0, 0), gdi(0, 0, 0), gdi(0, 0, 0), gdi(255, 255, 255)},
        {UISTYLE_OFFICE2007, 10, argb(255, 227, 239, 254), argb(255, 227, 239, 254), argb(255, 232, 233, 241),
         argb(255, 145, 153, 164)},
        {UISTYLE_OFFICE2007, 20, argb(155, 0, 0, 0), argb(155, 0, 0, 0), argb(120, 115, 108, 140),
         argb(155, 0, 0, 0)},
        {UISTYLE_OFFICE2007, 31, argb(255, 191, 219, 255), argb(255, 191, 219, 255), argb(255, 215, 215, 229),
         argb(255, 83, 83, 83)},
        {UISTYLE_OFFICE2007, 50, gdi(0, 0, 0), gdi(0, 0, 0), gdi(255, 0, 0), gdi(0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << row.style << " slot " << row.slot);
        const uint32_t* colours = uiColourTable(row.style)[row.slot].colours;
        EXPECT_EQ(colours[0], row.blue);
        EXPECT_EQ(colours[1], row.olive);
        EXPECT_EQ(colours[2], row.silver);
        EXPECT_EQ(colours[3], row.grey);
    }
    struct Cell {
        int style, slot;
        uint32_t blue;
    };
    // Further cells, checked in the blue column alone.
    const Cell cells[] = {
        {UISTYLE_WHIDBEY, 12, gdi(113, 111, 100)},         {UISTYLE_WHIDBEY, 30, gdi(253, 252, 250)},
        {UISTYLE_OFFICE2003, 11, argb(255, 147, 181, 231)}, {UISTYLE_OFFICE2003, 40, argb(255, 0, 53, 145)},
        {UISTYLE_OFFICE2003, 42, gdi(39, 65, 118)},         {UISTYLE_OFFICE2003, 48, gdi(0, 0, 128)},
        {UISTYLE_OFFICE2007, 7, argb(255, 255, 220, 122)},  {UISTYLE_OFFICE2007, 17, gdi(251, 140, 60)},
        {UISTYLE_OFFICE2007, 48, argb(255, 255, 171, 63)},  {UISTYLE_OFFICE2007, 53, argb(255, 255, 219, 117)},
        {UISTYLE_OFFICE2007, 55, gdi(255, 255, 255)},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(uiColourTable(cell.style)[cell.slot].colours[0], cell.blue)
            << "style " << cell.style << " slot " << cell.slot;
}

TEST(UiColourLookupTest, GetUIColourReadsTheAskedColumn)
{
    FamilySeam seam;
    seam.set(true, gdi(200, 200, 199));  // olive family, default columns
    const uint32_t oliveRebar = 0x00A7D9D9;  // ARGB 255,217,217,167 as a GDI colour
    struct Case {
        int style, slot, scheme;
        uint32_t colour;
    };
    // ARGB slots come back as GDI colours without their alpha: 0x00CCF5FF is red 255, green 245,
    // blue 204. Unlisted schemes differ by style: 42 reads the current column for Office 2003,
    // while 10 gives 0 for Whidbey, as scheme 5 does. Style 6 gives 0 here although it has a
    // table.
    const Case cases[] = {
        {UISTYLE_OFFICE2007, 8, UICOLOURMODE_DEFAULT_BLUE, 0x0069BDFF},
        {UISTYLE_OFFICE2007, 6, UICOLOURMODE_DEFAULT_BLUE, 0x00CCF5FF},
        // A GDI colour kept in an ARGB slot is handed out as stored.
        {UISTYLE_OFFICE2003, 3, UICOLOURMODE_DEFAULT_BLUE, 0x00800000},
        {UISTYLE_OFFICE2003, 48, UICOLOURMODE_DEFAULT_BLUE, 0x00800000},
        {UISTYLE_WHIDBEY, 8, UICOLOURMODE_DEFAULT_GREY, gdi(10, 36, 106)},
        {UISTYLE_WHIDBEY, 20, UICOLOURMODE_DEFAULT_BLUE, 0},  // ARGB black becomes GDI black
        {UISTYLE_OFFICE2003, 31, UICOLOURMODE_CUSTOM_OLIVE, oliveRebar},
        // Office styles read the current column for schemes 0 and 5.
        {UISTYLE_OFFICE2003, 31, UICOLOURMODE_DEFAULT, oliveRebar},
        {UISTYLE_OFFICE2003, 31, UICOLOURMODE_CUSTOM, oliveRebar},
        {UISTYLE_OFFICE2003, 31, 42, oliveRebar},
        {UISTYLE_WHIDBEY, 8, UICOLOURMODE_CUSTOM, 0},
        {UISTYLE_WHIDBEY, 8, 10, 0},
        {UISTYLE_WHIDBEY, 8, UICOLOURMODE_DEFAULT, gdi(147, 160, 112)},
        {6, 8, UICOLOURMODE_DEFAULT_BLUE, 0},
        {0, 8, UICOLOURMODE_DEFAULT_BLUE, 0},
    };
    for (const Case& row : cases)
        EXPECT_EQ(static_cast<uint32_t>(GetUIColour(row.style, row.slot, row.scheme)), row.colour)
            << "style " << row.style << " slot " << row.slot << " scheme " << row.scheme;
    for (int style : styles)
        for (int scheme : {0, 1, 6, 9}) {
            // The slots just outside 0 to 55 give 0. Slot -1 has no special meaning here, unlike
            // in the internal lookups, where it asks for the current family.
            EXPECT_EQ(GetUIColour(style, -1, scheme), 0);
            EXPECT_EQ(GetUIColour(style, 56, scheme), 0);
        }
}

TEST(UiColourLookupTest, SchemeZeroOfWhidbeyReadsTheCustomColumn)
{
    FamilySeam seam;
    seam.set(true, gdi(0, 84, 227));
    // Makes custom blue differ from default blue, so the next two checks can tell columns 4 and 0
    // apart.
    whidbeyColours[8].colours[4] = gdi(1, 2, 3);  // custom blue
    EXPECT_EQ(GetUIColour(UISTYLE_WHIDBEY, 8, UICOLOURMODE_DEFAULT), static_cast<int>(gdi(1, 2, 3)));
    EXPECT_EQ(GetUIColour(UISTYLE_WHIDBEY, 8, UICOLOURMODE_DEFAULT_BLUE), static_cast<int>(gdi(49, 106, 197)));
    EXPECT_EQ(getWhidbeyUiColour(UISTYLE_WHIDBEY, 3), gdi(172, 168, 153));  // mode 0: default column
}

TEST(UiColourLookupTest, AutomaticFamilyFollowsTheCaptionColour)
{
    struct Case {
        bool themed;
        COLORREF caption;
        int mode;
        int scheme;
    };
    // Schemes 6 to 9 are blue, olive, silver and grey. Without a theme the automatic family is
    // grey whatever the caption colour. A mode that names a family wins over both: custom olive
    // gives 7 with no theme at all.
    const Case cases[] = {
        {true, gdi(0, 84, 227), UICOLOURMODE_DEFAULT, 6},
        {true, gdi(200, 200, 199), UICOLOURMODE_DEFAULT, 7},
        {true, gdi(200, 200, 200), UICOLOURMODE_DEFAULT, 8},
        {true, gdi(192, 192, 192), UICOLOURMODE_DEFAULT, 9},
        {false, gdi(0, 84, 227), UICOLOURMODE_DEFAULT, 9},
        {true, gdi(200, 200, 199), UICOLOURMODE_CUSTOM, 7},
        {true, gdi(0, 84, 227), UICOLOURMODE_DEFAULT_SILVER, 8},
        {false, 0, UICOLOURMODE_CUSTOM_OLIVE, 7},
    };
    FamilySeam seam;
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "caption " << row.caption << " mode " << row.mode);
        seam.set(row.themed, row.caption, row.mode);
        // Slot -1 asks for the family number instead of a colour. The Whidbey lookup answers in
        // the same way, even when given an Office style.
        EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, -1, 0), static_cast<uintptr_t>(row.scheme));
        EXPECT_EQ(getWhidbeyUiColour(UISTYLE_OFFICE2007, -1), static_cast<uintptr_t>(row.scheme));
        // Custom olive, for example, gives 7 - 6 + 4 = 5, and default silver gives 8 - 6 = 2.
        const int column = row.scheme - 6 + (row.mode >= UICOLOURMODE_CUSTOM ? 4 : 0);
        EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, 31, 1), office2003Colours[31].colours[column]);
    }
}

TEST(UiColourLookupTest, InternalLookupsHandOutFormsAndBrushes)
{
    FamilySeam seam;
    seam.set(true, gdi(0, 84, 227));
    // Slot 20 is handed out as stored: alpha 50, or 0x32, over black.
    EXPECT_EQ(getWhidbeyUiColour(UISTYLE_WHIDBEY, 20), 0x32000000u);
    EXPECT_EQ(getWhidbeyUiColour(UISTYLE_OFFICE2003, 3), 0u);
    // The last argument picks the form: 1 and 3 give the stored ARGB value and 2 the GDI colour.
    // With 0, used below, the result is a brush handle.
    EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, 20, 1), argb(87, 106, 140, 203));
    EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, 20, 3), argb(87, 106, 140, 203));
    EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, 20, 2), gdi(106, 140, 203));
    EXPECT_EQ(getOfficeUiColour(6, 3, 2), gdi(0, 0, 128));  // the menus' Office 2003 value
    EXPECT_EQ(getOfficeUiColour(UISTYLE_WHIDBEY, 8, 2), 0u);
    EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, 57, 2), 0u);
    // Only -1 asks for the family; -2 is just an invalid slot and gives 0.
    EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, -2, 0), 0u);

    // Reads a brush's colour back from GDI. The structure starts zeroed, so a bad handle reads as
    // colour 0.
    auto brushColour = [](uintptr_t brush) {
        LOGBRUSH info{};
        GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof info, &info);
        return info.lbColor;
    };
    const uintptr_t first = getOfficeUiColour(UISTYLE_OFFICE2003, 8, 0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(first)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(brushColour(first), gdi(0, 0, 128));
    // The same handle comes back while the colour is unchanged. The brush belongs to the lookup,
    // so callers must not delete it.
    EXPECT_EQ(getOfficeUiColour(UISTYLE_OFFICE2003, 8, 0), first);

    // Another colour for that slot number, whatever the style, replaces the brush.
    seam.set(true, gdi(0, 84, 227), UICOLOURMODE_DEFAULT_GREY);
    const uintptr_t second = getOfficeUiColour(UISTYLE_OFFICE2003, 8, 0);
    EXPECT_EQ(brushColour(second), office2003Colours[8].colours[3]);
    if (second != first) {  // the system may hand the freed handle value out again
        // GetObjectType returns 0 for a handle that no longer exists, which shows that the old
        // brush was deleted. A brush handle must therefore not be kept across a colour change.
        EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(first)), 0u);
    }
    const uintptr_t whidbey = getWhidbeyUiColour(UISTYLE_WHIDBEY, 8);
    EXPECT_EQ(brushColour(whidbey), gdi(10, 36, 106));
    EXPECT_EQ(getWhidbeyUiColour(UISTYLE_WHIDBEY, 8), whidbey);
    // The result is still a brush, of colour 0, and not a null handle.
    EXPECT_EQ(brushColour(getWhidbeyUiColour(UISTYLE_OFFICE2003, 9)), 0u);  // other styles: colour 0
}

TEST(UiColourLookupTest, AutomaticFamilyComesFromTheVisualStyle)
{
    Tavlin_Init();
    // No seam is used, so the family comes from the real visual style. The expected scheme is 6 or
    // 9, which the next lines turn into column 0 or 3.
    const int expected = test::visualStylesExpected() ? 6 : 9;  // blue under the light style, else grey
    EXPECT_EQ(static_cast<int>(getOfficeUiColour(UISTYLE_OFFICE2003, -1, 0)), expected);
    const uint32_t stored = office2003Colours[31].colours[expected - 6];
    // Swaps red and blue and drops the alpha: 0xFF9EBEF5 becomes 0x00F5BE9E.
    const uint32_t asGdi = ((stored >> 16) & 0xFF) | (stored & 0xFF00) | ((stored & 0xFF) << 16);
    EXPECT_EQ(static_cast<uint32_t>(GetUIColour(UISTYLE_OFFICE2003, 31, UICOLOURMODE_DEFAULT)), asGdi);
}
