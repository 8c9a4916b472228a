// Reading property values and parameters, rewriting a parameter, and the
// colour-theme variants the readers pick.
#include <gtest/gtest.h>

#include "skin/skin_internal.h"
#include "skin_cases.h"
#include "tavlin.h"

using namespace tavlin;

TEST(PropertyValuesTest, ReadersGiveTheValuesTableResults) { test::runReaderCases(test::linkedSkinApi()); }

TEST(PropertyValuesTest, SetSkinPropertyParamRewritesOnlyItsField) { test::runParamRewriteCases(test::linkedSkinApi()); }

TEST(PropertyValuesTest, SetSkinPropertyStoresLowerCaseAndNullTextsAreEmpty)
{
    const int skin = CreateSkin(nullptr);
    ASSERT_NE(skin, 0);
    EXPECT_STREQ(GetSkinName(skin), L"");
    EXPECT_EQ(SetSkinProperty(skin, L"ButtonEx", L"Hot", L"Font", L"font: Segoe UI, 8"), 1);
    EXPECT_STREQ(GetSkinProperty(skin, L"BUTTONEX", L"hot", L"font"), L"font: segoe ui, 8");

    // Null names and values count as empty texts, which are names like any other.
    EXPECT_EQ(SetSkinProperty(skin, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(SetSkinProperty(skin, L"", L"", L"", L"noclip"), 1);
    EXPECT_STREQ(GetSkinPropertyParam(skin, nullptr, nullptr, nullptr, L"noclip"), L"true");
    EXPECT_STREQ(GetSkinPropertyParam(skin, nullptr, nullptr, nullptr, nullptr), L"noclip");
    EXPECT_EQ(GetSkinPropertySubParamColour(skin, nullptr, nullptr, nullptr, nullptr, 1), -1);
    EXPECT_EQ(SetSkinPropertyParam(skin, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    EXPECT_EQ(SetSkinProperty(0, L"a", L"b", L"c", L"d"), 0);
    EXPECT_EQ(FreeSkin(skin), 1);
}

TEST(PropertyValuesTest, ValueSyntaxHelpersFollowTheFieldRules)
{
    std::vector<PropertyParam> pairs;
    EXPECT_EQ(parsePropertyParams(L" : x;  ;top:1:2;noclip;", pairs), 1);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].name, L"top");
    EXPECT_EQ(pairs[0].value, L"1");
    EXPECT_EQ(pairs[1].name, L"noclip");
    EXPECT_EQ(pairs[1].value, L"true");
    pairs.clear();
    EXPECT_EQ(parsePropertyParams(L";top: 1", pairs), 0);

    // The split keeps its quirks: a quote opens a group that a ")" closes,
    // and a "(" inside a group opens nothing.
    EXPECT_EQ(splitSubParams(L"\"a, b\", c"), (std::vector<std::wstring>{L"\"a, b\"", L"c"}));
    EXPECT_EQ(splitSubParams(L"'a) ,b', c"), (std::vector<std::wstring>{L"'a)", L"b'", L"c"}));
    EXPECT_EQ(splitSubParams(L"f((1, 2), 3), 4"), (std::vector<std::wstring>{L"f((1, 2)", L"3)", L"4"}));
    EXPECT_EQ(splitSubParams(L"\ta ,b\t"), (std::vector<std::wstring>{L"\ta", L"b\t"}));

    EXPECT_EQ(countSubParams(L"a, (b, c), {d, e}, 'f, g', \"h, i\""), 5);
    EXPECT_EQ(countSubParams(L"a,  , b"), 3);  // a piece of spaces is not empty
    EXPECT_EQ(countSubParams(L"a,, b"), 1);
    EXPECT_EQ(countSubParams(L"(a, b"), 2);  // an unclosed bracket masks nothing
}

namespace {

// Restores both theme words after a test changes them.
class ThemeTest : public testing::Test {
protected:
    void SetUp() override
    {
        Tavlin_Init();  // binds the visual style before the words are set
        savedDefault = defaultSkinColourTheme;
        skin = CreateSkin(L"themed");
        SetSkinProperty(skin, L"splitterex", L"normal", L"background", L"plain");
        SetSkinProperty(skin, L"splitterex", L"normal", L"border", L"plain border");
        SetSkinProperty(skin, L"splitterex:blue", L"normal", L"background", L"blue variant");
        SetSkinProperty(skin, L"splitterex : grey", L"normal", L"background", L"grey variant");
    }
    void TearDown() override
    {
        SetGlobalSkinColourTheme(L"");
        defaultSkinColourTheme = savedDefault;
        FreeSkin(skin);
    }
    std::wstring read(const wchar_t* component, const wchar_t* property)
    {
        return GetSkinProperty(skin, component, L"normal", property);
    }
    std::wstring savedDefault;
    int skin = 0;
};

}  // namespace

TEST_F(ThemeTest, VariantIsChosenPerProperty)
{
    EXPECT_EQ(SetGlobalSkinColourTheme(L"blue"), 1);
    EXPECT_EQ(read(L"splitterex", L"background"), L"blue variant");
    EXPECT_EQ(read(L"splitterex", L"border"), L"plain border");  // the variant lacks it

    // Data is read from the variant as well.
    SetSkinPropertyData(skin, L"splitterex:blue", L"normal", L"background", 77);
    EXPECT_EQ(GetSkinPropertyData(skin, L"SplitterEx", L"normal", L"background"), 77);
    EXPECT_EQ(GetSkinPropertyData(skin, L"splitterex", L"normal", L"border"), 0);
}

TEST_F(ThemeTest, ThemeInTheNameWinsAndMissingVariantsFallBack)
{
    SetGlobalSkinColourTheme(L"blue");
    EXPECT_EQ(read(L"splitterex:grey", L"background"), L"grey variant");
    EXPECT_EQ(read(L" SplitterEx : Grey ", L"background"), L"grey variant");
    EXPECT_EQ(read(L"splitterex:grey", L"border"), L"plain border");
    EXPECT_EQ(read(L"splitterex:silver", L"background"), L"plain");

    SetGlobalSkinColourTheme(L"  OLIVE ");
    EXPECT_STREQ(GetGlobalSkinColourTheme(), L"olive");
    EXPECT_EQ(read(L"splitterex", L"background"), L"plain");
}

TEST_F(ThemeTest, EmptyThemeFollowsTheDefaultTheme)
{
    defaultSkinColourTheme = L"blue";
    SetGlobalSkinColourTheme(L"grey");
    EXPECT_EQ(read(L"splitterex", L"background"), L"grey variant");
    SetGlobalSkinColourTheme(L"   ");
    EXPECT_STREQ(GetGlobalSkinColourTheme(), L"blue");
    EXPECT_STREQ(GetDefaultGlobalSkinColourTheme(), L"blue");
    EXPECT_EQ(read(L"splitterex", L"background"), L"blue variant");

    // With no theme at all the plain component is read.
    defaultSkinColourTheme.clear();
    EXPECT_STREQ(GetGlobalSkinColourTheme(), L"");
    EXPECT_EQ(read(L"splitterex", L"background"), L"plain");
}
