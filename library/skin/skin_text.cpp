// Text helpers of the skin engine: the system's case mappings, space trimming.
#include "skin_internal.h"

namespace tavlin {

// The system call maps the copy in place with an explicit length, so embedded null characters do
// not stop it.
std::wstring lowerCase(std::wstring_view text)
{
    std::wstring result(text);
    if (!result.empty())
        CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::wstring upperCase(std::wstring_view text)
{
    std::wstring result(text);
    if (!result.empty())
        CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::wstring trimCharacter(std::wstring_view text, wchar_t character)
{
    const size_t first = text.find_first_not_of(character);
    if (first == std::wstring_view::npos)
        return std::wstring();
    const size_t last = text.find_last_not_of(character);
    // For "  ab c ", first is 2 and last is 5, so four characters remain, inner space included.
    return std::wstring(text.substr(first, last - first + 1));
}

std::wstring trimSpaces(std::wstring_view text) { return trimCharacter(text, L' '); }

std::wstring replaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to)
{
    std::wstring result;
    // An empty pattern would match without advancing start, and the loop below would never end.
    if (from.empty())
        return std::wstring(text);
    size_t start = 0;
    // Matches are sought in the source, so replacements are not scanned again: "aaa" with "aa" to
    // "b" gives "ba".
    for (size_t found; (found = text.find(from, start)) != std::wstring_view::npos; start = found + from.size()) {
        result.append(text.substr(start, found - start));
        result.append(to);
    }
    result.append(text.substr(start));
    return result;
}

std::wstring decimalText(int32_t value) { return std::to_wstring(value); }

}  // namespace tavlin
