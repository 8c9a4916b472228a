// UI colour modes and custom colours: the accepted modes and what they
// change, the scheme numbers, custom colours by slot form, redrawing the host
// windows, and the colour word of the visual style.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "menus/menus_internal.h"
#include "skin/skin_internal.h"
#include "test_support.h"
#include "tavlin.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Start-up runs before each test. Afterwards the mode returns to the default while the host
// records are still listed, and then the records are dropped.
class UiColourModeTest : public testing::Test {
protected:
    void SetUp() override { Tavlin_Init(); }
    void TearDown() override
    {
        SetUIColourMode(UICOLOURMODE_DEFAULT);
        subclassedHosts.clear();
    }
};

// Counts what has been logged since seenMessages was last cleared, so a test clears the log just
// before the call it measures. Windows that do not record their messages, such as the STATIC child
// below, would give 0.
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
    // Olive is set first because a refused mode must leave the earlier one in place. Starting from
    // the default would hide a refusal that resets the mode.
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
    // Creating the windows has already logged messages, so the log is emptied to leave those of
    // the mode change.
    seenMessages().clear();
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_SILVER), 1);
    EXPECT_STREQ(GetGlobalSkinColourTheme(), L"silver");
    // Exactly one: the update has to reach a child window, and must not reach it twice.
    EXPECT_EQ(skinUpdatesTo(recorded), 1);
    // Switching redraw off with WM_SETREDRAW clears the WS_VISIBLE bit, so finding the bit set
    // shows that redraw is on again.
    EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE);  // thawed again

    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_CUSTOM), 1);
    EXPECT_EQ(GetUIColourMode(), UICOLOURMODE_CUSTOM);
    // Custom mode leaves the stored theme name empty, and the getter then answers with the default
    // theme's name.
    EXPECT_EQ(globalSkinColourTheme, L"");
    EXPECT_EQ(std::wstring(GetGlobalSkinColourTheme()), std::wstring(GetDefaultGlobalSkinColourTheme()));
}

TEST_F(UiColourModeTest, CurrentColourSchemeFollowsTheMode)
{
    // The automatic family comes from the visual style: blue, or grey without one.
    const int automatic = themesActive && scrollBarTheme ? 1 : 4;
    // Schemes 1 to 4 stand for blue, olive, silver and grey. The plain custom mode adds 5 to the
    // automatic family, so blue gives 6. A custom mode that names its family does not: custom
    // olive is 2, just as custom grey is 4.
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

// Columns 0 to 3 hold the default colours of blue, olive, silver and grey, and 4 to 7 the custom
// ones in the same order. SetUIColour writes to the custom half: variant 1 lands in column 4 and
// variant 9 in column 7.
TEST_F(UiColourModeTest, CustomColoursKeepTheirSlotsForm)
{
    const uint32_t defaultBlue8 = office2007Colours[8].colours[0];
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, 8, 0x123456, 1, 0), 1);  // a GDI slot: kept as given
    EXPECT_EQ(office2007Colours[8].colours[4], 0x123456u);
    // Variant 1 carries the number of the default blue mode, yet the default column must stay as
    // it was.
    EXPECT_EQ(office2007Colours[8].colours[0], defaultBlue8);
    EXPECT_EQ(GetUIColour(UISTYLE_OFFICE2007, 8, UICOLOURMODE_CUSTOM_BLUE), 0x123456);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2007, 6, 0x0000FF, 1, 0), 1);  // an ARGB slot: opaque ARGB
    // The caller passes red as GDI 0x0000FF. An ARGB slot stores it with red and blue swapped and
    // full alpha, 0xFFFF0000, and GetUIColour turns it back.
    EXPECT_EQ(office2007Colours[6].colours[4], 0xFFFF0000u);
    EXPECT_EQ(GetUIColour(UISTYLE_OFFICE2007, 6, UICOLOURMODE_CUSTOM_BLUE), 0x0000FF);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2003, 8, 0x445566, 9, 1), 1);
    EXPECT_EQ(office2003Colours[8].colours[7], 0x445566u);

    // Variants 0 and 5 name the current family's custom column, for every style.
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_SILVER), 1);
    EXPECT_EQ(SetUIColour(UISTYLE_WHIDBEY, 12, 0x010203, 0, 1), 1);
    // Silver is family 2, so its custom column is 4 + 2 = 6.
    EXPECT_EQ(whidbeyColours[12].colours[6], 0x010203u);
    EXPECT_EQ(SetUIColour(UISTYLE_OFFICE2003, 12, 0x040506, 5, 1), 1);
    EXPECT_EQ(office2003Colours[12].colours[6], 0x040506u);

    // Refused input returns 0: variants outside 0 to 9, slots outside 0 to 55, and style 6, which
    // uiColourTable accepts but this function does not.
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
    // The redraw loop has to pass over a record whose window is null.
    subclassedHosts.push_back(std::make_unique<SubclassedHost>());  // an entry without a window
    // Paints left over from creating the window are handled here, before the log is cleared;
    // otherwise they could be counted below.
    pumpMessages(50);
    seenMessages().clear();
    ASSERT_EQ(SetUIColour(UISTYLE_OFFICE2003, 40, 0x00FF00, 1, 1), 1);
    // A last argument of 1 holds the redraw back.
    EXPECT_EQ(paintsOf(host.handle()), 0);
    ASSERT_EQ(SetUIColour(UISTYLE_OFFICE2003, 40, 0x00FF00, 1, 0), 1);
    // No messages are pumped between the call and the count, so the paint has to happen inside
    // SetUIColour itself.
    EXPECT_EQ(paintsOf(host.handle()), 1);
}

TEST_F(UiColourModeTest, MenusMeasureThemselvesAgainAfterAChange)
{
    auto menu = std::make_unique<MenuExMenu>();
    // Non-zero sizes stand for a menu already measured. A mode change sets both to 0, whereas
    // SetUIColour with redraw held back leaves them alone.
    menu->backgroundWidth = 120;
    menu->backgroundHeight = 40;
    // Taken before the move, which leaves the unique_ptr empty; the record keeps its address
    // inside the list.
    MenuExMenu* record = menu.get();
    menuList.push_back(std::move(menu));
    ASSERT_EQ(SetUIColour(UISTYLE_OFFICE2003, 40, 0, 1, 1), 1);
    EXPECT_EQ(record->backgroundWidth, 120);
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_BLUE), 1);
    EXPECT_EQ(record->backgroundWidth, 0);
    EXPECT_EQ(record->backgroundHeight, 0);
    menuList.clear();
}

TEST(ColourSchemeNameTest, CaptionColoursGiveColourWords)
{
    // This test has no fixture, so it saves and restores the globals itself. The checks in between
    // use EXPECT, so a failed one still lets the restoring lines run.
    const int savedVersion = windowsVersion;
    const std::wstring savedTheme = defaultSkinColourTheme;
    // One step of blue separates olive (200, 200, 199) from silver (200, 200, 200). The last
    // caption colour matches none of the others and falls to grey.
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
    // The same caption that gave grey at version 60 gives blue at 70.
    EXPECT_EQ(defaultSkinColourTheme, L"blue");
    windowsVersion = savedVersion;
    defaultSkinColourTheme = savedTheme;
}

namespace {

// A 16 x 16 icon of one colour, made through an image list.
HICON solidIcon(COLORREF colour)
{
    HIMAGELIST scratch = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Compatible with the screen, not with the new memory DC: that DC still holds a monochrome
    // bitmap and would yield another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all = {0, 0, 16, 16};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The image list needs a bitmap that is not selected into a DC, so this precedes the add.
    SelectObject(dc, previous);
    ImageList_Add(scratch, bitmap, nullptr);
    // The icon is a separate object that outlives the scratch list. The caller must destroy it.
    HICON icon = ImageList_GetIcon(scratch, 0, ILD_NORMAL);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ImageList_Destroy(scratch);
    return icon;
}

HIMAGELIST listOf(std::initializer_list<COLORREF> colours)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    for (COLORREF colour : colours) {
        HICON icon = solidIcon(colour);
        // Index -1 appends, so an image's index is its colour's position in the argument. The list
        // keeps its own copy, which is why the icon can be destroyed at once.
        ImageList_ReplaceIcon(list, -1, icon);
        DestroyIcon(icon);
    }
    return list;
}

// The centre pixel of an image of a list, as 0x00RRGGBB.
uint32_t centreOf(HIMAGELIST list, int index)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    uint32_t* bits = nullptr;
    HBITMAP bitmap = test::makeDibSection(16, 16, 32, reinterpret_cast<void**>(&bits));
    HGDIOBJ previous = SelectObject(dc, bitmap);
    ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
    GdiFlush();
    // Row 8, column 8 of a 16-pixel-wide image is element 136. The mask drops the alpha byte.
    const uint32_t centre = bits[8 * 16 + 8] & 0xFFFFFF;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return centre;
}

}  // namespace

TEST_F(UiColourModeTest, OnlyOutdatedGeneratedDisabledImagesAreRebuilt)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    auto menu = std::make_unique<MenuExMenu>();
    menu->style = 6;
    MenuExMenu* owner = menu.get();
    menuList.push_back(std::move(menu));
    // Builds an item whose normal image is blue and whose disabled image, index 2, is red. Red
    // therefore means untouched: an image regenerated from the blue one cannot stay pure red. The
    // returned pointer is valid as long as menuItemList keeps the item.
    auto makeItem = [&](uint8_t ownDisabled, int recordedStyle) {
        auto item = std::make_unique<MenuExItem>();
        item->menu = owner;
        item->hasImage = 255;
        item->hasDisabledImage = ownDisabled;
        item->imageStyle = recordedStyle;
        item->images = listOf({blue, blue, red});
        MenuExItem* made = item.get();
        menuItemList.push_back(std::move(item));
        return made;
    };
    // The menu has style 6. This item's image was recorded for style 0 and is outdated, the next
    // one matches, and the third brought its own disabled image, which must survive whatever its
    // recorded style.
    MenuExItem* generated = makeItem(0, 0);
    MenuExItem* upToDate = makeItem(0, 6);
    MenuExItem* own = makeItem(255, 0);

    // With kind 1 the first argument is the address of a menu record; with kind 4, further down,
    // it is a toolbar's number.
    ASSERT_EQ(rebuildDisabledImages(reinterpret_cast<intptr_t>(owner), 1), 0);
    EXPECT_NE(centreOf(generated->images, 2), 0x00FF0000u);
    EXPECT_EQ(generated->imageStyle, 6);
    EXPECT_EQ(centreOf(upToDate->images, 2), 0x00FF0000u);
    EXPECT_EQ(centreOf(own->images, 2), 0x00FF0000u);
    EXPECT_EQ(own->imageStyle, 0);

    TestWindow host;
    HWND window = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, host.handle(),
                                  nullptr, nullptr, nullptr);
    // The control needs the size of TBBUTTON before buttons are added, as it uses it to tell the
    // structure's version.
    SendMessageW(window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[2] = {};
    buttons[0].idCommand = 101;
    buttons[1].idCommand = 102;
    // Button 102 uses image 1 and button 101 image 0, so the two disabled images can be checked
    // separately.
    buttons[1].iBitmap = 1;
    buttons[0].fsState = buttons[1].fsState = TBSTATE_ENABLED;
    SendMessageW(window, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    auto toolBar = std::make_unique<ToolBarEx>();
    toolBar->number = 7;
    toolBar->window = window;
    toolBar->uiStyle = UISTYLE_OFFICE2007;
    toolBar->normalImages = listOf({blue, blue});
    toolBar->disabledImages = listOf({red, red});
    ToolBarEx* toolBarRecord = toolBar.get();
    toolBarList.push_back(std::move(toolBar));
    for (int command : {101, 102}) {
        auto button = std::make_unique<ToolBarExButton>();
        button->commandId = command;
        button->toolBarNumber = 7;
        button->toolBar = toolBarRecord;
        button->imageButton = 1;
        // Button 101 is recorded as made for the toolbar's style and must be skipped; button 102
        // is outdated and must be rebuilt.
        button->disabledImageStyle = command == 101 ? UISTYLE_OFFICE2007 : 0;
        toolBarButtonList.push_back(std::move(button));
    }
    ASSERT_EQ(rebuildDisabledImages(8, 4), 0);  // another toolbar's number
    EXPECT_EQ(centreOf(toolBarRecord->disabledImages, 1), 0x00FF0000u);
    ASSERT_EQ(rebuildDisabledImages(7, 4), 0);
    EXPECT_EQ(centreOf(toolBarRecord->disabledImages, 0), 0x00FF0000u);  // made for this style already
    EXPECT_NE(centreOf(toolBarRecord->disabledImages, 1), 0x00FF0000u);
    EXPECT_EQ(toolBarButtonList[1]->disabledImageStyle, UISTYLE_OFFICE2007);

    // A colour change rebuilds every generated image, whatever its style.
    ASSERT_EQ(SetUIColourMode(UICOLOURMODE_DEFAULT_BLUE), 1);
    EXPECT_NE(centreOf(toolBarRecord->disabledImages, 0), 0x00FF0000u);
    EXPECT_NE(centreOf(upToDate->images, 2), 0x00FF0000u);
    // An item's own disabled image stays red even through a colour change.
    EXPECT_EQ(centreOf(own->images, 2), 0x00FF0000u);

    // The test created these image lists and destroys them while the records still hold the
    // handles.
    for (const auto& item : menuItemList)
        ImageList_Destroy(item->images);
    ImageList_Destroy(toolBarRecord->normalImages);
    ImageList_Destroy(toolBarRecord->disabledImages);
    // Buttons point at their toolbar and items at their menu, so the pointing records are cleared
    // before the ones they point at.
    toolBarButtonList.clear();
    toolBarList.clear();
    menuItemList.clear();
    menuList.clear();
    DestroyWindow(window);
}

TEST_F(UiColourModeTest, OfficeDisabledLooksTakeTheModesColours)
{
    // Red, white, black, grey 128 and (200, 100, 50) at alpha 128. Office 2003
    // repaints in the hue of "toolstripbackground4" and tints with grey 210;
    // Office 2007 in the hue of "menuheldgradientcolor2", tinted with
    // "menuheldgradientcolor1", at alpha 190.
    const uint32_t source[] = {0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0x80C86432u};
    HBITMAP bitmap = makeBitmap(5, 1, [&](int x, int) { return source[x]; });
    struct Case {
        int mode, style;
        uint32_t expected[5];
    };
    // Office 2003 keeps the source alpha. Office 2007 scales it by 190/255: opaque 255 becomes
    // 0xBE, and 0x80 becomes 128 * 190 / 255 = 95, or 0x5F. Style 6 must match the Office 2003 row
    // exactly.
    const Case cases[] = {
        {UICOLOURMODE_DEFAULT_BLUE, UISTYLE_OFFICE2003,
         {0xFF839CC1u, 0xFFECECECu, 0xFF718094u, 0xFFA1B3CDu, 0x809FB1CDu}},
        {UICOLOURMODE_DEFAULT_BLUE, 6, {0xFF839CC1u, 0xFFECECECu, 0xFF718094u, 0xFFA1B3CDu, 0x809FB1CDu}},
        {UICOLOURMODE_DEFAULT_OLIVE, UISTYLE_OFFICE2003,
         {0xFFBBBB89u, 0xFFECECECu, 0xFF919174u, 0xFFC9C9A5u, 0x80C8C8A3u}},
        {UICOLOURMODE_DEFAULT_BLUE, UISTYLE_OFFICE2007,
         {0xBE6B7C91u, 0xBEF1F6FCu, 0xBE474B4Fu, 0xBE839DBFu, 0x5F819ABBu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " style " << std::hex << c.style);
        // The mode is set before the image is made, because the hue and tint come from the colours
        // current at that moment.
        ASSERT_EQ(SetUIColourMode(c.mode), 1);
        HICON icon = makeDisabledImage(bitmap, c.style);
        ASSERT_NE(icon, nullptr);
        const Image32 look = imageFromIcon(icon);
        // A wrong width stops the test here, before the loop reads pixels that may not exist.
        ASSERT_EQ(look.width(), 5);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(look.pixel(x, 0), c.expected[x]) << x;
        DestroyIcon(icon);
    }
    DeleteObject(bitmap);
}
