// Reading property values: whole values, lone colours, parameters and
// sub-parameters, and rewriting one parameter of a value.
//
// A value is a list of fields separated by ";" (the first empty field ends
// it), each field "name: value"; a parameter value is a list of
// sub-parameters separated by the commas outside brackets and quotations.
//
// Sections:
//   1. Value syntax
//   2. Readers
//   3. Exported functions
#include "skin_internal.h"

#include "core/core_internal.h"

#include <algorithm>

namespace tavlin {

// ---- 1. Value syntax --------------------------------------------------------

namespace {

// Calls visit(start, length) for each field up to the first empty one; stops
// early when visit returns true.
template <typename Visit>
void forEachField(const std::wstring& value, Visit visit)
{
    size_t start = 0;
    for (;;) {
        size_t end = value.find(L';', start);
        if (end == std::wstring::npos)
            end = value.size();
        // The empty test comes first, so visit never receives a field of length 0;
        // replacePropertyParam relies on this when it looks at the first character. A field made
        // only of spaces is not empty and is passed on.
        if (end == start || visit(start, end - start))
            return;
        // The last field may lack its semicolon. Without this return, start would move one past
        // the end of the text and the next length would underflow.
        if (end == value.size())
            return;
        start = end + 1;
    }
}

// A quotation mark closes itself, and 0 says that the character opens nothing.
wchar_t closerOf(wchar_t opener)
{
    switch (opener) {
    case L'(':
        return L')';
    case L'{':
        return L'}';
    case L'"':
        return L'"';
    case L'\'':
        return L'\'';
    default:
        return 0;
    }
}

}  // namespace

// Appends to pairs without clearing it, and returns 1 only if this call added something. Names and
// values keep their case, so callers that compare them must fold the case themselves.
int parsePropertyParams(const std::wstring& value, std::vector<PropertyParam>& pairs)
{
    const size_t before = pairs.size();
    forEachField(value, [&](size_t start, size_t length) {
        const std::wstring_view field = std::wstring_view(value).substr(start, length);
        const size_t colon = field.find(L':');
        // Without a colon the position is npos, and the whole field becomes the name.
        std::wstring name = trimSpaces(field.substr(0, colon));
        std::wstring parameterValue;
        if (colon != std::wstring_view::npos) {
            // A second colon cuts the value: "c:\skins" reads as "c".
            const size_t second = field.find(L':', colon + 1);
            parameterValue = trimSpaces(
                field.substr(colon + 1, second == std::wstring_view::npos ? std::wstring_view::npos : second - colon - 1));
        }
        // A field without a name, such as ": 5", is dropped. A bare "bold" or an empty "bold:" is
        // stored with the value "true", so a stored value is never empty.
        if (!name.empty())
            pairs.push_back({std::move(name), parameterValue.empty() ? std::wstring(L"true") : parameterValue});
        return false;
    });
    return pairs.size() > before ? 1 : 0;
}

std::vector<std::wstring> splitSubParams(const std::wstring& parameterValue)
{
    // Quotes set both flags; a closing bracket clears only the group flag.
    std::vector<std::wstring> pieces;
    // inGroup is what holds back the comma; inQuote records that a quotation mark opened the
    // group, so that a mark can also close it. These are flags and not depth counters: one closing
    // bracket ends the group however many were opened.
    bool inGroup = false, inQuote = false;
    size_t start = 0;
    for (size_t i = 0; i < parameterValue.size(); ++i) {
        const wchar_t c = parameterValue[i];
        for (wchar_t quote : {L'"', L'\''}) {
            if (c != quote)
                continue;
            // A mark met inside brackets matches neither branch and is ordinary text.
            if (!inGroup && !inQuote)
                inGroup = inQuote = true;
            else if (inQuote)
                inGroup = inQuote = false;
        }
        if ((c == L'(' || c == L'{') && !inGroup)
            inGroup = true;
        else if (c == L')' || c == L'}')
            inGroup = false;
        // Only commas outside a group cut: "rgb(1,2,3), 0.5" gives the two pieces "rgb(1,2,3)" and
        // "0.5".
        if (c == L',' && !inGroup) {
            pieces.push_back(trimSpaces(std::wstring_view(parameterValue).substr(start, i - start)));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so an empty text gives one empty piece and "a,,b" gives
    // three. countSubParams counts differently.
    pieces.push_back(trimSpaces(std::wstring_view(parameterValue).substr(start)));
    return pieces;
}

// Each closed bracket or quotation is first reduced to one "#", which hides its commas, and then
// the pieces are counted up to the first empty one. "rgb(1,2,3), 0.5" becomes "rgb#, 0.5" and
// counts 2; an empty text counts 0.
int countSubParams(const std::wstring& parameterValue)
{
    std::wstring masked;
    for (size_t i = 0; i < parameterValue.size();) {
        const wchar_t closer = closerOf(parameterValue[i]);
        // The search starts after the opener so that a quotation mark does not find itself. An
        // opener that is never closed is copied like any other character, and the commas after it
        // still count.
        const size_t close = closer ? parameterValue.find(closer, i + 1) : std::wstring::npos;
        if (close != std::wstring::npos) {
            masked += L'#';
            i = close + 1;
        } else {
            masked += parameterValue[i++];
        }
    }
    int count = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = masked.find(L',', start);
        const size_t end = comma == std::wstring::npos ? masked.size() : comma;
        // An empty piece ends the count, so "a,,b" counts 1 although splitSubParams returns three
        // pieces for it.
        if (end == start)
            break;
        ++count;
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return count;
}

// True only when the value as a whole is one colour. When the early tests fail, colour is left
// untouched, so callers must look at the result before using it.
bool isLoneColour(const std::wstring& value, int32_t& colour)
{
    // An rgb group counts as one number, so its commas do not spoil the test.
    std::wstring masked = value;
    for (const wchar_t* word : {L"rgba", L"rgb"}) {
        const size_t at = value.find(word);
        if (at == std::wstring::npos)
            continue;
        const size_t close = value.find(L')', at);
        if (close == std::wstring::npos)
            continue;
        const std::wstring group = value.substr(at, close - at + 1);
        const int32_t groupColour = parseColourText(group);
        // A group that cannot be read as a colour keeps its commas, and the next test then refuses
        // the value.
        if (groupColour != -1)
            masked = replaceAll(value, group, decimalText(groupColour));
    }
    // A comma means a list and a colon a named parameter, so "x: 0; y: 50%;" is refused here.
    if (masked.find_first_of(L",:") != std::wstring::npos)
        return false;
    // One semicolon is allowed, so that a colour ending in ";" still qualifies.
    if (std::count(masked.begin(), masked.end(), L';') > 1)
        return false;
    // The masked text served only for the tests; the colour itself is read from the value as
    // written.
    colour = parseColourText(value);
    return colour != -1;
}

// Changing "left" to "9" in "top: 2; left: 4;" gives "top: 2; left: 9;". A parameter that is not
// found is added at the end, and an empty value becomes just "left: 9;".
std::wstring replacePropertyParam(const std::wstring& value, const std::wstring& param, const std::wstring& newValue)
{
    // Only the field whose own name is param is rewritten: "to" never hits
    // "top: 2", and no other text of the value is touched.
    const std::wstring wanted = lowerCase(param);
    std::wstring result;
    bool replaced = false;
    forEachField(value, [&](size_t start, size_t length) {
        const std::wstring_view field = std::wstring_view(value).substr(start, length);
        if (lowerCase(trimSpaces(field.substr(0, field.find(L':')))) != wanted)
            return false;
        // A leading space belongs to the field, because fields are cut right at the semicolon. It
        // is put back here, or the rewritten field would close up to the one before it.
        const std::wstring replacement = (field.front() == L' ' ? L" " : L"") + param + L": " + newValue;
        result = value.substr(0, start) + replacement + value.substr(start + length);
        replaced = true;
        // Stopping at the first match agrees with findParam, which also takes the first parameter
        // of that name.
        return true;
    });
    if (replaced)
        return result;
    result = value;
    // A value whose last field is still open has to be closed first, or the new parameter would
    // become part of that field.
    if (!result.empty() && result.back() != L';')
        result += L"; ";
    return result + param + L": " + newValue + L";";
}

// ---- 2. Readers -------------------------------------------------------------

namespace {

// The value (lower case) of the first parameter named param; false when absent.
bool findParam(int32_t skin, const std::wstring& component, const std::wstring& state, const std::wstring& property,
               const std::wstring& param, std::wstring& parameterValue)
{
    // An empty name finds nothing here, whereas getSkinPropertyParamText takes it as a request for
    // the first field.
    if (param.empty())
        return false;
    const SkinProperty* found = findReadProperty(skin, component, state, property);
    if (!found)
        return false;
    std::vector<PropertyParam> pairs;
    parsePropertyParams(found->value, pairs);
    const std::wstring wanted = lowerCase(param);
    for (const PropertyParam& pair : pairs) {
        if (lowerCase(pair.name) == wanted) {
            // The value is folded to lower case along with the name, so sub-parameters read
            // through here do not keep their original case.
            parameterValue = lowerCase(pair.value);
            return true;
        }
    }
    return false;
}

bool findSubParam(int32_t skin, const std::wstring& component, const std::wstring& state,
                  const std::wstring& property, const std::wstring& param, int32_t n, std::wstring& subParam)
{
    std::wstring parameterValue;
    if (!findParam(skin, component, state, property, param, parameterValue))
        return false;
    // n counts from 1, and 0 is taken as 1: for "4, 5, 6" both 0 and 1 give "4", and 3 gives "6".
    // Negative numbers and numbers past the last piece fail, leaving subParam unchanged.
    if (n == 0)
        n = 1;
    if (n < 0)
        return false;
    const std::vector<std::wstring> pieces = splitSubParams(parameterValue);
    if (pieces.size() < static_cast<size_t>(n))
        return false;
    subParam = pieces[static_cast<size_t>(n - 1)];
    return true;
}

// Text that is not a colour passes through unchanged, so a caller can hand over any sub-parameter.
std::wstring colourAsDecimal(const std::wstring& text)
{
    const int32_t colour = parseColourText(text);
    return colour != -1 ? decimalText(colour) : text;
}

}  // namespace

std::wstring getSkinPropertyText(int32_t skin, const std::wstring& component, const std::wstring& state,
                                 const std::wstring& property)
{
    const SkinProperty* found = findReadProperty(skin, component, state, property);
    if (!found)
        return std::wstring();
    int32_t colour = -1;
    // Only a value that is a single colour is turned into a number; any other text is returned as
    // stored.
    return isLoneColour(found->value, colour) ? decimalText(colour) : found->value;
}

int32_t getSkinPropertyColour(int32_t skin, const std::wstring& component, const std::wstring& state,
                              const std::wstring& property)
{
    const SkinProperty* found = findReadProperty(skin, component, state, property);
    int32_t colour = -1;
    // The result -1 covers both a property that does not exist and a value that is not a lone
    // colour.
    return found && isLoneColour(found->value, colour) ? colour : -1;
}

std::wstring getSkinPropertyParamText(int32_t skin, const std::wstring& component, const std::wstring& state,
                                      const std::wstring& property, const std::wstring& param)
{
    const SkinProperty* found = findReadProperty(skin, component, state, property);
    if (!found)
        return std::wstring();
    const std::wstring& value = found->value;
    // Without a parameter name the answer is the first field, name included: "x: 0; y: centre;"
    // gives "x: 0".
    if (param.empty())
        return trimSpaces(std::wstring_view(value).substr(0, value.find(L';')));
    std::vector<PropertyParam> pairs;
    // No parameter could be read, so the whole value is returned without its surrounding spaces
    // and semicolons.
    if (!parsePropertyParams(value, pairs))
        return trimCharacter(trimSpaces(value), L';');
    const std::wstring wanted = lowerCase(param);
    for (const PropertyParam& pair : pairs) {
        if (lowerCase(pair.name) != wanted)
            continue;
        const std::wstring result = lowerCase(pair.value);
        // Only a single sub-parameter is tried as a colour. An "rgb(1,2,3)" counts as one, because
        // its commas are masked, while a real list is returned as text.
        return countSubParams(result) == 1 ? colourAsDecimal(result) : result;
    }
    return std::wstring();
}

std::wstring getSkinPropertySubParamText(int32_t skin, const std::wstring& component, const std::wstring& state,
                                         const std::wstring& property, const std::wstring& param, int32_t n)
{
    std::wstring subParam;
    if (!findSubParam(skin, component, state, property, param, n, subParam))
        return std::wstring();
    return colourAsDecimal(subParam);
}

int32_t getSkinPropertySubParamColour(int32_t skin, const std::wstring& component, const std::wstring& state,
                                      const std::wstring& property, const std::wstring& param, int32_t n)
{
    std::wstring subParam;
    if (!findSubParam(skin, component, state, property, param, n, subParam))
        return -1;
    // As with a missing sub-parameter, text that is no colour gives -1.
    return parseColourText(subParam);
}

int countSkinPropertySubParams(int32_t skin, const std::wstring& component, const std::wstring& state,
                               const std::wstring& property, const std::wstring& param)
{
    std::wstring parameterValue;
    if (!findParam(skin, component, state, property, param, parameterValue))
        return 0;
    // A parameter written without a value was stored as "true" and so counts 1, while a missing
    // one counts 0.
    return countSubParams(parameterValue);
}

int setSkinPropertyParam(int32_t skin, const std::wstring& component, const std::wstring& state,
                         const std::wstring& property, const std::wstring& param, const std::wstring& value)
{
    // The names are folded once and then used for both the lookup and the final store, so the two
    // address the same entry.
    const std::wstring componentName = lowerCase(component), stateName = lowerCase(state),
                       propertyName = lowerCase(property);
    Skin* target = findSkin(skin);
    if (!target)
        return 0;
    // The component is taken as written here; setSkinProperty joins a themed name.
    SkinProperty& selected = selectSkinProperty(*target, componentName, stateName, propertyName);
    // The new text is held in a local string, so the argument passed to setSkinProperty does not
    // refer to the skin's own entry.
    const std::wstring newText = replacePropertyParam(selected.value, lowerCase(param), lowerCase(value));
    selected.value = newText;
    setSkinProperty(skin, componentName, stateName, propertyName, newText);
    return 0;
}

}  // namespace tavlin

using namespace tavlin;

extern "C" {

// ---- 3. Exported functions ---------------------------------------------------

const wchar_t* TAVLIN_API GetSkinProperty(int skin, const wchar_t* component, const wchar_t* state,
                                          const wchar_t* property)
try {
    // The arguments become local strings before anything else runs, so the later steps do not
    // depend on the caller's pointers. The body is a function try block; its handler comes from
    // the guard macro, which is given the empty text here.
    const std::wstring componentText = textOf(component), stateText = textOf(state), propertyText = textOf(property);
    ensureLibraryInitialized();
    return returnText(getSkinPropertyText(skin, componentText, stateText, propertyText));
} TAVLIN_EXPORT_GUARD(L"")

int TAVLIN_API GetSkinPropertyColour(int skin, const wchar_t* component, const wchar_t* state,
                                     const wchar_t* property)
try {
    const std::wstring componentText = textOf(component), stateText = textOf(state), propertyText = textOf(property);
    ensureLibraryInitialized();
    // The guard's -1 is the same value that stands for "no colour", so a caller has one failure
    // value to test.
    return getSkinPropertyColour(skin, componentText, stateText, propertyText);
} TAVLIN_EXPORT_GUARD(-1)

const wchar_t* TAVLIN_API GetSkinPropertyParam(int skin, const wchar_t* component, const wchar_t* state,
                                               const wchar_t* property, const wchar_t* param)
try {
    const std::wstring componentText = textOf(component), stateText = textOf(state), propertyText = textOf(property),
                       paramText = textOf(param);
    ensureLibraryInitialized();
    return returnText(getSkinPropertyParamText(skin, componentText, stateText, propertyText, paramText));
} TAVLIN_EXPORT_GUARD(L"")

const wchar_t* TAVLIN_API GetSkinPropertySubParam(int skin, const wchar_t* component, const wchar_t* state,
                                                  const wchar_t* property, const wchar_t* param, int n)
try {
    const std::wstring componentText = textOf(component), stateText = textOf(state), propertyText = textOf(property),
                       paramText = textOf(param);
    ensureLibraryInitialized();
    // n is passed on as given; findSubParam applies its limits.
    return returnText(getSkinPropertySubParamText(skin, componentText, stateText, propertyText, paramText, n));
} TAVLIN_EXPORT_GUARD(L"")

int TAVLIN_API GetSkinPropertySubParamColour(int skin, const wchar_t* component, const wchar_t* state,
                                             const wchar_t* property, const wchar_t* param, int n)
try {
    const std::wstring componentText = textOf(component), stateText = textOf(state), propertyText = textOf(property),
                       paramText = textOf(param);
    ensureLibraryInitialized();
    return getSkinPropertySubParamColour(skin, componentText, stateText, propertyText, paramText, n);
} TAVLIN_EXPORT_GUARD(-1)

int TAVLIN_API CountSkinPropertySubParams(int skin, const wchar_t* component, const wchar_t* state,
                                          const wchar_t* property, const wchar_t* param)
try {
    const std::wstring componentText = textOf(component), stateText = textOf(state), propertyText = textOf(property),
                       paramText = textOf(param);
    ensureLibraryInitialized();
    return countSkinPropertySubParams(skin, componentText, stateText, propertyText, paramText);
} TAVLIN_EXPORT_GUARD(0)

int TAVLIN_API SetSkinPropertyParam(int skin, const wchar_t* component, const wchar_t* state,
                                    const wchar_t* property, const wchar_t* param, const wchar_t* value)
try {
    // The temporary strings live until the call returns. Folding to lower case happens inside
    // setSkinPropertyParam, so the caller's spelling of names and value is not kept.
    return setSkinPropertyParam(skin, textOf(component), textOf(state), textOf(property), textOf(param),
                                textOf(value));
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
