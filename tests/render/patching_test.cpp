// The patches installed by Tavlin_Init: all 19 functions, once per process,
// with every call still reaching the system (no window is hosted here), and
// CreateCaret's 5 x 6 default for a zero size.
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "render/render_internal.h"

#include <cstring>
#include <vector>

#include "test_support.h"

using namespace tavlin;
using namespace tavlin::test;

namespace {

// The exported address of a patched function, as a program finds it.
const uint8_t* exportOf(const PatchedFunction& function)
{
    return reinterpret_cast<const uint8_t*>(getProcAddressWide(GetModuleHandleW(function.library), function.name));
}

// Where the patched jump of an export leads (past a leading short jump).
const uint8_t* patchedJumpDestination(const uint8_t* code)
{
    if (code[0] == 0xEB)
        code += 2 + static_cast<int8_t>(code[1]);
    if (code[0] != 0xE9)
        return nullptr;
    int32_t offset;
    std::memcpy(&offset, code + 1, 4);
    return code + 5 + offset;
}

// The bytes moved into each trampoline on this platform: the thunks
// FF 25 abs32 (6), the stack realignment 8D 4C 24 04 83 E4 F0 (7), the
// hot-patch prologue 8B FF 55 8B EC (5) and F6 05 abs32 01 (7).
int expectedMovedLength(const std::wstring& name)
{
    if (name == L"SetTimer" || name == L"DestroyCaret" || name == L"SetCaretPos" || name == L"wglCreateContext" ||
        name == L"wglMakeCurrent" || name == L"BeginBufferedAnimation")
        return 7;
    if (name == L"SetScrollInfo")
        return 5;
    return 6;
}

LRESULT CALLBACK redWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, red);
        DeleteObject(red);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A popup window of a class that paints its client area red with BeginPaint.
HWND createRedWindow(int x, int y, int width, int height)
{
    const wchar_t* windowClass = registerWindowClass(L"TavlinPatchingRed", redWindowProc);
    EXPECT_NE(windowClass, nullptr);
    return CreateWindowExW(WS_EX_TOPMOST, windowClass, L"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, x, y, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The pixels (0x00RRGGBB) of a window's client area, read through its own DC
// (the null display driver keeps window surfaces, not a screen image).
std::vector<uint32_t> readClient(HWND window, const RECT& box)
{
    pumpMessages(50);
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const COLORREF colour = GetPixel(dc, x, y);
            pixels.push_back(static_cast<uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
        }
    ReleaseDC(window, dc);
    return pixels;
}

// Paints the window now: its whole client area shows red.
testing::AssertionResult paintsRed(HWND window)
{
    UpdateWindow(window);
    RECT client;
    GetClientRect(window, &client);
    for (uint32_t pixel : readClient(window, client))
        if (pixel != 0xFF0000u)
            return testing::AssertionFailure() << "a client pixel is 0x" << std::hex << pixel;
    return testing::AssertionSuccess();
}

int timerCalls = 0;
void CALLBACK countTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerCalls; }

}  // namespace

TEST(PatchingTest, InitPatchesAllEighteenFunctions)
{
    Tavlin_Init();
    for (const PatchedFunction& function : patchedFunctions) {
        SCOPED_TRACE(testing::Message() << function.name);
        EXPECT_NE(*function.entry, nullptr);
        EXPECT_EQ(function.movedLength, expectedMovedLength(function.name));
        const uint8_t* exported = exportOf(function);
        ASSERT_NE(exported, nullptr);
        EXPECT_EQ(*function.exported, exported);
        EXPECT_EQ(patchedJumpDestination(exported), function.replacement);
    }
    EXPECT_NE(passThrough.BeginPaint, nullptr);
    EXPECT_NE(passThrough.wglMakeCurrent, nullptr);
}

TEST(PatchingTest, ASecondStartUpPatchesNothing)
{
    Tavlin_Init();
    struct Snapshot {
        void* entry;
        std::vector<uint8_t> code;
    };
    std::vector<Snapshot> before;
    for (const PatchedFunction& function : patchedFunctions)
        before.push_back({*function.entry, std::vector<uint8_t>(exportOf(function), exportOf(function) + 8)});
    const uint8_t* freeBefore = hookMemNext;

    Tavlin_Init();
    Tavlin_End();
    Tavlin_Init();

    EXPECT_EQ(hookMemNext, freeBefore);
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(testing::Message() << patchedFunctions[i].name);
        EXPECT_EQ(*patchedFunctions[i].entry, before[i].entry);
        EXPECT_EQ(std::memcmp(exportOf(patchedFunctions[i]), before[i].code.data(), 8), 0);
    }
    // Tavlin_End unbinds UxTheme, but the patched module stays loaded.
    Tavlin_End();
    EXPECT_NE(GetModuleHandleW(L"UxTheme.dll"), nullptr);
}

TEST(PatchingTest, AnUnhostedWindowStillDraws)
{
    Tavlin_Init();
    HWND window = createRedWindow(40, 40, 120, 80);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(paintsRed(window));

    // GetDC and GetDCEx hand out real DCs that draw on the screen.
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    RECT box{0, 0, 10, 10};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    HDC windowDC = GetDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE);
    ASSERT_NE(windowDC, nullptr);
    EXPECT_EQ(ReleaseDC(window, windowDC), 1);
    HDC wholeWindowDC = GetWindowDC(window);
    ASSERT_NE(wholeWindowDC, nullptr);
    EXPECT_EQ(ReleaseDC(window, wholeWindowDC), 1);
    const std::vector<uint32_t> pixels = readClient(window, RECT{0, 0, 12, 12});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>(y * 12 + x)], x < 10 && y < 10 ? 0u : 0xFF0000u) << x << "," << y;
    DestroyWindow(window);
}

TEST(PatchingTest, CallsPassThroughToTheSystem)
{
    Tavlin_Init();
    HWND window = createRedWindow(40, 40, 120, 80);
    HWND other = createRedWindow(200, 40, 60, 60);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, window, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(window && other && child);

    timerCalls = 0;
    ASSERT_NE(SetTimer(window, 7, 10, countTimer), 0u);
    pumpMessages(200);
    KillTimer(window, 7);
    EXPECT_GT(timerCalls, 0);

    EXPECT_EQ(SetParent(child, other), window);
    EXPECT_EQ(GetParent(child), other);

    RECT update{};
    EXPECT_NE(ScrollWindowEx(window, 0, 5, nullptr, nullptr, nullptr, &update, SW_INVALIDATE), ERROR);

    SCROLLINFO information{sizeof information, SIF_RANGE | SIF_POS, 0, 100, 0, 40, 0};
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &information, TRUE), 40);

    // BeginBufferedAnimation is a stub here; wglCreateContext has no pixel format to work with.
    using BeginAnimation = decltype(&::BeginBufferedAnimation);
    auto beginAnimation = reinterpret_cast<BeginAnimation>(GetProcAddress(GetModuleHandleW(L"UxTheme.dll"), "BeginBufferedAnimation"));
    ASSERT_NE(beginAnimation, nullptr);
    HDC dc = GetDC(window);
    BP_ANIMATIONPARAMS animation{sizeof animation, 0, BPAS_LINEAR, 100};
    RECT target{0, 0, 10, 10};
    HDC from = nullptr, to = nullptr;
    EXPECT_EQ(beginAnimation(window, dc, &target, BPBF_COMPATIBLEBITMAP, nullptr, &animation, &from, &to), nullptr);
    using MakeCurrent = decltype(&::wglMakeCurrent);
    auto makeCurrent = reinterpret_cast<MakeCurrent>(GetProcAddress(GetModuleHandleW(L"Opengl32.dll"), "wglMakeCurrent"));
    ASSERT_NE(makeCurrent, nullptr);
    makeCurrent(nullptr, nullptr);
    ReleaseDC(window, dc);

    DestroyWindow(window);
    DestroyWindow(other);
}

TEST(PatchingTest, CreateCaretGivesAZeroSizeItsDefault)
{
    Tavlin_Init();
    HWND window = createRedWindow(40, 40, 120, 80);
    ASSERT_NE(window, nullptr);
    SetFocus(window);
    struct CaretCase {
        int width, height, expectedWidth, expectedHeight;
    };
    const CaretCase cases[] = {{0, 0, 5, 6}, {3, 0, 3, 6}, {0, 9, 5, 9}, {2, 14, 2, 14}};
    for (const CaretCase& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.width << " x " << entry.height);
        ASSERT_TRUE(CreateCaret(window, nullptr, entry.width, entry.height));
        EXPECT_TRUE(SetCaretPos(10, 20));
        EXPECT_TRUE(ShowCaret(window));
        GUITHREADINFO info{sizeof info};
        ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
        EXPECT_EQ(info.hwndCaret, window);
        EXPECT_EQ(info.rcCaret.left, 10);
        EXPECT_EQ(info.rcCaret.top, 20);
        EXPECT_EQ(info.rcCaret.right - info.rcCaret.left, entry.expectedWidth);
        EXPECT_EQ(info.rcCaret.bottom - info.rcCaret.top, entry.expectedHeight);
        EXPECT_TRUE(HideCaret(window));
        EXPECT_TRUE(DestroyCaret());
    }
    DestroyWindow(window);
}

// Tavlin.dll patches into its own code and pins itself, so the patches keep
// working after the program frees the library.
TEST(PatchingTest, TavlinDllStaysLoadedUnderItsPatches)
{
    HMODULE library = LoadLibraryW(L"Tavlin.dll");
    ASSERT_NE(library, nullptr);
    auto start = reinterpret_cast<int(WINAPI*)()>(GetProcAddress(library, "StartTavlin"));
    ASSERT_NE(start, nullptr);
    start();
    const uint8_t* beginPaint =
        reinterpret_cast<const uint8_t*>(GetProcAddress(GetModuleHandleW(L"User32.dll"), "BeginPaint"));
    const uint8_t* replacement = patchedJumpDestination(beginPaint);
    ASSERT_NE(replacement, nullptr);
    HMODULE owner = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(replacement), &owner));
    EXPECT_EQ(owner, library);

    FreeLibrary(library);
    EXPECT_EQ(GetModuleHandleW(L"Tavlin.dll"), library);
    HWND window = createRedWindow(40, 40, 120, 80);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(paintsRed(window));
    DestroyWindow(window);
}
