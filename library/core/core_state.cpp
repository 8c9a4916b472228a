// The library core's process-wide state, in one place.
#include "core_internal.h"
#include "graphics_internal.h"
#include "image_internal.h"

namespace tavlin {

// Defines storage that other files reach through extern declarations, such as those for
// gradientLock and liveGradients. Handles, pointers, flags and numbers start as null, false or
// zero, so code that uses them must cope with the unset value or run after they are filled in.
Lock menuLock;
Lock toolBarListLock;
Lock compositionLock;
Lock hotKeyLock;
Lock animationStopLock;
Lock controlIdLock;

// Both arrays take their length from PropertyAtom::Count and are indexed by that enum, so the
// names must stay in the enum's order. Leaving out a name would still compile and give a null
// pointer at the end.
ATOM propertyAtoms[static_cast<int>(PropertyAtom::Count)] = {};
const wchar_t* const propertyAtomNames[static_cast<int>(PropertyAtom::Count)] = {
    L"Tavlin_PanelEx",     L"Tavlin_PanelExPage", L"Tavlin_trackWin",    L"Tavlin_TextControl",
    L"Tavlin_ButtonEx",    L"Tavlin_SplitterEx",  L"Tavlin_ExplorerBar", L"Tavlin_Graph",
};

HANDLE frameSteppedEvent = nullptr;
HANDLE animationStoppedEvent = nullptr;
HANDLE animationMissingEvent = nullptr;

HICON defaultImage = nullptr;
HIMAGELIST checkMarkImageList = nullptr;
HIMAGELIST radioBulletImageList = nullptr;
HCURSOR arrowCursor = nullptr, sizeNsCursor = nullptr, rebarSizeCursor = nullptr, handCursor = nullptr,
        sizeWeCursor = nullptr;
HFONT menuFont = nullptr;

BOOL dropShadowEnabled = FALSE;
int scrollBarWidth = 0, scrollBarHeight = 0;
int maxTrackWidth = 0, maxTrackHeight = 0;
int windowsVersion = 0;
int commonControlsMajorVersion = 0, commonControlsMinorVersion = 0;
// Null until assigned; drawPathGradientByHand draws nothing while it is null.
GdiAlphaBlendFunction gdiAlphaBlend = nullptr;

bool libraryInitialized = false;
bool libraryStarted = false;
bool libraryEnded = false;
bool graphModuleReady = false;
HANDLE animationThreadHandle = nullptr;
HHOOK callWndProcHookHandle = nullptr;
HHOOK keyboardHookHandle = nullptr;
HHOOK hotKeyHookHandle = nullptr;

std::unordered_map<HWND, std::vector<HotKeyBinding>> hotKeyMap;
uint32_t hotKeyCtrlState = 0, hotKeyShiftState = 0, hotKeyAltState = 0;

HMODULE uxThemeModule = nullptr;
UxThemeTable uxTheme = {};
int themesActive = 0;
HTHEME scrollBarTheme = nullptr, explorerBarTheme = nullptr, rebarTheme = nullptr, tabTheme = nullptr,
       toolbarTheme = nullptr, menuTheme = nullptr, buttonTheme = nullptr;
uint32_t themeGeneration = 0;
COLORREF themeCaptionColour = 0;
void* themePartImages[5] = {};
bool themePartImagesDone = false;

HMODULE dwmLibrary = nullptr;
DwmTable dwm = {};
BOOL dwmCompositionEnabled = FALSE;

HMODULE gdiplusLibrary = nullptr;
ULONG_PTR gdiplusToken = 0;

bool recolouredCopyFails = false;
void setRecolouredCopyFailure(bool fail) { recolouredCopyFails = fail; }

std::wstring imagePath;
std::unordered_map<HANDLE, SharedImageEntry> sharedImages;
std::unordered_map<std::wstring, HANDLE> sharedImagePaths;

// Hold this for each lookup in or change to liveGradients. The set stores bare addresses and owns
// nothing: erasing an entry does not free the gradient, which FreeGradient deletes itself.
Lock gradientLock;
std::unordered_set<const Gradient*> liveGradients;

}  // namespace tavlin
