// The data gradient and font values carry, and the font files skins bring.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "core/graphics_internal.h"
#include "panel_fixture.h"
#include "skin/skin_internal.h"
#include "skin_file_fixtures.h"
#include "tavlin.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Sets gradient and font texts on skins and inspects the objects they produce, by reading a
// property's data and asking the gradient functions or GDI about it. The tests go from single
// values to fonts shared between properties and skins, to theme variants, and to font files found
// in a skin's folder or pack. This struct pairs a gradient text with the type and the stops
// expected from it, each stop being a position and a colour written as alpha, red, green, blue.
struct GradientCase {
    const wchar_t* value;
    int type;  // -1: no gradient attached
    std::vector<std::pair<float, uint32_t>> stops;
};

}  // namespace

TEST(SkinValueDataTest, GradientValuesCarryGradients)
{
    // In a vertical text the shape is followed by the colour at 0, the colour at 1, and then pairs
    // of position and colour. The third text thus puts A8A7BF at 0 and 777697 at 1, then A8A7BF at
    // 0.25 and 777697 at 0.75. With a single colour the other end is black: position 0 for
    // horizontal, position 1 for ellipse. An alpha of 0.5 becomes 0x80, as 0.5 * 255 = 127.5 is
    // rounded up. A single colour without a shape gives no gradient.
    const GradientCase cases[] = {
        {L"gradient: vertical, rgb(208,212,221), rgb(155,159,166);", 1, {{0.0f, 0xFFD0D4DD}, {1.0f, 0xFF9B9FA6}}},
        {L"gradient: #d5dbe7, #d5dbe7, 0.5, #f3f5f5;", 0, {{0.0f, 0xFFD5DBE7}, {0.5f, 0xFFF3F5F5}, {1.0f, 0xFFD5DBE7}}},
        {L"gradient: vertical, rgb(168,167,191), rgb(119,118,151), 0.25, rgb(168,167,191), 0.75, rgb(119,118,151);",
         1,
         {{0.0f, 0xFFA8A7BF}, {0.25f, 0xFFA8A7BF}, {0.75f, 0xFF777697}, {1.0f, 0xFF777697}}},
        {L"gradient: horizontal, #ff0000;", 0, {{0.0f, 0xFF000000}, {1.0f, 0xFFFF0000}}},
        {L"gradient: ellipse, #ff0000;", 3, {{0.0f, 0xFFFF0000}, {1.0f, 0xFF000000}}},
        {L"gradient: rectangle, rgba(10,20,30,0.5), #0000ff;", 2, {{0.0f, 0x800A141E}, {1.0f, 0xFF0000FF}}},
        {L"gradient: #ff0000;", -1, {}},
        {L"gradient: ;", -1, {}},
    };
    const int skin = CreateSkin(L"gradients");
    SetSkinAutoUpdate(skin, 0);
    for (const GradientCase& test : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(test.value)));
        // The cases reuse one property. Clearing its data first means that a case without a
        // gradient finds 0 and not the gradient of the case before.
        SetSkinPropertyData(skin, L"c", L"s", L"fill", 0);
        // The text is accepted even when no gradient can be made of it, so the call reports 1 in
        // the -1 cases too.
        EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"fill", test.value), 1);
        const SkinProperty& fill = *findSkinProperty(*findSkin(skin), L"c", L"s", L"fill");
        if (test.type < 0) {
            EXPECT_EQ(fill.data, 0u);
            continue;
        }
        EXPECT_EQ(fill.dataKind, SKINDATA_OTHER);
        EXPECT_EQ(fill.dataSize, 4);
        Gradient gradient;
        ASSERT_TRUE(copyLiveGradient(static_cast<intptr_t>(fill.data), &gradient));
        EXPECT_EQ(gradient.type, test.type);
        for (const auto& [position, colour] : test.stops)
            EXPECT_EQ(static_cast<uint32_t>(GetGradientColour(static_cast<INT_PTR>(fill.data), position)), colour)
                << position;
        // The colours at the stops could also match with surplus stops between them, so the number
        // is checked as well.
        EXPECT_EQ(gradient.colours.size(), test.stops.size());
    }
    FreeSkin(skin);
}

TEST(SkinValueDataTest, FontValuesCarryFonts)
{
    const int skin = CreateSkin(L"fonts");
    SetSkinAutoUpdate(skin, 0);
    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"font", L"font: Segoe UI, 8, bold; colour: #15428b;"), 1);
    const SkinProperty& font = *findSkinProperty(*findSkin(skin), L"c", L"s", L"font");
    EXPECT_EQ(font.dataKind, SKINDATA_OTHER);
    EXPECT_EQ(font.dataSize, 0);
    LOGFONTW logFont{};
    ASSERT_EQ(GetObjectW(reinterpret_cast<HFONT>(font.data), sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
    EXPECT_STREQ(logFont.lfFaceName, L"segoe ui");
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    // Points become pixels by the screen's DPI: at 96 DPI, 8 * 96 / 72 = 10.67, which MulDiv
    // rounds to 11. The minus sign asks GDI for character height instead of cell height.
    EXPECT_EQ(logFont.lfHeight, -MulDiv(8, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY), 72));
    EXPECT_FALSE(logFont.lfItalic);

    // An unknown word such as shiny is skipped without losing the styles after it.
    SetSkinProperty(skin, L"c", L"s", L"styled", L"font: x, 10, shiny, italic, underlined, strikethrough");
    GetObjectW(reinterpret_cast<HFONT>(findSkinProperty(*findSkin(skin), L"c", L"s", L"styled")->data), sizeof logFont,
               &logFont);
    EXPECT_NE(logFont.lfWeight, FW_BOLD);
    EXPECT_TRUE(logFont.lfItalic && logFont.lfUnderline && logFont.lfStrikeOut);

    // A face without a size makes no font.
    SetSkinProperty(skin, L"c", L"s", L"faceonly", L"font: tahoma");
    EXPECT_EQ(findSkinProperty(*findSkin(skin), L"c", L"s", L"faceonly")->data, 0u);
    // Both parameters: the font replaces the gradient as the data.
    SetSkinProperty(skin, L"c", L"s", L"both", L"gradient: #000000, #ffffff; font: tahoma, 9");
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(findSkinProperty(*findSkin(skin), L"c", L"s", L"both")->data)),
              static_cast<DWORD>(OBJ_FONT));
    FreeSkin(skin);
}

TEST(SkinValueDataTest, IdenticalFontValuesShareOneFontUntilNoPropertyHoldsIt)
{
    // The first font value makes the library's lasting objects (screen DPI, tables).
    const int warmUp = CreateSkin(L"warm up");
    SetSkinAutoUpdate(warmUp, 0);
    SetSkinProperty(warmUp, L"c", L"s", L"font", L"font: tahoma, 8");
    FreeSkin(warmUp);
    // Taken after the warm-up, so that objects the library keeps do not count as growth below.
    const size_t baseline = liveGdiObjects();

    const int skin = CreateSkin(L"shared fonts");
    const int other = CreateSkin(L"other");
    SetSkinAutoUpdate(skin, 0);
    SetSkinAutoUpdate(other, 0);
    // A replaced font no property holds any more is freed by the next FreeSkin.
    SetSkinProperty(skin, L"c", L"s", L"same", L"font: arial, 12");
    // Even rounds add p0 to p4998, odd rounds set the property same over and over. Round 1
    // replaces its arial font, and every round asks for the same bold Tahoma, so 5000 sets may add
    // one font.
    for (int i = 0; i < 5000; ++i) {
        const std::wstring property = i % 2 ? L"same" : L"p" + std::to_wstring(i);
        ASSERT_EQ(SetSkinProperty(skin, L"c", L"s", property.c_str(), L"font: Tahoma, 9, bold"), 1);
    }
    // Differs from the text above in case alone, so it must get the same font although it sits in
    // another skin.
    SetSkinProperty(other, L"c", L"s", L"font", L"FONT: tahoma, 9, BOLD");
    SetSkinProperty(other, L"c", L"s", L"italic", L"font: tahoma, 9, italic");
    const uintptr_t font = findSkinProperty(*findSkin(skin), L"c", L"s", L"same")->data;
    EXPECT_EQ(findSkinProperty(*findSkin(skin), L"c", L"s", L"p4998")->data, font);
    EXPECT_EQ(findSkinProperty(*findSkin(other), L"c", L"s", L"font")->data, font);
    EXPECT_LE(liveGdiObjects(), baseline + 3);  // arial, tahoma bold, tahoma italic

    EXPECT_EQ(FreeSkin(skin), 1);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(font)), static_cast<DWORD>(OBJ_FONT));
    // Arial, held by no property since round 1, is gone now. The bold font stays because the other
    // skin still holds it, and that skin's italic stays too: two above the baseline.
    EXPECT_EQ(liveGdiObjects(), baseline + 2);
    EXPECT_EQ(FreeSkin(other), 1);
    EXPECT_EQ(liveGdiObjects(), baseline);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(font)), 0u);
}

TEST(SkinValueDataTest, TheThemeVariantsValueBuildsThePlainPropertysData)
{
    const int skin = CreateSkin(L"variants");
    SetSkinAutoUpdate(skin, 0);
    SetSkinProperty(skin, L"splitterex:blue", L"normal", L"background", L"gradient: vertical, #000000, #ffffff;");
    // The theme is a global, so it is set just for the next value and cleared right after it.
    globalSkinColourTheme = L"blue";
    SetSkinProperty(skin, L"splitterex", L"normal", L"background", L"gradient: #ff0000, #00ff00;");
    globalSkinColourTheme.clear();
    const SkinProperty* plain = nullptr;
    for (SkinComponent& component : findSkin(skin)->components)
        if (component.name == L"splitterex")
            plain = &component.states[0].properties[0];
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->value, L"gradient: #ff0000, #00ff00;");
    Gradient gradient;
    ASSERT_TRUE(copyLiveGradient(static_cast<intptr_t>(plain->data), &gradient));
    // Both results come from the blue variant: type 1 is its vertical, where a text without a
    // shape gives 0, and black does not occur in the plain property's text at all.
    EXPECT_EQ(gradient.type, 1);
    EXPECT_EQ(static_cast<uint32_t>(GetGradientColour(static_cast<INT_PTR>(plain->data), 0.0f)), 0xFF000000u);
    FreeSkin(skin);
}

TEST(SkinFontFileTest, ASkinsFontFileIsInstalledOncePerProcess)
{
    ScratchFolder folder;
    skinPath.clear();
    ASSERT_EQ(SetSkinPath(folder.path().c_str()), 1);
    const std::string fontBytes = fontFileOf(L"fixture face");
    // One font file in three places: the folder named after the first skin, the pack named after
    // the second, and a folder that belongs to neither.
    ASSERT_TRUE(writeFile(folder / L"carrier\\fixture face.fnt", fontBytes));
    ASSERT_TRUE(writePack(folder / L"packed.sknz", {{L"fixture face.fnt", fontBytes}}));
    ASSERT_TRUE(writeFile(folder / L"outside\\fixture face.fnt", fontBytes));
    // Static, so that the lambda can count without a capture. It is zeroed separately because a
    // static keeps its value if the test runs again in the same process.
    static int installs;
    installs = 0;
    setDebugLogObserver([](std::wstring_view line) {
        if (line.rfind(L"Installed skin font: ", 0) == 0)
            ++installs;
    });
    for (const wchar_t* name : {L"carrier", L"packed"}) {
        const int skin = CreateSkin(name);
        SetSkinAutoUpdate(skin, 0);
        // Three properties with one face: the file may be installed for the first of them, but not
        // again for the others.
        for (int i = 0; i < 3; ++i)
            SetSkinProperty(skin, L"c", L"s", (L"p" + std::to_wstring(i)).c_str(), L"font: fixture face, 9");
        // A face that is no plain file name is not looked up as a file
        // ("carrier\..\outside\fixture face.fnt" would be found). The font
        // comes second, so the value is no file name itself.
        SetSkinProperty(skin, L"c", L"s", L"escape", L"colour: red; font: ..\\outside\\fixture face, 9");
        // A font is still made from such a face name. What must not happen is a further
        // installation, which the count at the end would show.
        EXPECT_NE(findSkinProperty(*findSkin(skin), L"c", L"s", L"escape")->data, 0u);
        FreeSkin(skin);
    }
    setDebugLogObserver(nullptr);
    EXPECT_EQ(installs, 2);  // the folder's file once, the pack's entry once
    skinPath.clear();
}
