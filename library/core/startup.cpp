// Library start-up and shut-down: Tavlin_Init, StartTavlin, Tavlin_End.
//
// Sections: built-in glyphs, system values, Tavlin_Init, StartTavlin,
// Tavlin_End, thread identifiers.
#include "core_internal.h"

#include "controls/controls_internal.h"
#include "core/image_internal.h"
#include "graph/graph_internal.h"
#include "menus/menus_internal.h"
#include "render/animation.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace tavlin {

namespace {

// ---- Built-in glyphs ----------------------------------------------------------

// 7 x 7 shapes of the menu glyphs, '#' opaque.
constexpr const char* checkMarkShape[7] = {".......", "......#", ".....##", "#...##.", "##.##..", ".###...", "..#...."};
// Both shapes must keep seven rows of seven characters, as makeGlyphList passes 7 x 7 and makeMask
// indexes them without checking.
constexpr const char* radioBulletShape[7] = {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."};

// A monochrome mask: 1 where the icon is transparent. Rows are word-aligned.
HBITMAP makeMask(int width, int height, const char* const* shape)
{
    // CreateBitmap wants each row padded to 16 bits: a width of 7 takes 2 bytes, a width of 17
    // takes 4.
    const int stride = ((width + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<size_t>(stride * height), 0);
    // The leftmost pixel is the highest bit of its byte, so the row "..###.." becomes 0xC6. A null
    // shape sets every bit and makes the icon wholly transparent.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!shape || shape[y][x] != '#')
                bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    return CreateBitmap(width, height, 1, 1, bits.data());
}

HBITMAP makeColourBitmap(int width, int height, int bitsPerPixel)
{
    BITMAPINFO info = topDownBitmapInfo(width, height, bitsPerPixel);
    void* bits = nullptr;
    // A new DIB section is zero-filled: black, and transparent at 32 bits.
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// The colour bitmap stays black, so the shape shows as black pixels where the mask lets them
// through.
HICON makeIcon(int width, int height, int bitsPerPixel, const char* const* shape)
{
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = makeColourBitmap(width, height, bitsPerPixel);
    info.hbmMask = makeMask(width, height, shape);
    HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
    // made.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return icon;
}

HIMAGELIST makeGlyphList(const char* const* shape)
{
    HIMAGELIST list = ImageList_Create(7, 7, ILC_COLOR32 | ILC_MASK, 0, 0);
    if (HICON icon = makeIcon(7, 7, 24, shape)) {
        // Index -1 appends the icon. The list keeps its own copy, so the icon is destroyed right
        // after; the list is null if it could not be created.
        if (list)
            ImageList_ReplaceIcon(list, -1, icon);
        DestroyIcon(icon);
    }
    return list;
}

// ---- System values ---------------------------------------------------------------

int versionCode(const OSVERSIONINFOEXW& version)
{
    // Servers and domain controllers both count as not being a workstation.
    const bool workstation = version.wProductType == VER_NT_WORKSTATION;
    const DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (major == 4 && minor == 0)
            return 10;
        if (major == 4 && minor == 10)
            return 30;
        if (major == 4 && minor == 90)
            return 40;
        // 200 is the answer for versions that none of the tests recognise, here and at the end.
        return 200;
    }
    if (major == 3 && minor == 51)
        return 5;
    if (major == 4 && minor == 0)
        return 20;
    if (major == 5 && minor == 0)
        return 50;
    if (major == 5 && minor == 1)
        return 60;
    if (major == 5 && minor == 2)
        return workstation ? 60 : 65;
    // Each minor version adds 10 and a server adds 5: version 6.1 gives 80 on a workstation and 85
    // on a server.
    if (major == 6 && minor <= 3)
        return static_cast<int>(70 + minor * 10) + (workstation ? 0 : 5);
    // The build number is not looked at, so all systems that report 10.0 share this code, servers
    // included.
    if (major == 10 && minor == 0)
        return 110;
    return 200;
}

int readWindowsVersion()
{
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    // RtlGetVersion is preferred because GetVersionExW may report an older version to programs
    // whose manifest does not declare support for newer ones.
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"));
    if (!rtlGetVersion || rtlGetVersion(&version) != 0) {
        // Starts again from a clean structure, with the size field set as GetVersionExW requires.
        version = {};
        version.dwOSVersionInfoSize = sizeof version;
        GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
    }
    return versionCode(version);
}

void readCommonControlsVersion()
{
    HMODULE comctl = LoadLibraryW(L"Comctl32.dll");
    if (!comctl)
        return;
    // The entry point is looked up at run time; if it is absent or fails, the two version
    // variables keep their previous values.
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"));
    if (getVersion) {
        DLLVERSIONINFO info{};
        info.cbSize = 20;
        if (SUCCEEDED(getVersion(&info))) {
            commonControlsMajorVersion = static_cast<int>(info.dwMajorVersion);
            commonControlsMinorVersion = static_cast<int>(info.dwMinorVersion);
        }
    }
    // Balances the LoadLibraryW above; getVersion must not be called after this.
    FreeLibrary(comctl);
}

// Resources that live as long as the process: made on the first start-up only.
void makeProcessResources()
{
    // Never reset, not even by Tavlin_End, so a restart reuses the same events, icons and fonts
    // instead of creating a second set.
    static bool made = false;
    if (made)
        return;
    made = true;
    // All three events reset themselves and start unsignalled, so each signal releases a single
    // waiter.
    frameSteppedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    animationStoppedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    animationMissingEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    initColourTables();

    defaultImage = makeIcon(1, 1, 32, nullptr);
    checkMarkImageList = makeGlyphList(checkMarkShape);
    radioBulletImageList = makeGlyphList(radioBulletShape);

    // These are shared system cursors, which need no destroying.
    arrowCursor = LoadCursorW(nullptr, IDC_ARROW);
    sizeNsCursor = LoadCursorW(nullptr, IDC_SIZENS);
    rebarSizeCursor = LoadCursorW(nullptr, IDC_SIZENS);
    handCursor = LoadCursorW(nullptr, IDC_HAND);
    sizeWeCursor = LoadCursorW(nullptr, IDC_SIZEWE);

    resetMenuState();

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 500;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0))
        menuFont = CreateFontIndirectW(&metrics.lfMenuFont);

    SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &dropShadowEnabled, 0);
    scrollBarWidth = GetSystemMetrics(SM_CXHTHUMB);
    scrollBarHeight = GetSystemMetrics(SM_CYVTHUMB);
    maxTrackWidth = GetSystemMetrics(SM_CXMAXTRACK);
    maxTrackHeight = GetSystemMetrics(SM_CYMAXTRACK);
    windowsVersion = readWindowsVersion();
    readCommonControlsVersion();

    // The library is not freed again, so the function pointer stays valid for the rest of the
    // process.
    if (HMODULE gdi32 = LoadLibraryW(L"Gdi32.dll")) {
        gdiAlphaBlend = reinterpret_cast<GdiAlphaBlendFunction>(GetProcAddress(gdi32, "GdiAlphaBlend"));
        debugLog(L"GdiAlphaBlend: " + std::to_wstring(reinterpret_cast<uintptr_t>(gdiAlphaBlend)));
    } else {
        showMessageBox(L"Error!", L"Can't open Gdi32.dll", MB_ICONSTOP);
    }
}

// Slots already filled are skipped: global atoms are reference counted, and a second add would
// need a second delete.
void addAtoms()
{
    for (int i = 0; i < static_cast<int>(PropertyAtom::Count); ++i)
        if (!propertyAtoms[i])
            propertyAtoms[i] = GlobalAddAtomW(propertyAtomNames[i]);
}

void deleteAtoms()
{
    for (ATOM& atom : propertyAtoms) {
        if (atom)
            GlobalDeleteAtom(atom);
        // Zeroing the slot lets addAtoms register the name again after a restart.
        atom = 0;
    }
}

// Takes the handle by reference and clears it, so a second removal does nothing and
// installCallWndProcHook can install afresh.
void removeHook(HHOOK& hook)
{
    if (hook)
        UnhookWindowsHookEx(hook);
    hook = nullptr;
}

}  // namespace

bool ensureLibraryInitialized()
{
    // Starts the library on demand, but not after Tavlin_End: once libraryEnded is set this
    // returns false until the program calls Tavlin_Init or StartTavlin itself.
    if (!libraryInitialized && !libraryEnded)
        Tavlin_Init();
    return libraryInitialized;
}

void pinLibraryModule()
{
    // The address of this function only identifies the module it lies in. The pin flag keeps that
    // module loaded until the process ends, however often it is freed.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pinLibraryModule), &self);
}

BOOL CALLBACK hideProcessWindow(HWND window, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId))
        ShowWindow(window, SW_HIDE);
    // TRUE keeps the enumeration going; stopping at the first match would leave the process's
    // other windows visible.
    return TRUE;
}

BOOL CALLBACK destroyProcessWindow(HWND window, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId))
        DestroyWindow(window);
    return TRUE;
}

// ---- Thread identifiers -------------------------------------------------------

int getThreadKernelId(HANDLE thread)
{
    struct ThreadBasicInformation {
        LONG exitStatus;
        PVOID tebBaseAddress;
        struct {
            HANDLE uniqueProcess;
            HANDLE uniqueThread;
        } clientId;
        ULONG_PTR affinityMask;
        LONG priority;
        LONG basePriority;
    };
    // 28 bytes holds only with 4-byte pointers. A 64-bit build stops here instead of passing the
    // query a wrong size.
    static_assert(sizeof(ThreadBasicInformation) == 28);
    using QueryFunction = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<QueryFunction>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread"));
    ThreadBasicInformation info{};
    // Returns 0 if the function is not found or reports any status other than success.
    if (!query || query(thread, 0, &info, 28, nullptr) != 0)
        return 0;
    return static_cast<int>(reinterpret_cast<uintptr_t>(info.clientId.uniqueThread));
}

void installCallWndProcHook(DWORD thread)
{
    // Only one such hook is held at a time; a later call for another thread changes nothing until
    // the first has been removed.
    if (callWndProcHookHandle)
        return;
    callWndProcHookHandle = SetWindowsHookExW(WH_CALLWNDPROC, callWndProcHook, nullptr, thread);
    if (callWndProcHookHandle)
        hookedGuiThreadId = thread;
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

int TAVLIN_API Tavlin_Init(void)
try {
    if (libraryInitialized)
        return 0;
    // Set before the steps below, so a nested call to Tavlin_Init or ensureLibraryInitialized
    // returns at once instead of starting over.
    libraryInitialized = true;
    libraryEnded = false;
    addAtoms();
    makeProcessResources();
    bindUxTheme();
    bindDwm();
    initGdiPlus();
    // The graph module's hook outlives shut-down, so a restart leaves it be.
    if (!graphModuleReady) {
        graphModuleReady = true;
        initGraphModule();
    }
    installApiHooks();
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API StartTavlin(void)
try {
    // A program may skip Tavlin_Init, since this does it when needed.
    if (!libraryInitialized)
        Tavlin_Init();
    if (libraryStarted)
        return 0;
    // The hook and the animation threads run this module's code until the
    // process ends, whatever the program unloads.
    pinLibraryModule();
    // The thread that calls StartTavlin is the one whose messages are hooked, so it should be the
    // one that runs the GUI.
    installCallWndProcHook(GetCurrentThreadId());
    libraryStarted = true;
    startAnimationThread();
    return 0;
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API Tavlin_End(void)
try {
    // Animation stops first, before the windows and resources it may draw with are taken away.
    stopAnimationThread();
    const LPARAM process = static_cast<LPARAM>(GetCurrentProcessId());
    // Hiding the windows first keeps the user from seeing the controls vanish one after another.
    EnumWindows(hideProcessWindow, process);

    FreeRebar(-1);
    debugLog(L"freed rebars");
    FreeToolBarEx(-1);
    debugLog(L"freed toolbars");
    stopScrollWorker();
    FreeMenuEx(-1);
    debugLog(L"freed menus");

    removeHook(callWndProcHookHandle);
    hookedGuiThreadId = 0;
    removeHook(keyboardHookHandle);
    removeHook(hotKeyHookHandle);

    restoreHostProcedures();

    // Destroying windows still sends them messages, so this comes before the theme, GDI+ and DWM
    // bindings and the property atoms are released.
    EnumWindows(destroyProcessWindow, process);

    unbindUxTheme();
    endGdiPlus();
    unbindDwm();
    deleteAtoms();

    // Only an explicit start-up binds and adds the atoms again.
    libraryStarted = false;
    libraryInitialized = false;
    libraryEnded = true;
    return 0;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
