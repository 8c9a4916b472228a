// Handing a newly rendered UI-style background to the rebars and their bands.
#include "menus_internal.h"

#include "tavlin.h"

namespace tavlin {

// Swaps the background of all rebars drawn in one UI style, and of their bands, for another bitmap
// or for none. Each matching rebar records the new bitmap first; then its bands are read and
// rewritten by message while its drawing is off. No bitmap is deleted here, so freeing the old one
// is left to the caller.
int replaceRebarBackground(HBITMAP oldBitmap, HBITMAP newBitmap, int style)
{
    for (const auto& rebar : rebarList) {
        const bool matches =
            rebar->uiStyle == style || (style == UISTYLE_OFFICE2003 && rebar->uiStyle == 6);
        if (!matches)
            continue;
        // Kept before it is overwritten, because the bands may still show it and are recognised by
        // it below.
        const HBITMAP previous = rebar->background;
        rebar->background = newBitmap;
        if (!IsWindow(rebar->window))
            continue;
        // Without a new image the bands fall back on the rebar's own bitmap.
        const HBITMAP given = newBitmap ? newBitmap : rebar->userBackground;
        SendMessageW(rebar->window, WM_SETREDRAW, FALSE, 0);
        for (const auto& gadget : rebarGadgetList) {
            if (gadget->rebar != rebar.get())
                continue;
            // Bands are found by id because their index changes when the user moves them.
            const int band = static_cast<int>(
                SendMessageW(rebar->window, RB_IDTOINDEX, static_cast<WPARAM>(gadget->bandId), 0));
            REBARBANDINFOW info{};
            info.cbSize = REBARBANDINFOW_V6_SIZE;
            info.fMask = RBBIM_BACKGROUND | RBBIM_STYLE;
            if (band < 0 || !SendMessageW(rebar->window, RB_GETBANDINFOW, band, reinterpret_cast<LPARAM>(&info)))
                continue;
            if (info.hbmBack && info.hbmBack != oldBitmap && info.hbmBack != previous &&
                info.hbmBack != rebar->userBackground)
                continue;  // a background of the program's own
            info.fMask = RBBIM_BACKGROUND | RBBIM_STYLE;
            info.hbmBack = given;
            if (given)
                info.fStyle |= RBBS_FIXEDBMP;
            SendMessageW(rebar->window, RB_SETBANDINFOW, band, reinterpret_cast<LPARAM>(&info));
        }
        SendMessageW(rebar->window, WM_SETREDRAW, TRUE, 0);
    }
    return 0;
}

}  // namespace tavlin
