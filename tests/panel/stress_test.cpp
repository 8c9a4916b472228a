// Panels in numbers: many created and freed leave nothing behind, and a worker
// that keeps refreshing while panels go never touches a freed record.
#include <gtest/gtest.h>

#include <atomic>

#include "core/core_internal.h"
#include "panel_fixture.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

HWND child(const wchar_t* className, HWND parent, int x)
{
    return CreateWindowExW(0, className, L"x", WS_CHILD | WS_VISIBLE, x, 5, 40, 20, parent, nullptr, nullptr, nullptr);
}

// A panel with two pages (one with an image), standard controls and a nested
// panel, refreshed once. Returns its number.
INT_PTR buildPanel(HWND parent, HBITMAP image)
{
    const INT_PTR panel = CreatePanelEx(Tavlin_Any, parent, 0, 0, 200, 120, nullptr);
    HWND page = AddPanelExPage(panel, -1);
    AddPanelExImagePage(panel, -1, image, 0, 0, 0, 0, 0x1000);
    child(L"Button", page, 0);
    child(L"Edit", page, 50);
    child(L"Static", page, 100);
    const INT_PTR nested = CreatePanelEx(Tavlin_Any, page, 10, 40, 100, 60, nullptr);
    HWND nestedPage = AddPanelExPage(nested, -1);
    child(L"ListBox", nestedPage, 0);
    RefreshPanelEx(nested, nullptr, 0);
    return panel;
}

std::atomic<INT_PTR> target{0};
std::atomic<bool> stop{false};
std::atomic<int> refreshes{0};

DWORD WINAPI refreshUntilStopped(void*)
{
    for (int i = 0; !stop; ++i) {
        const INT_PTR panel = target.load();
        RECT area{0, 0, 20, 20};
        refreshes += RefreshPanelEx(panel, (i & 1) ? &area : nullptr, (i & 2) ? 4 : 0);
        SetPanelExPageAlpha(panel, 0, 200 + (i & 7), 0);
    }
    return 0;
}

}  // namespace

class StressTest : public TrackedTest {};

TEST_F(StressTest, TwoHundredPanelsWithControlsLeaveNothingBehind)
{
    test::TestWindow window(400, 300);
    HDC screen = GetDC(nullptr);
    HBITMAP image = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    // Batches of twenty: half freed at once, half with their parent below.
    auto batch = [&](std::vector<INT_PTR>& numbers) {
        std::vector<INT_PTR> alive;
        for (int i = 0; i < 20; ++i) {
            const INT_PTR panel = buildPanel(window.handle(), image);
            ASSERT_NE(panel, 0);
            numbers.push_back(panel);
            if (i % 2)
                FreePanelEx(panel);
            else
                alive.push_back(panel);
        }
        for (INT_PTR panel : alive)
            FreePanelEx(panel);
        test::pumpMessages(20);
    };
    // The first batches make what lives for the process: classes, theme data,
    // and the system's caches, which settle over two batches.
    std::vector<INT_PTR> numbers;
    batch(numbers);
    batch(numbers);
    const size_t objects = test::liveGdiObjects();
    const size_t records = liveTrackRecords.size();
    ASSERT_GT(objects, 0u);
    numbers.clear();
    for (int round = 0; round < 10; ++round)
        batch(numbers);
    EXPECT_EQ(numbers.size(), 200u);
    EXPECT_EQ(test::liveGdiObjects(), objects);
    EXPECT_EQ(liveTrackRecords.size(), records);
    for (INT_PTR panel : numbers)
        EXPECT_EQ(lookupControlHandle(panel), nullptr);
    DeleteObject(image);
}

TEST_F(StressTest, AWorkerRefreshingWhilePanelsAreDestroyed)
{
    test::TestWindow window(400, 300);
    stop = false;
    HANDLE worker = CreateThread(nullptr, 0, refreshUntilStopped, nullptr, 0, nullptr);
    for (int i = 0; i < 100; ++i) {
        const INT_PTR panel = buildPanel(window.handle(), nullptr);
        target = (i & 1) ? reinterpret_cast<INT_PTR>(PanelExID(panel, -1)) : panel;
        test::pumpMessages(2);
        FreePanelEx(panel);
        test::pumpMessages(1);
    }
    stop = true;
    // The worker may be waiting for this thread to paint.
    while (MsgWaitForMultipleObjects(1, &worker, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        test::pumpMessages(1);
    CloseHandle(worker);
    EXPECT_GT(refreshes.load(), 0);
}
