// Gadgets: program windows placed over disabled, image-less buttons of a
// toolbar and kept there by its layout. Combo boxes among them are painted
// flat in the toolbar's UI style, with a frame while hot or dropped down.
//
// Sections:
//   1. Combo painting
//   2. The tracking hook
//   3. Exports
#include "menus_internal.h"

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"
#include "tavlin.h"

namespace tavlin {

// The point of the triangle is the middle of its bottom row, and the flat edge runs along the top.
// At (10, 10) with 5 by 3 the corners are (12, 12), (10, 10) and (14, 10), giving rows of 5, 3 and
// 1 pixels. The pen has the fill's colour because Polygon's fill alone leaves out the right and
// bottom edges.
int drawDownTriangle(HDC dc, int x, int y, int width, int height, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const POINT points[3] = {{x + (width - 1) / 2, y + height - 1}, {x, y}, {x + width - 1, y}};
    Polygon(dc, points, 3);
    // The old objects go back first, since a pen or brush must not be deleted while a device
    // context holds it.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    return 0;
}

// The amount counts in 255ths of each channel: 0 changes nothing and 255 gives black. A channel of
// 200 with an amount of 51 loses 40 and becomes 160. Nothing is clamped, so the amount has to stay
// within 0 to 255 for the channels to fit a byte.
COLORREF darkenColour(int amount, COLORREF colour)
{
    const auto darker = [&](int channel) { return channel - static_cast<int>(channel * amount / 255.0); };
    return RGB(darker(GetRValue(colour)), darker(GetGValue(colour)), darker(GetBValue(colour)));
}

namespace {

// ---- 1. Combo painting ------------------------------------------------------------------

constexpr int DROP_BUTTON_WIDTH = 13;

bool isOfficeStyle(int style) { return style == UISTYLE_OFFICE2003 || style == 6 || style == UISTYLE_OFFICE2007; }

// The toolbar's style, or that of the rebar it sits in.
int comboStyle(const ToolBarExButton& button)
{
    // A style of 0 counts as not set, so the toolbar's own style wins only when it is nonzero.
    if (button.toolBar && button.toolBar->uiStyle)
        return button.toolBar->uiStyle;
    const HWND parent = GetParent(button.toolBarWindow);
    for (const auto& rebar : rebarList)
        if (rebar->window == parent)
            return rebar->uiStyle;
    return 0;
}

void frame(HDC dc, const RECT& rect, HBRUSH brush)
{
    if (brush)
        FrameRect(dc, &rect, brush);
}

// Runs inside the combo's WM_PAINT and replaces the control's own painting. The edit is put in
// place first, because the strips painted around it are cut from its final rectangle.
void paintCombo(const TrackWin* tracking, const ToolBarExButton& button, HWND combo)
{
    const int style = comboStyle(button);
    RECT c{};
    GetClientRect(combo, &c);
    // A combo box with an edit field has it as a child window; a drop-down list has none, and the
    // null handle selects the other branches below.
    HWND edit = GetWindow(combo, GW_CHILD);
    RECT e{};
    if (edit) {
        GetWindowRect(edit, &e);
        MapWindowPoints(nullptr, combo, reinterpret_cast<POINT*>(&e), 2);
        // The edit is moved only when it is out of place, so a settled combo is painted without
        // moving windows. The local rectangle follows each move and stays valid for the strips.
        if (e.left != 4) {
            SetWindowPos(edit, nullptr, 4, e.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            OffsetRect(&e, 4 - e.left, 0);
        }
        // With a client width of 100 the edit ends at 84, which makes it 80 wide from its left
        // edge at 4. The drop button starts at 86, and the fourth strip below fills the two
        // columns between.
        if (e.right != c.right - 16) {
            SetWindowPos(edit, nullptr, 0, 0, c.right - e.left - 16, e.bottom - e.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            e.right = c.right - 16;
        }
    }

    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(combo, &paint);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // The value for this colour index is used as a brush handle, not as a colour. For other styles
    // the brush stays null, and frame() then draws nothing around a hot combo.
    HBRUSH frameBrush = isOfficeStyle(style) ? reinterpret_cast<HBRUSH>(getOfficeUiColour(style, 8, 0)) : nullptr;
    const int state = button.controlState;
    // A cold combo's border is painted white, so no frame stays from its hot time.
    frame(dc, c, (state & (COMBO_HOT | COMBO_DROPPED)) ? frameBrush : white);

    if (edit) {
        // Four strips surround the edit, which paints itself. A strip without area is skipped,
        // such as the one above an edit whose top is at 1.
        const RECT strips[] = {{c.left + 1, c.top + 1, e.left, c.bottom - 1},
                               {e.left, c.top + 1, e.right, e.top},
                               {e.left, e.bottom, e.right, c.bottom - 1},
                               {e.right, c.top + 1, c.right - DROP_BUTTON_WIDTH - 1, c.bottom - 1}};
        for (const RECT& strip : strips)
            if (strip.right > strip.left && strip.bottom > strip.top)
                FillRect(dc, &strip, white);
    } else {
        const RECT text{1, 1, c.right - 14, c.bottom - 1};
        FillRect(dc, &text, white);
    }

    // With a client width of 100 the button spans 86 to 99, 13 pixels inside the combo's one-pixel
    // border.
    const RECT dropButton{c.right - DROP_BUTTON_WIDTH - 1, c.top + 1, c.right - 1, c.bottom - 1};
    RECT framed = dropButton;
    if (state & (COMBO_HOT | COMBO_DROPPED)) {
        // Dropped takes precedence when both bits are set, so an open combo looks the same with or
        // without the mouse on it.
        drawUiStyleBackground(dc, style, (state & COMBO_DROPPED) ? 44 : 52, &dropButton, 0x11000);
        // One pixel larger on every side than the button, so the frame's outer edges fall on the
        // combo's own border and no double line appears.
        framed = {c.right - 15, c.top, c.right, c.bottom};
        frame(dc, framed, frameBrush);
    } else {
        frame(dc, dropButton, white);
    }
    const int width = framed.right - framed.left, height = framed.bottom - framed.top;
    // The arrow stays put when the state changes. In a client area of 100 by 22 the cold button
    // gives 86 + 6 - 2 = 90 and 1 + 10 - 1 = 10, the hot frame 85 + 7 - 2 = 90 and 0 + 11 - 1 =
    // 10.
    drawDownTriangle(dc, framed.left + width / 2 - 2, framed.top + height / 2 - 1, 5, 3, RGB(0, 0, 0));

    if (!edit && tracking && tracking->savedProc) {
        // A drop-down list draws its own text, inside the field.
        HRGN clip = CreateRectRgn(2, 2, c.right - DROP_BUTTON_WIDTH - 6, c.bottom - 2);
        // The clip keeps the original procedure from drawing its own border and arrow over those
        // painted above. The device context works on a copy of the region, so the region is still
        // ours to delete.
        SelectClipRgn(dc, clip);
        CallWindowProcW(tracking->savedProc, combo, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    EndPaint(combo, &paint);
}

// Repaints the part of the toolbar under the combo box, the combo included.
void repaintCombo(const ToolBarExButton& button)
{
    RECT area{};
    GetClientRect(button.embeddedControl, &area);
    MapWindowPoints(button.embeddedControl, button.toolBarWindow, reinterpret_cast<POINT*>(&area), 2);
    // The combo and its edit are windows of their own, hence RDW_ALLCHILDREN. RDW_UPDATENOW paints
    // before this returns, so whatever paintCombo reads must be stored beforehand.
    RedrawWindow(button.toolBarWindow, &area, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
}

ToolBarExButton* comboButtonOf(HWND control)
{
    // Callers also pass the result of GetParent, which may be null.
    if (!control)
        return nullptr;
    for (const auto& button : toolBarButtonList)
        if (button->isCombo && button->embeddedControl == control)
            return button.get();
    return nullptr;
}

}  // namespace

// ---- 2. The tracking hook ------------------------------------------------------------------

void setComboState(ToolBarExButton& button, int state)
{
    // Mouse moves arrive in quick succession; without this test each one would repaint the combo.
    if (state == button.controlState)
        return;
    // Stored before repainting, because the repaint is synchronous and paintCombo reads the state
    // from the button.
    button.controlState = state;
    repaintCombo(button);
}

ToolBarExButton* comboButtonOfWindow(HWND control) { return comboButtonOf(control); }

// Returns 1 only when it has painted the combo. Mouse messages merely update the hot bit and
// return 0, as do messages for windows that are not toolbar combos.
int handleToolBarExCombo(TrackWin* record, HWND window, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        ToolBarExButton* button = comboButtonOf(window);
        // The window may be the edit inside the combo, whose parent is then the one on record.
        if (!button)
            button = comboButtonOf(GetParent(window));
        if (!button)
            return 0;
        // Asked on every move, of the combo and of its edit alike, so the
        // window left last always reports its leave.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
        setComboState(*button, button->controlState | COMBO_HOT);
        return 0;
    }
    case WM_MOUSELEAVE: {
        ToolBarExButton* button = comboButtonOf(window);
        if (!button)
            button = comboButtonOf(GetParent(window));
        if (!button)
            return 0;
        POINT cursor{};
        GetCursorPos(&cursor);
        // Going from the combo into its edit also counts as leaving the combo. The hot bit is
        // cleared only if the cursor is now over neither the combo nor a child of it; the dropped
        // bit is kept.
        const HWND under = WindowFromPoint(cursor);
        const HWND combo = button->embeddedControl;
        if (under != combo && GetParent(under) != combo && !IsChild(combo, under))
            setComboState(*button, button->controlState & ~COMBO_HOT);
        return 0;
    }
    case WM_PAINT: {
        ToolBarExButton* button = record && record->kind == KIND_COMBOBOX ? comboButtonOf(window) : nullptr;
        if (!button)
            return 0;
        paintCombo(record, *button, window);
        // paintCombo has called BeginPaint and EndPaint, so the update region is already
        // validated.
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace tavlin

using namespace tavlin;

// ---- 3. Exports ---------------------------------------------------------------------------

extern "C" {

// Adds the window to the current toolbar and returns the button's id, or 0 on failure. An id of -1
// asks for a new one; any other must not be in use on this toolbar.
int TAVLIN_API ToolBarExGadget(int id, HWND gadget, int padLeft, int padTop, int padRight, int padBottom, int isCombo)
try {
    ToolBarEx* toolBar = currentToolBarRecord();
    if (!toolBar || !IsWindow(gadget))
        return 0;
    RECT size{};
    GetWindowRect(gadget, &size);
    if (id == -1) {
        if ((id = allocateButtonId()) == 0)
            return 0;
    } else if (buttonOfToolBar(*toolBar, id)) {
        return 0;
    }
    ToolBarExButton* record = addPlaceholderButton(*toolBar, id, [&](ToolBarExButton& made) {
        made.embeddedControl = gadget;
        made.isCombo = isCombo ? 1 : 0;
        made.padLeft = padLeft;
        made.padTop = padTop;
        made.padRight = padRight;
        made.padBottom = padBottom;
    });
    if (!record)
        return 0;
    const int width = size.right - size.left;
    // The button is as wide as the gadget and its side padding: 120 with 4 and 6 makes 130.
    // layoutToolBarEx subtracts the same padding and so arrives at 120 again.
    setToolBarButtonWidth(toolBar->window, id, padLeft + width + padRight);

    // Hidden until it is placed, since its old position would mean another spot once it is
    // relative to the toolbar.
    ShowWindow(gadget, SW_HIDE);
    SetParent(gadget, toolBar->window);
    const LRESULT index = SendMessageW(toolBar->window, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0);
    RECT place{};
    SendMessageW(toolBar->window, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&place));
    // Only the bottom padding reduces the height; the top padding just shifts the gadget. A button
    // 30 high with 3 and 6 gives a gadget 24 high, from 3 to 27.
    const int height = place.bottom - place.top - padBottom;
    SetWindowPos(gadget, nullptr, place.left + padLeft, place.top + padTop, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    wchar_t className[16] = {};
    GetClassNameW(gadget, className, 16);
    // The height given to SetWindowPos does not set a combo box's closed field, so the field is
    // sized separately: 24 gives 18. The class name decides here, not isCombo.
    if (lstrcmpiW(className, L"ComboBox") == 0)
        SendMessageW(gadget, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - 6);
    ShowWindow(gadget, SW_SHOW);
    layoutToolBarEx(*toolBar);
    return id;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API InsertToolBarExGadget(INT_PTR toolBar, int position, int id, HWND gadget, int padLeft, int padTop,
                                     int padRight, int padBottom, int isCombo)
try {
    // ToolBarExGadget takes no toolbar and works on the current one, so it is handed over as a
    // callback together with the target and the position.
    return addToToolBar(toolBar, position,
                        [&] { return ToolBarExGadget(id, gadget, padLeft, padTop, padRight, padBottom, isCombo); });
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API ToolBarExGadgetID(INT_PTR toolBar, int id)
try {
    const ToolBarEx* record = findToolBar(toolBar);
    if (!record)
        return nullptr;
    for (const auto& button : toolBarButtonList)
        if (button->toolBarWindow == record->window && button->commandId == id)
            return button->embeddedControl;
    return nullptr;
} TAVLIN_EXPORT_GUARD(nullptr)

}  // extern "C"
