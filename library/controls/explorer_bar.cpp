// Explorer bars: a scrolling column of groups, each a toggle-button header
// over a group panel of push-button items. This file holds the records, the
// creation of bars, groups and items, and the exported queries.
//
// Sections:
//   1. Records
//   2. Creation
//   3. Exports
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

#include <new>

namespace tavlin {

// ---- 1. Records ---------------------------------------------------------------------------

namespace {

// A bar's panel window and a group's panel keep their records under this same property, hence the
// untyped pointer. Callers must check the record's kind before using it.
void* explorerBarProperty(HWND window)
{
    return recordProperty(window, PropertyAtom::ExplorerBar);
}

}  // namespace

// The kind is read through the cast pointer before it is known to be right, so both record types
// must keep it at the same offset. A group panel's handle gives null here.
ExplorerBarRecord* explorerBarOfWindow(HWND window)
{
    auto* bar = static_cast<ExplorerBarRecord*>(explorerBarProperty(window));
    return bar && bar->kind == ExplorerBarRecordKind::Bar ? bar : nullptr;
}

ExplorerBarGroupRecord* explorerBarGroupOfWindow(HWND window)
{
    auto* group = static_cast<ExplorerBarGroupRecord*>(explorerBarProperty(window));
    return group && group->kind == ExplorerBarRecordKind::Group ? group : nullptr;
}

// The window holds one reference until WM_NCDESTROY and each running group animation holds
// another. fetch_sub returns the count before the subtraction, so 1 marks the last holder. With a
// window and one animation, the first release sees 2 and keeps the record, the second sees 1 and
// deletes it.
void releaseExplorerBar(ExplorerBarRecord* bar)
{
    if (bar && bar->references.fetch_sub(1) == 1)
        delete bar;
}

// Creation asks for the header minimum and toggling does not, so an empty group can be given a
// different height by each. The caller holds frameLock where the animation thread may be at work.
int32_t explorerBarGroupHeight(const ExplorerBarRecord* bar, int32_t itemCount, bool headerMinimum)
{
    const int64_t row = int64_t{bar->itemHeight} + bar->itemPadding.top + bar->itemPadding.bottom;
    // The last item has no padding below it, as in the group panel's layout. With margins 5 and 5,
    // item height 22, padding 2 and 2 and three items, a row is 26 and the height is 10 + 78 - 2 =
    // 86.
    int64_t height = int64_t{bar->groupMargin.top} + bar->groupMargin.bottom + itemCount * row - bar->itemPadding.bottom;
    if (headerMinimum && height < bar->headerHeight)
        height = bar->headerHeight;
    // An empty group without margins would come out negative by the padding taken off: 0 + 0 - 2
    // becomes 0.
    if (height < 0)
        height = 0;
    return height > INT32_MAX ? INT32_MAX : static_cast<int32_t>(height);
}

// ---- 2. Creation --------------------------------------------------------------------------

namespace {

INT_PTR reference(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// Takes what CreateExplorerBar returned, either the number or the window handle. A window that is
// gone or holds no bar gives null, which the exports turn into their zero result.
ExplorerBarRecord* barOf(INT_PTR bar)
{
    const HWND window = resolveControlWindow(bar);
    return IsWindow(window) ? explorerBarOfWindow(window) : nullptr;
}

// A group position: -1 the last group where allowed; null for none.
ExplorerBarGroupRecord* groupAt(ExplorerBarRecord* bar, int position, bool lastAllowed)
{
    auto& groups = bar->groups;
    if (position == -1 && lastAllowed)
        return groups.empty() ? nullptr : groups.back().get();
    // With lastAllowed false, -1 ends here too. The negative test has to precede the cast, which
    // would make a huge index of it.
    if (position < 0 || static_cast<size_t>(position) >= groups.size())
        return nullptr;
    return groups[static_cast<size_t>(position)].get();
}

// A skin that no longer exists is treated like 0 and gets the system explorer bar skin, so
// creation does not fail over a bad skin number.
int32_t resolvedSkin(int skin)
{
    if (skin == UISTYLE_OFFICE2007)
        return defaultControlSkin(L"office2007xbarskin");
    if (skin != 0 && IsSkin(skin))
        return skin;
    return defaultControlSkin(L"sysxbarskin");
}

// Gives the group panel its height at its present top (x 0, width 0) and
// lays the bar out; the layout sets the real places.
void placeGroupAndLayOut(ExplorerBarRecord* bar, ExplorerBarGroupRecord* group, int32_t height)
{
    RECT place{};
    GetWindowRect(group->groupPanel, &place);
    MapWindowPoints(HWND_DESKTOP, bar->barPage, reinterpret_cast<POINT*>(&place), 2);
    // The height must be set before the layout runs, because the layout takes each panel's height
    // from its client area and replaces only the position and width.
    SetWindowPos(group->groupPanel, nullptr, 0, place.top, 0, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // Sent, not posted: the bar's callback has placed every header and panel by the time the
    // refresh below runs.
    SendMessageW(bar->barWindow, WM_SIZE, SIZE_RESTORED, 0);
    refreshPanelWindow(bar->barWindow, nullptr, 0);
}

ExplorerBarRecord* makeExplorerBar(HWND parent, int number, int x, int y, int width, int height, int skin)
{
    if (!IsWindow(parent))
        return nullptr;
    ControlIdEntry* entry = allocateControlId(number);
    if (!entry)
        return nullptr;
    const int32_t id = entry->id;
    const PanelAndPage made = makePanelWithPage(parent, {x, y, x + width, y + height}, explorerBarCallback);
    const HWND window = made.window, page = made.page;
    auto* bar = window ? new (std::nothrow) ExplorerBarRecord : nullptr;
    // Covers both a panel that could not be made and a failed allocation. The window does not
    // carry the record yet, so the callback cannot return the number on destruction and it is
    // released here by hand.
    if (!bar) {
        // The number goes back with the panel already made.
        if (window)
            DestroyWindow(window);
        releaseControlId(id);
        return nullptr;
    }
    SetPanelExPageScrolling(reference(window), 0, PAGESCROLLING_AUTO | PAGESCROLLING_NOHORIZONTAL, 1);
    bar->number = id;
    bar->barWindow = window;
    bar->barPage = page;
    bar->skin = resolvedSkin(skin);
    entry->window = window;
    // From here the window owns the record: the callback can find it, and WM_NCDESTROY removes the
    // property, frees the number and drops the reference.
    SetPropW(window, MAKEINTATOM(atomOf(PropertyAtom::ExplorerBar)), bar);
    // Applying fails when the skin does not exist; the system skin is then tried, so that the
    // metrics and page look get set.
    if (!applyExplorerBarSkin(bar, bar->skin, std::wstring(), 0))
        applyExplorerBarSkin(bar, defaultControlSkin(L"sysxbarskin"), std::wstring(), 0);
    return bar;
}

// Returns the header button's number, or 0 with everything made so far undone. The panel and
// header start without size and get their places from the layout at the end.
int addGroup(ExplorerBarRecord* bar, const wchar_t* text, const HANDLE (&images)[7], int closed)
{
    const PanelAndPage made = makePanelWithPage(bar->barPage, RECT{}, explorerBarGroupCallback);
    const HWND panel = made.window, page = made.page;
    if (!panel)
        return 0;
    const auto headerNumber = static_cast<int32_t>(ToggleButtonEx(bar->barPage, Tavlin_Any, 0, 0, 0, 0, text, images[0],
                                                                  images[1], images[2], images[3], images[4],
                                                                  images[5], images[6], -1));
    const HWND header = headerNumber ? ButtonExID(headerNumber) : nullptr;
    auto group = header ? std::unique_ptr<ExplorerBarGroupRecord>(new (std::nothrow) ExplorerBarGroupRecord) : nullptr;
    if (!group) {
        if (header)
            FreeButtonEx(headerNumber);
        DestroyWindow(panel);
        return 0;
    }
    group->bar = bar;
    group->headerWindow = header;
    group->headerNumber = headerNumber;
    group->groupPanel = panel;
    group->groupPage = page;
    group->text = textOf(text);
    int32_t height;
    {
        LockGuard guard(bar->frameLock);
        height = explorerBarGroupHeight(bar, 0, true);
        // Only the low byte counts: 1 and 257 add a closed group, 256 an open one.
        if (closed & 0xFF) {
            group->state = 1;
            // A closed group's panel gets height 0 while the height it would have open is kept.
            // With no items and a header height of 25, openHeight is 25 when the margins add up to
            // less.
            group->openHeight = height;
            height = 0;
        }
    }
    // The header is a toggle button whose state 1 stands for a closed group, so it must match the
    // record from the start.
    if (group->state == 1)
        SetButtonExState(reference(header), 1);
    // Taken before the move empties the pointer. The record itself stays put when the vector
    // grows, which the window property and the animation rely on.
    ExplorerBarGroupRecord* added = group.get();
    bar->groups.push_back(std::move(group));
    SetPropW(panel, MAKEINTATOM(atomOf(PropertyAtom::ExplorerBar)), added);
    // Must follow the push_back, since it dresses the panels it finds in the bar's group list.
    applyExplorerBarSkin(bar, bar->skin, std::wstring(), 0);
    SetButtonExSkin(reference(header), bar->skin, L"explorerbar group header", 0);
    placeGroupAndLayOut(bar, added, height);
    return headerNumber;
}

bool itemNumberTaken(const ExplorerBarGroupRecord* group, int32_t number)
{
    for (const ExplorerBarItemRecord& item : group->items)
        if (item.itemNumber == number)
            return true;
    return false;
}

// Position -1 adds to the last group. The button is a child of the group page with a number of its
// own; the bar's callback turns a click on it into a command with the item number.
INT_PTR addItem(ExplorerBarRecord* bar, int position, int number, const wchar_t* text, const HANDLE (&images)[4])
{
    ExplorerBarGroupRecord* group = groupAt(bar, position, true);
    if (!group)
        return 0;
    int32_t itemNumber = number;
    if (number == -1) {
        // Allocated numbers can collide with ones the caller chose, so this repeats until the
        // group has no such item.
        do
            itemNumber = static_cast<int32_t>(allocateCommandId());
        while (itemNumberTaken(group, itemNumber));
    } else if (itemNumberTaken(group, number)) {
        // Numbers must be unique only within a group. The same number in two groups is accepted,
        // and both items then post the same command.
        return 0;
    }
    const auto buttonNumber = static_cast<int32_t>(
        ::ButtonEx(group->groupPage, Tavlin_Any, 0, 0, 0, 0, text, images[0], images[1], images[2], images[3], -1));
    const HWND button = buttonNumber ? ButtonExID(buttonNumber) : nullptr;
    if (!button)
        return 0;
    group->items.push_back({itemNumber, buttonNumber, button});
    int32_t height;
    {
        LockGuard guard(bar->frameLock);
        // The animation thread works out heights from this count under the lock, so it need not
        // read the item list, which changes without it.
        group->itemCount = static_cast<int32_t>(group->items.size());
        height = explorerBarGroupHeight(bar, group->itemCount, true);
        // An item added to a closed group raises only the stored open height; the panel stays at
        // 0.
        if (group->state == 1) {
            group->openHeight = height;
            height = 0;
        }
    }
    SetButtonExSkin(reference(button), bar->skin, L"explorerbar group item", 0);
    placeGroupAndLayOut(bar, group, height);
    // An allocated item number is returned because the caller cannot know it otherwise; a caller
    // with its own number gets the button's window handle.
    return number == -1 ? static_cast<INT_PTR>(itemNumber) : reference(button);
}

// Returns 1 whenever the group exists, even if the state is already set or is neither 0 nor 1.
// Position -1 is not accepted here.
int setGroupState(ExplorerBarRecord* bar, int position, int state)
{
    ExplorerBarGroupRecord* group = groupAt(bar, position, false);
    if (!group)
        return 0;
    // A differing open or closed state acts as a click on the header.
    if ((state == 0 || state == 1) && state != group->state) {
        // No real click changes the button here, so its look is set by hand; the toggle below then
        // flips the record's state and moves the panel.
        SetButtonExState(reference(group->headerWindow), state);
        toggleExplorerBarGroup(bar, group);
    }
    return 1;
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

// ---- 3. Exports ----------------------------------------------------------------------------

extern "C" {

INT_PTR TAVLIN_API CreateExplorerBar(HWND parent, int number, int x, int y, int width, int height, int skin)
try {
    ensureLibraryInitialized();
    const ExplorerBarRecord* bar = makeExplorerBar(parent, number, x, y, width, height, skin);
    if (!bar)
        return 0;
    return number == Tavlin_Any ? static_cast<INT_PTR>(bar->number) : reference(bar->barWindow);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API AddExplorerBarImageGroup(INT_PTR bar, const wchar_t* text, HANDLE normal, HANDLE hot, HANDLE pressed,
                                        HANDLE selected, HANDLE selectedHot, HANDLE selectedPressed, HANDLE disabled,
                                        int closed)
try {
    ExplorerBarRecord* record = barOf(bar);
    const HANDLE images[7] = {normal, hot, pressed, selected, selectedHot, selectedPressed, disabled};
    return record ? addGroup(record, text, images, closed) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API AddExplorerBarGroup(INT_PTR bar, const wchar_t* text, int closed)
try {
    ExplorerBarRecord* record = barOf(bar);
    // Null images throughout give a header with text alone.
    const HANDLE images[7] = {};
    return record ? addGroup(record, text, images, closed) : 0;
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API ExplorerBarImageItem(INT_PTR bar, int group, int item, const wchar_t* text, HANDLE normal,
                                        HANDLE hot, HANDLE pressed, HANDLE disabled)
try {
    ExplorerBarRecord* record = barOf(bar);
    const HANDLE images[4] = {normal, hot, pressed, disabled};
    return record ? addItem(record, group, item, text, images) : 0;
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API ExplorerBarItem(INT_PTR bar, int group, int item, const wchar_t* text)
try {
    ExplorerBarRecord* record = barOf(bar);
    const HANDLE images[4] = {};
    return record ? addItem(record, group, item, text, images) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetExplorerBarGroupState(INT_PTR bar, int group)
try {
    ExplorerBarRecord* record = barOf(bar);
    const ExplorerBarGroupRecord* found = record ? groupAt(record, group, false) : nullptr;
    // 0 means an open group and also a missing bar or group, so callers cannot tell these apart.
    return found ? found->state : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetExplorerBarGroupState(INT_PTR bar, int group, int state)
try {
    ExplorerBarRecord* record = barOf(bar);
    return record ? setGroupState(record, group, state) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetExplorerBarSkin(INT_PTR bar)
try {
    const ExplorerBarRecord* record = barOf(bar);
    return record ? record->skin : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetExplorerBarSkin(INT_PTR bar, int skin, const wchar_t* component, int mode)
try {
    ExplorerBarRecord* record = barOf(bar);
    // Unlike creation, this has no fallback: an unknown skin gives 0 and leaves the bar as it was.
    return record ? applyExplorerBarSkin(record, skin, textOf(component), mode & 0xFF) : 0;
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API ExplorerBarID(INT_PTR bar)
try {
    const ExplorerBarRecord* record = barOf(bar);
    return record ? record->barWindow : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API FreeExplorerBar(INT_PTR bar)
try {
    const ExplorerBarRecord* record = barOf(bar);
    if (!record)
        return 0;
    // Destruction runs the bar's callback, which stops the animations and releases the number and
    // the record, so the record must not be touched afterwards.
    DestroyWindow(record->barWindow);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
