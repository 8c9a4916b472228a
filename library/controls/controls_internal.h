// Internal interface of the skinned controls: the markup text engine, the
// text control's record and defaults, and the state the core reads.
//
// Sections:
//   0. Control records
//   1. Markup text
//   2. Text control
//   3. List-icon sub-item icons
//   4. Splitter state read by window tracking
//   5. Skin values shared by the skinned controls
//   6. Page looks
//   7. Buttons
//   8. Splitters
//   9. Explorer bars
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/core_internal.h"

namespace tavlin {

// ---- 0. Control records -----------------------------------------------------------

// Each control keeps its record as a property of its panel window; the
// panel's callback hears messages from that window and from its pages.
enum class PropertyAtom;

// The record a panel callback's message concerns: its window's, or for a
// page its parent's (the panel window); null for neither.
template <typename Record>
Record* recordOfPanelOrPage(HWND window, Record* (*recordOfWindow)(HWND))
{
    if (Record* record = recordOfWindow(window))
        return record;
    return recordOfWindow(GetParent(window));
}

// Takes a record's property off its panel window and gives its control number back.
void releaseControlRecord(HWND panelWindow, PropertyAtom property, int32_t id);

// A control's record, freed on its panel window's WM_NCDESTROY: it leaves
// the window first, so that no message reaches it while `letGo` frees what
// it holds.
template <typename Record, typename LetGo>
LRESULT freeControlRecord(Record* record, HWND panelWindow, PropertyAtom property, LetGo letGo)
{
    releaseControlRecord(panelWindow, property, record->id);
    letGo(record);
    delete record;
    return 0;
}

template <typename Record>
LRESULT freeControlRecord(Record* record, HWND panelWindow, PropertyAtom property)
{
    return freeControlRecord(record, panelWindow, property, [](Record*) {});
}

// A panel with its one page that takes no new controls; all zero (the panel
// freed) when either cannot be made.
struct PanelAndPage {
    INT_PTR number = 0;
    HWND window = nullptr;
    HWND page = nullptr;
};
PanelAndPage makePanelWithPage(HWND parent, const RECT& place, WNDPROC callback);

// Moves windows in one batch without redrawing; dead ones are skipped and
// negative sizes are 0.
struct WindowPlacement {
    HWND window;
    int x, y, width, height;
};
void placeWindowBatch(const std::vector<WindowPlacement>& placements);

// ---- 1. Markup text -----------------------------------------------------------

// Flags of drawMarkupText; DT_PATH_ELLIPSIS (0x4000) and DT_END_ELLIPSIS
// (0x8000) may be added and go to DrawText as they are.
enum MarkupFlag : uint32_t {
    MARKUP_TOP = 0x1,
    MARKUP_CENTREX = 0x10,
    MARKUP_CENTREY = 0x20,
    MARKUP_NOCOLOUR = 0x100,
    MARKUP_MEASURE = 0x400,
    MARKUP_LINKS = 0x100000,
    MARKUP_PLAIN = 0x200000,
    MARKUP_COLLECT = 0x800000,
};

// One link's hit rectangle, in the coordinates of the DC it was measured on.
struct MarkupLink {
    int32_t number = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Added to the height of every segment a code ends when a text holds a line
// break; set by each caller before it draws or measures.
extern int32_t markupLinePadding;

// Draws or measures one text with inline codes in rect. font 0 starts from
// the DC's font; the DC's previous font is selected back on return. With
// MARKUP_LINKS, window carries the text control whose link list is rebuilt
// (no such record: nothing happens). Returns the drawn text with
// MARKUP_COLLECT, else the empty text.
std::wstring drawMarkupText(HDC dc, const wchar_t* text, RECT* rect, HFONT font, uint32_t flags, HWND window);

// ---- 2. Text control ------------------------------------------------------------

// Styles are the TEXTCONTROLEX_ values of tavlin.h.

// One text control; the panel window's "Tavlin_TextControl" property.
struct TextControlEx {
    int32_t id = 0;
    HWND panelWindow = nullptr;
    std::wstring text;
    int32_t width = 0, height = 0;                    // content size
    int32_t requestedWidth = 0, requestedHeight = 0;  // 0 fits to the text
    int32_t leftPadding = 0, topPadding = 0, rightPadding = 0, bottomPadding = 0;
    uint32_t style = 0;
    HFONT font = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    INT_PTR gradient = 0;
    int32_t linePadding = 0;
    std::vector<MarkupLink> links;                    // rebuilt on every paint
    int32_t hotLinkNumber = -1;
    int32_t hotLinkIndex = -1;
    int32_t previousHotLinkIndex = -1;
    uint8_t antialias = 0;
    uint8_t leaveTracked = 0;                         // a leave notice is asked for
};

// What new text controls start with; setters called with -1 change it.
struct TextControlDefaults {
    int32_t leftPadding = 0, topPadding = 0, rightPadding = 0, bottomPadding = 0;
    HFONT font = nullptr;
    uint8_t antialias = 0;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    INT_PTR gradient = 0;
    int32_t linePadding = 0;
};
extern TextControlDefaults textControlDefaults;

// The record of a text control window (its panel window), or null.
TextControlEx* textControlOfWindow(HWND window);

// The text as measured and drawn: each link's display part, or its hover part
// for the link at hoverIndex (counted from 0; -1 none).
std::wstring displayLinkText(const std::wstring& text, int hoverIndex);

// Measures the display text when a side fits to it, and resizes the window.
void resizeTextControl(TextControlEx* control);

LRESULT CALLBACK textControlExCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- 3. List-icon sub-item icons ---------------------------------------------------

// Icons already added to list-view image lists, in the order they were added.
struct ListIconImage {
    HIMAGELIST imageList = nullptr;
    HICON icon = nullptr;
    int index = -1;
};
extern std::vector<ListIconImage> listIconImageCache;

// ---- 4. Splitter state read by window tracking ---------------------------------------

// 1 while the pointer is over a splitter gripper that asked for WM_MOUSELEAVE,
// and that gripper's page: with no leave for a hidden or dead gripper, the
// tracking checks the cursor is still over it before trusting the flag.
extern uint8_t splitterHover;
extern HWND splitterHoverPage;

// ---- 5. Skin values shared by the skinned controls --------------------------------------

// A layer's place as the page-background flags read it: x and y, and the
// PAGE_* placement flags (percent, centre, repeat, from the right or bottom).
struct BackgroundPosition {
    int32_t x = 0, y = 0;
    uint32_t flags = 0;
};

// Element alignment flags: the offset counts from the right or bottom edge.
enum ElementAlignment : uint32_t { ALIGN_FROM_RIGHT = 4, ALIGN_FROM_BOTTOM = 8 };

// An image's or text's place inside a control.
struct ElementPosition {
    int32_t x = 0, y = 0;
    uint8_t xPercent = 0, yPercent = 0;
    uint32_t alignment = 0;  // ElementAlignment bits
};

struct Padding {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
};

// A skin text read as a number: leading digits with sign and fraction, the
// value clamped into the int range before it is truncated; 0 for no number.
int32_t skinNumber(const std::wstring& text);
// A floating-point result clamped into the int range, then truncated.
int32_t clampedInt(double value);

// One parameter ("x", "left", "right", ...) of a background position.
void readBackgroundPosition(BackgroundPosition& position, const std::wstring& parameter, const std::wstring& value);
// One parameter ("x", "top", "bottom", ...) of an image or text position.
void readElementPosition(ElementPosition& position, const std::wstring& parameter, const std::wstring& value);
// The standard cursor identifier of a name such as "HAND" (upper case); 0 when unknown.
int32_t standardCursorOfName(const std::wstring& name);
// A skin cursor text: a cursor name (any case, ";" ignored) or a handle as a number.
INT_PTR skinCursorValue(const std::wstring& text);
// A skin text colour as SetTextColor takes it: an ARGB colour (non-zero
// alpha byte) has red and blue swapped and the alpha cleared; -1 gives 0.
COLORREF skinTextColour(int32_t colour);
// The sides ("left", "top", "right", "bottom") a stretch parameter names, in
// the order SetPanelExPageBorder takes them.
std::array<int, 4> borderStretchSides(const std::wstring& value);
// A page value for a solid skin colour (a GDI colour without alpha is made
// opaque ARGB): the property's data when it is already a live solid gradient
// of that colour with size 4, else a new one stored as the property's owned
// data, so that the skin frees it. -1 when none can be made.
int32_t solidSkinGradient(int32_t skin, const std::wstring& component, const std::wstring& state,
                          const std::wstring& property, int32_t colour);

// The named built-in skin: the builder's handle, or the skin of that name
// when the handle is none (a skin of the name existed before the build).
int32_t defaultControlSkin(const wchar_t* name);

// The readers of one component and state.
struct StateReader {
    int32_t skin;
    const std::wstring& component;
    std::wstring state;

    std::wstring text(const wchar_t* property) const;
    std::wstring parameter(const wchar_t* property, const wchar_t* name) const;
    int32_t number(const wchar_t* property, const wchar_t* name) const;
    INT_PTR data(const wchar_t* property) const;
    int32_t dataSize(const wchar_t* property) const;
    bool isTrue(const wchar_t* property, const wchar_t* name) const;
};

// A layer position property: its six position parameters, then "stretch",
// "tile" and "masked".
BackgroundPosition readLayerPosition(const StateReader& reader, const wchar_t* property);
// A layer's page value: a skin gradient, a solid colour, else the text's
// number (missing for an empty text).
int32_t readLayerValue(const StateReader& reader, const wchar_t* property, int32_t missing);
// The slice of a border image or mask: all four edges above 0, or none (false, slice kept).
bool readSlice(const StateReader& reader, const wchar_t* property, RECT& slice);

// ---- 6. Page looks -----------------------------------------------------------------------

// The dress of one page in one state: two layers and a border.
struct PageLook {
    int32_t background = -1;  // -1 none, a Gradient, or a number the renderer knows
    BackgroundPosition backgroundPosition;
    int32_t overlay = -1;
    BackgroundPosition overlayPosition;
    HANDLE backgroundImage = nullptr;
    int32_t backgroundWidth = 0, backgroundHeight = 0;
    HANDLE overlayImage = nullptr;
    int32_t overlayWidth = 0, overlayHeight = 0;
    HBITMAP borderImage = nullptr;
    RECT borderSlice{};       // all four 0: no slice
    INT_PTR borderMask = 0;
};

// Reads one look of a state; prefix goes before each property name ("" or
// "gripper "). slice is the most recent complete slice of the caller's
// reading and is updated by this look's border image and mask; the look
// takes it.
PageLook readPageLook(const StateReader& reader, const std::wstring& prefix, RECT& slice);
// Puts a look on the panel's first page without redrawing; stretch (four
// flags: left, top, right, bottom) goes to the border, null keeps the page's.
void applyPageLook(HWND panelWindow, const PageLook& look, const int* stretch = nullptr);

// ---- 7. Buttons -----------------------------------------------------------------------

// The visual states of a button; each reads the skin state of its name.
enum ButtonState : uint8_t {
    BUTTONSTATE_NORMAL = 0,
    BUTTONSTATE_HOT = 1,
    BUTTONSTATE_PRESSED = 2,
    BUTTONSTATE_DISABLED = 3,
    BUTTONSTATE_SELECTED = 4,
    BUTTONSTATE_SELECTEDHOT = 5,
    BUTTONSTATE_SELECTEDPRESSED = 6,
    BUTTONSTATE_INBETWEEN = 7,
    BUTTONSTATE_INBETWEENHOT = 8,
    BUTTONSTATE_INBETWEENPRESSED = 9,
    BUTTONSTATE_COUNT = 10,
};

// The skin state names, by visual state.
extern const wchar_t* const buttonStateNames[BUTTONSTATE_COUNT];

// What a skin gives one visual state.
struct ButtonLook {
    // The page's layers and border; background position flag 4: text and
    // image drawn unclipped, after the border.
    PageLook page;
    ElementPosition imagePosition;
    Padding imagePadding;
    ElementPosition textPosition;
    Padding textPadding;
    HFONT font = nullptr;              // 0: the menu font
    COLORREF textColour = 0;           // 0: the system's button text colour
    INT_PTR cursor = 0;                // 0: none
};

struct ButtonEx;

// Radio buttons made one after another share a group; one member is selected.
struct RadioGroup {
    ButtonEx* selected = nullptr;
    int32_t memberCount = 0;
};

// The group the next radio button joins; 0 until one is needed.
extern RadioGroup* currentRadioGroup;

// One button of any kind; the panel window's "Tavlin_ButtonEx" property.
struct ButtonEx {
    int32_t id = 0;
    HWND panelWindow = nullptr;
    HWND pageWindow = nullptr;
    std::array<HIMAGELIST, BUTTONSTATE_COUNT> imageLists{};  // 0 where none was made
    int32_t width = 0, height = 0;
    int32_t imageWidth = 0, imageHeight = 0;
    HWND tooltipWindow = nullptr;
    uint8_t disabled = 0;
    uint8_t toggleState = 0;           // 0 off, 1 selected, 2 in-between (check buttons)
    uint8_t visualState = BUTTONSTATE_NORMAL;  // the state whose look was applied last
    int32_t skin = 0;
    std::wstring component;
    std::wstring text;
    std::array<ButtonLook, BUTTONSTATE_COUNT> looks{};
    RadioGroup* radioGroup = nullptr;
    uint8_t toggle = 0;
    uint8_t radio = 0;
    uint8_t check = 0;
    uint8_t hoverTracked = 0;          // the pointer is known to be over the button
};

// The record of a button's panel window, or null.
ButtonEx* buttonOfWindow(HWND window);
// The at-rest, hot and pressed states of the button's toggle state.
ButtonState restingState(const ButtonEx* button);
ButtonState hotState(const ButtonEx* button);
ButtonState pressedState(const ButtonEx* button);
// Copies a state's look onto the page and refreshes the panel.
void applyButtonState(ButtonEx* button, ButtonState state);
// Deselects a radio member that another member replaces; a disabled one keeps its look.
void deselectRadioMember(ButtonEx* member);
// Adds an image to a state's list as an icon, else as a bitmap masked by pure green.
bool addButtonImage(HIMAGELIST list, HANDLE image);
// Reads a skin component for all ten states; 1, or 0 for a handle that is no skin.
int applyButtonSkin(ButtonEx* button, int32_t skin, const std::wstring& component, bool redraw);

LRESULT CALLBACK buttonExCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- 8. Splitters -------------------------------------------------------------------------

// Creation flags and the anchors; the SPLITTEREX_ values of tavlin.h.
enum SplitterFlag : uint32_t {
    SPLITTER_VERTICAL = 0x1,
    SPLITTER_AT_ANCHOR = 0x1000,
    SPLITTER_ANCHOR_TOP = 0x10000,
    SPLITTER_ANCHOR_LEFT = 0x20000,
    SPLITTER_ANCHOR_BOTTOM = 0x40000,
    SPLITTER_ANCHOR_RIGHT = 0x80000,
};

enum SplitterGripperState : uint8_t {
    GRIPPER_NORMAL = 0,
    GRIPPER_HOT = 1,
    GRIPPER_PRESSED = 2,
    GRIPPER_DISABLED = 3,
    GRIPPER_STATE_COUNT = 4,
};

struct SplitterPadding {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One splitter; the splitter window's "Tavlin_SplitterEx" property.
struct SplitterExRecord {
    int32_t id = 0;
    HWND splitterWindow = nullptr;
    HWND splitterPage = nullptr;
    HWND gripperWindow = nullptr;
    HWND gripperPage = nullptr;
    HWND firstGadget = nullptr;   // 0 when no window was given
    HWND secondGadget = nullptr;
    uint32_t flags = 0;
    int32_t skin = 0;
    std::wstring component;
    SIZE horizontalGripper{};
    SIZE verticalGripper{};
    float position = 50.0f;       // the gripper's centre in percent of the extent
    uint8_t firstHidden = 0;
    uint8_t secondHidden = 0;
    int32_t firstMinimum = 0;
    int32_t firstMaximum = 0;
    int32_t secondMinimum = 0;
    int32_t secondMaximum = 0;
    SplitterPadding horizontalFirstPadding, horizontalSecondPadding;
    SplitterPadding verticalFirstPadding, verticalSecondPadding;
    uint32_t anchor = 0;
    uint8_t collapsed = 0;
    int32_t restoreDistance = 0;
    std::array<PageLook, GRIPPER_STATE_COUNT> gripperLooks{};
};

// What a layout needs of a splitter, copied from its record.
struct SplitterLayout {
    HWND splitterWindow = nullptr;
    HWND splitterPage = nullptr;
    HWND gripperWindow = nullptr;
    HWND gripperPage = nullptr;
    HWND firstGadget = nullptr;
    HWND secondGadget = nullptr;
    uint8_t vertical = 0;
    int32_t gripperWidth = 0, gripperHeight = 0;
    SplitterPadding firstPadding, secondPadding;
    int32_t firstMinimum = 0, firstMaximum = 0, secondMinimum = 0, secondMaximum = 0;
    uint8_t firstHidden = 0, secondHidden = 0;
    int32_t grabOffset = -1;      // -1 until the first layout of a drag measures it
};

// The state of the one drag the mouse can make: the dragged splitter's
// layout, 0 idle / 1 dragging or laying out / -1 dragged but the percentage
// not yet taken, the last accepted press (screen), the hook and the last
// point it laid out for (kept between drags).
extern SplitterLayout splitterLayout;
extern int32_t splitterDragState;
extern POINT splitterLastPress;
extern HHOOK splitterDragHookHandle;
extern POINT splitterLastDragPoint;

// The record of a splitter window, or null.
SplitterExRecord* splitterOfWindow(HWND window);
SplitterLayout layoutOfSplitter(const SplitterExRecord* splitter);
// Places the gripper at near edge edge (clamped by the limits) and both
// gadgets in the page's client size width x height.
void layoutSplitterEx(const SplitterLayout& layout, int32_t edge, int32_t width, int32_t height);
// The gripper's near edge for the record's percentage and the page's extent.
int32_t splitterEdgeOfPosition(const SplitterExRecord* splitter);
// Takes the percentage from the gripper's place; an empty page keeps the old one.
void takeSplitterPosition(SplitterExRecord* splitter);
// Lays the splitter out from its percentage in the page's size (the size message's way).
void layoutSplitterFromPosition(SplitterExRecord* splitter, int32_t width, int32_t height);
// Lays the splitter out for a near edge as an attribute does, and refreshes it.
void layoutSplitterAt(SplitterExRecord* splitter, int32_t edge);
// Shows a gripper state on the gripper page, without refreshing.
void showGripperState(SplitterExRecord* splitter, SplitterGripperState state);
// Reads a skin's component into the record and lays out; 1, or 0 for a handle that is no skin.
int applySplitterSkin(SplitterExRecord* splitter, int32_t skin, const std::wstring& component, bool redraw);

LRESULT CALLBACK splitterExCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK splitterExBarCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK splitterDragHook(int code, WPARAM wParam, LPARAM lParam);

// ---- 9. Explorer bars ---------------------------------------------------------------------

// The bar window and each group panel carry a record under the same property
// atom; the tag tells them apart.
enum class ExplorerBarRecordKind : uint8_t { Bar = 1, Group = 2 };

struct ExplorerBarRecord;

struct ExplorerBarItemRecord {
    int32_t itemNumber = 0;    // what the program receives with WM_COMMAND
    int32_t buttonNumber = 0;
    HWND buttonWindow = nullptr;
};

// One group: its header toggle button and the group panel holding its items.
// The animation thread reaches it through its animation's first user value;
// the fields marked "lock" are shared with it under the bar's frameLock.
struct ExplorerBarGroupRecord {
    ExplorerBarRecordKind kind = ExplorerBarRecordKind::Group;
    ExplorerBarRecord* bar = nullptr;
    HWND headerWindow = nullptr;
    int32_t headerNumber = 0;
    HWND groupPanel = nullptr;
    HWND groupPage = nullptr;
    int32_t openHeight = 0;
    std::wstring text;
    int32_t state = 0;          // lock: 0 open, 1 closed
    int32_t animation = -1;     // GUI thread: the identifier, -1 before the first
    int32_t itemCount = 0;      // lock: written by the item adder, read by the animation
    std::vector<ExplorerBarItemRecord> items;  // GUI thread only

    // Animation thread only.
    RECT animationStart{};
    double speed = 0.0, current = 0.0, target = 0.0, alpha = 0.0;
    int32_t animationOpenHeight = 0;
    uint8_t opening = 0;

    // lock: the frame the last step made, for the GUI thread to apply.
    uint8_t framePending = 0;
    int32_t frameLeft = 0, frameTop = 0, frameHeight = 0, frameAlpha = 0;
    // lock: between ANIM_START and ANIM_STOPPED; such a group holds a
    // reference to its bar.
    uint8_t animating = 0;
};

struct ExplorerBarEdges {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One bar; the bar window's "Tavlin_ExplorerBar" property.
struct ExplorerBarRecord {
    ExplorerBarRecordKind kind = ExplorerBarRecordKind::Bar;
    int32_t number = 0;
    HWND barWindow = nullptr;
    HWND barPage = nullptr;
    int32_t skin = 0;
    // lock: the metrics, which the animation thread reads at a start.
    ExplorerBarEdges margin, groupMargin, groupPadding, itemPadding;
    int32_t headerHeight = 25;
    int32_t itemHeight = 22;
    std::vector<std::unique_ptr<ExplorerBarGroupRecord>> groups;  // display order; GUI thread only
    Lock frameLock;
    uint8_t closing = 0;        // lock: the window is being destroyed, frames are ignored
    // The window holds one reference and every animating group one; the
    // last to let go frees the record with its groups.
    std::atomic<int32_t> references{1};
};

// The records of a bar window and of a group panel, or null.
ExplorerBarRecord* explorerBarOfWindow(HWND window);
ExplorerBarGroupRecord* explorerBarGroupOfWindow(HWND window);
// Drops one reference; the last frees the record.
void releaseExplorerBar(ExplorerBarRecord* bar);
// A group's height for n items: with the header-height minimum (the height
// it is given when added to), or without it (what the animation opens to,
// never below 0). The caller holds the bar's frameLock.
int32_t explorerBarGroupHeight(const ExplorerBarRecord* bar, int32_t itemCount, bool headerMinimum);
// Opens a closed group or closes an open one, animated when the animation
// thread runs and at once otherwise.
void toggleExplorerBarGroup(ExplorerBarRecord* bar, ExplorerBarGroupRecord* group);
// Reads the skin's metrics and looks into the bar; mode 0 dresses the
// buttons and refreshes, 1 dresses them, 2 neither. 1, or 0 for no skin.
int applyExplorerBarSkin(ExplorerBarRecord* bar, int32_t skin, const std::wstring& component, int mode);

LRESULT CALLBACK explorerBarCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK explorerBarGroupCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int32_t CALLBACK explorerBarGroupAnimation(int32_t id, int32_t command, intptr_t group, intptr_t barPage);

}  // namespace tavlin
