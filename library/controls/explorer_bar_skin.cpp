// An explorer bar's skin: the metrics of its column, the bar page's look and
// the look all group pages share; the header and item buttons are dressed
// from their own components of the same skin.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

namespace tavlin {

namespace {

// The values are listed in the field order of ExplorerBarEdges: left, top, right, bottom.
ExplorerBarEdges readEdges(const StateReader& reader, const wchar_t* property)
{
    return {reader.number(property, L"left"), reader.number(property, L"top"), reader.number(property, L"right"),
            reader.number(property, L"bottom")};
}

// Only 0 selects the fallback. A negative height passes through, and the group height calculation
// clamps its result instead.
int32_t readHeight(const StateReader& reader, const wchar_t* property, int32_t fallback)
{
    const int32_t value = skinNumber(reader.text(property));
    return value == 0 ? fallback : value;
}

INT_PTR reference(HWND window) { return reinterpret_cast<INT_PTR>(window); }

}  // namespace

// Mode 0 dresses everything and repaints, 1 dresses without the repaint, and 2 renews only the
// page looks. An unknown skin returns 0 before anything has changed.
int applyExplorerBarSkin(ExplorerBarRecord* bar, int32_t skin, const std::wstring& requested, int mode)
{
    if (!bar || !IsSkin(skin))
        return 0;
    // The requested component serves the metrics and pages only; headers and items use fixed
    // component names.
    const std::wstring component = requested.empty() ? std::wstring(L"explorerbar") : requested;
    const StateReader reader{skin, component, L"normal"};
    const ExplorerBarEdges margin = readEdges(reader, L"margin");
    const ExplorerBarEdges groupPadding = readEdges(reader, L"group padding");
    const ExplorerBarEdges groupMargin = readEdges(reader, L"group margin");
    const ExplorerBarEdges itemPadding = readEdges(reader, L"item padding");
    const int32_t headerHeight = readHeight(reader, L"header height", 25);
    const int32_t itemHeight = readHeight(reader, L"item height", 22);

    RECT barSlice{};
    applyPageLook(bar->barWindow, readPageLook(reader, L"", barSlice));
    {
        // The skin is read before the lock is taken, so it is held just for the copy. The
        // animation thread computes heights under it and sees either all old metrics or all new
        // ones.
        LockGuard guard(bar->frameLock);
        bar->margin = margin;
        bar->groupPadding = groupPadding;
        bar->groupMargin = groupMargin;
        bar->itemPadding = itemPadding;
        bar->headerHeight = headerHeight;
        bar->itemHeight = itemHeight;
    }

    // The groups' look does not take a slice from the bar's.
    RECT groupSlice{};
    const PageLook groupLook = readPageLook(reader, L"group ", groupSlice);
    for (const auto& group : bar->groups) {
        applyPageLook(group->groupPanel, groupLook);
        if (mode == 2)
            continue;
        // A button may have been freed on its own while its record remains.
        if (IsWindow(group->headerWindow))
            SetButtonExSkin(reference(group->headerWindow), skin, L"explorerbar group header", 1);
        for (const ExplorerBarItemRecord& item : group->items)
            if (IsWindow(item.buttonWindow))
                SetButtonExSkin(reference(item.buttonWindow), skin, L"explorerbar group item", 1);
    }
    // Groups and items added later are dressed from this number. No group height is recomputed
    // here; new metrics count when an item is added or the group is toggled.
    bar->skin = skin;
    if (mode == 0)
        refreshPanelWindow(bar->barWindow, nullptr, 0);
    return 1;
}

}  // namespace tavlin
