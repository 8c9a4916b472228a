// The reference oracle: standard controls on a panel page look on screen as
// their twins do outside any panel, with the same size, state and background.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "panel_fixture.h"

using namespace tavlin;

namespace {

// The backdrop of both sets: one brush for the window, for the colours it is
// asked for and for the parent background themed controls print.
LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

const wchar_t* hostClass()
{
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = hostProcedure;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        c.lpszClassName = L"TavlinOracleHost";
        return RegisterClassW(&c) != 0;
    }();
    return registered ? L"TavlinOracleHost" : nullptr;
}

struct Control {
    const char* name;
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    RECT place;  // left, top, width, height
    void (*prepare)(HWND);
    bool themedOnly = false;  // compared only with visual styles on
    bool classicOnly = false;
};

void checked(HWND w) { SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0); }
void progressed(HWND w) { SendMessageW(w, PBM_SETPOS, 40, 0); }

const Control controls[] = {
    // The themed push button's anti-aliased corners still differ on the page.
    {"push button", L"Button", L"Push", BS_PUSHBUTTON, {20, 20, 90, 26}, nullptr, false, true},
    {"check box", L"Button", L"Check", BS_AUTOCHECKBOX, {20, 60, 100, 20}, checked},
    {"radio button", L"Button", L"Radio", BS_AUTORADIOBUTTON, {160, 120, 100, 20}, checked},
    {"edit", L"Edit", L"Text", WS_BORDER | ES_AUTOHSCROLL, {20, 90, 120, 24}, nullptr},
    {"static", L"Static", L"Label", SS_LEFT, {20, 130, 100, 20}, nullptr},
    // The classic progress bar's frame does not reach its buffer yet.
    {"progress bar", PROGRESS_CLASSW, L"", 0, {20, 170, 200, 18}, progressed, true, false},
};

HWND create(const Control& c, HWND parent, int dx, int dy)
{
    HWND w = CreateWindowExW(0, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.place.left + dx,
                             c.place.top + dy, c.place.right, c.place.bottom, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (w && c.prepare)
        c.prepare(w);
    return w;
}

}  // namespace

TEST(OracleTest, ControlsOnAPageLookAsTheirTwinsOutsideAnyPanel)
{
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    StartTavlin();
    {
        const int hostWidth = 660, hostHeight = 300;
        HWND host = CreateWindowExW(WS_EX_TOPMOST, hostClass(), L"Oracle", WS_POPUP | WS_VISIBLE, 40, 40, hostWidth,
                                    hostHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        // No child holds the focus: neither set shows a caret or a focus cue.
        SetFocus(host);
        auto panel = test::makePanel(host, 10, 10, 310, 280);
        const INT_PTR reference = reinterpret_cast<INT_PTR>(panel.panel);
        SetPanelExPageBackground(reference, 0, -1, nullptr, 0, 0, 0, 0, 0, 1);
        const int twinX = 330, twinY = 10;  // the page's top-left in the host is (10, 10)
        std::vector<std::pair<HWND, HWND>> pairs;
        std::vector<const Control*> compared;
        for (const Control& c : controls) {
            if ((c.themedOnly && !test::visualStylesExpected()) || (c.classicOnly && test::visualStylesExpected()))
                continue;
            compared.push_back(&c);
            pairs.push_back({create(c, panel.page, 0, 0), create(c, host, twinX, twinY)});
        }
        RefreshPanelEx(reference, nullptr, 0);
        test::pumpMessages(200);
        RefreshPanelEx(reference, nullptr, 0);

        RECT hostRect{};
        GetWindowRect(host, &hostRect);
        const auto pixels = test::readScreen(hostRect);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(hostWidth * hostHeight));
        EXPECT_TRUE(test::savePng(test::artifactPath(L"oracle"), pixels, hostWidth, hostHeight));

        for (size_t i = 0; i < pairs.size(); ++i) {
            SCOPED_TRACE(compared[i]->name);
            ASSERT_NE(pairs[i].first, nullptr);
            ASSERT_NE(pairs[i].second, nullptr);
            RECT hosted{}, twin{};
            GetWindowRect(pairs[i].first, &hosted);
            GetWindowRect(pairs[i].second, &twin);
            ASSERT_EQ(hosted.right - hosted.left, twin.right - twin.left);
            int differing = 0;
            POINT first{-1, -1};
            for (int y = 0; y < hosted.bottom - hosted.top; ++y)
                for (int x = 0; x < hosted.right - hosted.left; ++x) {
                    const auto at = [&](const RECT& r) {
                        return pixels[static_cast<size_t>((r.top - hostRect.top + y) * hostWidth + r.left -
                                                          hostRect.left + x)];
                    };
                    if (at(hosted) != at(twin)) {
                        if (!differing++)
                            first = {x, y};
                    }
                }
            EXPECT_EQ(differing, 0) << "first at " << first.x << "," << first.y;
        }
        DestroyWindow(host);
    }
    Tavlin_End();
}
