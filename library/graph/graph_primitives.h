// The graph's drawing primitives: one line, rectangle, text or gradient into a
// device context through GDI+, with pixel sizes scaled by the output preset.
// Each opens and deletes its own GDI+ objects; GUI thread only.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>

struct GraphFont;

namespace tavlin {

// Plot pixels before they are rounded for GDI+, and a box of them.
struct PixelPoint {
    double x = 0, y = 0;
};
struct PixelBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A colour with red, green and blue halved and the alpha given (0..255).
inline uint32_t halfColour(uint32_t colour, uint32_t alpha)
{
    return (alpha << 24) | ((((colour >> 16) & 0xFF) / 2) << 16) | ((((colour >> 8) & 0xFF) / 2) << 8) |
           ((colour & 0xFF) / 2);
}

int fillSolidRect(HDC dc, float x, float y, float width, float height, uint32_t colour);
// thickness x scale when `scale` is 1.
int fillVerticalLine(HDC dc, float x, float y, float length, float thickness, uint32_t colour, int scale);
int fillHorizontalLine(HDC dc, float x, float y, float length, float thickness, uint32_t colour, int scale);
int drawGraphLine(HDC dc, float x1, float y1, float x2, float y2, float width, uint32_t colour, int dashStyle,
                  int antiAlias);
int drawHorizontalLine(HDC dc, float x, float y, float length, float width, uint32_t colour, int dashStyle,
                       int scale);
int drawVerticalLine(HDC dc, float x, float y, float length, float width, uint32_t colour, int dashStyle, int scale);
int drawRectOutline(HDC dc, float x, float y, float width, float height, float penWidth, uint32_t colour,
                    int outside);
int drawFilledRect(HDC dc, float x, float y, float width, float height, float penWidth, uint32_t fillColour,
                   uint32_t outlineColour, int outside);
int drawRoundedRect(HDC dc, int x, int y, int width, int height, int cornerSize, int penWidth, uint32_t fillColour,
                    uint32_t outlineColour);
// A polyline through `count` points, its width in unscaled pixels; the rectangle is not used.
int drawPolyline(HDC dc, const RECT& rectangle, const Gdiplus::PointF* points, int count, int width, uint32_t colour,
                 int dashStyle);
// A polygon of pixel points, filled and/or outlined (line width in unscaled
// pixels), with its label clipped to the shape drawn; nothing when the
// points' box misses the client rectangle.
int drawPolyRange(HDC dc, const RECT& client, const Gdiplus::PointF* points, int count, uint32_t fillColour,
                  uint32_t lineColour, float lineWidth, int dashStyle, uint8_t filled, uint8_t closed,
                  const std::wstring& label, const GraphFont* font);
// One series marker of shape 1..11 centred on (x, y); other shapes draw nothing.
int drawMarker(HDC dc, float x, float y, int shape, uint32_t colour, int size);
int fillGradientRect(HDC dc, const RECT& rectangle, uint32_t edgeColour, uint32_t centreColour, int direction);
// Width and height of a text in the font (0 means the default graph font); 1.
int measureGraphText(HDC dc, const std::wstring& text, int* width, int* height, const GraphFont* font);
// clipPath: a GDI+ path (GpPath*) or null.
int drawGraphText(HDC dc, float x, float y, const std::wstring& text, uint32_t colour, const GraphFont* font,
                  void* clipPath);
int drawRotatedText(HDC dc, float x, float y, const std::wstring& text, uint32_t colour, const GraphFont* font,
                    int angle);

// formatAxisNumber measured in a font on a device context.
std::wstring formatAxisNumber(HDC dc, double value, int maxWidth, const GraphFont* font);

}  // namespace tavlin
