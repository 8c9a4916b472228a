// Density plots: a grid of values as coloured cells over a rectangle of the
// data plane, with each cell's value and a grid of lines between the cells.
// Only the rows and columns that reach the plot are visited.
#include "graph_density.h"

#include <algorithm>
#include <cmath>

#include "graph_core.h"
#include "graph_numbers.h"
#include "graph_primitives.h"

namespace tavlin {

namespace {

// An index kept within 0..highest; a NaN index is 0.
int clampedIndex(double index, int highest)
{
    // Written as a negation so that NaN, which fails every comparison, takes this branch as well.
    // The upper end is tested before the cast, since a double too large for an int must not be
    // converted.
    if (!(index > 0))
        return 0;
    return index >= highest ? highest : static_cast<int>(index);
}

uint32_t textColourOn(uint32_t cell)
{
    // The top byte is ignored and the rest split into channels: 0xFF204080 gives 32, 64 and 128.
    // Light cells then get black text and dark ones white.
    HslColour colour{float((cell >> 16) & 0xFF), float((cell >> 8) & 0xFF), float(cell & 0xFF)};
    return rgbToHsl(colour).third > 90 ? 0xFF000000u : 0xFFFFFFFFu;
}

}  // namespace

uint32_t densityCellColour(const GraphDensityPlot& plot, double value)
{
    // A plot of one value (or none) has no ramp: its cells take the colour at
    // the minimum. A NaN weight is 0; an infinite one is kept within 0..255.
    int weight = 0;
    const double span = plot.maximum - plot.minimum;
    if (span > 0) {
        // With a minimum of 10 and a maximum of 20, k is 25.5, so a value of 14 gets the weight
        // 102 of 255.
        const double k = 255 / span;
        weight = std::clamp(roundToInt(k * (value - plot.minimum)), 0, 255);
    }
    // The top byte is masked off both colours before blending and set to opaque afterwards, so an
    // alpha in the plot's colours has no effect.
    const COLORREF blended = graphcore::blendColours(plot.minimumColour & 0xFFFFFF, plot.maximumColour & 0xFFFFFF, weight);
    return 0xFF000000u | blended;
}

DensityPaint paintDensityPlot(const GraphRecord& record, GraphDensityPlot& plot, HDC dc, double W, double H)
{
    DensityPaint result;
    const double s = currentScale();
    const PlotSpan span = plotSpan(record);
    const double xScale = W / (span.xMax - span.xMin), yScale = H / (span.yMax - span.yMin);
    // With 200 pixels over a range of 0 to 10, x = 2.5 and a pan of 5 give 20 * 2.5 + 5 = 55. The
    // vertical counterpart measures upward from the bottom and is subtracted from H below, which
    // is why y2 becomes the top edge.
    const auto px = [&](double x) { return float(xScale * (x - span.xMin) + record.panX); };
    const auto up = [&](double y) { return float(yScale * (y - span.yMin) - record.panY); };
    const float left = px(plot.x1), right = px(plot.x2);
    const float top = float(H) - up(plot.y2), bottom = float(H) - up(plot.y1);
    const int C = plot.columns, R = plot.rows;
    // The highest index is one less than the number of cells, so 200 pixels with C = 4 make five
    // cells of 40.
    const float cellW = (right - left) / float(C + 1), cellH = (bottom - top) / float(R + 1);
    // An empty or unmappable extent has no cells to index.
    if (!std::isfinite(cellW) || !std::isfinite(cellH) || cellW == 0 || cellH == 0)
        return result;

    bool valuesShown = plot.valuesShown == 1;
    if (valuesShown) {
        int w = 0;
        // This short sample stands for the least room a value needs; if it is wider than a cell,
        // no texts are formatted or drawn.
        measureGraphText(dc, L"-.0", &w, nullptr, plot.valueFont);
        valuesShown = w <= roundToInt(cellW);
    }

    // Cells wholly outside are skipped by arithmetic. With top at -95 and cells 10 high,
    // floor(9.5) starts at row 9, which begins at -5 and still shows. With the bottom 25 below the
    // plot, two rows are dropped from the end.
    int rowStart = 0, rowEnd = R, colStart = 0, colEnd = C;
    if (top < -cellH)
        rowStart = clampedIndex(std::floor(std::fabs(top) / cellH), R);
    if (bottom > H + cellH)
        rowEnd = R - clampedIndex(std::floor((bottom - H) / cellH), R);
    if (left < -cellW)
        colStart = clampedIndex(std::floor(std::fabs(left) / cellW), C);
    if (right > W + cellW)
        colEnd = C - clampedIndex(std::floor((right - W) / cellW), C);

    // The truncated width is the key of the text cache, the rounded one the room given to the
    // formatter.
    const int cellWidth = truncateToInt(cellW), textWidth = roundToInt(cellW);
    for (int row = rowStart; row <= rowEnd; ++row) {
        const float cy = top + float(row) * cellH;
        if (!(-cellH <= cy && cy < H))
            continue;
        for (int column = colStart; column <= colEnd; ++column) {
            const float cx = left + float(column) * cellW;
            if (!(-cellW <= cx && cx < W))
                continue;
            const double v = plot.value(column, row);
            // A colour function replaces the ramp entirely and receives the address of a local
            // copy, not of the stored value.
            const uint32_t colour = plot.colourFunction ? plot.colourFunction(&v) : densityCellColour(plot, v);
            fillSolidRect(dc, cx, cy, cellW, cellH, colour);
            ++result.cellsFilled;
            if (!valuesShown)
                continue;
            // Texts are stored column by column: with R = 2, column 1 and row 2 give 1 * 3 + 2 =
            // 5.
            GraphCellText& entry = plot.cellTexts[static_cast<size_t>(column) * (R + 1) + row];
            // Formatting is repeated only when the cell width changes in whole pixels. A text that
            // came out empty is cached too and skipped below.
            if (entry.width != cellWidth) {
                entry.text = formatAxisNumber(dc, v, textWidth, plot.valueFont);
                entry.width = cellWidth;
            }
            if (entry.text.empty())
                continue;
            int w = 0, h = 0;
            measureGraphText(dc, entry.text, &w, &h, plot.valueFont);
            // Clipping can only be narrowed, so the state is saved and restored around each text;
            // otherwise one cell's rectangle would cut off the next cell's text.
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, roundCoordinate(cx), roundCoordinate(cy), roundCoordinate(double(cx) + cellW),
                              roundCoordinate(double(cy) + cellH));
            drawGraphText(dc, cx + cellW / 2 - float(w) / 2, cy + cellH / 2 - float(h) / 2, entry.text,
                          textColourOn(colour), plot.valueFont, nullptr);
            RestoreDC(dc, saved);
            ++result.textsDrawn;
        }
    }

    if (plot.cellGridShown != 1)
        return result;
    const double thickness = s * plot.cellGridWidth;
    // At a scale of 1.5 and a width of 1 the thickness is 1.5, giving gw = 2, hf = 0 and hc = 1.
    // The grid is then drawn only if cells exceed 4 pixels both ways, so lines cannot swallow
    // them.
    const int gw = ceilToInt(thickness), hf = floorToInt(thickness / 2), hc = ceilToInt(thickness / 2);
    if (!(2.0 * gw < cellW && 2.0 * gw < cellH))
        return result;
    result.gridDrawn = true;
    const float width = float(plot.cellGridWidth);
    // One more line than rows, since every cell has an edge on both sides; with rowEnd at R the
    // last one lies on the bottom edge.
    for (int row = rowStart; row <= rowEnd + 1; ++row) {
        const double y = double(top) + row * double(cellH);
        if (row == R)
            fillHorizontalLine(dc, left - hf, float(roundCoordinate(std::round(y)) - hc), (right - left) + 2 * hf,
                               width, plot.cellGridColour, 1);
        else
            fillHorizontalLine(dc, left - hf, float(roundCoordinate(std::floor(y)) - hf), (right - left) + hf, width,
                               plot.cellGridColour, 1);
    }
    // Columns follow the same scheme, and each line runs the plot's full height, not just the
    // visible rows.
    for (int column = colStart; column <= colEnd + 1; ++column) {
        const double x = double(left) + column * double(cellW);
        if (column == C)
            fillVerticalLine(dc, float(roundCoordinate(std::round(x)) - hc), top - hf, (bottom - top) + 2 * hf,
                             width, plot.cellGridColour, 1);
        else
            fillVerticalLine(dc, float(roundCoordinate(std::floor(x)) - hf), top - hf, (bottom - top) + hf, width,
                             plot.cellGridColour, 1);
    }
    return result;
}

void paintDensityPlots(GraphRecord& record, HDC dc, double width, double height)
{
    // Plots are taken by reference so that their cached texts last until the next paint; later
    // plots are painted over earlier ones.
    for (GraphDensityPlot& plot : record.densityPlots)
        paintDensityPlot(record, plot, dc, width, height);
}

}  // namespace tavlin
