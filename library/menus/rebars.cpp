// Rebars: a "ReBarWindow32" on a host window with one band per gadget, the
// bands' shared background and the announcement of every height change.
//
// Sections:
//   1. Records and lookups
//   2. Height announcement
//   3. Creation and style
//   4. Bands
//   5. Freeing
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "tavlin.h"

#include <algorithm>

namespace tavlin {

namespace {

// The rebar window styles that are library bits: 0x1000000 would read as
// WS_MAXIMIZE on a child, and 0x2000000 is WS_CLIPCHILDREN, added anyway.
constexpr DWORD officeStyleBit = 0x1000000;
// Used as the fMask of the band template that CreateRebar fills. AddRebarGadget replaces it with
// the wider mask below on both its copy and the template.
constexpr UINT bandTemplateMask = 0xF7;
// Adds RBBIM_ID, RBBIM_IDEALSIZE and RBBIM_LPARAM to the template bits and leaves out
// RBBIM_COLORS. A rebar ignores fields whose bit is missing, so without these a band would carry
// neither its id nor the pointer to its record.
constexpr UINT bandAddMask = 0x7F5;

// Compares the whole class name without regard to case. A null window gives false, so callers may
// pass a gadget that was not supplied.
bool hasClass(HWND window, const wchar_t* name)
{
    wchar_t className[64] = {};
    return window && GetClassNameW(window, className, 64) && _wcsicmp(className, name) == 0;
}

// Turns a record back into the list position that currentRebar holds; -1 there means that no rebar
// is current.
int indexOfRebar(const Rebar* rebar)
{
    for (size_t i = 0; i < rebarList.size(); ++i)
        if (rebarList[i].get() == rebar)
            return static_cast<int>(i);
    return -1;
}

// Band ids are unique within one rebar, not across the list, so the owning record has to match as
// well.
RebarGadget* gadgetOfId(const Rebar& rebar, int id)
{
    for (const auto& gadget : rebarGadgetList)
        if (gadget->rebar == &rebar && gadget->bandId == id)
            return gadget.get();
    return nullptr;
}

// A band reference: an id when a band has it, else an index; -1 for neither.
int bandIndexOf(const Rebar& rebar, int band)
{
    // Ids win over positions. With ids 2 and 5 at positions 0 and 1, the value 2 gives 0 and 5
    // gives 1. The value 1 matches no id and is taken as position 1, while 9 is neither and gives
    // -1.
    const int index = static_cast<int>(SendMessageW(rebar.window, RB_IDTOINDEX, static_cast<WPARAM>(band), 0));
    if (index >= 0)
        return index;
    const int count = static_cast<int>(SendMessageW(rebar.window, RB_GETBANDCOUNT, 0, 0));
    return band >= 0 && band < count ? band : -1;
}

// The theme function is looked up at run time, so a system where it did not load simply skips this
// step. SetRebarStyle hands the theme back by passing null pointers.
void turnVisualStylesOff(HWND window)
{
    if (uxThemeModule && uxTheme.SetWindowTheme)
        uxTheme.SetWindowTheme(window, L"", L"");
}

// One image per style is shared by the rebars that use it. Null means the style has no image of
// its own, and callers then leave the background alone.
RebarBackground* styleBackground(int style)
{
    if (style == UISTYLE_OFFICE2003)
        return &office2003RebarBackground;
    if (style == UISTYLE_OFFICE2007)
        return &office2007RebarBackground;
    return nullptr;
}

void setBandBorders(Rebar& rebar, bool on)
{
    const LONG style = GetWindowLongW(rebar.window, GWL_STYLE);
    SetWindowLongW(rebar.window, GWL_STYLE, on ? style | RBS_BANDBORDERS : style & ~RBS_BANDBORDERS);
}

// Notes the removal only if the borders were there, so that going back to style 0 restores what
// was taken and gives no borders to a rebar created without them.
void removeBandBorders(Rebar& rebar)
{
    if (GetWindowLongW(rebar.window, GWL_STYLE) & RBS_BANDBORDERS) {
        setBandBorders(rebar, false);
        rebar.bandBordersRemoved = 1;
    }
}

}  // namespace

// ---- 1. Records and lookups ----------------------------------------------------------------

Rebar* currentRebarRecord()
{
    // currentRebar is a plain index into a list that shrinks, so it is checked at both ends before
    // use.
    if (currentRebar < 0 || currentRebar >= static_cast<int>(rebarList.size()))
        return nullptr;
    return rebarList[static_cast<size_t>(currentRebar)].get();
}

// A rebar may be named by its number or by its window handle; both are compared as integers and
// the first match in list order wins.
Rebar* findRebar(intptr_t reference)
{
    for (const auto& rebar : rebarList)
        if (rebar->number == reference || reinterpret_cast<intptr_t>(rebar->window) == reference)
            return rebar.get();
    return nullptr;
}

// The value comes from a band's lParam and is compared with the records in the list before it is
// used as a pointer. A value that belongs to no live record gives null instead of a stale address.
RebarGadget* gadgetOfBand(LPARAM value)
{
    for (const auto& gadget : rebarGadgetList)
        if (reinterpret_cast<LPARAM>(gadget.get()) == value)
            return gadget.get();
    return nullptr;
}

// ---- 2. Height announcement ------------------------------------------------------------

int notifyRebarHeight(Rebar& rebar, int height)
{
    // A height of 0 means that the caller does not know it, so the control is asked.
    if (height == 0)
        height = static_cast<int>(SendMessageW(rebar.window, RB_GETBARHEIGHT, 0, 0));
    // Each rebar keeps its own last height, so a rebar taking the height
    // another announced is still heard.
    if (height == rebar.lastHeight)
        return 0;
    // Stored before anything is sent: a receiver that causes the same height to be announced again
    // ends at the test above instead of recursing.
    rebar.lastHeight = height;
    const HWND window = rebar.window;
    const auto wParam = static_cast<WPARAM>(height);
    const auto lParam = reinterpret_cast<LPARAM>(window);
    // The callback hears of the change first, then the root window, then the direct parent. The
    // three get the same pair, the height in wParam and the rebar window in lParam, and their
    // results are ignored.
    if (rebar.userCallback)
        CallWindowProcW(rebar.userCallback, window, WM_REBARHEIGHTCHANGED, wParam, lParam);
    if (HWND root = GetAncestor(window, GA_ROOT))
        SendMessageW(root, WM_REBARHEIGHTCHANGED, wParam, lParam);
    if (HWND parent = GetAncestor(window, GA_PARENT))
        SendMessageW(parent, WM_REBARHEIGHTCHANGED, wParam, lParam);
    return 0;
}

int notifyRebarHeight(int height)
{
    // Without a current rebar there is nothing to announce, and the result is 0 as in the other
    // overload.
    Rebar* rebar = currentRebarRecord();
    return rebar ? notifyRebarHeight(*rebar, height) : 0;
}

}  // namespace tavlin

using namespace tavlin;

// ---- 3. Creation and style ------------------------------------------------------------------

INT_PTR TAVLIN_API CreateRebar(int rebar, HWND parent, HBITMAP background, int flags, int composited)
try {
    ensureLibraryInitialized();
    if (!IsWindow(parent))
        return 0;
    // The control number is claimed before the window exists, so a failed window creation has to
    // give it back.
    ControlIdEntry* entry = allocateControlId(rebar);
    if (!entry)
        return 0;
    // Registers the rebar and toolbar window classes; CreateWindowExW could not find the rebar
    // class without it.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    DWORD style = static_cast<DWORD>(flags) | CCS_NODIVIDER;
    uint8_t bordersRemoved = 0;
    // Band borders would draw lines across a background picture, so they are dropped here. The
    // removal is remembered so that SetRebarStyle can bring them back for style 0.
    if ((background || (style & officeStyleBit)) && (style & RBS_BANDBORDERS)) {
        style &= ~static_cast<DWORD>(RBS_BANDBORDERS);
        bordersRemoved = 1;
    }
    const DWORD windowStyle =
        (style & ~officeStyleBit) | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    HWND window = CreateWindowExW(0, REBARCLASSNAMEW, nullptr, windowStyle, 0, 0, 0, 0, parent, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        releaseControlId(entry->id);
        return 0;
    }
    entry->window = window;

    auto record = std::make_unique<Rebar>();
    // The reference stays good after the record moves into the list: moving a unique_ptr changes
    // its owner, not the address of the object.
    Rebar& made = *record;
    made.number = entry->id;
    made.window = window;
    made.host = parent;
    made.bandBordersRemoved = bordersRemoved;
    made.compositedStyle = (composited & 0xFF) ? 255 : 0;
    rebarList.push_back(std::move(record));
    // The new rebar becomes the current one, which is where AddRebarGadget puts its bands.
    currentRebar = static_cast<int>(rebarList.size()) - 1;

    if (background) {
        // userBackground keeps the caller's bitmap apart from background, which the style image
        // below may replace. SetRebarStyle tests userBackground to decide whether theme and
        // borders may return.
        made.background = made.userBackground = background;
        turnVisualStylesOff(window);
    }
    // The 2003 look wins when both bits are given. The test reads the caller's style and not
    // windowStyle, to which WS_CLIPCHILDREN has been added for every rebar.
    made.uiStyle = (style & officeStyleBit) ? UISTYLE_OFFICE2003 : (style & UISTYLE_OFFICE2007) ? UISTYLE_OFFICE2007 : 0;
    if (RebarBackground* image = styleBackground(made.uiStyle)) {
        debugLog(made.uiStyle == UISTYLE_OFFICE2003 ? L"set up rebar #UISTYLE_OFFICE2003 background image buffer!"
                                                     : L"set up rebar #UISTYLE_OFFICE2007 background image buffer!");
        // An image that exists already is used straight away. Otherwise it is marked as wanted,
        // and this has to happen before the render call that follows.
        if (image->image.valid())
            made.background = image->image.handle();
        else
            image->wanted = true;
        renderRebarBackgrounds(0);
        turnVisualStylesOff(window);
    }

    // The mask names the image list while the handle stays null, so the rebar starts without band
    // images.
    REBARINFO info{};
    info.cbSize = sizeof info;
    info.fMask = RBIM_IMAGELIST;
    SendMessageW(window, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    // AddRebarGadget starts each band from a copy of this template, so the child edge set here is
    // the band style used when its caller gives none.
    made.bandTemplate.cbSize = REBARBANDINFOW_V6_SIZE;
    made.bandTemplate.fMask = bandTemplateMask;
    made.bandTemplate.fStyle = RBBS_CHILDEDGE;

    installRebarMouseHook();
    // This brush belongs to the window class, not to one window, so it reaches the other windows
    // of the same class in this process too. With a null brush the class background paints
    // nothing.
    SetClassLongPtrW(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
    subclassHostWindow(parent, true);
    // A caller who passed -1 gets the generated number, one who chose a number gets the window
    // handle. findRebar accepts either.
    return rebar == -1 ? static_cast<INT_PTR>(made.number) : reinterpret_cast<INT_PTR>(window);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetRebarStyle(INT_PTR reference, int style)
try {
    Rebar* rebar = findRebar(reference);
    if (!rebar)
        return 0;
    // The old style's bitmap must be looked up before uiStyle changes, because it is what
    // replaceRebarBackground is told to replace.
    RebarBackground* oldImage = styleBackground(rebar->uiStyle);
    const HBITMAP oldBitmap = oldImage && oldImage->image.valid() ? oldImage->image.handle() : nullptr;
    rebar->uiStyle = style;
    const HWND window = rebar->window;
    // Painting is held back until the new size and layout are in place, so the steps between do
    // not show.
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    if (style != 0) {
        removeBandBorders(*rebar);
        turnVisualStylesOff(window);
    } else {
        // Style 0 takes the old style's image away. The theme and the removed borders come back
        // only when the caller supplied no bitmap at creation, since both would disturb such a
        // bitmap.
        replaceRebarBackground(oldBitmap, nullptr, 0);
        if (!rebar->userBackground) {
            if (uxThemeModule && uxTheme.SetWindowTheme)
                uxTheme.SetWindowTheme(window, nullptr, nullptr);
            if (rebar->bandBordersRemoved == 1) {
                setBandBorders(*rebar, true);
                rebar->bandBordersRemoved = 0;
            }
        }
    }
    if (RebarBackground* image = styleBackground(style)) {
        if (!image->image.valid()) {
            // A style used for the first time has no image yet. It is requested and rendered
            // first, so that the replacement below can pick up its handle.
            image->wanted = true;
            renderRebarBackgrounds(0);
        }
        replaceRebarBackground(oldBitmap, image->image.valid() ? image->image.handle() : nullptr, style);
    }
    // Borders and theme affect the bar height, so the window is fitted to the new height at its
    // old width. SWP_NOREDRAW is enough because a full redraw follows.
    const int height = static_cast<int>(SendMessageW(window, RB_GETBARHEIGHT, 0, 0));
    RECT box{};
    GetWindowRect(window, &box);
    SetWindowPos(window, nullptr, 0, 0, box.right - box.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    layoutRebarBands(rebar->host);
    // Painting has to be allowed again before RedrawWindow, or the rebar would stay unpainted.
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(rebar->host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    notifyRebarHeight(*rebar, 0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

INT_PTR TAVLIN_API SetRebarUserCallback(INT_PTR reference, WNDPROC callback)
try {
    Rebar* rebar = findRebar(reference);
    // A null callback is refused, so this call cannot clear one that is set. The first successful
    // call returns 0, as there was no previous callback, while -1 means failure.
    if (!rebar || !callback)
        return -1;
    const WNDPROC previous = rebar->userCallback;
    rebar->userCallback = callback;
    return reinterpret_cast<INT_PTR>(previous);
} TAVLIN_EXPORT_GUARD(-1)

int TAVLIN_API RebarHeight(INT_PTR reference)
try {
    Rebar* rebar = findRebar(reference);
    // A reference with no record is tried as a window handle, so a rebar that was not made here
    // can be measured too.
    HWND window = rebar ? rebar->window : reinterpret_cast<HWND>(reference);
    // Only a rebar is asked: the message means something else to other classes.
    if (!IsWindow(window) || !hasClass(window, REBARCLASSNAMEW))
        return 0;
    return static_cast<int>(SendMessageW(window, RB_GETBARHEIGHT, 0, 0));
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API RebarID(int number)
try {
    // Compares numbers alone; unlike findRebar it does not accept a window handle.
    for (const auto& rebar : rebarList)
        if (rebar->number == number)
            return rebar->window;
    return nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

// ---- 4. Bands -----------------------------------------------------------------------------

int TAVLIN_API AddRebarGadget(HWND gadget, const wchar_t* text, int width, int minWidth, int height,
                              HBITMAP background, int bandStyle)
try {
    if (currentRebar < 0)
        return 0;
    Rebar* rebar = currentRebarRecord();
    if (!rebar)
        return -1;
    // Ids count as the bands come and go, but one a live band holds is passed over.
    while (gadgetOfId(*rebar, rebar->nextBandId))
        ++rebar->nextBandId;
    REBARBANDINFOW band = rebar->bandTemplate;
    band.cbSize = REBARBANDINFOW_V6_SIZE;
    // The band's text pointer leads into this string, so it has to live until RB_INSERTBANDW has
    // returned.
    std::wstring label = text ? text : L"";
    band.lpText = label.data();
    band.hwndChild = gadget;
    band.cxMinChild = static_cast<UINT>(minWidth);
    band.cx = band.cxIdeal = static_cast<UINT>(width);
    band.wID = static_cast<UINT>(rebar->nextBandId);
    band.fMask = bandAddMask;
    rebar->bandTemplate.fMask = bandAddMask;

    auto record = std::make_unique<RebarGadget>();
    RebarGadget& made = *record;
    made.rebar = rebar;
    made.host = rebar->host;
    made.rebarWindow = rebar->window;
    made.control = gadget;
    made.bandId = rebar->nextBandId;
    made.shown = 255;
    // The record's address travels in the band's lParam, which is how ShowRebarBand gets from a
    // band to its record. It stays the same while the list grows, because the list holds pointers.
    band.lParam = reinterpret_cast<LPARAM>(&made);

    // A style of 0 keeps the template's style; another value replaces it entirely, child edge
    // included.
    if (bandStyle != 0)
        band.fStyle = static_cast<UINT>(bandStyle);
    // A bitmap for this band goes before the rebar's shared one. The borders are a style of the
    // rebar window, so clearing them affects its other bands as well.
    if (background) {
        made.userBackground = background;
        band.hbmBack = background;
        SetWindowLongW(rebar->window, GWL_STYLE, GetWindowLongW(rebar->window, GWL_STYLE) & ~RBS_BANDBORDERS);
    } else if (rebar->background) {
        // RBBS_FIXEDBMP keeps the bitmap in place when bands are moved or resized, so the shared
        // picture runs on from band to band.
        band.fStyle |= RBBS_FIXEDBMP;
        band.hbmBack = rebar->background;
    } else {
        band.hbmBack = nullptr;
    }

    const bool isToolBar = hasClass(gadget, TOOLBARCLASSNAMEW);
    // The height comes from the caller, else from a toolbar's button height, else from the
    // gadget's present window height. For a toolbar, a button size of 0x00160017 has 0x16 in its
    // high word, which gives 22.
    if (height == 0 && isToolBar)
        height = HIWORD(SendMessageW(gadget, TB_GETBUTTONSIZE, 0, 0));
    if (height == 0 && gadget) {
        RECT box{};
        GetWindowRect(gadget, &box);
        height = box.bottom - box.top;
    }
    band.cyMinChild = band.cyChild = static_cast<UINT>(std::max(0, height));
    band.cyIntegral = 1;
    if (isToolBar) {
        const LRESULT toolStyle = SendMessageW(gadget, TB_GETSTYLE, 0, 0);
        // The rebar sizes its children itself. Without CCS_NORESIZE the toolbar would size and
        // place itself, and its divider line would show inside the band.
        SendMessageW(gadget, TB_SETSTYLE, 0, toolStyle | CCS_NODIVIDER | CCS_NORESIZE);
    }

    // The record is listed before the band exists, so a lookup made while RB_INSERTBANDW runs can
    // find it. If the insertion fails, it is taken off the end again.
    rebarGadgetList.push_back(std::move(record));
    // -2 means that no position was asked for; it becomes -1, which RB_INSERTBANDW takes as the
    // end.
    const int position = rebarInsertPosition == -2 ? -1 : rebarInsertPosition;
    if (!SendMessageW(rebar->window, RB_INSERTBANDW, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&band))) {
        rebarGadgetList.pop_back();
        return -1;
    }
    return rebar->nextBandId++;
} TAVLIN_EXPORT_GUARD(-1)

int TAVLIN_API InsertRebarGadget(INT_PTR reference, int position, HWND gadget, const wchar_t* text, int width,
                                 int minWidth, int height, HBITMAP background, int bandStyle)
try {
    Rebar* rebar = findRebar(reference);
    if (!rebar)
        return 0;
    // The position may be the id of a band, before which the new one goes, or a plain index if no
    // band has that id.
    int index = static_cast<int>(SendMessageW(rebar->window, RB_IDTOINDEX, static_cast<WPARAM>(position), 0));
    if (index < 0)
        index = position;
    // AddRebarGadget reads its target and position from shared state, so both are set first. The
    // rebar stays current afterwards, but the position is reset so that the next plain add
    // appends.
    currentRebar = indexOfRebar(rebar);
    rebarInsertPosition = index;
    const int result = AddRebarGadget(gadget, text, width, minWidth, height, background, bandStyle);
    rebarInsertPosition = -2;
    return result;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API ShowRebarBand(INT_PTR reference, int band, int show)
try {
    Rebar* rebar = IsWindow(reinterpret_cast<HWND>(reference)) ? findRebar(reference) : nullptr;
    if (!rebar)
        rebar = findRebar(reference);
    if (!rebar)
        return 0;
    const int index = bandIndexOf(*rebar, band);
    // An empty mask is the sign that the band could not be read; nothing has been changed at that
    // point.
    const REBARBANDINFOW info = readRebarBand(rebar->window, index, RBBIM_LPARAM);
    if (!info.fMask)
        return 0;
    SendMessageW(rebar->window, RB_SHOWBAND, static_cast<WPARAM>(index), show ? TRUE : FALSE);
    if (RebarGadget* gadget = gadgetOfBand(info.lParam))
        gadget->shown = show ? 255 : 0;
    layoutRebarBands(rebar->host);
    RedrawWindow(rebar->window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MoveRebarBand(INT_PTR reference, int from, int to)
try {
    Rebar* rebar = findRebar(reference);
    if (!rebar)
        return 0;
    // Both values go to the control as positions; ids are not translated here as they are in
    // ShowRebarBand.
    return static_cast<int>(SendMessageW(rebar->window, RB_MOVEBAND, static_cast<WPARAM>(from), to));
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API DeleteRebarBand(INT_PTR reference, int band)
try {
    Rebar* rebar = findRebar(reference);
    if (!rebar)
        return 0;
    // The value is tried as a band id first. Failing that it is taken as a position, and the id
    // read from that band leads to the record.
    RebarGadget* match = gadgetOfId(*rebar, band);
    if (!match) {
        const int count = static_cast<int>(SendMessageW(rebar->window, RB_GETBANDCOUNT, 0, 0));
        const REBARBANDINFOW info = readRebarBand(rebar->window, band < count ? band : -1, RBBIM_ID);
        if (info.fMask)
            match = gadgetOfId(*rebar, static_cast<int>(info.wID));
    }
    if (!match)
        return 0;
    const int index = static_cast<int>(SendMessageW(rebar->window, RB_IDTOINDEX, static_cast<WPARAM>(match->bandId), 0));
    if (index >= 0)
        SendMessageW(rebar->window, RB_DELETEBAND, static_cast<WPARAM>(index), 0);
    // The record goes after its band, because the band's lParam points at it until then.
    rebarGadgetList.erase(std::find_if(rebarGadgetList.begin(), rebarGadgetList.end(),
                                       [&](const auto& gadget) { return gadget.get() == match; }));
    // With ids 1, 2 and 3 in use and 4 next, deleting band 1 makes 3 the next id. Band 3 still
    // holds it, so the loop in AddRebarGadget steps on to 4.
    --rebar->nextBandId;
    return 1;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API RebarBandID(INT_PTR reference, int index)
try {
    Rebar* rebar = findRebar(reference);
    if (!rebar)
        return -1;
    const REBARBANDINFOW info = readRebarBand(rebar->window, index, RBBIM_ID);
    // A band that cannot be read gives 0, an unknown rebar -1.
    return info.fMask ? static_cast<int>(info.wID) : 0;
} TAVLIN_EXPORT_GUARD(-1)

// ---- 5. Freeing ---------------------------------------------------------------------------

int TAVLIN_API FreeRebar(INT_PTR reference)
try {
    bool freed = false;
    // The index moves on only past rebars that are kept; after an erase the next record has slid
    // into the same place. A reference of -1 matches all of them.
    for (size_t i = 0; i < rebarList.size();) {
        Rebar& rebar = *rebarList[i];
        if (reference != -1 && rebar.number != reference && reinterpret_cast<INT_PTR>(rebar.window) != reference) {
            ++i;
            continue;
        }
        // Deletes the first band again and again until the control reports that none is left.
        if (IsWindow(rebar.window))
            while (SendMessageW(rebar.window, RB_DELETEBAND, 0, 0)) {
            }
        // Read while the rebar window still exists; if it is gone already, the recorded host takes
        // its place.
        const HWND parent = IsWindow(rebar.window) ? GetParent(rebar.window) : rebar.host;
        for (size_t g = 0; g < rebarGadgetList.size();) {
            if (rebarGadgetList[g]->rebar != &rebar) {
                ++g;
                continue;
            }
            // Destroying a window destroys its children, so the gadgets must move to the parent
            // before DestroyWindow below.
            if (IsWindow(rebarGadgetList[g]->control))
                SetParent(rebarGadgetList[g]->control, parent);
            rebarGadgetList.erase(rebarGadgetList.begin() + static_cast<std::ptrdiff_t>(g));
        }
        forgetRebarDrag(rebar.window);
        if (IsWindow(rebar.window))
            DestroyWindow(rebar.window);
        const int removed = static_cast<int>(i);
        rebarList.erase(rebarList.begin() + static_cast<std::ptrdiff_t>(i));
        // The current index keeps naming the same record, or none.
        if (currentRebar == removed)
            currentRebar = -1;
        else if (currentRebar > removed)
            --currentRebar;
        freed = true;
        if (reference != -1)
            break;
    }
    // Freeing all rebars succeeds even when there were none; a single reference has to have
    // matched.
    return reference == -1 || freed ? 1 : 0;
} TAVLIN_EXPORT_GUARD(0)
