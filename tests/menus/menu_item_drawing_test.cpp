// Drawing of our popup items through the host procedure's WM_DRAWITEM, into
// a DIB section, without a menu loop: fills per look and state, the gutter,
// the shortcut column, spacers, and what is left undrawn.
#include "menu_fixture.h"

#include "controls/controls_internal.h"
#include "skin/skin_internal.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

constexpr int itemWidth = 200, itemHeight = 24;
// Fills the canvas before each draw; a pixel that still has this colour was not painted.
constexpr uint32_t untouched = 0x123456;

// A COLORREF keeps red in its lowest byte and a DIB pixel keeps blue there, so pure red turns from
// 0x0000FF into 0xFF0000.
uint32_t rgbOf(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }

// Reads the colour back from a solid brush, so the tests compare with the library's own palette
// and not with fixed numbers.
uint32_t brushRgb(uintptr_t brush)
{
    LOGBRUSH log{};
    GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof log, &log);
    return rgbOf(log.lbColor);
}

// One popup of a style with a host window running the host procedure, and
// a DIB the items are drawn into.
class ItemCanvas {
public:
    // The popup is the newest one once this returns, so the MenuItemEx calls that follow in a test
    // add to it.
    explicit ItemCanvas(int style) : host(300, 200)
    {
        subclassHostWindow(host.handle(), false);
        menu = CreatePopupMenuEx(-1, style);
        bitmap = makeDibSection(itemWidth, itemHeight, 32, reinterpret_cast<void**>(&pixels));
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    // GDI does not delete a bitmap that is selected into a device context, so the old one goes
    // back in first.
    ~ItemCanvas()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Draws the item at a position; the host procedure's result.
    LRESULT draw(int position, UINT state, UINT type = ODT_MENU)
    {
        // Every draw starts from a blank canvas, so nothing from an earlier draw can pass for a
        // result of this one.
        for (int i = 0; i < itemWidth * itemHeight; ++i)
            pixels[i] = untouched;
        // The request carries the item's own ID and data, as the system would send them; the data
        // is how the drawing finds the item's record.
        const MENUITEMINFOW info = systemItem(menu, position);
        DRAWITEMSTRUCT request{};
        request.CtlType = type;
        request.itemID = info.wID;
        request.itemAction = ODA_DRAWENTIRE;
        request.itemState = state;
        // For a menu item this field holds the menu handle, not a window.
        request.hwndItem = reinterpret_cast<HWND>(menu);
        request.hDC = dc;
        request.rcItem = {0, 0, itemWidth, itemHeight};
        request.itemData = info.dwItemData;
        // SendMessage returns after the drawing is done, so the pixels can be read straight away.
        return SendMessageW(host.handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&request));
    }
    // Rows of 32-bit pixels have no padding, so a row is exactly itemWidth values long. The mask
    // drops the top byte, which carries no colour.
    uint32_t at(int x, int y) const { return pixels[y * itemWidth + x] & 0xFFFFFF; }
    // The rightmost column holding a pixel other than the one at (x0, y).
    int lastInkColumn(int y0, int y1) const
    {
        // The pixel at the right edge of row y0 counts as background, so that corner must be free
        // of ink. Row y1 is not searched, and -1 means one even colour.
        const uint32_t background = at(itemWidth - 1, y0);
        for (int x = itemWidth - 1; x >= 0; --x)
            for (int y = y0; y < y1; ++y)
                if (at(x, y) != background)
                    return x;
        return -1;
    }
    HWND window() const { return host.handle(); }
    HMENU menu = nullptr;

private:
    TestWindow host;
    HBITMAP bitmap = nullptr;
    uint32_t* pixels = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

class MenuItemDrawingTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // No menu loop runs here, so the paint phase is set by hand, after the base class has
        // started the library.
        popupPaintPhase = 1;
    }
};

TEST_F(MenuItemDrawingTest, FillsFollowLookAndState)
{
    const uint32_t whidbeyText = brushRgb(getWhidbeyUiColour(5, 30));
    const uint32_t whidbeyGutter = brushRgb(getWhidbeyUiColour(5, 13));
    const uint32_t whidbeyHighlight = brushRgb(getWhidbeyUiColour(5, 26));
    const uint32_t whidbeyFrame = brushRgb(getWhidbeyUiColour(5, 28));
    const uint32_t officeText = brushRgb(getOfficeUiColour(6, 30, 0));
    const uint32_t officeHighlight = brushRgb(getOfficeUiColour(6, 26, 0));
    const uint32_t officeFrame = brushRgb(getOfficeUiColour(6, 28, 0));
    // Each case names one pixel to probe. Column itemWidth - 30 is 170, well right of the short
    // label, and row 2 lies inside the frame, so the probe hits plain fill.
    const struct {
        int style;
        UINT state;
        int x, y;
        uint32_t expected;
        const char* what;
    } cases[] = {
        {0, 0, itemWidth - 30, 2, rgbOf(GetSysColor(COLOR_MENU)), "classic normal"},
        {0, ODS_SELECTED, itemWidth - 30, 2, rgbOf(GetSysColor(COLOR_HIGHLIGHT)), "classic highlighted"},
        {0, ODS_DISABLED | ODS_SELECTED, itemWidth - 30, 2, rgbOf(GetSysColor(COLOR_MENU)), "classic disabled, mouse"},
        {0x4000000, ODS_SELECTED, itemWidth - 30, 2, rgbOf(GetSysColor(COLOR_HIGHLIGHT)), "other codes are native"},
        {5, 0, itemWidth - 30, 2, whidbeyText, "whidbey text area"},
        {5, 0, 2, 2, whidbeyGutter, "whidbey gutter"},
        {5, ODS_SELECTED, itemWidth - 30, 2, whidbeyHighlight, "whidbey highlight fill"},
        {5, ODS_SELECTED, 0, 0, whidbeyFrame, "whidbey highlight frame"},
        {5, ODS_SELECTED, itemWidth - 30, itemHeight - 1, whidbeyText, "whidbey highlight bottom row"},
        {5, ODS_DISABLED | ODS_SELECTED, itemWidth - 30, 2, whidbeyText, "whidbey disabled, mouse"},
        {6, 0, itemWidth - 30, 2, officeText, "office normal, single item"},
        {6, ODS_SELECTED, itemWidth - 30, 2, officeHighlight, "office highlight fill"},
        {6, ODS_SELECTED, 1, 0, officeFrame, "office frame one pixel right"},
        {6, ODS_SELECTED, 0, 2, untouched, "office left column stays"},
    };
    // A fresh canvas per case gives each style its own popup and host, with the item at position
    // 0.
    for (const auto& entry : cases) {
        ItemCanvas canvas(entry.style);
        ASSERT_GT(MenuItemEx(100, L"Open", nullptr, nullptr, nullptr, 0), 0);
        canvas.draw(0, entry.state);
        EXPECT_EQ(canvas.at(entry.x, entry.y), entry.expected) << entry.what;
    }
}

TEST_F(MenuItemDrawingTest, ArrowKeyFrameOnDisabledItems)
{
    const uint32_t whidbeyFrame = brushRgb(getWhidbeyUiColour(5, 28));
    for (int style : {0, 5}) {
        ItemCanvas canvas(style);
        ASSERT_GT(MenuItemEx(100, L"Open", nullptr, nullptr, nullptr, 0), 0);
        const uint32_t frame = style == 0 ? rgbOf(GetSysColor(COLOR_MENUHILIGHT)) : whidbeyFrame;
        canvas.draw(0, ODS_DISABLED | ODS_SELECTED);
        EXPECT_NE(canvas.at(itemWidth / 2, 0), frame) << style << ": no frame from the mouse";
        // The same item is drawn twice in the same state, and only this flag differs. It is
        // global, so it is cleared before the check.
        menuArrowKeyNavigation = 1;
        canvas.draw(0, ODS_DISABLED | ODS_SELECTED);
        menuArrowKeyNavigation = 0;
        EXPECT_EQ(canvas.at(itemWidth / 2, 0), frame) << style << ": framed after an arrow key";
    }
}

TEST_F(MenuItemDrawingTest, ShortcutEndsBeforeTheArrowColumn)
{
    for (int style : {0, 5, 6}) {
        ItemCanvas canvas(style);
        ASSERT_GT(MenuItemEx(100, L"Open$Ctrl+W", nullptr, nullptr, nullptr, 0), 0);
        canvas.draw(0, 0);
        // With a check mark 15 pixels wide, end is 200 - 15 - 6 = 179. The two checks then want
        // the last ink in columns 174 to 178: clear of the arrow, yet close to it.
        const int end = itemWidth - GetSystemMetrics(SM_CXMENUCHECK) - 6;
        const int last = canvas.lastInkColumn(3, itemHeight - 3);
        EXPECT_LT(last, end) << style;
        EXPECT_GT(last, end - 6) << style << ": right-aligned";
    }
}

TEST_F(MenuItemDrawingTest, WhidbeyGutterFollowsImageWidthAndPadding)
{
    ItemCanvas canvas(5);
    ASSERT_GT(MenuItemEx(100, L"Open", nullptr, nullptr, nullptr, 0), 0);
    canvas.draw(0, 0);
    const auto* item = reinterpret_cast<MenuExItem*>(systemItem(canvas.menu, 0).dwItemData);
    const int gutter = menuGutterWidth(*item, 5);
    EXPECT_EQ(gutter, item->imageWidth + menuGutterPadding);
    // The gutter includes the column numbered by its width; the text area starts one further
    // right.
    EXPECT_EQ(canvas.at(gutter, itemHeight / 2), brushRgb(getWhidbeyUiColour(5, 13)));
    EXPECT_EQ(canvas.at(gutter + 1, 1), brushRgb(getWhidbeyUiColour(5, 30)));
    // One copied record serves all four calls, so the differences come from the style alone.
    const MenuExItem sample = *item;
    EXPECT_EQ(menuGutterWidth(sample, 0) - menuGutterWidth(sample, 0x4000000), 5);
    EXPECT_EQ(menuGutterWidth(sample, UISTYLE_OFFICE2007) - menuGutterWidth(sample, 6), 2);
}

// A separator the keyboard highlighted draws nothing and passes the
// highlight on with a whole key stroke, so no key stays down.
TEST_F(MenuItemDrawingTest, KeyboardPassesHighlightedSeparators)
{
    // The item is drawn with its top at 0. A last highlight at 50 was below it, so the user is
    // moving up and needs VK_UP; one at -10 was above it and needs VK_DOWN. Without keyboard
    // navigation no key is posted.
    const struct {
        int keyboard, lastTop;
        WPARAM key;  // 0: nothing posted
    } cases[] = {{1, 50, VK_UP}, {1, -10, VK_DOWN}, {0, 50, 0}};
    for (const auto& entry : cases) {
        ItemCanvas canvas(5);
        ASSERT_EQ(MenuBarEx(), 0);
        menuKeyboardNavigation = entry.keyboard;
        lastHotItemTop = entry.lastTop;
        canvas.draw(0, ODS_SELECTED);
        menuKeyboardNavigation = 0;
        EXPECT_EQ(canvas.at(itemWidth / 2, 0), untouched);
        // The separator's own top is recorded in all three cases, including the one that posts
        // nothing.
        EXPECT_EQ(lastHotItemTop, 0);
        std::vector<std::pair<UINT, WPARAM>> keys;
        MSG message{};
        // Takes only key messages of the host window and never dispatches them, so the posted keys
        // are collected without being acted on.
        while (PeekMessageW(&message, canvas.window(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            keys.emplace_back(message.message, message.wParam);
        if (entry.key)
            EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, entry.key}, {WM_KEYUP, entry.key}}));
        else
            EXPECT_TRUE(keys.empty());
    }
}

TEST_F(MenuItemDrawingTest, UndrawnCases)
{
    ItemCanvas canvas(0);
    ASSERT_GT(MenuItemEx(100, L"Open", nullptr, nullptr, nullptr, 0), 0);
    // Position -1 places the item after "Open", and -3 in the sub-menu argument makes it a spacer,
    // drawn below as position 1.
    ASSERT_EQ(InsertMenuItemEx(reinterpret_cast<INT_PTR>(canvas.menu), -1, 101, L"x", nullptr, nullptr, nullptr, -3), 1);
    canvas.draw(0, 0, ODT_BUTTON);
    EXPECT_EQ(canvas.at(itemWidth / 2, 2), untouched) << "a button is not ours";
    menuScrollActive = 1;
    EXPECT_EQ(canvas.draw(0, 0), 0);
    menuScrollActive = 0;
    EXPECT_EQ(canvas.at(itemWidth / 2, 2), untouched) << "the scrolling draws the menu";
    canvas.draw(1, 0);
    const uint32_t menu = rgbOf(GetSysColor(COLOR_MENU));
    // Samples a grid over the whole item. The spacer has the text "x", which must not be drawn.
    for (int x = 0; x < itemWidth; x += 7)
        for (int y = 0; y < itemHeight; y += 3)
            ASSERT_EQ(canvas.at(x, y), menu) << "a spacer is background only at " << x << "," << y;
}

}  // namespace
