// The utility functions as exported, and LimitWindowSize on real windows.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "core/core_internal.h"
#include "render/render_internal.h"
#include "test_support.h"

using namespace tavlin;

// Calls exported helpers and compares exact results: number packing and colour blending from a
// table, window size limits, window opening, the exception guard and a container's forwarding. The
// window tests act on real Win32 windows and read back either the system's rectangle or the
// library's record of the window. The tests that read such a record call StartTavlin before they
// create the window. The guard test relies on a running count of escaped exceptions, the container
// test on a shared log of messages.
TEST(UtilityTest, WordsAndColours)
{
    struct Case {
        const char* what;
        int value, expected;
    };
    // Parts are not masked: red 256 carries into the next byte, so MakeRGB gives 256 and
    // MakeColour reaches the alpha byte with 0x1000000. MakeRGB puts red lowest, so 1, 2, 3 gives
    // 0x030201, while MakeColor puts alpha highest and blue lowest. The blend weight runs from 0
    // to 256: white at 128 gives 255 * 128 / 256 = 127.5, cut to 0x7F. The alpha bytes of both
    // inputs are dropped.
    const Case cases[] = {
        {"LWord(-1)", LWord(-1), 65535},
        {"HWord(-1)", HWord(-1), 65535},
        {"HWord(0x12345678)", HWord(0x12345678), 0x1234},
        {"LWord(0x12345678)", LWord(0x12345678), 0x5678},
        {"makeLong(-1,-1)", makeLong(-1, -1), -1},
        {"makeLong(0x12345,2)", makeLong(0x12345, 2), 0x00022345},
        {"MakeRGB(255,255,255)", MakeRGB(255, 255, 255), 0xFFFFFF},
        {"MakeRGB(256,0,0)", MakeRGB(256, 0, 0), 256},
        {"MakeRGB(1,2,3)", MakeRGB(1, 2, 3), 0x030201},
        {"MakeColour(255,0,0,0)", MakeColour(255, 0, 0, 0), static_cast<int>(0xFF000000)},
        {"MakeColour(0,256,0,0)", MakeColour(0, 256, 0, 0), 0x1000000},
        {"MakeColor(1,2,3,4)", MakeColor(1, 2, 3, 4), 0x01020304},
        {"AlphaBlendColour(black,white,128)", AlphaBlendColour(0x000000, 0xFFFFFF, 128), 0x7F7F7F},
        {"AlphaBlendColour(a,b,0)", AlphaBlendColour(0xFF123456, 0x00654321, 0), 0x123456},
        {"AlphaBlendColor(a,b,256)", AlphaBlendColor(0x00123456, 0xFF654321, 256), 0x654321},
        {"darkenChannel(128,200)", darkenChannel(128, 200), 100},
        {"darkenChannel(255,200)", darkenChannel(255, 200), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.what;
    EXPECT_EQ(TavlinVersion(), 2.0f);
}

TEST(UtilityTest, LimitWindowSizeOnAnUntrackedWindowDoesNothing)
{
    test::TestWindow window(300, 200);
    // The answer is 1 although nothing is resized, so a caller cannot tell from it whether the
    // limits took effect; a null window gets the same 1.
    EXPECT_EQ(LimitWindowSize(window.handle(), 400, 100, 0, 0), 1);
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(LimitWindowSize(nullptr, 1, 1, 1, 1), 1);
}

TEST(UtilityTest, LimitWindowSizeOnATrackedWindowStoresTheLimitsAndResizesIntoThem)
{
    StartTavlin();
    HWND window = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    TrackWin* record = trackRecordOf(window);
    ASSERT_NE(record, nullptr);
    struct Case {
        int minWidth, minHeight, maxWidth, maxHeight;
        RECT expected;  // the outer rectangle afterwards
    };
    // The cases share one window, so each starts from the size the one before it left: the third
    // shrinks the 400 x 200 of the second to 350 x 150, which the fourth then finds within its
    // limits. Reordering them changes the expected rectangles.
    const Case cases[] = {
        {0, 0, 0, 0, {100, 100, 400, 300}},          // all limits 0: stored, nothing resized
        {400, 100, 0, 0, {100, 100, 500, 300}},      // 300 x 200 at least 400 x 100: 400 wide, 200 high
        {0, 0, 350, 150, {100, 100, 450, 250}},      // both too large: shrunk, left and top kept
        {200, 100, 500, 300, {100, 100, 450, 250}},  // within the limits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimitWindowSize(window, c.minWidth, c.minHeight, c.maxWidth, c.maxHeight), 1);
        // The flag is set even when all four limits are 0, where 0 stands for no limit.
        EXPECT_EQ(record->sizeLimited, 1);
        EXPECT_EQ(record->minWidth, c.minWidth);
        EXPECT_EQ(record->minHeight, c.minHeight);
        EXPECT_EQ(record->maxWidth, c.maxWidth);
        EXPECT_EQ(record->maxHeight, c.maxHeight);
        RECT outer{};
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, c.expected.left) << c.minWidth << "," << c.maxWidth;
        EXPECT_EQ(outer.top, c.expected.top) << c.minWidth << "," << c.maxWidth;
        EXPECT_EQ(outer.right, c.expected.right) << c.minWidth << "," << c.maxWidth;
        EXPECT_EQ(outer.bottom, c.expected.bottom) << c.minWidth << "," << c.maxWidth;
    }
    Tavlin_End();
}

TEST(UtilityTest, OpenWindowExMakesTheInnerSizeAndSetWindowFontSends)
{
    HWND window = OpenWindowEx(L"Tavlin", 20, 30, 320, 240, 0, 0, nullptr);
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    EXPECT_STREQ(title, L"Tavlin");

    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 50, 20, window, nullptr, nullptr, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SetWindowFont(edit, font);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), font);
    DestroyWindow(window);
    // A top-level window of the facility ends the event loop when destroyed.
    MSG message;
    // PM_REMOVE also takes the quit message out of this thread's queue; left there, it would end
    // the message loop of a later test.
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The export guard turns any exception into the function's failure value.
namespace {
int WINAPI guardedThrower(int kind)
try {
    if (kind == 0)
        throw std::length_error("too long");
    // An int does not derive from std::exception, so the guard needs a catch-all handler to return
    // -3 here.
    if (kind == 1)
        throw 42;
    return 7;
} TAVLIN_EXPORT_GUARD(-3)

const wchar_t* WINAPI guardedTextThrower()
try {
    throw std::bad_alloc();
} TAVLIN_EXPORT_GUARD(L"")
}  // namespace

TEST(UtilityTest, TheExportGuardAnswersTheFailureValueForAnyException)
{
    // The count runs on across calls, so the checks are relative to its value here. A normal
    // return leaves it alone, and the three throws below (length_error, int, bad_alloc) add one
    // each.
    const long before = escapedExceptionCount();
    EXPECT_EQ(guardedThrower(2), 7);
    EXPECT_EQ(escapedExceptionCount(), before);
    EXPECT_EQ(guardedThrower(0), -3);
    EXPECT_EQ(guardedThrower(1), -3);
    EXPECT_STREQ(guardedTextThrower(), L"");
    EXPECT_EQ(escapedExceptionCount(), before + 3);
}

// A container hands its children's commands, notifications and colour
// questions to its parent, and is tracked as a container.
TEST(UtilityTest, ContainerPassesNotificationsToItsParent)
{
    StartTavlin();
    ASSERT_TRUE(registerContainerWindowClass());
    test::TestWindow parent;
    HWND container = CreateWindowExW(0, containerWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                     parent.handle(), reinterpret_cast<HMENU>(15), GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(container);
    TrackWin* record = trackRecordOf(container);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, KIND_CONTAINER);

    for (UINT message : {static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_NOTIFY),
                         static_cast<UINT>(WM_CTLCOLORSTATIC), static_cast<UINT>(WM_CTLCOLORBTN)}) {
        test::seenMessages().clear();
        // SendMessageW returns after the window has handled the message, so a forwarded copy is
        // already in the log. The 0x1234 marks the copy as the one sent here.
        SendMessageW(container, message, 0x1234, 0);
        bool reached = false;
        for (const test::SeenMessage& seen : test::seenMessages())
            reached |= seen.window == parent.handle() && seen.message == message && seen.wParam == 0x1234;
        EXPECT_TRUE(reached) << "message " << std::hex << message;
    }
    // Other messages stay with the container.
    test::seenMessages().clear();
    SendMessageW(container, WM_USER + 7, 0, 0);
    for (const test::SeenMessage& seen : test::seenMessages())
        EXPECT_NE(seen.message, static_cast<UINT>(WM_USER + 7));
    DestroyWindow(container);
}
