// Rebar layout files: the bands' ids, widths and styles in band order as an
// XML "Layout" document, saved beside the target first and read back whole
// before any band changes.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "core/xml_tree.h"
#include "core/zip_pack.h"
#include "skin/saved_outputs.h"
#include "skin/skin_internal.h"
#include "tavlin.h"

#include <cwctype>
#include <optional>

namespace tavlin {

namespace {

// One "Band" element as it will be applied.
struct LayoutBand {
    int id = 0;
    // Empty when the attribute is missing, malformed or negative; the band then keeps its present
    // width.
    std::optional<int> width;
    // May be negative: style bits are saved as a signed number, so a set top bit gives a minus
    // sign and the cast back restores it.
    std::optional<int> style;
};

// A signed decimal 32-bit number, nothing else.
std::optional<int> decimalValue(const std::wstring* text)
{
    if (!text || text->empty())
        return std::nullopt;
    size_t at = 0;
    const bool negative = (*text)[0] == L'-';
    if (negative || (*text)[0] == L'+')
        at = 1;
    // A sign with no digit after it is not a number.
    if (at == text->size())
        return std::nullopt;
    long long value = 0;
    for (; at < text->size(); ++at) {
        const wchar_t digit = (*text)[at];
        if (digit < L'0' || digit > L'9')
            return std::nullopt;
        value = value * 10 + (digit - L'0');
        // Tested at each digit so that a long run of digits cannot overflow the sum. 2147483648
        // still passes here because it is valid with a minus sign; without one the check after the
        // loop turns it down.
        if (value > 0x80000000LL)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > 0x7FFFFFFFLL)
        return std::nullopt;
    return static_cast<int>(value);
}

// The rebar of a layout call, 0 for an unsafe file name or no such rebar.
Rebar* layoutRebar(INT_PTR reference, const wchar_t* file)
{
    return file && isSafeOutputName(filePartOf(file)) ? findRebar(reference) : nullptr;
}

// The root's elements that name a live band, in document order.
std::vector<LayoutBand> readLayout(const XmlElement& root, HWND rebar)
{
    std::vector<LayoutBand> bands;
    // The element's name is not looked at; an ID that the rebar knows is what makes it a band.
    for (const XmlElement& element : root.children) {
        const std::optional<int> id = decimalValue(element.attribute(L"ID"));
        if (!id || SendMessageW(rebar, RB_IDTOINDEX, static_cast<WPARAM>(*id), 0) < 0)
            continue;
        LayoutBand band;
        band.id = *id;
        band.width = decimalValue(element.attribute(L"cx"));
        // A negative width counts as missing, while the style of the same element is still used.
        if (band.width && *band.width < 0)
            band.width.reset();
        band.style = decimalValue(element.attribute(L"fStyle"));
        bands.push_back(band);
    }
    return bands;
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

int TAVLIN_API SaveRebarLayout(INT_PTR reference, const wchar_t* file)
try {
    Rebar* rebar = layoutRebar(reference, file);
    if (!rebar)
        return 0;
    XmlElement root(L"Layout");
    const int count = static_cast<int>(SendMessageW(rebar->window, RB_GETBANDCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        const REBARBANDINFOW info = readRebarBand(rebar->window, index, RBBIM_STYLE | RBBIM_SIZE | RBBIM_ID);
        // readRebarBand clears the mask when it fails. The save then stops before any file is
        // written, rather than leaving out a band.
        if (!info.fMask)
            return 0;
        XmlElement& band = root.addChild(L"Band");
        // The unsigned fields are written as signed numbers because decimalValue reads no more
        // than 2147483647: an id of 0xFFFFFFFF becomes -1 and is read back as such.
        band.setAttribute(L"ID", std::to_wstring(static_cast<int>(info.wID)));
        band.setAttribute(L"cx", std::to_wstring(static_cast<int>(info.cx)));
        band.setAttribute(L"fStyle", std::to_wstring(static_cast<int>(info.fStyle)));
    }
    const std::string bytes = formatXmlDocument(root);
    const std::wstring target = file;
    SavedOutputs outputs;
    const std::wstring temporary = outputs.newTemporary(folderPartOf(target));
    if (temporary.empty() || !writeWholeFile(temporary, bytes.data(), bytes.size()))
        return 0;
    // The target is named only after all bytes are in the temporary file, so a failed write
    // returns before this point.
    outputs.placeAt(temporary, target);
    return outputs.commit() ? 1 : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API LoadRebarLayout(INT_PTR reference, const wchar_t* file)
try {
    Rebar* rebar = layoutRebar(reference, file);
    if (!rebar)
        return 0;
    std::vector<uint8_t> bytes;
    XmlElement root;
    if (!readWholeFile(file, bytes, xmlMaxDocumentBytes) || !parseXmlDocument(bytes.data(), bytes.size(), root))
        return 0;
    std::wstring rootName = root.name;
    // The root's name is compared in lower case, so "LAYOUT" is accepted as well.
    for (wchar_t& character : rootName)
        character = static_cast<wchar_t>(std::towlower(character));
    if (rootName != L"layout")
        return 0;

    const HWND window = rebar->window;
    // Counts the bands placed so far. A band that is skipped takes no position, and bands the file
    // does not name end up behind the placed ones.
    int position = 0;
    for (const LayoutBand& band : readLayout(root, window)) {
        // Looked up again for each band because every move shifts others. With bands 1, 2, 3 and a
        // file listing 3 then 1, band 3 goes to 0 and band 1 is then found at 1.
        const int index = static_cast<int>(SendMessageW(window, RB_IDTOINDEX, static_cast<WPARAM>(band.id), 0));
        if (index < 0)
            continue;
        SendMessageW(window, RB_MOVEBAND, static_cast<WPARAM>(index), position);
        // The band now sits at its new position. What is read here stays in force for a value the
        // file does not give.
        REBARBANDINFOW info = readRebarBand(window, position, RBBIM_STYLE | RBBIM_SIZE | RBBIM_LPARAM);
        if (band.style)
            info.fStyle = static_cast<UINT>(*band.style);
        if (band.width)
            info.cx = static_cast<UINT>(*band.width);
        writeRebarBand(window, position, info, RBBIM_STYLE | RBBIM_SIZE);
        // The gadget's own visibility mark has to follow the hidden bit, since the row heights are
        // summed from that mark.
        if (RebarGadget* gadget = gadgetOfBand(info.lParam); gadget && band.style)
            gadget->shown = (info.fStyle & RBBS_HIDDEN) ? 0 : 255;
        ++position;
    }
    // Row counts are compared after all bands are placed, as new widths can make a toolbar wrap.
    syncToolBarBandRows(window);
    notifyRebarHeight(*rebar, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)
