// Rebar band layout: fill bands reaching down to the host's next child,
// sizable bands taking their row's height, and the placement of a host's
// rebars when it is resized.
#include "menus_internal.h"

#include "core/core_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

namespace {

constexpr UINT fillBandStyle = 0x20000 | 0x40000;
constexpr UINT sizableBandStyle = 0x800000;
// Room kept between a fill band and the child window below the rebar.
constexpr int fillBandGap = 5;

bool isFill(UINT style) { return (style & fillBandStyle) != 0; }
bool isSizable(UINT style) { return (style & sizableBandStyle) != 0; }

REBARBANDINFOW readBand(HWND rebar, int index, UINT mask)
{
    REBARBANDINFOW info{};
    info.cbSize = REBARBANDINFOW_V6_SIZE;
    info.fMask = mask;
    if (!SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)))
        info.fMask = 0;
    return info;
}

void writeBand(HWND rebar, int index, REBARBANDINFOW info, UINT mask)
{
    info.fMask = mask;
    SendMessageW(rebar, RB_SETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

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
    int sum = 0, lastTop = -1;
    const int count = bandCount(rebar);
    for (int i = 0; i < count; ++i) {
        const REBARBANDINFOW info = readBand(rebar, i, RBBIM_LPARAM);
        const RebarGadget* gadget = gadgetOfBand(info.lParam);
        if (!gadget || !gadget->shown)
            continue;
        const int top = bandTop(rebar, i);
        RECT borders{};
        SendMessageW(rebar, RB_GETBANDBORDERS, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&borders));
        const int height = static_cast<int>(SendMessageW(rebar, RB_GETROWHEIGHT, static_cast<WPARAM>(i), 0)) +
                           borders.top + borders.bottom;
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
    REBARBANDINFOW band = readBand(rebar, at, RBBIM_CHILDSIZE);
    RECT client{};
    GetClientRect(host, &client);
    int reserve = gadget->reserve;
    for (int y = 0; y < client.bottom; ++y) {
        const HWND child = ChildWindowFromPoint(host, POINT{client.right / 2, y});
        if (child && child != rebar && child != host) {
            reserve = client.bottom - y + fillBandGap;
            if (gadget->reserve == 0)
                gadget->reserve = reserve;
            break;
        }
    }
    band.cyMinChild = static_cast<UINT>(std::max(0, static_cast<int>(client.bottom) - reserve - other));
    writeBand(rebar, at, band, RBBIM_CHILDSIZE);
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
        const REBARBANDINFOW other = readBand(rebar, i, RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_ID);
        if (!(isFill(other.fStyle) || isSizable(other.fStyle)) || bandTop(rebar, i) != top)
            continue;
        if (gadget->rowHeight == 0)
            gadget->rowHeight = static_cast<int>(band.cyMinChild);
        band.cyMinChild = other.cyMinChild;
        writeBand(rebar, index, band, RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_LPARAM);
        shared = true;
    }
    if (shared || gadget->rowHeight == 0)
        return false;
    band.cyMinChild = static_cast<UINT>(gadget->rowHeight);
    writeBand(rebar, index, band, RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_LPARAM);
    gadget->rowHeight = 0;
    return true;
}

}  // namespace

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
        for (int k = 0; k < count; ++k) {
            const REBARBANDINFOW band = readBand(rebar, k, mask);
            if (isFill(band.fStyle))
                fillBand(host, rebar, k, band);
        }
        for (int k = 0; k < count && !again; ++k) {
            const REBARBANDINFOW band = readBand(rebar, k, mask);
            if (isSizable(band.fStyle))
                again = syncSizableBand(rebar, k, band);
        }
    }
    return 0;
}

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
            REBARBANDINFOW band = readBand(rebar, i, RBBIM_CHILD | RBBIM_CHILDSIZE);
            if (band.hwndChild != child)
                continue;
            const int buttonHeight = static_cast<short>(HIWORD(SendMessageW(toolBar->window, TB_GETBUTTONSIZE, 0, 0)));
            const int extra = static_cast<int>(band.cyMinChild) - toolBar->rowCount * buttonHeight;
            band.cyMinChild = static_cast<UINT>(std::max(0, buttonHeight * rows + extra));
            writeBand(rebar, i, band, RBBIM_CHILDSIZE);
            break;
        }
        toolBar->rowCount = rows;
    }
}

void placeHostRebars(HWND host, int sizeType, int width)
{
    for (size_t i = 0; i < rebarList.size(); ++i) {
        Rebar& rebar = *rebarList[i];
        if (rebar.host != host || !IsWindow(rebar.window))
            continue;
        if (!rebar.styleMark) {
            if (rebar.compositedStyle == 255)
                SetWindowLongW(rebar.window, GWL_EXSTYLE, WS_EX_COMPOSITED | WS_EX_TOOLWINDOW);
            rebar.styleMark = 255;
        }
        const HWND window = rebar.window;
        const int height = static_cast<int>(SendMessageW(window, RB_GETBARHEIGHT, 0, 0));
        SendMessageW(window, WM_SETREDRAW, FALSE, 0);
        MoveWindow(window, 0, 0, width, height, FALSE);
        layoutRebarBands(host);
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        if (windowSizingActive == -1) {
            RECT update{};
            GetUpdateRect(window, &update, FALSE);
            InflateRect(&update, 0, 2);
            HRGN region = CreateRectRgnIndirect(&update);
            RedrawWindow(window, nullptr, region, 0xB85);
            DeleteObject(region);
        } else {
            RedrawWindow(window, nullptr, nullptr, 0x785);
        }
        if (rebar.compositedStyle == 0 && sizeType >= 0) {
            if (sizeType == SIZE_RESTORED)
                syncToolBarBandRows(window);
            for (const auto& toolBar : toolBarList)
                if (IsWindow(toolBar->window) && GetParent(GetParent(toolBar->window)) == host)
                    RedrawWindow(toolBar->window, nullptr, nullptr, RDW_NOERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
        // The list may have changed under the messages sent.
        if (i >= rebarList.size() || rebarList[i].get() != &rebar)
            break;
    }
}

void onRebarNotify(HWND host, const NMHDR& header)
{
    const auto isOurs = std::any_of(rebarList.begin(), rebarList.end(),
                                    [&](const auto& rebar) { return rebar->window == header.hwndFrom; });
    if (!isOurs)
        return;
    if (header.code == RBN_CHEVRONPUSHED) {
        onRebarChevron(reinterpret_cast<const NMREBARCHEVRON&>(header));
        return;
    }
    if (header.code != RBN_LAYOUTCHANGED)
        return;
    SendMessageW(header.hwndFrom, WM_SETREDRAW, FALSE, 0);
    layoutRebarBands(host);
    SendMessageW(header.hwndFrom, WM_SETREDRAW, TRUE, 0);
    for (const auto& rebar : rebarList)
        if (rebar->host == host)
            RedrawWindow(rebar->window, nullptr, nullptr, RDW_UPDATENOW | RDW_NOERASE);
}

}  // namespace tavlin
