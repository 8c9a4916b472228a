// UI colour modes and custom colours: the accepted modes and what they
// change, the scheme numbers, custom colours by slot form, redrawing the host
// windows, and the colour word of the visual style.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "skin/skin_internal.h"
#include "test_support.h"
#include "tavlin.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

class UiColourModeTest : public testing::Test {
protected:
    void SetUp() override { Tavlin_Init(); }
    void TearDown() override
    {
        SetUIColourMode(UICOLOURMODE_DEFAULT);
        subclassedHosts.clear();
    }
};

int skinUpdatesTo(HWND window)
{
    int count = 0;
    for (const SeenMessage& seen : seenMessages())
        if (seen.window == window && seen.message == WM_SKINUPDATE)
            ++count;
    return count;
}

int paintsOf(HWND window)
{
    int count = 0;
    for (const SeenMessage& seen : seenMessages())
        if (seen.window == window && seen.message == WM_PAINT)
            ++count;
    return count;
}

}  // namespace

TEST_F(UiColourModeTest, OnlyModesZeroToNineAreTaken)
{
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_OLIVE), 1);
    for (int mode : {10, -1, 100}) {
        EXPECT_EQ(SetUIColourMode(mode), 0);
        EXPECT_EQ(GetUIColourMode(), UICOLOURMODE_DEFAULT_OLIVE);
        EXPECT_STREQ(GetGlobalSkinColourTheme(), L"olive");
    }
}

TEST_F(UiColourModeTest, ModesSetTheSkinThemeAndUpdateTheSkins)
{
    TestWindow top;
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top.handle(), nullptr,
                                 nullptr, nullptr);
    TestWindow grandparent;
    // A child of the test class records what reaches it.
    HWND recorded = CreateWindowExW(0, L"TavlinTestWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                    grandparent.handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(recorded, nullptr);
    seenMessages().clear();
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_SILVER), 1);
    EXPECT_STREQ(GetGlobalSkinColourTheme(), L"silver");
    EXPECT_EQ(skinUpdatesTo(recorded), 1);
    EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE);  // thawed again

    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_CUSTOM), 1);
    EXPECT_EQ(GetUIColourMode(), UICOLOURMODE_CUSTOM);
    EXPECT_EQ(globalSkinColourTheme, L"");
    EXPECT_EQ(std::wstring(GetGlobalSkinColourTheme()), std::wstring(GetDefaultGlobalSkinColourTheme()));
}

TEST_F(UiColourModeTest, CurrentColourSchemeFollowsTheMode)
{
    // The automatic family comes from the visual style: blue, or grey without one.
    const int automatic = themesActive && scrollBarTheme ? 1 : 4;
    const std::pair<int, int> cases[] = {
        {UICOLOURMODE_DEFAULT, automatic},        {UICOLOURMODE_DEFAULT_BLUE, 1},  {UICOLOURMODE_DEFAULT_GREY, 4},
        {UICOLOURMODE_CUSTOM, automatic + 5},     {UICOLOURMODE_CUSTOM_OLIVE, 2},  {UICOLOURMODE_CUSTOM_GREY, 4},
    };
    for (const auto& [mode, scheme] : cases) {
        ASSERT_EQ(SetUIColourMode(mode), 1);
        EXPECT_EQ(GetCurrentColourScheme(), scheme) << mode;
    }
    EXPECT_EQ(visualStylesExpected(), automatic == 1);
}

TEST_F(UiColourModeTest, CustomColoursKeepTheirSlotsForm)
{
    const uint32_t defaultBlue8 = office2007Colours[8].colours[0];
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, 8, 0x123456, 1, 0), 1);  // a GDI slot: kept as given
    EXPECT_EQ(office2007Colours[8].colours[4], 0x123456u);
    EXPECT_EQ(office2007Colours[8].colours[0], defaultBlue8);
    EXPECT_EQ(GetUIColour(UISTYLE_OFFICE2007, 8, UICOLOURMODE_CUSTOM_BLUE), 0x123456);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, 6, 0x0000FF, 1, 0), 1);  // an ARGB slot: opaque ARGB
    EXPECT_EQ(office2007Colours[6].colours[4], 0xFFFF0000u);
    EXPECT_EQ(GetUIColour(UISTYLE_OFFICE2007, 6, UICOLOURMODE_CUSTOM_BLUE), 0x0000FF);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2003, 8, 0x445566, 9, 1), 1);
    EXPECT_EQ(office2003Colours[8].colours[7], 0x445566u);

    // Variants 0 and 5 name the current family's custom column, for every style.
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_SILVER), 1);
    EXPECT_EQ(SetUIColour(UISTYLE_WHIDBEY, 12, 0x010203, 0, 1), 1);
    EXPECT_EQ(whidbeyColours[12].colours[6], 0x010203u);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2003, 12, 0x040506, 5, 1), 1);
    EXPECT_EQ(office2003Colours[12].colours[6], 0x040506u);

    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, 8, 0, 10, 0), 0);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, 8, 0, -1, 0), 0);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, 56, 0, 1, 0), 0);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, -1, 0, 1, 0), 0);
    EXPECT_EQ(SetUIColour(6, 8, 0, 1, 0), 0);
}

TEST_F(UiColourModeTest, HostWindowsAreRedrawnUnlessToldNot)
{
    TestWindow host;
    auto record = std::make_unique<SubclassedHost>();
    record->window = host.handle();
    subclassedHosts.push_back(std::move(record));
    subclassedHosts.push_back(std::make_unique<SubclassedHost>());  // an entry without a window
    pumpMessages(50);
    seenMessages().clear();
    ASSERT_EQ(SetUIColour(UISTYLE_OFFICE2003, 40, 0x00FF00, 1, 1), 1);
    EXPECT_EQ(paintsOf(host.handle()), 0);
    ASSERT_EQ(SetUIColour(UISTYLE_OFFICE2003, 40, 0x00FF00, 1, 0), 1);
    EXPECT_EQ(paintsOf(host.handle()), 1);
}

TEST_F(UiColourModeTest, MenusMeasureThemselvesAgainAfterAChange)
{
    auto menu = std::make_unique<MenuExMenu>();
    menu->cachedWidth = 120;
    menu->cachedHeight = 40;
    MenuExMenu* record = menu.get();
    menuList.push_back(std::move(menu));
    ASSERT_EQ(SetUIColour(UISTYLE_OFFICE2003, 40, 0, 1, 1), 1);
    EXPECT_EQ(record->cachedWidth, 120);
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_BLUE), 1);
    EXPECT_EQ(record->cachedWidth, 0);
    EXPECT_EQ(record->cachedHeight, 0);
    menuList.clear();
}

TEST(ColourSchemeNameTest, CaptionColoursGiveColourWords)
{
    const int savedVersion = windowsVersion;
    const std::wstring savedTheme = defaultSkinColourTheme;
    const std::pair<COLORREF, const wchar_t*> cases[] = {{RGB(0, 84, 227), L"blue"},
                                                         {RGB(200, 200, 199), L"olive"},
                                                         {RGB(192, 192, 192), L"grey"},
                                                         {RGB(200, 200, 200), L"silver"},
                                                         {RGB(250, 150, 50), L"grey"}};
    windowsVersion = 60;
    for (const auto& [colour, word] : cases) {
        pickColourSchemeName(colour);
        EXPECT_EQ(defaultSkinColourTheme, word) << std::hex << colour;
    }
    windowsVersion = 70;
    pickColourSchemeName(RGB(192, 192, 192));
    EXPECT_EQ(defaultSkinColourTheme, L"blue");
    windowsVersion = savedVersion;
    defaultSkinColourTheme = savedTheme;
}
