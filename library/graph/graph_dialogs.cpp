// The graph's two modeless dialogs: the axis ranges typed in by the user, and
// the output quality picked before a copy, save or print. Both are system
// dialog windows whose controls are placed in pixels, owned by the plot's
// page (so by its top-level window), with the record in their user data.
#include "graph_internal.h"

#include <pcre2.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "graph_numbers.h"

namespace tavlin {

namespace {

enum ControlKind {
    CONTROL_LABEL,
    CONTROL_EDIT,
    CONTROL_FRAME,
    CONTROL_OPTION,
    CONTROL_BUTTON,
};

struct DialogControl {
    ControlKind kind;
    std::wstring text;
    int x, y, width, height;
    int id;
};

// Apply and Okay answer Enter, Cancel answers Escape, where the program's loop
// hands the dialog its keys.
constexpr int confirmId = IDOK, cancelId = IDCANCEL;
constexpr int xMinimumId = 102, xMaximumId = 104, yMaximumId = 107, yMinimumId = 108;
constexpr int firstOptionId = 200;  // option k is firstOptionId + k

constexpr DWORD dialogStyle = WS_CAPTION | WS_SYSMENU;

// The range fields in the order Apply checks them, with their warnings.
struct RangeField {
    int id;
    const wchar_t* missing;
    const wchar_t* invalid;
};
constexpr RangeField rangeFields[] = {
    {xMinimumId, L"Please set the X axis minimum range value!", L"X axis minimum range value must be a valid number!"},
    {xMaximumId, L"Please set the X axis maximum range value!", L"X axis maximum range value must be a valid number!"},
    {yMinimumId, L"Please set the Y axis minimum range value!", L"Y axis minimum range value must be a valid number!"},
    {yMaximumId, L"Please set the Y axis maximum range value!", L"Y axis maximum range value must be a valid number!"},
};

std::vector<DialogControl> rangeControls()
{
    return {
        {CONTROL_LABEL, L"Minimum value", 30, 40, 90, 20, 101},
        {CONTROL_EDIT, L"", 120, 40, 150, 30, xMinimumId},
        {CONTROL_LABEL, L"Maximum value", 280, 40, 90, 20, 103},
        {CONTROL_EDIT, L"", 370, 40, 150, 30, xMaximumId},
        {CONTROL_LABEL, L"Minimum value", 30, 130, 90, 20, 105},
        {CONTROL_LABEL, L"Maximum value", 280, 130, 90, 20, 106},
        {CONTROL_EDIT, L"", 370, 130, 150, 30, yMaximumId},
        {CONTROL_EDIT, L"", 120, 130, 150, 30, yMinimumId},
        {CONTROL_FRAME, L"X Axis", 10, 10, 530, 80, 109},
        {CONTROL_FRAME, L"Y Axis", 10, 100, 530, 80, 110},
        {CONTROL_BUTTON, L"Apply", 370, 190, 80, 30, confirmId},
        {CONTROL_BUTTON, L"Cancel", 460, 190, 80, 30, cancelId},
    };
}

constexpr int qualityPresetsShown = 3;
constexpr int qualityWidth = 300, qualityHeight = 70 + 10 + 40 * qualityPresetsShown;

// The layout grows by 40 pixels a preset.
std::vector<DialogControl> qualityControls()
{
    std::vector<DialogControl> controls;
    controls.push_back({CONTROL_FRAME, L"Set Graph Quality", 10, 10, 280, 20 + 40 * qualityPresetsShown, 100});
    for (int k = 1; k <= qualityPresetsShown; ++k) {
        const GraphQualityPreset& preset = graphQualityPresets[k];
        controls.push_back({CONTROL_OPTION,
                            L"Quality " + preset.name + L" (" + integerText(preset.dotsPerInch) + L" dots per inch)",
                            20, 30 + 40 * (k - 1), 260, 30, firstOptionId + k});
    }
    controls.push_back({CONTROL_BUTTON, L"Cancel", 210, 160, 80, 30, cancelId});
    controls.push_back({CONTROL_BUTTON, L"Okay", 120, 160, 80, 30, confirmId});
    return controls;
}

std::wstring windowText(HWND window)
{
    std::wstring text(size_t(std::max(0, GetWindowTextLengthW(window))) + 1, L'\0');
    text.resize(size_t(std::max(0, GetWindowTextW(window, text.data(), int(text.size())))));
    return text;
}

std::string utf8Of(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(std::max(0, size)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// An empty dialog template in the shell font; the caller adds the controls.
HWND createDialogWindow(GraphRecord& record, HWND owner, const std::wstring& caption)
{
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(words.data());
    head->style = dialogStyle | DS_SETFONT;
    words.push_back(0);  // no menu
    words.push_back(0);  // the system dialog class
    for (wchar_t c : caption)
        words.push_back(c);
    words.push_back(0);
    words.push_back(8);  // points
    for (const wchar_t* face = L"MS Shell Dlg"; *face; ++face)
        words.push_back(*face);
    words.push_back(0);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(words.data()), owner,
                                      graphDialogCallback, reinterpret_cast<LPARAM>(&record));
}

bool addControls(HWND dialog, const std::vector<DialogControl>& controls)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    bool firstOption = true;
    for (const DialogControl& control : controls) {
        const wchar_t* className = L"BUTTON";
        DWORD style = WS_CHILD | WS_VISIBLE, extended = 0;
        switch (control.kind) {
        case CONTROL_LABEL:
            className = L"STATIC";
            style |= SS_LEFT;
            break;
        case CONTROL_EDIT:
            className = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL;
            extended = WS_EX_CLIENTEDGE;
            break;
        case CONTROL_FRAME:
            style |= BS_GROUPBOX;
            break;
        case CONTROL_OPTION:
            style |= WS_TABSTOP | BS_AUTORADIOBUTTON | (firstOption ? WS_GROUP : 0);
            firstOption = false;
            break;
        case CONTROL_BUTTON:
            style |= WS_TABSTOP | (control.id == confirmId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            break;
        }
        HWND window = CreateWindowExW(extended, className, control.text.c_str(), style, control.x, control.y,
                                      control.width, control.height, dialog,
                                      reinterpret_cast<HMENU>(INT_PTR(control.id)), GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return false;
        if (font)
            SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return true;
}

// The hidden dialog of a state with its controls, the state marking it open;
// null when the state's dialog is open already or the window fails. The
// caption is the graph's title and the suffix.
HWND openDialog(GraphRecord& record, GraphDialogState& state, const wchar_t* suffix,
                const std::vector<DialogControl>& controls)
{
    if (state.dialog)
        return nullptr;
    HWND owner = PanelExID(reinterpret_cast<INT_PTR>(record.plotWindow), 0);
    HWND dialog = createDialogWindow(record, owner, record.title + suffix);
    if (!dialog)
        return nullptr;
    state.dialog = dialog;
    if (!addControls(dialog, controls)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    return dialog;
}

// The outer size a client area of width x height takes in a dialog window.
SIZE outerSize(HWND dialog, int width, int height)
{
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void placeAndShow(HWND dialog, int x, int y, SIZE outer)
{
    SetWindowPos(dialog, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(dialog, SW_SHOW);
}

GraphRecord* recordOfDialog(HWND dialog)
{
    return reinterpret_cast<GraphRecord*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// Apply: the first empty or unreadable field gets its warning and nothing
// changes; otherwise the four ranges are set, the pan is 0 and the dialog closes.
void applyRanges(GraphRecord& record, HWND dialog)
{
    double values[std::size(rangeFields)] = {};
    for (size_t i = 0; i < std::size(rangeFields); ++i) {
        const RangeField& field = rangeFields[i];
        const std::wstring text = windowText(GetDlgItem(dialog, field.id));
        if (text.empty()) {
            graphcore::showWarning(field.missing, 0);
            return;
        }
        values[i] = parseNumber(text);
        // A run of digits beyond a double's range reads as infinity, which no range can be.
        if (!isRangeNumberText(text.c_str()) || !std::isfinite(values[i])) {
            graphcore::showWarning(field.invalid, 0);
            return;
        }
    }
    {
        graphcore::LockGuard fields(record.fieldLock);
        record.xMin = values[0];
        record.xMax = values[1];
        record.yMin = values[2];
        record.yMax = values[3];
        record.panX = record.panY = 0;
    }
    refreshGraph(reinterpret_cast<INT_PTR>(record.containerWindow));
    DestroyWindow(dialog);
}

// Okay: the checked preset becomes the module's choice, the dialog closes and
// the pending output runs at that preset.
void confirmQuality(GraphRecord& record, HWND dialog)
{
    for (int k = 1; k <= qualityPresetsShown; ++k)
        if (IsDlgButtonChecked(dialog, firstOptionId + k) == BST_CHECKED)
            graphDialogQuality = k;
    const int32_t command = record.qualityDialog.pendingCommand;
    const INT_PTR graph = reinterpret_cast<INT_PTR>(record.containerWindow);
    // The output finds the graph again by its window: the record is not used past this point.
    DestroyWindow(dialog);
    if (command == graphCommandIds[COMMAND_SAVE])
        saveGraphAsTiff(graph, L"", graphDialogQuality);
    else if (command == graphCommandIds[COMMAND_COPY])
        copyGraph(graph, graphDialogQuality);
    else if (command == graphCommandIds[COMMAND_PRINT])
        printGraph(graph, graphDialogQuality);
}

// The dialog's window is being destroyed: whichever state names it is closed.
void forgetDialog(HWND dialog)
{
    GraphRecord* record = recordOfDialog(dialog);
    if (!record)
        return;
    for (GraphDialogState* state : {&record->rangesDialog, &record->qualityDialog})
        if (state->dialog == dialog)
            state->dialog = nullptr;
    SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
}

}  // namespace

bool isRangeNumberText(const wchar_t* text)
{
    if (!text)
        return false;
    if (!graphRangePattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // Dollar at the very end only: a trailing newline is not a number character.
        graphRangePattern = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("^[[:digit:].-]+$"), PCRE2_ZERO_TERMINATED,
                                          PCRE2_UTF | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
        if (!graphRangePattern)
            return false;
    }
    const std::string subject = utf8Of(text);
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(graphRangePattern, nullptr);
    if (!match)
        return false;
    const int result = pcre2_match(graphRangePattern, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                                   0, match, nullptr);
    pcre2_match_data_free(match);
    return result >= 0;
}

int showAxisRangesDialog(GraphRecord& record, int, int, int width, int height)
{
    GraphDialogState& state = record.rangesDialog;
    HWND dialog = openDialog(record, state, L": Set Axis Ranges", rangeControls());
    if (!dialog)
        return 0;
    state.xMinimumField = xMinimumId;
    state.xMaximumField = xMaximumId;
    state.yMaximumField = yMaximumId;
    state.yMinimumField = yMinimumId;
    state.applyButton = confirmId;
    state.cancelButton = cancelId;
    double shown[4];
    {
        // The ranges the user sees: at even tick steps the view snapped to its ticks.
        graphcore::LockGuard fields(record.fieldLock);
        const PlotSpan span = plotSpan(record);
        shown[0] = span.xMin;
        shown[1] = span.xMax;
        shown[2] = span.yMin;
        shown[3] = span.yMax;
    }
    for (size_t i = 0; i < std::size(rangeFields); ++i)
        SetDlgItemTextW(dialog, rangeFields[i].id, defaultText(shown[i]).c_str());
    // Centred on the plot's page, as far as its monitor's work area allows;
    // the position the caller gives is not used.
    HWND page = PanelExID(reinterpret_cast<INT_PTR>(record.plotWindow), 0);
    RECT around{};
    GetWindowRect(page, &around);
    const SIZE size = outerSize(dialog, width, height);
    POINT place{(around.left + around.right - size.cx) / 2, (around.top + around.bottom - size.cy) / 2};
    MONITORINFO monitor{sizeof monitor};
    if (GetMonitorInfoW(MonitorFromWindow(page, MONITOR_DEFAULTTONEAREST), &monitor)) {
        place.x = std::max(monitor.rcWork.left, std::min(place.x, monitor.rcWork.right - size.cx));
        place.y = std::max(monitor.rcWork.top, std::min(place.y, monitor.rcWork.bottom - size.cy));
    }
    placeAndShow(dialog, place.x, place.y, size);
    return 0;
}

int showGraphQualityDialog(GraphRecord& record, int32_t pendingCommand)
{
    GraphDialogState& state = record.qualityDialog;
    HWND dialog = openDialog(record, state, L": Set graph quality", qualityControls());
    if (!dialog)
        return 0;
    for (int k = 1; k <= qualityPresetsShown; ++k)
        state.qualityOptions[size_t(k)] = firstOptionId + k;
    state.okayButton = confirmId;
    state.qualityCancelButton = cancelId;
    state.pendingCommand = pendingCommand;
    CheckRadioButton(dialog, firstOptionId + 1, firstOptionId + qualityPresetsShown, firstOptionId + graphDialogQuality);
    placeAndShow(dialog, 10, 10, outerSize(dialog, qualityWidth, qualityHeight));
    return 0;
}

void closeGraphDialogs(GraphRecord& record)
{
    for (HWND dialog : {record.rangesDialog.dialog, record.qualityDialog.dialog})
        if (dialog)
            DestroyWindow(dialog);
}

INT_PTR CALLBACK graphDialogCallback(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        return FALSE;
    }
    GraphRecord* record = recordOfDialog(dialog);
    if (!record)
        return FALSE;
    const bool ranges = record->rangesDialog.dialog == dialog;
    switch (message) {
    case WM_CLOSE:
        // Handled here: the default would press Cancel and destroy it a second time.
        DestroyWindow(dialog);
        return TRUE;
    case WM_NCDESTROY:
        forgetDialog(dialog);
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        if (LOWORD(wParam) == cancelId)
            DestroyWindow(dialog);
        else if (LOWORD(wParam) == confirmId && ranges)
            applyRanges(*record, dialog);
        else if (LOWORD(wParam) == confirmId)
            confirmQuality(*record, dialog);
        break;
    default:
        break;
    }
    return FALSE;
}

}  // namespace tavlin
