// Rectangular ranges, rulers and features on the composited buffer.
#include "graph_fixture.h"

namespace tavlin::test {
namespace {

class GraphAnnotations : public GraphLayerTest {
protected:
    int textSize(const wchar_t* text, const GraphFont* font, int* height) const
    {
        int width = 0;
        measureGraphText(GetPanelExDC(graph), text, &width, height, font);
        return width;
    }
};

TEST_F(GraphAnnotations, ATranslucentRangeHasAnOpaqueHalfColourOutline)
{
    // 4..8 x 25..75 maps to 100..200 x 80..240; the box is one pixel larger on every side.
    ASSERT_NE(addGraphRange(graph, 4, 8, 25, 75, 0x80FF0000, 1, L"", 1), nullptr);
    render();
    const COLORREF fill = plotPixel(150, 160);
    EXPECT_EQ(GetRValue(fill), 255);
    EXPECT_NEAR(GetGValue(fill), 127, 1);
    EXPECT_NEAR(GetBValue(fill), 127, 1);
    EXPECT_EQ(plotPixel(99, 160), RGB(127, 0, 0));
    EXPECT_EQ(plotPixel(150, 79), RGB(127, 0, 0));
    EXPECT_EQ(plotPixel(97, 160), white);
    EXPECT_EQ(plotPixel(150, 243), white);
}

TEST_F(GraphAnnotations, ARangeLargerThanThePlotCentresItsLabelInTheVisiblePart)
{
    ASSERT_NE(addGraphRange(graph, -100, 100, -100, 200, 0xFFFF0000, 0, L"Everything", 1), nullptr);
    render();
    int h = 0;
    const int w = textSize(L"Everything", record->rangeLabelFont, &h);
    const COLORREF label = RGB(127, 0, 0);
    const int inside = countIn(label, 200 - w / 2 - 2, 160 - h / 2 - 2, 200 + w / 2 + 2, 160 + h / 2 + 2);
    EXPECT_GT(inside, 10);
    EXPECT_EQ(countIn(label, 10, 100, 390, 220), inside);
    EXPECT_EQ(plotPixel(20, 20), RGB(255, 0, 0));
}

TEST_F(GraphAnnotations, RulersShowInsideTheRangesOnlyWithAGapForTheirLabel)
{
    // x = 20 lies right of the plot, y = -5 below it.
    ASSERT_NE(addGraphRuler(graph, 20, 0, L"", 0xFF0000FF, 1, 0, nullptr, 1), nullptr);
    ASSERT_NE(addGraphRuler(graph, -5, 1, L"", 0xFF0000FF, 1, 0, nullptr, 1), nullptr);
    render();
    EXPECT_EQ(inkIn(10, 10, 390, 310), 0);

    // A labelled ruler leaves a gap of the label's width in the middle for the label.
    for (const wchar_t* label : {L"", L"Short"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(label)));
        clearGraph(graph, 1);
        ASSERT_NE(addGraphRuler(graph, 8, 0, label, 0xFF0000FF, 1, 0, nullptr, 1), nullptr);
        render();
        EXPECT_EQ(countIn(white, 200, 10, 201, 310) == 0, *label == 0);
        EXPECT_EQ(plotPixel(200, 20), RGB(0, 0, 255));
        EXPECT_EQ(plotPixel(200, 300), RGB(0, 0, 255));
    }
}

TEST_F(GraphAnnotations, AFeatureDrawsWhileItsSquareMeetsThePlot)
{
    ASSERT_NE(addGraphFeature(graph, L"Peak", 0xFF000000, nullptr, 8, 50, 45, 1), nullptr);
    render();
    EXPECT_GT(inkIn(170, 130, 230, 190), 5);
    clearGraph(graph, 1);
    ASSERT_NE(addGraphFeature(graph, L"Peak", 0xFF000000, nullptr, 30, 50, 45, 1), nullptr);
    render();
    EXPECT_EQ(inkIn(10, 10, 390, 310), 0);
}

TEST_F(GraphAnnotations, PolyRangesFillOutlineAndClipTheirLabel)
{
    // The square 4..12 x 25..75 maps to 100..300 x 80..240; its label is wider than it.
    const GraphPoint square[] = {{4, 25}, {12, 25}, {12, 75}, {4, 75}};
    const wchar_t* label = L"A label far wider than the square it belongs to";
    int h = 0;
    ASSERT_GT(textSize(label, record->rangeLabelFont, &h), 240);
    const COLORREF half = RGB(0, 127, 0);
    struct Case {
        const char* name;
        uint8_t filled;
        int lineWidth;
        uint8_t closed;
        bool outlined;
    };
    const Case cases[] = {
        {"filled without an outline", 1, 0, 1, false},
        {"filled and outlined", 1, 2, 1, true},
        {"filled, its outline open", 1, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearGraph(graph, 1);
        ASSERT_NE(addGraphPolyRange(graph, label, 0xFF00FF00, square, 4, c.filled, c.lineWidth, 0, c.closed, 1),
                  nullptr);
        render();
        EXPECT_EQ(plotPixel(200, 100), RGB(0, 255, 0));
        // The outline is the half colour; the open one lacks the closing left side.
        EXPECT_EQ(countIn(half, 250, 236, 280, 244) > 0, c.outlined);
        EXPECT_EQ(countIn(half, 96, 100, 104, 130) > 0, c.outlined && c.closed == 1);
        // The label shows inside the square only.
        EXPECT_GT(countIn(half, 110, 160 - h, 290, 160 + h), 5);
        EXPECT_EQ(countIn(half, 10, 160 - h, 95, 160 + h), 0);
        EXPECT_EQ(countIn(half, 305, 160 - h, 390, 160 + h), 0);
    }
    // Unfilled: an outline of the range colour, nothing inside.
    clearGraph(graph, 1);
    ASSERT_NE(addGraphPolyRange(graph, L"", 0xFF0000FF, square, 4, 0, 2, 0, 1, 1), nullptr);
    render();
    EXPECT_GT(countIn(RGB(0, 0, 255), 250, 236, 280, 244), 0);
    EXPECT_EQ(inkIn(110, 90, 290, 230), 0);
}

}  // namespace
}  // namespace tavlin::test
