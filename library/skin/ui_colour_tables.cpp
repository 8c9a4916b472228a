// Data of the colour vocabularies: the default columns of the three UI colour
// tables, the slot words of "getuicolour", and the 147 colour keywords.
//
// Rule for the olive, silver and grey default columns. Each table lists its
// blue column in full and a few rows of all four families verbatim. Every
// other olive, silver and grey cell is made from the slot's blue cell, in the
// same form (GDI colour or ARGB, alpha kept):
//   - a cell the blue column leaves 0 is 0 in every column;
//   - a cool cell (blue channel above red and not below green) becomes, with
//     n = (r + g + b) / 3:
//       olive:  red = green = (g + b) / 2, blue = r   (khaki of the same depth)
//       silver: red = green = n, blue = n + (255 - n) / 8   (a cool light grey)
//       grey:   red = green = blue = n   (a neutral grey)
//   - any other cell (warm, neutral, black or white) is the same in all four;
//   - in the Office 2007 table olive is always the blue cell.
// The custom columns start as copies of the default ones (initColourTables).
//
// Sections: cell forms and the rule, Whidbey, Office 2003, Office 2007, slot
// words, colour keywords.
#include "skin_internal.h"

namespace tavlin {

namespace {

// ---- Cell forms and the rule --------------------------------------------------

constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | (green << 8) | (blue << 16); }
constexpr uint32_t argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

enum Family { Blue, Olive, Silver, Grey };

constexpr uint32_t inventedCell(uint32_t blueCell, Family family)
{
    if (blueCell == 0 || family == Blue)
        return blueCell;
    const uint32_t alpha = blueCell >> 24;
    // ARGB cells carry red in bits 16-23, GDI cells in bits 0-7.
    const uint32_t red = alpha ? (blueCell >> 16) & 0xFF : blueCell & 0xFF;
    const uint32_t green = (blueCell >> 8) & 0xFF;
    const uint32_t blue = alpha ? blueCell & 0xFF : (blueCell >> 16) & 0xFF;
    if (!(blue > red && blue >= green))
        return blueCell;
    const uint32_t n = (red + green + blue) / 3;
    uint32_t r = n, g = n, b = n;
    if (family == Olive) {
        r = g = (green + blue) / 2;
        b = red;
    } else if (family == Silver) {
        b = n + (255 - n) / 8;
    }
    return alpha ? argb(alpha, r, g, b) : rgb(r, g, b);
}

struct VerbatimRow {
    int slot;
    uint32_t blue, olive, silver, grey;
};

template <size_t RowCount>
constexpr UiDefaultColumns buildColumns(const uint32_t (&blueColumn)[UI_COLOUR_SLOTS],
                                        const VerbatimRow (&rows)[RowCount], bool oliveIsBlue)
{
    UiDefaultColumns columns{};
    for (int slot = 0; slot < UI_COLOUR_SLOTS; ++slot) {
        const uint32_t blue = blueColumn[slot];
        columns.cells[slot][Blue] = blue;
        columns.cells[slot][Olive] = oliveIsBlue ? blue : inventedCell(blue, Olive);
        columns.cells[slot][Silver] = inventedCell(blue, Silver);
        columns.cells[slot][Grey] = inventedCell(blue, Grey);
    }
    for (const VerbatimRow& row : rows) {
        if (row.blue != blueColumn[row.slot])
            throw "a verbatim row disagrees with the blue column";
        if (oliveIsBlue && row.olive != row.blue)
            throw "a verbatim olive cell differs from blue in a table whose olive is blue";
        columns.cells[row.slot][Olive] = row.olive;
        columns.cells[row.slot][Silver] = row.silver;
        columns.cells[row.slot][Grey] = row.grey;
    }
    return columns;
}

// ---- Whidbey ---------------------------------------------------------------------

constexpr uint32_t whidbeyBlue[UI_COLOUR_SLOTS] = {
    rgb(0, 0, 0),          // 0 menutitletextcolor
    rgb(0, 0, 0),          // 1 menutitlehottextcolor
    rgb(0, 0, 0),          // 2 menutitleheldtextcolor
    rgb(172, 168, 153),    // 3 menutitleinactivetextcolor
    rgb(0, 0, 0),          // 4 menutextcolor
    rgb(193, 210, 238),    // 5 menuhotcolor
    0,                     // 6 menuhotgradientcolor1
    0,                     // 7 menuhotgradientcolor2
    rgb(49, 106, 197),     // 8 menuhotborder
    rgb(239, 237, 222),    // 9 menuheldcolor
    0,                     // 10 menuheldgradientcolor1
    0,                     // 11 menuheldgradientcolor2
    rgb(113, 111, 100),    // 12 menuheldborder
    rgb(239, 237, 222),    // 13 menubarcolor
    rgb(227, 231, 233),    // 14 menucheckboxbackground
    rgb(49, 106, 197),     // 15 menucheckboxborder
    rgb(153, 181, 227),    // 16 menucheckboxselectedbackground
    rgb(49, 106, 197),     // 17 menucheckboxselectedborder
    rgb(246, 245, 238),    // 18 menucheckboxdisabledbackground
    rgb(172, 168, 153),    // 19 menucheckboxdisabledborder
    argb(50, 0, 0, 0),     // 20 menudropshadow
    0, 0, 0, 0,            // 21-24 bargradientcolor1-4
    rgb(198, 197, 186),    // 25 separatorbar
    rgb(193, 210, 238),    // 26 selectedcolor
    rgb(0, 0, 0),          // 27 selectedtextcolor
    rgb(49, 106, 197),     // 28 selectedborder
    rgb(197, 195, 184),    // 29 disabledcolor
    rgb(253, 252, 250),    // 30 background
    // 31-56 are left 0.
};

constexpr VerbatimRow whidbeyRows[] = {
    {3, rgb(172, 168, 153), rgb(172, 168, 153), rgb(172, 168, 153), rgb(128, 128, 128)},
    {5, rgb(193, 210, 238), rgb(206, 210, 197), rgb(232, 232, 236), rgb(182, 190, 211)},
    {8, rgb(49, 106, 197), rgb(147, 160, 112), rgb(178, 180, 191), rgb(10, 36, 106)},
    {20, argb(50, 0, 0, 0), argb(50, 0, 0, 0), argb(50, 0, 0, 0), argb(50, 0, 0, 0)},
};

// ---- Office 2003 -------------------------------------------------------------------

constexpr uint32_t office2003Blue[UI_COLOUR_SLOTS] = {
    rgb(0, 0, 0),                  // 0 menutitletextcolor
    rgb(0, 0, 0),                  // 1 menutitlehottextcolor
    rgb(0, 0, 0),                  // 2 menutitleheldtextcolor
    rgb(0, 0, 128),                // 3 menutitleinactivetextcolor
    rgb(0, 0, 0),                  // 4 menutextcolor
    0,                             // 5 menuhotcolor
    argb(255, 255, 244, 204),      // 6 menuhotgradientcolor1
    argb(255, 255, 214, 154),      // 7 menuhotgradientcolor2
    rgb(0, 0, 128),                // 8 menuhotborder
    0,                             // 9 menuheldcolor
    argb(255, 227, 239, 255),      // 10 menuheldgradientcolor1
    argb(255, 147, 181, 231),      // 11 menuheldgradientcolor2
    rgb(0, 45, 150),               // 12 menuheldborder
    0,                             // 13 menubarcolor
    rgb(255, 192, 111),            // 14 menucheckboxbackground
    rgb(0, 0, 128),                // 15 menucheckboxborder
    rgb(254, 128, 62),             // 16 menucheckboxselectedbackground
    rgb(0, 0, 128),                // 17 menucheckboxselectedborder
    0,                             // 18 menucheckboxdisabledbackground
    rgb(101, 130, 171),            // 19 menucheckboxdisabledborder
    argb(87, 106, 140, 203),       // 20 menudropshadow
    argb(255, 227, 239, 255),      // 21 bargradientcolor1
    argb(255, 202, 224, 251),      // 22 bargradientcolor2
    argb(255, 203, 225, 252),      // 23 bargradientcolor3
    argb(255, 135, 173, 228),      // 24 bargradientcolor4
    rgb(106, 140, 203),            // 25 separatorbar
    rgb(255, 238, 194),            // 26 selectedcolor
    rgb(0, 0, 0),                  // 27 selectedtextcolor
    rgb(0, 0, 128),                // 28 selectedborder
    rgb(141, 141, 141),            // 29 disabledcolor
    rgb(246, 246, 246),            // 30 background
    argb(255, 158, 190, 245),      // 31 rebarbackground1
    argb(255, 195, 218, 249),      // 32 rebarbackground2
    argb(255, 221, 236, 254),      // 33 toolstripbackground1
    argb(255, 202, 225, 252),      // 34 toolstripbackground2
    argb(255, 196, 219, 249),      // 35 toolstripbackground3
    argb(255, 129, 169, 226),      // 36 toolstripbackground4
    argb(255, 117, 166, 241),      // 37 toolstripdropdowngradient1
    argb(255, 82, 127, 208),       // 38 toolstripdropdowngradient2
    argb(255, 75, 120, 202),       // 39 toolstripdropdowngradient3
    argb(255, 0, 53, 145),         // 40 toolstripdropdowngradient4
    argb(255, 59, 97, 156),        // 41 toolstripshadow
    rgb(39, 65, 118),              // 42 grippersolid
    rgb(255, 255, 255),            // 43 grippershadow
    argb(255, 254, 145, 78),       // 44 selectgradientcolor1
    argb(255, 255, 211, 142),      // 45 selectgradientcolor2
    argb(255, 255, 213, 140),      // 46 stickyselectgradientcolor1
    argb(255, 255, 173, 85),       // 47 stickyselectgradientcolor2
    rgb(0, 0, 128),                // 48 stickyselectbordercolor
    rgb(0, 0, 0),                  // 49 toolbarbuttontextcolor
    rgb(0, 0, 0),                  // 50 toolbarbuttonhottextcolor
    rgb(141, 141, 141),            // 51 toolbarbuttondisabledtextcolor
    argb(255, 255, 244, 204),      // 52 toolbarhotgradientcolor1
    argb(255, 255, 214, 154),      // 53 toolbarhotgradientcolor2
    rgb(106, 140, 203),            // 54 toolbarseparator
    rgb(255, 255, 255),            // 55 toolbarseparatorshadow
    0,                             // 56
};

constexpr VerbatimRow office2003Rows[] = {
    {3, rgb(0, 0, 128), rgb(63, 93, 56), rgb(75, 75, 111), rgb(10, 36, 106)},
    {6, argb(255, 255, 244, 204), argb(255, 255, 244, 204), argb(255, 255, 244, 204), argb(255, 182, 189, 210)},
    {20, argb(87, 106, 140, 203), argb(63, 96, 128, 88), argb(63, 110, 109, 143), argb(125, 102, 102, 102)},
    {31, argb(255, 158, 190, 245), argb(255, 217, 217, 167), argb(255, 215, 215, 229), argb(255, 212, 208, 200)},
    {32, argb(255, 195, 218, 249), argb(255, 242, 240, 228), argb(255, 243, 243, 247), argb(255, 245, 245, 244)},
};

// ---- Office 2007 -------------------------------------------------------------------

constexpr uint32_t office2007Blue[UI_COLOUR_SLOTS] = {
    rgb(0, 0, 0),                  // 0 menutitletextcolor
    rgb(0, 0, 0),                  // 1 menutitlehottextcolor
    rgb(0, 0, 0),                  // 2 menutitleheldtextcolor
    rgb(75, 75, 111),              // 3 menutitleinactivetextcolor
    rgb(0, 0, 0),                  // 4 menutextcolor
    0,                             // 5 menuhotcolor
    argb(255, 255, 245, 204),      // 6 menuhotgradientcolor1
    argb(255, 255, 220, 122),      // 7 menuhotgradientcolor2
    rgb(255, 189, 105),            // 8 menuhotborder
    0,                             // 9 menuheldcolor
    argb(255, 227, 239, 254),      // 10 menuheldgradientcolor1
    argb(255, 144, 185, 238),      // 11 menuheldgradientcolor2
    rgb(101, 147, 207),            // 12 menuheldborder
    0,                             // 13 menubarcolor
    rgb(255, 189, 105),            // 14 menucheckboxbackground
    rgb(255, 171, 63),             // 15 menucheckboxborder
    rgb(255, 171, 63),             // 16 menucheckboxselectedbackground
    rgb(251, 140, 60),             // 17 menucheckboxselectedborder
    0,                             // 18 menucheckboxdisabledbackground
    rgb(141, 141, 141),            // 19 menucheckboxdisabledborder
    argb(155, 0, 0, 0),            // 20 menudropshadow
    argb(255, 233, 238, 238),      // 21 bargradientcolor1
    argb(255, 233, 238, 238),      // 22 bargradientcolor2
    argb(255, 233, 238, 238),      // 23 bargradientcolor3
    argb(255, 233, 238, 238),      // 24 bargradientcolor4
    rgb(154, 198, 255),            // 25 separatorbar
    rgb(255, 231, 162),            // 26 selectedcolor
    rgb(0, 0, 0),                  // 27 selectedtextcolor
    rgb(255, 189, 105),            // 28 selectedborder
    rgb(141, 141, 141),            // 29 disabledcolor
    rgb(246, 246, 246),            // 30 background
    argb(255, 191, 219, 255),      // 31 rebarbackground1
    argb(255, 191, 219, 255),      // 32 rebarbackground2
    argb(255, 227, 239, 255),      // 33 toolstripbackground1
    argb(255, 227, 239, 255),      // 34 toolstripbackground2
    argb(255, 222, 236, 255),      // 35 toolstripbackground3
    argb(255, 177, 211, 255),      // 36 toolstripbackground4
    argb(255, 179, 178, 200),      // 37 toolstripdropdowngradient1
    argb(255, 155, 155, 180),      // 38 toolstripdropdowngradient2
    argb(255, 152, 151, 177),      // 39 toolstripdropdowngradient3
    argb(255, 118, 116, 146),      // 40 toolstripdropdowngradient4
    argb(255, 111, 157, 217),      // 41 toolstripshadow
    rgb(111, 157, 217),            // 42 grippersolid
    rgb(255, 255, 255),            // 43 grippershadow
    argb(255, 252, 151, 61),       // 44 selectgradientcolor1
    argb(255, 255, 184, 94),       // 45 selectgradientcolor2
    argb(255, 255, 207, 146),      // 46 stickyselectgradientcolor1
    argb(255, 255, 175, 73),       // 47 stickyselectgradientcolor2
    argb(255, 255, 171, 63),       // 48 stickyselectbordercolor
    rgb(0, 0, 0),                  // 49 toolbarbuttontextcolor
    rgb(0, 0, 0),                  // 50 toolbarbuttonhottextcolor
    rgb(141, 141, 141),            // 51 toolbarbuttondisabledtextcolor
    argb(255, 255, 245, 204),      // 52 toolbarhotgradientcolor1
    argb(255, 255, 219, 117),      // 53 toolbarhotgradientcolor2
    rgb(154, 198, 255),            // 54 toolbarseparator
    rgb(255, 255, 255),            // 55 toolbarseparatorshadow
    0,                             // 56
};

constexpr VerbatimRow office2007Rows[] = {
    {0, rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0), rgb(255, 255, 255)},
    {10, argb(255, 227, 239, 254), argb(255, 227, 239, 254), argb(255, 232, 233, 241), argb(255, 145, 153, 164)},
    {20, argb(155, 0, 0, 0), argb(155, 0, 0, 0), argb(120, 115, 108, 140), argb(155, 0, 0, 0)},
    {31, argb(255, 191, 219, 255), argb(255, 191, 219, 255), argb(255, 215, 215, 229), argb(255, 83, 83, 83)},
    {50, rgb(0, 0, 0), rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 0, 0)},
};

}  // namespace

constinit const UiDefaultColumns whidbeyDefaultColumns = buildColumns(whidbeyBlue, whidbeyRows, false);
constinit const UiDefaultColumns office2003DefaultColumns = buildColumns(office2003Blue, office2003Rows, false);
constinit const UiDefaultColumns office2007DefaultColumns = buildColumns(office2007Blue, office2007Rows, true);

// ---- Slot words ---------------------------------------------------------------------

const wchar_t* const uiColourSlotNames[56] = {
    L"menutitletextcolor",
    L"menutitlehottextcolor",
    L"menutitleheldtextcolor",
    L"menutitleinactivetextcolor",
    L"menutextcolor",
    L"menuhotcolor",
    L"menuhotgradientcolor1",
    L"menuhotgradientcolor2",
    L"menuhotborder",
    L"menuheldcolor",
    L"menuheldgradientcolor1",
    L"menuheldgradientcolor2",
    L"menuheldborder",
    L"menubarcolor",
    L"menucheckboxbackground",
    L"menucheckboxborder",
    L"menucheckboxselectedbackground",
    L"menucheckboxselectedborder",
    L"menucheckboxdisabledbackground",
    L"menucheckboxdisabledborder",
    L"menudropshadow",
    L"bargradientcolor1",
    L"bargradientcolor2",
    L"bargradientcolor3",
    L"bargradientcolor4",
    L"separatorbar",
    L"selectedcolor",
    L"selectedtextcolor",
    L"selectedborder",
    L"disabledcolor",
    L"background",
    L"rebarbackground1",
    L"rebarbackground2",
    L"toolstripbackground1",
    L"toolstripbackground2",
    L"toolstripbackground3",
    L"toolstripbackground4",
    L"toolstripdropdowngradient1",
    L"toolstripdropdowngradient2",
    L"toolstripdropdowngradient3",
    L"toolstripdropdowngradient4",
    L"toolstripshadow",
    L"grippersolid",
    L"grippershadow",
    L"selectgradientcolor1",
    L"selectgradientcolor2",
    L"stickyselectgradientcolor1",
    L"stickyselectgradientcolor2",
    L"stickyselectbordercolor",
    L"toolbarbuttontextcolor",
    L"toolbarbuttonhottextcolor",
    L"toolbarbuttondisabledtextcolor",
    L"toolbarhotgradientcolor1",
    L"toolbarhotgradientcolor2",
    L"toolbarseparator",
    L"toolbarseparatorshadow",
};

// ---- Colour keywords -------------------------------------------------------------------

// The extended colour keywords of the web standards, with both spellings of
// gray; mediumpurple and palevioletred keep this library's own values.
const NamedColour namedColours[147] = {
    {L"aliceblue", 0xF0F8FF},
    {L"antiquewhite", 0xFAEBD7},
    {L"aqua", 0x00FFFF},
    {L"aquamarine", 0x7FFFD4},
    {L"azure", 0xF0FFFF},
    {L"beige", 0xF5F5DC},
    {L"bisque", 0xFFE4C4},
    {L"black", 0x000000},
    {L"blanchedalmond", 0xFFEBCD},
    {L"blue", 0x0000FF},
    {L"blueviolet", 0x8A2BE2},
    {L"brown", 0xA52A2A},
    {L"burlywood", 0xDEB887},
    {L"cadetblue", 0x5F9EA0},
    {L"chartreuse", 0x7FFF00},
    {L"chocolate", 0xD2691E},
    {L"coral", 0xFF7F50},
    {L"cornflowerblue", 0x6495ED},
    {L"cornsilk", 0xFFF8DC},
    {L"crimson", 0xDC143C},
    {L"cyan", 0x00FFFF},
    {L"darkblue", 0x00008B},
    {L"darkcyan", 0x008B8B},
    {L"darkgoldenrod", 0xB8860B},
    {L"darkgray", 0xA9A9A9},
    {L"darkgreen", 0x006400},
    {L"darkgrey", 0xA9A9A9},
    {L"darkkhaki", 0xBDB76B},
    {L"darkmagenta", 0x8B008B},
    {L"darkolivegreen", 0x556B2F},
    {L"darkorange", 0xFF8C00},
    {L"darkorchid", 0x9932CC},
    {L"darkred", 0x8B0000},
    {L"darksalmon", 0xE9967A},
    {L"darkseagreen", 0x8FBC8F},
    {L"darkslateblue", 0x483D8B},
    {L"darkslategray", 0x2F4F4F},
    {L"darkslategrey", 0x2F4F4F},
    {L"darkturquoise", 0x00CED1},
    {L"darkviolet", 0x9400D3},
    {L"deeppink", 0xFF1493},
    {L"deepskyblue", 0x00BFFF},
    {L"dimgray", 0x696969},
    {L"dimgrey", 0x696969},
    {L"dodgerblue", 0x1E90FF},
    {L"firebrick", 0xB22222},
    {L"floralwhite", 0xFFFAF0},
    {L"forestgreen", 0x228B22},
    {L"fuchsia", 0xFF00FF},
    {L"gainsboro", 0xDCDCDC},
    {L"ghostwhite", 0xF8F8FF},
    {L"gold", 0xFFD700},
    {L"goldenrod", 0xDAA520},
    {L"gray", 0x808080},
    {L"grey", 0x808080},
    {L"green", 0x008000},
    {L"greenyellow", 0xADFF2F},
    {L"honeydew", 0xF0FFF0},
    {L"hotpink", 0xFF69B4},
    {L"indianred", 0xCD5C5C},
    {L"indigo", 0x4B0082},
    {L"ivory", 0xFFFFF0},
    {L"khaki", 0xF0E68C},
    {L"lavender", 0xE6E6FA},
    {L"lavenderblush", 0xFFF0F5},
    {L"lawngreen", 0x7CFC00},
    {L"lemonchiffon", 0xFFFACD},
    {L"lightblue", 0xADD8E6},
    {L"lightcoral", 0xF08080},
    {L"lightcyan", 0xE0FFFF},
    {L"lightgoldenrodyellow", 0xFAFAD2},
    {L"lightgray", 0xD3D3D3},
    {L"lightgreen", 0x90EE90},
    {L"lightgrey", 0xD3D3D3},
    {L"lightpink", 0xFFB6C1},
    {L"lightsalmon", 0xFFA07A},
    {L"lightseagreen", 0x20B2AA},
    {L"lightskyblue", 0x87CEFA},
    {L"lightslategray", 0x778899},
    {L"lightslategrey", 0x778899},
    {L"lightsteelblue", 0xB0C4DE},
    {L"lightyellow", 0xFFFFE0},
    {L"lime", 0x00FF00},
    {L"limegreen", 0x32CD32},
    {L"linen", 0xFAF0E6},
    {L"magenta", 0xFF00FF},
    {L"maroon", 0x800000},
    {L"mediumaquamarine", 0x66CDAA},
    {L"mediumblue", 0x0000CD},
    {L"mediumorchid", 0xBA55D3},
    {L"mediumpurple", 0x9370D8},
    {L"mediumseagreen", 0x3CB371},
    {L"mediumslateblue", 0x7B68EE},
    {L"mediumspringgreen", 0x00FA9A},
    {L"mediumturquoise", 0x48D1CC},
    {L"mediumvioletred", 0xC71585},
    {L"midnightblue", 0x191970},
    {L"mintcream", 0xF5FFFA},
    {L"mistyrose", 0xFFE4E1},
    {L"moccasin", 0xFFE4B5},
    {L"navajowhite", 0xFFDEAD},
    {L"navy", 0x000080},
    {L"oldlace", 0xFDF5E6},
    {L"olive", 0x808000},
    {L"olivedrab", 0x6B8E23},
    {L"orange", 0xFFA500},
    {L"orangered", 0xFF4500},
    {L"orchid", 0xDA70D6},
    {L"palegoldenrod", 0xEEE8AA},
    {L"palegreen", 0x98FB98},
    {L"paleturquoise", 0xAFEEEE},
    {L"palevioletred", 0xD87093},
    {L"papayawhip", 0xFFEFD5},
    {L"peachpuff", 0xFFDAB9},
    {L"peru", 0xCD853F},
    {L"pink", 0xFFC0CB},
    {L"plum", 0xDDA0DD},
    {L"powderblue", 0xB0E0E6},
    {L"purple", 0x800080},
    {L"red", 0xFF0000},
    {L"rosybrown", 0xBC8F8F},
    {L"royalblue", 0x4169E1},
    {L"saddlebrown", 0x8B4513},
    {L"salmon", 0xFA8072},
    {L"sandybrown", 0xF4A460},
    {L"seagreen", 0x2E8B57},
    {L"seashell", 0xFFF5EE},
    {L"sienna", 0xA0522D},
    {L"silver", 0xC0C0C0},
    {L"skyblue", 0x87CEEB},
    {L"slateblue", 0x6A5ACD},
    {L"slategray", 0x708090},
    {L"slategrey", 0x708090},
    {L"snow", 0xFFFAFA},
    {L"springgreen", 0x00FF7F},
    {L"steelblue", 0x4682B4},
    {L"tan", 0xD2B48C},
    {L"teal", 0x008080},
    {L"thistle", 0xD8BFD8},
    {L"tomato", 0xFF6347},
    {L"turquoise", 0x40E0D0},
    {L"violet", 0xEE82EE},
    {L"wheat", 0xF5DEB3},
    {L"white", 0xFFFFFF},
    {L"whitesmoke", 0xF5F5F5},
    {L"yellow", 0xFFFF00},
    {L"yellowgreen", 0x9ACD32},
};

}  // namespace tavlin
