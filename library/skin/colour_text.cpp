// Colour text: "rgba(...)", "rgb(...)", "getuicolour(...)", "#rrggbb", system
// colour names and colour keywords, turned into a 32-bit colour.
//
// Sections: number fields, word tables, parseColourText.
#include "skin_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

namespace tavlin {

namespace {

// ---- Number fields ------------------------------------------------------------

std::vector<std::wstring> splitAtCommas(const std::wstring& text)
{
    // Empty fields are kept, so positions stay true: "1,,3" gives three fields, and "1,2," gives a
    // third, empty one. Empty text gives one empty field, never an empty list.
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (size_t comma; (comma = text.find(L',', start)) != std::wstring::npos; start = comma + 1)
        fields.push_back(text.substr(start, comma - start));
    fields.push_back(text.substr(start));
    return fields;
}

// A missing field reads as empty text, which the number readers and the style and mode lookups
// turn into 0, so callers need not count the fields first.
std::wstring fieldAt(const std::vector<std::wstring>& fields, size_t index)
{
    return index < fields.size() ? fields[index] : std::wstring();
}

// The field's leading integer (an optional sign, then digits); 0 when it has
// none. Saturates instead of overflowing.
int32_t leadingInteger(const std::wstring& field)
{
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == L'-' || field[i] == L'+'))
        negative = field[i++] == L'-';
    int64_t value = 0;
    // Capped after each digit, so the product can't overflow 64 bits however long the run is. The
    // cap is one above INT_MAX so that "-2147483648" survives the negation.
    for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - L'0'), int64_t{INT_MAX} + 1);
    if (negative)
        value = -value;
    // Brings a positive value that reached the cap down to INT_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The field's leading decimal number ("0.5", "-.25", "1."); 0 when it has none.
double leadingDecimal(const std::wstring& field)
{
    // The number's extent is found by hand because wcstod alone would also take exponents,
    // hexadecimal, "inf" and "nan". Here "1e3" reads as 1.
    size_t end = 0;
    if (end < field.size() && (field[end] == L'-' || field[end] == L'+'))
        ++end;
    while (end < field.size() && field[end] >= L'0' && field[end] <= L'9')
        ++end;
    if (end < field.size() && field[end] == L'.')
        ++end;
    while (end < field.size() && field[end] >= L'0' && field[end] <= L'9')
        ++end;
    const std::wstring number = field.substr(0, end);
    // A lone sign or point passes the scan above, so at least one digit is required before
    // converting.
    return number.find_first_of(L"0123456789") == std::wstring::npos ? 0.0 : std::wcstod(number.c_str(), nullptr);
}

// Nearest integer, ties to even; clamped, NaN as 0.
int32_t roundedToInteger(double value)
{
    // These tests must come before the cast: converting NaN or an out-of-range double to an
    // integer is undefined. NaN would also slip past both comparisons below.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // nearbyint follows the current rounding mode; ties go to even in the default one, so 127.5
    // gives 128.
    return static_cast<int32_t>(std::nearbyint(value));
}

std::wstring removeAll(std::wstring text, std::initializer_list<std::wstring_view> words)
{
    for (std::wstring_view word : words)
        text = replaceAll(text, word, L"");
    return text;
}

// ---- Word tables -----------------------------------------------------------------

struct SystemColourName {
    // Upper case, because the lookup compares it with upper-cased text.
    const wchar_t* name;
    int index;
};

// Searched from the top by name, so the order is free. Several names may share an index:
// COLOR_3DFACE and COLOR_BTNFACE are both 15.
constexpr SystemColourName systemColourNames[] = {
    {L"COLOR_3DDKSHADOW", 21},
    {L"COLOR_3DFACE", 15},
    {L"COLOR_3DHIGHLIGHT", 20},
    {L"COLOR_3DLIGHT", 22},
    {L"COLOR_3DSHADOW", 16},
    {L"COLOR_ACTIVEBORDER", 10},
    {L"COLOR_ACTIVECAPTION", 2},
    {L"COLOR_APPWORKSPACE", 12},
    {L"COLOR_BACKGROUND", 1},
    {L"COLOR_BTNFACE", 15},
    {L"COLOR_BTNHIGHLIGHT", 20},
    {L"COLOR_BTNHILIGHT", 20},
    {L"COLOR_BTNSHADOW", 16},
    {L"COLOR_BTNTEXT", 18},
    {L"COLOR_CAPTIONTEXT", 9},
    {L"COLOR_DESKTOP", 1},
    {L"COLOR_GRADIENTACTIVECAPTION", 27},
    {L"COLOR_GRADIENTINACTIVECAPTION", 28},
    {L"COLOR_GRAYTEXT", 17},
    {L"COLOR_HIGHLIGHT", 13},
    {L"COLOR_HIGHLIGHTTEXT", 14},
    {L"COLOR_HOTLIGHT", 26},
    {L"COLOR_INACTIVEBORDER", 11},
    {L"COLOR_INACTIVECAPTION", 3},
    {L"COLOR_INACTIVECAPTIONTEXT", 19},
    {L"COLOR_INFOBK", 24},
    {L"COLOR_INFOTEXT", 23},
    {L"COLOR_MENU", 4},
    {L"COLOR_MENUHILIGHT", 29},
    {L"COLOR_MENUBAR", 30},
    {L"COLOR_MENUTEXT", 7},
    {L"COLOR_SCROLLBAR", 0},
    {L"COLOR_WINDOW", 5},
    {L"COLOR_WINDOWFRAME", 6},
    {L"COLOR_WINDOWTEXT", 8},
};

// Expects an upper-cased word; any other word, or a missing field, gives 0.
int uiStyleOfWord(const std::wstring& word)
{
    if (word == L"UISTYLE_WHIDBEY")
        return UISTYLE_WHIDBEY;
    if (word == L"UISTYLE_OFFICE2003")
        return UISTYLE_OFFICE2003;
    if (word == L"UISTYLE_OFFICE2007")
        return UISTYLE_OFFICE2007;
    return 0;
}

int uiColourModeOfWord(const std::wstring& word)
{
    // A word's position is its mode number: UICOLOURMODE_DEFAULT_BLUE is 1, UICOLOURMODE_CUSTOM is
    // 5. Reordering changes the results, and the loop bound below must match the table's length.
    static const wchar_t* const modeWords[] = {
        L"UICOLOURMODE_DEFAULT",       L"UICOLOURMODE_DEFAULT_BLUE",   L"UICOLOURMODE_DEFAULT_OLIVE",
        L"UICOLOURMODE_DEFAULT_SILVER", L"UICOLOURMODE_DEFAULT_GREY",   L"UICOLOURMODE_CUSTOM",
        L"UICOLOURMODE_CUSTOM_BLUE",   L"UICOLOURMODE_CUSTOM_OLIVE",   L"UICOLOURMODE_CUSTOM_SILVER",
        L"UICOLOURMODE_CUSTOM_GREY",
    };
    for (int mode = 0; mode < 10; ++mode)
        if (word == modeWords[mode])
            return mode;
    return 0;  // the current mode
}

// Lower-case letters only; the text is lower-cased before it gets here.
bool isHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

}  // namespace

// ---- parseColourText -----------------------------------------------------------

namespace {

enum class BracketedForm { None, Rgba, Rgb, UiColour };

// The bracketed form of a lower-case text by its shape alone (a "(" before a
// ")" and the form's word), whatever colour its fields give.
BracketedForm bracketedFormOf(const std::wstring& text)
{
    // Only the first of each bracket counts, so ")rgb(1,2,3)" has no bracketed form.
    const size_t open = text.find(L'(');
    const size_t close = text.find(L')');
    if (open == std::wstring::npos || close == std::wstring::npos || close < open)
        return BracketedForm::None;
    // Must be tested before "rgb", which it contains; otherwise the alpha would be lost and the
    // bytes put in the other order.
    if (text.find(L"rgba") != std::wstring::npos)
        return BracketedForm::Rgba;
    if (text.find(L"rgb") != std::wstring::npos)
        return BracketedForm::Rgb;
    if (text.find(L"getuicolour") != std::wstring::npos)
        return BracketedForm::UiColour;
    return BracketedForm::None;
}

}  // namespace

// Tells apart the two meanings of -1 from parseColourText: text it can't read, and
// "rgba(255,255,255,255)", whose bits are all set.
bool isBracketedColourText(std::wstring_view text) { return bracketedFormOf(lowerCase(text)) != BracketedForm::None; }

// The byte order depends on the form. "rgba" gives alpha, red, green, blue from the top byte down;
// "rgb", "#rrggbb", system colours and keywords give a COLORREF, with red in the lowest byte. A
// bracketed form is settled first and never falls through to the later ones.
int32_t parseColourText(std::wstring_view original)
{
    const std::wstring text = lowerCase(original);
    const BracketedForm form = bracketedFormOf(text);
    if (form == BracketedForm::Rgba) {
        const auto fields = splitAtCommas(removeAll(replaceAll(text, L" ", L""), {L"rgba", L"(", L")", L";"}));
        // Unsigned, so that shifting a negative or overlarge field is well defined and merely
        // drops the high bits.
        const uint32_t red = static_cast<uint32_t>(leadingInteger(fieldAt(fields, 0)));
        const uint32_t green = static_cast<uint32_t>(leadingInteger(fieldAt(fields, 1)));
        const uint32_t blue = static_cast<uint32_t>(leadingInteger(fieldAt(fields, 2)));
        const std::wstring alphaField = fieldAt(fields, 3);
        // A point marks a fraction of 255: "0.5" gives 128 and "1.0" gives 255, but "1" is the
        // plain byte value 1.
        int32_t alpha = alphaField.find(L'.') != std::wstring::npos
                            ? roundedToInteger(leadingDecimal(alphaField) * 255.0)
                            : leadingInteger(alphaField);
        // Applies to a missing alpha too: "rgba(0,0,0)" gives 0x01000000, not 0.
        if (alpha == 0)
            alpha = 1;
        // Components are not clamped: an overlarge one spills into the next byte.
        return static_cast<int32_t>((static_cast<uint32_t>(alpha) << 24) | (red << 16) |
                                    ((green & 0xFFFFFF) << 8) | blue);
    }
    if (form == BracketedForm::Rgb) {
        const auto fields = splitAtCommas(removeAll(replaceAll(text, L" ", L""), {L"rgb", L"(", L")", L";"}));
        const uint32_t red = static_cast<uint32_t>(leadingInteger(fieldAt(fields, 0)));
        const uint32_t green = static_cast<uint32_t>(leadingInteger(fieldAt(fields, 1)));
        const uint32_t blue = static_cast<uint32_t>(leadingInteger(fieldAt(fields, 2)));
        // Added, not masked, so an overlarge component carries into the next: "rgb(256,0,0)"
        // equals "rgb(0,1,0)". In range, "rgb(255,128,0)" gives 0x000080FF.
        return static_cast<int32_t>(red + green * 256u + blue * 65536u);
    }
    if (form == BracketedForm::UiColour) {
        // Constant names may be written with a leading "#".
        const auto fields =
            splitAtCommas(removeAll(replaceAll(text, L" ", L""), {L"#", L"getuicolour", L"(", L")", L";"}));
        const int style = uiStyleOfWord(upperCase(fieldAt(fields, 0)));
        // A negative slot becomes 0. The name is passed in lower case, unlike the style and mode
        // words.
        const int slot = std::max(0, uiColourSlotOfName(fieldAt(fields, 1)));
        const int mode = uiColourModeOfWord(upperCase(fieldAt(fields, 2)));
        return getUiColour(style, slot, mode);
    }
    // The "#" may stand anywhere, and once one is found the names below are not tried.
    if (const size_t hash = text.find(L'#'); hash != std::wstring::npos) {
        size_t digits = 0;
        // Counts up to seven so that a run longer than six is noticed: "#ff80001" is refused like
        // "#fff", while "#ff8000;" passes.
        while (digits < 7 && hash + 1 + digits < text.size() && isHexDigit(text[hash + 1 + digits]))
            ++digits;
        if (digits != 6)
            return -1;
        const uint32_t rgb = static_cast<uint32_t>(std::wcstoul(text.substr(hash + 1, 6).c_str(), nullptr, 16));
        // Swaps red and blue into COLORREF order: "#ff8000" becomes 0x000080FF.
        return static_cast<int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    }
    const std::wstring name = replaceAll(trimSpaces(text), L";", L"");
    const std::wstring upperName = upperCase(name);
    // System names are tried before keywords, and the colour is asked for on each call, so it
    // follows the current Windows settings.
    for (const SystemColourName& entry : systemColourNames)
        if (upperName == entry.name)
            return static_cast<int32_t>(GetSysColor(entry.index));
    const auto& keywords = colourNameMap();
    // Looked up in lower case; the stored values are 0xRRGGBB and need the same swap as "#rrggbb".
    if (auto found = keywords.find(name); found != keywords.end()) {
        const uint32_t rgb = found->second;
        return static_cast<int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    }
    return -1;
}

}  // namespace tavlin
