// Toolbar custom draw: the looks a button gets by its state bits and where
// it sits (themed, standard, image-only, an Office rebar's), separators,
// grippers, the Office strip on a page, menu-bar titles in every style, and
// tooltip texts. Items are drawn into a canvas through the notification the
// toolbar would send, so each state can be asked for.
#include "toolbar_fixture.h"

#include "render/render_internal.h"
#include "skin/skin_internal.h"

#include <algorithm>

using namespace tavlin;
using namespace tavlin::test;

namespace {

constexpr uint32_t BACKGROUND = 0x808080;
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

uint32_t pixelOf(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }
uint32_t officePixel(int style, int slot) { return pixelOf(static_cast<COLORREF>(getOfficeUiColour(style, slot, 2))); }

// A 32-bit picture in a memory DC, filled with BACKGROUND.
class Canvas {
public:
    Canvas(int width, int height) : width(width), height(height)
    {
        bitmap = makeDibSection(width, height, 32, reinterpret_cast<void**>(&bits));
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
        clear();
    }
    ~Canvas()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void clear() { std::fill(bits, bits + width * height, BACKGROUND); }
    uint32_t at(int x, int y) const
    {
        GdiFlush();
        return bits[y * width + x] & 0xFFFFFF;
    }
    std::vector<uint32_t> all() const
    {
        GdiFlush();
        std::vector<uint32_t> pixels(bits, bits + width * height);
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }
    bool untouched() const
    {
        const auto pixels = all();
        return std::all_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel == BACKGROUND; });
    }
    // The left and top of the pixels of a colour inside a box; -1, -1 when none.
    POINT firstOf(uint32_t colour, const RECT& box) const
    {
        for (int x = box.left; x < box.right; ++x)
            for (int y = box.top; y < box.bottom; ++y)
                if (at(x, y) == colour)
                    return {x, y};
        return {-1, -1};
    }
    HDC dc = nullptr;

private:
    int width, height;
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    HGDIOBJ previous = nullptr;
};

// The NM_CUSTOMDRAW a toolbar sends for an item, sent to a window; the result.
LRESULT drawItem(HWND receiver, HWND toolBar, int id, UINT state, HDC dc, const RECT* rect = nullptr)
{
    NMTBCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = toolBar;
    draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(toolBar));
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = rect ? *rect : itemRect(toolBar, id);
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(id);
    draw.nmcd.uItemState = state;
    draw.rcText = {0, 0, menuTextWidth(toolBarText(toolBar, id).c_str(), DT_SINGLELINE), 16};
    return SendMessageW(receiver, WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
}

class ToolBarLookTest : public ToolBarTest {
protected:
    // A toolbar of 16 x 16 images made current; its window.
    HWND toolBarOn(HWND host, int flags)
    {
        const INT_PTR number = CreateToolBarEx(-1, host, 16, 16, flags);
        EXPECT_GT(number, 0);
        return ToolBarExID(static_cast<int>(number));
    }
    HMENU someMenu()
    {
        HMENU menu = CreatePopupMenuEx(-1, 0);
        MenuItemEx(-1, L"Item", nullptr, nullptr, nullptr, 0);
        return menu;
    }
};

// Themes on: the themed parts and the image shifted while pressed or
// checked; themes off: the toolbar draws, hot items by default.
TEST_F(ToolBarLookTest, ButtonLooksFollowTheStateBits)
{
    TestWindow host(500, 200);
    HWND toolBar = toolBarOn(host.handle(), 0);
    const int plain = ToolBarImageButtonEx(-1, L"", icon(RED), icon(GREEN), nullptr, 0);
    const INT_PTR menu = reinterpret_cast<INT_PTR>(someMenu());
    const int split = ToolBarDropdownImageButtonEx(-1, menu, L"", icon(RED), icon(GREEN), nullptr, 0x18);
    const int dropdownStyle8 = ToolBarDropdownImageButtonEx(-1, menu, L"", icon(RED), icon(GREEN), nullptr, 8);
    HWND page = GetParent(toolBar);
    Canvas canvas(500, 100);
    EXPECT_EQ(themesActive != 0, visualStylesExpected());

    const auto imageLeft = [&](int id, UINT state, uint32_t colour) {
        canvas.clear();
        drawItem(page, toolBar, id, state, canvas.dc);
        return canvas.firstOf(colour, itemRect(toolBar, id)).x;
    };
    const auto centred = [&](int id) {
        const RECT rect = itemRect(toolBar, id);
        return rect.left + (rect.right - rect.left) / 2 - 8;
    };
    if (!themesActive) {
        for (const UINT state : {0u, 0x08u, 0x10u})
            EXPECT_EQ(drawItem(page, toolBar, plain, state, canvas.dc), CDRF_NOTIFYITEMDRAW) << state;
        // A press counts as hot and pressed.
        for (const UINT state : {0x40u, 0x01u})
            EXPECT_EQ(drawItem(page, toolBar, plain, state, canvas.dc), CDRF_DODEFAULT) << state;
        EXPECT_EQ(drawItem(page, toolBar, split, 0x40 | 0x10, canvas.dc), CDRF_DODEFAULT) << "focus is ignored";
        EXPECT_TRUE(canvas.untouched());
        return;
    }
    struct Case {
        UINT state;
        uint32_t colour;
        int shift;
    };
    const Case cases[] = {
        {0x00, RED, 0},    // normal
        {0x40, GREEN, 0},  // hot: the hot list
        {0x01, RED, 1},    // pressed with the mouse: no hot bit, still pressed
        {0x41, RED, 1},
        {0x08, RED, 1},    // checked
        {0x48, RED, 1},
        {0x50, GREEN, 0},  // hot with focus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(drawItem(page, toolBar, plain, c.state, canvas.dc), CDRF_SKIPDEFAULT);
        EXPECT_EQ(imageLeft(plain, c.state, c.colour), centred(plain) + c.shift);
    }
    // A hot button gets a themed background around its image.
    canvas.clear();
    drawItem(page, toolBar, plain, 0x40, canvas.dc);
    const RECT rect = itemRect(toolBar, plain);
    EXPECT_NE(canvas.at(rect.left + 2, rect.top + rect.bottom / 2), BACKGROUND);
    canvas.clear();
    drawItem(page, toolBar, plain, 0, canvas.dc);
    EXPECT_EQ(canvas.at(rect.left + 2, rect.top + rect.bottom / 2), BACKGROUND) << "no background when normal";
    // Style 0x18 is a split button, its image moved off the arrow; style 8 alone is plain.
    EXPECT_EQ(imageLeft(split, 0, RED), centred(split) - 5);
    EXPECT_EQ(imageLeft(dropdownStyle8, 0, RED), centred(dropdownStyle8));
}

// Images come by button index: the pressed and checked images of an
// image-only toolbar are its third list.
TEST_F(ToolBarLookTest, ImageOnlyToolBarDrawsPressedFromTheDisabledList)
{
    TestWindow host(300, 100);
    HWND toolBar = toolBarOn(host.handle(), 0x4000000);
    ToolBarImageButtonEx(-1, L"", icon(0x202020), nullptr, nullptr, 0);
    const int id = ToolBarImageButtonEx(-1, L"", icon(RED), icon(GREEN), icon(BLUE), 0);
    HWND page = GetParent(toolBar);
    Canvas canvas(300, 60);
    const RECT rect = itemRect(toolBar, id);
    const std::pair<UINT, uint32_t> cases[] = {{0, RED}, {0x40, GREEN}, {0x01, BLUE}, {0x41, BLUE}, {0x08, BLUE}, {0x49, BLUE}};
    for (const auto& [state, colour] : cases) {
        canvas.clear();
        EXPECT_EQ(drawItem(page, toolBar, id, state, canvas.dc), CDRF_SKIPDEFAULT) << state;
        EXPECT_EQ(canvas.at(rect.left + 8, rect.top + 8), colour) << state;
        EXPECT_EQ(canvas.at(rect.left + 17, rect.top + 8), BACKGROUND) << "no background";
    }
}

// A toolbar of no style of its own in an Office 2007 rebar draws the Office
// look: gradients and frames by state, arrows, separators, blank 17 px items
// and the rebar's grippers.
TEST_F(ToolBarLookTest, OfficeRebarGivesItsToolBarsTheOfficeLook)
{
    TestWindow host(500, 200);
    const INT_PTR rebarNumber = CreateRebar(-1, host.handle(), nullptr, 0, 0);
    HWND rebar = RebarID(static_cast<int>(rebarNumber));
    ASSERT_EQ(SetRebarStyle(rebarNumber, UISTYLE_OFFICE2007), 1);
    HWND toolBar = toolBarOn(host.handle(), 0);
    const int plain = ToolBarImageButtonEx(-1, L"", icon(RED), icon(GREEN), nullptr, 0);
    const int separator = ToolBarSeparatorEx();
    const int split = ToolBarDropdownImageButtonEx(-1, reinterpret_cast<INT_PTR>(someMenu()), L"", icon(RED),
                                                   icon(GREEN), nullptr, 0x18);
    AddRebarGadget(toolBar, L"", 300, 10, 0, nullptr, 0);
    ASSERT_EQ(GetParent(toolBar), rebar);
    Canvas canvas(500, 100);
    const int style = UISTYLE_OFFICE2007;

    struct Case {
        UINT state;
        int top, bottom, frame;  // gradient slots (-1: none) and frame slot
    };
    const Case cases[] = {{0x40, 52, 53, 8}, {0x01, 44, 45, 8}, {0x08, 46, 47, 48}, {0x48, 44, 45, 8}, {0, -1, -1, -1}};
    const RECT rect = itemRect(toolBar, plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        canvas.clear();
        EXPECT_EQ(drawItem(host.handle(), toolBar, plain, c.state, canvas.dc), CDRF_SKIPDEFAULT);
        if (c.top < 0) {
            EXPECT_EQ(canvas.at(rect.left, rect.top), BACKGROUND);
            EXPECT_EQ(canvas.at(rect.left + 1, rect.top + 1), BACKGROUND);
            continue;
        }
        EXPECT_EQ(canvas.at(rect.left, rect.top), officePixel(style, c.frame));
        EXPECT_EQ(canvas.at(rect.right - 1, rect.bottom - 1), officePixel(style, c.frame));
        EXPECT_EQ(canvas.at(rect.left + 1, rect.top + 1), officePixel(style, c.top));
        EXPECT_EQ(canvas.at(rect.left + 1, rect.bottom - 2), officePixel(style, c.bottom));
    }
    // The split button's arrow is black; its arrow part framed when hot.
    canvas.clear();
    drawItem(host.handle(), toolBar, split, 0x40, canvas.dc);
    const RECT splitRect = itemRect(toolBar, split);
    EXPECT_EQ(canvas.at(splitRect.right - 13, splitRect.top + 3), officePixel(style, 8));
    EXPECT_NE(canvas.firstOf(0, {splitRect.right - 9, splitRect.top, splitRect.right - 4, splitRect.bottom}).x, -1);

    // The separator's two lines.
    canvas.clear();
    EXPECT_EQ(drawItem(host.handle(), toolBar, separator, 0, canvas.dc), CDRF_SKIPDEFAULT);
    const RECT line = itemRect(toolBar, separator);
    const int mid = line.left + (line.right - line.left) / 2;
    EXPECT_EQ(canvas.at(mid - 1, line.top + 6), officePixel(style, 54));
    EXPECT_EQ(canvas.at(mid, line.top + 7), officePixel(style, 55));

    // An item 17 pixels wide is left blank.
    canvas.clear();
    const RECT narrow{rect.left, rect.top, rect.left + 17, rect.bottom};
    EXPECT_EQ(drawItem(host.handle(), toolBar, plain, 0x40, canvas.dc, &narrow), CDRF_SKIPDEFAULT);
    EXPECT_TRUE(canvas.untouched());

    // The gripper of band 0: four dots, dark over light.
    canvas.clear();
    NMCUSTOMDRAW gripper{};
    gripper.hdr = {rebar, static_cast<UINT_PTR>(GetDlgCtrlID(rebar)), static_cast<UINT>(NM_CUSTOMDRAW)};
    gripper.dwDrawStage = CDDS_ITEMPREPAINT;
    gripper.hdc = canvas.dc;
    gripper.rc = {0, 0, 9, 26};
    EXPECT_EQ(SendMessageW(host.handle(), WM_NOTIFY, gripper.hdr.idFrom, reinterpret_cast<LPARAM>(&gripper)),
              CDRF_SKIPDEFAULT);
    for (int y : {5, 9, 13, 17}) {
        EXPECT_EQ(canvas.at(4, y), officePixel(style, 42)) << y;
        EXPECT_EQ(canvas.at(6, y + 2), officePixel(style, 43)) << y;
    }
    EXPECT_EQ(canvas.at(4, 21), BACKGROUND) << "three dots and one";
}

// The gripper of a band holding an Office toolbar first draws the band end
// of the toolbar's strip, its corners rounded off.
TEST_F(ToolBarLookTest, OfficeGripperDrawsTheBandEndOfAnOfficeToolBar)
{
    TestWindow host(500, 200);
    const INT_PTR rebarNumber = CreateRebar(-1, host.handle(), nullptr, 0, 0);
    HWND rebar = RebarID(static_cast<int>(rebarNumber));
    ASSERT_EQ(SetRebarStyle(rebarNumber, UISTYLE_OFFICE2007), 1);
    HWND toolBar = toolBarOn(host.handle(), 0x2000000);
    ToolBarImageButtonEx(-1, L"", icon(RED), nullptr, nullptr, 0);
    AddRebarGadget(toolBar, L"", 300, 10, 0, nullptr, 0);
    SIZE size{};
    SendMessageW(toolBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    Canvas canvas(40, 60), strip(40, 60);
    NMCUSTOMDRAW gripper{};
    gripper.hdr = {rebar, static_cast<UINT_PTR>(GetDlgCtrlID(rebar)), static_cast<UINT>(NM_CUSTOMDRAW)};
    gripper.dwDrawStage = CDDS_ITEMPREPAINT;
    gripper.hdc = canvas.dc;
    gripper.rc = {0, 0, 9, 40};
    EXPECT_EQ(SendMessageW(host.handle(), WM_NOTIFY, gripper.hdr.idFrom, reinterpret_cast<LPARAM>(&gripper)),
              CDRF_SKIPDEFAULT);
    const int top = 20 - size.cy / 2 - (size.cy % 2), bottom = top + size.cy;
    const RECT end{2, top, 9, bottom};
    drawUiStyleBackground(strip.dc, UISTYLE_OFFICE2007, 33, &end, UIBG_BLITCACHE | UIBG_SAMEHEIGHT);
    EXPECT_EQ(canvas.at(8, top + 1), strip.at(8, top + 1));
    EXPECT_EQ(canvas.at(8, bottom - 3), strip.at(8, bottom - 3));
    EXPECT_EQ(canvas.at(2, top), BACKGROUND) << "the corner keeps what was there";
    EXPECT_EQ(canvas.at(2, bottom - 1), BACKGROUND);
    EXPECT_EQ(canvas.at(3, bottom - 1), BACKGROUND);
    EXPECT_EQ(canvas.at(8, bottom), BACKGROUND) << "no higher than the toolbar";
}

// A toolbar of its own Office style on a page draws the strip behind its
// buttons on the composited page, though the erase comes with no rectangle.
TEST_F(ToolBarLookTest, OwnOfficeStyleDrawsTheStripWithRoundedEnd)
{
    TestWindow host(500, 200);
    HWND toolBar = toolBarOn(host.handle(), 0x2000000);
    ToolBarImageButtonEx(-1, L"", icon(RED), nullptr, nullptr, 0);
    ToolBarImageButtonEx(-1, L"", icon(GREEN), nullptr, nullptr, 0);
    const ToolBarEx& record = *findToolBar(reinterpret_cast<intptr_t>(toolBar));
    pumpMessages(100);
    SIZE size{};
    SendMessageW(toolBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    const int width = size.cx + 2;
    RECT client{};
    GetClientRect(toolBar, &client);
    ASSERT_GT(client.right, width + 2);
    // The strip as the slot draws it.
    Canvas strip(width, size.cy);
    const RECT box{0, 0, width, size.cy};
    drawUiStyleBackground(strip.dc, UISTYLE_OFFICE2007, 33, &box, UIBG_BLITCACHE | UIBG_SAMEHEIGHT);
    RedrawWindow(toolBar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RefreshPanelEx(reinterpret_cast<INT_PTR>(record.panel), nullptr, 0);
    const RECT area = clientRectIn(toolBar, record.panel);
    const std::vector<uint32_t> shown = readPixels(GetPanelExDC(reinterpret_cast<INT_PTR>(record.panel)), area);
    const auto at = [&](int x, int y) { return shown[static_cast<size_t>(y * client.right + x)]; };
    savePng(artifactPath(L"toolbar-office-strip.png"), shown, client.right, client.bottom);
    // Between the buttons' images: the middle of the strip's top rows.
    EXPECT_EQ(at(width - 4, 1), strip.at(width - 4, 1));
    EXPECT_EQ(at(width - 4, size.cy / 2), strip.at(width - 4, size.cy / 2));
    const uint32_t behind = at(width + 1, 0);
    EXPECT_NE(at(width + 1, 1), strip.at(width - 4, 1)) << "the strip ends at the buttons' width + 2";
    // The corner shows what was behind (a themed toolbar draws its top row
    // over it again) and its neighbour below blends the strip with it, 135 to 121.
    EXPECT_EQ(at(width - 1, 0), behind);
    const auto blend = [](uint32_t drawn, uint32_t sampled) {
        uint32_t result = 0;
        for (int shift : {0, 8, 16})
            result |= ((((drawn >> shift) & 0xFF) * 135 + ((sampled >> shift) & 0xFF) * 121) / 256) << shift;
        return result;
    };
    EXPECT_EQ(at(width - 1, 1), blend(strip.at(width - 1, 0), behind));
}

TEST_F(ToolBarLookTest, TooltipTextsComeFromTheEntries)
{
    TestWindow host(300, 100);
    HWND toolBar = toolBarOn(host.handle(), 0);
    const int id = ToolBarImageButtonEx(-1, L"", icon(RED), nullptr, nullptr, 0);
    ASSERT_NE(ToolBarExToolTip(reinterpret_cast<INT_PTR>(toolBar), id, L"Open a file"), 0);
    HWND page = GetParent(toolBar);
    NMTTDISPINFOW wide{};
    wide.hdr = {nullptr, static_cast<UINT_PTR>(id), static_cast<UINT>(TTN_GETDISPINFOW)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
    ASSERT_NE(wide.lpszText, nullptr);
    EXPECT_STREQ(wide.lpszText, L"Open a file");
    NMTTDISPINFOA narrow{};
    narrow.hdr = {nullptr, static_cast<UINT_PTR>(id), static_cast<UINT>(TTN_GETDISPINFOA)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
    ASSERT_NE(narrow.lpszText, nullptr);
    EXPECT_STREQ(narrow.lpszText, "Open a file");
    char kept[] = "kept";
    narrow.lpszText = kept;
    narrow.hdr.idFrom = static_cast<UINT_PTR>(id + 1000);
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
    EXPECT_EQ(narrow.lpszText, kept) << "no entry: nothing changes";
}

// ---- Menu-bar titles -------------------------------------------------------------------------

class MenuBarTitleTest : public ToolBarLookTest {
protected:
    // A bar of the style with titles "File" and "Edit"; its toolbar.
    HWND barOn(HWND host, int style)
    {
        bar = CreateMenuEx(-1, host, style);
        EXPECT_NE(bar, 0);
        for (const wchar_t* text : {L"File", L"Edit"}) {
            MenuTitleEx(text);
            MenuItemEx(-1, L"Item", nullptr, nullptr, nullptr, 0);
        }
        HWND window = reinterpret_cast<HWND>(MenuExID(static_cast<int>(bar)));
        firstTitle = static_cast<int>(buttonAt(window, 0).idCommand);
        return window;
    }
    MenuExMenu* titleRecord(HWND window, int id)
    {
        for (const auto& record : menuList)
            if (record->barWindow == window && record->buttonId == id && !record->isPopup())
                return record.get();
        return nullptr;
    }
    INT_PTR bar = 0;
    int firstTitle = 0;
};

// Each style draws its normal and hot titles; an inactive host greys the
// normal titles of the styles that have an inactive colour.
TEST_F(MenuBarTitleTest, StylesDrawNormalHotAndInactiveTitles)
{
    struct Case {
        int style;
        bool inactiveChanges;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, true},
                          {UISTYLE_OFFICE2003, true}, {UISTYLE_OFFICE2007, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestWindow host(400, 100);
        HWND window = barOn(host.handle(), c.style);
        HWND parent = GetParent(window);
        MenuExMenu* record = titleRecord(window, firstTitle);
        ASSERT_NE(record, nullptr);
        Canvas canvas(400, 60);
        EXPECT_EQ(drawItem(parent, window, firstTitle, 0, canvas.dc), CDRF_SKIPDEFAULT);
        const auto normal = canvas.all();
        EXPECT_FALSE(canvas.untouched()) << "the text is drawn";
        canvas.clear();
        drawItem(parent, window, firstTitle, 0x40, canvas.dc);
        const auto hot = canvas.all();
        EXPECT_NE(hot, normal);
        canvas.clear();
        drawItem(parent, window, firstTitle, 0x01, canvas.dc);
        EXPECT_EQ(canvas.all(), hot) << "pressed without the hot bit draws hot";
        record->hostInactive = 0xFF;
        canvas.clear();
        drawItem(parent, window, firstTitle, 0, canvas.dc);
        EXPECT_EQ(canvas.all() != normal, c.inactiveChanges);
        record->hostInactive = 0;
        FreeMenuEx(bar);
    }
}

// An unknown style code draws nothing: the toolbar draws the title.
TEST_F(MenuBarTitleTest, UnknownStyleLeavesTheTitleToTheToolBar)
{
    TestWindow host(400, 100);
    HWND window = barOn(host.handle(), 0);
    titleRecord(window, firstTitle)->style = 77;
    Canvas canvas(400, 60);
    EXPECT_EQ(drawItem(GetParent(window), window, firstTitle, 0, canvas.dc), CDRF_NOTIFYITEMDRAW);
    EXPECT_TRUE(canvas.untouched());
}

// Style 4 is sunken while open, style 3 stays etched.
TEST_F(MenuBarTitleTest, EtchedStylesWhileOpen)
{
    std::vector<uint32_t> pictures[2][2];  // style 3/4, closed/open
    for (int style : {3, 4}) {
        TestWindow host(400, 100);
        HWND window = barOn(host.handle(), style);
        MenuExMenu* record = titleRecord(window, firstTitle);
        for (int open : {0, 1}) {
            record->openedFromButton = open ? 255 : 0;
            Canvas canvas(400, 60);
            drawItem(GetParent(window), window, firstTitle, 0x40, canvas.dc);
            pictures[style - 3][open] = canvas.all();
        }
        record->openedFromButton = 0;
        FreeMenuEx(bar);
    }
    EXPECT_EQ(pictures[0][0], pictures[0][1]);
    EXPECT_NE(pictures[1][0], pictures[1][1]);
    EXPECT_EQ(pictures[0][0], pictures[1][0]) << "both etched while closed";
}

// An open Office title is joined to its popup: only the part of its bottom
// edge over the popup takes the popup's colour; opening upward, the top edge.
TEST_F(MenuBarTitleTest, OpenOfficeTitleErasesTheEdgeOverThePopup)
{
    const int style = UISTYLE_OFFICE2007;
    TestWindow host(400, 100);
    HWND window = barOn(host.handle(), style);
    MenuExMenu* record = titleRecord(window, firstTitle);
    const RECT rect = itemRect(window, firstTitle);
    const int width = rect.right - rect.left;
    record->openedFromButton = 255;
    titleScreenLeft = 100;
    titleWidth = width;
    popupScreenLeft = 110;  // pushed right by 10
    openPopupWidth = 200;
    popupOpensUpward = 0;
    Canvas canvas(400, 60);
    EXPECT_EQ(drawItem(GetParent(window), window, firstTitle, 0x40, canvas.dc), CDRF_SKIPDEFAULT);
    const uint32_t frame = officePixel(style, 12), joined = officePixel(style, 11);
    const int bottom = rect.bottom - 1;
    EXPECT_EQ(canvas.at(rect.left + 9, bottom), frame);
    EXPECT_EQ(canvas.at(rect.left + 10, bottom), joined);
    EXPECT_EQ(canvas.at(rect.left + width - 2, bottom), joined);
    EXPECT_EQ(canvas.at(rect.left + width - 1, bottom), frame);
    EXPECT_EQ(canvas.at(rect.left + 12, rect.top), frame);

    popupOpensUpward = -1;
    canvas.clear();
    drawItem(GetParent(window), window, firstTitle, 0x40, canvas.dc);
    EXPECT_EQ(canvas.at(rect.left + 12, rect.top), joined);
    EXPECT_EQ(canvas.at(rect.left + 9, rect.top), frame);
    EXPECT_EQ(canvas.at(rect.left + 12, bottom), frame);

    // A popup as wide as the title's reach: the whole edge less its corners.
    popupOpensUpward = 0;
    popupScreenLeft = titleScreenLeft;
    canvas.clear();
    drawItem(GetParent(window), window, firstTitle, 0x40, canvas.dc);
    EXPECT_EQ(canvas.at(rect.left, bottom), frame);
    EXPECT_EQ(canvas.at(rect.left + 1, bottom), joined);
    EXPECT_EQ(canvas.at(rect.right - 2, bottom), joined);
    record->openedFromButton = 0;
}

}  // namespace
