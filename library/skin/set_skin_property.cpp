// SetSkinProperty: the one way a value text enters a skin.
#include "skin_internal.h"

#include "core/core_internal.h"

namespace tavlin {

int setSkinProperty(int32_t skin, const std::wstring& component, const std::wstring& state,
                    const std::wstring& property, const std::wstring& value)
{
    SkinProperty* target = selectWrittenProperty(skin, component, state, property);
    if (!target)
        return 0;
    // Values are stored, parsed and used in lower case.
    target->value = lowerCase(value);
    return 1;
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

int TAVLIN_API SetSkinProperty(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property,
                               const wchar_t* value)
{
    return setSkinProperty(skin, textOf(component), textOf(state), textOf(property), textOf(value));
}

}  // extern "C"
