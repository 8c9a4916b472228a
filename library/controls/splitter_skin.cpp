// A splitter's skin: the gripper size and gadget paddings of the current
// orientation, the page's look and the gripper's four looks.
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

namespace tavlin {

namespace {

// Indexed by SplitterGripperState, so the order here must follow the enumeration.
const wchar_t* const gripperStateNames[GRIPPER_STATE_COUNT] = {L"normal", L"hot", L"pressed", L"disabled"};

// The values fill the structure by position, so the reading order must match the order of its
// fields.
SplitterPadding readSplitterPadding(const StateReader& reader, const wchar_t* property)
{
    return {reader.number(property, L"left"), reader.number(property, L"top"), reader.number(property, L"right"),
            reader.number(property, L"bottom")};
}

}  // namespace

// Shows what applySplitterSkin stored for the state; the skin is not read again.
void showGripperState(SplitterExRecord* splitter, SplitterGripperState state)
{
    applyPageLook(splitter->gripperWindow, splitter->gripperLooks[state]);
}

int applySplitterSkin(SplitterExRecord* splitter, int32_t skin, const std::wstring& requested, bool redraw)
{
    if (!splitter || !IsSkin(skin))
        return 0;
    // A requested component wins, then the one kept from an earlier call, then the general name.
    // Skin updates rely on the middle case to keep a splitter's own component.
    const std::wstring component =
        !requested.empty() ? requested : !splitter->component.empty() ? splitter->component : std::wstring(L"splitterex");
    const bool vertical = splitter->flags & SPLITTER_VERTICAL;
    const std::wstring suffix = vertical ? L" vertical" : L"";

    const StateReader normal{skin, component, L"normal" + suffix};
    // Only the current orientation's size and paddings are written; those of the other orientation
    // keep their values.
    SIZE& gripper = vertical ? splitter->verticalGripper : splitter->horizontalGripper;
    gripper.cx = normal.number(L"gripper size", L"width");
    gripper.cy = normal.number(L"gripper size", L"height");
    (vertical ? splitter->verticalFirstPadding : splitter->horizontalFirstPadding) =
        readSplitterPadding(normal, L"first padding");
    (vertical ? splitter->verticalSecondPadding : splitter->horizontalSecondPadding) =
        readSplitterPadding(normal, L"second padding");

    // A look without a slice of its own takes the last one read in this call.
    RECT slice{};
    for (int state = 0; state < GRIPPER_STATE_COUNT; ++state) {
        const StateReader reader{skin, component, gripperStateNames[state] + suffix};
        // The page is read before the bar, and in the other states too, where only the bar is
        // kept: the slice is handed from read to read, so leaving one out could change a later
        // look.
        const PageLook page = readPageLook(reader, L"", slice);
        const PageLook bar = readPageLook(reader, L"gripper ", slice);
        if (state == GRIPPER_NORMAL) {
            applyPageLook(splitter->splitterWindow, page);
            applyPageLook(splitter->gripperWindow, bar);
        }
        splitter->gripperLooks[state] = bar;
    }
    splitter->component = component;
    splitter->skin = skin;
    RECT client{};
    GetClientRect(splitter->splitterWindow, &client);
    // The new gripper size and paddings take effect only through a layout, so one is made even
    // without a redraw.
    layoutSplitterFromPosition(splitter, client.right, client.bottom);
    if (redraw)
        refreshPanelWindow(splitter->splitterWindow, nullptr, 0);
    return 1;
}

}  // namespace tavlin
