// Rebar band layout: fill bands reaching down to the host's next child,
// sizable bands taking their row's height, and the placement of a host's
// rebars when it is resized.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

namespace {

// Works out the heights of rebar bands, both when the host or its rebar changes and while the user
// drags with the mouse. A layout pass first gives fill bands the free room of the host, then lets
// sizable bands follow their row. Mouse hooks turn a press on a band's edge into a captured drag
// that shifts height to a neighbour band or to the host window, and keep the layout in step while
// a whole band is moved. The drag state is shared in rebarSizing, with rebarBandBeingSized at -1
// while no edge is dragged.
constexpr UINT fillBandStyle = 0x20000 | 0x40000;
constexpr UINT sizableBandStyle = 0x800000;
// Room kept between a fill band and the child window below the rebar.
constexpr int fillBandGap = 5;

// Either of the two bits is enough to make a fill band.
bool isFill(UINT style) { return (style & fillBandStyle) != 0; }
bool isSizable(UINT style) { return (style & sizableBandStyle) != 0; }

// Bands of one row have the same top, so comparing tops is how the code here tells whether two
// bands share a row.
int bandTop(HWND rebar, int index)
{
    RECT box{};
    SendMessageW(rebar, RB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&box));
    return box.top;
}

int bandCount(HWND rebar) { return static_cast<int>(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0)); }

// The summed height of the rows that do not hold the band with the id.
int rebarOtherRowsHeight(HWND rebar, int id)
{
    const int own = static_cast<int>(SendMessageW(rebar, RB_IDTOINDEX, static_cast<WPARAM>(id), 0));
    // The start value -1 differs from the top of the first row, which is 0, so that row is counted
    // too.
    int sum = 0, lastTop = -1;
    const int count = bandCount(rebar);
    for (int i = 0; i < count; ++i) {
        const REBARBANDINFOW info = readRebarBand(rebar, i, RBBIM_LPARAM);
        const RebarGadget* gadget = gadgetOfBand(info.lParam);
        // Hidden bands are passed over before lastTop changes, so they neither add height nor
        // split a row.
        if (!gadget || !gadget->shown)
            continue;
        const int top = bandTop(rebar, i);
        RECT borders{};
        SendMessageW(rebar, RB_GETBANDBORDERS, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&borders));
        const int height = static_cast<int>(SendMessageW(rebar, RB_GETROWHEIGHT, static_cast<WPARAM>(i), 0)) +
                           borders.top + borders.bottom;
        // A row is added at its first shown band. If the band asked about comes later in that row,
        // the height is taken off again: with another band before it in a row of 40, 40 is added
        // and then subtracted. If it comes first, the row is never added, as the bands after it
        // have the same top.
        if (i != own && top != lastTop)
            sum += height;
        else if (i == own && top == lastTop)
            sum -= height;
        lastTop = top;
    }
    return sum;
}

// A fill band's height: down to the first other child under the host's
// centre line less the gap, never below 0.
void fillBand(HWND host, HWND rebar, int index, const REBARBANDINFOW& read)
{
    RebarGadget* gadget = gadgetOfBand(read.lParam);
    if (!gadget)
        return;
    const int other = rebarOtherRowsHeight(rebar, static_cast<int>(read.wID));
    const int at = static_cast<int>(SendMessageW(rebar, RB_IDTOINDEX, read.wID, 0));
    if (at < 0)
        return;
    REBARBANDINFOW band = readRebarBand(rebar, at, RBBIM_CHILDSIZE);
    RECT client{};
    GetClientRect(host, &client);
    // The remembered reserve applies when the search below finds no other child.
    int reserve = gadget->reserve;
    // Walks down the host's middle column one pixel at a time. Where no child lies, the call
    // returns the host itself, which is passed over like the rebar.
    for (int y = 0; y < client.bottom; ++y) {
        const HWND child = ChildWindowFromPoint(host, POINT{client.right / 2, y});
        if (child && child != rebar && child != host) {
            // In a client area 600 high with a child starting at 580, the reserve is 25. With
            // other rows of 30 the band gets 600 - 25 - 30 = 545.
            reserve = client.bottom - y + fillBandGap;
            // Only the first reserve found is remembered; later ones serve just the current pass.
            if (gadget->reserve == 0)
                gadget->reserve = reserve;
            break;
        }
    }
    // Computed with signed numbers because the field is unsigned: a negative result would turn
    // into a huge height.
    band.cyMinChild = static_cast<UINT>(std::max(0, static_cast<int>(client.bottom) - reserve - other));
    writeRebarBand(rebar, at, band, RBBIM_CHILDSIZE);
}

// A sizable band takes the height of a fill or sizable band in its row;
// alone in its row again, it gets its own back. True when that happened.
bool syncSizableBand(HWND rebar, int index, REBARBANDINFOW band)
{
    RebarGadget* gadget = gadgetOfBand(band.lParam);
    if (!gadget)
        return false;
    const int top = bandTop(rebar, index);
    const int count = bandCount(rebar);
    bool shared = false;
    for (int i = 0; i < count; ++i) {
        if (i == index)
            continue;
        const REBARBANDINFOW other = readRebarBand(rebar, i, RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_ID);
        // Plain bands in the row do not count; a sizable band follows only fill bands and other
        // sizable ones.
        if (!(isFill(other.fStyle) || isSizable(other.fStyle)) || bandTop(rebar, i) != top)
            continue;
        // The band's own height is saved once, before the first overwrite. 0 means nothing is
        // saved, so later passes do not replace it with a borrowed height.
        if (gadget->rowHeight == 0)
            gadget->rowHeight = static_cast<int>(band.cyMinChild);
        // With several such bands in the row, the last one read sets the height.
        band.cyMinChild = other.cyMinChild;
        writeRebarBand(rebar, index, band, RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_LPARAM);
        shared = true;
    }
    if (shared || gadget->rowHeight == 0)
        return false;
    band.cyMinChild = static_cast<UINT>(gadget->rowHeight);
    writeRebarBand(rebar, index, band, RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_LPARAM);
    // Cleared so that the restarted pass does not restore the same band again, and so that the
    // next shared row saves a fresh height.
    gadget->rowHeight = 0;
    return true;
}

}  // namespace

// A negative index or a failed read is reported by fMask being 0 in the result; otherwise fMask is
// the mask asked for.
REBARBANDINFOW readRebarBand(HWND rebar, int index, UINT mask)
{
    REBARBANDINFOW info{};
    info.cbSize = REBARBANDINFOW_V6_SIZE;
    info.fMask = mask;
    if (index < 0 || !SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)))
        info.fMask = 0;
    return info;
}

// Writes only the fields named by the mask, so a band read with a wider mask can be passed in. The
// struct is a copy, and the caller's own mask stays as it was.
void writeRebarBand(HWND rebar, int index, REBARBANDINFOW band, UINT mask)
{
    band.fMask = mask;
    SendMessageW(rebar, RB_SETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&band));
}

// Lays out the first rebar registered for the host. The result is 0 whether or not there is one.
int layoutRebarBands(HWND host)
{
    const auto found = std::find_if(rebarList.begin(), rebarList.end(), [&](const auto& rebar) { return rebar->host == host; });
    if (found == rebarList.end())
        return 0;
    const HWND rebar = (*found)->window;
    const UINT mask = RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_LPARAM;
    // Each restart gives one band its own height back, so this ends.
    for (bool again = true; again;) {
        again = false;
        const int count = bandCount(rebar);
        // Fill bands come first because sizable bands in the same row copy their height from them.
        for (int k = 0; k < count; ++k) {
            const REBARBANDINFOW band = readRebarBand(rebar, k, mask);
            if (isFill(band.fStyle))
                fillBand(host, rebar, k, band);
        }
        // Stops at the first restored band: its height changes the rows, so the fill bands have to
        // be worked out again before the others are looked at.
        for (int k = 0; k < count && !again; ++k) {
            const REBARBANDINFOW band = readRebarBand(rebar, k, mask);
            if (isSizable(band.fStyle))
                again = syncSizableBand(rebar, k, band);
        }
    }
    return 0;
}

// Adjusts a band's height when the toolbar in it wraps to more or fewer rows. The row count last
// seen is kept in the toolbar's record, and nothing is written while it stays the same.
void syncToolBarBandRows(HWND rebar)
{
    for (const auto& toolBar : toolBarList) {
        if (!IsWindow(toolBar->window))
            continue;
        // A toolbar sits in its band on its own panel, or directly.
        const HWND child = GetParent(toolBar->window) == rebar ? toolBar->window : toolBar->panel;
        if (!child || GetParent(child) != rebar)
            continue;
        const int rows = static_cast<int>(SendMessageW(toolBar->window, TB_GETROWS, 0, 0));
        if (rows == toolBar->rowCount)
            continue;
        const int count = bandCount(rebar);
        for (int i = 0; i < count; ++i) {
            REBARBANDINFOW band = readRebarBand(rebar, i, RBBIM_CHILD | RBBIM_CHILDSIZE);
            if (band.hwndChild != child)
                continue;
            const int buttonHeight = static_cast<short>(HIWORD(SendMessageW(toolBar->window, TB_GETBUTTONSIZE, 0, 0)));
            // What the band has beyond its button rows is carried over. One row of 22 in a band of
            // 26 leaves 4, so two rows give 2 * 22 + 4 = 48.
            const int extra = static_cast<int>(band.cyMinChild) - toolBar->rowCount * buttonHeight;
            band.cyMinChild = static_cast<UINT>(std::max(0, buttonHeight * rows + extra));
            writeRebarBand(rebar, i, band, RBBIM_CHILDSIZE);
            break;
        }
        // Recorded even when no band holds the toolbar, so the search is not repeated until the
        // count changes again.
        toolBar->rowCount = rows;
    }
}

// Puts each rebar of the host at its top left corner with the given width, lays out the bands and
// repaints. A negative sizeType leaves out the toolbar work at the end.
void placeHostRebars(HWND host, int sizeType, int width)
{
    // Goes by index because the messages sent in the body can change the list, which would
    // invalidate an iterator.
    for (size_t i = 0; i < rebarList.size(); ++i) {
        Rebar& rebar = *rebarList[i];
        if (rebar.host != host || !IsWindow(rebar.window))
            continue;
        if (!rebar.styleMark) {
            // This replaces the whole extended style instead of adding bits. styleMark makes it
            // happen at most once for a rebar.
            if (rebar.compositedStyle == 255)
                SetWindowLongW(rebar.window, GWL_EXSTYLE, WS_EX_COMPOSITED | WS_EX_TOOLWINDOW);
            rebar.styleMark = 255;
        }
        const HWND window = rebar.window;
        const int height = static_cast<int>(SendMessageW(window, RB_GETBARHEIGHT, 0, 0));
        // Drawing stays off over the move and the layout, so the heights in between are not seen.
        SendMessageW(window, WM_SETREDRAW, FALSE, 0);
        MoveWindow(window, 0, 0, width, height, FALSE);
        layoutRebarBands(host);
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        // At -1 an edge drag is resizing the host. Only the part already due for painting is
        // redrawn then, grown by 2 pixels above and below, instead of the whole rebar.
        if (windowSizingActive == -1) {
            RECT update{};
            GetUpdateRect(window, &update, FALSE);
            InflateRect(&update, 0, 2);
            HRGN region = CreateRectRgnIndirect(&update);
            RedrawWindow(window, nullptr, region, 0xB85);
            // RedrawWindow does not take over the region, so it has to be freed here at every step
            // of the drag.
            DeleteObject(region);
        } else {
            RedrawWindow(window, nullptr, nullptr, 0x785);
        }
        if (rebar.compositedStyle == 0 && sizeType >= 0) {
            if (sizeType == SIZE_RESTORED)
                syncToolBarBandRows(window);
            // Picks the toolbars exactly two levels below the host, such as those sitting directly
            // in its rebar.
            for (const auto& toolBar : toolBarList)
                if (IsWindow(toolBar->window) && GetParent(GetParent(toolBar->window)) == host)
                    RedrawWindow(toolBar->window, nullptr, nullptr, RDW_NOERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
        // The list may have changed under the messages sent.
        if (i >= rebarList.size() || rebarList[i].get() != &rebar)
            break;
    }
}

// Sorts the notifications of known rebars: band drags and chevron presses go to their own
// handlers, and a changed layout is worked out again here. Those of other controls are ignored.
void onRebarNotify(HWND host, const NMHDR& header)
{
    const auto isOurs = std::any_of(rebarList.begin(), rebarList.end(),
                                    [&](const auto& rebar) { return rebar->window == header.hwndFrom; });
    if (!isOurs)
        return;
    if (header.code == RBN_BEGINDRAG || header.code == RBN_ENDDRAG) {
        onRebarBandDrag(host, header);
        return;
    }
    if (header.code == RBN_CHEVRONPUSHED) {
        // The cast holds because this code is sent with the larger chevron structure, of which the
        // header is the first member.
        onRebarChevron(reinterpret_cast<const NMREBARCHEVRON&>(header));
        return;
    }
    if (header.code != RBN_LAYOUTCHANGED)
        return;
    // With drawing off, the band writes of the layout show up as one change; the host's rebars are
    // painted at once afterwards.
    SendMessageW(header.hwndFrom, WM_SETREDRAW, FALSE, 0);
    layoutRebarBands(host);
    SendMessageW(header.hwndFrom, WM_SETREDRAW, TRUE, 0);
    for (const auto& rebar : rebarList)
        if (rebar->host == host)
            RedrawWindow(rebar->window, nullptr, nullptr, RDW_UPDATENOW | RDW_NOERASE);
}

// ---- Sizing bands with the mouse ---------------------------------------------------------

namespace {

constexpr int edgeReach = 2;       // pixels around a band edge that grab it
constexpr int neighbourGap = 6;    // an edge stays this far from the neighbour's far edge
constexpr int floorMargin = 4;     // over the tallest plain band of the row

// The arrow is set by hand because the pointer may rest, and then no message would replace the
// size cursor. The mode is reset even when no hook was installed.
void removeCursorHook()
{
    if (rebarSizing.cursorHook) {
        UnhookWindowsHookEx(rebarSizing.cursorHook);
        rebarSizing.cursorHook = nullptr;
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    rebarSizing.cursorMode = 0;
}

// Called after a window has handled WM_SETCURSOR, so the cursor set here wins over the window's
// own. Mode -1 stands for a pointer on an edge and -2 for a running drag; any other mode brings
// back the arrow.
LRESULT CALLBACK rebarCursorHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code >= 0 && message && message->message == WM_SETCURSOR) {
        if (rebarSizing.cursorMode == -1 || rebarSizing.cursorMode == -2) {
            SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
        } else {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            rebarSizing.cursorMode = 0;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// d limited so that the band keeps floor + 4 pixels: the limit when it lies
// between d and 0, else no move.
int keepFloor(int d, int height, int floor)
{
    // With height 40 and floor 30, a d of -10 would leave 30, so the limit 30 + 4 - 40 = -6 is
    // returned and 34 remain. At height 32 the limit is 2, which does not lie between a negative d
    // and 0, so nothing moves.
    if (height + d - floorMargin >= floor)
        return d;
    const int limited = floor + floorMargin - height;
    return (limited >= std::min(d, 0) && limited <= std::max(d, 0)) ? limited : 0;
}

// Shortens a move to the limit if the limit lies on the way from 0 to d. A limit already passed
// gives 0, so the move is dropped and not reversed.
int between(int limit, int d) { return (limit >= std::min(0, d) && limit <= std::max(0, d)) ? limit : 0; }

// Moves one edge of band k to y; edge 0 is the top, any other value the bottom. The y is in the
// host's client coordinates and RB_GETRECT answers in the rebar's: the two agree because
// placeHostRebars puts the rebar at the host's 0, 0.
void dragRebarBandEdge(HWND rebar, int k, int edge, int y)
{
    RECT own{};
    SendMessageW(rebar, RB_GETRECT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&own));
    const int height = own.bottom - own.top;
    const int count = bandCount(rebar);
    // The tallest plain band in the row sets the floor, since such a band does not shrink with the
    // dragged one.
    int floor = 0;
    for (int i = 0; i < count; ++i) {
        if (i == k || bandTop(rebar, i) != own.top)
            continue;
        const REBARBANDINFOW other = readRebarBand(rebar, i, RBBIM_STYLE | RBBIM_CHILDSIZE);
        if (!isFill(other.fStyle) && !isSizable(other.fStyle))
            floor = std::max(floor, static_cast<int>(other.cyMinChild));
    }
    // For the bottom edge this finds the first band of the next row down, for the top edge the
    // last band of the row above.
    int neighbour = -1;
    if (edge != 0) {
        for (int i = k + 1; i < count && neighbour < 0; ++i)
            if (bandTop(rebar, i) > own.top)
                neighbour = i;
    } else {
        for (int i = k - 1; i >= 0 && neighbour < 0; --i)
            if (bandTop(rebar, i) < own.top)
                neighbour = i;
    }
    REBARBANDINFOW band = readRebarBand(rebar, k, RBBIM_CHILDSIZE);
    REBARBANDINFOW next = neighbour >= 0 ? readRebarBand(rebar, neighbour, RBBIM_STYLE | RBBIM_CHILDSIZE) : REBARBANDINFOW{};
    // Height can be traded only with a fill or sizable band. Next to a plain band, or with no row
    // on that side, the host window grows or shrinks instead.
    const bool resizesHost = neighbour < 0 || !(isFill(next.fStyle) || isSizable(next.fStyle));
    if (resizesHost) {
        const HWND host = rebarSizing.host;
        // A maximized host keeps its size, so the drag has no effect there.
        if (IsZoomed(host))
            return;
        // For both edges a positive d means that the band grows: the bottom edge moved down or the
        // top edge moved up.
        int d = edge != 0 ? y - own.bottom : own.top - y;
        d = keepFloor(d, height, floor);
        // Set before the host is moved, so that placeHostRebars repaints sparingly and endEdgeDrag
        // knows it has to finish the host.
        windowSizingActive = -1;
        RECT frame{};
        GetWindowRect(host, &frame);
        if (edge != 0) {
            RECT desktop{};
            GetClientRect(GetDesktopWindow(), &desktop);
            // With the frame's bottom at 1060 on a desktop of 1080, a d of 30 is cut to 20.
            if (frame.bottom + d > desktop.bottom)
                d = between(desktop.bottom - frame.bottom, d);
        } else if (frame.top - d < 0) {
            // A frame whose top is at 10 can grow upward by 10 at most.
            d = between(frame.top, d);
        }
        band.cyMinChild = static_cast<UINT>(std::max(0, static_cast<int>(band.cyMinChild) + d));
        // Must come before MoveWindow, which sends its size messages before it returns; a layout
        // done in answer to them has to find the new height.
        writeRebarBand(rebar, k, band, RBBIM_CHILDSIZE);
        // For the top edge the frame moves up by d and grows by d, so its bottom stays in place.
        const int top = edge != 0 ? frame.top : frame.top - d;
        MoveWindow(host, frame.left, top, frame.right - frame.left, frame.bottom - frame.top + d, TRUE);
        return;
    }
    RECT farBand{};
    SendMessageW(rebar, RB_GETRECT, static_cast<WPARAM>(neighbour), reinterpret_cast<LPARAM>(&farBand));
    int d = 0;
    if (edge != 0) {
        // The edge stops 6 pixels short of the neighbour's far side: with that at 100, y goes no
        // further than 94.
        y = std::min(y, static_cast<int>(farBand.bottom) - neighbourGap);
        d = y - own.bottom;
    } else {
        y = std::max(y, static_cast<int>(farBand.top) + neighbourGap);
        d = own.top - y;
    }
    d = keepFloor(d, height, floor);
    // The neighbour gives up at most its own height: a band it cannot shrink
    // would be pushed on, and the limit with it.
    d = std::min(d, static_cast<int>(next.cyMinChild));
    // What this band gains the neighbour loses: heights 50 and 30 with a d of 10 become 60 and 20,
    // so the rebar as a whole keeps its height.
    band.cyMinChild = static_cast<UINT>(std::max(0, static_cast<int>(band.cyMinChild) + d));
    next.cyMinChild = static_cast<UINT>(std::max(0, static_cast<int>(next.cyMinChild) - d));
    SendMessageW(rebar, WM_SETREDRAW, FALSE, 0);
    writeRebarBand(rebar, k, band, RBBIM_CHILDSIZE);
    writeRebarBand(rebar, neighbour, next, RBBIM_STYLE | RBBIM_CHILDSIZE);
    SendMessageW(rebar, WM_SETREDRAW, TRUE, 0);
}

// Ends an edge drag, whether by release of the button, loss of the capture or a call from
// forgetRebarDrag.
void endEdgeDrag()
{
    removeCursorHook();
    rebarBandBeingSized = -1;
    // The state is cleared before ReleaseCapture because that call sends a message at once; code
    // run by it already finds no drag.
    const HWND captured = rebarSizing.captured;
    rebarSizing.captured = nullptr;
    // Released only if still held, so a capture that another window has taken since is left alone.
    if (captured && GetCapture() == captured)
        ReleaseCapture();
    // The host was resized during the drag, with parts of it painted sparingly. The last step
    // applies its frame once more and repaints everything, children included.
    if (windowSizingActive == -1 && IsWindow(rebarSizing.host)) {
        const HWND host = rebarSizing.host;
        SendMessageW(host, WM_SETREDRAW, TRUE, 0);
        RECT frame{};
        GetWindowRect(host, &frame);
        MoveWindow(host, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        RedrawWindow(host, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
    // Reset last: rebarMouseHook looks for edges again only at 0, so none is picked up while the
    // host is being finished.
    windowSizingActive = 0;
}

// Looks for a sizable band edge under the pointer, shows the size cursor there and, on a press of
// the left button, starts the drag. Dragging itself is left to rebarMouseHook.
void hoverOrPress(UINT message, const MOUSEHOOKSTRUCT& mouse)
{
    const HWND root = GetAncestor(mouse.hwnd ? mouse.hwnd : WindowFromPoint(mouse.pt), GA_ROOT);
    bool onEdge = false;
    for (const auto& rebar : rebarList) {
        if (rebar->host != root || !IsWindow(rebar->window))
            continue;
        POINT point = mouse.pt;
        ScreenToClient(rebar->host, &point);
        const int count = bandCount(rebar->window);
        for (int i = 0; i < count && !onEdge; ++i) {
            const REBARBANDINFOW band = readRebarBand(rebar->window, i, RBBIM_STYLE | RBBIM_LPARAM);
            const RebarGadget* gadget = gadgetOfBand(band.lParam);
            // Hidden bands are skipped, as are those without a gadget or without the sizable
            // style.
            if (!gadget || !gadget->shown || !isSizable(band.fStyle))
                continue;
            RECT box{};
            SendMessageW(rebar->window, RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&box));
            // An edge at 40 is caught from 38 to 42. On a very thin band where both edges match,
            // the top one wins.
            const bool top = point.y >= box.top - edgeReach && point.y <= box.top + edgeReach;
            const bool bottom = !top && point.y >= box.bottom - edgeReach && point.y <= box.bottom + edgeReach;
            if (!top && !bottom)
                continue;
            onEdge = true;
            // Installed once and kept while the pointer stays on an edge, on the thread that owns
            // the host.
            if (!rebarSizing.cursorHook)
                rebarSizing.cursorHook = SetWindowsHookExW(WH_CALLWNDPROCRET, rebarCursorHook, nullptr,
                                                           GetWindowThreadProcessId(rebar->host, nullptr));
            rebarSizing.cursorMode = -1;
            // A plain hover ends here, with the cursor changed but no drag begun.
            if (message != WM_LBUTTONDOWN && message != WM_NCLBUTTONDOWN)
                continue;
            if (GetForegroundWindow() != rebar->host)
                SetForegroundWindow(rebar->host);
            SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
            rebarSizing.cursorMode = -2;
            rebarBandBeingSized = i;
            rebarSizing.rebar = rebar->window;
            // 0 marks the top edge and -1 the bottom one, as dragRebarBandEdge expects.
            rebarSizing.edge = top ? 0 : -1;
            rebarSizing.host = rebar->host;
            // The press counts as the last position, so nothing is resized until the pointer
            // changes height.
            rebarSizing.lastY = point.y;
            rebarSizing.captured = top ? rebar->host : rebar->window;
            SetCapture(rebarSizing.captured);
        }
    }
    // The pointer has left every edge, so the cursor hook is no longer needed.
    if (!onEdge && rebarSizing.cursorHook)
        removeCursorHook();
}

// Handles the thread's mouse messages in two states: with no band being sized it looks for an
// edge, otherwise it follows the drag. While a whole band is moved it stays out of the way.
LRESULT CALLBACK rebarMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    const auto message = static_cast<UINT>(wParam);
    if (code == HC_ACTION && mouse && !rebarSizing.bandDragRebar) {
        if (rebarBandBeingSized == -1) {
            if (windowSizingActive == 0)
                hoverOrPress(message, *mouse);
        } else if (GetCapture() != rebarSizing.captured) {
            endEdgeDrag();  // the capture went elsewhere: no drag without the button
        } else if (message == WM_MOUSEMOVE) {
            POINT point = mouse->pt;
            ScreenToClient(rebarSizing.host, &point);
            // Sideways moves leave y as it is and cost no layout.
            if (point.y != rebarSizing.lastY) {
                dragRebarBandEdge(rebarSizing.rebar, rebarBandBeingSized, rebarSizing.edge, point.y);
                rebarSizing.lastY = point.y;
            }
        } else if (message == WM_LBUTTONUP || message == WM_NCLBUTTONUP) {
            endEdgeDrag();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keeps the layout and the toolbars' band heights in step while a band moves.
LRESULT CALLBACK rebarBandSyncHook(int code, WPARAM wParam, LPARAM lParam)
{
    const HWND rebar = rebarSizing.bandDragRebar;
    if (code == HC_ACTION && IsWindow(rebar)) {
        // The id stays with the band while it is moved; its index is what changes.
        const int index = static_cast<int>(SendMessageW(rebar, RB_IDTOINDEX, static_cast<WPARAM>(rebarSizing.bandDragId), 0));
        const int rows = static_cast<int>(SendMessageW(rebar, RB_GETROWCOUNT, 0, 0));
        // A new layout is worked out only when the band changed places or the number of rows
        // changed, not at each mouse message.
        if (index != rebarSizing.bandDragIndex || rows != rebarSizing.bandDragRowCount) {
            SendMessageW(rebar, WM_SETREDRAW, FALSE, 0);
            layoutRebarBands(rebarSizing.bandDragHost);
            SendMessageW(rebar, WM_SETREDRAW, TRUE, 0);
            rebarSizing.bandDragIndex = index;
            rebarSizing.bandDragRowCount = rows;
        }
        syncToolBarBandRows(rebar);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Calls act for each live toolbar that sits in the rebar directly or on a panel that does.
template <typename Act>
void forToolBarsInRebar(HWND rebar, Act act)
{
    for (const auto& toolBar : toolBarList)
        if (IsWindow(toolBar->window) && (GetParent(toolBar->window) == rebar || GetParent(toolBar->panel) == rebar))
            act(toolBar->window);
}

void endBandDrag()
{
    if (rebarSizing.bandDragHook)
        UnhookWindowsHookEx(rebarSizing.bandDragHook);
    rebarSizing.bandDragHook = nullptr;
    // Clearing this lets rebarMouseHook look for edges again.
    rebarSizing.bandDragRebar = nullptr;
}

}  // namespace

// The hook covers the calling thread only, so the call has to come from the thread that owns the
// rebars. A repeated call changes nothing.
void installRebarMouseHook()
{
    if (!rebarSizing.mouseHook)
        rebarSizing.mouseHook = SetWindowsHookExW(WH_MOUSE, rebarMouseHook, nullptr, GetCurrentThreadId());
}

// Ends an edge drag or a band drag that runs on this rebar, so that no hook goes on working with
// its window. Drags on other rebars continue.
void forgetRebarDrag(HWND rebar)
{
    if (rebarBandBeingSized != -1 && rebarSizing.rebar == rebar)
        endEdgeDrag();
    if (rebarSizing.bandDragRebar == rebar)
        endBandDrag();
}

// Starts or ends the tracking of a band the user moves. The position at the start is noted so that
// rebarBandSyncHook can tell when it changes.
void onRebarBandDrag(HWND host, const NMHDR& header)
{
    const HWND rebar = header.hwndFrom;
    if (header.code == RBN_BEGINDRAG) {
        const auto& drag = reinterpret_cast<const NMREBAR&>(header);
        rebarSizing.bandDragRebar = rebar;
        rebarSizing.bandDragId = static_cast<int>(drag.wID);
        rebarSizing.bandDragIndex = static_cast<int>(drag.uBand);
        rebarSizing.bandDragHost = host;
        // One hook however many drags begin.
        if (!rebarSizing.bandDragHook)
            rebarSizing.bandDragHook = SetWindowsHookExW(WH_MOUSE, rebarBandSyncHook, nullptr,
                                                         GetWindowThreadProcessId(rebar, nullptr));
        // The toolbars are composited for the length of the drag; the bit is added to their other
        // extended styles and taken off at the end.
        forToolBarsInRebar(rebar, [](HWND toolBar) {
            SetWindowLongW(toolBar, GWL_EXSTYLE, GetWindowLongW(toolBar, GWL_EXSTYLE) | WS_EX_COMPOSITED);
        });
        return;
    }
    // The hook goes first, so that it no longer runs while the toolbars are restored and
    // repainted.
    endBandDrag();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    forToolBarsInRebar(rebar, [](HWND toolBar) {
        SetWindowLongW(toolBar, GWL_EXSTYLE, GetWindowLongW(toolBar, GWL_EXSTYLE) & ~WS_EX_COMPOSITED);
        RedrawWindow(toolBar, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    });
}

}  // namespace tavlin
