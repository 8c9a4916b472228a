// Run-time bindings to UxTheme, DWM and GDI+, which the library loads by name
// so that it runs without them (unthemed, uncomposed, without GDI+ drawing).
//
// Sections: UxTheme, theme part images, DWM, GDI+.
#include "core_internal.h"
#include "gdiplus_table.h"
#include "image_internal.h"
#include "skin/skin_internal.h"

namespace tavlin {

// ---- UxTheme ---------------------------------------------------------------

FARPROC getProcAddressWide(HMODULE module, const wchar_t* name)
{
    if (!module || !name)
        return nullptr;
    std::string narrow;
    // Each character is cut to its low byte, which loses nothing for the plain ASCII names bound
    // here; GetProcAddress itself takes only narrow names.
    for (const wchar_t* c = name; *c; ++c)
        narrow.push_back(static_cast<char>(*c));
    return GetProcAddress(module, narrow.c_str());
}

// Function is deduced from the table field, so the cast always has the field's own type. An export
// the library lacks leaves the field null, which is why callers test a field before calling
// through it.
template <typename Function>
static void bindEntry(HMODULE module, Function& entry, const wchar_t* name)
{
    entry = reinterpret_cast<Function>(getProcAddressWide(module, name));
}

int readThemesActive()
{
    if (!uxTheme.GetCurrentThemeName)
        return 0;
    wchar_t name[128] = {};
    // The buffer starts zeroed, so a failed call leaves an empty name and the result is 0, as it
    // is for a name made only of spaces.
    uxTheme.GetCurrentThemeName(name, 100, nullptr, 0, nullptr, 0);
    name[127] = 0;
    for (const wchar_t* c = name; *c; ++c)
        if (*c != L' ')
            return 1;
    return 0;
}

HTHEME openTheme(HWND window, const wchar_t* className)
{
    return uxTheme.OpenThemeData ? uxTheme.OpenThemeData(window, className) : nullptr;
}

// Takes the handle by reference and clears it, so closing the same variable twice does nothing the
// second time.
void closeTheme(HTHEME& handle)
{
    if (handle && uxTheme.CloseThemeData)
        uxTheme.CloseThemeData(handle);
    handle = nullptr;
}

// Overwrites the six class handles without closing them, so handles still open must be closed
// first. The scroll bar theme is not among them; bindUxTheme opens it.
void openClassThemes(HWND window)
{
    ++themeGeneration;
    explorerBarTheme = openTheme(window, L"explorerbar");
    rebarTheme = openTheme(window, L"rebar");
    tabTheme = openTheme(window, L"tab");
    toolbarTheme = openTheme(window, L"toolbar");
    menuTheme = openTheme(window, L"menu");
    buttonTheme = openTheme(window, L"button");
}

// Repeated calls return the module already held. The function table must be filled before anything
// below it runs, since reading the theme name and opening themes both go through it.
HMODULE bindUxTheme()
{
    if (uxThemeModule || libraryEnded)
        return uxThemeModule;
    uxThemeModule = LoadLibraryW(L"UxTheme.dll");
    if (!uxThemeModule)
        return nullptr;
// The field name doubles as the export name: TAVLIN_BIND(CloseThemeData) fills
// uxTheme.CloseThemeData from L"CloseThemeData". A field spelt differently from its export would
// stay null.
#define TAVLIN_BIND(name) bindEntry(uxThemeModule, uxTheme.name, L## #name);
    TAVLIN_BIND(OpenThemeData) TAVLIN_BIND(IsThemeBackgroundPartiallyTransparent) TAVLIN_BIND(DrawThemeBackground)
    TAVLIN_BIND(DrawThemeBackgroundEx) TAVLIN_BIND(DrawThemeParentBackground) TAVLIN_BIND(DrawThemeParentBackgroundEx)
    TAVLIN_BIND(DrawThemeEdge) TAVLIN_BIND(CloseThemeData) TAVLIN_BIND(GetThemeSysColorBrush)
    TAVLIN_BIND(GetThemeSysColor) TAVLIN_BIND(GetThemeColor) TAVLIN_BIND(GetThemeRect) TAVLIN_BIND(GetThemeFont)
    TAVLIN_BIND(SetWindowTheme) TAVLIN_BIND(GetCurrentThemeName)
#undef TAVLIN_BIND
    themesActive = readThemesActive();

    HWND window = GetForegroundWindow();
    scrollBarTheme = openTheme(window, L"scrollbar");
    // Without a scroll bar theme the caption colour and scheme name keep their earlier values.
    if (scrollBarTheme && uxTheme.GetThemeSysColor) {
        themeCaptionColour = uxTheme.GetThemeSysColor(scrollBarTheme, COLOR_ACTIVECAPTION);
        pickColourSchemeName(themeCaptionColour);
    }
    openClassThemes(window);
    return uxThemeModule;
}

// Closes every open handle and forgets the module, so nothing later calls
// into a freed library.
int unbindUxTheme()
{
    if (!uxThemeModule)
        return 0;
    // Handles go first, because closeTheme calls through the table into the library that is freed
    // next.
    for (HTHEME* handle : {&scrollBarTheme, &explorerBarTheme, &rebarTheme, &tabTheme, &toolbarTheme, &menuTheme,
                           &buttonTheme})
        closeTheme(*handle);
    FreeLibrary(uxThemeModule);
    uxThemeModule = nullptr;
    // With the table empty, openTheme gives null and readThemesActive gives 0 until the next bind.
    uxTheme = {};
    themesActive = 0;
    return 0;
}

// ---- Theme part images -----------------------------------------------------

namespace {

// Holds the address of a global theme handle, not its value, so the constant table sees whichever
// handle is open when the images are rendered.
struct ThemePartImage {
    HTHEME* theme;
    int part, state, mask;
    bool automaticSlice;
};

// A row's position is also its slot in themePartImages, so reordering rows moves the images.
const ThemePartImage themePartTable[5] = {
    {&buttonTheme, BP_PUSHBUTTON, 0, -2, true},
    {&buttonTheme, BP_PUSHBUTTON, PBS_HOT, -2, true},
    {&buttonTheme, BP_PUSHBUTTON, PBS_PRESSED, -2, true},
    {&buttonTheme, BP_PUSHBUTTON, PBS_NORMAL, -2, true},
    {&tabTheme, TABP_PANE, 0, 0, false},
};

}  // namespace

// The early return leaves themePartImagesDone unset, so a call made before themes are active can
// be repeated later. Once the loop has run, slots that failed are not tried again while the flag
// stands.
int renderThemePartImages()
{
    if (themePartImagesDone || themesActive != 1 || !uxTheme.DrawThemeBackground)
        return 0;
    for (int i = 0; i < 5; ++i) {
        const ThemePartImage& entry = themePartTable[i];
        if (!*entry.theme)
            continue;  // a class without theme data has nothing to clip with
        Image32 image(100, 100);
        if (!image.valid())
            continue;
        image.fill(0x00FFFFFF, DrawMode::WriteAll);
        RECT box{0, 0, 100, 100};
        if (HDC dc = image.beginDrawing()) {
            uxTheme.DrawThemeBackground(*entry.theme, dc, entry.part, entry.state, &box, nullptr);
            image.endDrawing();
        }
        // Works out as {1, 1, 97, 98}. Only the tab pane row passes it on; the button rows pass
        // null instead.
        RECT slice{1, 1, 100 - 3, 100 - 2};
        ImagePartCache* cache = newImagePartCache();
        // On success themePartImages keeps the cache; otherwise it is freed here and the slot
        // stays as it was.
        if (cache && sliceBorderImage(cache, image, entry.mask, entry.automaticSlice ? nullptr : &slice, nullptr))
            themePartImages[i] = cache;
        else if (cache)
            freeImagePartCache(cache);
    }
    themePartImagesDone = true;
    return 0;
}

// ---- DWM -------------------------------------------------------------------

int bindDwm()
{
    if (dwmLibrary || libraryEnded)
        return 0;
    dwmLibrary = LoadLibraryW(L"dwmapi.dll");
    if (!dwmLibrary)
        return 0;
#define TAVLIN_BIND(name) bindEntry(dwmLibrary, dwm.name, L## #name);
    TAVLIN_BIND(DwmIsCompositionEnabled) TAVLIN_BIND(DwmEnableComposition) TAVLIN_BIND(DwmSetWindowAttribute)
    TAVLIN_BIND(DwmFlush) TAVLIN_BIND(DwmSetPresentParameters) TAVLIN_BIND(DwmGetCompositionTimingInfo)
    TAVLIN_BIND(DwmEnableMMCSS)
#undef TAVLIN_BIND
    dwmCompositionEnabled = FALSE;
    // The flag was set to FALSE just before, so a missing export counts as uncomposed.
    if (dwm.DwmIsCompositionEnabled)
        dwm.DwmIsCompositionEnabled(&dwmCompositionEnabled);
    return 0;
}

int unbindDwm()
{
    if (dwmLibrary)
        FreeLibrary(dwmLibrary);
    dwmLibrary = nullptr;
    dwm = {};
    dwmCompositionEnabled = FALSE;
    return 0;
}

// ---- GDI+ ------------------------------------------------------------------

GdiPlusTable gdiplus = {};

namespace {

using GdiplusStartupFunction = Gdiplus::Status(WINAPI*)(ULONG_PTR*, const Gdiplus::GdiplusStartupInput*,
                                                         Gdiplus::GdiplusStartupOutput*);
using GdiplusShutdownFunction = void(WINAPI*)(ULONG_PTR);

Gdiplus::GdiplusStartupOutput gdiplusOutput = {};
ULONG_PTR notificationToken = 0;
bool comInitialized = false;
// A failed start is remembered: initGdiPlus runs before every GDI+ use, and
// retrying would load the library and initialise COM without bound.
bool gdiplusUnavailable = false;

// CoUninitialize must balance only a CoInitialize that succeeded, including one that found COM
// already initialised on the thread. COM counts per thread, so this belongs on the thread that ran
// initGdiPlus.
void releaseGdiPlusLibrary()
{
    if (gdiplusLibrary)
        FreeLibrary(gdiplusLibrary);
    gdiplusLibrary = nullptr;
    if (comInitialized)
        CoUninitialize();
    comInitialized = false;
}

}  // namespace

// Returns the start-up token, or 0 when GDI+ cannot be used. The function table is filled only
// after a successful start, so a failed one leaves it untouched.
ULONG_PTR initGdiPlus()
{
    // After shut-down GDI+ and COM stay down until an explicit start-up.
    if (gdiplusToken || gdiplusUnavailable || libraryEnded)
        return gdiplusToken;
    gdiplusLibrary = LoadLibraryW(L"GDIPlus.DLL");
    if (!gdiplusLibrary) {
        gdiplusUnavailable = true;
        return 0;
    }
    comInitialized = SUCCEEDED(CoInitialize(nullptr));
    auto startup = reinterpret_cast<GdiplusStartupFunction>(GetProcAddress(gdiplusLibrary, "GdiplusStartup"));
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    // Suppressing the background thread obliges the caller to use the notification hook and unhook
    // functions that GdiplusStartup returns in gdiplusOutput.
    input.SuppressBackgroundThread = TRUE;
    input.SuppressExternalCodecs = FALSE;
    gdiplusOutput = {};
    if (!startup || startup(&gdiplusToken, &input, &gdiplusOutput) != Gdiplus::Ok || !gdiplusToken) {
        gdiplusToken = 0;
        releaseGdiPlusLibrary();
        gdiplusUnavailable = true;
        return 0;
    }
    if (gdiplusOutput.NotificationHook)
        gdiplusOutput.NotificationHook(&notificationToken);
#define TAVLIN_BIND(name) bindEntry(gdiplusLibrary, gdiplus.name, L## #name);
    TAVLIN_GDIPLUS_FUNCTIONS(TAVLIN_BIND)
#undef TAVLIN_BIND
    return gdiplusToken;
}

int endGdiPlus()
{
    if (gdiplusLibrary) {
        // Teardown reverses the start: unhook, shut down, then free the library, since the first
        // two run code inside it.
        if (gdiplusOutput.NotificationUnhook && notificationToken)
            gdiplusOutput.NotificationUnhook(notificationToken);
        auto shutdown = reinterpret_cast<GdiplusShutdownFunction>(GetProcAddress(gdiplusLibrary, "GdiplusShutdown"));
        if (shutdown && gdiplusToken)
            shutdown(gdiplusToken);
        releaseGdiPlusLibrary();
    }
    gdiplusToken = 0;
    notificationToken = 0;
    gdiplusOutput = {};
    gdiplus = {};
    // Forgetting the failure lets a later initGdiPlus try again, provided libraryEnded is not set.
    gdiplusUnavailable = false;
    return 0;
}

}  // namespace tavlin
