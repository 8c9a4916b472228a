// Skin updates: who receives WM_SKINUPDATE and in what state, nested passes,
// and the updates SetSkinProperty and the colour theme start.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "skin/skin_internal.h"
#include "skin_file_fixtures.h"
#include "tavlin.h"
#include "test_support.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

struct Receipt {
    HWND window;
    LPARAM skin;
    bool subclassed;
    bool watchedVisible;  // whether the watched window had WS_VISIBLE then
};

std::vector<Receipt> receipts;
HWND watchedWindow = nullptr;
HWND nestFrom = nullptr;
WNDPROC classProcedure = nullptr;

bool visible(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

void record(HWND window, LPARAM skin, bool subclassed)
{
    receipts.push_back({window, skin, subclassed, watchedWindow && visible(watchedWindow)});
    if (window == nestFrom) {
        nestFrom = nullptr;
        UpdateSkins(0);  // a pass started from inside a pass
    }
}

LRESULT CALLBACK treeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SKINUPDATE) {
        record(window, lParam, false);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK subclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SKINUPDATE) {
        record(window, lParam, true);
        return 0;
    }
    return CallWindowProcW(classProcedure, window, message, wParam, lParam);
}

// A window that paints itself in paintColour; a skin update changes the
// colour without asking for a repaint, as a control re-applying its skin
// inside a frozen window does.
COLORREF paintColour = RGB(0, 0, 255);

LRESULT CALLBACK paintedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SKINUPDATE:
        paintColour = RGB(255, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(paintColour);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

COLORREF pixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// A fixed tree: a visible top-level window with a visible child (which has a
// child of its own), a hidden child and a subclassed child; and a hidden
// top-level window with a visible child.
class SkinUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::registerWindowClass(L"TavlinSkinUpdateTree", treeProcedure);
        classProcedure = treeProcedure;
        top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
        child = make(WS_CHILD | WS_VISIBLE, top);
        grandchild = make(WS_CHILD | WS_VISIBLE, child);
        hiddenChild = make(WS_CHILD, top);
        subclassed = make(WS_CHILD | WS_VISIBLE, top);
        SetWindowLongPtrW(subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProcedure));
        hiddenTop = make(WS_OVERLAPPEDWINDOW, nullptr);
        hiddenTopChild = make(WS_CHILD | WS_VISIBLE, hiddenTop);
        receipts.clear();
        watchedWindow = nestFrom = nullptr;
    }
    void TearDown() override
    {
        DestroyWindow(top);
        DestroyWindow(hiddenTop);
        globalSkinColourTheme.clear();
    }
    static HWND make(DWORD style, HWND parent)
    {
        return CreateWindowExW(0, L"TavlinSkinUpdateTree", L"", style, 0, 0, 200, 100, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    std::vector<Receipt> receiptsOf(HWND window) const
    {
        std::vector<Receipt> found;
        for (const Receipt& receipt : receipts)
            if (receipt.window == window)
                found.push_back(receipt);
        return found;
    }
    size_t indexOf(HWND window) const
    {
        for (size_t i = 0; i < receipts.size(); ++i)
            if (receipts[i].window == window)
                return i;
        return receipts.size();
    }
    HWND top, child, grandchild, hiddenChild, subclassed, hiddenTop, hiddenTopChild;
};

}  // namespace

TEST_F(SkinUpdateTest, DescendantsReceiveTheUpdateWithTheirVisibleParentFrozen)
{
    const int skin = CreateSkin(L"walk");
    watchedWindow = child;
    ASSERT_EQ(UpdateSkins(skin), 1);

    std::set<HWND> receivers;
    for (const Receipt& receipt : receipts) {
        receivers.insert(receipt.window);
        EXPECT_EQ(receipt.skin, skin);
    }
    EXPECT_EQ(receivers, (std::set<HWND>{child, grandchild, hiddenChild, subclassed, hiddenTopChild}));
    EXPECT_EQ(receipts.size(), receivers.size());
    EXPECT_LT(indexOf(child), indexOf(grandchild));
    // The child is frozen just before its own procedure runs, so it and its
    // descendants re-apply their skins inside a frozen window.
    EXPECT_FALSE(receiptsOf(child)[0].watchedVisible);
    EXPECT_FALSE(receiptsOf(grandchild)[0].watchedVisible);
    // The subclassed child gets it in its current procedure.
    EXPECT_TRUE(receiptsOf(subclassed)[0].subclassed);
    // Under a hidden top-level window nothing is frozen.
    watchedWindow = hiddenTopChild;
    receipts.clear();
    ASSERT_EQ(UpdateSkins(0), 1);
    EXPECT_TRUE(receiptsOf(hiddenTopChild)[0].watchedVisible);
    EXPECT_EQ(receiptsOf(hiddenTopChild)[0].skin, 0);
    for (HWND window : {child, grandchild, subclassed, hiddenTopChild})
        EXPECT_TRUE(visible(window));

    FreeSkin(skin);
    receipts.clear();
    EXPECT_EQ(UpdateSkins(skin), 0);
    EXPECT_EQ(UpdateSkins(-5), 0);
    EXPECT_TRUE(receipts.empty());
}

TEST_F(SkinUpdateTest, FrozenWindowsShowTheirNewLookAfterThePass)
{
    registerWindowClass(L"TavlinSkinUpdatePainted", paintedProcedure);
    paintColour = RGB(0, 0, 255);
    auto make = [](HWND parent, int x, int y, int width, int height) {
        return CreateWindowExW(0, L"TavlinSkinUpdatePainted", L"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    };
    HWND frozen = make(top, 10, 10, 80, 60);
    HWND inner = make(frozen, 40, 20, 30, 30);
    ASSERT_TRUE(waitUntil([&] {
        return pixelOf(frozen, 5, 5) == RGB(0, 0, 255) && pixelOf(inner, 5, 5) == RGB(0, 0, 255);
    }));
    ASSERT_EQ(UpdateSkins(0), 1);
    // Repainted by the pass itself, before any message is pumped.
    EXPECT_EQ(pixelOf(frozen, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(pixelOf(inner, 5, 5), RGB(255, 0, 0));
    EXPECT_TRUE(visible(frozen));
}

TEST_F(SkinUpdateTest, APassStartedDuringAPassLeavesNothingFrozen)
{
    nestFrom = grandchild;
    ASSERT_EQ(UpdateSkins(0), 1);
    EXPECT_EQ(nestFrom, nullptr);  // the inner pass ran
    EXPECT_EQ(receiptsOf(subclassed).size(), 2u);
    for (HWND window : {child, grandchild, subclassed, hiddenTopChild})
        EXPECT_TRUE(visible(window)) << window;
}

TEST_F(SkinUpdateTest, SettingValuesAndThemesUpdateOnce)
{
    const int skin = CreateSkin(L"auto");
    EXPECT_EQ(SetSkinProperty(skin, L"c", L"s", L"p", L"top: 1;"), 1);
    ASSERT_EQ(receiptsOf(child).size(), 1u);
    EXPECT_EQ(receiptsOf(child)[0].skin, skin);

    SetSkinAutoUpdate(skin, 0);
    receipts.clear();
    SetSkinProperty(skin, L"c", L"s", L"p", L"top: 2;");
    EXPECT_TRUE(receipts.empty());

    // Loading a skin sets every property without updating.
    ScratchFolder folder;
    ASSERT_TRUE(writeFile(folder / L"loaded.skn",
                          "<Skin><Component id=\"c\"><State id=\"s\"><Property id=\"p\">top: 1;</Property>"
                          "<Property id=\"q\">top: 2;</Property></State></Component></Skin>"));
    const int loaded = LoadSkin((folder / L"loaded").c_str());
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(GetSkinAutoUpdate(loaded), 1);
    EXPECT_TRUE(receipts.empty());

    EXPECT_EQ(SetGlobalSkinColourTheme(L"  OLIVE "), 1);
    EXPECT_STREQ(GetGlobalSkinColourTheme(), L"olive");
    ASSERT_EQ(receiptsOf(child).size(), 1u);
    EXPECT_EQ(receiptsOf(child)[0].skin, 0);
    FreeSkin(skin);
    FreeSkin(loaded);
}
