// The built-in default skins: when the builder builds, the slots and images it
// keeps, what the skins hold (spot checks through the readers, and each whole
// skin against a reviewed golden skin file), the pixels of the rendered and
// embedded images, and the drawing helpers behind them.
// Runs in both prefixes: the radio and check images follow the visual style.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/core_internal.h"
#include "core/graphics_internal.h"
#include "core/image_internal.h"
#include "default_skin_support.h"
#include "skin_file_fixtures.h"
#include "skin/skin_internal.h"
#include "tavlin.h"
#include "test_support.h"

using namespace tavlin;
using test::argb;
using test::BitmapPixels;

namespace {

// The order is that of the slots: entry i here, entry i of createdNames and defaultSkinSlots[i]
// belong to the same skin. A new skin has to go into the same place in both tables.
const wchar_t* const lookupNames[defaultSkinCount] = {
    L"imagebuttonskin",  L"sysbuttonskin", L"systogglebuttonskin",   L"sysstickybuttonskin",
    L"sysradiobuttonskin", L"syscheckbuttonskin", L"sysxbarskin",   L"office2007xbarskin",
    L"syssplitterskin",  L"syssplitter2skin", L"office2007splitterskin"};
// The names the built skins report, which differ from the lookup names in letter case. They also
// name the golden files and the folders in which the skins are saved.
const wchar_t* const createdNames[defaultSkinCount] = {
    L"imageButtonSkin",  L"sysButtonSkin", L"sysToggleButtonSkin",   L"sysStickyButtonSkin",
    L"sysRadioButtonSkin", L"sysCheckButtonSkin", L"sysXBarSkin",   L"office2007XBarSkin",
    L"sysSplitterSkin",  L"sysSplitter2Skin", L"office2007SplitterSkin"};

// The slot holds the handle of the skin the builder made, or 0 while it has made none.
int slotOf(DefaultSkin which) { return defaultSkinSlots[static_cast<int>(which)]; }

// The handle is returned without a copy, so tests can compare two handles to learn whether two
// properties share one image.
HBITMAP dataOf(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property)
{
    return reinterpret_cast<HBITMAP>(GetSkinPropertyData(skin, component, state, property));
}

std::wstring param(int skin, const wchar_t* component, const wchar_t* state, const wchar_t* property,
                   const wchar_t* name)
{
    return getSkinPropertyParamText(skin, component, state, property, name);
}

// Looks at alpha alone, because transparent pixels may still carry a colour, as in 0x00FFFFFF.
bool transparent(uint32_t pixel) { return (pixel >> 24) == 0; }

// Restores the global colour theme a test changed.
struct ColourThemeScope {
    // Running in the destructor restores the theme even when an ASSERT leaves the test early. The
    // empty name means no theme, the state the other tests expect.
    ~ColourThemeScope() { SetGlobalSkinColourTheme(L""); }
};

}  // namespace

// ---- The builder ------------------------------------------------------------------

TEST(DefaultSkinBuilderTest, BuildsOnceByLookupNameInAnyCase)
{
    const int skin = buildDefaultSkin(L"sysRadioButtonSkin");
    ASSERT_NE(skin, 0);
    EXPECT_EQ(slotOf(DefaultSkin::SysRadioButton), skin);
    EXPECT_STREQ(GetSkinName(skin), L"sysRadioButtonSkin");
    EXPECT_EQ(GetSkinHandle(L"SYSRADIOBUTTONSKIN"), skin);
    const HBITMAP image = dataOf(skin, L"radiobuttonex", L"selected", L"image");
    ASSERT_NE(image, nullptr);
    // Both counts are taken after the first build, so an increase after the second call means that
    // a skin or an image was made again.
    const size_t skins = skinList.size(), images = renderedDefaultSkinImages.size();

    EXPECT_EQ(buildDefaultSkin(L"SYSRADIOBUTTONSKIN"), skin);
    EXPECT_EQ(skinList.size(), skins);
    EXPECT_EQ(renderedDefaultSkinImages.size(), images) << "a second call renders nothing";
    EXPECT_EQ(dataOf(skin, L"radiobuttonex", L"selected", L"image"), image);
}

TEST(DefaultSkinBuilderTest, BuildingTheExplorerBarSkinLeavesTheResultTextAlone)
{
    const int named = CreateSkin(L"held by the program");
    // The pointer is kept and not copied. If the build reused the text behind it for a result of
    // its own, the comparison after the build would see different text.
    const wchar_t* held = GetSkinName(named);
    ASSERT_GT(buildDefaultSkin(L"sysxbarskin"), 0);
    EXPECT_STREQ(held, L"held by the program");
    FreeSkin(named);
}

// The name has to match as a whole: padding, a suffix, a component name and the empty string are
// all refused, and a refused call leaves neither a skin nor a filled slot behind.
TEST(DefaultSkinBuilderTest, NamesThatBuildNothing)
{
    const std::wstring cases[] = {L" sysbuttonskin ", L"sysbuttonskin2", L"buttonex", L""};
    for (const std::wstring& name : cases) {
        EXPECT_EQ(buildDefaultSkin(name), 0) << name.c_str();
        EXPECT_TRUE(skinList.empty()) << name.c_str();
    }
    for (int slot : defaultSkinSlots)
        EXPECT_EQ(slot, 0);
    // The embedded images are decoded on the first call, whatever the name.
    EXPECT_TRUE(defaultSkinImagesDecoded);
    EXPECT_NE(defaultSkinImages[1], nullptr);

    // A padded name finds the built skin (GetSkinHandle trims) but matches no slot.
    const int skin = buildDefaultSkin(L"sysbuttonskin");
    // Here the padded call returns 0 although the skin exists, so this 0 does not mean that the
    // skin is missing. The list size confirms that no second skin was made.
    ASSERT_NE(skin, 0);
    EXPECT_EQ(buildDefaultSkin(L" sysbuttonskin "), 0);
    EXPECT_EQ(skinList.size(), 1u);
}

// A skin that already bears the name, however it came to be, blocks the build. The builder neither
// replaces it, nor adds to it, nor takes it into the slot.
TEST(DefaultSkinBuilderTest, ASkinOfTheNameStopsTheBuild)
{
    test::ScratchFolder folder;
    const int saved = CreateSkin(L"sysbuttonskin");
    // Gives the saved file some content for the second case to load.
    SetSkinProperty(saved, L"buttonex", L"normal", L"background", L"1;");
    ASSERT_EQ(SaveSkin(saved, (folder / L"sysbuttonskin").c_str(), 0), 1);
    // Freed so that the name is available again; otherwise this skin would still be in the list
    // when the first case counts skins.
    FreeSkin(saved);
    struct Case {
        const char* how;
        std::function<int()> make;
    };
    const Case cases[] = {
        {"made by the program, in another case and padded", [] { return CreateSkin(L"SysButtonSkin "); }},
        {"loaded from a skin file", [&] { return LoadSkin((folder / L"sysbuttonskin").c_str()); }},
    };
    for (const Case& c : cases) {
        const int own = c.make();
        ASSERT_GT(own, 0) << c.how;
        // The count is taken before the builder runs, so that properties added under a new
        // component would show as a difference.
        const size_t components = findSkin(own)->components.size();
        EXPECT_EQ(buildDefaultSkin(L"sysbuttonskin"), 0) << c.how;
        EXPECT_EQ(slotOf(DefaultSkin::SysButton), 0) << c.how;
        EXPECT_EQ(skinList.size(), 1u) << c.how;
        EXPECT_EQ(findSkin(own)->components.size(), components) << c.how << ": the skin is left alone";
        // Each case has to start from an empty list, because the count of one skin above refers to
        // the case's own skin alone.
        FreeSkin(own);
    }

    // A skin renamed to a default name: the slot keeps the handle it had.
    const int built = buildDefaultSkin(L"syssplitterskin");
    // While a skin of the name exists nothing is built and the call gives the slot's value. That
    // was 0 in the cases above; here it is the handle of the skin now called "gone", although
    // another skin bears the name.
    ASSERT_NE(built, 0);
    SetSkinName(built, L"gone");
    const int renamed = CreateSkin(L"other");
    SetSkinName(renamed, L"sysSplitterSkin");
    EXPECT_EQ(buildDefaultSkin(L"syssplitterskin"), built);
    EXPECT_EQ(slotOf(DefaultSkin::SysSplitter), built);
    EXPECT_TRUE(findSkin(renamed)->components.empty());
}

// Building again makes new rendered images but refers to the same embedded ones, which are decoded
// once. The cases remove the name both ways, by freeing the skin and by renaming it.
TEST(DefaultSkinBuilderTest, ARemovedSkinIsBuiltAgainWithNewRenderedImagesOnly)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* component;
        const wchar_t* state;
        const wchar_t* property;
        bool rendered;  // else embedded
        bool freeIt;    // else renamed away
    };
    const Case cases[] = {
        {L"syscheckbuttonskin", L"checkbuttonex", L"inbetween", L"image", true, true},
        {L"syssplitter2skin", L"splitterex", L"hot", L"gripper border image", true, false},
        {L"office2007xbarskin", L"explorerbar group header:silver", L"selected", L"background image", false, true},
    };
    for (const Case& c : cases) {
        const int first = buildDefaultSkin(c.name);
        ASSERT_NE(first, 0) << c.name;
        const HBITMAP before = dataOf(first, c.component, c.state, c.property);
        ASSERT_NE(before, nullptr) << c.name;
        if (c.freeIt)
            EXPECT_EQ(FreeSkin(first), 1);
        else
            SetSkinName(first, L"renamed");
        const int second = buildDefaultSkin(c.name);
        ASSERT_NE(second, 0) << c.name;
        EXPECT_NE(second, first) << c.name;
        // A renamed skin lives on under its new name; a freed one is no longer a skin.
        EXPECT_EQ(IsSkin(first), c.freeIt ? 0 : 1) << c.name;
        const HBITMAP after = dataOf(second, c.component, c.state, c.property);
        // Comparing handles is meaningful because the first bitmap is still alive, as the next
        // check confirms. Had it been deleted, Windows could have given its handle value to the
        // new image.
        EXPECT_EQ(after != before, c.rendered) << c.name;
        // Skins only refer to the builder's images: the old one is still alive.
        EXPECT_EQ(GetObjectType(before), static_cast<DWORD>(OBJ_BITMAP)) << c.name;
    }
}

TEST(DefaultSkinBuilderTest, BuildsAllElevenWithoutTellingAnyWindow)
{
    test::TestWindow window;
    // A child of the test class, so that its messages are recorded.
    HWND child = CreateWindowExW(0, L"TavlinTestWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.handle(),
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // Lets the messages from creating the windows arrive before the record is cleared, so they
    // cannot mix with those of the builds.
    test::pumpMessages(50);
    // Counts in the recorded messages at the time of each call, so the same lambda serves before
    // and after the program's change.
    auto skinUpdates = [] {
        return std::count_if(test::seenMessages().begin(), test::seenMessages().end(),
                             [](const test::SeenMessage& seen) { return seen.message == WM_SKINUPDATE; });
    };
    test::seenMessages().clear();
    for (int i = 0; i < defaultSkinCount; ++i) {
        const int skin = buildDefaultSkin(lookupNames[i]);
        ASSERT_NE(skin, 0) << lookupNames[i];
        EXPECT_EQ(defaultSkinSlots[i], skin);
        EXPECT_STREQ(GetSkinName(skin), createdNames[i]);
        EXPECT_EQ(GetSkinAutoUpdate(skin), 1);
        EXPECT_FALSE(findSkin(skin)->components.empty()) << lookupNames[i];
    }
    // Updates that were posted and not sent would arrive here, so the count of 0 covers both
    // kinds.
    test::pumpMessages(50);
    EXPECT_EQ(skinUpdates(), 0);
    // The flag has to be off again after the last build, or later changes by a program would reach
    // no window.
    EXPECT_FALSE(suppressSkinUpdates);
    // Afterwards a program's change to a default skin updates the windows.
    SetSkinProperty(defaultSkinSlots[0], L"imagebuttonex", L"normal", L"background", L"8;");
    // Counted without pumping, so the update has to arrive during the call itself. It also shows
    // that the recorder works, which gives the earlier count of 0 its meaning.
    EXPECT_GT(skinUpdates(), 0);
    DestroyWindow(child);
}

// ---- Content through the readers ----------------------------------------------------

TEST(DefaultSkinContentTest, TextValuesSpotChecks)
{
    // One expected text per row. Several rows name the same skin; the first of them builds it and
    // the later ones get the same handle back.
    struct Case {
        const wchar_t* name;
        const wchar_t* component;
        const wchar_t* state;
        const wchar_t* property;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"sysstickybuttonskin", L"togglebuttonex", L"selected hot", L"background", L"10;"},
        {L"systogglebuttonskin", L"togglebuttonex", L"selected hot", L"background", L"9;"},
        {L"sysbuttonskin", L"buttonex", L"disabled", L"image padding", L"top: 2; left: 6; bottom: 2; right: 4;"},
        {L"imagebuttonskin", L"imagebuttonex", L"pressed", L"image position", L"x: 50%; y: 50%;"},
        {L"sysradiobuttonskin", L"radiobuttonex", L"selected pressed", L"image position", L"x: 0; y: centre;"},
        {L"syscheckbuttonskin", L"checkbuttonex", L"inbetween hot", L"text padding",
         L"top: 2; left: 2; bottom: 2; right: 6;"},
        {L"syssplitterskin", L"splitterex", L"normal vertical", L"gripper size", L"height: 5;"},
        {L"syssplitter2skin", L"splitterex", L"normal", L"first padding", L"right: 1;"},
        {L"sysxbarskin", L"explorerbar", L"normal", L"header height", L"25;"},
        {L"sysxbarskin", L"explorerbar group header", L"normal", L"text position", L"x: 12; y: centre;"},
        {L"sysxbarskin", L"explorerbar group header", L"hot", L"cursor", L"hand;"},
        {L"office2007xbarskin", L"explorerbar group item", L"hot", L"text",
         L"font: segoe ui, 8, underline; colour: #003db2;"},
    };
    for (const Case& c : cases) {
        const int skin = buildDefaultSkin(c.name);
        EXPECT_STREQ(GetSkinProperty(skin, c.component, c.state, c.property), c.expected) << c.name << " " << c.state;
    }
    // States that do not carry a property.
    const int xbar = buildDefaultSkin(L"sysxbarskin");
    // A property that a state lacks reads as an empty string. The hot state of the same component
    // does have a cursor, so the value is not borrowed from there.
    EXPECT_STREQ(GetSkinProperty(xbar, L"explorerbar group header", L"normal", L"cursor"), L"");
    EXPECT_STREQ(GetSkinProperty(xbar, L"explorerbar group header", L"disabled", L"text"), L"");
    const int splitter = buildDefaultSkin(L"syssplitter2skin");
    EXPECT_STREQ(GetSkinProperty(splitter, L"splitterex", L"hot", L"gripper size"), L"");
}

TEST(DefaultSkinContentTest, SplitterColoursAndThemeVariants)
{
    ColourThemeScope restore;
    const int classic = buildDefaultSkin(L"syssplitter2skin");
    // The colour reader resolves the system colour name to its current value, while the next check
    // looks at the stored text, which must still be the name. A stored number would not follow a
    // change of system colours.
    EXPECT_EQ(GetSkinPropertyColour(classic, L"splitterex", L"pressed vertical", L"gripper background"),
              static_cast<int>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_STREQ(findSkinProperty(*findSkin(classic), L"splitterex", L"normal", L"gripper background")->value.c_str(),
                 L"color_btnface;") << "stored in lower case";

    const int office = buildDefaultSkin(L"office2007splitterskin");
    // With a theme set, a lookup of the plain component is answered from its themed variant. The
    // calls below therefore name splitterex and still get the silver values.
    SetGlobalSkinColourTheme(L"silver");
    // Sub-parameters 2 and 3 are the two end colours: the same pair comes back from the gradient
    // object of the vertical state at positions 0 and 1.
    EXPECT_EQ(getSkinPropertySubParamColour(office, L"splitterex", L"normal", L"background", L"gradient", 2),
              static_cast<int>(RGB(208, 212, 221)));
    EXPECT_EQ(getSkinPropertySubParamColour(office, L"splitterex", L"normal", L"background", L"gradient", 3),
              static_cast<int>(RGB(155, 159, 166)));
    EXPECT_STREQ(GetSkinProperty(office, L"splitterex", L"normal", L"gripper size"), L"width: 9; height: 100;");
    // The double space belongs to the expected text. It stands where the vertical state has its
    // type word.
    EXPECT_STREQ(GetSkinProperty(office, L"splitterex", L"hot", L"gripper background"),
                 L"gradient:  rgb(168,167,191), rgb(119,118,151), 0.25, rgb(168,167,191), 0.75, rgb(119,118,151);");
    EXPECT_STREQ(GetSkinProperty(office, L"splitterex", L"hot vertical", L"gripper background"),
                 L"gradient: vertical, rgb(168,167,191), rgb(119,118,151), 0.25, rgb(168,167,191), 0.75, "
                 L"rgb(119,118,151);");
    // One frame handle is kept per theme and compared at the end, when the theme itself has moved
    // on.
    const HBITMAP silverFrame = dataOf(office, L"splitterex", L"pressed", L"gripper border image");
    // The values' gradients: stops, and the type (none written: horizontal).
    const INT_PTR background = GetSkinPropertyData(office, L"splitterex", L"normal vertical", L"background");
    // The gradient gives 0xAARRGGBB, unlike the COLORREF values above, so the same colour is
    // written with argb here.
    EXPECT_EQ(static_cast<uint32_t>(GetGradientColour(background, 0.0f)), argb(255, 208, 212, 221));
    EXPECT_EQ(static_cast<uint32_t>(GetGradientColour(background, 1.0f)), argb(255, 155, 159, 166));
    EXPECT_EQ(GetSkinPropertyDataSize(office, L"splitterex", L"normal vertical", L"background"), 4);
    for (const auto& [state, type] : {std::pair{L"hot vertical", GRADIENT_VERTICAL}, std::pair{L"hot", GRADIENT_HORIZONTAL}}) {
        Gradient gradient;
        // Copies the gradient behind the handle so that its type and colours can be read. The hot
        // text names no type, and its four written colours have to arrive as four entries.
        ASSERT_TRUE(copyLiveGradient(GetSkinPropertyData(office, L"splitterex", state, L"gripper background"), &gradient));
        EXPECT_EQ(gradient.type, type) << state;
        EXPECT_EQ(gradient.colours.size(), 4u) << state;
    }

    SetGlobalSkinColourTheme(L"black");
    const HBITMAP blackFrame = dataOf(office, L"splitterex", L"pressed", L"gripper border image");
    const HBITMAP blackDots = dataOf(office, L"splitterex", L"normal", L"gripper background image");
    // Grey and black must give the same handles, not just equal pixels: both names refer to one
    // set of images.
    SetGlobalSkinColourTheme(L"grey");
    EXPECT_EQ(dataOf(office, L"splitterex", L"pressed", L"gripper border image"), blackFrame);
    EXPECT_EQ(dataOf(office, L"splitterex", L"normal", L"gripper background image"), blackDots);
    SetGlobalSkinColourTheme(L"blue");
    const HBITMAP blueFrame = dataOf(office, L"splitterex", L"pressed", L"gripper border image");
    SetGlobalSkinColourTheme(L"");
    // Without a theme the plain component answers, and its frame is the very image that the blue
    // theme gives.
    EXPECT_EQ(dataOf(office, L"splitterex", L"pressed", L"gripper border image"), blueFrame);
    EXPECT_NE(blueFrame, blackFrame);
    EXPECT_NE(blueFrame, silverFrame);
    EXPECT_NE(silverFrame, blackFrame);
    // Silver's dots look like grey's but are images of their own.
    EXPECT_NE(dataOf(office, L"splitterex:silver", L"normal", L"gripper background image"), blackDots);
}

TEST(DefaultSkinContentTest, ExplorerBarTextsAndThemeVariants)
{
    ColourThemeScope restore;
    const int office = buildDefaultSkin(L"office2007xbarskin");
    const wchar_t* header = L"explorerbar group header";
    // The two numbers index defaultSkinImages. Each theme has its header frame at 2, 6 or 10 and
    // its up glyph two places later, at 4, 8 or 12.
    struct ThemeCase {
        const wchar_t* theme;
        COLORREF textColour;
        int frameImage, glyphImage;  // embedded images of "normal"
    };
    const ThemeCase themes[] = {
        {L"", RGB(0x15, 0x42, 0x8b), 2, 4},      {L"blue", RGB(0x15, 0x42, 0x8b), 2, 4},
        {L"silver", RGB(0x15, 0x42, 0x8b), 6, 8}, {L"black", RGB(0, 0, 0), 10, 12},
        {L"grey", RGB(0, 0, 0), 10, 12},
    };
    for (const ThemeCase& c : themes) {
        SetGlobalSkinColourTheme(c.theme);
        // The parameter comes back as the COLORREF in decimal. RGB(0x15, 0x42, 0x8b) is 0x8B4215,
        // so the expected text is "9126421".
        EXPECT_EQ(param(office, header, L"normal", L"text", L"colour"), std::to_wstring(c.textColour)) << c.theme;
        EXPECT_EQ(dataOf(office, header, L"normal", L"border image"), defaultSkinImages[c.frameImage]) << c.theme;
        EXPECT_EQ(dataOf(office, header, L"hot", L"background image"), defaultSkinImages[c.glyphImage]) << c.theme;
        // The selected states use the down glyph, which is stored just before the up glyph: for
        // silver that is image 7 before image 8.
        EXPECT_EQ(dataOf(office, header, L"selected hot", L"background image"),
                  defaultSkinImages[c.glyphImage - 1]) << c.theme;
        // Positions come from the plain component under every theme.
        EXPECT_STREQ(GetSkinProperty(office, header, L"hot", L"text padding"), L"top: 2; left: 9; bottom: 2; right: 20;");
        // The disabled header looks the same under every theme.
        EXPECT_STREQ(GetSkinProperty(office, header, L"disabled", L"background"),
                     L"gradient: #d6e8ff, #d6e8ff, 0.5, #e2eeff;") << c.theme;
        // Images 2 and 4 are those of the plain component, so a disabled header keeps them even
        // under silver, where the normal header has 6 and 8.
        EXPECT_EQ(dataOf(office, header, L"disabled", L"border image"), defaultSkinImages[2]) << c.theme;
        EXPECT_EQ(dataOf(office, header, L"disabled", L"background image"), defaultSkinImages[4]) << c.theme;
    }
    SetGlobalSkinColourTheme(L"");
    // With the theme cleared, the variants are asked for by their full names. The bar frame also
    // shares one image between black and grey, while silver has image 5.
    EXPECT_EQ(dataOf(office, L"explorerbar:black", L"normal", L"border image"),
              dataOf(office, L"explorerbar:grey", L"normal", L"border image"));
    EXPECT_EQ(dataOf(office, L"explorerbar:silver", L"normal", L"border image"), defaultSkinImages[5]);

    // The system skin's texts: the menu font (no explorer-bar theme data in
    // either prefix), black, with the light and dark colours derived from it.
    ASSERT_EQ(explorerBarTheme, nullptr) << "these expectations are for a style without explorer-bar data";
    const int xbar = buildDefaultSkin(L"sysxbarskin");
    // The builder stores texts in lower case, so the face name has to be lowered before it is
    // compared.
    const std::wstring face = lowerCase(getFontFaceName(menuFont));
    // Built from the current menu font, so the expectations hold whatever face and size the system
    // uses.
    const std::wstring font = L"font: " + face + L", " + std::to_wstring(GetFontSize(menuFont));
    struct TextCase {
        const wchar_t* component;
        const wchar_t* state;
        std::wstring text;
    };
    // All colours start from black. The light one is (50 * 255 + 206 * 0) / 256 = 49 in each
    // channel, and the dark one stays 0. The disabled item has a font but no colour, and the
    // disabled header has no text value at all.
    const TextCase texts[] = {
        {header, L"normal", font + L", bold; colour: rgb(0,0,0)"},
        {header, L"hot", font + L", bold; colour: rgb(49,49,49)"},
        {header, L"selected pressed", font + L", bold; colour: rgb(49,49,49)"},
        {header, L"selected", font + L", bold; colour: rgb(0,0,0)"},
        {header, L"disabled", L""},
        {L"explorerbar group item", L"normal", font + L"; colour: rgb(0,0,0)"},
        {L"explorerbar group item", L"hot", font + L", underline; colour: rgb(49,49,49)"},
        {L"explorerbar group item", L"pressed", font + L", underline; colour: rgb(0,0,0)"},
        {L"explorerbar group item", L"disabled", font},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(std::wstring(GetSkinProperty(xbar, c.component, c.state, L"text")), c.text) << c.state;

    // The texts carry their fonts.
    struct FontCase {
        int skin;
        const wchar_t* component;
        const wchar_t* state;
        std::wstring face;
        LONG weight;
        BYTE underline;
    };
    const FontCase fonts[] = {
        {xbar, header, L"normal", face, FW_BOLD, FALSE},
        {xbar, L"explorerbar group item", L"hot", face, FW_NORMAL, TRUE},
        {office, header, L"selected", L"segoe ui", FW_BOLD, FALSE},
    };
    for (const FontCase& c : fonts) {
        LOGFONTW logFont{};
        // For a text property the data is a font handle. GetObjectW returns the number of bytes it
        // filled in, so any other kind of object fails here.
        ASSERT_EQ(GetObjectW(reinterpret_cast<HFONT>(GetSkinPropertyData(c.skin, c.component, c.state, L"text")),
                             sizeof logFont, &logFont),
                  static_cast<int>(sizeof logFont)) << c.state;
        EXPECT_EQ(std::wstring(logFont.lfFaceName), c.face) << c.state;
        // Compares bold against not bold, since a menu font that is not bold need not have exactly
        // the weight FW_NORMAL.
        EXPECT_EQ(logFont.lfWeight == FW_BOLD, c.weight == FW_BOLD) << c.state;
        EXPECT_EQ(logFont.lfUnderline, c.underline) << c.state;
    }
}

TEST(DefaultSkinContentTest, ExplorerBarTextColours)
{
    // A channel of 200 is 255 after the 1.3 and stays 255 mixed with white.
    EXPECT_EQ(lightTextColour(RGB(200, 0, 100)), RGB(255, 49, (50 * 255 + 206 * 130) / 256));
    // The dark colour takes nine tenths of a channel: 200 gives 180 and 15 gives 13.5.
    EXPECT_EQ(darkTextColour(RGB(200, 0, 15)), RGB(180, 0, 14));  // 13.5 rounds up
}

// ---- Rendered images --------------------------------------------------------------

TEST(DefaultSkinImageTest, RadioAndCheckImagesFollowTheVisualStyle)
{
    const int radio = buildDefaultSkin(L"sysradiobuttonskin");
    const int check = buildDefaultSkin(L"syscheckbuttonskin");
    // Both conditions are needed: themes have to be active and the button theme has to be open, or
    // the images are classic frame controls.
    const bool themed = themesActive == 1 && buttonTheme != nullptr;
    // Ties the branch taken below to the environment. Without this check, a themed run that fell
    // back to classic drawing would pass by testing the classic look.
    EXPECT_EQ(themed, test::visualStylesExpected());
    for (const test::RenderedImage& entry : test::renderedImages()) {
        if (std::wstring(entry.label) != L"radio" && std::wstring(entry.label) != L"check")
            continue;
        const bool isRadio = std::wstring(entry.label) == L"radio";
        const BitmapPixels image = test::readSkinImage(isRadio ? radio : check, entry.component, entry.state, entry.property);
        // at() does no range check, so a wrong size has to stop the test here. An image that could
        // not be read has width 0 and stops as well.
        ASSERT_EQ(image.width, 16) << entry.state;
        ASSERT_EQ(image.height, 16);
        EXPECT_TRUE(transparent(image.at(0, 0))) << entry.state;
        EXPECT_TRUE(transparent(image.at(15, 15))) << entry.state;
        if (!themed) {
            // Opaque frame controls on a transparent surround.
            EXPECT_EQ(image.at(8, 8) >> 24, 255u) << entry.state;
            for (uint32_t pixel : image.pixels)
                EXPECT_TRUE((pixel >> 24) == 0 || (pixel >> 24) == 255);
            continue;
        }
        // What the visual style draws on the transparent ground, and on black.
        const int part = isRadio ? BP_RADIOBUTTON : BP_CHECKBOX;
        // Every radio and check state in renderedImages needs a row here, because the search below
        // uses its result directly. The numbers are handed to the theme as they are and must match
        // those used for the skin's image.
        static const std::pair<const wchar_t*, int> themeStates[] = {
            {L"normal", 0}, {L"hot", 2}, {L"pressed", 3}, {L"disabled", 4}, {L"selected", 5},
            {L"selected hot", 6}, {L"selected pressed", 7}, {L"inbetween", 9}, {L"inbetween hot", 10},
            {L"inbetween pressed", 11}};
        const int state = std::find_if(std::begin(themeStates), std::end(themeStates),
                                       [&](const auto& s) { return std::wstring(s.first) == entry.state; })->second;
        // This has to be the ground colour the builder draws on, because untouched pixels keep it
        // under zero alpha. Radios use a mid grey and checks use white.
        const uint32_t ground = isRadio ? 0x007D7D7Du : 0x00FFFFFFu;
        // Draws the part on a ground whose alpha is zero everywhere. Any alpha found afterwards
        // must therefore come from the theme.
        auto drawOn = [&](uint32_t colour) {
            Image32 drawn(16, 16);
            drawn.fill(colour, DrawMode::WriteAll);
            RECT box{0, 0, 16, 16};
            HDC dc = drawn.beginDrawing();
            uxTheme.DrawThemeBackground(buttonTheme, dc, part, state, &box, nullptr);
            drawn.endDrawing();
            return drawn;
        };
        const Image32 onGround = drawOn(ground), onBlack = drawOn(0);
        // One pixel with alpha is enough to show that the theme writes alpha itself. Then the
        // image must equal the drawing as it stands, and nothing has to be worked out from two
        // grounds.
        bool themeWroteAlpha = false;
        for (int i = 0; i < 256; ++i)
            themeWroteAlpha = themeWroteAlpha || (onGround.pixels()[i] >> 24) != 0;
        int visiblePixels = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t drawn = onGround.at(x, y), black = onBlack.at(x, y), got = image.at(x, y);
                visiblePixels += (got >> 24) != 0;
                // Without alpha from the theme, the two drawings tell coverage. The same colour on
                // both grounds means fully covered; the ground on one and black on the other means
                // untouched; anything else is an edge pixel, whose alpha must lie strictly between
                // 0 and 255.
                if (themeWroteAlpha)
                    EXPECT_EQ(got, drawn) << entry.state << " at " << x << "," << y;
                else if ((drawn & 0xFFFFFF) == (black & 0xFFFFFF))  // where the theme drew
                    EXPECT_EQ(got, drawn | 0xFF000000u) << entry.state << " at " << x << "," << y;
                else if ((drawn & 0xFFFFFF) == (ground & 0xFFFFFF) && (black & 0xFFFFFF) == 0)
                    EXPECT_EQ(got, ground) << entry.state << " at " << x << "," << y;
                else
                    EXPECT_TRUE((got >> 24) > 0 && (got >> 24) < 255) << entry.state << " at " << x << "," << y;
            }
        // The comparisons above would also accept an image on which the theme drew nothing, so a
        // minimum of visible pixels is asked for.
        EXPECT_GT(visiblePixels, 20) << entry.state << ": never a blank image";
    }
    // In the classic look the hot state repeats the picture of the state beneath it. The last
    // comparison guards against all check images being the same.
    if (!themed) {
        EXPECT_EQ(test::readSkinImage(radio, L"radiobuttonex", L"hot", L"image").pixels,
                  test::readSkinImage(radio, L"radiobuttonex", L"normal", L"image").pixels);
        EXPECT_EQ(test::readSkinImage(check, L"checkbuttonex", L"selected hot", L"image").pixels,
                  test::readSkinImage(check, L"checkbuttonex", L"selected", L"image").pixels);
        EXPECT_NE(test::readSkinImage(check, L"checkbuttonex", L"selected", L"image").pixels,
                  test::readSkinImage(check, L"checkbuttonex", L"normal", L"image").pixels);
    }
}

TEST(DefaultSkinImageTest, ExplorerBarGlyphsInTheClassicLook)
{
    ASSERT_EQ(explorerBarTheme, nullptr) << "these expectations are for a style without explorer-bar data";
    const int xbar = buildDefaultSkin(L"sysxbarskin");
    // The system skin borrows glyphs 12 and 11, the pair that the office skin uses for black and
    // grey. Unselected states show the up glyph and selected ones the down glyph.
    const BitmapPixels up = test::readBitmap(defaultSkinImages[12]);
    const BitmapPixels down = test::readBitmap(defaultSkinImages[11]);
    ASSERT_EQ(up.width, 9);
    ASSERT_EQ(up.height, 11);
    // Plain shows the glyph alone, Edged puts it on a button face with an edge, and Empty is a
    // fully transparent image.
    enum class Look { Plain, Edged, Empty };
    struct Case {
        const wchar_t* state;
        Look look;
        const BitmapPixels* glyph;
    };
    const Case cases[] = {
        {L"normal", Look::Plain, &up},     {L"hot", Look::Edged, &up},          {L"pressed", Look::Edged, &up},
        {L"disabled", Look::Empty, nullptr}, {L"selected", Look::Plain, &down}, {L"selected hot", Look::Edged, &down},
        {L"selected pressed", Look::Edged, &down},
    };
    // The face colour follows the system settings, so it is read at run time.
    const uint32_t face = test::opaqueSystemColour(COLOR_BTNFACE);
    for (const Case& c : cases) {
        const BitmapPixels image = test::readSkinImage(xbar, L"explorerbar group header", c.state, L"background image");
        ASSERT_EQ(image.width, 19) << c.state;
        ASSERT_EQ(image.height, 19);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x) {
                const uint32_t pixel = image.at(x, y);
                // The 9 x 11 glyph is centred in 19 x 19: (19 - 9) / 2 = 5 gives columns 5 to 13,
                // and (19 - 11) / 2 = 4 gives rows 4 to 14.
                const bool inGlyph = x >= 5 && x < 14 && y >= 4 && y < 15;
                // The outermost ring stays transparent in every look. The edge is the next ring,
                // at 1 and 17, and the face fills what lies within it outside the glyph.
                const bool margin = x == 0 || y == 0 || x == 18 || y == 18;
                const bool edge = !margin && (x == 1 || y == 1 || x == 17 || y == 17);
                // This test has to come first: it takes all pixels of the Empty look, whose glyph
                // pointer is null, before the next branch reads through that pointer.
                if (c.look == Look::Empty || (c.look == Look::Plain && !inGlyph) || margin)
                    EXPECT_TRUE(transparent(pixel)) << c.state << " at " << x << "," << y;
                else if (inGlyph)  // the glyph replaces what is beneath, its transparent pixels included
                    EXPECT_EQ(pixel, c.glyph->at(x - 5, y - 4)) << c.state << " at " << x << "," << y;
                else if (edge)
                    EXPECT_EQ(pixel >> 24, 255u) << c.state << " at " << x << "," << y;
                else
                    EXPECT_EQ(pixel, face) << c.state << " at " << x << "," << y;
            }
    }
    // Raised and sunken differ in their edge.
    EXPECT_NE(test::readSkinImage(xbar, L"explorerbar group header", L"hot", L"background image").at(1, 1),
              test::readSkinImage(xbar, L"explorerbar group header", L"pressed", L"background image").at(1, 1));
}

TEST(DefaultSkinImageTest, SplitterFramesAndDots)
{
    // The classic frame is an outer transparent ring with a light line inside the top and left and
    // a dark line inside the bottom and right, in the current system colours.
    const int classic = buildDefaultSkin(L"syssplitter2skin");
    const BitmapPixels frame = test::readSkinImage(classic, L"splitterex", L"normal", L"gripper border image");
    ASSERT_EQ(frame.width, 100);
    ASSERT_EQ(frame.height, 100);
    const uint32_t light = test::opaqueSystemColour(COLOR_BTNHIGHLIGHT);
    const uint32_t dark = test::opaqueSystemColour(COLOR_3DDKSHADOW);
    for (int i = 0; i < 100; ++i) {
        for (const uint32_t ring : {frame.at(i, 0), frame.at(0, i), frame.at(i, 99), frame.at(99, i)})
            EXPECT_TRUE(transparent(ring)) << i;
        // The light row stops at column 97 because the dark column owns (98, 1). In the same way
        // the dark row owns (1, 98), so dark wins at both corners where the lines meet.
        if (i >= 1 && i <= 97) {
            EXPECT_EQ(frame.at(i, 1), light) << i;
            EXPECT_EQ(frame.at(98, i), dark) << i;
        }
        // Starts at 2 because (1, 1) has already been checked as part of the light row.
        if (i >= 2 && i <= 97) {
            EXPECT_EQ(frame.at(1, i), light) << i;
        }
        if (i >= 1 && i <= 98) {
            EXPECT_EQ(frame.at(i, 98), dark) << i;
        }
    }
    EXPECT_TRUE(transparent(frame.at(50, 50)));

    const int office = buildDefaultSkin(L"office2007splitterskin");
    struct Palette {
        const wchar_t* component;
        uint32_t line, dotDark, dotMiddle;
    };
    // Silver and grey differ in their frame line but have the same dot colours. The plain
    // component has the blue palette, whose dark dot colour equals its frame line.
    const Palette palettes[] = {
        {L"splitterex", argb(255, 101, 147, 207), argb(255, 101, 147, 207), argb(255, 173, 209, 255)},
        {L"splitterex:silver", argb(255, 111, 112, 116), argb(255, 124, 124, 124), argb(255, 204, 204, 204)},
        {L"splitterex:grey", argb(255, 76, 83, 92), argb(255, 124, 124, 124), argb(255, 204, 204, 204)},
    };
    const uint32_t dotLight = argb(255, 249, 249, 251);
    for (const Palette& p : palettes) {
        const BitmapPixels border = test::readSkinImage(office, p.component, L"hot", L"gripper border image");
        ASSERT_EQ(border.width, 100) << p.component;
        EXPECT_EQ(border.at(0, 0), p.line) << p.component;
        EXPECT_EQ(border.at(99, 99), p.line) << p.component;
        // A white line runs inside the top edge as far as column 98. At the opposite inner corner,
        // (98, 98), the transparent middle already begins.
        EXPECT_EQ(border.at(1, 1), 0xFFFFFFFFu) << p.component;
        EXPECT_EQ(border.at(98, 1), 0xFFFFFFFFu) << p.component;
        EXPECT_EQ(border.at(99, 1), p.line) << p.component;
        EXPECT_TRUE(transparent(border.at(50, 50))) << p.component;
        EXPECT_TRUE(transparent(border.at(98, 98))) << p.component;

        // The vertical states carry the dots side by side as 19 x 3, the others stack them as 3 x
        // 19, so each check below has a twin with x and y exchanged.
        const BitmapPixels row = test::readSkinImage(office, p.component, L"pressed vertical", L"gripper background image");
        const BitmapPixels column = test::readSkinImage(office, p.component, L"pressed", L"gripper background image");
        ASSERT_EQ(row.width, 19) << p.component;
        ASSERT_EQ(row.height, 3);
        ASSERT_EQ(column.width, 3);
        ASSERT_EQ(column.height, 19);
        // Five dots start at 0, 4, 8, 12 and 16. Each is three pixels long, so the last ends at 18
        // and the strip measures 4 * 4 + 3 = 19. Within a dot the colours run dark, middle, light
        // along the diagonal.
        for (int along = 0; along <= 16; along += 4) {
            EXPECT_EQ(row.at(along, 0), p.dotDark) << p.component << along;
            EXPECT_EQ(row.at(along + 1, 1), p.dotMiddle) << p.component << along;
            EXPECT_EQ(row.at(along + 2, 2), dotLight) << p.component << along;
            EXPECT_EQ(column.at(0, along), p.dotDark) << p.component << along;
            EXPECT_EQ(column.at(1, along + 1), p.dotMiddle) << p.component << along;
            EXPECT_EQ(column.at(2, along + 2), dotLight) << p.component << along;
            // The gap after a dot is at along + 3. After the last dot that would be 19, beyond the
            // image.
            if (along < 16) {
                EXPECT_TRUE(transparent(row.at(along + 3, 0)));
                EXPECT_TRUE(transparent(column.at(0, along + 3)));
            }
        }
    }
}

// ---- Embedded images --------------------------------------------------------------

TEST(DefaultSkinImageTest, EmbeddedImages)
{
    // An unknown name builds no skin, but the call still decodes the embedded images that this
    // test reads.
    buildDefaultSkin(L"unknown");
    // Serves both kinds of frame: line is the colour of the side columns, while top and bottom are
    // the rows between the corners.
    struct Frame {
        int index;
        uint32_t line, top, bottom;  // top: between the corners
    };
    const uint32_t white = 0xFFFFFFFFu;
    // Bar frames (100 x 100): the bottom row between the corners is white.
    for (const Frame& f : {Frame{1, argb(255, 101, 147, 207), argb(255, 101, 147, 207), white},
                           Frame{5, argb(255, 111, 112, 116), argb(255, 111, 112, 116), white},
                           Frame{9, argb(255, 76, 83, 92), argb(255, 76, 83, 92), white}}) {
        const BitmapPixels image = test::readBitmap(defaultSkinImages[f.index]);
        ASSERT_EQ(image.width, 100) << f.index;
        ASSERT_EQ(image.height, 100) << f.index;
        // Runs from 1 to 98 because the corners differ from the bottom row: they belong to the
        // side lines and are checked separately.
        for (int i = 1; i < 99; ++i) {
            EXPECT_EQ(image.at(i, 0), f.top) << f.index << " top " << i;
            EXPECT_EQ(image.at(0, i), f.line) << f.index << " left " << i;
            EXPECT_EQ(image.at(99, i), f.line) << f.index << " right " << i;
            EXPECT_EQ(image.at(i, 99), f.bottom) << f.index << " bottom " << i;
        }
        EXPECT_EQ(image.at(0, 99), f.line);
        EXPECT_EQ(image.at(99, 99), f.line);
        // ASSERT ends the test at the first wrong pixel, so a damaged image does not report up to
        // 98 * 98 = 9604 failures.
        for (int y = 1; y < 99; ++y)
            for (int x = 1; x < 99; ++x)
                ASSERT_EQ(image.at(x, y), 0x00FFFFFFu) << f.index << " inside " << x << "," << y;
    }
    // Header frames (166 x 20): white lines inside the top and left edges.
    for (const Frame& f : {Frame{2, argb(255, 101, 147, 207), argb(255, 101, 147, 207), argb(255, 173, 209, 255)},
                           Frame{6, argb(255, 111, 112, 116), argb(255, 111, 112, 116), argb(255, 197, 199, 199)},
                           Frame{10, argb(255, 76, 83, 92), argb(255, 167, 173, 182), argb(255, 199, 203, 209)}}) {
        const BitmapPixels image = test::readBitmap(defaultSkinImages[f.index]);
        ASSERT_EQ(image.width, 166) << f.index;
        ASSERT_EQ(image.height, 20) << f.index;
        // The side columns run the full height and own the corners, which is why the row checks
        // below cover columns 1 to 164.
        for (int y = 0; y < 20; ++y) {
            EXPECT_EQ(image.at(0, y), f.line) << f.index;
            EXPECT_EQ(image.at(165, y), f.line) << f.index;
        }
        for (int x = 1; x < 165; ++x) {
            EXPECT_EQ(image.at(x, 0), f.top) << f.index << " top " << x;
            EXPECT_EQ(image.at(x, 1), white) << f.index << " row 1 " << x;
            EXPECT_EQ(image.at(x, 19), f.bottom) << f.index << " bottom " << x;
        }
        // Row 1 already covered the corner at (1, 1), and row 19 belongs to the bottom edge, so
        // rows 2 to 18 remain.
        for (int y = 2; y < 19; ++y)
            EXPECT_EQ(image.at(1, y), white) << f.index << " column 1 " << y;
        for (int y = 2; y < 19; ++y)
            for (int x = 2; x < 165; ++x)
                ASSERT_EQ(image.at(x, y), 0x00FFFFFFu) << f.index << " inside " << x << "," << y;
    }
    // Glyphs (9 x 11): opaque strokes in one colour, a white halo, the rest
    // transparent; the up glyphs mirror the down glyphs.
    struct Glyph {
        int down, up;
        uint32_t stroke;
    };
    for (const Glyph& g : {Glyph{3, 4, argb(255, 86, 125, 177)}, Glyph{7, 8, argb(255, 101, 104, 112)},
                           Glyph{11, 12, argb(255, 49, 52, 49)}}) {
        const BitmapPixels down = test::readBitmap(defaultSkinImages[g.down]);
        const BitmapPixels up = test::readBitmap(defaultSkinImages[g.up]);
        ASSERT_EQ(down.width, 9) << g.down;
        ASSERT_EQ(down.height, 11) << g.down;
        ASSERT_EQ(up.width, 9) << g.up;
        ASSERT_EQ(up.height, 11) << g.up;
        int strokes = 0, halo = 0;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint32_t pixel = down.at(x, y);
                // Row y of the down glyph is row 10 - y of the up glyph. Since the two are proved
                // to mirror each other, the remaining checks look at the down glyph alone.
                EXPECT_EQ(up.at(x, 10 - y), pixel) << g.up << " at " << x << "," << y;
                const uint32_t alpha = pixel >> 24;
                // Sorts each pixel into one of three kinds: the exact stroke colour, a white halo
                // with alpha from 66 to 120, or transparent white. Any other colour fails.
                if (pixel == g.stroke)
                    ++strokes;
                else if (alpha != 0) {
                    ++halo;
                    EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu) << g.down << " at " << x << "," << y;
                    EXPECT_TRUE(alpha >= 66 && alpha <= 120) << g.down << " alpha " << alpha;
                } else
                    EXPECT_EQ(pixel, 0x00FFFFFFu) << g.down << " at " << x << "," << y;
            }
        // Both counts guard against a glyph that passes pixel by pixel while missing its strokes
        // or its halo.
        EXPECT_GT(strokes, 20) << g.down;
        EXPECT_GT(halo, 20) << g.down;
        // Pointing down: the first stroke row is wider than the last.
        EXPECT_EQ(down.at(1, 2), g.stroke);
        EXPECT_EQ(down.at(4, 4), g.stroke);
        EXPECT_NE(down.at(4, 2), g.stroke);
        EXPECT_TRUE(transparent(down.at(4, 0)));
    }
}

// ---- Skin files --------------------------------------------------------------------

namespace {

// Copies each code unit as one byte, which is UTF-8 for characters below 128.
std::string utf8(const std::wstring& text)
{
    std::string result;
    for (wchar_t c : text)
        result += static_cast<char>(c);  // the menu font's face is ASCII
    return result;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "aa" with "a" turned into "ab" gives "abab". The searched text
    // must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Empty when the texts are equal, else the first line where they part.
std::string firstDifference(const std::string& got, const std::string& expected)
{
    if (got == expected)
        return std::string();
    size_t start = 0, line = 1;
    while (start < got.size() && start < expected.size()) {
        const size_t gotEnd = got.find('\n', start), expectedEnd = expected.find('\n', start);
        // On a last line without a line break the end is npos, and substr then takes the rest of
        // the text.
        const std::string gotLine = got.substr(start, gotEnd - start);
        const std::string expectedLine = expected.substr(start, expectedEnd - start);
        // Equal lines are also reported when the first text has no further line break: the texts
        // differ as a whole, so the difference lies at or after this point.
        if (gotLine != expectedLine || gotEnd == std::string::npos)
            return "line " + std::to_string(line) + ": got [" + gotLine + "], expected [" + expectedLine + "]";
        // One offset serves both texts, because all lines so far were equal and so equally long.
        start = gotEnd + 1;
        ++line;
    }
    return "line " + std::to_string(line) + ": one text ends early";
}

}  // namespace

// Each default skin saved in the folder form is the reviewed golden file; a
// golden file loaded and saved again comes back byte for byte. Image data
// carries no text, so its properties are written empty.
TEST(DefaultSkinFileTest, SavedSkinsMatchTheGoldenFilesAndLoadBackTheSame)
{
    // One folder takes the skins as built, one the golden texts with their placeholders filled in,
    // and one the skins loaded from those texts and saved again.
    test::ScratchFolder saved, golden, resaved;
    for (int i = 0; i < defaultSkinCount; ++i) {
        const std::wstring name = createdNames[i];
        std::string expected = test::readFile(std::wstring(TAVLIN_DEFAULT_SKIN_GOLDEN_DIR) + name + L".skn");
        ASSERT_FALSE(expected.empty()) << "golden file of " << utf8(name);
        // The explorer bar's texts name the menu font.
        expected = replaced(expected, "@FACE@", utf8(lowerCase(getFontFaceName(menuFont))));
        expected = replaced(expected, "@SIZE@", std::to_string(GetFontSize(menuFont)));

        const int skin = buildDefaultSkin(lookupNames[i]);
        ASSERT_EQ(SaveSkin(skin, (saved / name).c_str(), 0), 1) << utf8(name);
        // SaveSkin puts the file into a folder of the skin's name, so the path holds the name
        // twice. Comparing the description with an empty text makes a failure print the first
        // differing line.
        EXPECT_EQ(firstDifference(test::readFile(saved / (name + L"\\" + name + L".skn")), expected), "")
            << utf8(name);

        // The loaded file is the golden text and not the one just saved, so the round trip does
        // not depend on the builder's output. It is laid out in the folder form that SaveSkin
        // writes.
        ASSERT_TRUE(test::writeFile(golden / (name + L"\\" + name + L".skn"), expected));
        const int loaded = LoadSkin((golden / name).c_str());
        ASSERT_GT(loaded, 0) << utf8(name);
        ASSERT_EQ(SaveSkin(loaded, (resaved / name).c_str(), 0), 1) << utf8(name);
        EXPECT_EQ(firstDifference(test::readFile(resaved / (name + L"\\" + name + L".skn")), expected), "")
            << utf8(name) << " round trip";
        FreeSkin(loaded);
    }
}

// ---- Drawing helpers ----------------------------------------------------------------

TEST(DefaultSkinDrawingTest, WhiteToTransparentFilter)
{
    // The third pixel misses white by a single step in red, which shows that the filter compares
    // exactly and that the alpha of 0x10 plays no part.
    Image32 source(3, 1);
    source.at(0, 0) = 0x00FFFFFFu;  // white, any alpha: transparent
    source.at(1, 0) = 0xFFFFFFFFu;
    source.at(2, 0) = 0x10FEFFFFu;  // almost white: opaque
    Image32 target(3, 1);
    // An opaque ground reveals whether white pixels are written as transparent or merely skipped;
    // a skipped one would still read 0xFF123456.
    target.fill(0xFF123456u, DrawMode::WriteAll);
    target.drawImageFiltered(source, 0, 0, whiteToTransparentFilter);
    EXPECT_EQ(target.at(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(target.at(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(target.at(2, 0), 0xFFFEFFFFu);
    // Placed partly outside, the filter writes only what is covered.
    target.fill(0xFF123456u, DrawMode::WriteAll);
    // At offset 2 the first source pixel lands in the last target column and the other two fall
    // outside. Column 1 must keep its ground.
    target.drawImageFiltered(source, 2, 0, whiteToTransparentFilter);
    EXPECT_EQ(target.at(1, 0), 0xFF123456u);
    EXPECT_EQ(target.at(2, 0), 0x00FFFFFFu);
}

TEST(DefaultSkinDrawingTest, AlphaRecoveredFromTwoGrounds)
{
    // A part that covers some pixels fully, one by half, and leaves the rest.
    struct Case {
        uint32_t ground;
        uint32_t overGround, overBlack;
        uint32_t expected;
    };
    // On the half-covered row over white, green is 0x80 on the ground and 0 on black, so 128 of
    // 255 of the ground shows through and alpha is about 0x80. Over grey, green differs by 62 of
    // 125, again about half. Dividing the 0x80 of red on black by that alpha gives back full red.
    const Case cases[] = {
        {0x00FFFFFFu, 0x00204080u, 0x00204080u, 0xFF204080u},  // covered: opaque
        {0x00FFFFFFu, 0x00FFFFFFu, 0x00000000u, 0x00FFFFFFu},  // untouched: the ground
        {0x00FFFFFFu, 0x00FF8080u, 0x00800000u, 0x80FF0000u},  // red at half coverage
        {0x007D7D7Du, 0x007D7D7Du, 0x00000000u, 0x007D7D7Du},  // the grey ground untouched
        {0x007D7D7Du, 0x00BE3E3Eu, 0x00800000u, 0x80FF0000u},  // red at half over grey
    };
    for (const Case& c : cases) {
        Image32 overGround(1, 1), overBlack(1, 1);
        overGround.at(0, 0) = c.overGround;
        overBlack.at(0, 0) = c.overBlack;
        // The result replaces the pixels of the first image; the drawing on black is an input.
        recoverThemeAlpha(overGround, overBlack, c.ground);
        const uint32_t got = overGround.at(0, 0);
        // Alpha may be off by 1 through rounding. Dividing by alpha enlarges such an error, so the
        // colour channels are allowed 2. Each channel is compared separately because a tolerance
        // on the packed value would mean nothing.
        EXPECT_NEAR(static_cast<int>(got >> 24), static_cast<int>(c.expected >> 24), 1) << std::hex << c.overGround;
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
                << std::hex << c.overGround;
    }
}
