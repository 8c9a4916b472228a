// The two built-in explorer-bar skins: "sysxbarskin", which follows the
// visual style (glyphs and header font from its "explorerbar" class, with a
// classic look when the style has no such data), and "office2007xbarskin",
// made of the embedded images in four colour themes.
//
// Sections:
//   1. The white-to-transparent filter and the text colours
//   2. "sysxbarskin": glyph images
//   3. "sysxbarskin": texts and rows
//   4. "office2007xbarskin"
#include "skin_internal.h"

#include "core/core_internal.h"
#include "core/graphics_internal.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cwchar>
#include <utility>

namespace tavlin {

// ---- 1. The white-to-transparent filter and the text colours ------------------------

uint32_t whiteToTransparentFilter(int, int, uint32_t source, uint32_t)
{
    // The mask drops the source's alpha before the test, so white counts as white whatever its
    // alpha. The result is either fully clear or fully opaque: 0xFFFFFFFF becomes 0x00FFFFFF,
    // while 0x80123456 becomes 0xFF123456.
    const uint32_t colour = source & 0x00FFFFFFu;
    return colour == 0x00FFFFFFu ? colour : 0xFF000000u | colour;
}

// Each channel times 1.3 (rounded, at most 255), then mixed with white.
COLORREF lightTextColour(COLORREF colour)
{
    // Adding 5 before dividing by 10 rounds in whole numbers: 100 gives 1305 / 10 = 130. The cap
    // matters because RGB keeps one byte for each channel: 200 gives 260, which would wrap round
    // to 4 instead of staying at 255.
    auto scaled = [](int channel) { return std::min(255, (channel * 13 + 5) / 10); };
    const COLORREF brighter = RGB(scaled(GetRValue(colour)), scaled(GetGValue(colour)), scaled(GetBValue(colour)));
    return alphaBlendColour(brighter, RGB(255, 255, 255), 50);
}

// Each channel times 0.9, rounded.
COLORREF darkTextColour(COLORREF colour)
{
    // No cap is needed, since the largest channel, 255, gives 2300 / 10 = 230.
    auto scaled = [](int channel) { return (channel * 9 + 5) / 10; };
    return RGB(scaled(GetRValue(colour)), scaled(GetGValue(colour)), scaled(GetBValue(colour)));
}

namespace {

// sysXBarSkinRows pairs these names with glyphStates by index, so both arrays must change
// together. The spelling matters too: isClickableState compares whole names and isSelectedState
// looks at how they begin.
const wchar_t* const headerStates[7] = {L"normal", L"hot", L"pressed", L"disabled",
                                        L"selected", L"selected hot", L"selected pressed"};
const wchar_t* const itemStates[4] = {L"normal", L"hot", L"pressed", L"disabled"};

// States where the header or item can be clicked show the hand cursor.
bool isClickableState(const std::wstring& state)
{
    // Besides the cursor, this choice drives the lighter header text of the first skin and the hot
    // gradients of the second, so a name added here changes all of them.
    return state == L"hot" || state == L"pressed" || state == L"selected hot" || state == L"selected pressed";
}

// Searching backwards from position 0 can match only at the start, which makes this a prefix test:
// "selected", "selected hot" and "selected pressed" all pass.
bool isSelectedState(const std::wstring& state) { return state.rfind(L"selected", 0) == 0; }

// Where a header's or item's image and text sit: centred in the normal state,
// at 50% in the others (the image's x as `imageX`), the text at `textX`.
void addPlacementRows(DefaultSkinRows& rows, const wchar_t* component, const std::wstring& state,
                      const wchar_t* imageX, const wchar_t* textX)
{
    // The normal state ignores imageX and uses "x: 0". imageX carries its own "x: " while textX is
    // the bare number: a hot header called with "x: 0%" and "12" gets "x: 0%; y: 50%;" for the
    // image and "x: 12; y: 50%;" for the text.
    const bool normal = state == L"normal";
    const std::wstring imageLeft = normal ? L"x: 0" : imageX;
    const std::wstring textLeft = std::wstring(L"x: ") + textX;
    addTextRow(rows, component, state, L"image position", imageLeft + (normal ? L"; y: centre;" : L"; y: 50%;"));
    addTextRow(rows, component, state, L"image padding", L"top: 2; left: 0; bottom: 2; right: 4;");
    addTextRow(rows, component, state, L"text position", textLeft + (normal ? L"; y: centre;" : L"; y: 50%;"));
    addTextRow(rows, component, state, L"text padding", L"top: 2; left: 2; bottom: 2; right: 6;");
}

// ---- 2. "sysxbarskin": glyph images ----------------------------------------------------

enum class GlyphLook { Plain, Raised, Sunken, Empty };

// Each entry describes the same glyph twice. renderGlyphImage uses part and themeState when the
// visual style draws, and look and glyph when the classic look does, never both pairs for one
// image.
struct GlyphState {
    int part, themeState;
    GlyphLook look;
    int glyph;  // the embedded image drawn in the classic look
};

// In the order of headerStates.
const GlyphState glyphStates[7] = {
    {EBP_NORMALGROUPCOLLAPSE, 1, GlyphLook::Plain, 12},  {EBP_NORMALGROUPCOLLAPSE, 2, GlyphLook::Raised, 12},
    {EBP_NORMALGROUPCOLLAPSE, 3, GlyphLook::Sunken, 12}, {EBP_NORMALGROUPCOLLAPSE, 0, GlyphLook::Empty, 0},
    {EBP_NORMALGROUPEXPAND, 1, GlyphLook::Plain, 11},    {EBP_NORMALGROUPEXPAND, 2, GlyphLook::Raised, 11},
    {EBP_NORMALGROUPEXPAND, 3, GlyphLook::Sunken, 11},
};

// White in the colour bytes with alpha 0. It is the same value whiteToTransparentFilter gives for
// white, so ground cleared by the fill and ground cleared by the filter end up identical.
constexpr uint32_t transparentWhite = 0x00FFFFFFu;

// Copies an embedded glyph, all four channels, centred in the 19 x 19 image.
void drawEmbeddedGlyph(Image32& image, int index)
{
    // A missing image leaves the target as it was, so the caller still goes on with the background
    // it has drawn.
    if (!defaultSkinImages[index])
        return;
    const Image32 glyph = copyBitmapToImage(defaultSkinImages[index], 32);
    if (!glyph.valid())
        return;
    // The whole-number divisions give 8 - width / 2 + 1. A 19-pixel glyph starts at 0 and fills
    // the image, a 15-pixel one starts at 2 with two pixels free on either side, and a 16-pixel
    // one starts at 1, its odd spare pixel falling to the right or bottom.
    const int x = (18 - 1) / 2 - glyph.width() / 2 + 1, y = (18 - 1) / 2 - glyph.height() / 2 + 1;
    image.drawImage(glyph, x, y, DrawMode::WriteAll);
}

// Draws one header glyph, through the visual style or in the classic look, then clears the ground
// from the top left corner. The result is null when the 19 x 19 image cannot be made.
HBITMAP renderGlyphImage(const GlyphState& entry)
{
    Image32 image(19, 19);
    if (!image.valid())
        return nullptr;
    // The image starts fully transparent because the Empty look draws nothing in the classic case:
    // this fill is then its whole content.
    image.fill(transparentWhite, DrawMode::WriteAll);
    // A style without explorer-bar data would draw nothing: classic instead.
    const bool themed = themesActive == 1 && explorerBarTheme && uxTheme.DrawThemeBackground;
    if (themed) {
        drawThemePartWithAlpha(image, explorerBarTheme, entry.part, entry.themeState, transparentWhite);
    } else if (entry.look == GlyphLook::Plain) {
        // The ground is green with alpha 0 while the glyph is drawn over it. The flood fill
        // further down starts in the corner and turns this ground into transparent white.
        image.fill(0x0000FF00u, DrawMode::WriteAll);
        drawEmbeddedGlyph(image, entry.glyph);
    } else if (entry.look != GlyphLook::Empty) {
        // Without a drawing context only the button frame is missed; the alpha fill and the glyph
        // below still follow.
        if (HDC dc = image.beginDrawing()) {
            // The edge is set in by one pixel, so a ring of plain button colour stays outside it.
            // The flood fill starts in that ring.
            RECT whole{0, 0, 19, 19}, edge{1, 1, 18, 18};
            FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &edge, entry.look == GlyphLook::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
            image.endDrawing();
        }
        // GDI does not maintain the alpha bytes, so the frame is made opaque here. This has to
        // come before the glyph, which brings its own alpha; in the other order the glyph's alpha
        // would be overwritten.
        image.fill(0xFF000000u, DrawMode::AlphaOnly);
        drawEmbeddedGlyph(image, entry.glyph);
    }
    // The ground around the look becomes transparent. The fill visits each
    // pixel once, so a ground that is already white ends too.
    image.floodFill(0, 0, transparentWhite);
    // Older styles draw on white without alpha.
    if (themed && windowsVersion <= 60) {
        // The filter reads one image and writes another. If the second cannot be made, the
        // unfiltered image is kept rather than losing the glyph.
        Image32 filtered(19, 19);
        if (filtered.valid()) {
            filtered.drawImageFiltered(image, 0, 0, whiteToTransparentFilter);
            image = std::move(filtered);
        }
    }
    // The image is given away here, and the handle that comes back is what the skin rows refer to.
    // Nothing in this function frees it.
    return keepDefaultSkinImage(std::move(image));
}

// ---- 3. "sysxbarskin": texts and rows ---------------------------------------------------

struct HeaderFont {
    // The face stays empty when neither the style nor the menu font gives a name, and the colour
    // stays black unless the style supplies one.
    std::wstring face;
    int size = 0;
    COLORREF colour = RGB(0, 0, 0);
};

// The visual style's header font and text colour; the menu font in black when
// the style has no explorer-bar data or will not give its font.
HeaderFont readHeaderFont()
{
    HeaderFont font;
    if (themesActive == 1 && explorerBarTheme && uxTheme.GetThemeFont) {
        LOGFONTW logFont{};
        // Starting from a failure code means that a missing drawing context leads to the menu
        // font, just as a refused request does.
        HRESULT result = E_FAIL;
        // The one-pixel image serves only to obtain a device context for the font query; nothing
        // is drawn on it.
        Image32 probe(1, 1);
        if (HDC dc = probe.beginDrawing()) {
            result = uxTheme.GetThemeFont(explorerBarTheme, dc, 1, 1, TMT_FONT, &logFont);
            probe.endDrawing();
        }
        // The screen resolution is the divisor in the size calculation, so a value of 0 or less
        // also leads to the menu font.
        const int dpi = getScreenDpi(0);
        if (result == S_OK && dpi > 0) {
            COLORREF colour = RGB(0, 0, 0);
            if (uxTheme.GetThemeColor)
                uxTheme.GetThemeColor(explorerBarTheme, 5, 1, TMT_TEXTCOLOR, &colour);
            // The length is bounded by LF_FACESIZE, so a name that fills the array without a
            // terminator is not read past its end.
            font.face.assign(logFont.lfFaceName, wcsnlen(logFont.lfFaceName, LF_FACESIZE));
            // lfHeight is negative when it gives the character height in pixels, hence the
            // absolute value. It is then turned into points: -12 at 96 dpi gives 12 * 72 / 96 = 9,
            // and -15 gives 11.25, rounded to 11.
            font.size = static_cast<int>(std::lround(std::abs(static_cast<double>(logFont.lfHeight)) * 72.0 / dpi));
            font.colour = colour;
            return font;
        }
    }
    // Read here rather than through GetFontName, whose result text a program
    // may still hold.
    LOGFONTW menuLogFont{};
    // GetObjectW fills its buffer according to the kind of object, so the handle is first checked
    // to be a font.
    if (GetObjectType(menuFont) == OBJ_FONT && GetObjectW(menuFont, sizeof menuLogFont, &menuLogFont))
        font.face.assign(menuLogFont.lfFaceName, wcsnlen(menuLogFont.lfFaceName, LF_FACESIZE));
    font.size = GetFontSize(menuFont);
    return font;
}

// The brackets keep the three channels together when the value is read back: splitSubParams does
// not split at commas inside them.
std::wstring rgbText(COLORREF colour)
{
    return L"rgb(" + std::to_wstring(GetRValue(colour)) + L"," + std::to_wstring(GetGValue(colour)) + L"," +
           std::to_wstring(GetBValue(colour)) + L")";
}

}  // namespace

// The glyphs and the font are taken from the visual style as it is at the time of the call. Rows
// built earlier are not updated, so a new style needs a new call.
DefaultSkinRows sysXBarSkinRows()
{
    HBITMAP glyphs[7];
    for (int i = 0; i < 7; ++i)
        glyphs[i] = renderGlyphImage(glyphStates[i]);
    const HeaderFont font = readHeaderFont();
    // The text has no closing semicolon because the callers extend it: "font: Segoe UI, 9" becomes
    // "font: Segoe UI, 9, bold; colour: rgb(0,0,0)" for a header.
    const std::wstring fontText = L"font: " + font.face + L", " + std::to_wstring(font.size);
    // The texts of the states other than "normal" need UxTheme loaded.
    const bool withUxTheme = uxThemeModule != nullptr;

    DefaultSkinRows rows;
    const wchar_t* bar = L"explorerbar";
    addTextRow(rows, bar, L"normal", L"background", L"1;");
    addTextRow(rows, bar, L"normal", L"group background", L"3;");
    addTextRow(rows, bar, L"normal", L"margin", L"top: 12; left: 12; bottom: 12; right: 12;");
    addTextRow(rows, bar, L"normal", L"group margin", L"top: 10; left: 12; bottom: 10; right: 12;");
    addTextRow(rows, bar, L"normal", L"group padding", L"bottom: 15;");
    addTextRow(rows, bar, L"normal", L"item padding", L"bottom: 2;");
    addTextRow(rows, bar, L"normal", L"header height", L"25;");
    addTextRow(rows, bar, L"normal", L"item height", L"22;");

    const wchar_t* header = L"explorerbar group header";
    for (int i = 0; i < 7; ++i) {
        const std::wstring state = headerStates[i];
        const bool normal = state == L"normal";
        addTextRow(rows, header, state, L"background", L"4;");
        addImageRow(rows, header, state, L"background image", glyphs[i]);
        addTextRow(rows, header, state, L"background position", L"right: 4; top: 50%; masked: true;");
        addTextRow(rows, header, state, L"image", L"noclip: true;");
        addPlacementRows(rows, header, state, L"x: 0%", L"12");
        if (isClickableState(state))
            addTextRow(rows, header, state, L"cursor", L"hand;");
        // A selected header keeps the plain colour and the hot and pressed ones, selected or not,
        // get the lighter one. The disabled header gets no text row at all, and without UxTheme
        // only the normal state has one.
        if (normal || (state == L"selected" && withUxTheme))
            addTextRow(rows, header, state, L"text", fontText + L", bold; colour: " + rgbText(font.colour));
        else if (isClickableState(state) && withUxTheme)
            addTextRow(rows, header, state, L"text", fontText + L", bold; colour: " + rgbText(lightTextColour(font.colour)));
    }

    const wchar_t* item = L"explorerbar group item";
    for (const wchar_t* stateName : itemStates) {
        const std::wstring state = stateName;
        const bool normal = state == L"normal";
        addTextRow(rows, item, state, L"background", L"-1;");
        addPlacementRows(rows, item, state, L"x: 0", L"0");
        if (isClickableState(state))
            addTextRow(rows, item, state, L"cursor", L"hand;");
        // Hot items are underlined and lighter, pressed ones underlined and darker: a channel of
        // 100 becomes 90 when pressed. A disabled item gets the font without a colour.
        if (normal)
            addTextRow(rows, item, state, L"text", fontText + L"; colour: " + rgbText(font.colour));
        else if (!withUxTheme)
            continue;
        else if (state == L"hot")
            addTextRow(rows, item, state, L"text", fontText + L", underline; colour: " + rgbText(lightTextColour(font.colour)));
        else if (state == L"pressed")
            addTextRow(rows, item, state, L"text", fontText + L", underline; colour: " + rgbText(darkTextColour(font.colour)));
        else
            addTextRow(rows, item, state, L"text", fontText);
    }
    return rows;
}

// ---- 4. "office2007xbarskin" --------------------------------------------------------------

namespace {

// The variant suffixes in the order they are set; which palette each takes
// (blue, silver, or dark for black and grey).
const wchar_t* const themeSuffixes[5] = {L"", L":blue", L":silver", L":black", L":grey"};
// Indexed by the position in themeSuffixes, this gives the index for the tables below. ":black" is
// theme 3, so it takes palette 2 and, for the bar frame, image 9.
constexpr int paletteOfTheme[5] = {0, 0, 1, 2, 2};

// These four tables are indexed by palette, not by theme, and hold positions in defaultSkinImages.
constexpr int barFrameImage[3] = {1, 5, 9};
constexpr int headerFrameImage[3] = {2, 6, 10};
constexpr int glyphUpImage[3] = {4, 8, 12};
constexpr int glyphDownImage[3] = {3, 7, 11};
const wchar_t* const headerGradients[3] = {L"gradient: #d6e8ff, #d6e8ff, 0.5, #e2eeff;",
                                           L"gradient: #d5dbe7, #d5dbe7, 0.5, #f3f5f5;",
                                           L"gradient: #dde0e3, #dde0e3, 0.5, #f0f1f2;"};
const wchar_t* const hotHeaderGradients[3] = {L"gradient: #e3efff, #e3efff, 0.5, #fefeff;",
                                              L"gradient: #e7eaee, #e7eaee, 0.5, #fefefe;",
                                              L"gradient: #e8eaec, #e8eaec, 0.5, #fefefe;"};

}  // namespace

// Nothing here depends on the visual style: font, colours and images are fixed. A theme is
// selected by a suffix on the component name, as in "explorerbar:silver", and only images,
// gradients and the header's text colour vary by theme.
DefaultSkinRows office2007XBarSkinRows()
{
    DefaultSkinRows rows;
    const std::wstring bar = L"explorerbar";
    addTextRow(rows, bar, L"normal", L"background", L"white;");
    addTextRow(rows, bar, L"normal", L"group background", L"white;");
    for (int theme = 0; theme < 5; ++theme)
        addImageRow(rows, bar + themeSuffixes[theme], L"normal", L"border image",
                    defaultSkinImages[barFrameImage[paletteOfTheme[theme]]]);
    addTextRow(rows, bar, L"normal", L"border mask", L"-1;");
    addTextRow(rows, bar, L"normal", L"group border mask", L"-1;");
    addTextRow(rows, bar, L"normal", L"group margin", L"top: 10; left: 12; bottom: 10; right: 12;");
    addTextRow(rows, bar, L"normal", L"item padding", L"bottom: 2;");
    addTextRow(rows, bar, L"normal", L"header height", L"20;");
    addTextRow(rows, bar, L"normal", L"item height", L"22;");

    const std::wstring header = L"explorerbar group header";
    for (const wchar_t* stateName : headerStates) {
        const std::wstring state = stateName;
        const bool normal = state == L"normal";
        // The disabled header looks the same under every colour theme.
        const int themes = state == L"disabled" ? 1 : 5;
        const bool hot = isClickableState(state);
        // When themes is 1 only the empty suffix is visited, so the disabled header gets just its
        // unsuffixed rows.
        for (int theme = 0; theme < themes; ++theme)
            addTextRow(rows, header + themeSuffixes[theme], state, L"background",
                       (hot ? hotHeaderGradients : headerGradients)[paletteOfTheme[theme]]);
        for (int theme = 0; theme < themes; ++theme)
            addImageRow(rows, header + themeSuffixes[theme], state, L"border image",
                        defaultSkinImages[headerFrameImage[paletteOfTheme[theme]]]);
        addTextRow(rows, header, state, L"border mask", L"-1;");
        for (int theme = 0; theme < themes; ++theme) {
            // The three selected states show the "down" glyph and all others the "up" one. A
            // selected header under ":silver" has palette 1 and so image 7.
            const int palette = paletteOfTheme[theme];
            addImageRow(rows, header + themeSuffixes[theme], state, L"background image",
                        defaultSkinImages[isSelectedState(state) ? glyphDownImage[palette] : glyphUpImage[palette]]);
        }
        addTextRow(rows, header, state, L"background position", L"right: 7; top: centre;");
        addTextRow(rows, header, state, L"image position", normal ? L"x: 0; y: centre;" : L"x: 0%; y: 50%;");
        addTextRow(rows, header, state, L"image padding", L"top: 2; left: 2; bottom: 2; right: 0;");
        addTextRow(rows, header, state, L"text position", normal ? L"x: 0; y: centre;" : L"x: 0; y: 50%;");
        addTextRow(rows, header, state, L"text padding", L"top: 2; left: 9; bottom: 2; right: 20;");
        if (hot)
            addTextRow(rows, header, state, L"cursor", L"hand;");
        addTextRow(rows, header, state, L"text", L"font: Segoe UI, 8, bold; colour: #15428b;");
        // Only the two dark themes get a text row of their own. Blue and silver have none, and the
        // disabled header keeps just the blue text set above.
        if (themes == 5)
            for (const wchar_t* suffix : {L":black", L":grey"})
                addTextRow(rows, header + suffix, state, L"text", L"font: Segoe UI, 8, bold; colour: black;");
    }

    const std::wstring item = L"explorerbar group item";
    for (const wchar_t* stateName : itemStates) {
        const std::wstring state = stateName;
        const bool normal = state == L"normal";
        const bool hot = state == L"hot" || state == L"pressed";
        // Image and text of an item share one position; the different paddings below set them
        // apart.
        const wchar_t* position = normal ? L"x: 0; y: centre;" : L"x: 0; y: 50%;";
        addTextRow(rows, item, state, L"background", L"-1;");
        addTextRow(rows, item, state, L"image position", position);
        addTextRow(rows, item, state, L"image padding", L"top: 2; left: 0; bottom: 2; right: 4;");
        addTextRow(rows, item, state, L"text position", position);
        addTextRow(rows, item, state, L"text padding", L"top: 2; left: 2; bottom: 2; right: 6;");
        // Hot and pressed items look the same here, and a disabled item has the same text as a
        // normal one.
        addTextRow(rows, item, state, L"text",
                   hot ? L"font: Segoe UI, 8, underline; colour: #003db2;" : L"font: Segoe UI, 8; colour: #003db2;");
        if (hot)
            addTextRow(rows, item, state, L"cursor", L"hand;");
    }
    return rows;
}

}  // namespace tavlin
