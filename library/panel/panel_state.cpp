// State of panels and pages: the live records, the window classes, and the
// lookups from windows and references to records.
#include "panel_internal.h"

#include "core/core_internal.h"

#include <unordered_set>

namespace tavlin {

namespace {

// Changed on the GUI thread under compositionLock.
std::unordered_set<const PanelEx*> livePanels;
std::unordered_set<const PanelExPage*> livePages;

bool ownedByThisProcess(HWND window)
{
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

bool registerClass(const wchar_t* name, UINT style, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    // The classes are this module's: the windows are made with its instance,
    // which also lets Tavlin.dll and a program with the static library coexist.
    windowClass.hInstance = panelModule();
    windowClass.lpszClassName = name;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

const wchar_t panelExClassName[] = L"Tavlin_PanelEx";
const wchar_t panelExPageClassName[] = L"Tavlin_PanelExPage";

PanelExPage* pageInsertBefore = nullptr;

HINSTANCE panelModule()
{
    static HMODULE module = [] {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&panelModule), &self);
        return self;
    }();
    return module;
}

bool registerPanelExClass()
{
    static bool registered = false;
    if (!registered)
        registered = registerClass(panelExClassName, 0, panelExProc);
    return registered;
}

bool registerPanelExPageClass()
{
    static bool registered = false;
    if (!registered)
        registered = registerClass(panelExPageClassName, CS_PARENTDC, panelExPageProc);
    return registered;
}

bool isLivePanel(const PanelEx* panel)
{
    LockGuard guard(compositionLock);
    return panel && livePanels.contains(panel);
}

bool isLivePage(const PanelExPage* page)
{
    LockGuard guard(compositionLock);
    return page && livePages.contains(page);
}

void registerPanel(PanelEx* panel)
{
    LockGuard guard(compositionLock);
    livePanels.insert(panel);
}

void unregisterPanel(PanelEx* panel)
{
    LockGuard guard(compositionLock);
    livePanels.erase(panel);
}

void registerPage(PanelExPage* page)
{
    LockGuard guard(compositionLock);
    livePages.insert(page);
}

void unregisterPage(PanelExPage* page)
{
    LockGuard guard(compositionLock);
    livePages.erase(page);
}

PanelEx* panelOfWindow(HWND window)
{
    if (!atomOf(PropertyAtom::PanelEx) || !ownedByThisProcess(window))
        return nullptr;
    auto* panel = static_cast<PanelEx*>(GetPropW(window, MAKEINTATOM(atomOf(PropertyAtom::PanelEx))));
    return isLivePanel(panel) && panel->window == window ? panel : nullptr;
}

PanelEx* panelOf(INT_PTR reference) { return panelOfWindow(resolveControlWindow(reference)); }

PanelExPage* pageOfWindow(HWND window)
{
    if (!atomOf(PropertyAtom::PanelExPage) || !ownedByThisProcess(window))
        return nullptr;
    auto* page = static_cast<PanelExPage*>(GetPropW(window, MAKEINTATOM(atomOf(PropertyAtom::PanelExPage))));
    return isLivePage(page) && page->window == window ? page : nullptr;
}

PanelExPage* findPage(PanelEx* panel, INT_PTR reference)
{
    if (!panel)
        return nullptr;
    for (size_t i = 0; i < panel->pages.size(); ++i) {
        PanelExPage* page = panel->pages[i].get();
        if (static_cast<INT_PTR>(i) == reference || reinterpret_cast<INT_PTR>(page->window) == reference)
            return page;
    }
    return nullptr;
}

int pagePosition(const PanelEx* panel, const PanelExPage* page)
{
    for (size_t i = 0; i < panel->pages.size(); ++i)
        if (panel->pages[i].get() == page)
            return static_cast<int>(i);
    return -1;
}

}  // namespace tavlin
