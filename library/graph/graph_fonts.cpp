// Graph fonts: one GDI font for each output preset, so that texts follow the
// preset's dots per inch.
#include "graph_internal.h"

#include <algorithm>

#include "graph_core.h"

namespace tavlin {

// Picks the GDI font for the current output preset: a GraphFont holds one handle per preset, and
// the lookup falls back to slot 1 when currentGraphQuality is outside 1 to 3 and to the default
// font when given null. graphFontList owns the records that createGraphFont makes. Freeing
// searches that list by address before it reads the record, so a pointer that is not listed gives
// 0. releaseGraphFont uses the same path but leaves the shared defaults alone.
HFONT graphFontHandle(const GraphFont* font)
{
    if (!font)
        font = defaultGraphFont;
    if (!font)
        return nullptr;
    const int index = currentGraphQuality >= 1 && currentGraphQuality <= 3 ? currentGraphQuality : 1;
    return font->fonts[index];
}

bool isDefaultGraphFont(const GraphFont* font)
{
    const GraphFont* defaults[] = {defaultGraphFont,      defaultTitleFont,        defaultAxisTitleFont,
                                   defaultAxisNumberFont, defaultRangeLabelFont,   defaultSeriesLabelFont,
                                   defaultDensityValueFont, defaultBarLabelFont,   defaultBarValueFont,
                                   defaultRulerFont,      defaultLegendFont};
    return std::find(std::begin(defaults), std::end(defaults), font) != std::end(defaults);
}

void releaseGraphFont(GraphFont* font)
{
    if (font && !isDefaultGraphFont(font))
        freeGraphFont(font);
}

}  // namespace tavlin

using namespace tavlin;

GraphFont* createGraphFont(const wchar_t* face, int points, int flags)
try {
    const FontStyle style = graphcore::decodeFlags(flags);
    auto font = std::make_unique<GraphFont>();
    font->face = face ? face : L"";
    font->points = points;
    font->flags = style.remaining;
    for (int i = 0; i < graphFontPresets; ++i) {
        // A point is 1/72 inch, so 12 points at 96 dots per inch give -16. The minus sign asks GDI
        // for character height instead of cell height; slot 0 passes 0, GDI's default height.
        const int height = i == 0 ? 0 : -MulDiv(points, graphQualityPresets[i].dotsPerInch, 72);
        font->fonts[i] = CreateFontW(height, 0, 0, 0, style.weight, style.italic, style.underline, style.strikeout,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, style.quality,
                                     VARIABLE_PITCH, font->face.c_str());
        // A font is listed only when complete; on failure the handles made so far are deleted and
        // the unique_ptr drops the record.
        if (!font->fonts[i]) {
            for (int made = 0; made < i; ++made)
                DeleteObject(font->fonts[made]);
            return nullptr;
        }
    }
    graphFontList.push_back(std::move(font));
    return graphFontList.back().get();
} TAVLIN_EXPORT_GUARD(nullptr)

int freeGraphFont(GraphFont* font)
try {
    if (!font)
        return 0;
    const auto found = std::find_if(graphFontList.begin(), graphFontList.end(),
                                    [font](const std::unique_ptr<GraphFont>& listed) { return listed.get() == font; });
    if (found == graphFontList.end())
        return 0;
    // The handles go first, because the erase below destroys the record that holds them.
    for (HFONT handle : font->fonts)
        if (handle)
            FreeFontEx(handle);
    graphFontList.erase(found);
    return 1;
} TAVLIN_EXPORT_GUARD(0)
