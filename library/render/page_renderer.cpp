// The page renderer: every visible pixel of a panel is drawn here. A root's
// current page is drawn into its panel's off-screen buffer (background, two
// image layers, the callback's erase, hosted controls, nested panels, the
// border, the callback's paint, the panel's scroll bars) and copied to the
// screen; nested panels are drawn into the root's buffer by the same
// procedure; translucent pages go through a second buffer and are blended.
//
// Sections:
//   1. Helpers: buffers, temporary images, regions
//   2. Page backgrounds
//   3. Image layers
//   4. The library background and its kept picture
//   5. renderPanelExPage
#include "render_internal.h"

#include "core/core_internal.h"
#include "core/gdiplus_table.h"
#include "core/graphics_internal.h"
#include "core/image_internal.h"
#include "panel/panel_internal.h"

#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tavlin {

// ---- 1. Helpers: buffers, temporary images, regions -----------------------------------

int nextPowerOfTwo(int n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

namespace {

std::wstring decimal(HWND window) { return std::to_wstring(reinterpret_cast<uintptr_t>(window)); }

// A 32-bit top-down DIB section filled with one ARGB value.
HBITMAP makeFilledSection(int width, int height, uint32_t argb)
{
    BITMAPINFO info = topDownBitmapInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        auto* pixels = static_cast<uint32_t*>(bits);
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i)
            pixels[i] = argb;
    }
    return bitmap;
}

// Buffers only grow: a side that is exceeded goes to the next power of two,
// capped at the maximum tracking size. A side beyond that size (a graph's
// page rendered off-screen) is taken exactly: its power of two would double
// a buffer of 100 MB.
int grownSide(int area, int recorded, int cap)
{
    if (area <= recorded)
        return recorded;
    int side = nextPowerOfTwo(area);
    if (cap > 0 && side > cap)
        side = area <= cap ? cap : area;
    return side < 1 ? 1 : side;
}

// The DC goes first, so the image is selected nowhere when it is deleted.
void freeBuffer(HDC& dc, HBITMAP& image, int32_t& width, int32_t& height)
{
    if (dc)
        DeleteDC(dc);
    if (image)
        DeleteObject(image);
    dc = nullptr;
    image = nullptr;
    width = height = 0;
}

// Makes or grows a buffer to hold width x height; false when it cannot be made.
bool ensureBuffer(HDC compatible, HDC& dc, HBITMAP& image, int32_t& bufferWidth, int32_t& bufferHeight, int width,
                  int height, uint32_t fill, const wchar_t* logText, HWND panelWindow)
{
    // A buffer beyond the maximum tracking size (a page rendered off-screen)
    // is made again once the area fits within that size.
    const bool oversize = image && ((maxTrackWidth > 0 && bufferWidth > maxTrackWidth && width <= maxTrackWidth) ||
                                    (maxTrackHeight > 0 && bufferHeight > maxTrackHeight && height <= maxTrackHeight));
    if (image && !oversize && width <= bufferWidth && height <= bufferHeight)
        return true;
    debugLog(std::wstring(logText) + decimal(panelWindow));
    const bool keep = image && !oversize;
    const int newWidth = grownSide(width, keep ? bufferWidth : 0, maxTrackWidth);
    const int newHeight = grownSide(height, keep ? bufferHeight : 0, maxTrackHeight);
    freeBuffer(dc, image, bufferWidth, bufferHeight);
    HBITMAP made = makeFilledSection(newWidth, newHeight, fill);
    HDC madeDC = made ? CreateCompatibleDC(compatible) : nullptr;
    if (!madeDC) {
        if (made)
            DeleteObject(made);
        return false;
    }
    SelectObject(madeDC, made);
    dc = madeDC;
    image = made;
    bufferWidth = newWidth;
    bufferHeight = newHeight;
    debugLog(L"width: " + std::to_wstring(newWidth) + L" height: " + std::to_wstring(newHeight));
    return true;
}

uint32_t argbOfSysColour(int index)
{
    const COLORREF colour = GetSysColor(index);
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// A temporary image of the area's size, drawn on by `draw` and copied into dc.
template <typename Draw>
void throughTemporaryImage(HDC dc, const RECT& area, Draw draw)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width < 1 || height < 1)
        return;
    Image32 image(width, height);
    if (!image.valid())
        return;
    draw(image);
    if (HDC source = image.beginDrawing()) {
        BitBlt(dc, area.left, area.top, width, height, source, 0, 0, SRCCOPY);
        image.endDrawing();
    }
}

// The DC's clip region as a new region (0 when it has none).
HRGN saveClipRegion(HDC dc)
{
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    if (saved && GetClipRgn(dc, saved) != 1) {
        DeleteObject(saved);
        saved = nullptr;
    }
    return saved;
}

bool isEmptyArea(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The used part of a panel's alpha buffer back to transparent black, its
// window origin at 0 and its clipping off: FillRect leaves GDI's alpha of 0.
void clearAlphaBox(PanelEx* panel, const RECT& alphaBox)
{
    HDC alphaDC = panel->alphaDC;
    SetWindowOrgEx(alphaDC, 0, 0, nullptr);
    SelectClipRgn(alphaDC, nullptr);
    const RECT used{0, 0, alphaBox.right - alphaBox.left, alphaBox.bottom - alphaBox.top};
    FillRect(alphaDC, &used, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    panel->alphaPicture = 0;
    ++panel->alphaBufferFills;
}

// Whether the DC's clipping is exactly the box (logical coordinates).
bool clipIsBox(HDC dc, const RECT& box)
{
    RECT clip{};
    return GetClipBox(dc, &clip) == SIMPLEREGION && EqualRect(&clip, &box);
}

}  // namespace

Gdiplus::GpBitmap* createGdipBitmapFromImage(HBITMAP bitmap)
{
    if (!initGdiPlus() || !gdiplus.GdipCreateBitmapFromScan0 || !bitmap)
        return nullptr;
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits ||
        section.dsBm.bmBitsPixel != 32)
        return nullptr;
    GdiFlush();
    const int width = section.dsBm.bmWidth;
    const int height = section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight : section.dsBm.bmHeight;
    const int stride = width * 4;
    auto* first = static_cast<BYTE*>(section.dsBm.bmBits);
    // Bottom-up rows are read from the last row with a negative stride.
    const bool bottomUp = section.dsBmih.biHeight > 0;
    BYTE* scan0 = bottomUp ? first + static_cast<size_t>(height - 1) * static_cast<size_t>(stride) : first;
    Gdiplus::GpBitmap* made = nullptr;
    if (gdiplus.GdipCreateBitmapFromScan0(width, height, bottomUp ? -stride : stride, PixelFormat32bppARGB, scan0,
                                          &made) != Gdiplus::Ok)
        return nullptr;
    return made;
}

namespace {

// The image forceAlphaOpaque holds between its two calls.
Image32 pendingOpaqueImage;

}  // namespace

int forceAlphaOpaque(HWND window, HDC dc, const RECT& rect)
{
    const PanelExPage* page = pageOfWindow(window);
    const PanelEx* panel = page ? page->panel : nullptr;
    if (!panel || !panel->alphaImage || GetCurrentObject(dc, OBJ_BITMAP) != panel->alphaImage)
        return 0;
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    const RECT device{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    if (!pendingOpaqueImage.valid()) {
        pendingOpaqueImage = Image32(device.right - device.left, device.bottom - device.top);
        if (pendingOpaqueImage.valid())
            pendingOpaqueImage.fill(0xFF000000u, DrawMode::WriteAll);
        return 0;
    }
    // The pending image's alpha goes straight into the section (a top-down DIB).
    DIBSECTION section{};
    if (GetObjectW(panel->alphaImage, sizeof section, &section) == sizeof section && section.dsBm.bmBits) {
        GdiFlush();
        auto* pixels = static_cast<uint32_t*>(section.dsBm.bmBits);
        const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight : section.dsBm.bmHeight;
        for (int y = device.top; y < device.bottom; ++y)
            for (int x = device.left; x < device.right; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height)
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] |= 0xFF000000u;
    }
    pendingOpaqueImage = Image32();
    return 0;
}

// ---- 2. Page backgrounds --------------------------------------------------------------------

namespace {

struct ThemedBackground {
    HTHEME* theme;
    int part, state;
};

const ThemedBackground themedBackgrounds[12] = {
    {&tabTheme, TABP_PANE, 0},      {&explorerBarTheme, 0, 0},  {&explorerBarTheme, 1, 0},
    {&explorerBarTheme, 5, 0},      {&explorerBarTheme, 8, 0},  {&explorerBarTheme, 9, 0},
    {&explorerBarTheme, 12, 0},     {&rebarTheme, 0, 0},        {&buttonTheme, BP_PUSHBUTTON, 0},
    {&buttonTheme, BP_PUSHBUTTON, PBS_HOT}, {&buttonTheme, BP_PUSHBUTTON, PBS_PRESSED},
    {&buttonTheme, BP_PUSHBUTTON, PBS_DISABLED},
};

bool isBuiltInBackground(int32_t value) { return value >= 0 && value <= 11; }

// Themed only while a style is in use and the class has theme data; a class
// without data (no explorer bar on some styles) falls back to the classic look.
bool drawsThemed(int32_t value)
{
    return isBuiltInBackground(value) && themesActive == 1 && *themedBackgrounds[value].theme &&
           uxTheme.DrawThemeBackground;
}

void drawThemed(HDC dc, int32_t value, const RECT& area)
{
    const ThemedBackground& entry = themedBackgrounds[value];
    uxTheme.DrawThemeBackground(*entry.theme, dc, entry.part, entry.state, &area, nullptr);
}

void fillWithSysBrush(HDC dc, const RECT& area, int index) { FillRect(dc, &area, GetSysColorBrush(index)); }

void drawClassic(HDC dc, int32_t value, const RECT& area)
{
    switch (value) {
    case 1:
        throughTemporaryImage(dc, area, [](Image32& image) {
            image.fill(argbOfSysColour(COLOR_HIGHLIGHTTEXT), DrawMode::WriteAll);
        });
        break;
    case 3:
        throughTemporaryImage(dc, area, [](Image32& image) {
            image.fill(argbOfSysColour(COLOR_BTNFACE), DrawMode::WriteAll);
            image.fillBox(1, 0, image.width() - 2, image.height() - 1, argbOfSysColour(COLOR_HIGHLIGHTTEXT),
                          DrawMode::WriteAll);
        });
        break;
    case 4:
        throughTemporaryImage(dc, area,
                              [](Image32& image) { image.fill(argbOfSysColour(COLOR_BTNFACE), DrawMode::WriteAll); });
        break;
    case 8:
    case 9:
    case 10:
    case 11: {
        const UINT state = DFCS_BUTTONPUSH | (value == 10 ? DFCS_PUSHED : 0) | (value == 11 ? DFCS_INACTIVE : 0);
        throughTemporaryImage(dc, area, [state](Image32& image) {
            if (HDC drawing = image.beginDrawing()) {
                RECT box{0, 0, image.width(), image.height()};
                DrawFrameControl(drawing, &box, DFC_BUTTON, state);
                image.endDrawing();
            }
            image.fill(0xFF000000u, DrawMode::AlphaOnly);
        });
        break;
    }
    default:
        fillWithSysBrush(dc, area, COLOR_BTNFACE);
        break;
    }
}

// A gradient value: drawn only while it is a live gradient.
void drawGradientValue(HDC dc, int32_t value, const RECT& area)
{
    if (isLiveGradient(value))
        DrawGradient(dc, value, &area);
}

}  // namespace

// ---- 3. Image layers ----------------------------------------------------------------------

namespace {

struct Layer {
    HIMAGELIST list;
    int x, y, width, height;
    uint32_t flags;
    bool first;
};

void drawOnce(HDC dc, const Layer& layer, int x, int y, int width, int height)
{
    ImageList_DrawEx(layer.list, 0, dc, x, y, width, height, CLR_NONE, CLR_NONE, ILD_NORMAL);
}

// An image list keeps a bitmap without alpha as it came, alpha 0 throughout,
// and draws it opaque through its mask; read as it is, GDI+ would stretch it
// wholly transparent. Such an image is stretched from a copy whose alpha
// comes from the mask (invalid when the image has alpha of its own).
Image32 opaqueCopyOfImageWithoutAlpha(const IMAGEINFO& info)
{
    const RECT& part = info.rcImage;
    const int width = part.right - part.left, height = part.bottom - part.top;
    Image32 whole = copyBitmapToImage(info.hbmImage, 32);
    if (!whole.valid() || width < 1 || height < 1)
        return Image32();
    Image32 copy = whole.part(part.left, part.top, width, height);
    if (!copy.valid())
        return Image32();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (copy.at(x, y) >> 24)
                return Image32();
    // The mask read as 32-bit pixels: set bits (white) are transparent.
    std::vector<uint32_t> mask;
    if (info.hbmMask) {
        BITMAPINFO request = topDownBitmapInfo(width, height);
        mask.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP target = CreateCompatibleBitmap(screen, width, height);
        bool read = false;
        if (memory && target) {
            HGDIOBJ previousTarget = SelectObject(memory, target);
            HDC maskDC = CreateCompatibleDC(screen);
            if (maskDC) {
                HGDIOBJ previousMask = SelectObject(maskDC, info.hbmMask);
                BitBlt(memory, 0, 0, width, height, maskDC, part.left, part.top, SRCCOPY);
                SelectObject(maskDC, previousMask);
                DeleteDC(maskDC);
                SelectObject(memory, previousTarget);
                read = GetDIBits(screen, target, 0, static_cast<UINT>(height), mask.data(), &request,
                                 DIB_RGB_COLORS) == height;
            } else {
                SelectObject(memory, previousTarget);
            }
        }
        if (target)
            DeleteObject(target);
        if (memory)
            DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        if (!read)
            mask.clear();
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const bool transparent = !mask.empty() && (mask[i] & 0x00FFFFFFu) != 0;
            if (!transparent)
                copy.at(x, y) |= 0xFF000000u;
        }
    return copy;
}

void stretchWithGdiPlus(HDC dc, const Layer& layer, const RECT& area)
{
    if (!initGdiPlus() || !gdiplus.GdipCreateFromHDC || !gdiplus.GdipDrawImageRectRectI)
        return;
    IMAGEINFO info{};
    if (!ImageList_GetImageInfo(layer.list, 0, &info))
        return;
    const Image32 opaqueCopy = opaqueCopyOfImageWithoutAlpha(info);
    if (opaqueCopy.valid())
        info.rcImage = RECT{0, 0, opaqueCopy.width(), opaqueCopy.height()};
    Gdiplus::GpBitmap* bitmap = createGdipBitmapFromImage(opaqueCopy.valid() ? opaqueCopy.handle() : info.hbmImage);
    if (!bitmap)
        return;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gdiplus.GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok && graphics) {
        gdiplus.GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceOver);
        gdiplus.GdipSetCompositingQuality(graphics, Gdiplus::CompositingQualityHighSpeed);
        gdiplus.GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
        gdiplus.GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
        const RECT& part = info.rcImage;
        gdiplus.GdipDrawImageRectRectI(graphics, bitmap, area.left, area.top, area.right - area.left,
                                       area.bottom - area.top, part.left, part.top, part.right - part.left,
                                       part.bottom - part.top, Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
        gdiplus.GdipDeleteGraphics(graphics);
    }
    gdiplus.GdipDisposeImage(bitmap);
}

}  // namespace

RECT placeImageLayer(int areaWidth, int areaHeight, int x, int y, int width, int height, uint32_t flags)
{
    if (flags & PAGE_CENTRE_X_PERCENT)
        x = static_cast<int>(std::lround(areaWidth / 100.0 * x - width / 2));
    if (flags & PAGE_CENTRE_Y_PERCENT)
        y = static_cast<int>(std::lround(areaHeight / 100.0 * y - height / 2));
    if (flags & PAGE_FROM_RIGHT)
        x = areaWidth - width - x;
    if (flags & PAGE_FROM_BOTTOM)
        y = areaHeight - height - y;
    if (flags & PAGE_CENTRE_HORIZONTALLY)
        x = areaWidth / 2 - width / 2;
    if (flags & PAGE_CENTRE_VERTICALLY)
        y = areaHeight / 2 - height / 2;
    return RECT{x, y, x + width, y + height};
}

namespace {

void drawImageLayer(HDC dc, const Layer& layer, const RECT& area)
{
    if (!layer.list)
        return;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const RECT place = placeImageLayer(areaWidth, areaHeight, layer.x, layer.y, layer.width, layer.height,
                                       layer.flags);
    const int w = layer.width, h = layer.height;
    const bool row = layer.flags & PAGE_TILE_ROW, column = layer.flags & PAGE_TILE_COLUMN;
    if (layer.flags & PAGE_STRETCH_OR_ONCE) {
        if (layer.first)
            stretchWithGdiPlus(dc, layer, area);
        else
            drawOnce(dc, layer, area.left, area.top, areaWidth, areaHeight);
        return;
    }
    if ((row || column) && (w <= 0 || h <= 0))
        return;  // a tile without size would never advance
    if (row && column) {
        for (int ty = area.top; ty < area.bottom; ty += h)
            for (int tx = area.left; tx < area.right; tx += w)
                drawOnce(dc, layer, tx, ty, w, h);
    } else if (row) {
        for (int tx = area.left; tx < area.right; tx += w)
            drawOnce(dc, layer, tx, area.top + place.top, w, h);
    } else if (column) {
        for (int ty = area.top; ty < area.bottom; ty += h)
            drawOnce(dc, layer, area.left + place.left, ty, w, h);
    } else {
        drawOnce(dc, layer, area.left + place.left, area.top + place.top, w, h);
    }
}

void drawSecondBackground(HDC dc, int32_t value, const RECT& area)
{
    if (value == -1)
        return;
    if (!isBuiltInBackground(value)) {
        drawGradientValue(dc, value, area);
        return;
    }
    // 8 to 11 draw nothing here; with styles off neither does any built-in value.
    if (value > 7 || themesActive != 1)
        return;
    if (drawsThemed(value))
        drawThemed(dc, value, area);
    else
        drawClassic(dc, value, area);
}

LRESULT callCallbackAtArea(const PanelEx* panel, HDC dc, HWND pageWindow, UINT message, const RECT& area)
{
    if (!panel->userCallback)
        return 0;
    // The callback's (0, 0) is the drawing area's top-left, whatever the scroll position.
    OffsetWindowOrgEx(dc, -area.left, -area.top, nullptr);
    const LRESULT result = CallWindowProcW(panel->userCallback, pageWindow, message, reinterpret_cast<WPARAM>(dc),
                                           reinterpret_cast<LPARAM>(panel->window));
    OffsetWindowOrgEx(dc, area.left, area.top, nullptr);
    return result;
}

// The theme part image whose region clips a themed background, or 0.
ImagePartCache* themePartImageOf(int32_t value)
{
    int index = -1;
    if (value >= 8 && value <= 11)
        index = value - 8;
    else if (value == 0)
        index = 4;
    if (index < 0 || themesActive != 1 || !drawsThemed(value))
        return nullptr;
    return static_cast<ImagePartCache*>(themePartImages[index]);
}

}  // namespace

// ---- 4. The library background and its kept picture ----------------------------------------

namespace {

// What steps 9 to 13 draw for one render of a page.
struct LibraryBackground {
    PanelExPage* page = nullptr;
    int32_t background = -1;
    bool isGradient = false;
    bool earlyThemed = false;
    HRGN borderRegion = nullptr;  // the border clip for the area's size, origin at the area's top-left
};

// Clips dc further to the region placed at device point `at`; the clip
// region before it goes to `saved`. False without region.
bool clipToRegion(HDC dc, HRGN region, POINT at, HRGN& saved)
{
    if (!region)
        return false;
    saved = saveClipRegion(dc);
    OffsetRgn(region, at.x, at.y);
    ExtSelectClipRgn(dc, region, RGN_AND);
    OffsetRgn(region, -at.x, -at.y);
    return true;
}

// Step 11 and the image layers of steps 12 and 13, inside the border clip.
void drawBackgroundLayers(HDC drawDC, const LibraryBackground& facts, const RECT& area)
{
    PanelExPage* page = facts.page;
    const int32_t background = facts.background;
    if (facts.isGradient) {
        drawGradientValue(drawDC, background, area);
    } else if (isBuiltInBackground(background) && !facts.earlyThemed) {
        if (drawsThemed(background)) {
            if (windowsVersion <= 60 && (background == 1 || background == 3)) {
                throughTemporaryImage(drawDC, area, [background](Image32& image) {
                    if (HDC drawing = image.beginDrawing()) {
                        RECT box{0, 0, image.width(), image.height()};
                        drawThemed(drawing, background, box);
                        image.endDrawing();
                    }
                    image.fill(0xFF000000u, DrawMode::AlphaOnly);
                });
            } else if (windowsVersion <= 60 && background == 4) {
                forceAlphaOpaque(page->window, drawDC, area);
                drawThemed(drawDC, background, area);
                forceAlphaOpaque(page->window, drawDC, area);
            } else {
                drawThemed(drawDC, background, area);
            }
        } else {
            drawClassic(drawDC, background, area);
        }
    }
    drawImageLayer(drawDC, Layer{page->imageList, page->imageX, page->imageY, page->imageWidth, page->imageHeight,
                                 page->flags, true},
                   area);
    drawSecondBackground(drawDC, page->secondBackground, area);
    drawImageLayer(drawDC, Layer{page->secondImageList, page->secondX, page->secondY, page->secondWidth,
                                 page->secondHeight, page->secondFlags, false},
                   area);
}

// Steps 9 to 13 as drawn on every render before the pictures were kept. The
// border clip stays selected; its previous clip region goes to `saved`.
bool drawLibraryBackground(HDC drawDC, const LibraryBackground& facts, const RECT& area, POINT borderAt, HRGN& saved)
{
    if (facts.earlyThemed)
        drawThemed(drawDC, facts.background, area);
    const bool clipped = clipToRegion(drawDC, facts.borderRegion, borderAt, saved);
    drawBackgroundLayers(drawDC, facts, area);
    return clipped;
}

// The system colours the classic backgrounds and frame controls are drawn with.
constexpr int keyedSysColours[] = {COLOR_BTNFACE,    COLOR_HIGHLIGHTTEXT, COLOR_3DHILIGHT, COLOR_3DLIGHT,
                                   COLOR_3DSHADOW,   COLOR_3DDKSHADOW,    COLOR_WINDOWFRAME, COLOR_BTNTEXT,
                                   COLOR_GRAYTEXT,   COLOR_WINDOW};

struct GradientFacts {
    bool live = false;
    Gradient gradient;
    bool operator==(const GradientFacts& other) const
    {
        return live == other.live && gradient.type == other.gradient.type &&
               gradient.hasTransparency == other.gradient.hasTransparency &&
               gradient.colours == other.gradient.colours && gradient.positions == other.gradient.positions;
    }
};

GradientFacts gradientFactsOf(int32_t value)
{
    GradientFacts facts;
    if (value != -1 && !isBuiltInBackground(value))
        facts.live = copyLiveGradient(value, &facts.gradient);
    return facts;
}

// Everything a kept background was drawn from.
struct BackgroundKey {
    int width = 0, height = 0;
    int originX = 0, originY = 0;          // the area's top-left, kept only when a gradient depends on it
    int borderAtX = 0, borderAtY = 0;      // the border clip's place relative to the area's top-left
    int32_t background = 0, secondBackground = 0;
    GradientFacts gradient, secondGradient;
    HIMAGELIST imageList = nullptr, secondImageList = nullptr;
    std::array<int32_t, 8> layers{};
    uint32_t flags = 0, secondFlags = 0;
    const ImagePartCache* borderCache = nullptr;
    uint32_t borderSerial = 0;
    HRGN borderRegion = nullptr;
    int themes = 0;
    uint32_t themeSerial = 0;
    std::array<HTHEME, 4> themeHandles{};
    std::array<COLORREF, std::size(keyedSysColours)> sysColours{};
    uint32_t pageSerial = 0;
    bool operator==(const BackgroundKey&) const = default;
};

BackgroundKey backgroundKeyOf(const LibraryBackground& facts, const RECT& area, POINT borderAt)
{
    const PanelExPage* page = facts.page;
    BackgroundKey key;
    key.width = area.right - area.left;
    key.height = area.bottom - area.top;
    key.background = page->background;
    key.secondBackground = page->secondBackground;
    key.gradient = gradientFactsOf(page->background);
    key.secondGradient = gradientFactsOf(page->secondBackground);
    // A gradient of a negative type runs towards the DC's origin.
    if ((key.gradient.live && key.gradient.gradient.type < 0) ||
        (key.secondGradient.live && key.secondGradient.gradient.type < 0)) {
        key.originX = area.left;
        key.originY = area.top;
    }
    if (facts.borderRegion) {
        key.borderAtX = borderAt.x;
        key.borderAtY = borderAt.y;
    }
    key.imageList = page->imageList;
    key.secondImageList = page->secondImageList;
    key.layers = {page->imageX, page->imageY, page->imageWidth, page->imageHeight,
                  page->secondX, page->secondY, page->secondWidth, page->secondHeight};
    key.flags = page->flags;
    key.secondFlags = page->secondFlags;
    key.borderCache = page->borderCache;
    key.borderSerial = imagePartCacheSerial(page->borderCache);
    key.borderRegion = facts.borderRegion;
    key.themes = themesActive;
    key.themeSerial = themeGeneration;
    key.themeHandles = {tabTheme, explorerBarTheme, rebarTheme, buttonTheme};
    for (size_t i = 0; i < std::size(keyedSysColours); ++i)
        key.sysColours[i] = GetSysColor(keyedSysColours[i]);
    key.pageSerial = page->backgroundCache.serial;
    return key;
}

// True when steps 9 to 13 draw nothing at all.
bool drawsNoBackground(const PanelExPage* page)
{
    return page->background == -1 && page->secondBackground == -1 && !page->imageList && !page->secondImageList;
}

// True when steps 9 to 13 are one fill with a system brush, which costs less
// than copying its picture.
bool isPlainFill(const LibraryBackground& facts)
{
    const PanelExPage* page = facts.page;
    const int32_t value = facts.background;
    return !facts.borderRegion && !page->imageList && !page->secondImageList && page->secondBackground == -1 &&
           isBuiltInBackground(value) && !facts.earlyThemed && !drawsThemed(value) && value != 1 && value != 3 &&
           value != 4 && value < 8;
}

}  // namespace

// The drawing on transparent black, and how its pixels depend on what lies
// beneath: `covered` pixels never do (0: every pixel is covered), `blended`
// ones are mixed with it (0: none), the rest are left alone. Blended pixels
// are blended from the picture where that was found exact, else drawn afresh.
struct PageBackgroundPicture {
    BackgroundKey key;
    uint64_t serial = 0;  // one per picture made, never reused
    HBITMAP image = nullptr;
    HDC dc = nullptr;
    HRGN covered = nullptr, blended = nullptr;
    // The blended pixels are exactly the picture blended over what lies beneath.
    bool blendsOver = false;
    ~PageBackgroundPicture()
    {
        if (dc)
            DeleteDC(dc);
        if (image)
            DeleteObject(image);
        if (covered)
            DeleteObject(covered);
        if (blended)
            DeleteObject(blended);
    }
};

// What a translucent page's blend over its root's picture was made from: the
// root's picture and where it lies, the page's picture held in its alpha
// buffer and that buffer's box, the alpha and the blended rectangle (device
// coordinates of the root's buffer).
struct BlendKey {
    uint64_t beneath = 0;
    POINT beneathAt{};
    uint64_t picture = 0;
    RECT box{};
    RECT at{};
    int alpha = 0;
    bool operator==(const BlendKey& other) const
    {
        return beneath == other.beneath && beneathAt.x == other.beneathAt.x && beneathAt.y == other.beneathAt.y &&
               picture == other.picture && EqualRect(&box, &other.box) && EqualRect(&at, &other.at) &&
               alpha == other.alpha;
    }
};

// The blended pixels of the rectangle, copied instead of blending again while
// the key holds; without an image the slot holds the key alone.
struct KeptBlend {
    BlendKey key;
    HBITMAP image = nullptr;
    HDC dc = nullptr;
    ~KeptBlend()
    {
        if (dc)
            DeleteDC(dc);
        if (image)
            DeleteObject(image);
    }
};

PageBackgroundCache::PageBackgroundCache() = default;
PageBackgroundCache::~PageBackgroundCache() = default;

namespace {

// A memory DC holding a new section of the area's size filled with one value.
bool makeSectionDC(int width, int height, uint32_t fill, HBITMAP& image, HDC& dc)
{
    image = makeFilledSection(width, height, fill);
    dc = image ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        if (image)
            DeleteObject(image);
        image = nullptr;
        return false;
    }
    SelectObject(dc, image);
    return true;
}

uint32_t* sectionPixels(HBITMAP image)
{
    DIBSECTION section{};
    if (GetObjectW(image, sizeof section, &section) != sizeof section)
        return nullptr;
    return static_cast<uint32_t*>(section.dsBm.bmBits);
}

// The region of the pixels whose class is `wanted`.
HRGN regionOfClass(const std::vector<uint8_t>& classes, int width, int height, uint8_t wanted)
{
    // One row more: the region leaves out the bottom row of the image it is given.
    Image32 mask(width, height + 1);
    if (!mask.valid())
        return nullptr;
    mask.fill(0, DrawMode::WriteAll);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (classes[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == wanted)
                mask.at(x, y) = 1;
    return regionFromImage(mask, 0);
}

enum PixelClass : uint8_t { PIXEL_COVERED, PIXEL_UNTOUCHED, PIXEL_BLENDED };

// Whether drawing afresh over a base gives, at every blended pixel, exactly
// the picture (drawn on transparent black) blended over that base with
// per-pixel alpha, as a single source-over drawing does. Tried on opaque
// white (drawn already: `onWhite`) and on a base of varied values, so that a
// drawing of several blended steps, or one that rounds otherwise, is drawn
// afresh instead.
template <typename Draw>
bool blendsOverExactly(const PageBackgroundPicture& picture, const std::vector<uint8_t>& classes,
                       const uint32_t* onWhite, const RECT& area, Draw draw)
{
    if (!gdiAlphaBlend)
        return false;
    const int width = picture.key.width, height = picture.key.height;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    HBITMAP drawnImage = nullptr, blendedImage = nullptr;
    HDC drawnDC = nullptr, blendedDC = nullptr;
    bool same = makeSectionDC(width, height, 0xFFFFFFFFu, drawnImage, drawnDC) &&
                makeSectionDC(width, height, 0xFFFFFFFFu, blendedImage, blendedDC);
    uint32_t* drawn = same ? sectionPixels(drawnImage) : nullptr;
    uint32_t* blended = same ? sectionPixels(blendedImage) : nullptr;
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (drawn && blended) {
        gdiAlphaBlend(blendedDC, 0, 0, width, height, picture.dc, 0, 0, width, height, over);
        GdiFlush();
        for (size_t i = 0; same && i < count; ++i)
            same = classes[i] != PIXEL_BLENDED || onWhite[i] == blended[i];
        uint32_t seed = 0x9E3779B9u;
        for (size_t i = 0; same && i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            drawn[i] = blended[i] = seed;
        }
        if (same) {
            SetWindowOrgEx(drawnDC, area.left, area.top, nullptr);
            draw(drawnDC);
            SelectClipRgn(drawnDC, nullptr);
            gdiAlphaBlend(blendedDC, 0, 0, width, height, picture.dc, 0, 0, width, height, over);
            GdiFlush();
            for (size_t i = 0; same && i < count; ++i)
                same = classes[i] != PIXEL_BLENDED || drawn[i] == blended[i];
        }
    } else {
        same = false;
    }
    for (HDC dc : {drawnDC, blendedDC})
        if (dc)
            DeleteDC(dc);
    for (HBITMAP image : {drawnImage, blendedImage})
        if (image)
            DeleteObject(image);
    return same;
}

// Draws into a picture twice, on transparent black and on opaque white: a
// pixel equal in both does not depend on what lies beneath, one that kept
// both bases is untouched, any other is blended with the base. `draw` draws
// with the area in the DC's logical coordinates.
template <typename Draw>
std::unique_ptr<PageBackgroundPicture> makePicture(const BackgroundKey& key, const RECT& area, Draw draw)
{
    const int width = key.width, height = key.height;
    static uint64_t madeSerial = 0;
    auto picture = std::make_unique<PageBackgroundPicture>();
    picture->key = key;
    picture->serial = ++madeSerial;
    HBITMAP whiteImage = nullptr;
    HDC whiteDC = nullptr;
    if (!makeSectionDC(width, height, 0, picture->image, picture->dc) ||
        !makeSectionDC(width, height, 0xFFFFFFFFu, whiteImage, whiteDC))
        return nullptr;
    for (HDC dc : {picture->dc, whiteDC}) {
        SetWindowOrgEx(dc, area.left, area.top, nullptr);
        draw(dc);
        SelectClipRgn(dc, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
    }
    GdiFlush();
    const uint32_t* onBlack = sectionPixels(picture->image);
    const uint32_t* onWhite = sectionPixels(whiteImage);
    bool complete = onBlack && onWhite;
    std::vector<uint8_t> classes;
    size_t untouched = 0, blended = 0;
    if (complete) {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        classes.resize(count, PIXEL_COVERED);
        for (size_t i = 0; i < count; ++i) {
            if (onBlack[i] == onWhite[i])
                continue;
            const bool kept = onBlack[i] == 0 && onWhite[i] == 0xFFFFFFFFu;
            classes[i] = kept ? PIXEL_UNTOUCHED : PIXEL_BLENDED;
            ++(kept ? untouched : blended);
        }
    }
    if (complete && blended > 0)
        picture->blendsOver = blendsOverExactly(*picture, classes, onWhite, area, draw);
    DeleteDC(whiteDC);
    DeleteObject(whiteImage);
    if (!complete)
        return nullptr;
    if (untouched + blended > 0) {
        picture->covered = regionOfClass(classes, width, height, PIXEL_COVERED);
        if (!picture->covered)
            return nullptr;
    }
    if (blended > 0) {
        picture->blended = regionOfClass(classes, width, height, PIXEL_BLENDED);
        if (!picture->blended)
            return nullptr;
    }
    return picture;
}

// The kept picture in `slot` for this key; 0 when the drawing is done
// afresh. A picture costs two drawings or more, so it is made at the second
// render with the same key: while a page is being resized, or its values
// change on every render, it is drawn afresh as before. The slot then holds
// the key alone.
template <typename Draw>
PageBackgroundPicture* keptPicture(std::unique_ptr<PageBackgroundPicture>& slot, const BackgroundKey& key,
                                   const RECT& area, Draw draw)
{
    if (slot && slot->key == key) {
        if (!slot->dc) {
            slot = makePicture(key, area, draw);
            if (!slot)
                return nullptr;  // tried again at the next render with this key
        }
        return slot.get();
    }
    slot = std::make_unique<PageBackgroundPicture>();
    slot->key = key;
    return nullptr;
}

// Whether pictures are kept at all: old systems draw some themed parts
// through the alpha buffer itself.
bool picturesKept() { return keepPageBackgrounds && !(windowsVersion <= 60 && themesActive == 1); }

// The page's background picture for this render; 0 when the background is drawn afresh.
PageBackgroundPicture* currentBackgroundPicture(const LibraryBackground& facts, const RECT& area, POINT borderAt)
{
    if (!picturesKept() || drawsNoBackground(facts.page))
        return nullptr;
    return keptPicture(facts.page->backgroundCache.picture, backgroundKeyOf(facts, area, borderAt), area,
                       [&](HDC dc) {
                           HRGN saved = nullptr;
                           drawLibraryBackground(dc, facts, area, borderAt, saved);
                           if (saved)
                               DeleteObject(saved);
                       });
}

// The page's border picture for this render; 0 when the border is drawn afresh.
PageBackgroundPicture* currentBorderPicture(PanelExPage* page, const RECT& area)
{
    if (!picturesKept() || !hasBorderImage(page->borderCache))
        return nullptr;
    BackgroundKey key;
    key.width = area.right - area.left;
    key.height = area.bottom - area.top;
    key.borderCache = page->borderCache;
    key.borderSerial = imagePartCacheSerial(page->borderCache);
    return keptPicture(page->backgroundCache.border, key, area,
                       [&](HDC dc) { drawBorderImage(dc, page->borderCache, area); });
}

// A kept picture drawn into dc inside its clipping: its covered pixels
// copied, its blended ones drawn afresh by `drawAfresh`. With `zeroBase`
// what lies beneath is known to be transparent black, so the picture is
// copied whole.
template <typename Draw>
void drawFromPicture(HDC drawDC, const PageBackgroundPicture& picture, const RECT& area, bool zeroBase,
                     Draw drawAfresh)
{
    RECT box{};
    if (GetClipBox(drawDC, &box) == NULLREGION || !IntersectRect(&box, &box, &area))
        return;
    POINT at{area.left, area.top};
    LPtoDP(drawDC, &at, 1);
    const auto copy = [&] {
        BitBlt(drawDC, box.left, box.top, box.right - box.left, box.bottom - box.top, picture.dc, box.left - area.left,
               box.top - area.top, SRCCOPY);
    };
    const auto clipTo = [&](HRGN region) {
        OffsetRgn(region, at.x, at.y);
        ExtSelectClipRgn(drawDC, region, RGN_AND);
        OffsetRgn(region, -at.x, -at.y);
    };
    if (zeroBase || !picture.covered) {
        copy();
    } else {
        const int state = SaveDC(drawDC);
        clipTo(picture.covered);
        copy();
        RestoreDC(drawDC, state);
    }
    if (zeroBase || !picture.blended)
        return;
    const int state = SaveDC(drawDC);
    clipTo(picture.blended);
    if (picture.blendsOver) {
        const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        blendSourceOver(drawDC, box.left, box.top, box.right - box.left, box.bottom - box.top, picture.dc,
                      box.left - area.left, box.top - area.top, box.right - box.left, box.bottom - box.top, over);
    } else {
        drawAfresh();
    }
    RestoreDC(drawDC, state);
}

// While a root page renders: its buffer holds its background picture whole,
// and the buffer DC's bounds gather everything drawn over it since.
struct PictureBeneath {
    HDC dc = nullptr;
    uint64_t serial = 0;
    POINT at{};  // the picture's top-left, device coordinates
};
thread_local PictureBeneath pictureBeneath;

// Sets the picture beneath for one root render and puts back the one before
// it (a render from inside a callback) when the render ends, however it ends.
class PictureBeneathScope {
public:
    PictureBeneathScope() : saved_(pictureBeneath) {}
    PictureBeneathScope(const PictureBeneathScope&) = delete;
    PictureBeneathScope& operator=(const PictureBeneathScope&) = delete;
    void set(PanelEx* panel, HDC dc, uint64_t serial, POINT at)
    {
        panel_ = panel;
        dc_ = dc;
        pictureBeneath = PictureBeneath{dc, serial, at};
        SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ENABLE);
    }
    ~PictureBeneathScope()
    {
        if (dc_ && isLivePanel(panel_) && panel_->bufferDC == dc_)
            SetBoundsRect(dc_, nullptr, DCB_RESET | DCB_DISABLE);
        pictureBeneath = saved_;
    }

private:
    PictureBeneath saved_;
    PanelEx* panel_ = nullptr;
    HDC dc_ = nullptr;
};

// The key of blending the page's alpha buffer at `rect` (logical) into the
// destination, when the result depends on nothing else: the destination is
// the buffer of a root whose picture lies beneath, with nothing drawn over it
// there, clipped to a rectangle holding the whole of `rect`; the alpha buffer
// holds the page's picture `picture` alone. False otherwise.
bool blendKeyOf(HDC destination, const RECT& rect, uint64_t picture, const RECT& box, int alpha, BlendKey& key)
{
    if (!picture || !pictureBeneath.dc || destination != pictureBeneath.dc)
        return false;
    RECT clip{}, inside{};
    if (GetClipBox(destination, &clip) != SIMPLEREGION || !IntersectRect(&inside, &clip, &rect) ||
        !EqualRect(&inside, &rect))
        return false;
    RECT drawn{};
    if ((GetBoundsRect(destination, &drawn, 0) & DCB_ACCUMULATE) && IntersectRect(&drawn, &drawn, &rect))
        return false;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(destination, corners, 2);
    key.beneath = pictureBeneath.serial;
    key.beneathAt = pictureBeneath.at;
    key.picture = picture;
    key.box = box;
    key.at = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    key.alpha = alpha;
    return true;
}

// Blends the page's alpha buffer into the destination at (x, y), or copies the
// kept result of the same blend. A result is kept at the second blend with the
// same key, so a page whose alpha or place changes on every render only blends.
void blendAlphaBuffer(PanelExPage* page, HDC destination, int x, int y, int width, int height, int alpha,
                      uint64_t picture, const RECT& box)
{
    PanelEx* panel = page->panel;
    std::unique_ptr<KeptBlend>& slot = page->backgroundCache.blend;
    BlendKey key;
    const bool keyed = blendKeyOf(destination, RECT{x, y, x + width, y + height}, picture, box, alpha, key);
    if (keyed && slot && slot->dc && slot->key == key) {
        BitBlt(destination, x, y, width, height, slot->dc, 0, 0, SRCCOPY);
        return;
    }
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
    blendSourceOver(destination, x, y, width, height, panel->alphaDC, 0, 0, width, height, blend);
    ++page->backgroundCache.blends;
    if (!keyed) {
        slot.reset();
    } else if (slot && slot->key == key) {
        if (makeSectionDC(width, height, 0, slot->image, slot->dc))
            BitBlt(slot->dc, 0, 0, width, height, destination, x, y, SRCCOPY);
    } else {
        slot = std::make_unique<KeptBlend>();
        slot->key = key;
    }
}

}  // namespace

void settleReparentedPanel(PanelEx* panel)
{
    LockGuard guard(compositionLock);
    if (!panel || !isLivePanel(panel))
        return;
    if (panel->trackingRecord && panel->trackingRecord->rootPanel == panel) {
        for (const std::unique_ptr<PanelExPage>& page : panel->pages)
            page->renderMode = RENDERMODE_SELF;
    } else if (panel->bufferImage) {
        freeBuffer(panel->bufferDC, panel->bufferImage, panel->bufferWidth, panel->bufferHeight);
    }
}

// ---- 5. renderPanelExPage ---------------------------------------------------------------------

int renderPanelExPage(PanelExPage* page, HDC dc, HWND pageWindow, HWND targetWindow, int offsetMode)
{
    if (!page || !page->panel || !isLivePanel(page->panel) || !dc)
        return 0;
    PanelEx* panel = page->panel;

    // 1. A page that should draw itself but whose panel sits in a composition.
    if (page->renderMode == RENDERMODE_SELF &&
        !(panel->trackingRecord && panel->trackingRecord->rootPanel == panel)) {
        debugLog(L"dontdraw false and in panelex");
        panel->bufferPicture = 0;
        if (panel->bufferImage) {
            debugLog(L"free un-used buffers! panelex: " + decimal(panel->window));
            freeBuffer(panel->bufferDC, panel->bufferImage, panel->bufferWidth, panel->bufferHeight);
        }
        {
            LockGuard guard(compositionLock);
            if (panel->renderState.invalidRegion)
                DeleteObject(panel->renderState.invalidRegion);
            panel->renderState.invalidRegion = nullptr;
        }
        page->renderMode = RENDERMODE_BYROOT;
        return 0;
    }

    // 2. and 3. The target and the drawing area.
    const bool direct = targetWindow == nullptr;
    HWND target = direct ? pageWindow : targetWindow;
    RECT area{};
    GetClientRect(panel->window, &area);
    if (direct)
        MapWindowPoints(panel->window, pageWindow, reinterpret_cast<POINT*>(&area), 2);
    else if (page->renderMode == RENDERMODE_NESTED)
        MapWindowPoints(panel->window, target, reinterpret_cast<POINT*>(&area), 2);
    RECT bar{};
    if (page->verticalShown && page->verticalBar && GetClientRect(page->verticalBar, &bar))
        area.right -= bar.right;
    if (page->horizontalShown && page->horizontalBar && GetClientRect(page->horizontalBar, &bar))
        area.bottom -= bar.bottom;
    // A panel without area has nothing to draw, and no buffer of size 0 is made.
    if (isEmptyArea(area))
        return 0;

    // 4. The off-screen buffer of a page that draws itself.
    HDC drawDC = dc;
    const bool self = page->renderMode == RENDERMODE_SELF;
    bool bufferKept = false;
    // Whatever this render draws, the buffer holds the bare picture only if it says so at the end.
    const uint64_t heldPicture = panel->bufferPicture;
    panel->bufferPicture = 0;
    if (self) {
        // A buffer that has to grow is made afresh.
        bufferKept = panel->bufferImage && area.right - area.left <= panel->bufferWidth &&
                     area.bottom - area.top <= panel->bufferHeight;
        if (!ensureBuffer(dc, panel->bufferDC, panel->bufferImage, panel->bufferWidth, panel->bufferHeight,
                          area.right - area.left, area.bottom - area.top, 0xFF000000u,
                          L"setting up panelex buffer in : ", panel->window))
            return 0;
        drawDC = panel->bufferDC;
    }

    // 5. In a direct call the buffer's (0, 0) is the area's top-left.
    RECT updateBox{}, keptUpdateBox{};
    HDC clippedDC = nullptr;
    int savedState = 0;
    if (direct) {
        SetWindowOrgEx(drawDC, area.left, area.top, nullptr);
        GetClipBox(dc, &updateBox);
        keptUpdateBox = updateBox;
        IntersectRect(&updateBox, &updateBox, &area);
        clippedDC = drawDC;
        savedState = SaveDC(drawDC);
        IntersectClipRect(drawDC, updateBox.left, updateBox.top, updateBox.right, updateBox.bottom);
    }

    // 6. Translucent pages draw into the alpha buffer.
    const int alpha = page->alpha;
    HRGN savedAlphaClip = nullptr;
    RECT alphaBox{};
    const POINT areaOrigin{area.left, area.top};
    HDC outerDC = drawDC;  // the DC the alpha buffer is blended into
    if (alpha < 255) {
        savedAlphaClip = saveClipRegion(drawDC);
        POINT savedOrigin{};
        GetWindowOrgEx(drawDC, &savedOrigin);
        GetClipBox(drawDC, &alphaBox);
        OffsetRect(&alphaBox, -area.left, -area.top);
        if (alphaBox.right - alphaBox.left < 1)
            alphaBox.right = alphaBox.left + 1;
        if (alphaBox.bottom - alphaBox.top < 1)
            alphaBox.bottom = alphaBox.top + 1;
        const HBITMAP heldImage = panel->alphaImage;
        const bool made = ensureBuffer(dc, panel->alphaDC, panel->alphaImage, panel->alphaWidth, panel->alphaHeight,
                                       alphaBox.right - alphaBox.left, alphaBox.bottom - alphaBox.top, 0,
                                       L"setting up panelex alpha buffer in : ", panel->window);
        if (panel->alphaImage != heldImage)
            panel->alphaPicture = 0;
        if (!made) {
            if (savedAlphaClip)
                DeleteObject(savedAlphaClip);
            if (clippedDC)
                RestoreDC(clippedDC, savedState);
            return 0;
        }
        drawDC = panel->alphaDC;
        SetWindowOrgEx(drawDC, alphaBox.left, alphaBox.top, nullptr);
        if (savedAlphaClip) {
            OffsetRgn(savedAlphaClip, savedOrigin.x - area.left - alphaBox.left,
                      savedOrigin.y - area.top - alphaBox.top);
            SelectClipRgn(drawDC, savedAlphaClip);
        } else {
            SelectClipRgn(drawDC, nullptr);
        }
        target = panel->window;
        offsetMode = 1;
        area = RECT{0, 0, area.right - area.left, area.bottom - area.top};
    }

    // 7. and 8. What shows through from the parent.
    const int32_t background = page->background;
    Gradient gradient;
    const bool isGradient = !isBuiltInBackground(background) && background != -1;
    const bool gradientTransparent = isGradient && copyLiveGradient(background, &gradient) && gradient.hasTransparency;
    const bool showsThrough = background == -1 || background == 4 || background == 6 ||
                              (background >= 8 && background <= 11) || gradientTransparent || alpha < 255;
    if (direct && showsThrough) {
        HDC fillDC = alpha < 255 ? panel->bufferDC : drawDC;
        if (fillDC) {
            HWND parent = GetParent(panel->window);
            RECT parentArea{};
            GetClientRect(parent, &parentArea);
            MapWindowPoints(parent, pageWindow, reinterpret_cast<POINT*>(&parentArea), 2);
            POINT previous{};
            SetBrushOrgEx(fillDC, parentArea.left, parentArea.top, &previous);
            const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(parent, GCLP_HBRBACKGROUND));
            if (brush)
                FillRect(fillDC, &parentArea, brush);
            SetBrushOrgEx(fillDC, previous.x, previous.y, nullptr);
            if (uxTheme.DrawThemeParentBackground) {
                // The panel's parent is painted, with the DC in the panel's
                // client coordinates; its erase handler may change the DC's
                // clipping, which the saved state undoes.
                POINT pageOrigin{0, 0};
                MapWindowPoints(pageWindow, panel->window, &pageOrigin, 1);
                const int state = SaveDC(fillDC);
                OffsetWindowOrgEx(fillDC, pageOrigin.x, pageOrigin.y, nullptr);
                uxTheme.DrawThemeParentBackground(panel->window, fillDC, nullptr);
                RestoreDC(fillDC, state);
            }
        }
    }

    // 9. to 13. Themed backgrounds that the border region does not clip, the
    // border clip, the background and the two layers; from the page's kept
    // picture when there is one.
    const bool earlyThemed = (background == 0 || (background >= 8 && background <= 11)) && drawsThemed(background);
    LibraryBackground facts{page, background, isGradient, earlyThemed, getBorderClipRegion(page->borderCache, area)};
    if (!facts.borderRegion)
        if (ImagePartCache* partImage = themePartImageOf(background))
            facts.borderRegion = getBorderClipRegion(partImage, area);
    // The border region's origin is the panel's client top-left, in the drawing DC's device coordinates.
    POINT borderAt{};
    if (facts.borderRegion) {
        POINT origin{};
        GetWindowOrgEx(drawDC, &origin);
        const RECT panelClient = clientRectIn(panel->window, target);
        borderAt = POINT{panelClient.left - origin.x, panelClient.top - origin.y};
    }
    HRGN savedBorderClip = nullptr;
    bool borderClipped = false;
    POINT areaAt{area.left, area.top};
    LPtoDP(drawDC, &areaAt, 1);
    const POINT borderFromArea{borderAt.x - areaAt.x, borderAt.y - areaAt.y};
    // A page with nothing drawn over its opaque picture, whose buffer still
    // holds that picture whole, has its buffer copied to the window as it is.
    const bool bare = self && direct && alpha == 255 && !showsThrough && !panel->userCallback &&
                      !panel->bufferHandedOut && !GetWindow(page->window, GW_CHILD) && !page->horizontalShown &&
                      !page->verticalShown && !hasBorderImage(page->borderCache);
    uint64_t barePicture = 0;
    // A translucent page's alpha buffer that holds its picture over the
    // whole box, with nothing drawn over it since, needs no copy of it; only
    // the callback can draw over it on such a page, which the DC's bounds tell.
    const bool intoAlpha = alpha < 255 && drawDC == panel->alphaDC;
    const bool alphaCanHold = intoAlpha && !GetWindow(page->window, GW_CHILD) && !page->horizontalShown &&
                              !page->verticalShown && !hasBorderImage(page->borderCache) &&
                              alphaBox.left >= area.left && alphaBox.top >= area.top &&
                              alphaBox.right <= area.right && alphaBox.bottom <= area.bottom &&
                              clipIsBox(drawDC, alphaBox);
    uint64_t alphaPicture = 0;
    PageBackgroundPicture* picture = currentBackgroundPicture(facts, area, borderFromArea);
    if (intoAlpha && panel->alphaPicture &&
        !(alphaCanHold && picture && panel->alphaPicture == picture->serial &&
          EqualRect(&panel->alphaPictureBox, &alphaBox))) {
        const int state = SaveDC(drawDC);
        clearAlphaBox(panel, panel->alphaPictureBox);
        RestoreDC(drawDC, state);
    }
    if (picture) {
        const bool held = bufferKept && heldPicture == picture->serial;
        if (bare && !picture->covered && (held || EqualRect(&updateBox, &area)))
            barePicture = picture->serial;
        if (alphaCanHold)
            alphaPicture = picture->serial;
        if (!(barePicture && held) && !(alphaPicture && panel->alphaPicture == alphaPicture)) {
            const auto drawAfresh = [&] {
                HRGN saved = nullptr;
                drawLibraryBackground(drawDC, facts, area, borderAt, saved);
                if (saved)
                    DeleteObject(saved);
            };
            if (isPlainFill(facts)) {
                drawAfresh();
            } else {
                drawFromPicture(drawDC, *picture, area, intoAlpha, drawAfresh);
                ++page->backgroundCache.copies;
            }
            if (intoAlpha)
                ++panel->alphaBufferFills;
        }
        borderClipped = clipToRegion(drawDC, facts.borderRegion, borderAt, savedBorderClip);
    } else {
        borderClipped = drawLibraryBackground(drawDC, facts, area, borderAt, savedBorderClip);
    }
    panel->alphaPicture = 0;
    if (alphaPicture)
        SetBoundsRect(drawDC, nullptr, DCB_RESET | DCB_ENABLE);
    // A root's opaque picture lies whole beneath what is drawn over it from
    // here on: translucent pages over it keep their blends while nothing else is.
    PictureBeneathScope beneath;
    if (self && direct && alpha == 255 && drawDC == panel->bufferDC && picture && !picture->covered)
        beneath.set(panel, drawDC, picture->serial, areaAt);

    // A callback that destroyed the page or its panel ends the render: what it
    // saved is given back, on the DCs that still exist.
    const auto giveBack = [&](bool restoreClipped) {
        if (clippedDC && restoreClipped)
            RestoreDC(clippedDC, savedState);
        if (savedBorderClip)
            DeleteObject(savedBorderClip);
        if (savedAlphaClip)
            DeleteObject(savedAlphaClip);
        return 0;
    };
    const bool clippedIsCallers = clippedDC == dc;
    const auto abandon = [&] {
        const bool panelLives = isLivePanel(panel);
        if (panelLives && alpha < 255 && panel->alphaDC) {
            SetBoundsRect(panel->alphaDC, nullptr, DCB_RESET | DCB_DISABLE);
            clearAlphaBox(panel, alphaBox);
        }
        return giveBack(clippedIsCallers || panelLives);
    };

    // 14. The callback's background.
    callCallbackAtArea(panel, drawDC, page->window, WM_ERASEBKGND, area);
    if (!isLivePanel(panel) || !isLivePage(page))
        return abandon();

    // 15. Hosted controls.
    if (page->trackingRecord && page->trackingRecord->hasForeignChildren)
        compositeChildren(page->trackingRecord, target, drawDC, nullptr);

    // 16. Nested panels, bottom of the Z order first.
    if (alpha != 0 && page->trackingRecord) {
        const std::vector<HWND> children = childWindowsInOrder(page->trackingRecord);
        for (auto at = children.rbegin(); at != children.rend(); ++at) {
            const HWND child = *at;
            PanelEx* nested = panelOfWindow(child);
            if (!nested || !nested->trackingRecord || nested->trackingRecord->visible != 1 || !nested->currentPage)
                continue;
            const RECT inTarget = clientRectIn(child, target);
            if (!RectVisible(drawDC, &inTarget))
                continue;
            PanelEx* root = nested->trackingRecord->rootPanel;
            if (!root || !root->currentPage)
                continue;
            const RECT inRoot = clientRectIn(child, root->currentPage->window);
            if (!rectNeedsRedraw(root, inRoot))
                continue;
            PanelExPage* nestedPage = nested->currentPage;
            nestedPage->renderMode = RENDERMODE_NESTED;
            const int state = SaveDC(drawDC);
            if (!(nestedPage->flags & PAGE_NESTED_UNCLIPPED))
                IntersectClipRect(drawDC, inTarget.left, inTarget.top, inTarget.right, inTarget.bottom);
            renderPanelExPage(nestedPage, drawDC, nestedPage->window, target, offsetMode);
            RestoreDC(drawDC, state);
            if (isLivePage(nestedPage))
                nestedPage->renderMode = RENDERMODE_BYROOT;
        }
    }

    // 17. The border, outside the border clip.
    if (borderClipped)
        SelectClipRgn(drawDC, savedBorderClip);
    if (PageBackgroundPicture* picture = currentBorderPicture(page, area))
        drawFromPicture(drawDC, *picture, area, false, [&] { drawBorderImage(drawDC, page->borderCache, area); });
    else
        drawBorderImage(drawDC, page->borderCache, area);

    // 18. The callback's foreground.
    callCallbackAtArea(panel, drawDC, page->window, WM_PAINT, area);
    if (!isLivePanel(panel) || !isLivePage(page))
        return abandon();

    // 19. The panel's scroll bars, over the whole update box.
    if (panel->trackingRecord && panel->trackingRecord->hasForeignChildren) {
        if (direct && clippedDC) {
            RestoreDC(clippedDC, savedState);
            savedState = SaveDC(clippedDC);
            IntersectClipRect(clippedDC, keptUpdateBox.left, keptUpdateBox.top, keptUpdateBox.right,
                              keptUpdateBox.bottom);
            updateBox = keptUpdateBox;
        }
        compositeScrollBars(panel->trackingRecord, page, target, drawDC);
    }

    if (direct)
        ++panel->renderState.renders;
    panel->bufferPicture = barePicture;

    // 20. An opaque page that draws itself reaches the screen.
    if (self && alpha == 255)
        BitBlt(dc, updateBox.left, updateBox.top, updateBox.right - updateBox.left, updateBox.bottom - updateBox.top,
               panel->bufferDC, updateBox.left, updateBox.top, SRCCOPY);

    // The alpha buffer still holds the bare picture when nothing drew into it since.
    if (alphaPicture) {
        RECT drawn{};
        if (GetBoundsRect(drawDC, &drawn, 0) != DCB_RESET || alpha == 0)
            alphaPicture = 0;
        SetBoundsRect(drawDC, nullptr, DCB_RESET | DCB_DISABLE);
    }

    // 21. A translucent page is blended into what lies behind it.
    if (alpha > 0 && alpha < 255) {
        HDC destination = direct ? panel->bufferDC : outerDC;
        SetWindowOrgEx(panel->alphaDC, 0, 0, nullptr);
        const int width = alphaBox.right - alphaBox.left, height = alphaBox.bottom - alphaBox.top;
        const int x = areaOrigin.x + alphaBox.left, y = areaOrigin.y + alphaBox.top;
        SelectClipRgn(panel->alphaDC, nullptr);
        if (gdiAlphaBlend) {
            blendAlphaBuffer(page, destination, x, y, width, height, alpha, alphaPicture, alphaBox);
        } else {
            // Without GdiAlphaBlend the page is copied opaque.
            BitBlt(destination, x, y, width, height, panel->alphaDC, 0, 0, SRCCOPY);
        }
        if (alphaPicture) {
            panel->alphaPicture = alphaPicture;
            panel->alphaPictureBox = alphaBox;
        } else {
            clearAlphaBox(panel, alphaBox);
        }
        if (direct) {
            RECT outputBox{};
            GetClipBox(dc, &outputBox);
            BitBlt(dc, outputBox.left, outputBox.top, outputBox.right - outputBox.left,
                   outputBox.bottom - outputBox.top, panel->bufferDC, outputBox.left, outputBox.top, SRCCOPY);
        }
        if (!direct)
            SelectClipRgn(destination, nullptr);
    }

    // At alpha 0 nothing is blended, but the alpha buffer is cleared all the
    // same: the next render of a translucent page expects transparent black.
    if (alpha == 0)
        clearAlphaBox(panel, alphaBox);

    // 22. Clipping off, saved regions freed, the direct call's saved state restored.
    SelectClipRgn(drawDC, nullptr);
    return giveBack(true);
}

}  // namespace tavlin
