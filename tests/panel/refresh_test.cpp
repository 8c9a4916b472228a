// RefreshPanelEx: every redraw goes through the composition root's page, the
// area joins the root's invalid region, and the end-of-paint step empties it.
#include <gtest/gtest.h>

#include "panel_fixture.h"

using namespace tavlin;
using test::TrackedTest;

namespace {

bool regionIsEmpty(HRGN region)
{
    RECT box{};
    return region && GetRgnBox(region, &box) == NULLREGION;
}

}  // namespace

// An outer panel on the program window, and an inner one at (30, 20) on its page.
class RefreshTest : public TrackedTest {
protected:
    void SetUp() override
    {
        TrackedTest::SetUp();
        window = std::make_unique<test::TestWindow>(500, 400);
        outer = test::makePanel(window->handle(), 0, 0, 300, 200);
        inner = test::makePanel(outer.page, 30, 20, 100, 80);
    }
    RenderState& state() { return outer.record()->renderState; }
    std::unique_ptr<test::TestWindow> window;
    test::PanelAndPage outer, inner;
};

TEST_F(RefreshTest, TheRootPageRepaintsAndTheRectangleComesBackInItsCoordinates)
{
    RECT area{1, 2, 11, 12};
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), &area, 0), 1);
    EXPECT_EQ(area.left, 31);
    EXPECT_EQ(area.top, 22);
    EXPECT_EQ(area.right, 41);
    EXPECT_EQ(area.bottom, 32);
    EXPECT_EQ(outer.renders(), 1);
    // The paint's end step left an empty region.
    EXPECT_TRUE(regionIsEmpty(state().invalidRegion));

    // Flag 2 does nothing and says it did.
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), nullptr, 2), 1);
    EXPECT_EQ(outer.renders(), 1);

    // The message refreshes like a call without rectangle and flags.
    EXPECT_EQ(SendMessageW(inner.panel, WM_REFRESHPANELEX, 0, 0), 0);
    EXPECT_EQ(outer.renders(), 2);

    // Flag 4 only invalidates: the paint comes with the next pump.
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(outer.panel), nullptr, 4), 1);
    EXPECT_EQ(outer.renders(), 2);
    UpdateWindow(outer.page);
    EXPECT_EQ(outer.renders(), 3);
}

TEST_F(RefreshTest, RedrawOffAndInvisiblePanels)
{
    // The panel's own redraw off skips with 1; the root's gives 0.
    PanelEx* innerPanel = inner.record();
    innerPanel->redrawOff = 1;
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), nullptr, 0), 1);
    innerPanel->redrawOff = 0;
    EXPECT_EQ(setPanelExRedraw(reinterpret_cast<INT_PTR>(inner.panel), 0), 1);
    EXPECT_EQ(outer.record()->redrawOff, 1);
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), nullptr, 0), 0);
    setPanelExRedraw(reinterpret_cast<INT_PTR>(inner.panel), 1);
    EXPECT_EQ(outer.renders(), 0);

    // Nothing of a panel outside its enclosing panel is visible.
    MoveWindow(inner.panel, 400, 20, 100, 80, FALSE);
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), nullptr, 0), 0);
    MoveWindow(inner.panel, 250, 20, 100, 80, FALSE);
    RECT area{0, 0, 100, 80};
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), &area, 0), 1);

    // A panel without pages is in no composition.
    const INT_PTR bare = CreatePanelEx(Tavlin_Any, outer.page, 0, 0, 10, 10, nullptr);
    EXPECT_EQ(RefreshPanelEx(bare, nullptr, 0), 0);
}

namespace {

INT_PTR innerPanel, outerPanel;
int reentry, fromWorker;

DWORD WINAPI refreshFromWorker(void*)
{
    RECT area{5, 5, 15, 15};
    fromWorker = RefreshPanelEx(innerPanel, &area, 4);
    return 0;
}

}  // namespace

TEST_F(RefreshTest, ReentryOnOneThreadGives0AndAWorkersAreaStillLands)
{
    innerPanel = reinterpret_cast<INT_PTR>(inner.panel);
    outerPanel = reinterpret_cast<INT_PTR>(outer.panel);
    reentry = fromWorker = -1;
    static HANDLE worker;
    worker = nullptr;
    // The outer page's callback hears its render's paint, inside the refresh
    // and under the composition's lock, which the worker waits for.
    outer.record()->userCallback = test::recordingCallback<81>;
    test::recorder<81>() = {};
    test::recorder<81>().onMessage = [](HWND, UINT message, WPARAM, LPARAM) {
        if (message != WM_PAINT || reentry != -1)
            return;
        reentry = RefreshPanelEx(outerPanel, nullptr, 0);
        worker = CreateThread(nullptr, 0, refreshFromWorker, nullptr, 0, nullptr);
    };
    EXPECT_EQ(RefreshPanelEx(outerPanel, nullptr, 0), 1);
    ASSERT_NE(worker, nullptr);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    EXPECT_EQ(reentry, 0);
    EXPECT_EQ(fromWorker, 1);
    EXPECT_TRUE(PtInRegion(state().invalidRegion, 40, 30));
    test::recorder<81>() = {};
}

TEST_F(RefreshTest, WhileRenderingRefreshesQueueAndTheStateOutlivesOnePaint)
{
    RenderState& s = state();
    // Not rendering: nothing is queued.
    RECT area{0, 0, 10, 10};
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(outer.panel), &area, 0), 1);
    EXPECT_TRUE(s.invalidRects.empty());

    s.rendering = 1;
    const int paints = outer.renders();
    area = {0, 0, 10, 10};
    EXPECT_EQ(RefreshPanelEx(reinterpret_cast<INT_PTR>(inner.panel), &area, 0), 1);
    EXPECT_EQ(outer.renders(), paints);  // waits for the frame
    ASSERT_EQ(s.invalidRects.size(), 1u);
    EXPECT_EQ(s.invalidRects[0].left, 30);
    EXPECT_EQ(s.invalidRects[0].bottom, 30);
    EXPECT_EQ(s.pendingCounter, 1);
    EXPECT_TRUE(PtInRegion(s.invalidRegion, 35, 25));

    auto paint = [&] {
        InvalidateRect(outer.page, nullptr, FALSE);
        UpdateWindow(outer.page);
    };
    paint();
    EXPECT_EQ(s.pendingCounter, 0);
    EXPECT_EQ(s.invalidRects.size(), 1u);
    EXPECT_TRUE(PtInRegion(s.invalidRegion, 35, 25));
    paint();
    EXPECT_TRUE(s.invalidRects.empty());
    EXPECT_TRUE(regionIsEmpty(s.invalidRegion));

    // A refresh on the render thread itself does not hold the state back.
    renderThreadId = GetCurrentThreadId();
    RefreshPanelEx(reinterpret_cast<INT_PTR>(outer.panel), nullptr, 0);
    EXPECT_EQ(s.pendingCounter, 0);
    EXPECT_EQ(s.invalidRects.size(), 1u);
    renderThreadId = 0;
    s.rendering = 0;
}

TEST_F(RefreshTest, QueuedRectanglesSelectWhatIsRedrawn)
{
    PanelEx* root = outer.record();
    EXPECT_EQ(rectNeedsRedraw(root, RECT{500, 500, 600, 600}), 1);  // nothing queued: everything
    root->renderState.invalidRects = {RECT{10, 10, 20, 20}};
    struct Case {
        RECT rectangle;
        int expected;
    };
    const Case cases[] = {
        {{20, 20, 30, 30}, 1},  // touching a corner
        {{0, 0, 10, 10}, 1},
        {{21, 10, 30, 20}, 0},  // one pixel away
        {{10, 0, 20, 9}, 0},
        {{12, 12, 13, 13}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rectNeedsRedraw(root, c.rectangle), c.expected)
            << c.rectangle.left << "," << c.rectangle.top << "," << c.rectangle.right << "," << c.rectangle.bottom;
    root->renderState.invalidRects.clear();
}

TEST(RefreshWithoutHookTest, PanelsOutsideAnyCompositionAreNotRefreshed)
{
    Tavlin_Init();  // no StartTavlin: no window of this thread is tracked
    test::TestWindow window;
    const INT_PTR panel = CreatePanelEx(Tavlin_Any, window.handle(), 0, 0, 100, 100, nullptr);
    ASSERT_NE(AddPanelExPage(panel, -1), nullptr);
    EXPECT_EQ(RefreshPanelEx(panel, nullptr, 0), 0);
    EXPECT_EQ(RefreshPanelEx(panel, nullptr, 2), 0);
    Tavlin_End();
}
