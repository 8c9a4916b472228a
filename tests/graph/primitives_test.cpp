// The drawing primitives on a memory bitmap: where crisp fills and outlines
// land, the preset's scale, centred rotated text and a text's clip path.
#include "graph_fixture.h"

#include "graph/graph_core.h"

namespace tavlin::test {
namespace {

// A white 32-bit bitmap selected into a memory device context.
class Canvas {
public:
    Canvas(int width, int height) : width(width)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = makeBitmap(width, height, [](int, int) { return 0xFFFFFFFFu; });
        previous = SelectObject(dc, bitmap);
        DIBSECTION section{};
        GetObjectW(bitmap, sizeof section, &section);
        bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    }
    ~Canvas()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint32_t at(int x, int y) const
    {
        GdiFlush();
        return bits[y * width + x] & 0xFFFFFF;
    }
    // The columns (or rows) of a row (column) that are not white.
    std::vector<int> inkAlongRow(int y, int from, int to) const
    {
        std::vector<int> ink;
        for (int x = from; x < to; ++x)
            if (at(x, y) != 0xFFFFFF)
                ink.push_back(x);
        return ink;
    }
    std::vector<int> inkAlongColumn(int x, int from, int to) const
    {
        std::vector<int> ink;
        for (int y = from; y < to; ++y)
            if (at(x, y) != 0xFFFFFF)
                ink.push_back(y);
        return ink;
    }
    HDC dc = nullptr;

private:
    int width;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    const uint32_t* bits = nullptr;
};

using GraphPrimitives = GraphTest;

TEST_F(GraphPrimitives, CrispLinesScaleOnlyWhenAsked)
{
    struct Case {
        int quality;
        int scale;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {1, 1, {10}},
        {2, 0, {10}},
        {2, 1, {10, 11, 12}},  // 3.125 pixels wide
        {3, 1, {10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " scale " << c.scale);
        setGraphQuality(c.quality);
        Canvas canvas(40, 40);
        fillVerticalLine(canvas.dc, 10, 5, 20, 1, 0xFF000000, c.scale);
        EXPECT_EQ(canvas.inkAlongRow(10, 0, 40), c.columns);
        EXPECT_EQ(canvas.inkAlongColumn(10, 0, 40).size(), 20u);
        Canvas across(40, 40);
        fillHorizontalLine(across.dc, 5, 10, 20, 1, 0xFF000000, c.scale);
        EXPECT_EQ(across.inkAlongColumn(10, 0, 40), c.columns);
    }
}

TEST_F(GraphPrimitives, FilledRectanglesPutTheirPenOutside)
{
    Canvas canvas(140, 80);
    drawFilledRect(canvas.dc, 10, 10, 100, 50, 1.0f, 0xFF00FF00, 0xFFFF0000, 1);
    // Filled and outlined on (9, 9, 101, 51): the outline runs through 9 and 110.
    EXPECT_EQ(canvas.at(9, 30), 0xFF0000u);
    EXPECT_EQ(canvas.at(110, 30), 0xFF0000u);
    EXPECT_EQ(canvas.at(60, 9), 0xFF0000u);
    EXPECT_EQ(canvas.at(60, 60), 0xFF0000u);
    EXPECT_EQ(canvas.at(8, 30), 0xFFFFFFu);
    EXPECT_EQ(canvas.at(111, 30), 0xFFFFFFu);
    EXPECT_EQ(canvas.at(60, 30), 0x00FF00u);

    Canvas outline(140, 80);
    drawRectOutline(outline.dc, 10, 10, 100, 50, 1.0f, 0xFF0000FF, 0);
    EXPECT_EQ(outline.at(10, 30), 0x0000FFu);
    EXPECT_EQ(outline.at(110, 30), 0x0000FFu);
    EXPECT_EQ(outline.at(60, 30), 0xFFFFFFu);
    // A fill with edges past 2^24 is still drawn over the bitmap, not dropped.
    Canvas huge(20, 20);
    fillSolidRect(huge.dc, -1e30f, -1e30f, 2e30f, 2e30f, 0xFF123456);
    EXPECT_EQ(huge.at(10, 10), 0x123456u);
}

TEST_F(GraphPrimitives, RotatedTextIsCentredOnItsPoint)
{
    for (int angle : {0, 270}) {
        SCOPED_TRACE(angle);
        Canvas canvas(200, 200);
        drawRotatedText(canvas.dc, 100, 100, L"Centred text", 0xFF000000, defaultAxisTitleFont, angle);
        int left = 200, right = -1, top = 200, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (canvas.at(x, y) != 0xFFFFFF) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        EXPECT_NEAR((left + right) / 2.0, 100, 3);
        EXPECT_NEAR((top + bottom) / 2.0, 100, 4);
        // 270 degrees reads upwards: taller than wide.
        EXPECT_EQ(bottom - top > right - left, angle == 270);
    }
}

TEST_F(GraphPrimitives, TextClipsToItsPathForOneCallOnly)
{
    const GdiPlusTable& g = graphcore::gdiPlus();
    Gdiplus::GpPath* path = nullptr;
    ASSERT_EQ(g.GdipCreatePath(Gdiplus::FillModeAlternate, &path), Gdiplus::Ok);
    g.GdipAddPathLine(path, 0, 0, 30, 0);
    g.GdipAddPathLine(path, 30, 0, 30, 40);
    g.GdipAddPathLine(path, 30, 40, 0, 40);
    g.GdipClosePathFigure(path);
    Canvas canvas(120, 40);
    drawGraphText(canvas.dc, 2, 2, L"MMMMMMMM", 0xFF000000, defaultTitleFont, path);
    int insideInk = 0, outsideInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            (x < 30 ? insideInk : outsideInk) += canvas.at(x, y) != 0xFFFFFF;
    EXPECT_GT(insideInk, 0);
    EXPECT_EQ(outsideInk, 0);
    // The next text is not clipped.
    drawGraphText(canvas.dc, 2, 2, L"MMMMMMMM", 0xFF000000, defaultTitleFont, nullptr);
    EXPECT_FALSE(canvas.inkAlongRow(15, 40, 120).empty());
    g.GdipDeletePath(path);
}

// A text is drawn on one line however tight its measured box: Wine's layout
// broke "-10" after its minus sign when drawn into exactly that box.
TEST_F(GraphPrimitives, NegativeNumbersStayOnOneLine)
{
    auto inkRows = [](const std::wstring& text) {
        Canvas canvas(120, 60);
        drawGraphText(canvas.dc, 4, 4, text, 0xFF000000, defaultAxisNumberFont, nullptr);
        int top = 60, bottom = -1;
        for (int y = 0; y < 60; ++y)
            if (!canvas.inkAlongRow(y, 0, 120).empty()) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        return bottom - top + 1;
    };
    const int digitsHeight = inkRows(L"10");
    ASSERT_GT(digitsHeight, 0);
    for (const wchar_t* text : {L"-10", L"-1", L"-0.25", L"-100", L"-1.5e-05"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        EXPECT_LE(inkRows(text), digitsHeight + 1);
    }
}

}  // namespace
}  // namespace tavlin::test
