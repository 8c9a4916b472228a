// The value tables behind the reader tests of the linked library and of Tavlin.dll.
#include "skin_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace tavlin::test {

namespace {

// Packs a colour as a COLORREF does, with red in the low byte and blue in the third. gdi(208, 212,
// 221) is 208 + 212 * 256 + 221 * 65536 = 14537936, the text the rows for rgb(208,212,221) expect.
constexpr int gdi(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }
// Here red sits in the third byte and blue in the low one, the reverse of gdi(), so the two can't
// be swapped. The parameters are unsigned because an alpha of 128 or more shifted by 24 doesn't
// fit an int. argb(128, 1, 2, 3) is 0x80010203, which reads as -2147417597 once cast.
constexpr int argb(unsigned alpha, unsigned red, unsigned green, unsigned blue)
{
    return static_cast<int>((alpha << 24) | (red << 16) | (green << 8) | blue);
}

// Chooses the SkinApi entry a row calls and with it the expected field that counts: text for
// Property, Param and SubParam, number for Colour, SubParamColour and Count.
enum class Reader { Property, Colour, Param, SubParam, SubParamColour, Count };

// The rows are filled by position, so the order of these fields is part of the table. The field a
// reader does not compare holds a filler, nullptr or 0.
struct ReaderCase {
    const wchar_t* value;
    Reader reader;
    // Null in the Property and Colour rows, which never pass it on. An empty text is a real
    // argument with results of its own.
    const wchar_t* param;
    // Counts sub-parameters from 1, and 0 gives the first one too. Past the last, or at -1, the
    // text reader gives an empty text. Only SubParam and SubParamColour use it.
    int n;
    const wchar_t* text;  // for the text readers
    int number;           // for the others
};

// The rows hold bare pointers, which outlive the call because they point to string literals. A
// text built at run time would need an owner elsewhere.
std::vector<ReaderCase> readerCases()
{
    // Asked from the system at run time, as the button colour depends on the user's settings and a
    // fixed number would fail on other machines.
    const int buttonFace = static_cast<int>(GetSysColor(COLOR_BTNFACE));
    const wchar_t* const margins = L"top: 2; left: 6; bottom: 2; right: 4;";
    const wchar_t* const gradient = L"gradient: vertical, rgb(208,212,221), rgb(155,159,166);";
    const wchar_t* const font = L"font: Segoe UI, 8, bold; colour: #15428b;";
    // A colour result of -1 has two sources: a value that is no colour, and rgba(255,255,255,255),
    // whose four full bytes are -1 as an int. Such a row alone can't tell them apart.
    return {
        // Parameters by name, in any case; absent names and the empty param.
        {margins, Reader::Param, L"left", 0, L"6", 0},
        {margins, Reader::Param, L"LEFT", 0, L"6", 0},
        {margins, Reader::Param, L"middle", 0, L"", 0},
        {margins, Reader::Param, L"", 0, L"top: 2", 0},
        {margins, Reader::Count, L"top", 0, nullptr, 1},
        {margins, Reader::Count, L"", 0, nullptr, 0},
        {margins, Reader::Count, L"middle", 0, nullptr, 0},
        // Sub-parameters: the commas inside the rgb groups do not count.
        {gradient, Reader::Count, L"gradient", 0, nullptr, 3},
        {gradient, Reader::SubParam, L"gradient", 0, L"vertical", 0},
        {gradient, Reader::SubParam, L"gradient", 1, L"vertical", 0},
        {gradient, Reader::SubParam, L"gradient", 2, L"14537936", 0},
        {gradient, Reader::SubParam, L"gradient", 4, L"", 0},
        {gradient, Reader::SubParam, L"gradient", -1, L"", 0},
        {gradient, Reader::SubParam, L"", 1, L"", 0},
        {gradient, Reader::SubParamColour, L"gradient", 1, nullptr, -1},
        {gradient, Reader::SubParamColour, L"gradient", 3, nullptr, gdi(155, 159, 166)},
        {gradient, Reader::SubParamColour, L"gradient", 4, nullptr, -1},
        // A parameter of one colour comes back as its number; the value is lower case.
        {font, Reader::SubParam, L"font", 0, L"segoe ui", 0},
        {font, Reader::Param, L"font", 0, L"segoe ui, 8, bold", 0},
        {font, Reader::Param, L"colour", 0, L"9126421", 0},
        {font, Reader::Count, L"font", 0, nullptr, 3},
        {L"colour: getuicolour(UISTYLE_OFFICE2007, menuhotborder, UICOLOURMODE_DEFAULT_BLUE);", Reader::Param,
         L"colour", 0, L"6929919", 0},
        {L"colour: getuicolour(#uistyle_office2007, #menuhotborder, #uicolourmode_default_blue);", Reader::Param,
         L"colour", 0, L"6929919", 0},
        {L"colour: getuicolour(uistyle_none, menuhotborder, uicolourmode_default_blue);", Reader::Param, L"colour", 0,
         L"0", 0},
        // Lone colours and values that are not one.
        {L"white;", Reader::Property, nullptr, 0, L"16777215", 0},
        {L"white;", Reader::Colour, nullptr, 0, nullptr, 0xFFFFFF},
        {L"-1;", Reader::Property, nullptr, 0, L"-1;", 0},
        {L"-1;", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"colour: white", Reader::Property, nullptr, 0, L"colour: white", 0},
        {L"colour: white", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"white;;", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"rgb(208,212,221)", Reader::Property, nullptr, 0, L"14537936", 0},
        {L"RGB( 208, 212, 221);", Reader::Colour, nullptr, 0, nullptr, gdi(208, 212, 221)},
        {L"rgba(1,2,3,0)", Reader::Colour, nullptr, 0, nullptr, argb(1, 1, 2, 3)},
        {L"rgba(1,2,3,0.5);", Reader::Colour, nullptr, 0, nullptr, argb(128, 1, 2, 3)},
        {L"rgba(1,2,3,0.5);", Reader::Property, nullptr, 0, L"-2147417597", 0},
        {L"rgba(1,2,3,1.0)", Reader::Colour, nullptr, 0, nullptr, argb(255, 1, 2, 3)},
        {L"rgba(1,2,3)", Reader::Colour, nullptr, 0, nullptr, argb(1, 1, 2, 3)},
        {L"rgba(255,255,255,255)", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"#15428b", Reader::Colour, nullptr, 0, nullptr, gdi(0x15, 0x42, 0x8B)},
        {L"#15428B;", Reader::Colour, nullptr, 0, nullptr, gdi(0x15, 0x42, 0x8B)},
        {L"#154", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"#15428b0", Reader::Colour, nullptr, 0, nullptr, -1},
        {L" White;", Reader::Colour, nullptr, 0, nullptr, 0xFFFFFF},
        {L"grey", Reader::Colour, nullptr, 0, nullptr, 0x808080},
        {L"gray;", Reader::Colour, nullptr, 0, nullptr, 0x808080},
        {L"nocolour", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"COLOR_BTNFACE;", Reader::Colour, nullptr, 0, nullptr, buttonFace},
        {L"color_btnface", Reader::Colour, nullptr, 0, nullptr, buttonFace},
        {L"rgb(208,212,221", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"", Reader::Colour, nullptr, 0, nullptr, -1},
        {L"", Reader::Property, nullptr, 0, L"", 0},
        // A lone name means "true"; an empty field ends the list, one of spaces does not.
        {L"noclip: true;", Reader::Param, L"noclip", 0, L"true", 0},
        {L"noclip;", Reader::Param, L"noclip", 0, L"true", 0},
        {L"a: 1;; b: 2;", Reader::Param, L"b", 0, L"", 0},
        {L"a: 1; ; b: 2;", Reader::Param, L"b", 0, L"2", 0},
        // Without any pair the param reader gives the whole value, trimmed.
        {L";abc;", Reader::Param, L"x", 0, L"abc", 0},
        // A second colon cuts the value: a path reads as its drive letter.
        {L"image: c:\\skins\\x.png;", Reader::Param, L"image", 0, L"c", 0},
        // Quotations keep their commas.
        {L"text: 'a, b', c;", Reader::Count, L"text", 0, nullptr, 2},
        {L"text: 'a, b', c;", Reader::SubParam, L"text", 1, L"'a, b'", 0},
        {L"text: 'a, b', c;", Reader::SubParam, L"text", 2, L"c", 0},
    };
}

}  // namespace

// The entries go by position and must follow the member order of SkinApi. Two functions of the
// same signature could change places and still compile.
SkinApi linkedSkinApi()
{
    return {::CreateSkin,           ::FreeSkin,
            ::SetSkinProperty,      ::GetSkinProperty,
            ::GetSkinPropertyColour, ::GetSkinPropertyParam,
            ::GetSkinPropertySubParam, ::GetSkinPropertySubParamColour,
            ::CountSkinPropertySubParams, ::SetSkinPropertyParam};
}

// Gives false if at least one export is missing, and the entry for it is then null, so check the
// result before running cases through the table. The library must stay loaded for as long as the
// entries are called.
bool bindSkinApi(HMODULE library, SkinApi& api)
{
    bool complete = true;
    // Taking the entry by reference to auto lets one lambda serve every signature. The cast needs
    // the bare pointer type, hence remove_reference_t, and the step through void* avoids the
    // warning some compilers give for casts between unlike function types.
    auto bind = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
            reinterpret_cast<void*>(GetProcAddress(library, name)));
        // Once false it stays false, but the assignment above has already run, so the remaining
        // names are still looked up.
        complete = complete && entry;
    };
    // Each name must match the member beside it. The cast hides a mismatch from the compiler, and
    // the call would then go to the wrong function.
    bind(api.CreateSkin, "CreateSkin");
    bind(api.FreeSkin, "FreeSkin");
    bind(api.SetSkinProperty, "SetSkinProperty");
    bind(api.GetSkinProperty, "GetSkinProperty");
    bind(api.GetSkinPropertyColour, "GetSkinPropertyColour");
    bind(api.GetSkinPropertyParam, "GetSkinPropertyParam");
    bind(api.GetSkinPropertySubParam, "GetSkinPropertySubParam");
    bind(api.GetSkinPropertySubParamColour, "GetSkinPropertySubParamColour");
    bind(api.CountSkinPropertySubParams, "CountSkinPropertySubParams");
    bind(api.SetSkinPropertyParam, "SetSkinPropertyParam");
    return complete;
}

// Must return void, since a failing ASSERT_ leaves by a plain return. That ends this function
// only, not the test that called it.
void runReaderCases(const SkinApi& api)
{
    const int skin = api.CreateSkin(L"reader cases");
    ASSERT_NE(skin, 0);
    for (const ReaderCase& row : readerCases()) {
        // Lives until the end of the loop body, so a failure below it reports the row it came
        // from.
        SCOPED_TRACE(testing::Message() << "value \"" << row.value << "\" param \"" << (row.param ? row.param : L"")
                                        << "\" n " << row.n);
        // The text is stored either way; a value whose first field names a
        // file that is not there ("c:\skins\x.png") gives -1.
        ASSERT_NE(api.SetSkinProperty(skin, L"ButtonEx", L"Normal", L"Background", row.value), 0);
        // The readers lower-case the names they are given.
        const wchar_t *c = L"buttonex", *s = L"NORMAL", *p = L"background";
        // A new Reader needs its own case here, otherwise its rows would be stored but never
        // checked.
        switch (row.reader) {
        case Reader::Property:
            EXPECT_STREQ(api.GetSkinProperty(skin, c, s, p), row.text);
            break;
        case Reader::Colour:
            EXPECT_EQ(api.GetSkinPropertyColour(skin, c, s, p), row.number);
            break;
        case Reader::Param:
            EXPECT_STREQ(api.GetSkinPropertyParam(skin, c, s, p, row.param), row.text);
            break;
        case Reader::SubParam:
            EXPECT_STREQ(api.GetSkinPropertySubParam(skin, c, s, p, row.param, row.n), row.text);
            break;
        case Reader::SubParamColour:
            EXPECT_EQ(api.GetSkinPropertySubParamColour(skin, c, s, p, row.param, row.n), row.number);
            break;
        case Reader::Count:
            EXPECT_EQ(api.CountSkinPropertySubParams(skin, c, s, p, row.param), row.number);
            break;
        }
    }
    EXPECT_EQ(api.FreeSkin(skin), 1);
}

// Compares the whole property text after each rewrite, so a change to neighbouring fields, spaces
// or separators shows up as well.
void runParamRewriteCases(const SkinApi& api)
{
    struct RewriteCase {
        const wchar_t* before;
        const wchar_t* param;
        const wchar_t* value;
        const wchar_t* after;
    };
    // A field that is found has only its value replaced, in lower case. One that is not found is
    // appended, and the join depends on the last character: "top: 2;" takes "left: 9;" directly,
    // while "top: 2" and "top: 2; " get "; " in between. An empty text gets no join.
    const RewriteCase cases[] = {
        {L"top: 2; left: 0; bottom: 2; right: 4;", L"left", L"9", L"top: 2; left: 9; bottom: 2; right: 4;"},
        {L"top: 2; left: 0;", L"Left", L"AUTO", L"top: 2; left: auto;"},
        {L"left: 0; top: 2;", L"left", L"9", L"left: 9; top: 2;"},
        {L"top: 2;", L"left", L"9", L"top: 2;left: 9;"},
        {L"top: 2; ", L"left", L"9", L"top: 2; ; left: 9;"},
        {L"top: 2", L"left", L"9", L"top: 2; left: 9;"},
        {L"", L"left", L"9", L"left: 9;"},
        {L"top: 2; left: 0;", L"left", L"", L"top: 2; left: ;"},
        // Only a field of that very name is rewritten.
        {L"top: 2; left: 0;", L"to", L"5", L"top: 2; left: 0;to: 5;"},
        {L"xx: 1; x: 2;", L"x", L"3", L"xx: 1; x: 3;"},
        {L"left: 0; xleft: 0;", L"left", L"9", L"left: 9; xleft: 0;"},
        // A field behind an empty one is not seen.
        {L"a: 1;; left: 0;", L"left", L"9", L"a: 1;; left: 0;left: 9;"},
    };
    const int skin = api.CreateSkin(L"rewrite cases");
    ASSERT_NE(skin, 0);
    for (const RewriteCase& row : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << row.before << "\" " << row.param << " = " << row.value);
        // Replaces what the previous row left, so the rows don't depend on each other.
        api.SetSkinProperty(skin, L"buttonex", L"normal", L"padding", row.before);
        // The result is 0 even when the rewrite works, so the text read back below is the real
        // check. The names differ in case from those used to store, yet must reach the same
        // property.
        EXPECT_EQ(api.SetSkinPropertyParam(skin, L"ButtonEx", L"Normal", L"Padding", row.param, row.value), 0);
        EXPECT_STREQ(api.GetSkinProperty(skin, L"buttonex", L"normal", L"padding"), row.after);
    }
    // Missing levels are created.
    api.SetSkinPropertyParam(skin, L"explorerbar", L"hot", L"margin", L"top", L"1");
    // The property had no text before, so this ends like the row with the empty text: the new
    // field alone, with its semicolon.
    EXPECT_STREQ(api.GetSkinProperty(skin, L"explorerbar", L"hot", L"margin"), L"top: 1;");
    EXPECT_EQ(api.FreeSkin(skin), 1);
}

}  // namespace tavlin::test
