// Window tracking: the creation hook, the per-window records and the links of
// every record to the root of its composition.
//
// Sections:
//   1. Records: lookup, freeing, forgetting stale links
//   2. Kinds
//   3. The creation hook
//   4. Attaching a record
//   5. Composition links
#include "render_internal.h"

#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "panel/panel_internal.h"

#include <commctrl.h>

#include <cwctype>
#include <new>
#include <string>

namespace tavlin {

namespace {

std::wstring classNameOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    // A failed GetClassNameW leaves the zeroed buffer, so the result is an empty string rather
    // than garbage.
    return name;
}

void deleteObject(HGDIOBJ& object)
{
    if (object)
        DeleteObject(object);
    object = nullptr;
}

// Deletes a memory DC after putting back the bitmap it was made with, so the
// buffer selected into it is free to be deleted.
void deleteMemoryDC(HDC& dc, HGDIOBJ& initialBitmap)
{
    if (!dc)
        return;
    if (initialBitmap)
        SelectObject(dc, initialBitmap);
    DeleteDC(dc);
    dc = nullptr;
    initialBitmap = nullptr;
}

// Every GDI object a record holds: the static brush, the diverted DCs and
// their buffers, the clip regions and the null DC.
void freeRecordObjects(TrackWin& record)
{
    // The memory DCs go before the buffers: a bitmap still selected into a DC cannot be deleted.
    releaseStaticBrush(&record);
    deleteMemoryDC(record.clientDC, record.clientDCInitialBitmap);
    deleteMemoryDC(record.windowDC, record.windowDCInitialBitmap);
    // deleteObject takes an HGDIOBJ by reference, so each handle passes through a local copy. Only
    // the copy is nulled there; the record's own field has to be cleared separately.
    for (HBITMAP* buffer : {&record.clientBuffer, &record.windowBuffer}) {
        HGDIOBJ object = *buffer;
        deleteObject(object);
        *buffer = nullptr;
    }
    for (HRGN* region : {&record.clientClip, &record.windowClip, &record.nullRegion, &record.composedPaintClip}) {
        HGDIOBJ object = *region;
        deleteObject(object);
        *region = nullptr;
    }
    if (record.nullDC)
        DeleteDC(record.nullDC);
    record.nullDC = nullptr;
}

// Marks the panels and pages from `from` up to the root as holding foreign
// children (windows that are neither panels nor pages).
void markForeignChildren(TrackWin* from, const TrackWin* root)
{
    // Called with a page that directly holds a foreign window, this marks that page, its panel,
    // and each panel or page further out. Other kinds on the way are stepped over, and the root is
    // marked before the walk stops.
    int depth = 0;
    for (TrackWin* link = from; link && depth < 4096; link = link->parentTrack, ++depth) {
        if (isPanelOrPage(link))
            link->hasForeignChildren = 1;
        if (link == root)
            break;
    }
}

}  // namespace

// ---- 1. Records: lookup, freeing, forgetting stale links --------------------------

void releaseStaticBrush(TrackWin* record)
{
    // The brush and its pixels are dropped together so that neither outlives the other. Safe to
    // repeat: noteShown calls it when the parent changed, and onWindowPosChanging on every
    // announced move.
    if (record->staticBrush)
        DeleteObject(record->staticBrush);
    record->staticBrush = nullptr;
    record->staticBrushPixels.clear();
}

// The map answers the lookup; the atom only tells whether tracking is set up at all. The lock is
// released on return, so the pointer holds only until the window's WM_NCDESTROY frees the record.
// Code that passes a message on therefore looks the record up again before using it.
TrackWin* trackRecordOf(HWND window)
{
    if (!window || !atomOf(PropertyAtom::TrackWin))
        return nullptr;
    LockGuard guard(compositionLock);
    const auto found = trackRecordsByWindow.find(window);
    return found == trackRecordsByWindow.end() ? nullptr : found->second;
}

// Lists the children from the top of the Z order down, asking the system only when the kept list
// is out of date. The list may hold untracked windows, so callers still look each one up.
// Returning a copy lets them walk it without the lock while messages change the original.
std::vector<HWND> childWindowsInOrder(TrackWin* record)
{
    LockGuard guard(compositionLock);
    if (!record->childOrderKnown) {
        record->childOrder.clear();
        for (HWND child = GetWindow(record->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            record->childOrder.push_back(child);
        record->childOrderKnown = 1;
    }
    return record->childOrder;
}

// Null is accepted because callers pass parentTrack unchecked. The lock is taken again here while
// freeTrackWin already holds it, so compositionLock must stay re-entrant.
void forgetChildOrder(TrackWin* record)
{
    LockGuard guard(compositionLock);
    if (record)
        record->childOrderKnown = 0;
}

// Frees a record at its window's WM_NCDESTROY and clears every pointer to it.
void freeTrackWin(TrackWin* record)
{
    LockGuard guard(compositionLock);
    // Erasing from the live set doubles as the test for a second call: a record already freed is
    // not found, and nothing of it is read.
    if (!liveTrackRecords.erase(record))
        return;
    // The window's entry is erased only while it still names this record, so an entry for another
    // record under the same handle survives.
    if (const auto found = trackRecordsByWindow.find(record->window);
        found != trackRecordsByWindow.end() && found->second == record)
        trackRecordsByWindow.erase(found);
    RemovePropW(record->window, MAKEINTATOM(atomOf(PropertyAtom::TrackWin)));
    freeRecordObjects(*record);
    if (record->ownPanel && isLivePanel(record->ownPanel) && record->ownPanel->trackingRecord == record)
        record->ownPanel->trackingRecord = nullptr;
    if (record->ownPage && isLivePage(record->ownPage) && record->ownPage->trackingRecord == record)
        record->ownPage->trackingRecord = nullptr;
    // Windows re-parented away from this one still point at it.
    for (TrackWin* child : record->childTracks)
        child->parentTrack = nullptr;
    // The loop above clears parentTrack directly: setParentTrack would erase from childTracks
    // while it is being iterated. The call below takes the record out of its own parent's set,
    // which must happen before the delete or the parent would keep a dangling pointer.
    record->childTracks.clear();
    setParentTrack(record, nullptr);
    delete record;
}

// The one place that changes a live link between records: it keeps parentTrack and the parent's
// childTracks in step, which freeTrackWin relies on to find everything pointing at a record. Both
// the old and the new parent lose their kept child order.
void setParentTrack(TrackWin* record, TrackWin* parent)
{
    if (!record || record->parentTrack == parent)
        return;
    forgetChildOrder(record->parentTrack);
    forgetChildOrder(parent);
    if (record->parentTrack)
        record->parentTrack->childTracks.erase(record);
    record->parentTrack = parent;
    if (parent)
        parent->childTracks.insert(record);
}

// The panel pointer is only compared, never read. Records rooted in the panel lose all their
// composition links; records that merely have it as a nearer panel keep their root and lose just
// that pointer.
void forgetPanelLinks(const PanelEx* panel)
{
    for (TrackWin* record : liveTrackRecords) {
        if (record->rootPanel == panel) {
            record->rootWindow = record->rootPageWindow = nullptr;
            record->rootPanel = nullptr;
            record->rootPage = nullptr;
            record->enclosingPanel = nullptr;
        }
        if (record->enclosingPanel == panel)
            record->enclosingPanel = nullptr;
        if (record->ownPanel == panel)
            record->ownPanel = nullptr;
    }
}

// The root panel and window stay, since only the page goes. With rootPage null, linkComposition's
// shortcut no longer matches a root panel that shows another page, and the next link call walks
// the composition afresh.
void forgetPageLinks(const PanelExPage* page)
{
    for (TrackWin* record : liveTrackRecords) {
        if (record->rootPage == page) {
            record->rootPage = nullptr;
            record->rootPageWindow = nullptr;
        }
        if (record->ownPage == page)
            record->ownPage = nullptr;
    }
}

// Sets the flag alone; the links, transparency and page extents that go with a change of
// visibility are handled by noteShown.
int setTrackWinVisible(TrackWin* record, uint8_t visible)
{
    if (record)
        record->visible = visible;
    return 0;
}

// ---- 2. Kinds ------------------------------------------------------------------------

KindOfClass classifyWindowClass(const wchar_t* className, const wchar_t* parentClass, LONG style)
{
    // Comparisons are exact, including case, except for rich edits, whose class name varies by
    // version: "RICHEDIT50W" lowers to "richedit50w" and matches the substring. The second value
    // of each result is libraryErases, which onEraseBackground acts on, and the third neverDivert.
    const std::wstring name = textOf(className);
    auto is = [&](const wchar_t* candidate) { return name == candidate; };
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));

    if (is(L"Tavlin_PanelEx"))
        return {KIND_PANELEX, 0, 0};
    if (is(L"Tavlin_PanelExPage"))
        return {KIND_PANELEXPAGE, 0, 0};
    if (is(L"ToolbarWindow32"))
        return {KIND_TOOLBAR, 0, 0};
    if (is(L"ComboBox"))
        return {KIND_COMBOBOX, 0, 0};
    // The edit inside a combo box has the same class as a free-standing one; only the parent's
    // class tells them apart.
    if (is(L"Edit"))
        return textOf(parentClass) == L"ComboBox" ? KindOfClass{KIND_COMBOEDIT, 0, 0} : KindOfClass{KIND_EDIT, 1, 0};
    if (is(L"msctls_progress32"))
        return {KIND_PROGRESS, 1, 0};
    if (is(L"Button"))
        return (style & 7) == 7 ? KindOfClass{KIND_GROUPBOX, 1, 0} : KindOfClass{KIND_BUTTON, 1, 0};
    if (is(containerWindowClass))
        return {KIND_CONTAINER, 0, 0};
    if (is(L"SysTabControl32"))
        return {KIND_TAB, 1, 0};
    if (is(L"ReBarWindow32"))
        return {KIND_REBAR, 0, 0};
    if (is(L"ScrollBar"))
        return {KIND_SCROLLBAR, 1, 0};
    if (is(L"Tavlin_ScrollbarBox"))
        return {KIND_SCROLLBARBOX, 0, 0};
    if (is(L"Static"))
        return {KIND_STATIC, 1, 0};
    if (lower.find(L"richedit") != std::wstring::npos)
        return {KIND_RICHEDIT, 1, 0};
    if (is(L"ListBox"))
        return {KIND_LISTBOX, 1, 0};
    if (is(L"SysListView32"))
        return {KIND_LISTVIEW, 1, 0};
    if (is(L"SysHeader32"))
        return {KIND_HEADER, 0, 0};
    if (is(L"msctls_updown32"))
        return {KIND_UPDOWN, 0, 0};
    if (is(splitterWindowClass))
        return {KIND_SPLITTERWINDOW, 0, 0};
    if (is(L"SysTreeView32"))
        return {KIND_TREEVIEW, 1, 0};
    if (is(L"msctls_trackbar32"))
        return {KIND_TRACKBAR, 0, 0};
    if (is(L"SysMonthCal32"))
        return {KIND_MONTHCAL, 0, 0};
    if (is(webViewWindowClass))
        return {KIND_WEBBROWSER, 1, 1};
    if (is(L"Shell Embedding"))
        return {KIND_SHELLEMBEDDING, 1, 1};
    if (is(L"Internet Explorer_Server"))
        return {KIND_IESERVER, 1, 1};
    if (is(L"Shell DocObject View"))
        return {KIND_SHELLDOCOBJECTVIEW, 1, 1};
    // Unknown classes are still tracked and linked, with neither flag set.
    return {KIND_OTHER, 0, 0};
}

// ---- 3. The creation hook ----------------------------------------------------------

namespace {

void preparePopupMenuWindow(HWND window)
{
    if (!dwmCompositionEnabled) {
        const DWORD classStyle = GetClassLongW(window, GCL_STYLE);
        // Moving to another title of the menu bar must not restore the old screen bits.
        const bool otherTitle = menuBarTracking && menuBarHotTitle != -1 && menuBarHotTitle != lastPopupTitle;
        // The style belongs to the class and so outlasts this window, which is why the bit is also
        // put back. With lastPopupTitle 1 and hot title 2 it is removed; when title 2 opens again,
        // both are 2 and it returns.
        const DWORD wanted = otherTitle ? classStyle & ~static_cast<DWORD>(CS_SAVEBITS) : classStyle | CS_SAVEBITS;
        if (wanted != classStyle)
            SetClassLongW(window, GCL_STYLE, static_cast<LONG>(wanted));
    }
    popupMenuWindow = window;
    popupMenuSavedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(menuWindowProc)));
    if (menuBarTracking) {
        // Redraw is on only for this one paint: RDW_UPDATENOW makes the bar show its new hot title
        // before the call returns, and then the bar is left with redraw off.
        SendMessageW(activeMenuBar, TB_SETHOTITEM, static_cast<WPARAM>(menuBarHotTitle), 0);
        SendMessageW(activeMenuBar, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(activeMenuBar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASENOW);
        SendMessageW(activeMenuBar, WM_SETREDRAW, FALSE, 0);
        // Remembered for the comparison above when the next menu window is created.
        lastPopupTitle = menuBarHotTitle;
    }
}

void onWindowCreated(HWND window)
{
    const std::wstring name = classNameOf(window);
    // The hook runs before the window handles WM_CREATE, so a toolbar already has CCS_NODIVIDER
    // when it sets itself up. While a library menu is shown, the system's shadow window is
    // destroyed as soon as it appears; the library keeps its own shadows in menuShadowSets.
    if (shownMenuHandle && name == L"#32768")
        preparePopupMenuWindow(window);
    else if (shownMenuHandle && name == L"SysShadow")
        DestroyWindow(window);
    else if (name == L"ToolbarWindow32")
        SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | CCS_NODIVIDER);
}

void onWindowDestroyed(HWND window)
{
    // Every WM_DESTROY seen by the hook comes here, so the cheap test goes first and the class
    // name is fetched only while shadow sets exist.
    if (menuShadowSets.empty() || classNameOf(window) != L"#32768")
        return;
    for (size_t i = 0; i < menuShadowSets.size();) {
        if (menuShadowSets[i]->menuWindow == window) {
            for (HWND shadow : menuShadowSets[i]->shadows)
                if (shadow)
                    DestroyWindow(shadow);
            // Erasing moves the next set into position i, so i advances only when nothing was
            // erased. With sets 0 and 1, erasing 0 leaves the former 1 to be examined at i = 0.
            menuShadowSets.erase(menuShadowSets.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace

// Sees sent messages before the window procedure does, which lets a record exist before the window
// handles its creation. The message itself is always handed on to the next hook.
LRESULT CALLBACK callWndProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && lParam) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        switch (sent->message) {
        // A top-level window can receive WM_GETMINMAXINFO before WM_NCCREATE, so whichever comes
        // first attaches the record. The lookup keeps the second from attaching another, and
        // windows that existed before the hook may be picked up by a later WM_GETMINMAXINFO.
        case WM_NCCREATE:
        case WM_GETMINMAXINFO:
            if (atomOf(PropertyAtom::TrackWin) && !trackRecordOf(sent->hwnd))
                attachTrackWin(sent->hwnd);
            break;
        case WM_CREATE:
            // The system lists a new window among its siblings only by now.
            if (const TrackWin* record = trackRecordOf(sent->hwnd))
                forgetChildOrder(record->parentTrack);
            onWindowCreated(sent->hwnd);
            break;
        case WM_DESTROY:
            onWindowDestroyed(sent->hwnd);
            break;
        case WM_MENUSELECT:
            // The system sends it to the owner; no message filter sees it.
            trackMenuSelect(sent->wParam, sent->lParam);
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// ---- 4. Attaching a record ------------------------------------------------------------

namespace {

// A message-only window, or one below it: its top window's parent is the
// message-window root. GetParent never reports HWND_MESSAGE, so the root is
// found from any message-only window.
bool isMessageOnlyWindow(HWND window)
{
    if (GetParent(window) == HWND_MESSAGE)
        return true;
    HWND top = GetAncestor(window, GA_ROOT);
    HWND above = GetAncestor(top ? top : window, GA_PARENT);
    // Ordinary top-level windows have the desktop as parent and leave here, before any search for
    // the message root.
    if (!above || above == GetDesktopWindow())
        return false;
    // The root is kept between calls and looked up again only if it is no longer a window. If none
    // is found it stays null, which cannot equal the non-null window above, so the answer is
    // false.
    static HWND messageRoot = nullptr;
    if (!messageRoot || !IsWindow(messageRoot))
        if (HWND any = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr))
            messageRoot = GetAncestor(any, GA_PARENT);
    return above == messageRoot;
}

// Where the system lists a new window among its parent's children only after
// WM_NCCREATE, the walk from the root misses it: link it from its parent.
void linkFromParent(TrackWin* record)
{
    TrackWin* parent = record->parentTrack;
    // Nothing to do when the walk already linked the record, or when the parent belongs to no
    // composition.
    if (record->rootPanel || !parent || !parent->rootPanel)
        return;
    TrackWin* root = trackRecordOf(parent->rootWindow);
    if (!root)
        return;
    // The enclosing panel is the nearest one: the parent itself if it is a panel, otherwise the
    // one the parent already lies in.
    linkComposition(record, root, parent->kind == KIND_PANELEX ? parent->ownPanel : parent->enclosingPanel);
    // As the walk would: a window that is neither directly on a panel or page is foreign.
    if (!record->rootPanel || isPanelOrPage(record) || !isPanelOrPage(parent))
        return;
    markForeignChildren(parent, root);
}

}  // namespace

int attachTrackWin(HWND window)
{
    if (!atomOf(PropertyAtom::TrackWin) || !IsWindow(window) || isMessageOnlyWindow(window))
        return 0;
    // Runs inside a hook callback, which an exception must not leave; without memory the window
    // simply stays untracked.
    auto* record = new (std::nothrow) TrackWin;
    if (!record)
        return 0;
    record->window = window;
    record->parent = GetParent(window);
    // The parent may be untracked, which leaves parentTrack null and the record at the top of its
    // chain.
    setParentTrack(record, trackRecordOf(record->parent));
    const LONG extendedStyle = GetWindowLongW(window, GWL_EXSTYLE);
    // Read before the style is added below, so it reflects what the window was created with.
    record->hadTransparentStyle = (extendedStyle & WS_EX_TRANSPARENT) ? 1 : 0;

    const std::wstring name = classNameOf(window);
    const std::wstring parentName = record->parent ? classNameOf(record->parent) : std::wstring();
    const KindOfClass kind = classifyWindowClass(name.c_str(), parentName.c_str(), GetWindowLongW(window, GWL_STYLE));
    record->kind = kind.kind;
    record->libraryErases = kind.libraryErases;
    record->neverDivert = kind.neverDivert;

    // A child of a page is composited from the start.
    if (record->parentTrack && record->parentTrack->kind == KIND_PANELEXPAGE)
        SetWindowLongW(window, GWL_EXSTYLE, extendedStyle | WS_EX_TRANSPARENT);

    record->savedProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    {
        // Both the record's registration and savedProc must be in place before the procedure is
        // replaced: trackWinProc returns 0 for a window without a record and passes everything
        // else on through savedProc.
        LockGuard guard(compositionLock);
        liveTrackRecords.insert(record);
        trackRecordsByWindow[window] = record;
    }
    SetPropW(window, MAKEINTATOM(atomOf(PropertyAtom::TrackWin)), record);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(trackWinProc));

    debugLog(L"trackwin: " + std::to_wstring(reinterpret_cast<uintptr_t>(window)) + L" " + name + L" callback: " +
             std::to_wstring(reinterpret_cast<uintptr_t>(record->savedProc)));
    // Links are set only once the record is registered, since the walk finds children through
    // trackRecordOf. The second call acts only if this one left the record without a root panel.
    linkComposition(record, nullptr, nullptr);
    linkFromParent(record);
    return 0;
}

// ---- 5. Composition links -------------------------------------------------------------

TrackWin* findCompositionRoot(TrackWin* record)
{
    // The walk does not stop at the first panel, so the outermost wins: for a button on a page of
    // panel B, which lies on a page of panel A, the root is A. Null means no panel at or above the
    // record.
    TrackWin* root = nullptr;
    int depth = 0;
    for (TrackWin* link = record; link && depth < 4096; link = link->parentTrack, ++depth)
        if (link->kind == KIND_PANELEX)
            root = link;
    return root;
}

namespace {

// The page must not be null; linkComposition checks that before calling.
void setLinks(TrackWin* record, TrackWin* root, PanelEx* panel, PanelExPage* page, PanelEx* enclosing)
{
    record->rootWindow = root->window;
    record->rootPageWindow = page->window;
    record->rootPanel = panel;
    record->rootPage = page;
    record->enclosingPanel = enclosing;
}

template <typename Visit>
void forEachTrackedChild(HWND window, Visit visit)
{
    // The next sibling is read after the visit, so a visit must not destroy or re-parent the
    // child. Untracked children are skipped together with everything below them.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (TrackWin* childRecord = trackRecordOf(child))
            visit(childRecord);
}

}  // namespace

// Without a root, the function finds it and relinks either the record's subtree or the whole
// composition; with a root, it links the record and recurses through its children.
int linkComposition(TrackWin* record, TrackWin* root, PanelEx* enclosing)
{
    // A hosted window whose parent is linked into the composition it belongs
    // to takes its links from the parent: only its own subtree changes, so
    // creating, showing or hiding many controls never walks the whole
    // composition each time.
    if (!root && record && !isPanelOrPage(record) && record->parentTrack && record->parentTrack->rootPanel) {
        TrackWin* parent = record->parentTrack;
        TrackWin* found = findCompositionRoot(record);
        // The parent's links are trusted only if they name the root found now and the page it
        // currently shows. After a page switch or a re-parenting they differ, and the full walk
        // below replaces them.
        if (found && found->window == parent->rootWindow && found->ownPanel == parent->rootPanel &&
            parent->rootPanel->currentPage == parent->rootPage) {
            linkComposition(record, found, parent->kind == KIND_PANELEX ? parent->ownPanel : parent->enclosingPanel);
            if (record->rootPanel && isPanelOrPage(parent))
                markForeignChildren(parent, found);
            return 0;
        }
    }
    if (!root) {
        root = findCompositionRoot(record);
        if (root) {
            root->hasForeignChildren = 0;
            // The walk restarts at the root instead of the record, so every tracked window below
            // gets fresh links and the foreign-children flags, cleared here and during the
            // descent, are built anew.
            record = root;
            enclosing = root->ownPanel;
            if (root->ownPanel && root->ownPanel->currentPage && root->ownPanel->currentPage->trackingRecord)
                root->ownPanel->currentPage->trackingRecord->hasForeignChildren = 0;
        }
    }
    if (root) {
        PanelEx* panel = root->ownPanel;
        PanelExPage* page = panel ? panel->currentPage : nullptr;
        // A root panel without a page links nothing: its windows keep their links.
        if (!page || !page->trackingRecord || !record)
            return 0;
        // Every window below gets the root's current page as rootPage, including those on pages
        // not shown.
        setLinks(record, root, panel, page, enclosing);
        bool foreignChild = false;
        forEachTrackedChild(record->window, [&](TrackWin* child) {
            setLinks(child, root, panel, page, enclosing);
            // Cleared before the descent into the child, which may set it again; clearing
            // afterwards would lose the marks made from below.
            if (isPanelOrPage(child))
                child->hasForeignChildren = 0;
            else if (isPanelOrPage(record))
                foreignChild = true;
            debugLog(L"Control: " + std::to_wstring(reinterpret_cast<uintptr_t>(child->window)) + L" " +
                     classNameOf(child->window));
            // The nested call sets the child's links a second time. A nested panel thus ends with
            // its own panel as enclosingPanel, and so do the windows below it down to the next
            // panel.
            linkComposition(child, root, child->kind == KIND_PANELEX ? child->ownPanel : enclosing);
        });
        // One mark after the loop serves any number of foreign children, since it climbs the same
        // chain to the root.
        if (foreignChild)
            markForeignChildren(record, root);
        return 0;
    }
    if (!record)
        return 0;
    // No panel at or above: leave any composition; a panel below starts its own.
    record->rootWindow = record->rootPageWindow = nullptr;
    record->rootPanel = nullptr;
    record->rootPage = nullptr;
    record->enclosingPanel = nullptr;
    // The children are passed no root either, so each looks for its own: a panel found below
    // becomes the root of a separate composition.
    forEachTrackedChild(record->window, [](TrackWin* child) { linkComposition(child, nullptr, nullptr); });
    return 0;
}

// Climbs from a window to the control that sits directly on a page: for the edit of a combo box on
// a page it returns the combo box, and for the combo box itself the same window.
HWND findPageControl(HWND window, HWND fallback)
{
    if (!fallback)
        fallback = window;
    HWND current = window;
    for (int depth = 0; depth < 4096; ++depth) {
        const TrackWin* record = trackRecordOf(current);
        // Untracked windows, windows outside a composition, panels, pages and records without a
        // tracked parent have no such control. The caller gets the fallback, which is the window
        // it passed in when it gave none.
        if (!record || !record->rootPanel || isPanelOrPage(record) || !record->parentTrack)
            return fallback;
        if (record->parentTrack->kind == KIND_PANELEXPAGE)
            return current;
        current = record->parentTrack->window;
    }
    return fallback;
}

}  // namespace tavlin
