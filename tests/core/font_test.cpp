// Fonts by face, points and flags, read back by size and name.
#include <gtest/gtest.h>

#include "core/graphics_internal.h"
#include "tavlin.h"

#include <string>
#include <thread>
#include <vector>

using namespace tavlin;

// Creates fonts with LoadFontEx and checks them from both sides: the LOGFONT that GDI reports, and
// the size and name that the library reads back. The expected sizes rest on a screen of 96 dpi.
// Handles that are no live font must read as size 0 and an empty name. The name is returned as a
// pointer to text that belongs to the calling thread, which the last test checks with two threads
// running at once. Fonts made here are released by the tests themselves.
TEST(FontTest, FlagsGiveTheLogFont)
{
    struct Case {
        int flags;
        LONG weight;
        bool italic, underline, strikeout;
        int quality;
    };
    // Bits 1, 2, 4 and 8 stand for bold, italic, underline and strikeout, and 0x100 and 0x200
    // again for bold and italic. The decimal values from 400 and 700 are exceptions: 400 is 0x190
    // and contains 0x100, yet is not bold; 700 is 0x2BC and contains 4 and 8, yet has neither
    // line. From 700 up, bold is constant and only italic varies. Of the quality bits, 0x10000
    // wins over 0x20000, and 0x80000 leaves the default.
    const Case cases[] = {
        {0, 0, false, false, false, DEFAULT_QUALITY},
        {1, 700, false, false, false, DEFAULT_QUALITY},
        {2, 0, true, false, false, DEFAULT_QUALITY},
        {4, 0, false, true, false, DEFAULT_QUALITY},
        {8, 0, false, false, true, DEFAULT_QUALITY},
        {15, 700, true, true, true, DEFAULT_QUALITY},
        {400, 0, false, false, false, DEFAULT_QUALITY},
        {401, 700, false, false, false, DEFAULT_QUALITY},
        {402, 0, true, false, false, DEFAULT_QUALITY},
        {404, 0, false, true, false, DEFAULT_QUALITY},
        {0x100, 700, false, false, false, DEFAULT_QUALITY},
        {0x200, 0, true, false, false, DEFAULT_QUALITY},
        {0x300, 700, true, false, false, DEFAULT_QUALITY},
        {0x10000 + 4, 0, false, true, false, ANTIALIASED_QUALITY},
        {0x20000 + 3, 700, true, false, false, NONANTIALIASED_QUALITY},
        {0x40000 + 5, 700, false, true, false, CLEARTYPE_QUALITY},
        {0x80000, 0, false, false, false, DEFAULT_QUALITY},
        {0x80000 + 401, 700, false, false, false, DEFAULT_QUALITY},
        {0x10000 + 0x20000, 0, false, false, false, ANTIALIASED_QUALITY},
        {700, 700, false, false, false, DEFAULT_QUALITY},
        {701, 700, false, false, false, DEFAULT_QUALITY},
        {702, 700, true, false, false, DEFAULT_QUALITY},
        {703, 700, true, false, false, DEFAULT_QUALITY},
        {704, 700, false, false, false, DEFAULT_QUALITY},
        {705, 700, false, false, false, DEFAULT_QUALITY},
        {706, 700, true, false, false, DEFAULT_QUALITY},
        {707, 700, true, false, false, DEFAULT_QUALITY},
        {708, 700, false, false, false, DEFAULT_QUALITY},
        {0x10000 + 702, 700, true, false, false, ANTIALIASED_QUALITY},
    };
    for (const Case& c : cases) {
        HFONT font = LoadFontEx(L"Verdana", 10, c.flags);
        ASSERT_NE(font, nullptr) << c.flags;
        LOGFONTW logFont{};
        // GetObjectW returns the number of bytes written, so a full LOGFONTW also confirms that
        // the handle is a font.
        ASSERT_EQ(GetObjectW(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
        EXPECT_EQ(logFont.lfWeight, c.weight) << c.flags;
        EXPECT_EQ(logFont.lfItalic != 0, c.italic) << c.flags;
        EXPECT_EQ(logFont.lfUnderline != 0, c.underline) << c.flags;
        EXPECT_EQ(logFont.lfStrikeOut != 0, c.strikeout) << c.flags;
        EXPECT_EQ(logFont.lfQuality, c.quality) << c.flags;
        // 10 points at 96 dpi are 10 × 96 / 72 = 13.3 pixels, cut to 13. The minus sign asks for
        // character height instead of cell height.
        EXPECT_EQ(logFont.lfHeight, -13) << c.flags;
        EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(logFont.lfPitchAndFamily, VARIABLE_PITCH);
        EXPECT_EQ(FreeFontEx(font), 1);
    }
}

TEST(FontTest, SizeAndNameReadBack)
{
    // The pixel heights in these tests are worked out for this resolution; on another one they
    // would differ.
    EXPECT_EQ(getScreenDpi(1), 96);
    EXPECT_EQ(getScreenDpi(0), 96);
    EXPECT_EQ(getScreenDpi(0x100), 96);  // only the low byte counts
    struct Case {
        int points;
        int readBack;
    };
    // Reading back must round: 10 points become 13 pixels, and 13 × 72 / 96 = 9.75 has to give 10
    // again, not 9.
    for (const Case& c : {Case{10, 10}, Case{8, 8}, Case{9, 9}, Case{11, 11}, Case{72, 72}, Case{0, 0}}) {
        HFONT font = LoadFontEx(L"Verdana", c.points, 0);
        EXPECT_EQ(GetFontSize(font), c.readBack) << c.points;
        FreeFontEx(font);
    }
    HFONT font = LoadFontEx(L"Verdana", 10, 0);
    EXPECT_STREQ(GetFontName(font), L"Verdana");
    EXPECT_STREQ(getFontFaceName(font), L"Verdana");
    // A face of the longest length a LOGFONT holds.
    const std::wstring longest(31, L'x');
    // The face field has room for 32 characters, one of them the terminator, so all 31 must come
    // back uncut.
    HFONT longFace = LoadFontEx(longest.c_str(), 10, 0);
    EXPECT_EQ(std::wstring(GetFontName(longFace)), longest);
    FreeFontEx(longFace);
    EXPECT_EQ(FreeFontEx(font), 1);
    // The font is already gone, so the second release reports 0 instead of success.
    EXPECT_EQ(FreeFontEx(font), 0);
}

TEST(FontTest, HandlesThatAreNoFontReadAsNothing)
{
    HFONT deleted = LoadFontEx(L"Verdana", 10, 1);
    // Deleted through GDI directly, which leaves a handle value that no longer names an object.
    DeleteObject(deleted);
    HBITMAP bitmap = CreateBitmap(20, 20, 1, 32, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    for (HGDIOBJ handle : {static_cast<HGDIOBJ>(nullptr), static_cast<HGDIOBJ>(deleted), static_cast<HGDIOBJ>(bitmap),
                           static_cast<HGDIOBJ>(brush)}) {
        EXPECT_EQ(GetFontSize(static_cast<HFONT>(handle)), 0);
        // The result must be an empty string and not a null pointer, as EXPECT_STREQ tells the two
        // apart.
        EXPECT_STREQ(GetFontName(static_cast<HFONT>(handle)), L"");
    }
    DeleteObject(bitmap);
    DeleteObject(brush);
}

TEST(FontTest, EachThreadKeepsItsOwnNameText)
{
    // Faces longer than a short-string buffer, so each result lives on the heap.
    const wchar_t* const faces[2] = {L"Times New Roman", L"Courier New Bold Face"};
    HFONT fonts[2] = {LoadFontEx(faces[0], 10, 0), LoadFontEx(faces[1], 10, 0)};
    ASSERT_STREQ(GetFontName(fonts[0]), faces[0]);
    // Kept across the threads' run without another call from this thread, which would be free to
    // replace the text.
    const wchar_t* mine = GetFontName(fonts[0]);
    int mismatches[2] = {};
    // Each thread asks for a different face and copies the text at once, so a buffer shared
    // between them would show up as a wrong name. Each counts in its own array slot, which needs
    // no lock because the slots are read only after both joins.
    auto reader = [&](int which) {
        for (int i = 0; i < 20000; ++i)
            if (std::wstring(GetFontName(fonts[which])) != faces[which])
                ++mismatches[which];
    };
    std::thread first(reader, 0), second(reader, 1);
    first.join();
    second.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
    // This thread's text outlived the other threads' calls.
    EXPECT_STREQ(mine, faces[0]);
    FreeFontEx(fonts[0]);
    FreeFontEx(fonts[1]);
}
