// Skin colour themes: which colour variant of a component ("splitterex:blue")
// the readers read, and the global theme that picks it.
#include "skin_internal.h"

#include "core/core_internal.h"

namespace tavlin {

std::wstring skinColourThemeInEffect()
{
    return globalSkinColourTheme.empty() ? defaultSkinColourTheme : globalSkinColourTheme;
}

std::wstring resolveThemedComponent(Skin& skin, const std::wstring& component, const std::wstring& state,
                                    const std::wstring& property)
{
    // A theme written in the name wins over the one in effect.
    const std::wstring candidate = component.find(L':') == std::wstring::npos
                                       ? trimSpaces(component) + L":" + skinColourThemeInEffect()
                                       : joinThemedComponentName(component);
    if (findSkinProperty(skin, candidate, state, property))
        return candidate;
    return trimSpaces(std::wstring_view(candidate).substr(0, candidate.find(L':')));
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

const wchar_t* TAVLIN_API GetGlobalSkinColourTheme(void)
try {
    ensureLibraryInitialized();
    return returnText(skinColourThemeInEffect());
} TAVLIN_EXPORT_GUARD(L"")

int TAVLIN_API SetGlobalSkinColourTheme(const wchar_t* theme)
try {
    globalSkinColourTheme = lowerCase(trimSpaces(textOf(theme)));
    updateSkins(0);
    return 1;
} TAVLIN_EXPORT_GUARD(0)

const wchar_t* TAVLIN_API GetDefaultGlobalSkinColourTheme(void)
try {
    ensureLibraryInitialized();
    return returnText(defaultSkinColourTheme);
} TAVLIN_EXPORT_GUARD(L"")

}  // extern "C"
