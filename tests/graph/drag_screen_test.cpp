// A demo graph driven by real input under an X display: a drag pans it and
// glides on after the release, a Ctrl-drag box zooms about the box's centre,
// the wheel zooms about the pointer. Each result is kept as a screenshot.
#include "graph_fixture.h"

#include <cmath>

namespace tavlin::test {
namespace {

class GraphDrag : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        makeGraph(520, 440);
        ASSERT_EQ(setGraphTitle(graph, L"Interaction", 0xFF000000, 1), 1);
        ASSERT_EQ(setGraphRanges(graph, 0, 100, 0, 100, 1), 1);
        const GraphPoint rising[] = {{5, 10}, {30, 45}, {60, 55}, {95, 90}};
        ASSERT_NE(addGraphLine(graph, rising, 4, 0xFF3399FF, 2, 0, L"Rising", 1, 8, 0, 1, 1, 1), nullptr);
        ASSERT_EQ(refreshGraph(graph), 1);
        UpdateWindow(window);
        width = record->plotWidth;
        height = record->plotHeight;
        ASSERT_GT(width, 200);
        ASSERT_GT(height, 200);
    }
    void TearDown() override
    {
        pressLeftButton(false);
        GraphTest::TearDown();
    }
    POINT plotPoint(int x, int y) const { return screenPoint(record->plotWindow, x, y); }
    // The data value shown at the plot's left edge and at its bottom edge.
    double shownLeft() const
    {
        graphcore::LockGuard fields(record->fieldLock);
        return record->xMin - record->panX * (record->xMax - record->xMin) / record->plotWidth;
    }
    double shownBottom() const
    {
        graphcore::LockGuard fields(record->fieldLock);
        return record->yMin + record->panY * (record->yMax - record->yMin) / record->plotHeight;
    }
    int width = 0, height = 0;  // the plot's
    bool zoomEnded() const { return std::fabs(record->zoomStep) <= 0.000001; }
    void screenshot(const wchar_t* name)
    {
        refreshGraph(graph);
        RECT area{};
        GetWindowRect(record->containerWindow, &area);
        const std::vector<uint32_t> screen = readScreen(area);
        savePng(artifactPath(name), screen, area.right - area.left, area.bottom - area.top);
    }
};

TEST_F(GraphDrag, DragPansAndGlidesOnAfterTheRelease)
{
    movePointerTo(plotPoint(300, height / 2));
    pressLeftButton(true);
    EXPECT_EQ(graphPanning, 1);
    // Leftwards quickly: the view moves on to larger x.
    for (int x = 280; x >= 100; x -= 20)
        movePointerTo(plotPoint(x, height / 2));
    const double atRelease = shownLeft();
    pressLeftButton(false);
    EXPECT_EQ(graphPanning, 0);
    // 200 pixels over 0..100: the view followed the pointer.
    EXPECT_GT(atRelease, 0.8 * 200 * 100 / width);
    ASSERT_TRUE(waitUntil([&] {
        graphcore::LockGuard fields(record->fieldLock);
        return record->panState == -1 &&
               std::sqrt(std::fabs(record->panVelocityX) + std::fabs(record->panVelocityY)) <= 0.1;
    }));
    // The glide carried it further in the same direction; nothing moved vertically.
    EXPECT_GT(shownLeft(), atRelease + 1);
    EXPECT_NEAR(shownBottom(), 0, 1e-9);
    screenshot(L"graph-interaction-pan");
}

TEST_F(GraphDrag, CtrlDragBoxZoomsAboutTheBoxCentre)
{
    movePointerTo(plotPoint(width / 4, height / 4));
    pressKey(VK_CONTROL, true);
    pressLeftButton(true);
    EXPECT_EQ(graphZoomBoxTracking, 1);
    EXPECT_EQ(graphPanning, 0);
    movePointerTo(plotPoint(width / 2, height / 2));
    movePointerTo(plotPoint(width * 3 / 4, height * 3 / 4));
    ASSERT_TRUE(waitUntil(
        [&] { return record->zoomBoxEndX == width * 3 / 4 && record->zoomBoxEndY == height * 3 / 4; }));
    screenshot(L"graph-interaction-box");
    pressLeftButton(false);
    pressKey(VK_CONTROL, false);
    EXPECT_EQ(graphZoomBoxTracking, 0);
    ASSERT_TRUE(waitUntil([&] { return zoomEnded(); }));
    // The view closes in about the box's centre: the value there stays.
    const double xCentre = record->zoomCentreX, yCentre = record->zoomCentreY;
    EXPECT_EQ(xCentre, (width / 4 + width * 3 / 4) / 2.0);
    EXPECT_EQ(yCentre, (height / 4 + height * 3 / 4) / 2.0);
    EXPECT_NEAR(record->xMin + xCentre / width * (record->xMax - record->xMin), 100.0 * xCentre / width,
                1e-6);
    EXPECT_NEAR(record->yMin + (height - yCentre) / height * (record->yMax - record->yMin),
                100.0 * (height - yCentre) / height, 1e-6);
    EXPECT_LT(record->xMax - record->xMin, 100);
    EXPECT_EQ(record->panX, 0);
    screenshot(L"graph-interaction-zoomed");
}

TEST_F(GraphDrag, WheelOverTheUnfocusedGraphZoomsAboutThePointer)
{
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 700, 600, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    SetForegroundWindow(other);
    SetFocus(other);
    const POINT at{width / 4, height * 3 / 4};
    const double xData = 100.0 * at.x / width, yData = 100.0 * (height - at.y) / height;
    movePointerTo(plotPoint(at.x, at.y));
    turnWheel(WHEEL_DELTA);
    ASSERT_TRUE(waitUntil([&] { return record->xMax - record->xMin < 100; }));
    ASSERT_TRUE(waitUntil([&] { return zoomEnded(); }));
    // The point under the pointer stays where it was while the ranges shrink.
    const double xAt = record->xMin + double(at.x) / width * (record->xMax - record->xMin);
    const double yAt = record->yMin + double(height - at.y) / height * (record->yMax - record->yMin);
    EXPECT_NEAR(xAt, xData, 0.01);
    EXPECT_NEAR(yAt, yData, 0.01);
    screenshot(L"graph-interaction-wheel");
    DestroyWindow(other);
}

}  // namespace
}  // namespace tavlin::test
