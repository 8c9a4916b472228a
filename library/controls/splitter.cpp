// Splitters: two existing windows sharing a rectangle, with a gripper between
// them whose place is kept as a percentage of the splitter's extent. The
// splitter is a panel whose page holds the gripper panel and both gadgets.
//
// Sections:
//   1. Records and geometry
//   2. Layout
//   3. Creation
//   4. Attributes
//   5. Exports
#include "controls_internal.h"

#include "core/core_internal.h"
#include "panel/panel_internal.h"
#include "skin/skin_internal.h"

#include <cmath>
#include <new>

namespace tavlin {

namespace {

// Lays out two gadgets on either side of a gripper and keeps the gripper's place as a percentage.
// splitterEdgeOfPosition turns that percentage into a pixel edge, layoutSplitterEx limits the edge
// and moves the three windows, and takeSplitterPosition measures the result back into the record.
// makeSplitter builds the panels and attaches the record to the outer window, where the exports
// find it again. splitterLayout and splitterDragState are shared with a running drag, so
// layoutSplitterAt must not overwrite them for another splitter.
INT_PTR reference(HWND window) { return reinterpret_cast<INT_PTR>(window); }

// Gives null for a dead window, so that each export can answer with its failure value.
SplitterExRecord* splitterOf(INT_PTR splitter)
{
    const HWND window = resolveControlWindow(splitter);
    return IsWindow(window) ? splitterOfWindow(window) : nullptr;
}

// Each direction has its own paddings and gripper size, so changing SPLITTER_VERTICAL switches to
// the other set and loses neither.
const SplitterPadding& firstPaddingOf(const SplitterExRecord* splitter)
{
    return splitter->flags & SPLITTER_VERTICAL ? splitter->verticalFirstPadding : splitter->horizontalFirstPadding;
}

const SplitterPadding& secondPaddingOf(const SplitterExRecord* splitter)
{
    return splitter->flags & SPLITTER_VERTICAL ? splitter->verticalSecondPadding : splitter->horizontalSecondPadding;
}

const SIZE& gripperSizeOf(const SplitterExRecord* splitter)
{
    return splitter->flags & SPLITTER_VERTICAL ? splitter->verticalGripper : splitter->horizontalGripper;
}

// The extent along the moving axis of the page's window rectangle.
int32_t pageExtent(const SplitterExRecord* splitter)
{
    RECT page{};
    // The rectangle starts at zero, so a failed call gives extent 0, which both position functions
    // handle.
    GetWindowRect(splitter->splitterPage, &page);
    return splitter->flags & SPLITTER_VERTICAL ? page.bottom - page.top : page.right - page.left;
}

// The gripper's rectangle in splitter-page coordinates.
RECT gripperRectangle(const SplitterExRecord* splitter)
{
    RECT gripper{};
    GetWindowRect(splitter->gripperWindow, &gripper);
    // A RECT is passed as two points, its top left and bottom right corners, hence the count of 2.
    MapWindowPoints(HWND_DESKTOP, splitter->splitterPage, reinterpret_cast<POINT*>(&gripper), 2);
    return gripper;
}

// When several anchor flags are set, the first in the order top, left, bottom, right wins.
uint32_t anchorOfFlags(uint32_t flags)
{
    for (uint32_t anchor : {SPLITTER_ANCHOR_TOP, SPLITTER_ANCHOR_LEFT, SPLITTER_ANCHOR_BOTTOM, SPLITTER_ANCHOR_RIGHT})
        if (flags & anchor)
            return anchor;
    return 0;
}

// Accepts exactly one anchor. A combination or 0 is refused, whereas anchorOfFlags picks one from
// a combination.
bool isAnchor(uint32_t value)
{
    return value == SPLITTER_ANCHOR_TOP || value == SPLITTER_ANCHOR_LEFT || value == SPLITTER_ANCHOR_BOTTOM ||
           value == SPLITTER_ANCHOR_RIGHT;
}

}  // namespace

// ---- 1. Records and geometry ------------------------------------------------------------

SplitterExRecord* splitterOfWindow(HWND window)
{
    return static_cast<SplitterExRecord*>(recordProperty(window, PropertyAtom::SplitterEx));
}

// Copies the record's geometry, choosing the paddings and gripper size of the current direction.
// grabOffset is not filled from the record, so whoever refreshes a running drag must save and
// restore it.
SplitterLayout layoutOfSplitter(const SplitterExRecord* splitter)
{
    SplitterLayout layout;
    layout.splitterWindow = splitter->splitterWindow;
    layout.splitterPage = splitter->splitterPage;
    layout.gripperWindow = splitter->gripperWindow;
    layout.gripperPage = splitter->gripperPage;
    // A gadget that died since is left out.
    layout.firstGadget = IsWindow(splitter->firstGadget) ? splitter->firstGadget : nullptr;
    layout.secondGadget = IsWindow(splitter->secondGadget) ? splitter->secondGadget : nullptr;
    layout.vertical = splitter->flags & SPLITTER_VERTICAL ? 1 : 0;
    layout.gripperWidth = gripperSizeOf(splitter).cx;
    layout.gripperHeight = gripperSizeOf(splitter).cy;
    layout.firstPadding = firstPaddingOf(splitter);
    layout.secondPadding = secondPaddingOf(splitter);
    layout.firstMinimum = splitter->firstMinimum;
    layout.firstMaximum = splitter->firstMaximum;
    layout.secondMinimum = splitter->secondMinimum;
    layout.secondMaximum = splitter->secondMaximum;
    layout.firstHidden = splitter->firstHidden;
    layout.secondHidden = splitter->secondHidden;
    return layout;
}

// The percentage marks the gripper's centre, and half its size is taken off to get its near edge.
// At 50 percent of a 400 pixel page, a 6 pixel gripper gets edge 200 - 3 = 197. The result may lie
// outside the page; layoutSplitterEx limits it.
int32_t splitterEdgeOfPosition(const SplitterExRecord* splitter)
{
    // An extent of at least 1 keeps the division below from dividing by zero.
    const int32_t extent = pageExtent(splitter) < 1 ? 1 : pageExtent(splitter);
    const SIZE& gripper = gripperSizeOf(splitter);
    const int32_t size = splitter->flags & SPLITTER_VERTICAL ? gripper.cy : gripper.cx;
    // Halves round to even, as the default rounding mode does.
    return clampedInt(std::nearbyint(splitter->position / (100.0 / extent))) - size / 2;
}

// The reverse of splitterEdgeOfPosition, measured from the real gripper window so that it includes
// the limits layoutSplitterEx applied. Edge 197 with size 6 on a 400 pixel page gives 100 / 400 *
// 200 = 50 percent.
void takeSplitterPosition(SplitterExRecord* splitter)
{
    const int32_t extent = pageExtent(splitter);
    // An empty page has no place to measure: the old percentage stays.
    if (extent <= 0)
        return;
    const bool vertical = splitter->flags & SPLITTER_VERTICAL;
    const RECT gripper = gripperRectangle(splitter);
    const int32_t nearEdge = vertical ? gripper.top : gripper.left;
    const int32_t farEdge = vertical ? gripper.bottom : gripper.right;
    const int32_t size = vertical ? gripperSizeOf(splitter).cy : gripperSizeOf(splitter).cx;
    double position = 100.0 / extent * (nearEdge + size / 2.0);
    // A gripper touching an end is stored as exactly 0 or 100. Its centre would give 0.75 percent
    // for 6 pixels at the start of 400, and the gripper would drift off the end when the page
    // grows.
    if (nearEdge == 0)
        position = 0.0;
    else if (farEdge == extent)
        position = 100.0;
    splitter->position = static_cast<float>(position < 0.0 ? 0.0 : position > 100.0 ? 100.0 : position);
}

// ---- 2. Layout ----------------------------------------------------------------------------

namespace {

void setRedraw(HWND gadget, BOOL redraw)
{
    if (gadget && IsWindow(gadget))
        SendMessageW(gadget, WM_SETREDRAW, redraw, 0);
}

}  // namespace

// Limits the wanted near edge, then places the gripper and both gadgets in one batch. It works
// from the layout copy alone and changes no record, so the stored percentage is up to the caller.
void layoutSplitterEx(const SplitterLayout& layout, int32_t edge, int32_t width, int32_t height)
{
    const bool vertical = layout.vertical != 0;
    // Along the moving axis (extent, size) and across it (breadth, thickness).
    const int32_t extent = vertical ? height : width;
    const int32_t breadth = vertical ? width : height;
    const int32_t size = vertical ? layout.gripperHeight : layout.gripperWidth;
    const int32_t thicknessGiven = vertical ? layout.gripperWidth : layout.gripperHeight;
    // A thickness of 0 means the gripper spans the whole page across its moving axis.
    int32_t thickness = thicknessGiven ? thicknessGiven : breadth;
    int32_t across = breadth / 2 - thickness / 2;

    int32_t p = edge;
    if (p < 0)
        p = 0;
    else if (p > extent - size)
        p = extent - size;
    // The limits apply in turn and later ones win, so the second gadget's come before the first's.
    // With extent 400, size 6, first minimum 300 and second minimum 150, edge 100 is raised to 300
    // and then lowered to 400 - 150 - 6 = 244.
    if (p < layout.firstMinimum)
        p = layout.firstMinimum;
    // For the maximums, 0 means no limit.
    if (layout.firstMaximum && p > layout.firstMaximum)
        p = layout.firstMaximum;
    if (layout.secondMinimum && p + size > extent - layout.secondMinimum)
        p = extent - layout.secondMinimum - size;
    // Moves the gripper forward when the second gadget would be too large: with extent 400, size 6
    // and maximum 100, edge 200 becomes 294.
    if (layout.secondMaximum && p + size < extent - layout.secondMaximum)
        p = extent - layout.secondMaximum - size;
    // A hidden gadget leaves the gripper just outside the page.
    if (layout.firstHidden)
        p = -size;
    else if (layout.secondHidden)
        p = extent;
    // A gripper thicker than the page is cut to fit: breadth 20 and thickness 30 give across -5,
    // which becomes 0 with thickness 20.
    if (across < 0) {
        across = 0;
        thickness = breadth;
    }

    const SplitterPadding& first = layout.firstPadding;
    const SplitterPadding& second = layout.secondPadding;
    std::vector<WindowPlacement> placements(3);
    if (vertical) {
        placements[0] = {layout.gripperWindow, across, p, thickness, size};
        placements[1] = {layout.firstGadget, first.left, first.top, width - first.left - first.right,
                         p - first.top - first.bottom};
        placements[2] = {layout.secondGadget, second.left, p + size + second.top, width - second.left - second.right,
                         height - (p + size) - second.top - second.bottom};
    } else {
        // With width 400, edge 197 and size 6, the first gadget gets 197 pixels and the second
        // starts at 203 with the remaining 197, each less its paddings.
        placements[0] = {layout.gripperWindow, p, across, size, thickness};
        placements[1] = {layout.firstGadget, first.left, first.top, p - first.left - first.right,
                         height - first.top - first.bottom};
        placements[2] = {layout.secondGadget, p + size + second.left, second.top,
                         width - (p + size) - second.left - second.right, height - second.top - second.bottom};
    }
    // Redrawing is off while the windows move, so the gadgets do not paint in between. It has to
    // be turned on again after the batch, or they would stop painting.
    setRedraw(layout.firstGadget, FALSE);
    setRedraw(layout.secondGadget, FALSE);
    placeWindowBatch(placements);
    setRedraw(layout.firstGadget, TRUE);
    setRedraw(layout.secondGadget, TRUE);
}

// Places the windows for a given page size from the stored percentage. The percentage is not
// measured again, so rounding does not build up over repeated resizing.
void layoutSplitterFromPosition(SplitterExRecord* splitter, int32_t width, int32_t height)
{
    layoutSplitterEx(layoutOfSplitter(splitter), splitterEdgeOfPosition(splitter), width, height);
    // A drag of this splitter goes on with what the record now holds.
    if (splitterDragState == 1 && splitterDragHookHandle && splitterLayout.splitterWindow == splitter->splitterWindow) {
        // The fresh copy has no grab offset of the drag; without restoring it the gripper would
        // jump under the mouse.
        const int32_t offset = splitterLayout.grabOffset;
        splitterLayout = layoutOfSplitter(splitter);
        splitterLayout.grabOffset = offset;
    }
}

// Moves the gripper to a pixel edge and stores the place it really reached as the new percentage.
// The edge is a wish: layoutSplitterEx may limit it.
void layoutSplitterAt(SplitterExRecord* splitter, int32_t edge)
{
    // During a drag the shared state is the drag's: only the dragged
    // splitter's copy is refreshed, its grab offset kept.
    const bool dragging = splitterDragState == 1 && splitterDragHookHandle;
    if (dragging && splitterLayout.splitterWindow == splitter->splitterWindow) {
        const int32_t offset = splitterLayout.grabOffset;
        splitterLayout = layoutOfSplitter(splitter);
        splitterLayout.grabOffset = offset;
    } else if (!dragging) {
        // With no drag running, this call takes the shared state for itself and gives it back at
        // the end by setting it to 0.
        splitterLayout = layoutOfSplitter(splitter);
        splitterLayout.grabOffset = 0;
        splitterDragState = 1;
    }
    RECT client{};
    // A client rectangle starts at 0, so right and bottom are the width and height.
    GetClientRect(splitter->splitterPage, &client);
    layoutSplitterEx(layoutOfSplitter(splitter), edge, client.right, client.bottom);
    refreshPanelWindow(splitter->splitterWindow, nullptr, 0);
    // With a hidden gadget the gripper is parked outside the page, and measuring it would replace
    // the percentage with an end value. Skipping that keeps the place to return to when the gadget
    // is shown again.
    if (!splitter->firstHidden && !splitter->secondHidden)
        takeSplitterPosition(splitter);
    if (!dragging)
        splitterDragState = 0;
}

// ---- 3. Creation ----------------------------------------------------------------------------

namespace {

// Whether a gadget can go into a splitter of parent: not the parent, not
// one of its ancestors (that would make a cycle), not the other gadget.
bool acceptableGadget(HWND gadget, HWND parent, HWND other)
{
    // An empty side is allowed, and this comes before the comparison below so that two empty sides
    // do not count as the same gadget.
    if (!gadget)
        return true;
    if (gadget == other)
        return false;
    // The walk starts at the parent itself, so that window is refused too.
    for (HWND window = parent; window; window = GetParent(window))
        if (window == gadget)
            return false;
    return true;
}

// Maps the built-in style numbers to default skins; any other value is taken to be a skin handle
// already.
int32_t resolvedSkin(int skin)
{
    if (skin == UISTYLE_OFFICE2007)
        return defaultControlSkin(L"office2007splitterskin");
    if (skin == 1)
        return defaultControlSkin(L"syssplitter2skin");
    if (skin == 0)
        return defaultControlSkin(L"syssplitterskin");
    return skin;
}

// Checks everything that can refuse the splitter before it takes a number or makes a window. Later
// failures share one cleanup branch. Gadgets change parent only once the record exists, so a
// failed call leaves them where they were.
SplitterExRecord* makeSplitter(HWND parent, int number, int x, int y, int width, int height, HWND first,
                               HWND second, int skin, uint32_t flags)
{
    if (!IsWindow(parent))
        return nullptr;
    // A gadget that is no window is kept out; one that would make a cycle refuses the splitter.
    if (!IsWindow(first))
        first = nullptr;
    if (!IsWindow(second))
        second = nullptr;
    if (!acceptableGadget(first, parent, second) || !acceptableGadget(second, parent, first))
        return nullptr;
    ControlIdEntry* entry = allocateControlId(number);
    if (!entry)
        return nullptr;
    const int32_t id = entry->id;
    // Both panels start with empty rectangles; the real size follows at the end, once record,
    // gadgets and skin are in place.
    const PanelAndPage outer = makePanelWithPage(parent, RECT{}, splitterExCallback);
    const PanelAndPage gripper = outer.page ? makePanelWithPage(outer.page, RECT{}, splitterExBarCallback) : PanelAndPage{};
    // A failed allocation gives null instead of throwing, so it reaches the same cleanup as a
    // failed panel.
    auto* splitter = gripper.page ? new (std::nothrow) SplitterExRecord : nullptr;
    if (!splitter) {
        // The number goes back with the windows already made.
        if (outer.window)
            FreePanelEx(outer.number);
        releaseControlId(id);
        return nullptr;
    }
    const bool vertical = flags & SPLITTER_VERTICAL;
    // A vertical splitter has its gadgets one above the other and its gripper moves up and down,
    // hence the north-south cursor.
    SetPanelExPageCursor(gripper.number, 0, reinterpret_cast<INT_PTR>(vertical ? sizeNsCursor : sizeWeCursor));
    splitter->id = id;
    splitter->splitterWindow = outer.window;
    splitter->splitterPage = outer.page;
    splitter->gripperWindow = gripper.window;
    splitter->gripperPage = gripper.page;
    splitter->firstGadget = first;
    splitter->secondGadget = second;
    splitter->flags = flags;
    splitter->anchor = anchorOfFlags(flags);
    // Starts the gripper at its anchor: 0 percent for top or left, 100 for bottom or right.
    // Without both the flag and an anchor the record's own starting position stays.
    if ((flags & SPLITTER_AT_ANCHOR) && splitter->anchor)
        splitter->position =
            splitter->anchor == SPLITTER_ANCHOR_TOP || splitter->anchor == SPLITTER_ANCHOR_LEFT ? 0.0f : 100.0f;
    entry->window = outer.window;
    // From here on splitterOfWindow can find the record from the window.
    SetPropW(outer.window, MAKEINTATOM(atomOf(PropertyAtom::SplitterEx)), splitter);
    if (first)
        SetParent(first, outer.page);
    if (second)
        SetParent(second, outer.page);
    applySplitterSkin(splitter, resolvedSkin(skin), std::wstring(), true);
    SetWindowPos(outer.window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return splitter;
}

}  // namespace

// ---- 4. Attributes --------------------------------------------------------------------------

namespace {

// Replaces a gadget: the old one goes to the splitter's parent unmoved, the
// new one into the page. 0 for a window that is none or would make a cycle.
int replaceGadget(SplitterExRecord* splitter, HWND& gadget, HWND other, INT_PTR value)
{
    const HWND replacement = reinterpret_cast<HWND>(value);
    const HWND parent = GetParent(splitter->splitterWindow);
    // Checking from the page upwards catches the page and its ancestors. The gripper is a child of
    // the page, not an ancestor, so it needs its own test.
    if (!IsWindow(replacement) || !acceptableGadget(replacement, splitter->splitterPage, other) ||
        replacement == splitter->splitterWindow || replacement == splitter->gripperWindow)
        return 0;
    // Setting the same gadget again must not move it out to the parent first.
    if (gadget && IsWindow(gadget) && gadget != replacement)
        SetParent(gadget, parent);
    SetParent(replacement, splitter->splitterPage);
    // gadget refers to the record's field, so the record changes only after all checks have
    // passed.
    gadget = replacement;
    return 1;
}

void hideGadget(HWND gadget, bool hide)
{
    if (gadget && IsWindow(gadget))
        ShowWindow(gadget, hide ? SW_HIDE : SW_SHOW);
}

// Cases that break go on to a new layout with the changed record; those that return skip it. 0
// means the value was refused, and an unknown attribute just lays out again and returns 1.
int setAttribute(SplitterExRecord* splitter, int attribute, INT_PTR value)
{
    const auto number = static_cast<int32_t>(value);
    switch (attribute) {
    case 1:
        // Any value other than 1 means horizontal, so the -1 that getAttribute reports can be
        // passed back in.
        splitter->flags = number == 1 ? splitter->flags | SPLITTER_VERTICAL : splitter->flags & ~SPLITTER_VERTICAL;
        break;
    case 2:
        splitter->firstMinimum = number;
        break;
    case 4:
        splitter->firstMaximum = number;
        break;
    case 8:
        splitter->secondMinimum = number;
        break;
    case 16:
        splitter->secondMaximum = number;
        break;
    case 32:
        // Passes the full value, not the 32-bit number, since it is a window handle. The other
        // gadget goes along so that one window can't fill both sides.
        if (!replaceGadget(splitter, splitter->firstGadget, splitter->secondGadget, value))
            return 0;
        break;
    case 64:
        if (!replaceGadget(splitter, splitter->secondGadget, splitter->firstGadget, value))
            return 0;
        break;
    case 128:
        splitter->firstHidden = number ? 1 : 0;
        hideGadget(splitter->firstGadget, number != 0);
        ShowWindow(splitter->gripperWindow, number ? SW_HIDE : SW_SHOW);
        break;
    case 256:
        splitter->secondHidden = number ? 1 : 0;
        hideGadget(splitter->secondGadget, number != 0);
        break;
    case 1024:
        // Layout does not use this distance, so nothing needs to move.
        splitter->restoreDistance = number;
        return 1;
    case 2048:
        if (!isAnchor(static_cast<uint32_t>(number)))
            return 0;
        splitter->anchor = static_cast<uint32_t>(number);
        break;
    default:
        break;
    }
    // Attribute 512 has no case above: its value is the wanted pixel edge and is used here. The
    // others recompute the edge from the percentage, so after a change of direction 50 percent of
    // the width becomes 50 percent of the height.
    layoutSplitterAt(splitter, attribute == 512 ? number : splitterEdgeOfPosition(splitter));
    return 1;
}

// -1 is the answer for an unknown attribute and also for a horizontal splitter under attribute 1.
INT_PTR getAttribute(const SplitterExRecord* splitter, int attribute)
{
    switch (attribute) {
    case 1:
        return splitter->flags & SPLITTER_VERTICAL ? 1 : -1;
    case 2:
        return splitter->firstMinimum;
    case 4:
        return splitter->firstMaximum;
    case 8:
        return splitter->secondMinimum;
    case 16:
        return splitter->secondMaximum;
    case 32:
        return reference(splitter->firstGadget);
    case 64:
        return reference(splitter->secondGadget);
    case 128:
        return splitter->firstHidden;
    case 256:
        return splitter->secondHidden;
    case 512: {
        // Measured from the gripper window, so it reports the edge after limiting. With a gadget
        // hidden it is the parking place outside the page.
        const RECT gripper = gripperRectangle(splitter);
        return splitter->flags & SPLITTER_VERTICAL ? gripper.top : gripper.left;
    }
    case 1024:
        return splitter->restoreDistance;
    case 2048:
        return splitter->anchor;
    default:
        return -1;
    }
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

// ---- 5. Exports ----------------------------------------------------------------------------

extern "C" {

// Returns 0 when the splitter can't be made. Otherwise the result depends on number: Tavlin_Any
// gives the allocated number, which the caller could not know, and any other value gives the
// window handle.
INT_PTR TAVLIN_API SplitterEx(HWND parent, int number, int x, int y, int width, int height, HWND firstGadget,
                              HWND secondGadget, int skin, int flags)
try {
    ensureLibraryInitialized();
    const SplitterExRecord* splitter =
        makeSplitter(parent, number, x, y, width, height, firstGadget, secondGadget, skin, static_cast<uint32_t>(flags));
    if (!splitter)
        return 0;
    return number == Tavlin_Any ? static_cast<INT_PTR>(splitter->id) : reference(splitter->splitterWindow);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetSplitterExAttribute(INT_PTR splitter, int attribute, INT_PTR value)
try {
    SplitterExRecord* record = splitterOf(splitter);
    return record ? setAttribute(record, attribute, value) : 0;
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API GetSplitterExAttribute(INT_PTR splitter, int attribute)
try {
    const SplitterExRecord* record = splitterOf(splitter);
    return record ? getAttribute(record, attribute) : -1;
} TAVLIN_EXPORT_GUARD(-1)

HWND TAVLIN_API SplitterExID(INT_PTR splitter)
try {
    const SplitterExRecord* record = splitterOf(splitter);
    return record ? record->splitterWindow : nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

int TAVLIN_API FreeSplitterEx(INT_PTR splitter)
try {
    const SplitterExRecord* record = splitterOf(splitter);
    if (!record)
        return 0;
    // Windows destroys child windows along with their parent, so gadgets still inside the page go
    // too. A caller that wants to keep one must move it out first.
    DestroyWindow(record->splitterWindow);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetSplitterExSkin(INT_PTR splitter, int skin, const wchar_t* component, int mode)
try {
    SplitterExRecord* record = splitterOf(splitter);
    // Only the low byte of mode counts, and 0 there passes the same true that makeSplitter uses.
    return record ? applySplitterSkin(record, skin, textOf(component), (mode & 0xFF) == 0) : 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API GetSplitterExSkin(INT_PTR splitter)
try {
    const SplitterExRecord* record = splitterOf(splitter);
    return record ? record->skin : 0;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
