// The small exported utilities: packed words, colours, window helpers.
#include "core_internal.h"

#include "render/render_internal.h"

namespace tavlin {

// Works on one channel at a time: amount 0 returns value unchanged and 255 returns 0. The double
// arithmetic keeps the product from overflowing int, and the cast drops the fraction of the part
// taken away. For value 200 and amount 51 that part is 200 * 51 / 255 = 40, leaving 160.
int darkenChannel(int amount, int value)
{
    return value - static_cast<int>(static_cast<double>(value) * amount / 255.0);
}

// Alpha runs from 0, which gives colour1, to 256, which gives colour2. 255 is not quite full:
// blending 0 towards 255 gives 255 * 255 / 256 = 254.
COLORREF alphaBlendColour(COLORREF colour1, COLORREF colour2, int alpha)
{
    auto channel = [&](int shift) {
        int c1 = static_cast<int>((colour1 >> shift) & 0xFF);
        int c2 = static_cast<int>((colour2 >> shift) & 0xFF);
        // Integer weights that add up to 256, rounded down. With c1 = 200, c2 = 100 and alpha = 64
        // this is (6400 + 38400) / 256 = 175. The mask keeps a result from spilling into the
        // neighbouring channel.
        return static_cast<COLORREF>(((c2 * alpha + c1 * (256 - alpha)) / 256) & 0xFF) << shift;
    };
    // Just the three low bytes are rebuilt, so whatever the inputs hold in their top byte is
    // dropped and the result has 0 there.
    return channel(0) | channel(8) | channel(16);
}

// Waits up to `milliseconds` for `handle`, meanwhile handling the messages
// other threads send to this one: a worker blocked sending to this thread (a
// callback moving one of its windows, a frame handed to one of its panels)
// would otherwise wait for a thread that waits for the worker. Posted messages
// stay queued. True when the handle was signalled.
bool waitHandlingSentMessages(HANDLE handle, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG message;
    // Messages sent before the wait began first: the wait wakes only for new ones.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    for (;;) {
        DWORD left = INFINITE;
        if (milliseconds != INFINITE) {
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to
            // 0x00000010 gives 32.
            const DWORD elapsed = GetTickCount() - start;
            // The remaining time is worked out afresh on each pass, so a stream of sent messages
            // cannot restart the timeout. With 500 asked for and 120 gone, the next wait is 380;
            // once the time is used up a last wait of 0 still tests the handle.
            left = elapsed >= milliseconds ? 0 : milliseconds - elapsed;
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_SENDMESSAGE);
        // The handle is index 0 and message input is index 1. Anything else, such as a timeout, a
        // failed wait or an abandoned mutex, ends the loop with false.
        if (result == WAIT_OBJECT_0)
            return true;
        if (result != WAIT_OBJECT_0 + 1)
            return false;
        // The peek retrieves nothing; its use is the side effect that the system delivers pending
        // sent messages to their window procedures during the call. Without it the sender would
        // stay blocked.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

const wchar_t containerWindowClass[] = L"Tavlin_Container";
const wchar_t splitterWindowClass[] = L"Tavlin_Splitter";
const wchar_t webViewWindowClass[] = L"Tavlin_WebView";

namespace {

// Kept as a bare handle with no ownership, so the window may be destroyed while it is still stored
// here. currentContainer() therefore tests it on each read.
HWND currentContainerWindow = nullptr;

constexpr wchar_t openWindowClass[] = L"Tavlin_Window";

LRESULT CALLBACK openWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Ends the message loop just for a window with neither parent nor owner. Destroying a child or
    // an owned window of this class leaves the program running.
    if (message == WM_DESTROY && !GetParent(window) && !GetWindow(window, GW_OWNER))
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The facility's classes: the arrow cursor and the dialog colour.
bool registerFacilityClass(const wchar_t* name, WNDPROC procedure, UINT style)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The window class takes a system colour in place of a brush handle when it is given as the
    // colour index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    // A class that already exists under this name counts as success, since windows can be created
    // from it.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool registerOpenWindowClass()
{
    // The static makes the registration run once, on the first call. Its outcome is remembered, so
    // a failure is returned again and not retried.
    static const bool registered =
        registerFacilityClass(openWindowClass, openWindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    return registered;
}

// A container is a plain child window that groups controls; their notifications
// belong to whoever owns the container, so it hands them up.
LRESULT CALLBACK containerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    // The colour messages expect a brush as their result, so the parent's answer has to be
    // returned and not just the message passed on. A container inside another container repeats
    // this, which carries the message up level by level.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        if (HWND parent = GetParent(window))
            return SendMessageW(parent, message, wParam, lParam);
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool registerContainerWindowClass()
{
    // Unlike the class used by OpenWindowEx, this one has no CS_HREDRAW or CS_VREDRAW, so a resize
    // does not invalidate the whole container.
    static const bool registered = registerFacilityClass(containerWindowClass, containerWindowProc, CS_DBLCLKS);
    return registered;
}

void setCurrentContainer(HWND window) { currentContainerWindow = window; }

HWND currentContainer() { return IsWindow(currentContainerWindow) ? currentContainerWindow : nullptr; }

}  // namespace tavlin

using namespace tavlin;

extern "C" {

int TAVLIN_API LWord(int value) try { return value & 0xFFFF; } TAVLIN_EXPORT_GUARD(0)
int TAVLIN_API HWord(int value) try { return static_cast<int>((static_cast<uint32_t>(value) >> 16) & 0xFFFF); } TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MakeRGB(int red, int green, int blue)
try {
    // The order is that of a COLORREF, red in the lowest byte: (1, 2, 3) gives 0x030201. The parts
    // are added, so a value above 255 carries into the next channel.
    return static_cast<int>(static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u +
                            static_cast<uint32_t>(blue) * 65536u);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MakeColour(int alpha, int red, int green, int blue)
try {
    // Here blue is the lowest byte, the reverse of MakeRGB: (255, 1, 2, 3) gives 0xFF010203. The
    // unsigned shifts let alpha reach the top bit, so the returned int is negative for alpha 128
    // to 255.
    return static_cast<int>((static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                            (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue));
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API MakeColor(int alpha, int red, int green, int blue) try { return MakeColour(alpha, red, green, blue); } TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API AlphaBlendColour(int colour1, int colour2, int alpha)
try {
    return static_cast<int>(alphaBlendColour(static_cast<COLORREF>(colour1), static_cast<COLORREF>(colour2), alpha));
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API AlphaBlendColor(int colour1, int colour2, int alpha) try { return AlphaBlendColour(colour1, colour2, alpha); } TAVLIN_EXPORT_GUARD(0)

float TAVLIN_API TavlinVersion(void) try { return 2.0f; } TAVLIN_EXPORT_GUARD(0.0f)

int TAVLIN_API SetWindowFont(HWND window, HFONT font)
try {
    return static_cast<int>(SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE));
} TAVLIN_EXPORT_GUARD(0)

HWND TAVLIN_API OpenWindowEx(const wchar_t* title, int x, int y, int innerWidth, int innerHeight, int flags,
                             int unused, HWND parent)
try {
    if (!registerOpenWindowClass())
        return nullptr;
    // Flags of 0 select a visible, ordinary top-level window. Any other value replaces the whole
    // style, so a caller who passes flags must include WS_VISIBLE to see the window at once.
    DWORD style = flags ? static_cast<DWORD>(flags) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // A child needs a parent: without one it goes into the current container.
    if (!parent && (style & WS_CHILD))
        parent = currentContainer();
    // The caller gives the client size. The rectangle starts at 0, 0 and is widened by the borders
    // and caption of the style, which can make left and top negative; hence the subtractions
    // below. No menu is allowed for.
    RECT outer{0, 0, innerWidth, innerHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    return CreateWindowExW(0, openWindowClass, title ? title : L"", style, x, y, outer.right - outer.left,
                           outer.bottom - outer.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
} TAVLIN_EXPORT_GUARD(nullptr)

}  // extern "C"

extern "C" int TAVLIN_API LimitWindowSize(HWND window, int minWidth, int minHeight, int maxWidth, int maxHeight)
try {
    // An invalid window or one without a record is left alone, and the call still returns 1.
    TrackWin* record = IsWindow(window) ? trackRecordOf(window) : nullptr;
    if (!record)
        return 1;
    RECT outer{};
    GetWindowRect(window, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // A limit of 0 means there is none on that side. The minimum is tested first, so with
    // contradictory limits of 100 and 80 a size of 90 becomes 100.
    auto limited = [](int size, int minimum, int maximum) {
        if (minimum && size < minimum)
            return minimum;
        if (maximum && size > maximum)
            return maximum;
        return size;
    };
    // Width and height come from GetWindowRect, so the limits apply to the outer window, borders
    // and caption included.
    const int newWidth = limited(width, minWidth, maxWidth), newHeight = limited(height, minHeight, maxHeight);
    // The limits are stored before the window is resized, so code that runs in response to the
    // resize already finds the new values. They are stored as given, zeros included.
    record->minWidth = minWidth;
    record->minHeight = minHeight;
    record->maxWidth = maxWidth;
    record->maxHeight = maxHeight;
    record->sizeLimited = 1;
    if (newWidth != width || newHeight != height)
        SetWindowPos(window, nullptr, 0, 0, newWidth, newHeight, SWP_NOMOVE);
    return 1;
} TAVLIN_EXPORT_GUARD(0)
