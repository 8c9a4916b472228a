// Internal interface of the library core: start-up state, the control
// registry, diagnostics, the utility arithmetic and the system bindings.
//
// Sections:
//   1. Locks and process-wide state
//   2. Diagnostics: debugLog, message boxes, resultText
//   3. Control registry
//   4. Utility arithmetic
//   5. System bindings (UxTheme, DWM, GDI+)
//   6. Start-up helpers
//   7. Window facility
#pragma once

#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavlin.h"

namespace tavlin {

// ---- 1. Locks and process-wide state -------------------------------------

// A recursive Win32 critical section; created with the process, never copied.
class Lock {
public:
    Lock() { InitializeCriticalSection(&section); }
    ~Lock() { DeleteCriticalSection(&section); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void enter() { EnterCriticalSection(&section); }
    void leave() { LeaveCriticalSection(&section); }
    // The section records its owner's thread identifier.
    bool heldByThisThread() const
    {
        return section.OwningThread == reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    }

private:
    CRITICAL_SECTION section;
};

class LockGuard {
public:
    explicit LockGuard(Lock& lock) : held(lock) { held.enter(); }
    ~LockGuard() { held.leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& held;
};

// The six locks, in their creation order.
extern Lock menuLock;
extern Lock toolBarListLock;
extern Lock compositionLock;
extern Lock hotKeyLock;
extern Lock animationStopLock;
extern Lock controlIdLock;

// The window-property atoms, in creation order; 0 before start-up and after Tavlin_End.
enum class PropertyAtom { PanelEx, PanelExPage, TrackWin, TextControl, ButtonEx, SplitterEx, ExplorerBar, Graph, Count };
extern ATOM propertyAtoms[static_cast<int>(PropertyAtom::Count)];
extern const wchar_t* const propertyAtomNames[static_cast<int>(PropertyAtom::Count)];
inline ATOM atomOf(PropertyAtom which) { return propertyAtoms[static_cast<int>(which)]; }

// The record kept as property `which` of one of this process's windows. A
// reference that is no number is taken as a window handle, which may name
// another program's window: its property value means nothing here.
inline void* recordProperty(HWND window, PropertyAtom which)
{
    const ATOM atom = atomOf(which);
    DWORD process = 0;
    if (!atom || !window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId())
        return nullptr;
    return GetPropW(window, MAKEINTATOM(atom));
}

// The three auto-reset events of the animation service.
extern HANDLE frameSteppedEvent;
extern HANDLE animationStoppedEvent;
extern HANDLE animationMissingEvent;

// Shared drawing resources made at start-up.
extern HICON defaultImage;
extern HIMAGELIST checkMarkImageList;
extern HIMAGELIST radioBulletImageList;
extern HCURSOR arrowCursor, sizeNsCursor, rebarSizeCursor, handCursor, sizeWeCursor;
extern HFONT menuFont;

// System values read once at start-up.
extern BOOL dropShadowEnabled;
extern int scrollBarWidth, scrollBarHeight;
extern int maxTrackWidth, maxTrackHeight;
extern int windowsVersion;
extern int commonControlsMajorVersion, commonControlsMinorVersion;

using GdiAlphaBlendFunction = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
extern GdiAlphaBlendFunction gdiAlphaBlend;  // 0 when Gdi32.dll lacks it

// State of start-up itself. After Tavlin_End only an explicit Tavlin_Init or
// StartTavlin starts the library again; until then libraryEnded holds.
extern bool libraryInitialized;
extern bool libraryStarted;
extern bool libraryEnded;
// The graph module starts once per process: its hook outlives shut-down.
extern bool graphModuleReady;
extern HANDLE animationThreadHandle;
extern HHOOK callWndProcHookHandle;
extern HHOOK keyboardHookHandle;
extern HHOOK hotKeyHookHandle;
// Installs the window-creation hook on a thread unless it is installed.
void installCallWndProcHook(DWORD thread);

constexpr DWORD THREAD_EXIT_CODE = 1337;

// Hot keys: the bindings of each root window (0 for bindings made for no
// window), in the order they were made, and the modifier keys as the hook
// has seen them. hotKeyLock guards the map; only the hook writes the states.
enum HotKeyModifier : uint32_t { HOTKEY_NAMEDKEY = 1, HOTKEY_SHIFT = 4, HOTKEY_CTRL = 8, HOTKEY_ALT = 16 };
struct HotKeyBinding {
    uint32_t key = 0;        // a virtual-key code, or an upper-case character code
    uint32_t modifiers = 0;  // HotKeyModifier bits
    int16_t command = 0;
};
extern std::unordered_map<HWND, std::vector<HotKeyBinding>> hotKeyMap;
extern uint32_t hotKeyCtrlState, hotKeyShiftState, hotKeyAltState;
// Reads a key text such as "Ctrl+Shift+S"; false when a part is no key name,
// no modifier word and no single character.
bool parseHotKeyText(std::wstring_view text, uint32_t& key, uint32_t& modifiers);
LRESULT CALLBACK hotKeyMessageHook(int code, WPARAM wParam, LPARAM lParam);

// ---- 2. Diagnostics: debugLog, message boxes, resultText -----------------

// Every log line of the library goes here and is discarded. Tests may install
// an observer to count lines; the library itself never writes a log.
void debugLog(std::wstring_view text);
using DebugLogObserver = void (*)(std::wstring_view text);
void setDebugLogObserver(DebugLogObserver observer);

// Every message box of the library goes through this function.
int showMessageBox(const wchar_t* title, const wchar_t* text, UINT flags);

// Test seam: in capture mode boxes are recorded instead of shown.
struct CapturedMessageBox {
    std::wstring title;
    std::wstring text;
    UINT flags;
};
void setMessageBoxCapture(bool capture);
std::vector<CapturedMessageBox> takeCapturedMessageBoxes();

// No C++ exception leaves an exported function: each body is a function-try-block
// whose handler notes the exception and answers the function's failure value.
//     int TAVLIN_API Name(...)
//     try { ... } TAVLIN_EXPORT_GUARD(0)
#define TAVLIN_EXPORT_GUARD(failure)          \
    catch (...)                               \
    {                                         \
        ::tavlin::noteEscapedException();     \
        return failure;                       \
    }
void noteEscapedException() noexcept;
// How many exceptions the export guard has stopped (tests read it).
long escapedExceptionCount() noexcept;

// The text buffer of the calling thread that exported text-returning
// functions hand out; valid until that thread's next call of this function.
const wchar_t* returnText(std::wstring text);

// A null text pointer counts as the empty text.
inline std::wstring textOf(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// ---- 3. Control registry --------------------------------------------------

struct ControlIdEntry {
    int32_t id = 0;
    HWND window = nullptr;
};

ControlIdEntry* allocateControlId(int32_t number);
ControlIdEntry* allocateShortControlId(int32_t number);
HWND lookupControlHandle(intptr_t value);
int releaseControlId(int32_t number);
uint32_t allocateCommandId();

// Resolves a control reference: a registered number gives its window, any
// other value is taken as a window handle.
inline HWND resolveControlWindow(intptr_t reference)
{
    HWND window = lookupControlHandle(reference);
    return window ? window : reinterpret_cast<HWND>(reference);
}

// Test seams for the counters.
void setDynamicIdCounter(int32_t value);
void setShortDynamicIdCounter(uint16_t value);
void setCommandIdCounter(uint16_t value);
size_t staticControlIdSlots();

// ---- 4. Utility arithmetic -----------------------------------------------

constexpr int32_t makeLong(int32_t low, int32_t high)
{
    return static_cast<int32_t>((static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF));
}
int darkenChannel(int amount, int value);
COLORREF alphaBlendColour(COLORREF colour1, COLORREF colour2, int alpha);

// ---- 5. System bindings ---------------------------------------------------

// UxTheme, bound by name. Each entry is 0 when the module lacks the name.
struct UxThemeTable {
    decltype(&::OpenThemeData) OpenThemeData;
    decltype(&::IsThemeBackgroundPartiallyTransparent) IsThemeBackgroundPartiallyTransparent;
    decltype(&::DrawThemeBackground) DrawThemeBackground;
    decltype(&::DrawThemeBackgroundEx) DrawThemeBackgroundEx;
    decltype(&::DrawThemeParentBackground) DrawThemeParentBackground;
    decltype(&::DrawThemeParentBackgroundEx) DrawThemeParentBackgroundEx;
    decltype(&::DrawThemeEdge) DrawThemeEdge;
    decltype(&::CloseThemeData) CloseThemeData;
    decltype(&::GetThemeSysColorBrush) GetThemeSysColorBrush;
    decltype(&::GetThemeSysColor) GetThemeSysColor;
    decltype(&::GetThemeColor) GetThemeColor;
    decltype(&::GetThemeRect) GetThemeRect;
    decltype(&::GetThemeFont) GetThemeFont;
    decltype(&::SetWindowTheme) SetWindowTheme;
    decltype(&::GetCurrentThemeName) GetCurrentThemeName;
};
extern HMODULE uxThemeModule;
extern UxThemeTable uxTheme;
extern int themesActive;
extern HTHEME scrollBarTheme, explorerBarTheme, rebarTheme, tabTheme, toolbarTheme, menuTheme, buttonTheme;
// Counts every opening of the class theme handles, so drawings kept from a theme can tell it went.
extern uint32_t themeGeneration;
extern COLORREF themeCaptionColour;

HMODULE bindUxTheme();
int unbindUxTheme();
FARPROC getProcAddressWide(HMODULE module, const wchar_t* name);
// Reads the current theme name: 1 when it is not blank.
int readThemesActive();
// Opens one theme class through the table; 0 when unbound or without data.
HTHEME openTheme(HWND window, const wchar_t* className);
// Opens, each on its own, the six class themes other than the scroll bar's.
void openClassThemes(HWND window);
// Closes one handle through the table and zeroes it.
void closeTheme(HTHEME& handle);

// The five theme part images that clip themed page backgrounds.
extern void* themePartImages[5];
extern bool themePartImagesDone;
int renderThemePartImages();

// DWM, bound by name.
struct DwmTable {
    HRESULT(WINAPI* DwmIsCompositionEnabled)(BOOL*);
    HRESULT(WINAPI* DwmEnableComposition)(UINT);
    HRESULT(WINAPI* DwmSetWindowAttribute)(HWND, DWORD, LPCVOID, DWORD);
    HRESULT(WINAPI* DwmFlush)();
    HRESULT(WINAPI* DwmSetPresentParameters)(HWND, void*);
    HRESULT(WINAPI* DwmGetCompositionTimingInfo)(HWND, void*);
    HRESULT(WINAPI* DwmEnableMMCSS)(BOOL);
};
extern HMODULE dwmLibrary;
extern DwmTable dwm;
extern BOOL dwmCompositionEnabled;
int bindDwm();
int unbindDwm();

// GDI+, bound by name; see gdiplus_table.h for the function table.
extern HMODULE gdiplusLibrary;
extern ULONG_PTR gdiplusToken;
ULONG_PTR initGdiPlus();
int endGdiPlus();

// ---- 6. Start-up helpers --------------------------------------------------

// Runs Tavlin_Init's work once; every exported call that needs it calls this,
// so Tavlin.dll works without Tavlin_Init. Never called from DllMain. After
// Tavlin_End it starts nothing: false then, and the caller answers from what
// is still there or fails.
bool ensureLibraryInitialized();

// Keeps this module loaded for the life of the process (patched code, hooks
// and the animation threads point into it).
void pinLibraryModule();

// Waits up to `milliseconds` for `handle` while handling the messages other
// threads send to this one, so that a worker blocked sending here can finish.
// Posted messages stay queued. True when the handle was signalled.
bool waitHandlingSentMessages(HANDLE handle, DWORD milliseconds);

int getThreadKernelId(HANDLE thread);
BOOL CALLBACK hideProcessWindow(HWND window, LPARAM processId);
BOOL CALLBACK destroyProcessWindow(HWND window, LPARAM processId);

// ---- 7. Window facility ---------------------------------------------------

// The window that child windows opened through the facility without a parent
// go into; the page adders make each new page current.
void setCurrentContainer(HWND window);
HWND currentContainer();

// Class names of the facility's container, splitter and web-view controls,
// which window tracking recognises.
extern const wchar_t containerWindowClass[];
// Registers the container class (once); true when it can be used.
bool registerContainerWindowClass();
extern const wchar_t splitterWindowClass[];
extern const wchar_t webViewWindowClass[];

}  // namespace tavlin
