/*
 * Turns GDI bitmaps into pixel arrays that tests can compare, and supplies the table of state
 * images that they walk through. A skin image is fetched as property data, reinterpreted as a
 * bitmap handle and copied out with GetDIBits, so the handle stays with the skin. The table and
 * the pixels share no state; a test joins them by passing an entry's component, state and property
 * to the reader.
 */
#include "default_skin_support.h"

#include "tavlin.h"

namespace tavlin::test {

BitmapPixels readBitmap(HBITMAP bitmap)
{
    BitmapPixels result;
    BITMAP header{};
    // A null or unreadable handle gives 0 x 0 with no pixels, so callers check the size before
    // using at().
    if (!bitmap || !GetObjectW(bitmap, sizeof header, &header))
        return result;
    result.width = header.bmWidth;
    result.height = header.bmHeight;
    result.pixels.resize(static_cast<size_t>(result.width) * static_cast<size_t>(result.height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = result.width;
    // A negative height asks for rows top down; at 32 bits a row needs no padding.
    info.bmiHeader.biHeight = -result.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(nullptr);
    // GetDIBits returns the number of rows copied, and a partial copy is dropped whole.
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(result.height), result.pixels.data(), &info, DIB_RGB_COLORS) !=
        result.height)
        result = {};
    ReleaseDC(nullptr, dc);
    return result;
}

BitmapPixels readSkinImage(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property)
{
    return readBitmap(reinterpret_cast<HBITMAP>(GetSkinPropertyData(skin, component, state, property)));
}

const std::vector<RenderedImage>& renderedImages()
{
    // Built on the first call. Entries of one label stand together, which the screen test needs
    // for its rows.
    static const std::vector<RenderedImage> images = [] {
        std::vector<RenderedImage> list;
        for (const wchar_t* state : {L"normal", L"hot", L"pressed", L"disabled", L"selected", L"selected hot",
                                     L"selected pressed"})
            list.push_back({L"sysradiobuttonskin", L"radiobuttonex", state, L"image", L"radio"});
        for (const wchar_t* state : {L"normal", L"hot", L"pressed", L"disabled", L"selected", L"selected hot",
                                     L"selected pressed", L"inbetween", L"inbetween hot", L"inbetween pressed"})
            list.push_back({L"syscheckbuttonskin", L"checkbuttonex", state, L"image", L"check"});
        for (const wchar_t* state : {L"normal", L"hot", L"pressed", L"disabled", L"selected", L"selected hot",
                                     L"selected pressed"})
            list.push_back({L"sysxbarskin", L"explorerbar group header", state, L"background image", L"glyph"});
        list.push_back({L"syssplitter2skin", L"splitterex", L"normal", L"gripper border image", L"splitter"});
        for (const wchar_t* component : {L"splitterex:blue", L"splitterex:silver", L"splitterex:black"}) {
            list.push_back({L"office2007splitterskin", component, L"normal", L"gripper border image", L"splitter"});
            list.push_back({L"office2007splitterskin", component, L"normal vertical", L"gripper background image",
                            L"splitter"});
            list.push_back({L"office2007splitterskin", component, L"normal", L"gripper background image",
                            L"splitter"});
        }
        return list;
    }();
    return images;
}

uint32_t opaqueSystemColour(int index)
{
    const COLORREF colour = GetSysColor(index);
    // COLORREF keeps red in the low byte, so the channels are reordered.
    return argb(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace tavlin::test
