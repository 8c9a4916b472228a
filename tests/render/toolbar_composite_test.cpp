// Toolbars on a page: their transparent parts show the page drawn now, after
// any order of partial and full refreshes over a changed background, and a
// toolbar's erase-time drawing (the Office strip of the library's toolbars)
// stays over that drawing.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "core/image_internal.h"
#include "menus/menus_internal.h"
#include "panel_fixture.h"
#include "skin/skin_internal.h"

#include <commctrl.h>

using namespace tavlin;
using test::TrackedTest;

namespace {

INT_PTR ref(HWND window) { return reinterpret_cast<INT_PTR>(window); }

constexpr RECT toolBarPlace{20, 40, 420, 70};

// A flat transparent toolbar of three text buttons, as a program makes one.
HWND makeFlatToolBar(HWND page)
{
    HWND window = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                                  WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | TBSTYLE_LIST |
                                      CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                                  toolBarPlace.left, toolBarPlace.top, toolBarPlace.right - toolBarPlace.left,
                                  toolBarPlace.bottom - toolBarPlace.top, page, nullptr, nullptr, nullptr);
    test::addTextButtons(window);
    return window;
}

// An Office toolbar of the library's on the page: two image buttons over its strip.
HWND makeOfficeToolBar(HWND page, std::vector<HICON>& icons)
{
    const INT_PTR number = CreateToolBarEx(-1, page, 16, 16, 0x2000000);
    for (uint32_t colour : {0xFF0000u, 0x00FF00u}) {
        Image32 image(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.at(x, y) = 0xFF000000u | colour;
        icons.push_back(makeIconFromImage(image));
        ToolBarImageButtonEx(-1, L"", icons.back(), nullptr, nullptr, 0);
    }
    return ToolBarExID(static_cast<int>(number));
}

// A pixel of the Office strip a toolbar of the buttons' size gets, as the
// slot draws it.
uint32_t stripPixel(HWND toolBar, int x, int y)
{
    SIZE size{};
    SendMessageW(toolBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    void* bits = nullptr;
    HBITMAP bitmap = test::makeDibSection(size.cx + 2, size.cy, 32, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT box{0, 0, size.cx + 2, size.cy};
    drawUiStyleBackground(dc, UISTYLE_OFFICE2007, 33, &box, UIBG_BLITCACHE | UIBG_SAMEHEIGHT);
    GdiFlush();
    const uint32_t pixel = static_cast<const uint32_t*>(bits)[y * (size.cx + 2) + x] & 0xFFFFFF;
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return pixel;
}

void setBackground(HWND panel, int value) { SetPanelExPageBackground(ref(panel), 0, value, nullptr, 0, 0, 0, 0, 0, 1); }

class ToolBarCompositeTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(500, 200);
        root = test::makePanel(window->handle(), 0, 0, 480, 160);
        setBackground(root.panel, 3);
        test::pumpMessages(50);
    }
    void TearDown() override
    {
        window.reset();
        TrackedTest::TearDown();
        for (HICON icon : icons)
            DestroyIcon(icon);
    }
    // A toolbar of the kind on the page, shown by a full refresh.
    HWND make(bool office)
    {
        HWND toolBar = office ? makeOfficeToolBar(root.page, icons) : makeFlatToolBar(root.page);
        test::pumpMessages(50);
        RefreshPanelEx(ref(root.panel), nullptr, 0);
        return toolBar;
    }
    void destroy(HWND toolBar, bool office)
    {
        if (!office) {
            DestroyWindow(toolBar);
            return;
        }
        const ToolBarEx* record = findToolBar(reinterpret_cast<intptr_t>(toolBar));
        ASSERT_NE(record, nullptr);
        HWND panel = record->panel;
        FreeToolBarEx(reinterpret_cast<INT_PTR>(toolBar));
        FreePanelEx(ref(panel));
    }
    // The toolbar's client area in the root panel's buffer.
    std::vector<uint32_t> shown(HWND toolBar) const
    {
        return test::readPixels(GetPanelExDC(ref(root.panel)), clientRectIn(toolBar, root.page));
    }
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage root;
    std::vector<HICON> icons;
};

}  // namespace

// A background changed without a redraw, then refreshes of parts of the page
// one after another, then a full refresh: the toolbar's area shows what a
// toolbar made afresh on the new background shows, pixel for pixel, a flat
// transparent one and an Office one, whose strip and its rounded end are
// drawn over the new drawing; a second full refresh changes nothing.
TEST_F(ToolBarCompositeTest, AToolBarShowsTheNewBackgroundAfterPartialRefreshes)
{
    struct Case {
        const char* name;
        std::vector<RECT> parts;
    };
    const Case cases[] = {
        {"a part over its left end", {{0, 30, 120, 80}}},
        {"a part inside it", {{150, 10, 200, 20}}},
        {"two parts", {{0, 0, 60, 100}, {300, 5, 480, 160}}},
        {"a part away from it", {{0, 100, 100, 160}}},
    };
    int background = 2;
    for (const bool office : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(office ? "Office toolbar, " : "flat toolbar, ") + c.name;
            HWND toolBar = make(office);
            const std::vector<uint32_t> before = shown(toolBar);
            setBackground(root.panel, background);
            for (RECT part : c.parts)
                RefreshPanelEx(ref(root.panel), &part, 0);
            RefreshPanelEx(ref(root.panel), nullptr, 0);
            const std::vector<uint32_t> after = shown(toolBar);
            RefreshPanelEx(ref(root.panel), nullptr, 0);
            EXPECT_EQ(shown(toolBar), after) << name;
            const int width = clientRectIn(toolBar, root.page).right - clientRectIn(toolBar, root.page).left;
            if (office) {
                SIZE size{};
                SendMessageW(toolBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
                const int x = size.cx - 2, y = size.cy / 2;
                EXPECT_EQ(after[static_cast<size_t>(y * width + x)] & 0xFFFFFF, stripPixel(toolBar, x, y)) << name;
            }
            destroy(toolBar, office);
            toolBar = make(office);
            const std::vector<uint32_t> fresh = shown(toolBar);
            destroy(toolBar, office);
            EXPECT_NE(after, before) << name;
            ASSERT_EQ(after.size(), fresh.size()) << name;
            size_t differing = 0, first = 0;
            for (size_t i = 0; i < fresh.size(); ++i)
                if (fresh[i] != after[i] && differing++ == 0)
                    first = i;
            EXPECT_EQ(differing, 0u) << name << ": first at (" << first % width << ", " << first / width << ")";
            background = background == 2 ? 3 : 2;
        }
    }
}

// Every composite repaints each toolbar it reaches, once, its erase first,
// and asks the system nothing about it: the refresh's own pass painted what
// was pending, and the compositor sends the paint itself. No validation of a
// toolbar with nothing pending, and no walk of the system's child lists at
// the erase. The pixels stay those of the refresh before.
TEST_F(ToolBarCompositeTest, ARefreshPaintsEachToolBarOnceAskingTheSystemNothing)
{
    constexpr int count = 20;
    std::vector<HWND> toolBars;
    for (int i = 0; i < count; ++i) {
        toolBars.push_back(makeFlatToolBar(root.page));
        SetWindowPos(toolBars.back(), nullptr, (i % 2) * 240, (i / 2) * 16, 230, 14, SWP_NOZORDER);
    }
    test::pumpMessages(50);
    RefreshPanelEx(ref(root.panel), nullptr, 0);
    const RECT page{0, 0, 480, 160};
    const std::vector<uint32_t> before = test::readPixels(GetPanelExDC(ref(root.panel)), page);
    std::vector<std::unique_ptr<test::ProcedureSpy>> spies;
    for (HWND toolBar : toolBars)
        spies.push_back(std::make_unique<test::ProcedureSpy>(toolBar));
    test::WindowQuestionCounter counter;
    RefreshPanelEx(ref(root.panel), nullptr, 0);
    const int questions = counter.count(), redraws = counter.redraws();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(spies[i]->count(WM_PAINT), 1) << "toolbar " << i;
        EXPECT_EQ(spies[i]->count(WM_ERASEBKGND), 1) << "toolbar " << i;
    }
    // 41 and 41 when each toolbar was validated and its erase walked its
    // children, 22 and 22 when it was asked whether painting was pending and
    // redrawn by the system.
    EXPECT_LE(questions, 2);
    EXPECT_LE(redraws, 2);
    EXPECT_EQ(test::readPixels(GetPanelExDC(ref(root.panel)), page), before);
}
