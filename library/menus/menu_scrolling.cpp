// Scrolling the copy of a menu too tall for the screen. The copy holds the
// source items that fit, a scroll item at each end and a spacer whose height
// keeps the popup at one height; its place tells which way the copy scrolled
// last. The mouse resting on a scroll item runs the worker as a thread; the
// arrow keys run single passes and fresh layouts on the GUI thread.
//
// Sections:
//   1. Items of the copy
//   2. Fresh layouts
//   3. Scrolling passes
//   4. The shown copy
//   5. The worker and its thread
//   6. Following the selection
#include "menus_internal.h"

#include "core/core_internal.h"

#include <algorithm>

namespace tavlin {

namespace {

constexpr int SPACER_COMMAND = -13370;
constexpr int BOTTOM_SCROLL_COMMAND = -13373;
constexpr int TOP_SCROLL_COMMAND = -13374;
constexpr int BOTTOM_SCROLL_VALUE = -1;
constexpr int TOP_SCROLL_VALUE = -2;
constexpr int SPACER_VALUE = -3;
constexpr int NO_ITEM = 1;  // what valueAt gives past the ends
constexpr int FRESH_SPACER_HEIGHT = 7;
constexpr int PIXEL_STEP = 3;
constexpr DWORD STEP_DELAY_MS = 10;
constexpr DWORD STOP_WAIT_MS = 2000;

// ---- 1. Items of the copy ------------------------------------------------------------------

// Leaves menuLock however deep this thread holds it, for a wait on a thread
// that needs it, and takes it back as deep.
class WholeMenuLockRelease {
public:
    WholeMenuLockRelease() : savedNumber(currentMenuNumber), savedHandle(currentMenuHandle)
    {
        while (menuLock.heldByThisThread()) {
            menuLock.leave();
            ++depth;
        }
    }
    ~WholeMenuLockRelease()
    {
        for (int taken = 0; taken < depth; ++taken)
            menuLock.enter();
        if (depth > 0) {
            currentMenuNumber = savedNumber;
            currentMenuHandle = savedHandle;
        }
    }
    WholeMenuLockRelease(const WholeMenuLockRelease&) = delete;
    WholeMenuLockRelease& operator=(const WholeMenuLockRelease&) = delete;

private:
    int depth = 0;
    int savedNumber;
    HMENU savedHandle;
};

// One run of the worker: the copy it started on and the window showing it.
struct Scroller {
    HMENU copy = nullptr;
    HWND window = nullptr;
    int sourceCount = 0;
    INT_PTR copyReference() const { return reinterpret_cast<INT_PTR>(copy); }
    bool current() const
    {
        LockGuard guard(menuLock);
        return tallMenuCopy == copy && copy;
    }
};

int countOf(const Scroller& scroller) { return GetMenuItemCount(scroller.copy); }
int heightOf(const Scroller& scroller) { return measurePopupMenuHeight(scroller.copy); }

// What the copy holds at a position: the item's value (0 for a source item,
// negative for the special items, NO_ITEM when there is none) and whether
// it is a separator.
struct Held {
    int value = NO_ITEM;
    bool separator = false;
};

Held heldAt(const Scroller& scroller, int position)
{
    LockGuard guard(menuLock);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (position < 0 || !GetMenuItemInfoW(scroller.copy, static_cast<UINT>(position), TRUE, &info))
        return {};
    const MenuExItem* item = menuItemOfData(info.dwItemData);
    if (!item)
        return {};
    return {item->value, item->value == 0 && item->text.empty()};
}

int valueAt(const Scroller& scroller, int position) { return heldAt(scroller, position).value; }
bool separatorAt(const Scroller& scroller, int position) { return heldAt(scroller, position).separator; }

void removeAt(const Scroller& scroller, int position)
{
    RemoveMenuItemEx(scroller.copyReference(), position, 1);
}

// Removes the item at a position when it is a copied source item: the
// special items stay whatever the indexes claim.
bool removeSourceItemAt(const Scroller& scroller, int position)
{
    if (valueAt(scroller, position) != 0)
        return false;
    removeAt(scroller, position);
    return true;
}

void insertSpecial(const Scroller& scroller, int position, int command, int value)
{
    InsertMenuItemEx(scroller.copyReference(), position, command, L"", nullptr, nullptr, nullptr, value);
}

void insertSpacer(const Scroller& scroller, int position)
{
    insertSpecial(scroller, position, SPACER_COMMAND, SPACER_VALUE);
}

// Removes the spacer and puts a new one in its place, so that the system
// measures it again at the current spacerHeight.
void renewSpacer(const Scroller& scroller)
{
    const int count = countOf(scroller);
    for (int position = 0; position < count; ++position)
        if (valueAt(scroller, position) == SPACER_VALUE) {
            removeAt(scroller, position);
            insertSpacer(scroller, position);
            return;
        }
}

// Sets spacerHeight so that the copy measures tallMenuHeight, never below 0.
void fitSpacer(const Scroller& scroller)
{
    spacerHeight = std::max(0, spacerHeight + tallMenuHeight - heightOf(scroller));
}

MenuExItem* itemAtPosition(HMENU menu, int position, MENUITEMINFOW& info)
{
    info = MENUITEMINFOW{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info))
        return nullptr;
    return menuItemOfData(info.dwItemData);
}

// Copies source item `index` to a position of the copy (-1 appends): its
// command, text, sub-menu, state and images. False, copying nothing, when
// the index lies outside the source or the item cannot be read.
bool copySourceItem(const Scroller& scroller, int index, int position)
{
    LockGuard guard(menuLock);
    if (!tallMenuSource || index < 0 || index >= GetMenuItemCount(tallMenuSource))
        return false;
    MENUITEMINFOW info;
    const MenuExItem* item = itemAtPosition(tallMenuSource, index, info);
    if (!item)
        return false;
    const std::wstring text = item->text;
    const int command = item->command;
    if (!InsertMenuItemEx(scroller.copyReference(), position, command, text.c_str(), nullptr, nullptr, nullptr,
                          reinterpret_cast<INT_PTR>(info.hSubMenu)))
        return false;
    const int made = position < 0 ? countOf(scroller) - 1 : position;
    // By position: separators share one command.
    MENUITEMINFOW state{};
    state.cbSize = sizeof state;
    state.fMask = MIIM_STATE;
    state.fState = info.fState;
    SetMenuItemInfoW(scroller.copy, static_cast<UINT>(made), TRUE, &state);
    MENUITEMINFOW madeInfo;
    if (MenuExItem* copied = itemAtPosition(scroller.copy, made, madeInfo))
        copyMenuItemImages(*copied, *item);
    return true;
}

// The height of a menu's item at a position, 0 when there is none.
int itemHeightAt(HMENU menu, int position)
{
    LockGuard guard(menuLock);
    MENUITEMINFOW info;
    const MenuExItem* item = menu ? itemAtPosition(menu, position, info) : nullptr;
    if (!item)
        return 0;
    HDC measuring = CreateCompatibleDC(nullptr);
    const int height = measuring ? measureMenuItemHeight(measuring, *item) : 0;
    if (measuring)
        DeleteDC(measuring);
    return height;
}

// ---- The window; without one (a copy not shown) these do nothing.

void setRedraw(const Scroller& scroller, BOOL on)
{
    if (scroller.window)
        SendMessageW(scroller.window, WM_SETREDRAW, on, 0);
}

void redraw(const Scroller& scroller, UINT extra = 0)
{
    if (scroller.window)
        RedrawWindow(scroller.window, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW | extra);
}

// Moves the content over a band of the client area by d / 3 steps of 3
// pixels, 10 ms apart; a negative direction moves it up.
void pixelScroll(const Scroller& scroller, int direction, int distance, int top, int bottomInset)
{
    if (!scroller.window)
        return;
    RECT client{};
    GetClientRect(scroller.window, &client);
    RECT area{client.left, top, client.right, client.bottom + bottomInset};
    for (int step = 0; step < distance / PIXEL_STEP; ++step) {
        ScrollWindow(scroller.window, 0, direction * PIXEL_STEP, &area, nullptr);
        Sleep(STEP_DELAY_MS);
    }
}

void beginPass(const Scroller& scroller)
{
    setRedraw(scroller, TRUE);
    redraw(scroller);
    menuScrollActive = 1;
}

// After a change of the shown copy the GUI thread checks whether the
// system laid it out again: at once inside the loop (a keyboard step), by a
// posted message from the worker, which the loop dispatches only while it
// runs, so that no input that ended it has been read before.
void askForShownCheck(const Scroller& scroller)
{
    if (!scroller.window)
        return;
    if (GetWindowThreadProcessId(scroller.window, nullptr) == GetCurrentThreadId()) {
        checkShownTallCopy(scroller.window, false);
        return;
    }
    tallMenuShowState = 1;
    if (!PostMessageW(scroller.window, tallMenuCheckMessage(), 0, 0))
        tallMenuShowState = 0;
}

void endPass(const Scroller& scroller)
{
    menuScrollActive = 0;
    setRedraw(scroller, TRUE);
    redraw(scroller);
    askForShownCheck(scroller);
}

// After a pass the worker waits for the check and, when it ended the loop,
// for the copy tracked again: its next pass scrolls the new window, and
// once it has ended the popup on screen shows the copy as it is.
void awaitShownCopy(Scroller& scroller)
{
    // A keyboard step runs on the loop's own thread, which can track the
    // copy again only once the step has returned.
    if (scroller.window && GetWindowThreadProcessId(scroller.window, nullptr) == GetCurrentThreadId())
        return;
    for (DWORD waited = 0; tallMenuShowState != 0 && waited < STOP_WAIT_MS; waited += STEP_DELAY_MS) {
        if (scrollStopRequest == 1 || !scroller.current())
            return;
        Sleep(STEP_DELAY_MS);
    }
    LockGuard guard(menuLock);
    scroller.window = tallMenuWindow && IsWindow(tallMenuWindow) ? tallMenuWindow : nullptr;
}

// ---- 2. Fresh layouts ----------------------------------------------------------------------

void clearCopy(const Scroller& scroller)
{
    for (int count = countOf(scroller); count > 0; --count)
        removeAt(scroller, count - 1);
}

// Items 0.. then the spacer and the bottom scroll item.
void layOutFromTop(const Scroller& scroller)
{
    clearCopy(scroller);
    spacerHeight = FRESH_SPACER_HEIGHT;
    insertSpecial(scroller, 0, BOTTOM_SCROLL_COMMAND, BOTTOM_SCROLL_VALUE);
    insertSpacer(scroller, 0);
    bool over = false;
    for (int index = 0; index < scroller.sourceCount && !over; ++index) {
        if (!copySourceItem(scroller, index, countOf(scroller) - 2))
            break;
        over = heightOf(scroller) > tallMenuHeight;
    }
    if (over)
        removeSourceItemAt(scroller, countOf(scroller) - 3);
    if (heightOf(scroller) != tallMenuHeight) {
        fitSpacer(scroller);
        renewSpacer(scroller);
    }
}

// The top scroll item and the spacer, then items ..N-1.
void layOutFromEnd(const Scroller& scroller)
{
    clearCopy(scroller);
    spacerHeight = FRESH_SPACER_HEIGHT;
    insertSpacer(scroller, 0);
    insertSpecial(scroller, 0, TOP_SCROLL_COMMAND, TOP_SCROLL_VALUE);
    bool over = false;
    for (int index = scroller.sourceCount - 1; index >= 0 && !over; --index) {
        if (!copySourceItem(scroller, index, 2))
            break;
        over = heightOf(scroller) > tallMenuHeight;
    }
    if (over)
        removeSourceItemAt(scroller, 2);
    if (heightOf(scroller) != tallMenuHeight) {
        fitSpacer(scroller);
        renewSpacer(scroller);
    }
}

void layOut(const Scroller& scroller, ScrollType type)
{
    menuScrollActive = 1;
    setRedraw(scroller, FALSE);
    if (type == ScrollType::FromEnd)
        layOutFromEnd(scroller);
    else
        layOutFromTop(scroller);
    endPass(scroller);
}

// A copy that cannot go on (an index outside the source, a failed read)
// takes the layout of the end it scrolled toward, and the scroll stops.
void endAtLayout(const Scroller& scroller, ScrollType end)
{
    if (end == ScrollType::FromEnd)
        layOutFromEnd(scroller);
    else
        layOutFromTop(scroller);
    scrollStopRequest = 1;
}

// ---- 3. Scrolling passes -------------------------------------------------------------------

// Fits the spacer after new items came in at the leading end; when even a
// spacer of 0 leaves the copy too tall, the items added last go again.
// `leadingPosition` finds the item added last, `step` undoes its index.
template <typename LeadingPosition>
void fitAfterAdding(const Scroller& scroller, LeadingPosition leadingPosition, int step)
{
    const int height = heightOf(scroller);
    if (height > tallMenuHeight) {
        spacerHeight -= height - tallMenuHeight;
        while (spacerHeight < 0) {
            if (!removeSourceItemAt(scroller, leadingPosition()))
                break;
            scrollLeadIndex -= step;
            spacerHeight = 0;
            spacerHeight = tallMenuHeight - heightOf(scroller);
        }
        spacerHeight = std::max(0, spacerHeight);
    }
    renewSpacer(scroller);
}

void scrollDown(const Scroller& scroller)
{
    beginPass(scroller);
    int count = countOf(scroller);
    RECT client{};
    if (scroller.window)
        GetClientRect(scroller.window, &client);
    if (valueAt(scroller, 0) == TOP_SCROLL_VALUE) {
        const int distance = scrollItemHeight - (valueAt(scroller, count - 2) == SPACER_VALUE ? spacerHeight : 0);
        pixelScroll(scroller, -1, distance, scrollItemHeight + spacerHeight + 1, -scrollItemHeight + 5);
        scrollLeadIndex += 1;
    } else {
        // From the top layout: the first item gives way to the top scroll item.
        scrollLeadIndex = count - 2;
        scrollTrailIndex = 1;
        const int distance = itemHeightAt(scroller.copy, 0) - spacerHeight;
        setRedraw(scroller, FALSE);
        insertSpecial(scroller, 0, TOP_SCROLL_COMMAND, TOP_SCROLL_VALUE);
        removeSourceItemAt(scroller, 1);
        menuScrollActive = 0;
        setRedraw(scroller, TRUE);
        redraw(scroller, RDW_NOERASE);
        menuScrollActive = 1;
        pixelScroll(scroller, -1, distance, scrollItemHeight + spacerHeight - 5, -scrollItemHeight + 5);
        setRedraw(scroller, FALSE);
        count = countOf(scroller);
        if (valueAt(scroller, count - 2) == SPACER_VALUE)
            removeAt(scroller, count - 2);
        insertSpacer(scroller, 1);
        if (separatorAt(scroller, 2)) {
            removeAt(scroller, 2);
            scrollTrailIndex += 1;
        }
    }
    setRedraw(scroller, FALSE);
    count = countOf(scroller);
    if (valueAt(scroller, count - 2) == SPACER_VALUE) {
        // The copy had scrolled upward: the spacer and the ends change sides.
        removeAt(scroller, count - 2);
        spacerHeight = FRESH_SPACER_HEIGHT;
        insertSpacer(scroller, 1);
        const int lead = scrollLeadIndex;
        scrollLeadIndex = scrollTrailIndex + 1;
        scrollTrailIndex = lead - 1;
    } else if (valueAt(scroller, 1) == SPACER_VALUE) {
        spacerHeight = FRESH_SPACER_HEIGHT;
        renewSpacer(scroller);
    }
    auto dropTrailingSeparator = [&] {
        if (separatorAt(scroller, 2)) {
            removeAt(scroller, 2);
            scrollTrailIndex += 1;
        }
    };
    dropTrailingSeparator();
    if (removeSourceItemAt(scroller, 2))
        scrollTrailIndex += 1;
    dropTrailingSeparator();

    if (!copySourceItem(scroller, scrollLeadIndex, countOf(scroller) - 1))
        return endAtLayout(scroller, ScrollType::FromEnd);
    if (heightOf(scroller) < tallMenuHeight) {
        scrollLeadIndex += 1;
        if (!copySourceItem(scroller, scrollLeadIndex, countOf(scroller) - 1))
            return endAtLayout(scroller, ScrollType::FromEnd);
        if (heightOf(scroller) < tallMenuHeight) {
            fitSpacer(scroller);
            renewSpacer(scroller);
        }
    }
    fitAfterAdding(scroller, [&] { return countOf(scroller) - 2; }, 1);

    if (scrollLeadIndex >= scroller.sourceCount - 4) {
        int rest = 0;
        for (int index = scrollLeadIndex + 1; index < scroller.sourceCount; ++index)
            rest += itemHeightAt(tallMenuSource, index);
        if (scrollItemHeight + spacerHeight >= rest) {
            removeAt(scroller, countOf(scroller) - 1);
            for (int index = scrollLeadIndex + 1; index < scroller.sourceCount; ++index)
                if (copySourceItem(scroller, index, -1))
                    scrollLeadIndex = index;
            fitSpacer(scroller);
            renewSpacer(scroller);
            scrollStopRequest = 1;
        }
    }
}

void scrollUp(const Scroller& scroller)
{
    beginPass(scroller);
    int count = countOf(scroller);
    if (valueAt(scroller, count - 1) == BOTTOM_SCROLL_VALUE) {
        const int distance = scrollItemHeight - (valueAt(scroller, 1) == SPACER_VALUE ? spacerHeight : 0);
        pixelScroll(scroller, 1, distance, scrollItemHeight - 5, -scrollItemHeight - 1);
        scrollLeadIndex -= 1;
    } else {
        // From the end layout: the last item gives way to the bottom scroll item.
        scrollLeadIndex = scroller.sourceCount - count + 1;
        scrollTrailIndex = scroller.sourceCount - 2;
        const int distance = itemHeightAt(scroller.copy, 0) - spacerHeight;
        setRedraw(scroller, FALSE);
        insertSpecial(scroller, -1, BOTTOM_SCROLL_COMMAND, BOTTOM_SCROLL_VALUE);
        removeSourceItemAt(scroller, countOf(scroller) - 2);
        menuScrollActive = 0;
        setRedraw(scroller, TRUE);
        redraw(scroller, RDW_NOERASE);
        menuScrollActive = 1;
        pixelScroll(scroller, 1, distance, scrollItemHeight - 5, -scrollItemHeight - 1);
        setRedraw(scroller, FALSE);
        if (valueAt(scroller, 1) == SPACER_VALUE)
            removeAt(scroller, 1);
        spacerHeight = FRESH_SPACER_HEIGHT;
        insertSpacer(scroller, countOf(scroller) - 1);
        if (separatorAt(scroller, countOf(scroller) - 3)) {
            removeAt(scroller, countOf(scroller) - 3);
            scrollTrailIndex -= 1;
        }
    }
    setRedraw(scroller, FALSE);
    if (valueAt(scroller, 1) == SPACER_VALUE) {
        // The copy had scrolled downward: the spacer and the ends change sides.
        removeAt(scroller, 1);
        spacerHeight = FRESH_SPACER_HEIGHT;
        insertSpacer(scroller, countOf(scroller) - 1);
        const int lead = scrollLeadIndex;
        scrollLeadIndex = scrollTrailIndex - 1;
        scrollTrailIndex = lead + 1;
    } else if (valueAt(scroller, countOf(scroller) - 2) == SPACER_VALUE) {
        spacerHeight = FRESH_SPACER_HEIGHT;
        renewSpacer(scroller);
    }
    auto dropTrailingSeparator = [&] {
        if (separatorAt(scroller, countOf(scroller) - 3)) {
            removeAt(scroller, countOf(scroller) - 3);
            scrollTrailIndex -= 1;
        }
    };
    dropTrailingSeparator();
    if (removeSourceItemAt(scroller, countOf(scroller) - 3))
        scrollTrailIndex -= 1;
    dropTrailingSeparator();

    if (!copySourceItem(scroller, scrollLeadIndex, 1))
        return endAtLayout(scroller, ScrollType::FromTop);
    if (heightOf(scroller) < tallMenuHeight) {
        scrollLeadIndex -= 1;
        if (!copySourceItem(scroller, scrollLeadIndex, 1))
            return endAtLayout(scroller, ScrollType::FromTop);
        if (heightOf(scroller) < tallMenuHeight) {
            fitSpacer(scroller);
            renewSpacer(scroller);
        }
    }
    fitAfterAdding(scroller, [] { return 1; }, -1);

    if (scrollLeadIndex <= 3) {
        int rest = 0;
        for (int index = 0; index < scrollLeadIndex; ++index)
            rest += itemHeightAt(tallMenuSource, index);
        if (scrollItemHeight + spacerHeight >= rest) {
            removeAt(scroller, 0);
            for (int index = scrollLeadIndex - 1; index >= 0; --index)
                if (copySourceItem(scroller, index, 0))
                    scrollLeadIndex = index;
            fitSpacer(scroller);
            renewSpacer(scroller);
            scrollStopRequest = 1;
        }
    }
}

DWORD WINAPI scrollThreadProcedure(LPVOID parameter)
{
    try {
        menuScrollWorker(static_cast<ScrollType>(reinterpret_cast<INT_PTR>(parameter)));
    } catch (...) {
        menuScrollActive = 0;
        scrollStopRequest = 0;
    }
    return 0;
}

void closeEndedScrollThread()
{
    if (scrollThread && WaitForSingleObject(scrollThread, 0) == WAIT_OBJECT_0) {
        CloseHandle(scrollThread);
        scrollThread = nullptr;
    }
}

struct MenuWindowSearch {
    HMENU menu;
    HWND found;
};

BOOL CALLBACK findMenuWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<MenuWindowSearch*>(parameter);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32768") != 0 ||
        reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0)) != search->menu)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The menu window of this thread showing a menu.
HWND windowShowingMenu(HMENU menu)
{
    MenuWindowSearch search{menu, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findMenuWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The copy's position of an item named by the low word of its command, -1 when none.
int positionOfSelection(const Scroller& scroller, WORD selection)
{
    const int count = countOf(scroller);
    for (int position = 0; position < count; ++position)
        if (static_cast<WORD>(GetMenuItemID(scroller.copy, position)) == selection)
            return position;
    return -1;
}

// The loop keeps the highlighted position through a step, while the
// highlight state went with the items that moved or went: the item now at
// that position takes it alone, so that the keys after a step move it from
// there and no other item stays highlighted.
void keepHighlightAt(const Scroller& scroller, int position)
{
    LockGuard guard(menuLock);
    bool changed = false;
    for (int at = 0, count = countOf(scroller); at < count; ++at) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        if (!GetMenuItemInfoW(scroller.copy, static_cast<UINT>(at), TRUE, &info))
            continue;
        const UINT wanted = at == position ? MFS_HILITE : 0;
        if ((info.fState & MFS_HILITE) == wanted)
            continue;
        info.fState = (info.fState & ~MFS_HILITE) | wanted;
        SetMenuItemInfoW(scroller.copy, static_cast<UINT>(at), TRUE, &info);
        changed = true;
    }
    if (changed && tallMenuWindow)
        InvalidateRect(tallMenuWindow, nullptr, FALSE);
}

bool retrackUnderWay() { return tallMenuShowState == 2; }

// A key that moves the highlight, posted to the active bar whose loop reads
// it; kept while the copy is being tracked again, for the new popup.
void postHighlightKey(WPARAM key)
{
    if (retrackUnderWay()) {
        retrackHighlightKeys.push_back(key);
        return;
    }
    if (!activeMenuBar)
        return;
    if (key == VK_DOWN || key == VK_UP)
        ++ownHighlightKeysPending;
    postSimulatedKey(activeMenuBar, key, OWN_KEY_MARK);
}

// The highlight moves from one position to another by posted arrow keys:
// the menu loop answers no selection request sent to its window. From -1
// (no highlight) the first Down takes item 0; from the count the first Up
// takes the last item.
void postSelectionMove(int from, int to)
{
    if (from < -1)
        return;
    for (int step = from; step < to; ++step)
        postHighlightKey(VK_DOWN);
    for (int step = from; step > to; --step)
        postHighlightKey(VK_UP);
}

// The highlighted position of a menu, -1 when none.
int highlightedPosition(HMENU menu)
{
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
        if (state != static_cast<UINT>(-1) && (state & MF_HILITE))
            return position;
    }
    return -1;
}

// True when the system's rectangles of the shown copy's items stack them
// in order, each as tall as it measures.
bool systemLaidOutCopy(HMENU copy)
{
    const int count = GetMenuItemCount(copy);
    RECT previous{};
    for (int position = 0; position < count; ++position) {
        RECT box{};
        if (!GetMenuItemRect(nullptr, copy, static_cast<UINT>(position), &box))
            return false;
        if (box.bottom - box.top != itemHeightAt(copy, position))
            return false;
        if (position > 0 && box.top != previous.bottom)
            return false;
        previous = box;
    }
    return true;
}

}  // namespace

void copyMenuItemImages(MenuExItem& copy, const MenuExItem& source)
{
    if (!source.images)
        return;
    copy.images = ImageList_Duplicate(source.images);
    copy.hasImage = source.hasImage;
    copy.hasHotImage = source.hasHotImage;
    copy.hasDisabledImage = source.hasDisabledImage;
    copy.imageWidth = source.imageWidth;
    copy.imageHeight = source.imageHeight;
}

// ---- 4. The shown copy --------------------------------------------------------------------

UINT tallMenuCheckMessage()
{
    static const UINT message = RegisterWindowMessageW(L"Tavlin_TallMenuCheck");
    return message;
}

void checkShownTallCopy(HWND window, bool restoreHighlight)
{
    LockGuard guard(menuLock);
    const bool shown = tallMenuCopy && shownMenuHandle == tallMenuCopy && window == tallMenuWindow;
    if (!shown || retrackUnderWay() || systemLaidOutCopy(tallMenuCopy)) {
        if (tallMenuShowState == 1)
            tallMenuShowState = 0;
        return;
    }
    tallMenuShowState = 2;
    // The new popup has no highlight: the keys give it the one of this
    // popup, so that the arrow keys go on from there.
    const int highlighted = restoreHighlight ? highlightedPosition(tallMenuCopy) : -1;
    if (highlighted >= 0) {
        const int count = GetMenuItemCount(tallMenuCopy);
        postSelectionMove(highlighted < count / 2 ? -1 : count, highlighted);
    }
    // The popup tracked again starts with no item highlighted.
    Scroller scroller;
    scroller.copy = tallMenuCopy;
    keepHighlightAt(scroller, -1);
    tallMenuRetrackRequested = true;
    EndMenu();
}

void tallCopyPopupShown(HWND window)
{
    if (window != tallMenuWindow || !retrackUnderWay())
        return;
    tallMenuShowState = 0;
    const std::vector<WPARAM> keys = std::move(retrackHighlightKeys);
    retrackHighlightKeys.clear();
    restoreSelectionsPending = static_cast<int>(keys.size());
    for (WPARAM key : keys)
        postHighlightKey(key);
}

bool takeTallMenuRetrack()
{
    const bool requested = tallMenuRetrackRequested;
    tallMenuRetrackRequested = false;
    return requested && tallMenuCopy && nextTitleIndex == -1 && !titlePressEnded;
}

void dropUnreadHighlightKeys()
{
    HWND bar = activeMenuBar;
    if (!bar)
        return;
    // Presses and releases apart: the release of the key that ended the
    // loop may still wait before the releases of these.
    for (const UINT kind : {UINT{WM_KEYDOWN}, UINT{WM_KEYUP}}) {
        MSG message{};
        while (PeekMessageW(&message, bar, kind, kind, PM_NOREMOVE) && (message.lParam & OWN_KEY_MARK)) {
            PeekMessageW(&message, bar, kind, kind, PM_REMOVE);
            if (kind == WM_KEYDOWN && (message.wParam == VK_DOWN || message.wParam == VK_UP) && ownHighlightKeysPending > 0)
                --ownHighlightKeysPending;
        }
    }
}

void noteMenuLoopKey(const MSG& message)
{
    if (message.message == WM_KEYDOWN && !(message.lParam & OWN_KEY_MARK))
        restoreSelectionsPending = 0;
}

void forgetTallMenuRetrack()
{
    restoreSelectionsPending = 0;
    tallMenuShowState = 0;
    tallMenuRetrackRequested = false;
    retrackHighlightKeys.clear();
}

// ---- 5. The worker and its thread ---------------------------------------------------------

int menuScrollWorker(ScrollType type)
{
    Scroller scroller;
    {
        LockGuard guard(menuLock);
        scroller.copy = tallMenuCopy;
        scroller.window = tallMenuWindow && IsWindow(tallMenuWindow) ? tallMenuWindow : nullptr;
        scroller.sourceCount = tallMenuSource ? std::max(0, GetMenuItemCount(tallMenuSource)) : 0;
    }
    if (!scroller.copy)
        return 0;
    if (type == ScrollType::FromEnd || type == ScrollType::FromTop) {
        layOut(scroller, type);
        return 0;
    }
    do {
        if (type == ScrollType::Down)
            scrollDown(scroller);
        else
            scrollUp(scroller);
        endPass(scroller);
        awaitShownCopy(scroller);
    } while (scrollHoverActive == 1 && scrollStopRequest != 1 && scroller.current());
    scrollStopRequest = 0;
    return 0;
}

bool scrollWorkerRunning()
{
    return scrollThread && WaitForSingleObject(scrollThread, 0) == WAIT_TIMEOUT;
}

bool startScrollHover(ScrollType type)
{
    if (scrollWorkerRunning() || scrollHoverActive == 1 || scrollStopRequest == 1 || !tallMenuCopy)
        return false;
    closeEndedScrollThread();
    scrollHoverActive = 1;
    scrollThread = CreateThread(nullptr, 0, scrollThreadProcedure,
                                reinterpret_cast<LPVOID>(static_cast<INT_PTR>(type)), 0, nullptr);
    if (!scrollThread) {
        scrollHoverActive = 0;
        return false;
    }
    return true;
}

void stopScrollWorker()
{
    if (!scrollThread)
        return;
    if (scrollWorkerRunning()) {
        scrollStopRequest = 1;
        WholeMenuLockRelease release;
        waitHandlingSentMessages(scrollThread, STOP_WAIT_MS);
    }
    closeEndedScrollThread();
    if (!scrollThread)
        scrollStopRequest = 0;
}

void keyboardScroll(ScrollType type)
{
    stopScrollWorker();
    if (type == ScrollType::Down || type == ScrollType::Up)
        scrollHoverActive = 0;
    menuScrollWorker(type);
}

// ---- 6. Following the selection ----------------------------------------------------------

void followTallMenuSelect(WPARAM wParam, LPARAM lParam)
{
    const WPARAM key = lastScrollArrowKey;
    lastScrollArrowKey = 0;
    if (!tallMenuCopy || reinterpret_cast<HMENU>(lParam) != tallMenuCopy || HIWORD(wParam) == 0xFFFF)
        return;
    if (!tallMenuWindow)
        tallMenuWindow = windowShowingMenu(tallMenuCopy);
    Scroller scroller;
    scroller.copy = tallMenuCopy;
    const int position = positionOfSelection(scroller, LOWORD(wParam));
    const int value = valueAt(scroller, position);
    // From no highlight the first key takes an end item, often a scroll
    // item: the highlight passing on the way to its place starts nothing.
    if (restoreSelectionsPending > 0 && --restoreSelectionsPending > 0)
        return;
    if (key == VK_DOWN || key == VK_UP) {
        const int count = countOf(scroller);
        const bool down = key == VK_DOWN;
        const auto step = [&](ScrollType type) {
            keyboardScroll(type);
            // A copy being tracked again gets its highlight in the new popup.
            if (!retrackUnderWay())
                keepHighlightAt(scroller, position);
        };
        if (down && value == TOP_SCROLL_VALUE && valueAt(scroller, count - 1) != BOTTOM_SCROLL_VALUE) {
            step(ScrollType::FromTop);
            postHighlightKey(VK_HOME);
        } else if (!down && value == BOTTOM_SCROLL_VALUE && valueAt(scroller, 0) != TOP_SCROLL_VALUE) {
            step(ScrollType::FromEnd);
            postHighlightKey(VK_END);
        } else if (!down && (value == SPACER_VALUE || value == TOP_SCROLL_VALUE)) {
            step(ScrollType::Up);
            postSelectionMove(retrackUnderWay() ? -1 : position, 1);
        } else if (down && (value == SPACER_VALUE || value == BOTTOM_SCROLL_VALUE)) {
            step(ScrollType::Down);
            const int shown = countOf(scroller);
            postSelectionMove(retrackUnderWay() ? shown : position, shown - 3);
        } else if (value == 0) {
            scrollHoverActive = 0;
        }
        return;
    }
    if (scrollStopRequest != 0)
        return;
    if (value == NO_ITEM) {
        scrollHoverActive = 0;
        return;
    }
    if (value == TOP_SCROLL_VALUE)
        startScrollHover(ScrollType::Up);
    else if (value == BOTTOM_SCROLL_VALUE)
        startScrollHover(ScrollType::Down);
    else if (value == 0)
        scrollHoverActive = 0;
}

}  // namespace tavlin
