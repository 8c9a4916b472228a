// A page's look in one state, read from skin properties and put on a page:
// the splitters' pages and gripper, and the explorer bars', read it alike;
// a button's state looks hold one and are put on its page the same way.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"

namespace tavlin {

PageLook readPageLook(const StateReader& reader, const std::wstring& prefix, RECT& slice)
{
    const auto name = [&prefix](const wchar_t* property) { return prefix + property; };
    PageLook look;
    const HANDLE backgroundImage = reinterpret_cast<HANDLE>(reader.data(name(L"background image").c_str()));
    look.backgroundImage = backgroundImage ? backgroundImage : defaultImage;
    look.backgroundPosition = readLayerPosition(reader, name(L"background position").c_str());
    look.background = readLayerValue(reader, name(L"background").c_str(), 0);

    const HANDLE overlayImage = reinterpret_cast<HANDLE>(reader.data(name(L"overlay image").c_str()));
    look.overlayImage = overlayImage ? overlayImage : defaultImage;
    look.overlayPosition = readLayerPosition(reader, name(L"overlay position").c_str());
    look.overlay = readLayerValue(reader, name(L"overlay").c_str(), -1);

    // A look without a complete slice of its own keeps the last one read.
    const std::wstring border = name(L"border image");
    look.borderImage = reinterpret_cast<HBITMAP>(reader.data(border.c_str()));
    if (look.borderImage)
        readSlice(reader, border.c_str(), slice);
    const std::wstring maskName = name(L"border mask");
    const INT_PTR mask = reader.data(maskName.c_str());
    look.borderMask = mask ? mask : skinNumber(reader.text(maskName.c_str()));
    if (look.borderMask)
        readSlice(reader, maskName.c_str(), slice);
    look.borderSlice = slice;
    return look;
}

void applyPageLook(HWND panelWindow, const PageLook& look, const int* stretch)
{
    const INT_PTR panel = reinterpret_cast<INT_PTR>(panelWindow);
    const BackgroundPosition& back = look.backgroundPosition;
    const BackgroundPosition& over = look.overlayPosition;
    SetPanelExPageBackground(panel, 0, look.background, look.backgroundImage, back.x, back.y, look.backgroundWidth,
                             look.backgroundHeight, static_cast<int>(back.flags), 1);
    SetPanelExPageBackground(panel, 0, look.overlay, look.overlayImage, over.x, over.y, look.overlayWidth,
                             look.overlayHeight, static_cast<int>(over.flags | PAGE_SECOND_LAYER), 1);
    const RECT& slice = look.borderSlice;
    const bool sliced = slice.left && slice.top && slice.right && slice.bottom;
    SetPanelExPageBorder(panel, 0, look.borderImage, look.borderMask, sliced ? &slice : nullptr, stretch, 1);
}

}  // namespace tavlin
