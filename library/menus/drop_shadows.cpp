// Soft drop shadows: small layered, click-through, top-most windows holding a
// gradient; the set of them around one popup-menu window; and the repair of
// the screen that a bar title's popup leaves behind.
//
// Sections:
//   1. State
//   2. The gradient
//   3. Shadow windows
//   4. The shadows of a popup window
//   5. Screen repair
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"

#include <algorithm>

namespace tavlin {

// ---- 1. State -----------------------------------------------------------------------

std::vector<std::unique_ptr<DropShadow>> dropShadowList;
// One cache for each direction, because a menu's right and bottom strips alternate and would
// otherwise evict each other's gradient. Each holds a single image, so a new thickness, alpha or
// colour replaces the old one.
ShadowGradientCache verticalShadowCache, horizontalShadowCache;
// A width of 0 means that no area is saved; the repair functions in section 5 test for it and
// reset the whole record after use.
SavedPopupArea savedPopupArea;

namespace {

constexpr wchar_t shadowClassName[] = L"Tavlin_DropShadow";
constexpr int shadowSize = 5;
bool shadowClassRegistered = false;

// ---- 2. The gradient --------------------------------------------------------------------

uint32_t premultiplied(uint32_t argb)
{
    // UpdateLayeredWindow expects colour channels already multiplied by alpha. 0x80FF0000 has a =
    // 128, so red becomes 255 * 128 / 255 = 128 and the result is 0x80800000.
    const uint32_t a = argb >> 24;
    const uint32_t r = ((argb >> 16) & 0xFF) * a / 255;
    const uint32_t g = ((argb >> 8) & 0xFF) * a / 255;
    const uint32_t b = (argb & 0xFF) * a / 255;
    return a << 24 | r << 16 | g << 8 | b;
}

// The cache of a direction that serves a strip, rebuilt when it cannot: the
// gradient depends on the thickness, so only an equal one is reused.
ShadowGradientCache& gradientFor(bool vertical, int thickness, int length, int alpha, COLORREF colour)
{
    ShadowGradientCache& cache = vertical ? verticalShadowCache : horizontalShadowCache;
    // A longer cached gradient will do, since its fades are as long as the strip is thick,
    // whatever its length; createDropShadow picks the positions it needs from either end. Alpha
    // and colour are baked into the pixels and must match exactly.
    if (cache.image.valid() && cache.thickness == thickness && cache.length >= length && cache.alpha == alpha &&
        cache.colour == colour)
        return cache;
    cache.image = vertical ? Image32(thickness, length) : Image32(length, thickness);
    // Zeroed before the validity test, so a failed allocation leaves no size that a later request
    // could match, and the next call tries again.
    cache.thickness = cache.length = 0;
    if (!cache.image.valid())
        return cache;
    fillShadowGradient(cache.image.pixels(), thickness, length, vertical, alpha, colour);
    cache.thickness = thickness;
    cache.length = length;
    cache.alpha = alpha;
    cache.colour = colour;
    return cache;
}

// Copies positions of the cache along the strip, premultiplied, kept inside both.
void copyAlongStrip(const ShadowGradientCache& cache, Image32& strip, bool vertical, int from, int to, int count)
{
    const int stripLength = vertical ? strip.height() : strip.width();
    for (int step = 0; step < count; ++step) {
        const int source = from + step, target = to + step;
        // Positions outside either image are skipped one at a time, so the rest of the range still
        // lands in its proper place.
        if (source < 0 || source >= cache.length || target < 0 || target >= stripLength)
            continue;
        for (int depth = 0; depth < cache.thickness; ++depth) {
            if (vertical)
                strip.at(depth, target) = premultiplied(cache.image.at(depth, source));
            else
                strip.at(target, depth) = premultiplied(cache.image.at(source, depth));
        }
    }
}

// ---- 3. Shadow windows ----------------------------------------------------------------------

LRESULT CALLBACK dropShadowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Destroying the window is what frees its DropShadow: the list entry owning it is erased here.
    // The window's pointer is cleared first so that it does not outlive the object. A window
    // destroyed before it was listed has a null pointer here and matches no entry.
    if (message == WM_DESTROY) {
        LockGuard guard(menuLock);
        auto* shadow = reinterpret_cast<DropShadow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        std::erase_if(dropShadowList, [&](const auto& entry) { return entry.get() == shadow; });
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool registerShadowClass()
{
    if (shadowClassRegistered)
        return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = dropShadowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = shadowClassName;
    // A class that already exists counts as success, since windows can be created from it all the
    // same.
    shadowClassRegistered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return shadowClassRegistered;
}

}  // namespace

// Writes unmultiplied ARGB; alpha fades towards both ends and across the depth. With alpha 40,
// thickness 5 and length 20, positions 0 to 4 give 8, 16, 24, 32, 40 and the last five mirror
// them. Depth then scales that by 4/5 down to 0/5, so a full position runs 32, 24, 16, 8, 0.
void fillShadowGradient(uint32_t* pixels, int thickness, int length, bool vertical, int alpha, COLORREF colour)
{
    if (!pixels || thickness <= 0 || length <= 0)
        return;
    // COLORREF keeps red in its lowest byte while the pixels keep blue there, so the channels are
    // reordered.
    const uint32_t rgb = static_cast<uint32_t>(GetRValue(colour)) << 16 | static_cast<uint32_t>(GetGValue(colour)) << 8 |
                         GetBValue(colour);
    for (int position = 0; position < length; ++position) {
        int along = alpha;
        // The start is tested first, so in a strip shorter than two fades the start's ramp wins
        // where the two would overlap.
        if (position < thickness)
            along = alpha * (position + 1) / thickness;
        else if (position >= length - thickness)
            along = alpha * (length - position) / thickness;
        for (int depth = 0; depth < thickness; ++depth) {
            const uint32_t a = static_cast<uint32_t>(along * (thickness - depth - 1) / thickness);
            const uint32_t pixel = a << 24 | rgb;
            if (vertical)
                pixels[position * thickness + depth] = pixel;
            else
                pixels[depth * length + position] = pixel;
        }
    }
}

// Returns the shown window, or null when the size, alpha, class, image or window fails. The caller
// gets only a handle: the DropShadow belongs to dropShadowList until the window is destroyed.
HWND createDropShadow(int x, int y, int width, int height, COLORREF colour, int alpha, int kind)
{
    if (!registerShadowClass() || width <= 0 || height <= 0 || alpha <= 0)
        return nullptr;
    // Alpha is later shifted into the top byte of a pixel, so it must not exceed 255.
    alpha = std::min(alpha, 255);
    auto shadow = std::make_unique<DropShadow>();
    shadow->image = Image32(width, height);
    if (!shadow->image.valid())
        return nullptr;
    // A popup style: an overlapped window would be held to the minimum tracking size.
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST,
                                  shadowClassName, L"", WS_POPUP, x, y, width, height, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return nullptr;
    shadow->window = window;

    const bool vertical = (kind & SHADOW_VERTICAL) != 0;
    const int thickness = vertical ? width : height;
    const int length = vertical ? height : width;
    // The flags have an order: a fading start beats a fading end, which beats no fade. With none
    // of them set, both ends fade.
    const bool startOnly = (kind & SHADOW_START_FADES) != 0;
    const bool endOnly = !startOnly && (kind & SHADOW_END_FADES) != 0;
    const bool neither = !startOnly && !endOnly && (kind & SHADOW_NO_FADE) != 0;
    // The extra length puts the unwanted fade outside the part copied. For thickness 5 and length
    // 100, one fade needs 105 positions; no fade needs 110, of which 5 to 104 are copied.
    const int needed = startOnly || endOnly ? length + thickness : neither ? length + 2 * thickness : length;
    const ShadowGradientCache& cache = gradientFor(vertical, thickness, needed, alpha, colour);
    if (cache.image.valid()) {
        const int cached = cache.length;
        if (startOnly)
            copyAlongStrip(cache, shadow->image, vertical, 0, 0, length);
        else if (endOnly)
            copyAlongStrip(cache, shadow->image, vertical, cached - length, 0, length);
        else if (neither)
            copyAlongStrip(cache, shadow->image, vertical, thickness, 0, length);
        else if (length == cached)
            copyAlongStrip(cache, shadow->image, vertical, 0, 0, length);
        else {
            // The start of the cache, then its fading end; a strip shorter
            // than the fade takes only what fits.
            const int tail = std::min(thickness, length);
            // With length 100, thickness 5 and a cache of 110, positions 0 to 94 are followed by
            // 105 to 109, which skips the surplus middle and keeps both fades.
            copyAlongStrip(cache, shadow->image, vertical, 0, 0, length - tail);
            copyAlongStrip(cache, shadow->image, vertical, cached - tail, length - tail, tail);
        }
    }

    {
        // The pointer and the list entry are set under one lock because dropShadowProc looks up
        // and erases under the same lock. Moving the unique_ptr does not move the DropShadow, so
        // the address stored in the window stays valid.
        LockGuard guard(menuLock);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shadow.get()));
        dropShadowList.push_back(std::move(shadow));
    }
    DropShadow& placed = *dropShadowList.back();
    POINT position{x, y};
    SIZE size{width, height};
    POINT origin{0, 0};
    // The constant alpha of 255 leaves each pixel's own alpha unchanged.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    HDC source = placed.image.beginDrawing();
    UpdateLayeredWindow(window, nullptr, &position, &size, source, &origin, 0, &blend, ULW_ALPHA);
    placed.image.endDrawing();
    // The window was created hidden and already has its picture, so it appears complete. SW_SHOWNA
    // shows it without activating it, leaving the activation where it was.
    ShowWindow(window, SW_SHOWNA);
    return window;
}

// ---- 4. The shadows of a popup window ----------------------------------------------------------

void createMenuShadows(PopupMenuWindow& record)
{
    HWND window = record.window;
    // A window that already has a set is left alone, so calling this again does not stack a second
    // layer of shadows.
    if (dropShadowEnabled != 1 ||
        std::any_of(menuShadowSets.begin(), menuShadowSets.end(), [&](const auto& set) { return set->menuWindow == window; }))
        return;
    MenuShadowSet& set = *menuShadowSets.emplace_back(std::make_unique<MenuShadowSet>());
    set.menuWindow = window;

    const int style = record.menu ? record.menu->style : 0;
    COLORREF colour = RGB(0, 0, 0);
    int alpha = 40;
    if (style == UISTYLE_WHIDBEY || style == 6 || style == UISTYLE_OFFICE2007) {
        // The top byte of the interface colour sets the strength for these styles. If it is 0,
        // createDropShadow returns null for each strip and the menu has no shadow.
        const auto argb = static_cast<uint32_t>(style == UISTYLE_WHIDBEY ? getWhidbeyUiColour(UISTYLE_WHIDBEY, 20)
                                                                          : getOfficeUiColour(style, 20, 1));
        alpha = static_cast<int>(argb >> 24);
        colour = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    RECT box{};
    GetWindowRect(window, &box);
    const int x = box.left, y = box.top, w = box.right - box.left, h = box.bottom - box.top;
    const int bottom = lastPopupBottom;
    auto horizontal = [&](int left, int top, int length, int kind) {
        return createDropShadow(left, top, length, shadowSize, colour, alpha, kind);
    };
    auto vertical = [&](int left, int top, int length, int kind) {
        return createDropShadow(left, top, shadowSize, length, colour, alpha, SHADOW_VERTICAL | kind);
    };
    // The handle goes into the set, and the position into the record as well, because a sub-menu
    // later reads its parent's strip to lengthen or replace it. The flags are not touched here;
    // branches that need them set them afterwards.
    auto recordBottom = [&](HWND strip, int left, int top, int length) {
        set.shadows[1] = record.bottomShadow = strip;
        record.bottomShadowX = left;
        record.bottomShadowY = top;
        record.bottomShadowLength = length;
    };
    // The strip starts 5 pixels in and reaches under the right strip, which stops at y + h, so the
    // corner belongs to this one. With w = 200 it runs from x + 5 to x + 204.
    auto defaultStrip = [&](int width, int kind) { recordBottom(horizontal(x + 5, y + h, width - 1, kind), x + 5, y + h, width - 1); };
    // The parent's strip is hidden, not destroyed, so its window and DropShadow live on and the
    // record keeps the handle.
    auto hideIntoRecord = [&](HWND parentStrip) {
        if (parentStrip)
            ShowWindow(parentStrip, SW_HIDE);
        record.hiddenShadow = parentStrip;
    };
    const bool upward = popupOpensUpward == -1;

    PopupMenuWindow* parent = record.parent;
    if (!parent) {
        set.shadows[0] = vertical(x + w, y + 5, h - 5, SHADOW_START_FADES);
        if (!upward) {
            defaultStrip(w, 0);
            return;
        }
        // Opening above a title: the strip starts at the title's right part,
        // and a piece left of the title joins it when the popup starts further left.
        const int gapOffset = titleGapOffset;
        // The offset loses 2 or 4 pixels by style, but a positive one does not drop below 0 and a
        // negative one passes unchanged: 6 becomes 4 or 2, 3 becomes 1 or 0, and -3 stays -3.
        int gap = gapOffset;
        if (style == UISTYLE_WHIDBEY)
            gap = gapOffset >= 2 ? gapOffset - 2 : gapOffset == 1 ? 0 : gapOffset;
        else
            gap = gapOffset >= 4 ? gapOffset - 4 : gapOffset >= 1 ? 0 : gapOffset;
        const int start = style == UISTYLE_WHIDBEY ? titleWidth - 4 : titleWidth;
        int length = w + 5 - start - 1;
        // This is where the strip would stop: start + gap + length. Past the work area's right
        // edge the length is changed to stop 6 pixels beyond it: an end of 1930 against an edge of
        // 1920 changes the length by -4, to 1926.
        const int end = x + w + 5 + gap - 1;
        MONITORINFO monitor{};
        // GetMonitorInfoW fails unless the size is filled in, and the length would then stay
        // unadjusted.
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromPoint({x, y + h}, MONITOR_DEFAULTTONEAREST), &monitor) && end > monitor.rcWork.right)
            length += monitor.rcWork.right + 5 - end + 1;
        // Here the gap has moved the strip's start to the right, so the length gives it back and
        // the right end stays in place.
        if (titleScreenLeft < x)
            length -= gap;
        recordBottom(horizontal(x + start + gap, y + h, length, SHADOW_END_FADES), x + start + gap, y + h, length);
        if (x < titleScreenLeft) {
            // Covers the part of the popup left of the title: with x = 100 and the title at 140 it
            // starts at 105 and is 35 long. A length other than 0 later tells sub-menus that their
            // parent has this piece.
            record.titleShadowX = x + 5;
            record.titleShadowY = y + h;
            record.titleShadowLength = titleScreenLeft - x - 5;
            set.shadows[2] = record.titleShadow =
                horizontal(record.titleShadowX, record.titleShadowY, record.titleShadowLength, SHADOW_START_FADES);
        }
        return;
    }

    RECT parentBox{};
    GetWindowRect(parent->window, &parentBox);
    const bool parentIsTop = parent->submenuHandle == nullptr;
    const bool parentHasTitlePiece = parent->titleShadowLength != 0;
    int titleDrop = 0, parentX = parent->bottomShadowX, parentLength = parent->bottomShadowLength,
        parentFlags = parent->bottomShadowFlags;
    // Above a title, the parent's foot is taken as the foot of the title. The 5 added to the start
    // and taken from the length cancels the 5 applied when the strip is replaced, so the
    // replacement keeps the original start and length; in other cases it grows 5 pixels to the
    // left.
    if (parentIsTop && upward && !parentHasTitlePiece) {
        titleDrop = titleHeight - 1;
        parentX = parent->bottomShadowX + 5;
        parentLength = parent->bottomShadowLength - 5;
        parentFlags = SHADOW_END_FADES;
    }
    const int parentFoot = parentBox.bottom + titleDrop;

    // The right strip; a sub-menu left of its parent and reaching below it
    // replaces the parent's bottom strip (or title piece) by a longer one.
    if (x < parentBox.left && bottom <= parentFoot) {
        // Hidden under the parent.
    } else if (x < parentBox.left) {
        // Only the part below the parent's foot gets a strip: a foot of 300 and a bottom of 340
        // give 40 pixels.
        set.shadows[0] = vertical(x + w, parentFoot, bottom - parentFoot, SHADOW_NO_FADE);
        if (parentIsTop && upward && parentHasTitlePiece) {
            record.replacementShadow =
                horizontal(parent->titleShadowX - 5, parent->titleShadowY, parent->titleShadowLength + 5, SHADOW_NO_FADE);
            hideIntoRecord(parent->titleShadow);
        } else {
            record.replacementShadow = horizontal(parentX - 5, parent->bottomShadowY, parentLength + 5, parentFlags);
            hideIntoRecord(parent->bottomShadow);
        }
    } else {
        set.shadows[0] = vertical(x + w, y + 5, h - 5, SHADOW_START_FADES);
    }

    // For a sub-menu ending above its parent's foot, which gets a strip only under itself. With w
    // = 200, one opened to the right has a strip from x to x + 204; one opened to the left runs
    // from x + 5 to x + 199, stopping at the parent.
    auto ruleA = [&] {
        if (parentBox.left < x) {
            recordBottom(horizontal(x, y + h, w + 4, SHADOW_END_FADES), x, y + h, w + 4);
            // Kept because a sub-menu of this popup reads it as parentFlags when it has to rebuild
            // the strip.
            record.bottomShadowFlags = SHADOW_END_FADES;
        } else {
            recordBottom(horizontal(x + 5, y + h, w - 6, SHADOW_START_FADES), x + 5, y + h, w - 6);
            record.bottomShadowFlags = SHADOW_START_FADES;
        }
    };
    // For two popups ending level, which share one strip. With the parent at 100 and a sub-menu at
    // 296 that is 200 wide, it starts at 105 and is 395 long. The parent's own strip is hidden,
    // since two translucent strips on top of each other would look darker.
    auto ruleB = [&] {
        if (parentBox.left < x) {
            const int length = x + w - parentBox.left - 1;
            recordBottom(horizontal(parentBox.left + 5, y + h, length, 0), parentBox.left + 5, y + h, length);
        } else {
            const int length = parentBox.right - x - 1;
            recordBottom(horizontal(x + 5, y + h, length, 0), x + 5, y + h, length);
        }
        hideIntoRecord(parent->bottomShadow);
    };
    if (bottom < parentBox.bottom) {
        ruleA();
    } else if (bottom == parentBox.bottom && (!upward || !parentIsTop)) {
        ruleB();
    } else if (bottom == parentBox.bottom) {
        if (parentBox.left < x) {
            // Level feet above a title: the strip continues the parent's from its start past the
            // title and adds the sub-menu's width, so the title itself stays uncovered.
            recordBottom(horizontal(parentX - 5, parent->bottomShadowY, parentLength + w + 4, SHADOW_END_FADES), parentX - 5,
                         parent->bottomShadowY, parentLength + w + 4);
            record.bottomShadowFlags = SHADOW_END_FADES;
            hideIntoRecord(parent->bottomShadow);
        } else if (!parentHasTitlePiece) {
            recordBottom(horizontal(x + 5, y + h, w - 6, SHADOW_START_FADES), x + 5, y + h, w - 6);
            record.bottomShadowFlags = SHADOW_START_FADES;
        } else {
            // The sub-menu and the parent's piece left of the title become one strip, and the
            // piece it replaces is hidden. A width of 150 and a piece of 35 give 184.
            const int length = w + parent->titleShadowLength - 1;
            recordBottom(horizontal(x + 5, y + h, length, SHADOW_START_FADES), x + 5, y + h, length);
            record.bottomShadowFlags = SHADOW_START_FADES;
            hideIntoRecord(parent->titleShadow);
        }
    } else if (upward && parentIsTop && !parentHasTitlePiece && x < parentBox.left &&
               bottom < parentBox.bottom + titleHeight) {
        // The foot lies beside the title, so the strip is w - 6 long and stops before the parent's
        // left side rather than running across the title.
        defaultStrip(w - 5, SHADOW_START_FADES);
    } else {
        defaultStrip(w, 0);
    }
}

// ---- 5. Screen repair --------------------------------------------------------------------------

namespace {

// Carried through one EnumWindows call: `area` shrinks to what is still to be repaired, and
// `started` stays true once the search has passed `below`.
struct ScreenRedraw {
    RECT area;
    HWND below;
    bool started;
};

BOOL CALLBACK redrawWindowUnderRect(HWND window, LPARAM context)
{
    auto& redraw = *reinterpret_cast<ScreenRedraw*>(context);
    // EnumWindows goes from the top of the window order down, so windows before `below` are passed
    // over; a null `below` starts with the first.
    if (!redraw.below || window == redraw.below)
        redraw.started = true;
    if (window == redraw.below || !redraw.started || !IsWindowVisible(window))
        return TRUE;
    RECT box{}, covered{};
    GetWindowRect(window, &box);
    if (!IntersectRect(&covered, &box, &redraw.area))
        return TRUE;
    RECT local = covered;
    // RedrawWindow takes client coordinates; the rectangle is converted as its two corner points.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&local), 2);
    UINT flags = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME;
    // Painting now would wait for another thread's window to pump.
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        flags |= RDW_UPDATENOW | RDW_ERASENOW;
    RedrawWindow(window, &local, nullptr, flags);
    // A window covering all that remains hides whatever is beneath it, so the enumeration stops.
    if (EqualRect(&covered, &redraw.area))
        return FALSE;
    RECT rest{};
    // SubtractRect removes a part only if the remainder is still a rectangle. A window over the
    // whole left side shrinks the area; one over a corner leaves it as it was, and lower windows
    // may repaint more than is exposed.
    if (SubtractRect(&rest, &redraw.area, &covered))
        redraw.area = rest;
    return TRUE;
}

}  // namespace

void redrawScreenRect(const RECT& area, HWND below)
{
    if (IsRectEmpty(&area))
        return;
    ScreenRedraw redraw{area, below, false};
    // The call returns only when the enumeration is over, so passing the address of a local is
    // enough.
    EnumWindows(redrawWindowUnderRect, reinterpret_cast<LPARAM>(&redraw));
}

void repairUncoveredArea(HWND popup, const MenuExMenu* menu)
{
    if (!menu || !menu->openedFromButton || menuScrollActive || savedPopupArea.width == 0)
        return;
    RECT now{};
    GetWindowRect(popup, &now);
    RECT saved{savedPopupArea.left, savedPopupArea.top, savedPopupArea.left + savedPopupArea.width,
               savedPopupArea.top + savedPopupArea.height};
    // An equal top-left corner counts as not moved, whatever the size, and the saved area is kept.
    if (saved.left == now.left && saved.top == now.top)
        return;
    const bool touching = !(saved.right < now.left || now.right < saved.left || saved.bottom < now.top || now.bottom < saved.top);
    if (touching) {
        // Each side where the old area sticks out beyond the popup is redrawn as its own strip,
        // and corners may be covered twice. An old area from 0 to 100 and a popup from 30 to 130
        // leave the strip from 0 to 30.
        if (saved.left < now.left)
            redrawScreenRect({saved.left, saved.top, now.left, saved.bottom}, popup);
        if (now.right < saved.right)
            redrawScreenRect({now.right, saved.top, saved.right, saved.bottom}, popup);
        if (now.bottom < saved.bottom)
            redrawScreenRect({saved.left, now.bottom, saved.right, saved.bottom}, popup);
        if (saved.top < now.top)
            redrawScreenRect({saved.left, saved.top, saved.right, now.top}, popup);
    } else {
        if (saved.top < now.top && saved.left < now.left)
            saved.bottom -= 1;
        else if (now.top < saved.top && saved.left < now.left)
            saved.top += 1;
        redrawScreenRect(saved, popup);
    }
    savedPopupArea = {};
}

void redrawSavedPopupArea()
{
    const RECT saved{savedPopupArea.left, savedPopupArea.top, savedPopupArea.left + savedPopupArea.width,
                     savedPopupArea.top + savedPopupArea.height};
    // There is no popup to start below, so the search begins at the topmost window.
    if (savedPopupArea.width != 0)
        redrawScreenRect(saved, nullptr);
    savedPopupArea = {};
}

}  // namespace tavlin
