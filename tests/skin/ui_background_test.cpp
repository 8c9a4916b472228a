// UI-style backgrounds: when a strip is rendered and when it is reused, what
// degenerate rectangles draw, the check-box slots, and the rebar background
// images handed to rebars.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "core/core_internal.h"
#include "menus/menus_internal.h"
#include "render/render_internal.h"
#include "skin/skin_internal.h"
#include "test_support.h"
#include "tavlin.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// Tally fed by the debug log observer. A draw that changes pixels yet leaves this number as it was
// has been served from a strip rendered earlier.
int renders = 0;

void countRenders(std::wstring_view line)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Whatever follows the prefix in the log line does not matter.
    if (line.rfind(L"Created new #UISTYLE_OFFICE", 0) == 0)
        ++renders;
}

// A 32-bit DIB section in a memory DC, drawn on and read back.
class Canvas {
public:
    Canvas(int width, int height) : width(width)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = test::makeDibSection(width, height, 32, reinterpret_cast<void**>(&bits));
        previous = SelectObject(dc, bitmap);
        // 0xABCDEF marks untouched pixels. Tests look for it wherever a draw must not reach.
        clear(0x00ABCDEF);
    }
    ~Canvas()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the original bitmap
        // goes back in first.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void clear(uint32_t rgb)
    {
        // The height is not stored. 4096 exceeds the canvases used here, and GDI clips the fill to
        // the bitmap.
        RECT all = {0, 0, width, 4096};
        HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // 0x00RRGGBB
    uint32_t at(int x, int y)
    {
        // GDI may still hold drawing calls in its batch; without the flush, the direct memory read
        // below could see old pixels.
        GdiFlush();
        return bits[y * width + x] & 0xFFFFFF;
    }
    void draw(int style, int slot, int x, int y, int w, int h, int flags)
    {
        // Right and bottom edges are exclusive: y = 30 with h = 24 covers rows 30 to 53.
        const RECT rect = {x, y, x + w, y + h};
        drawUiStyleBackground(dc, style, slot, &rect, flags);
    }
    HDC dc;

private:
    int width;
    HBITMAP bitmap;
    HGDIOBJ previous;
    uint32_t* bits = nullptr;
};

// A stored colour (ARGB, or GDI in a GDI slot) as 0x00RRGGBB.
uint32_t rgbOf(int style, int slot)
{
    // Form 2 asks for a GDI colour whichever form the slot keeps. Swapping its outer bytes then
    // gives the pixel layout: 0x00A7D9D9 becomes 0x00D9D9A7.
    const uint32_t gdi = static_cast<uint32_t>(getOfficeUiColour(style, slot, 2));
    return ((gdi & 0xFF) << 16) | (gdi & 0xFF00) | ((gdi >> 16) & 0xFF);
}

// Monitor enumeration callback. The LPARAM carries the address of an int that the caller must set
// to 0 first; returning TRUE keeps the enumeration going through the remaining monitors.
BOOL CALLBACK widestMonitor(HMONITOR, HDC, LPRECT bounds, LPARAM out)
{
    int& widest = *reinterpret_cast<int*>(out);
    widest = std::max<int>(widest, bounds->right - bounds->left);
    return TRUE;
}

class UiBackgroundTest : public testing::Test {
protected:
    void SetUp() override
    {
        Tavlin_Init();
        freeUiColourCaches();
        // Reset after the start-up calls and before the observer is attached, so a test counts
        // just its own renders.
        renders = 0;
        setDebugLogObserver(countRenders);
    }
    void TearDown() override
    {
        setDebugLogObserver(nullptr);
        freeUiColourCaches();
        // Gadget records point at rebars that rebarList owns, so they are dropped before their
        // targets.
        rebarGadgetList.clear();
        rebarList.clear();
        office2003RebarBackground = RebarBackground();
        office2007RebarBackground = RebarBackground();
    }
};

}  // namespace

// Width 300 renders a strip and 200 reuses it. Width 400 is too wide for it, so a new strip takes
// over the same entry; height 20 then adds a second entry.
TEST_F(UiBackgroundTest, BlitCacheStripsServeNarrowerRequestsOfTheirHeight)
{
    Canvas canvas(512, 64);
    const int flags = UIBG_BLITCACHE | UIBG_SAMEHEIGHT;
    canvas.draw(UISTYLE_OFFICE2003, 33, 0, 0, 300, 24, flags);
    canvas.draw(UISTYLE_OFFICE2003, 33, 0, 30, 200, 24, flags);
    EXPECT_EQ(renders, 1);
    // The strip's top rows hold slot 33's gradient start, its bottom line slot 41.
    EXPECT_EQ(canvas.at(10, 30), rgbOf(6, 33));
    EXPECT_EQ(canvas.at(10, 53), rgbOf(6, 41));
    // Column 250 lies inside the 300-wide strip but outside the 200-wide request, so copying the
    // full strip would show here.
    EXPECT_EQ(canvas.at(250, 40), 0xABCDEFu);  // only 200 columns copied
    canvas.draw(UISTYLE_OFFICE2003, 33, 0, 0, 400, 24, flags);
    EXPECT_EQ(renders, 2);
    const auto& cache = office2003Colours[33].blitCache;
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0].width, 400);
    EXPECT_EQ(cache[0].height, 24);
    // Another height is another entry; the slot's own strip is untouched.
    canvas.draw(6, 33, 0, 0, 100, 20, flags);
    EXPECT_EQ(renders, 3);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(office2003Colours[33].stripDC, nullptr);
}

// With UIBG_SAMEWIDTH the slot's strip is reused for a lower request of equal width: 40 rows serve
// 30, while 50 rows need a new render.
TEST_F(UiBackgroundTest, SameWidthStripsServeLowerRequests)
{
    Canvas first(800, 64), second(800, 64);
    first.draw(UISTYLE_OFFICE2007, 13, 0, 0, 800, 40, UIBG_SAMEWIDTH);
    second.draw(UISTYLE_OFFICE2007, 13, 0, 0, 800, 30, UIBG_SAMEWIDTH);
    EXPECT_EQ(renders, 1);
    // The columns straddle the middle of the 800, where one half of the gradient meets the other.
    // Rows 0 and 29 are the first and last of the lower request.
    for (int x : {0, 200, 399, 400, 401, 799})
        for (int y : {0, 29})
            EXPECT_EQ(second.at(x, y), first.at(x, y)) << x << "," << y;
    EXPECT_EQ(second.at(10, 30), 0xABCDEFu);
    // Slot 13 is drawn from other slots' colours: 21 at the left edge, 23 in the middle and 24 at
    // the right.
    EXPECT_EQ(first.at(0, 0), rgbOf(UISTYLE_OFFICE2007, 21));
    EXPECT_EQ(first.at(400, 0), rgbOf(UISTYLE_OFFICE2007, 23));
    EXPECT_EQ(first.at(799, 0), rgbOf(UISTYLE_OFFICE2007, 24));
    second.draw(UISTYLE_OFFICE2007, 13, 0, 0, 800, 50, UIBG_SAMEWIDTH);
    EXPECT_EQ(renders, 2);
    // After the caches are freed the slot renders again.
    freeUiColourCaches();
    EXPECT_EQ(office2007Colours[13].stripDC, nullptr);
    // Ten rows would have fitted the 50-row strip, so this render comes from the freeing alone.
    second.draw(UISTYLE_OFFICE2007, 13, 0, 0, 800, 10, UIBG_SAMEWIDTH);
    EXPECT_EQ(renders, 3);
}

TEST_F(UiBackgroundTest, DegenerateRectanglesAndStyles)
{
    Canvas canvas(64, 64);
    canvas.draw(UISTYLE_OFFICE2003, 6, 0, 0, 40, 20, 0);
    ASSERT_EQ(renders, 1);
    // The same handle and width after the empty draws show that the strip was neither replaced nor
    // resized. The rectangles cover zero width, zero height and reversed edges.
    const HDC strip = office2003Colours[6].stripDC;
    // Empty rectangles draw nothing and keep the strip.
    for (const RECT& empty : {RECT{5, 5, 5, 30}, RECT{5, 5, 30, 5}, RECT{30, 30, 5, 5}})
        drawUiStyleBackground(canvas.dc, UISTYLE_OFFICE2003, 6, &empty, UIBG_SAMESIZE);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(office2003Colours[6].stripDC, strip);
    EXPECT_EQ(office2003Colours[6].stripWidth, 40);
    // A strip one pixel high is the gradient's first colour.
    canvas.draw(UISTYLE_OFFICE2003, 10, 0, 40, 30, 1, 0);
    EXPECT_EQ(canvas.at(5, 40), rgbOf(6, 10));
    canvas.draw(UISTYLE_OFFICE2003, 33, 0, 50, 30, 1, 0);
    // Slot 33 ends in a line of slot 41's colour. With one row that line is what remains; with two
    // rows, the upper one shows the gradient start.
    EXPECT_EQ(canvas.at(5, 50), rgbOf(6, 41));
    canvas.draw(UISTYLE_OFFICE2003, 33, 0, 52, 30, 2, 0);
    EXPECT_EQ(canvas.at(5, 52), rgbOf(6, 33));
    // Whidbey and unknown styles draw nothing.
    canvas.clear(0x00ABCDEF);
    renders = 0;
    canvas.draw(UISTYLE_WHIDBEY, 6, 0, 0, 20, 20, 0);
    canvas.draw(0, 6, 0, 0, 20, 20, 0);
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(canvas.at(5, 5), 0xABCDEFu);
}

TEST_F(UiBackgroundTest, CheckBoxSlotsUseTheirTablesStyleWithoutACurrentMenu)
{
    // The number -1 means no current menu. Any other value would let a menu's style decide the
    // brushes and spoil the first half of the test.
    ASSERT_EQ(currentMenuNumber, -1);
    Canvas canvas(64, 64);
    canvas.draw(UISTYLE_OFFICE2007, 17, 0, 0, 16, 16, 0);
    // The corner shows the border in the requested slot's colour, the centre the fill from the
    // slot one below: 17 and 16 here, 15 and 14 further down.
    EXPECT_EQ(canvas.at(0, 0), rgbOf(UISTYLE_OFFICE2007, 17));
    EXPECT_EQ(canvas.at(8, 8), rgbOf(UISTYLE_OFFICE2007, 16));
    // The two tables must differ at slot 16, or the centre check could pass with the wrong table.
    EXPECT_NE(rgbOf(UISTYLE_OFFICE2007, 16), rgbOf(6, 16));

    // With a current menu its style's brushes are used.
    auto menu = std::make_unique<MenuExMenu>();
    menu->number = 7;
    menu->menuHandle = CreatePopupMenu();
    menu->style = 6;
    HMENU handle = menu->menuHandle;
    menuList.push_back(std::move(menu));
    currentMenuNumber = 7;
    currentMenuHandle = handle;
    // The call names Office 2007, yet the expected colours are style 6's, because the current
    // menu's style takes over.
    canvas.draw(UISTYLE_OFFICE2007, 15, 20, 0, 16, 16, 0);
    EXPECT_EQ(canvas.at(20, 0), rgbOf(6, 15));
    EXPECT_EQ(canvas.at(28, 8), rgbOf(6, 14));
    // Cleared before the record goes, so the number does not refer to a menu that is no longer
    // listed.
    currentMenuNumber = -1;
    menuList.clear();
    DestroyMenu(handle);
}

TEST_F(UiBackgroundTest, RebarBackgroundsSpanTheWidestDesktop)
{
    office2003RebarBackground.wanted = true;
    // The result is 0 even when nothing is rendered, so the image's validity is what tells the
    // cases apart.
    EXPECT_EQ(renderRebarBackgrounds(1), 0);  // no rebar: nothing
    EXPECT_FALSE(office2003RebarBackground.image.valid());

    TestWindow host(400, 200);
    HWND window = CreateWindowExW(0, REBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 30, host.handle(),
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    REBARBANDINFOW band{};
    // The control goes by cbSize to tell structure layouts apart; the V6 size leaves out the
    // fields added later.
    band.cbSize = REBARBANDINFOW_V6_SIZE;
    band.fMask = RBBIM_SIZE | RBBIM_ID;
    band.cx = 100;
    band.wID = 7;
    SendMessageW(window, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
    auto rebar = std::make_unique<Rebar>();
    rebar->window = window;
    rebar->uiStyle = 6;
    // Backgrounds go to the bands the library keeps a record of.
    auto gadget = std::make_unique<RebarGadget>();
    gadget->rebar = rebar.get();
    gadget->rebarWindow = window;
    gadget->bandId = 7;
    rebarGadgetList.push_back(std::move(gadget));
    rebarList.push_back(std::move(rebar));

    ASSERT_EQ(renderRebarBackgrounds(0), 0);
    const Image32& image = office2003RebarBackground.image;
    ASSERT_TRUE(image.valid());
    int widest = 0;
    EnumDisplayMonitors(nullptr, nullptr, widestMonitor, reinterpret_cast<LPARAM>(&widest));
    // The image is four pixels wider than the widest monitor: 1920 would give 1924, with its
    // middle at 962.
    EXPECT_EQ(image.width(), widest + 4);
    EXPECT_EQ(image.height(), 256);
    const int half = image.width() / 2;
    // Image pixels carry alpha and rgbOf leaves it out, so opaque alpha is added. The gradient
    // runs from slot 31 at the left to slot 32 at the middle and stays flat from there to the
    // right edge.
    EXPECT_EQ(image.at(0, 0), 0xFF000000u | rgbOf(6, 31));
    EXPECT_EQ(image.at(half, 255), 0xFF000000u | rgbOf(6, 32));
    EXPECT_EQ(image.at(image.width() - 1, 100), 0xFF000000u | rgbOf(6, 32));
    EXPECT_NE(image.at(half / 2, 0), image.at(0, 0));
    EXPECT_FALSE(office2007RebarBackground.image.valid());  // never wanted

    band.fMask = RBBIM_BACKGROUND;
    ASSERT_TRUE(SendMessageW(window, RB_GETBANDINFOW, 0, reinterpret_cast<LPARAM>(&band)));
    // The band holds the image's own bitmap handle, so a replaced image has to be handed to the
    // band again.
    EXPECT_EQ(band.hbmBack, image.handle());
    EXPECT_EQ(rebarList[0]->background, image.handle());

    // A forced render replaces the image, and the band follows.
    const HBITMAP first = image.handle();
    renders = 0;
    ASSERT_EQ(renderRebarBackgrounds(1), 0);
    EXPECT_NE(office2003RebarBackground.image.handle(), first);
    ASSERT_TRUE(SendMessageW(window, RB_GETBANDINFOW, 0, reinterpret_cast<LPARAM>(&band)));
    EXPECT_EQ(band.hbmBack, office2003RebarBackground.image.handle());
    EXPECT_EQ(widestDesktopWidth, widest);
}
