// The markup text engine: one routine draws or measures a text with inline
// codes (bold, underline, strike-out, italic, colour, links, line breaks),
// segment by segment with DrawText, in fonts derived from the caller's.
//
// Sections:
//   1. Text helpers
//   2. One call's drawing state
//   3. drawMarkupText
#include "controls_internal.h"

#include "core/core_internal.h"
#include "skin/skin_internal.h"

#include <algorithm>
#include <cwctype>

namespace tavlin {

namespace {

// ---- 1. Text helpers ----------------------------------------------------------------

constexpr UINT measureFormat = DT_CALCRECT | DT_EXPANDTABS;

// Every pair of backslashes becomes one backslash.
std::wstring unescape(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'\\')
            ++i;
    }
    return result;
}

int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    c = static_cast<wchar_t>(std::towlower(c));
    return c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
}

// A pair of hexadecimal digits read up to its first other character.
int readHexPair(const std::wstring& text, size_t at, size_t end)
{
    int value = 0;
    for (size_t i = at; i < at + 2 && i < end; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

// The size DrawText gives a text in the DC's font, prefixes and tabs applied.
SIZE measureText(HDC dc, const std::wstring& text)
{
    RECT box{};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, measureFormat);
    return {box.right, box.bottom};
}

// A link's text as it measures: style codes and colour codes removed, escaped
// backslashes single. Style codes go in either case, as drawing treats them.
std::wstring linkMeasureText(std::wstring text)
{
    std::wstring kept;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size()) {
            const wchar_t code = static_cast<wchar_t>(std::towlower(text[i + 1]));
            if (code == L'u' || code == L'b' || code == L'i' || code == L's' || code == L'n') {
                ++i;
                continue;
            }
        }
        kept += text[i];
    }
    text = unescape(kept);
    for (size_t at = lowerCase(text).find(L"\\c"); at != std::wstring::npos; at = lowerCase(text).find(L"\\c"))
        text.erase(0, std::min(text.size(), at + 8));
    return text;
}

// ---- 2. One call's drawing state ----------------------------------------------------

struct MarkupPass {
    HDC dc = nullptr;
    UINT format = 0;
    RECT area{};
    LONG maxRight = 0, maxBottom = 0;
    HFONT baseFont = nullptr;
    HFONT derivedFont = nullptr;
    BYTE baseQuality = DEFAULT_QUALITY;
    // The caller's font as made; derived fonts change only its style from it.
    LOGFONTW baseLogFont{};
    bool baseLogFontKnown = false;
    wchar_t faceName[LF_FACESIZE] = {};
    TEXTMETRICW metrics{};
    COLORREF entryColour = 0;
    bool measuring = false;
    bool centredFormat = false;
    std::wstring collected;

    // Back to the caller's font, without the derived one.
    void selectBaseFont()
    {
        SelectObject(dc, baseFont);
        if (derivedFont)
            DeleteObject(derivedFont);
        derivedFont = nullptr;
    }

    void selectDerivedFont()
    {
        selectBaseFont();
        // Made from the caller's own description where it is known: rebuilt from
        // the metrics, a substituted face can come out narrower than the base.
        if (baseLogFontKnown) {
            LOGFONTW style = baseLogFont;
            style.lfWeight = metrics.tmWeight;
            style.lfItalic = metrics.tmItalic;
            style.lfUnderline = metrics.tmUnderlined;
            style.lfStrikeOut = metrics.tmStruckOut;
            derivedFont = CreateFontIndirectW(&style);
        } else {
            derivedFont = CreateFontW(metrics.tmHeight, metrics.tmAveCharWidth, 0, 0, metrics.tmWeight, metrics.tmItalic,
                                  metrics.tmUnderlined, metrics.tmStruckOut, metrics.tmCharSet, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, baseQuality, metrics.tmPitchAndFamily, faceName);
        }
        if (derivedFont)
            SelectObject(dc, derivedFont);
    }

    // Draws one measured segment at (x, y) of the area.
    void drawSegment(std::wstring& segment, int x, int y, SIZE size)
    {
        RECT box{area.left + x, area.top + y, area.left + x + size.cx, 0};
        if (box.right > maxRight) {
            format &= ~DT_NOCLIP;
            box.right = maxRight;
            if ((format & DT_END_ELLIPSIS) && segment.size() == 1)
                segment = L"...";
        }
        box.bottom = centredFormat ? area.bottom : box.top + size.cy;
        if (box.bottom > maxBottom) {
            format &= ~DT_NOCLIP;
            box.bottom = maxBottom;
        }
        DrawTextW(dc, segment.c_str(), static_cast<int>(segment.size()), &box, format);
    }
};

}  // namespace

// ---- 3. drawMarkupText ------------------------------------------------------------------

std::wstring drawMarkupText(HDC dc, const wchar_t* textPointer, RECT* rect, HFONT font, uint32_t flags, HWND window)
{
    const std::wstring text = textOf(textPointer);
    RECT ignored{};
    if (!rect)
        rect = &ignored;
    TextControlEx* control = nullptr;
    if ((flags & MARKUP_LINKS) && window) {
        control = textControlOfWindow(window);
        if (!control)
            return std::wstring();
        control->links.clear();
    }

    MarkupPass pass;
    pass.dc = dc;
    pass.measuring = (flags & MARKUP_MEASURE) != 0;
    if (flags & MARKUP_TOP) {
        pass.format = DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP;
    } else {
        pass.centredFormat = true;
        pass.format = DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | DT_VCENTER;
        if ((flags & MARKUP_CENTREX) && (flags & MARKUP_CENTREY))
            pass.format |= DT_CENTER;
    }
    pass.format |= flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS);
    pass.area = *rect;
    pass.maxRight = rect->right;
    pass.maxBottom = rect->bottom;

    HGDIOBJ previousFont = font ? SelectObject(dc, font) : GetCurrentObject(dc, OBJ_FONT);
    pass.baseFont = font ? font : static_cast<HFONT>(previousFont);
    if (GetObjectW(pass.baseFont, sizeof pass.baseLogFont, &pass.baseLogFont) == sizeof pass.baseLogFont) {
        pass.baseLogFontKnown = true;
        pass.baseQuality = pass.baseLogFont.lfQuality;
    }
    pass.entryColour = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);

    if ((flags & MARKUP_PLAIN) || text.find(L'\\') == std::wstring::npos) {
        if (pass.measuring)
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), rect, measureFormat);
        else
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), rect, pass.format);
        SelectObject(dc, previousFont);
        return (flags & MARKUP_COLLECT) ? text : std::wstring();
    }

    GetTextFaceW(dc, LF_FACESIZE, pass.faceName);
    GetTextMetricsW(dc, &pass.metrics);
    const bool colourCodesApply = !((flags & MARKUP_NOCOLOUR) && !pass.measuring);
    const int lineExtra = text.find(L"\\|") != std::wstring::npos ? markupLinePadding : 0;
    const size_t length = text.size();
    int x = 0, y = 0, widest = 0, tallest = 0;
    size_t search = 0, segmentStart = 0, linkTextStart = 0;
    bool escapedBackslashes = false, linkBegun = false;
    int32_t linkNumber = 0;
    POINT linkOrigin{};

    // Measures, draws and collects one segment; its size with the extra.
    auto handleSegment = [&](std::wstring segment, int extra, bool advance) {
        if (escapedBackslashes) {
            segment = unescape(segment);
            escapedBackslashes = false;
        }
        SIZE size = measureText(dc, segment);
        if (segment.empty())
            size = {0, measureText(dc, L" ").cy};
        if (!pass.measuring)
            pass.drawSegment(segment, x, y, size);
        if (flags & MARKUP_COLLECT)
            pass.collected += segment;
        const int height = size.cy + extra;
        widest = std::max(widest, x + static_cast<int>(size.cx));
        tallest = std::max(tallest, y + height);
        if (advance)
            x += size.cx;
        return height;
    };

    for (;;) {
        const size_t slash = text.find(L'\\', search);
        if (slash == std::wstring::npos)
            break;
        if (slash + 1 < length && text[slash + 1] == L'\\') {
            search = slash + 2;
            escapedBackslashes = true;
            continue;
        }
        const wchar_t code = slash + 1 < length ? static_cast<wchar_t>(std::towlower(text[slash + 1])) : 0;
        // A colour code's characters may hold a backslash: that segment is empty.
        const std::wstring segment = segmentStart < slash ? text.substr(segmentStart, slash - segmentStart) : L"";
        const int segmentHeight = handleSegment(segment, lineExtra, true);

        const size_t afterCode = slash + 2;
        switch (code) {
        case L'b':
        case L'u':
        case L's':
        case L'i':
            if (code == L'b')
                pass.metrics.tmWeight = pass.metrics.tmWeight == FW_BOLD ? FW_NORMAL : FW_BOLD;
            else if (code == L'u')
                pass.metrics.tmUnderlined = !pass.metrics.tmUnderlined;
            else if (code == L's')
                pass.metrics.tmStruckOut = !pass.metrics.tmStruckOut;
            else
                pass.metrics.tmItalic = !pass.metrics.tmItalic;
            pass.selectDerivedFont();
            segmentStart = afterCode;
            break;
        case L'n':
            pass.selectBaseFont();
            GetTextMetricsW(dc, &pass.metrics);
            SetTextColor(dc, pass.entryColour);
            segmentStart = afterCode;
            break;
        case L'c': {
            // Only what the text holds is read; the segment never starts past its end.
            const size_t end = std::min(length, afterCode + 6);
            const int red = readHexPair(text, afterCode, end);
            const int green = readHexPair(text, afterCode + 2, end);
            const int blue = readHexPair(text, afterCode + 4, end);
            if (colourCodesApply)
                SetTextColor(dc, RGB(red, green, blue));
            segmentStart = end;
            break;
        }
        case L'l':
            if (afterCode < length && std::iswdigit(text[afterCode])) {
                // Digits wrap as an unsigned number: no text gives a sign.
                uint32_t value = 0;
                size_t digit = afterCode;
                for (; digit < length && std::iswdigit(text[digit]); ++digit)
                    value = value * 10u + static_cast<uint32_t>(text[digit] - L'0');
                linkNumber = static_cast<int32_t>(value);
                segmentStart = linkTextStart = digit;
                linkOrigin = {rect->left + x, rect->top + y};
                linkBegun = true;
            } else {
                // A link end with no link begun measures from the first character
                // through this backslash, as link 0 at (0, 0).
                const std::wstring linkText = linkBegun ? text.substr(linkTextStart, slash - linkTextStart)
                                                        : text.substr(0, slash + 1);
                const SIZE size = measureText(dc, linkMeasureText(linkText));
                if (control) {
                    const int32_t left = linkBegun ? linkOrigin.x : 0, top = linkBegun ? linkOrigin.y : 0;
                    control->links.push_back({linkBegun ? linkNumber : 0, left, top, left + size.cx, top + size.cy});
                }
                segmentStart = afterCode;
            }
            break;
        case L'|':
            segmentStart = afterCode;
            x = 0;
            y += segmentHeight;
            break;
        default:
            segmentStart = slash + 1;
            break;
        }
        search = std::max(slash + 1, segmentStart);
    }
    if (segmentStart < length)
        handleSegment(trimSpaces(text.substr(segmentStart)), 0, false);

    SelectObject(dc, previousFont);
    if (pass.derivedFont)
        DeleteObject(pass.derivedFont);
    if (pass.measuring)
        *rect = {0, 0, widest, tallest};
    return pass.collected;
}

}  // namespace tavlin
