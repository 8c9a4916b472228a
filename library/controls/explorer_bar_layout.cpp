// An explorer bar's behaviour: the bar's callback stacks headers and group
// panels, toggles groups and turns item clicks into commands; the group
// panel's callback stacks its items from the bottom; the group animation eases
// a panel's height and fades its page.
//
// The animation thread only computes: each step stores the frame's height and
// alpha in the group under the bar's lock. The render thread sends the bar
// page a frame message, and the GUI thread, which owns every window involved,
// moves the panels and lays the bar out.
//
// Sections:
//   1. Layouts
//   2. Toggling and the animation
//   3. The bar's callback
//   4. The group panel's callback
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "render/animation.h"
#include "skin/skin_internal.h"

#include <cmath>

namespace tavlin {

namespace {

// Sent by the render thread to the bar page: apply the pending frames.
constexpr UINT WM_EXPLORERBARFRAME = 0x8D40;

INT_PTR reference(HWND window) { return reinterpret_cast<INT_PTR>(window); }

int32_t roundedInt(double value) { return clampedInt(std::nearbyint(value)); }

// Skin metrics are any ints: sums of them are taken in 64 bits and saturated.
int32_t saturated(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

}  // namespace

// ---- 1. Layouts ---------------------------------------------------------------------------

namespace {

int32_t clientHeight(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom;
}

// Headers and group panels down the bar page, each group panel keeping its height.
void layoutExplorerBar(ExplorerBarRecord* bar)
{
    RECT client{};
    GetClientRect(bar->barWindow, &client);
    int32_t width = client.right;
    if (GetPanelExPageScrolling(reference(bar->barWindow), 0, PAGESCROLLING_VERTICAL)) {
        const auto scrollBar =
            reinterpret_cast<HWND>(GetPanelExPageScrolling(reference(bar->barWindow), 0, PAGESCROLLING_VERTICALBAR));
        RECT barClient{};
        if (scrollBar && GetClientRect(scrollBar, &barClient))
            width -= barClient.right;
    }
    ExplorerBarEdges margin, padding;
    int32_t headerHeight;
    {
        LockGuard guard(bar->frameLock);
        margin = bar->margin;
        padding = bar->groupPadding;
        headerHeight = bar->headerHeight;
    }
    const int32_t x = saturated(int64_t{margin.left} + padding.left);
    const int32_t columnWidth =
        saturated(int64_t{width} - margin.left - margin.right - padding.left - padding.right);
    int64_t y = margin.top;
    std::vector<WindowPlacement> placements;
    placements.reserve(bar->groups.size() * 2);
    for (const auto& group : bar->groups) {
        y += padding.top;
        placements.push_back({group->headerWindow, x, saturated(y), columnWidth, headerHeight});
        y += headerHeight;
        const int32_t height = clientHeight(group->groupPanel);
        placements.push_back({group->groupPanel, x, saturated(y), columnWidth, height});
        y += int64_t{height} + padding.bottom;
    }
    placeWindowBatch(placements);
}

// Items from the bottom of the group panel upward.
void layoutExplorerBarGroup(ExplorerBarGroupRecord* group)
{
    if (group->items.empty())
        return;
    const ExplorerBarRecord* bar = group->bar;
    RECT client{};
    GetClientRect(group->groupPanel, &client);
    const ExplorerBarEdges& margin = bar->groupMargin;
    const ExplorerBarEdges& padding = bar->itemPadding;
    const int32_t x = saturated(int64_t{margin.left} + padding.left);
    const int32_t width =
        saturated(int64_t{client.right} - margin.left - margin.right - padding.left - padding.right);
    int64_t y = int64_t{client.bottom} - margin.bottom;
    std::vector<WindowPlacement> placements;
    placements.reserve(group->items.size());
    for (size_t index = group->items.size(); index-- > 0;) {
        if (index + 1 != group->items.size())
            y -= padding.bottom;
        y -= bar->itemHeight;
        placements.push_back({group->items[index].buttonWindow, x, saturated(y), width, bar->itemHeight});
    }
    placeWindowBatch(placements);
}

}  // namespace

// ---- 2. Toggling and the animation -------------------------------------------------------

namespace {

// The end of a toggle without the animation thread: the target height and alpha at once.
void finishToggleAtOnce(ExplorerBarRecord* bar, ExplorerBarGroupRecord* group)
{
    int32_t height;
    int32_t alpha;
    {
        LockGuard guard(bar->frameLock);
        const bool opening = group->state == 0;
        height = opening ? explorerBarGroupHeight(bar, group->itemCount, false) : 0;
        alpha = opening ? 255 : 0;
    }
    RECT place{};
    GetWindowRect(group->groupPanel, &place);
    MapWindowPoints(HWND_DESKTOP, bar->barPage, reinterpret_cast<POINT*>(&place), 2);
    placeWindowBatch({{group->groupPanel, place.left, place.top, place.right - place.left, height}});
    SetPanelExPageAlpha(reference(group->groupPanel), 0, alpha, 1);
    SendMessageW(bar->barWindow, WM_SIZE, SIZE_RESTORED, 0);
    refreshPanelWindow(bar->barWindow, nullptr, 0);
}

// The animation thread let go of a group: its reference to the bar goes.
void endGroupAnimation(ExplorerBarGroupRecord* group)
{
    ExplorerBarRecord* bar = group->bar;
    bool release = false;
    {
        LockGuard guard(bar->frameLock);
        release = group->animating != 0;
        group->animating = 0;
    }
    if (release)
        releaseExplorerBar(bar);
}

void startGroupAnimation(ExplorerBarGroupRecord* group)
{
    ExplorerBarRecord* bar = group->bar;
    RECT start{};
    GetClientRect(group->groupPanel, &start);
    MapWindowPoints(group->groupPanel, bar->barPage, reinterpret_cast<POINT*>(&start), 2);
    LockGuard guard(bar->frameLock);
    if (group->animating) {
        // A restart: the newest height is the running animation's own, which
        // the GUI thread may not have shown yet.
        const int32_t present = roundedInt(group->current - group->animationStart.top);
        start.bottom = start.top + (present < 0 ? 0 : present);
    } else {
        group->animating = 1;
        bar->references.fetch_add(1);
    }
    group->animationOpenHeight = explorerBarGroupHeight(bar, group->itemCount, false);
    group->opening = group->state == 0 ? 1 : 0;
    group->animationStart = start;
    group->current = start.bottom;
    group->target = group->opening ? static_cast<double>(start.top) + group->animationOpenHeight : start.top;
    group->speed = 2.0;
}

// One eased step; true when the group has reached its target.
bool stepGroupAnimation(ExplorerBarGroupRecord* group)
{
    const double openHeight = group->animationOpenHeight;
    bool finished;
    if (openHeight <= 0.0) {
        // Nothing to move through: the end at once.
        group->current = group->target;
        group->alpha = group->opening ? 255.0 : 0.0;
        finished = true;
    } else if (group->opening) {
        group->current += group->speed;
        group->alpha = 255.0 - std::fabs(group->current - group->target) * 255.0 / openHeight;
        finished = group->current >= group->target;
        if (finished) {
            group->current = group->target;
            group->alpha = 255.0;
        }
    } else {
        group->current -= group->speed;
        group->alpha = std::fabs(group->current - group->target) * 255.0 / openHeight;
        finished = group->current <= group->target;
        if (finished) {
            group->current = group->target;
            group->alpha = 0.0;
        }
    }
    const double speed = std::fabs(group->current - group->target) / 8.0;
    group->speed = speed < 1.0 ? 1.0 : speed;

    int32_t height = roundedInt(group->current - group->animationStart.top);
    int32_t alpha = roundedInt(group->alpha);
    height = height < 0 ? 0 : height;
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    LockGuard guard(group->bar->frameLock);
    group->frameLeft = group->animationStart.left;
    group->frameTop = group->animationStart.top;
    group->frameHeight = height;
    group->frameAlpha = alpha;
    group->framePending = 1;
    return finished;
}

// The frame message: every group of the bar with a pending frame is moved in
// one batch, its page faded, and the bar laid out and refreshed.
LRESULT onFrame(ExplorerBarRecord* bar)
{
    struct Frame {
        HWND panel;
        int32_t left, top, height, alpha;
    };
    std::vector<Frame> frames;
    {
        LockGuard guard(bar->frameLock);
        if (bar->closing)
            return 0;
        for (const auto& group : bar->groups)
            if (group->framePending) {
                group->framePending = 0;
                frames.push_back({group->groupPanel, group->frameLeft, group->frameTop, group->frameHeight,
                                  group->frameAlpha});
            }
    }
    if (frames.empty())
        return 0;
    std::vector<WindowPlacement> placements;
    placements.reserve(frames.size());
    for (const Frame& frame : frames) {
        RECT client{};
        GetClientRect(frame.panel, &client);
        placements.push_back({frame.panel, frame.left, frame.top, client.right, frame.height});
        SetPanelExPageAlpha(reference(frame.panel), 0, frame.alpha, 1);
    }
    placeWindowBatch(placements);
    SendMessageW(bar->barWindow, WM_SIZE, SIZE_RESTORED, 0);
    refreshPanelWindow(bar->barWindow, nullptr, 0);
    return 0;
}

}  // namespace

void toggleExplorerBarGroup(ExplorerBarRecord* bar, ExplorerBarGroupRecord* group)
{
    {
        LockGuard guard(bar->frameLock);
        group->state = group->state == 0 ? 1 : 0;
    }
    const int32_t id = startWindowAnimation(group->groupPanel, group->animation, 60, 0, explorerBarGroupAnimation,
                                            reinterpret_cast<intptr_t>(group), reinterpret_cast<intptr_t>(bar->barPage));
    if (id == -1) {
        finishToggleAtOnce(bar, group);
        return;
    }
    group->animation = id;
}

int32_t CALLBACK explorerBarGroupAnimation(int32_t, int32_t command, intptr_t groupValue, intptr_t barPage)
try {
    // The render command touches no record: the group may be gone by then.
    if (command == ANIM_RENDER) {
        SendMessageW(reinterpret_cast<HWND>(barPage), WM_EXPLORERBARFRAME, 0, 0);
        return 0;
    }
    auto* group = reinterpret_cast<ExplorerBarGroupRecord*>(groupValue);
    switch (command) {
    case ANIM_START:
        startGroupAnimation(group);
        return 0;
    case ANIM_STEP:
        return stepGroupAnimation(group) ? 1 : 0;
    case ANIM_STOPPED:
        endGroupAnimation(group);
        return 0;
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

// ---- 3. The bar's callback ----------------------------------------------------------------

namespace {

// Whether a button number still names that window (a freed button's number may be reused).
bool isButton(int32_t number, HWND window, int32_t command)
{
    return number == command && window && ButtonExID(number) == window;
}

LRESULT onBarCommand(ExplorerBarRecord* bar, WPARAM wParam)
{
    if (HIWORD(wParam) != 0)
        return 0;
    const auto command = static_cast<int32_t>(LOWORD(wParam));
    for (const auto& group : bar->groups)
        if (isButton(group->headerNumber, group->headerWindow, command)) {
            toggleExplorerBarGroup(bar, group.get());
            return 1;
        }
    for (const auto& group : bar->groups)
        for (const ExplorerBarItemRecord& item : group->items)
            if (isButton(item.buttonNumber, item.buttonWindow, command)) {
                PostMessageW(GetParent(bar->barWindow), WM_COMMAND, static_cast<WPARAM>(item.itemNumber), 0);
                return 1;
            }
    return 0;
}

LRESULT onBarSkinUpdate(ExplorerBarRecord* bar, WPARAM wParam, LPARAM lParam)
{
    const auto skin = static_cast<int32_t>(lParam);
    if (GetSkinAutoUpdate(bar->skin) != 1)
        return 0;
    if (skin == 0)
        applyExplorerBarSkin(bar, bar->skin, std::wstring(), 2);
    else if (wParam == 0 && skin == bar->skin)
        applyExplorerBarSkin(bar, bar->skin, std::wstring(), 1);
    else if (wParam == 1)
        applyExplorerBarSkin(bar, skin, std::wstring(), 1);
    return 0;
}

// The children still live: frames are ignored from now on, and every group
// animation is stopped (the wait answers a frame message in flight).
LRESULT onBarDestroy(ExplorerBarRecord* bar)
{
    {
        LockGuard guard(bar->frameLock);
        bar->closing = 1;
    }
    for (const auto& group : bar->groups) {
        if (group->animation == -1)
            continue;
        // A stop that did not wait leaves the reference to ANIM_STOPPED;
        // otherwise the animation thread is done with the group.
        if (stopAnimation(group->animation) != STOP_QUEUED)
            endGroupAnimation(group.get());
    }
    return 0;
}

LRESULT onBarDestroyed(ExplorerBarRecord* bar, HWND window)
{
    RemovePropW(window, MAKEINTATOM(atomOf(PropertyAtom::ExplorerBar)));
    releaseControlId(bar->number);
    releaseExplorerBar(bar);
    return 0;
}

}  // namespace

LRESULT CALLBACK explorerBarCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
try {
    ExplorerBarRecord* bar = explorerBarOfWindow(window);
    if (!bar)
        bar = explorerBarOfWindow(GetParent(window));
    if (!bar)
        return 0;
    switch (message) {
    case WM_DESTROY:
        return window == bar->barWindow ? onBarDestroy(bar) : 0;
    case WM_NCDESTROY:
        return window == bar->barWindow ? onBarDestroyed(bar, window) : 0;
    case WM_COMMAND:
        return onBarCommand(bar, wParam);
    case WM_SIZE:
        layoutExplorerBar(bar);
        return 0;
    case WM_SKINUPDATE:
        // The page passes it with the panel window, then with its own: act once.
        return window == bar->barWindow ? onBarSkinUpdate(bar, wParam, lParam) : 0;
    case WM_EXPLORERBARFRAME:
        return onFrame(bar);
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

// ---- 4. The group panel's callback -------------------------------------------------------

LRESULT CALLBACK explorerBarGroupCallback(HWND window, UINT message, WPARAM, LPARAM)
try {
    ExplorerBarGroupRecord* group = explorerBarGroupOfWindow(window);
    if (!group)
        group = explorerBarGroupOfWindow(GetParent(window));
    if (!group || window != group->groupPanel)
        return 0;
    switch (message) {
    case WM_NCDESTROY:
        RemovePropW(window, MAKEINTATOM(atomOf(PropertyAtom::ExplorerBar)));
        return 0;
    case WM_SIZE:
        layoutExplorerBarGroup(group);
        return 0;
    default:
        return 0;
    }
} TAVLIN_EXPORT_GUARD(0)

}  // namespace tavlin
