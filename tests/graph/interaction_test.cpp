// The graph's pan glide, wheel and box zoom stepped by hand and through the
// animation service, the mouse flags across graphs, and a graph destroyed
// while its animations run.
#include <cmath>

#include "graph_fixture.h"
#include "render/animation.h"

namespace tavlin::test {
namespace {

class GraphInteraction : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        makeRangedGraph();
    }
    void TearDown() override
    {
        // A test that leaves a flag set would block the next one's drag.
        ReleaseCapture();
        GraphTest::TearDown();
        EXPECT_EQ(graphPanning, 0);
        EXPECT_EQ(graphZoomBoxTracking, 0);
    }
    int step(intptr_t kind) { return graphPanZoomAnimation(0, ANIM_STEP, kind, reinterpret_cast<intptr_t>(record)); }
    // One pan frame with the cursor moved by (dx, dy) since the last one.
    int panStep(int dx, int dy)
    {
        POINT cursor{};
        GetCursorPos(&cursor);
        record->panLastX = cursor.x - dx;
        record->panLastY = cursor.y - dy;
        return step(0);
    }
    void startPanByHand() { graphPanZoomAnimation(0, ANIM_START, 0, reinterpret_cast<intptr_t>(record)); }
    HWND plotPage() const { return PanelExID(reinterpret_cast<INT_PTR>(record->plotWindow), 0); }
    bool rangesAre(double xMin, double xMax, double yMin, double yMax) const
    {
        return record->xMin == xMin && record->xMax == xMax && record->yMin == yMin && record->yMax == yMax;
    }
};

TEST_F(GraphInteraction, GlideTable)
{
    struct Case {
        const char* name;
        std::vector<POINT> moves;  // the frames while the button is down
        double velocityX, velocityY;  // at the release
    };
    const Case cases[] = {
        {"steady", {{10, 4}, {10, 4}, {10, 4}}, 30.0 / 3 / 1.9, 12.0 / 3 / 1.9},
        // Two frames held still: the idle count divides the speed.
        {"idle frames", {{10, 0}, {10, 0}, {10, 0}, {0, 0}, {0, 0}}, 30.0 / 5 / (2 * 1.9), 0},
        // Reversing forgets the earlier movement of that axis only.
        {"reversed", {{10, 10}, {10, 10}, {-20, 10}}, -20.0 / 1 / 1.9, 30.0 / 3 / 1.9},
        // No frame counted a sample: 0 / 0 glides nothing.
        {"no samples", {}, 0, 0},
        // Too slow to glide: sqrt(0.105 + 0) is below 0.4.
        {"slow", {{1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record->panX = record->panY = 0;
        startPanByHand();
        double x = 0, y = 0;
        for (const POINT& move : c.moves) {
            EXPECT_EQ(panStep(move.x, move.y), 0);
            x += move.x;
            y += move.y;
        }
        EXPECT_EQ(record->panX, x);
        EXPECT_EQ(record->panY, y);
        record->panState = 0;  // the button's release
        double vx = c.velocityX, vy = c.velocityY;
        int frames = 0;
        for (;;) {
            vx /= 1.05;
            vy /= 1.05;
            x += vx;
            y += vy;
            ++frames;
            const int ended = panStep(0, 0);
            ASSERT_NEAR(record->panVelocityX, vx, 1e-12);
            ASSERT_NEAR(record->panVelocityY, vy, 1e-12);
            ASSERT_NEAR(record->panX, x, 1e-9);
            ASSERT_NEAR(record->panY, y, 1e-9);
            const bool slow = std::sqrt(std::fabs(vx) + std::fabs(vy)) <= 0.1;
            ASSERT_EQ(ended, slow ? 1 : 0) << "frame " << frames;
            if (ended)
                break;
            ASSERT_LT(frames, 1000);
        }
        EXPECT_EQ(record->panState, -1);
    }
}

TEST_F(GraphInteraction, WheelNotchShrinksRangesByTheDecayingSteps)
{
    // The product of (1 + step) over the frames, the step decaying by 1.1 each.
    const auto notchFactor = [](double zoomStep) {
        double factor = 1;
        do {
            factor *= 1 + zoomStep;
            zoomStep /= 1.1;
        } while (std::fabs(zoomStep) > 0.000001);
        return factor;
    };
    const double factor = notchFactor(-0.04);
    zoomGraphByWheel(*record, 120);
    ASSERT_NE(record->zoomAnimationId, -1);
    ASSERT_TRUE(waitUntil([&] { return std::fabs(record->zoomStep) <= 0.000001; }));
    EXPECT_NEAR(record->xMax - record->xMin, 100 * factor, 1e-9);
    EXPECT_NEAR(record->yMax - record->yMin, 100 * factor, 1e-9);

    // A notch back out grows them by the mirrored product.
    const double outFactor = notchFactor(0.04);
    const double before = record->xMax - record->xMin;
    render();
    zoomGraphByWheel(*record, -120);
    ASSERT_TRUE(waitUntil([&] { return std::fabs(record->zoomStep) <= 0.000001; }));
    EXPECT_NEAR(record->xMax - record->xMin, before * outFactor, 1e-9);
}

TEST_F(GraphInteraction, ZoomRefusals)
{
    struct Case {
        const char* name;
        int distance;
        double lastXTick;
        int plotWidth;
    };
    const Case cases[] = {
        {"five decimals refuse zooming in", 120, 0.00001, 400},
        {"beyond 2^52 refuses zooming out", -120, 9007199254740992.0, 400},
        {"before the first paint", 120, 100, 0},
        {"no wheel distance", 0, 100, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record->lastXTick = c.lastXTick;
        record->plotWidth = c.plotWidth;
        record->zoomStep = 0;
        zoomGraphByWheel(*record, c.distance);
        EXPECT_EQ(record->zoomStep, 0);
        pumpMessages(50);
        EXPECT_TRUE(rangesAre(0, 100, 0, 100));
    }
    // A zoom step that finds the plot unmeasured ends without touching the ranges.
    record->plotWidth = 0;
    record->zoomStep = -0.04;
    EXPECT_EQ(step(1), 1);
    EXPECT_TRUE(rangesAre(0, 100, 0, 100));
}

TEST_F(GraphInteraction, FourDecimalsStillZoomIn)
{
    record->firstXTick = record->lastXTick = 0.0001;
    zoomGraphByWheel(*record, 120);
    ASSERT_NE(record->zoomAnimationId, -1);
    ASSERT_TRUE(waitUntil([&] { return std::fabs(record->zoomStep) <= 0.000001; }));
    EXPECT_LT(record->xMax - record->xMin, 100);
}

TEST_F(GraphInteraction, BoxZoomsAboutItsCentreFromEitherCorner)
{
    ASSERT_EQ(record->plotWidth, 400);
    ASSERT_EQ(record->plotHeight, 320);
    POINT origin{0, 0};
    ClientToScreen(record->plotWindow, &origin);
    const POINT corners[][2] = {{{100, 80}, {300, 240}}, {{300, 240}, {100, 80}}};
    for (const auto& corner : corners) {
        SCOPED_TRACE(corner[0].x);
        record->zoomCentreX = record->zoomCentreY = record->zoomRatioInUse = 0;
        ASSERT_TRUE(SetCursorPos(origin.x + corner[0].x, origin.y + corner[0].y));
        SendMessageW(plotPage(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 0);
        ASSERT_TRUE(waitUntil([&] { return record->zoomBoxStartX == corner[0].x; }));
        ASSERT_TRUE(SetCursorPos(origin.x + corner[1].x, origin.y + corner[1].y));
        SendMessageW(plotPage(), WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(graphZoomBoxTracking, 0);
        EXPECT_EQ(record->zoomCentreX, 200);
        EXPECT_EQ(record->zoomCentreY, 160);
        // Corners (25, 75) and (75, 25) of 0..100 on both axes.
        EXPECT_NEAR(record->zoomRatioInUse, std::sqrt(2.0), 1e-12);
        ASSERT_TRUE(waitUntil([&] { return std::fabs(record->zoomStep) <= 0.000001; }));
        // The centre stays where it was while the ranges shrink about it.
        EXPECT_NEAR((record->xMin + record->xMax) / 2, 50, 1e-9);
        EXPECT_NEAR((record->yMin + record->yMax) / 2, 50, 1e-9);
        EXPECT_LT(record->xMax - record->xMin, 100);
        ASSERT_EQ(setGraphRanges(graph, 0, 100, 0, 100, 0), 1);
        render();
    }
}

TEST_F(GraphInteraction, WheelGoesToTheWindowUnderTheCursorUnlessCaptured)
{
    RECT plot{};
    GetWindowRect(record->plotWindow, &plot);
    ASSERT_TRUE(SetCursorPos((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2));
    ASSERT_EQ(WindowFromPoint(POINT{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2}), plotPage());
    // Another window holds the capture: the wheel stays with its own window.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetCapture(other);
    record->zoomStep = 0;
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    pumpMessages(50);
    EXPECT_EQ(record->zoomStep, 0);
    EXPECT_TRUE(rangesAre(0, 100, 0, 100));
    ReleaseCapture();
    DestroyWindow(other);
    // Sent to the unfocused program window, it reaches the plot under the cursor.
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    ASSERT_TRUE(waitUntil([&] { return record->xMax - record->xMin < 100; }));
    ASSERT_TRUE(waitUntil([&] { return std::fabs(record->zoomStep) <= 0.000001; }));
}

TEST_F(GraphInteraction, LostCaptureEndsTheDragAndFreesThePan)
{
    SendMessageW(plotPage(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_EQ(graphPanning, 1);
    EXPECT_EQ(GetCapture(), plotPage());
    EXPECT_EQ(record->panState, 1);
    // A modal box or a focus change takes the capture without a button release.
    ReleaseCapture();
    EXPECT_EQ(graphPanning, 0);
    EXPECT_NE(record->panState, 1);  // released, or already gliding

    // Another graph can pan now, and this one's release does not end it.
    const INT_PTR second = createGraph(window, -1, 0, 0, 200, 200);
    ASSERT_NE(second, 0);
    GraphRecord* other = findGraph(second);
    HWND otherPage = PanelExID(reinterpret_cast<INT_PTR>(other->plotWindow), 0);
    SendMessageW(otherPage, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(graphPanning, 1);
    EXPECT_EQ(graphPanningRecord, other);
    SendMessageW(plotPage(), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(graphPanning, 1);
    SendMessageW(otherPage, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(graphPanning, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    freeGraph(second);
}

TEST_F(GraphInteraction, LostCaptureEndsTheZoomBoxOnce)
{
    SendMessageW(plotPage(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 0);
    ASSERT_EQ(graphZoomBoxTracking, 1);
    EXPECT_EQ(graphPanning, 0);
    EXPECT_EQ(record->zoomBoxShown, 1);
    ReleaseCapture();
    EXPECT_EQ(graphZoomBoxTracking, 0);
    EXPECT_EQ(record->zoomBoxShown, 0);
    // The cursor did not move: a box without width zooms nothing.
    pumpMessages(50);
    EXPECT_TRUE(rangesAre(0, 100, 0, 100));
}

TEST_F(GraphInteraction, DestroyedWhileAnimatingLeavesNothingRunning)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (!record)
            makeRangedGraph();
        // A running zoom, a glide by a fast release, and (last round) a box.
        zoomGraphByWheel(*record, 120);
        SendMessageW(plotPage(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        {
            graphcore::LockGuard fields(record->fieldLock);
            record->panTravelX = 500;
            record->panSamplesX = 1;
        }
        SendMessageW(plotPage(), WM_LBUTTONUP, 0, 0);
        if (round == 2)
            SendMessageW(plotPage(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 0);
        graphMenuOwner = plotPage();  // a menu was shown for this graph
        pumpMessages(20 * round);
        GraphRecord* gone = record;
        ASSERT_EQ(freeGraph(graph), 1);
        record = nullptr;
        EXPECT_EQ(graphPanning, 0);
        EXPECT_EQ(graphZoomBoxTracking, 0);
        EXPECT_EQ(graphMenuOwner, nullptr);
        {
            graphcore::LockGuard live(graphListLock);
            EXPECT_EQ(std::count(graphList.begin(), graphList.end(), gone), 0);
        }
        // Steps and renders still queued find the graph gone and end.
        EXPECT_EQ(graphPanZoomAnimation(0, ANIM_STEP, 0, reinterpret_cast<intptr_t>(gone)), 1);
        pumpMessages(100);
    }
}

}  // namespace
}  // namespace tavlin::test
