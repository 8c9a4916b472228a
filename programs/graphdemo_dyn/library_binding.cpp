// Binds Tavlin.dll by name. The program links neither the static library nor
// the import library: every call it makes into the library goes through the
// pointers filled here.
#include "library_binding.h"

#include <string>

namespace graphdemo {

LibraryBinding libraryBinding;

namespace {

// The box of a library the program cannot run with; the process ends with 0.
[[noreturn]] void endWithError(const std::wstring& text)
{
    MessageBoxW(nullptr, text.c_str(), L"Error!", MB_OK | MB_ICONERROR);
    ExitProcess(0);
}

template <class Function>
void bindEntry(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(libraryBinding.library, name)));
}

}  // namespace

int bindLibrary()
{
    if (!libraryBinding.library)
        libraryBinding.library = LoadLibraryW(L"Tavlin.dll");
    if (!libraryBinding.library)
        endWithError(L"Could Not open Tavlin.dll");
#define GRAPHDEMO_BIND(name) bindEntry(libraryBinding.name, #name);
    GRAPHDEMO_BOUND_FUNCTIONS(GRAPHDEMO_BIND)
#undef GRAPHDEMO_BIND
    // A missing name the program never calls stays empty and unreported; one
    // it calls would be a call through an empty pointer later.
    for (const char* name : calledNames)
        if (!GetProcAddress(libraryBinding.library, name))
            endWithError(L"Tavlin.dll has no function " + std::wstring(name, name + strlen(name)));
    decltype(&::StartTavlin) start = nullptr;
    bindEntry(start, "StartTavlin");
    return start();
}

}  // namespace graphdemo
