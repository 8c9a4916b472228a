// The core that this program's build of the graph control stands on: the
// graph's interface to the core (graph/graph_core.h), the exports it calls
// (served by the bound pointers), the program's own GDI+ start, and the
// animations, which this build runs on a timer of the GUI thread since the
// library's animation thread is not among the exports.
#include "bound_core.h"

#include <map>

#include "graph/graph_internal.h"
#include "library_binding.h"
#include "render/animation.h"

using graphdemo::libraryBinding;

// ---- The exports the graph calls ---------------------------------------------------------------

extern "C" {

INT_PTR TAVLIN_API CreatePanelEx(int number, HWND parent, int x, int y, int width, int height, WNDPROC callback)
{
    return libraryBinding.CreatePanelEx(number, parent, x, y, width, height, callback);
}

int TAVLIN_API FreePanelEx(INT_PTR panel)
{
    // Not among the names the program must find: a library without it leaks the panel.
    return libraryBinding.FreePanelEx ? libraryBinding.FreePanelEx(panel) : 0;
}

HWND TAVLIN_API PanelExID(INT_PTR panel, int index) { return libraryBinding.PanelExID(panel, index); }

HDC TAVLIN_API GetPanelExDC(INT_PTR panel) { return libraryBinding.GetPanelExDC(panel); }

int TAVLIN_API RefreshPanelEx(INT_PTR panel, RECT* rectangle, int flags)
{
    return libraryBinding.RefreshPanelEx(panel, rectangle, flags);
}

HWND TAVLIN_API AddPanelExPage(INT_PTR panel, int background) { return libraryBinding.AddPanelExPage(panel, background); }

INT_PTR TAVLIN_API SetPanelExPageCursor(INT_PTR panel, INT_PTR page, INT_PTR cursor)
{
    return libraryBinding.SetPanelExPageCursor(panel, page, cursor);
}

int TAVLIN_API SetPanelExPageBackground(INT_PTR panel, INT_PTR page, int background, HANDLE image, int x, int y,
                                        int width, int height, int flags, int noRedraw)
{
    return libraryBinding.SetPanelExPageBackground(panel, page, background, image, x, y, width, height, flags,
                                                   noRedraw);
}

int TAVLIN_API FreeFontEx(HFONT font) { return libraryBinding.FreeFontEx(font); }

HMENU TAVLIN_API CreatePopupMenuEx(int number, int style) { return libraryBinding.CreatePopupMenuEx(number, style); }

int TAVLIN_API MenuItemEx(int command, const wchar_t* text, HANDLE image, HANDLE hotImage, HANDLE disabledImage,
                          INT_PTR subMenu)
{
    return libraryBinding.MenuItemEx(command, text, image, hotImage, disabledImage, subMenu);
}

int TAVLIN_API MenuBarEx(void) { return libraryBinding.MenuBarEx(); }

int TAVLIN_API DisplayPopupMenuEx(INT_PTR menu, HWND window, int x, int y)
{
    return libraryBinding.DisplayPopupMenuEx(menu, window, x, y);
}

int TAVLIN_API FreeMenuEx(INT_PTR menu) { return libraryBinding.FreeMenuEx(menu); }

}  // extern "C"

// ---- GDI+ --------------------------------------------------------------------------------------

namespace tavlin {

// This program's own table; the library's is inside Tavlin.dll.
GdiPlusTable gdiplus;

}  // namespace tavlin

namespace graphdemo {

namespace {

HMODULE gdiPlusLibrary = nullptr;
ULONG_PTR gdiPlusToken = 0;
decltype(&Gdiplus::GdiplusShutdown) gdiPlusShutdown = nullptr;

template <class Function>
void bindGdiPlusEntry(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(gdiPlusLibrary, name)));
}

}  // namespace

int startGdiPlus()
{
    gdiPlusLibrary = LoadLibraryW(L"GDIPLUS.DLL");
    if (!gdiPlusLibrary)
        return 0;
    CoInitialize(nullptr);
    decltype(&Gdiplus::GdiplusStartup) startup = nullptr;
    bindGdiPlusEntry(startup, "GdiplusStartup");
    Gdiplus::GdiplusStartupInput input;
    if (!startup || startup(&gdiPlusToken, &input, nullptr) != Gdiplus::Ok || !gdiPlusToken) {
        gdiPlusLibrary = nullptr;
        return 0;
    }
#define GRAPHDEMO_BIND_GDIPLUS(name) bindGdiPlusEntry(tavlin::gdiplus.name, #name);
    TAVLIN_GDIPLUS_FUNCTIONS(GRAPHDEMO_BIND_GDIPLUS)
#undef GRAPHDEMO_BIND_GDIPLUS
    bindGdiPlusEntry(gdiPlusShutdown, "GdiplusShutdown");
    // The graph build uses no string formats, interpolation or text hints.
    tavlin::gdiplus.GdipSetInterpolationMode = nullptr;
    tavlin::gdiplus.GdipSetTextRenderingHint = nullptr;
    tavlin::gdiplus.GdipCreateStringFormat = nullptr;
    tavlin::gdiplus.GdipDeleteStringFormat = nullptr;
    tavlin::gdiplus.GdipSetStringFormatTrimming = nullptr;
    tavlin::gdiplus.GdipSetStringFormatAlign = nullptr;
    const tavlin::GdiPlusTable& g = tavlin::gdiplus;
    if (!g.GdipGetImageEncodersSize || !g.GdipGetImageEncoders || !g.GdipCreateBitmapFromHBITMAP ||
        !g.GdipSaveImageToFile || !gdiPlusShutdown) {
        // Without them the primitives find an empty table and draw nothing.
        tavlin::gdiplus = {};
        gdiPlusLibrary = nullptr;
        return 0;
    }
    return 1;
}

int stopGdiPlus()
{
    if (!gdiPlusLibrary)
        return 0;
    gdiPlusShutdown(gdiPlusToken);
    CoUninitialize();
    tavlin::gdiplus = {};
    gdiPlusLibrary = nullptr;
    return 0;
}

}  // namespace graphdemo

// ---- Animations on the GUI thread ----------------------------------------------------------------

namespace tavlin {

namespace {

struct TimedAnimation {
    AnimationProc callback = nullptr;
    intptr_t p1 = 0, p2 = 0;
    UINT_PTR timer = 0;
};

std::map<int32_t, TimedAnimation> timedAnimations;
int32_t nextAnimationId = 0x7FFFFFFF;

void CALLBACK stepTimedAnimations(HWND, UINT, UINT_PTR timer, DWORD)
{
    for (auto& [id, animation] : timedAnimations) {
        if (animation.timer != timer)
            continue;
        const int32_t animationId = id;
        const TimedAnimation running = animation;
        running.callback(animationId, ANIM_BEGINGROUP, running.p1, running.p2);
        const int32_t finished = running.callback(animationId, ANIM_STEP, running.p1, running.p2);
        running.callback(animationId, ANIM_ENDGROUP, running.p1, running.p2);
        running.callback(animationId, ANIM_RENDER, running.p1, running.p2);
        if (finished)
            stopAnimation(animationId);
        return;
    }
}

}  // namespace

int32_t startAnimation(int32_t id, int32_t framesPerSecond, int32_t callerValue, AnimationProc callback, intptr_t p1,
                       intptr_t p2)
{
    if (!callback || callerValue < 0 || id < -1)
        return -1;
    if (id == -1)
        id = nextAnimationId--;
    const UINT period = 1000 / (framesPerSecond >= 1 && framesPerSecond <= 60 ? framesPerSecond : 60);
    TimedAnimation& animation = timedAnimations[id];
    if (!animation.timer)
        animation.timer = SetTimer(nullptr, 0, period, stepTimedAnimations);
    animation.callback = callback;
    animation.p1 = p1;
    animation.p2 = p2;
    callback(id, ANIM_START, p1, p2);
    return id;
}

int stopAnimation(int32_t id)
{
    const auto found = timedAnimations.find(id);
    if (found == timedAnimations.end())
        return 0;
    const TimedAnimation animation = found->second;
    timedAnimations.erase(found);
    KillTimer(nullptr, animation.timer);
    animation.callback(id, ANIM_STOPPED, animation.p1, animation.p2);
    return 1;
}

// ---- The graph's interface to the core -----------------------------------------------------------

namespace graphcore {

COLORREF blendColours(COLORREF first, COLORREF second, int weight)
{
    return static_cast<COLORREF>(
        libraryBinding.AlphaBlendColour(static_cast<int>(first), static_cast<int>(second), weight));
}

bool composeWholePage(HWND panelWindow, HDC target)
{
    // The library composes straight into the target; through the bound
    // functions the page is refreshed into the panel's buffer and copied.
    const INT_PTR panel = reinterpret_cast<INT_PTR>(panelWindow);
    RECT client{};
    GetClientRect(panelWindow, &client);
    if (!libraryBinding.RefreshPanelEx(panel, nullptr, 0))
        return false;
    HDC source = libraryBinding.GetPanelExDC(panel);
    return source && BitBlt(target, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
}

}  // namespace graphcore

}  // namespace tavlin
