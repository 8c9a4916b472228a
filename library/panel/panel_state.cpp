// State of panels and pages: the live records, the window classes, and the
// lookups from windows and references to records.
#include "panel_internal.h"

#include "core/core_internal.h"

#include <unordered_map>
#include <unordered_set>

namespace tavlin {

namespace {

// Changed on the GUI thread under compositionLock.
std::unordered_set<const PanelEx*> livePanels;
std::unordered_set<const PanelExPage*> livePages;
// The live records by window: a lookup asks no window property of the
// system (a round trip to the server on Wine), and a window of another
// process finds nothing.
std::unordered_map<HWND, PanelEx*> panelsByWindow;
std::unordered_map<HWND, PanelExPage*> pagesByWindow;

template <typename Record>
Record* recordOf(const std::unordered_map<HWND, Record*>& byWindow, HWND window)
{
    LockGuard guard(compositionLock);
    const auto found = byWindow.find(window);
    return found == byWindow.end() ? nullptr : found->second;
}

template <typename Record>
void forget(std::unordered_map<HWND, Record*>& byWindow, Record* record)
{
    if (const auto found = byWindow.find(record->window); found != byWindow.end() && found->second == record)
        byWindow.erase(found);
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
    panelsByWindow[panel->window] = panel;
}

void unregisterPanel(PanelEx* panel)
{
    LockGuard guard(compositionLock);
    livePanels.erase(panel);
    forget(panelsByWindow, panel);
}

void registerPage(PanelExPage* page)
{
    LockGuard guard(compositionLock);
    livePages.insert(page);
    pagesByWindow[page->window] = page;
}

void unregisterPage(PanelExPage* page)
{
    LockGuard guard(compositionLock);
    livePages.erase(page);
    forget(pagesByWindow, page);
}

PanelEx* panelOfWindow(HWND window)
{
    if (!window || !atomOf(PropertyAtom::PanelEx))
        return nullptr;
    return recordOf(panelsByWindow, window);
}

PanelEx* panelOf(INT_PTR reference) { return panelOfWindow(resolveControlWindow(reference)); }

PanelExPage* pageOfWindow(HWND window)
{
    if (!window || !atomOf(PropertyAtom::PanelExPage))
        return nullptr;
    return recordOf(pagesByWindow, window);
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
