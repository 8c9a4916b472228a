// The three built-in splitter skins: "syssplitterskin" (a gripper of no look
// of its own), "syssplitter2skin" (a classic raised gripper) and
// "office2007splitterskin" (gradient bars with dotted grips in four colour
// themes), with the frame and dot images they render.
//
// Sections:
//   1. Images
//   2. "syssplitterskin" and "syssplitter2skin"
//   3. "office2007splitterskin"
#include "skin_internal.h"

#include <utility>

namespace tavlin {

namespace {

// ---- 1. Images ------------------------------------------------------------------

constexpr uint32_t opaque(int red, int green, int blue)
{
    return 0xFF000000u | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) |
           static_cast<uint32_t>(blue);
}

uint32_t opaqueSystemColour(int index)
{
    const COLORREF colour = GetSysColor(index);
    return opaque(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

constexpr uint32_t opaqueWhite = 0xFFFFFFFFu;

// A raised frame inside a transparent outer ring of pixels: light lines on
// the top and left, dark lines on the bottom and right.
HBITMAP renderClassicGripperFrame()
{
    Image32 image(100, 100);
    if (!image.valid())
        return nullptr;
    image.fill(0x00FFFFFFu, DrawMode::WriteAll);
    const uint32_t light = opaqueSystemColour(COLOR_BTNHIGHLIGHT), dark = opaqueSystemColour(COLOR_3DDKSHADOW);
    image.fillBox(1, 1, 97, 1, light, DrawMode::WriteAll);   // row 1, x 1 to 97
    image.fillBox(1, 2, 1, 96, light, DrawMode::WriteAll);   // column 1, rows 2 to 97
    image.fillBox(1, 98, 98, 1, dark, DrawMode::WriteAll);   // row 98, x 1 to 98
    image.fillBox(98, 1, 1, 97, dark, DrawMode::WriteAll);   // column 98, rows 1 to 97
    return keepDefaultSkinImage(std::move(image));
}

// A one-pixel frame with a white line inside its top edge, transparent inside.
HBITMAP renderOfficeFrame(uint32_t line)
{
    Image32 image(100, 100);
    if (!image.valid())
        return nullptr;
    image.fill(line, DrawMode::WriteAll);
    image.fillBox(1, 1, 98, 1, opaqueWhite, DrawMode::WriteAll);
    image.fillBox(1, 2, 98, 97, 0x00000000u, DrawMode::WriteAll);
    return keepDefaultSkinImage(std::move(image));
}

// Five dots along a row (19 x 3) or a column (3 x 19): each a dark 2 x 2
// square, a light one a pixel down and right, and a middle pixel between.
HBITMAP renderDots(bool row, uint32_t dark, uint32_t middle)
{
    Image32 image(row ? 19 : 3, row ? 3 : 19);
    if (!image.valid())
        return nullptr;
    image.fill(0x00000000u, DrawMode::WriteAll);
    for (int along = 0; along <= 16; along += 4) {
        const int x = row ? along : 0, y = row ? 0 : along;
        image.fillBox(x, y, 2, 2, dark, DrawMode::WriteAll);
        image.fillBox(x + 1, y + 1, 2, 2, opaque(249, 249, 251), DrawMode::WriteAll);
        image.fillBox(x + 1, y + 1, 1, 1, middle, DrawMode::WriteAll);
    }
    return keepDefaultSkinImage(std::move(image));
}

// ---- 2. "syssplitterskin" and "syssplitter2skin" --------------------------------------

}  // namespace

DefaultSkinRows splitterSkinRows()
{
    DefaultSkinRows rows;
    for (const wchar_t* orientation : {L"", L" vertical"}) {
        const std::wstring normal = std::wstring(L"normal") + orientation;
        addTextRow(rows, L"splitterex", normal, L"gripper size", *orientation ? L"height: 5;" : L"width: 5;");
        addTextRow(rows, L"splitterex", normal, L"gripper background", L"-1;");
        addTextRow(rows, L"splitterex", normal, L"background", L"-1;");
        for (const wchar_t* state : {L"hot", L"pressed"})
            addTextRow(rows, L"splitterex", state + std::wstring(orientation), L"gripper background", L"-1;");
    }
    return rows;
}

DefaultSkinRows splitter2SkinRows()
{
    HBITMAP frame = renderClassicGripperFrame();
    DefaultSkinRows rows;
    for (const wchar_t* orientation : {L"", L" vertical"}) {
        const bool vertical = *orientation != 0;
        for (const wchar_t* state : {L"normal", L"hot", L"pressed"}) {
            const std::wstring name = state + std::wstring(orientation);
            // The splitter reads sizes and paddings from its normal state only.
            if (name == L"normal" || name == L"normal vertical") {
                addTextRow(rows, L"splitterex", name, L"gripper size", vertical ? L"height: 5;" : L"width: 5;");
                addTextRow(rows, L"splitterex", name, L"first padding", vertical ? L"bottom: 1;" : L"right: 1;");
                addTextRow(rows, L"splitterex", name, L"second padding", vertical ? L"top: 1;" : L"left: 1;");
            }
            addTextRow(rows, L"splitterex", name, L"background", L"-1;");
            addTextRow(rows, L"splitterex", name, L"gripper background", L"COLOR_BTNFACE;");
            addImageRow(rows, L"splitterex", name, L"gripper border image", frame);
            addTextRow(rows, L"splitterex", name, L"gripper border mask", L"-1;");
        }
    }
    return rows;
}

// ---- 3. "office2007splitterskin" --------------------------------------------------------

namespace {

// The plain component and its colour-theme variants, in the order they are set.
const wchar_t* const splitterComponents[5] = {L"splitterex", L"splitterex:blue", L"splitterex:silver",
                                              L"splitterex:black", L"splitterex:grey"};
// Which palette each component takes: blue, silver, or dark (black and grey).
constexpr int paletteOfComponent[5] = {0, 0, 1, 2, 2};

const wchar_t* const barBackgrounds[3] = {
    L"gradient: vertical, rgb(191,219,255), rgb(101,145,205);",
    L"gradient: vertical, rgb(208,212,221), rgb(155,159,166);",
    L"gradient: vertical, rgb(83,83,83), rgb(10,10,10);",
};
// Across the gripper of a vertical layout; a horizontal layout's gradients
// keep no type word (and two blanks), so they take the default type.
const wchar_t* const verticalGripperBackgrounds[3] = {
    L"gradient: vertical, rgb(227,239,255), rgb(182,214,255), 0.25, rgb(227,239,255), 0.75, rgb(182,214,255);",
    L"gradient: vertical, rgb(168,167,191), rgb(119,118,151), 0.25, rgb(168,167,191), 0.75, rgb(119,118,151);",
    L"gradient: vertical, rgb(240,241,242), rgb(195,200,206), 0.25, rgb(240,241,242), 0.75, rgb(195,200,206);",
};
const wchar_t* const horizontalGripperBackgrounds[3] = {
    L"gradient:  rgb(227,239,255), rgb(182,214,255), 0.25, rgb(227,239,255), 0.75, rgb(182,214,255);",
    L"gradient:  rgb(168,167,191), rgb(119,118,151), 0.25, rgb(168,167,191), 0.75, rgb(119,118,151);",
    L"gradient:  rgb(240,241,242), rgb(195,200,206), 0.25, rgb(240,241,242), 0.75, rgb(195,200,206);",
};

struct SplitterPaletteImages {
    HBITMAP frame, dotRow, dotColumn;
};

void addOfficeGripperRows(DefaultSkinRows& rows, const std::wstring& state, bool vertical,
                          const SplitterPaletteImages (&images)[3])
{
    for (int component = 0; component < 5; ++component) {
        const wchar_t* name = splitterComponents[component];
        const int palette = paletteOfComponent[component];
        addTextRow(rows, name, state, L"gripper background",
                   (vertical ? verticalGripperBackgrounds : horizontalGripperBackgrounds)[palette]);
        addImageRow(rows, name, state, L"gripper background image",
                    vertical ? images[palette].dotRow : images[palette].dotColumn);
        addTextRow(rows, name, state, L"gripper background position", L"x: centre; y: centre;");
        addImageRow(rows, name, state, L"gripper border image", images[palette].frame);
        addTextRow(rows, name, state, L"gripper border mask", L"-1;");
    }
}

}  // namespace

DefaultSkinRows office2007SplitterSkinRows()
{
    SplitterPaletteImages images[3];
    images[0].frame = renderOfficeFrame(opaque(101, 147, 207));
    images[0].dotRow = renderDots(true, opaque(101, 147, 207), opaque(173, 209, 255));
    images[0].dotColumn = renderDots(false, opaque(101, 147, 207), opaque(173, 209, 255));
    images[2].frame = renderOfficeFrame(opaque(76, 83, 92));
    images[2].dotRow = renderDots(true, opaque(124, 124, 124), opaque(204, 204, 204));
    images[2].dotColumn = renderDots(false, opaque(124, 124, 124), opaque(204, 204, 204));
    // Silver's dots are drawn like the grey ones, as images of their own.
    images[1].frame = renderOfficeFrame(opaque(111, 112, 116));
    images[1].dotRow = renderDots(true, opaque(124, 124, 124), opaque(204, 204, 204));
    images[1].dotColumn = renderDots(false, opaque(124, 124, 124), opaque(204, 204, 204));

    DefaultSkinRows rows;
    for (const bool vertical : {true, false}) {
        const std::wstring suffix = vertical ? L" vertical" : L"";
        const std::wstring normal = L"normal" + suffix;
        addTextRow(rows, L"splitterex", normal, L"gripper size",
                   vertical ? L"width: 100; height: 9;" : L"width: 9; height: 100;");
        addTextRow(rows, L"splitterex", normal, L"first padding", vertical ? L"bottom: 1;" : L"right: 1;");
        addTextRow(rows, L"splitterex", normal, L"second padding", vertical ? L"top: 1;" : L"left: 1;");
        for (int component = 0; component < 5; ++component)
            addTextRow(rows, splitterComponents[component], normal, L"background",
                       barBackgrounds[paletteOfComponent[component]]);
        for (const wchar_t* state : {L"normal", L"hot", L"pressed"})
            addOfficeGripperRows(rows, state + suffix, vertical, images);
    }
    return rows;
}

}  // namespace tavlin
