// The in-memory console as the Windows console's cells: the screens'
// attributes are the console's own, the cells go row by row, and code page
// 850 shows each byte as the glyph that the program means by it.
#include <gtest/gtest.h>
#include <windows.h>

#include "screen/conio.h"
#include "screen/console_frame_windows.h"
#include "text/cp850.h"

namespace {

constexpr WORD FG_WHITE = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr WORD BG_WHITE = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE;

TEST(ConsoleFrameTest, TheScreensAttributesAreTheConsolesColours) {
    const struct {
        unsigned char attribute;
        WORD console;
        const char* what;
    } cases[] = {
        {7, FG_WHITE, "light grey on black"},
        {112, BG_WHITE, "black on light grey"},
        {116, BG_WHITE | FOREGROUND_RED, "red on light grey"},
        {14, FOREGROUND_INTENSITY | FOREGROUND_RED | FOREGROUND_GREEN, "yellow on black"},
        {31, BACKGROUND_BLUE | FOREGROUND_INTENSITY | FG_WHITE, "white on blue"},
        {227, BACKGROUND_INTENSITY | BACKGROUND_RED | BACKGROUND_GREEN | FOREGROUND_GREEN | FOREGROUND_BLUE,
         "cyan on yellow"},
        {249, BACKGROUND_INTENSITY | BG_WHITE | FOREGROUND_INTENSITY | FOREGROUND_BLUE, "light blue on white"},
    };
    for (const auto& [attribute, console, what] : cases) {
        EXPECT_EQ(console_char_info(Cell{'x', attribute}).Attributes, console) << what;
    }
}

// Every printable byte, the frame's and the windows' glyphs among them,
// is the character in the system's code page 850 that the program shows.
TEST(ConsoleFrameTest, CodePage850ShowsEachByteAsTheProgramsGlyph) {
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x7F) continue;   // the system's code page has no glyph there
        const CHAR shown = console_char_info(Cell{static_cast<unsigned char>(byte), 7}).Char.AsciiChar;
        wchar_t glyph = 0;
        ASSERT_EQ(MultiByteToWideChar(850, 0, &shown, 1, &glyph, 1), 1) << byte;
        EXPECT_EQ(static_cast<char32_t>(glyph), cp850_to_unicode(static_cast<unsigned char>(byte))) << byte;
    }
}

TEST(ConsoleFrameTest, TheCellsGoRowByRowFromTheTopLeft) {
    console_reset();
    gotoxy(1, 1);
    cputs_glyphs("\xC9");
    gotoxy(80, 1);
    cputs_glyphs("\xBB");
    gotoxy(1, 2);
    textbackground(14);
    cputs_glyphs("\xBA");
    gotoxy(79, 25);
    cputs_glyphs("z");
    const std::vector<CHAR_INFO> frame = console_frame();
    ASSERT_EQ(frame.size(), 80u * 25u);
    const auto byte_at = [&](size_t index) { return static_cast<unsigned char>(frame[index].Char.AsciiChar); };
    EXPECT_EQ(byte_at(0), 0xC9);
    EXPECT_EQ(byte_at(79), 0xBB);
    EXPECT_EQ(byte_at(80), 0xBA);
    EXPECT_EQ(frame[80].Attributes, 14 * 16 + 7);
    EXPECT_EQ(byte_at(24 * 80 + 78), 'z');
    EXPECT_EQ(byte_at(24 * 80 + 79), ' ');
    EXPECT_EQ(frame[24 * 80 + 79].Attributes, 7);
}

}   // namespace

// The pointer before the keyword and the other control bytes come out as
// their glyphs, each at its cell, over a blank in the frame; the printable
// bytes are left to the code page.
TEST(ConsoleFrameTest, ControlBytesAreWrittenAgainAsTheirGlyphs) {
    console_reset();
    gotoxy(3, 6);
    cputs_glyphs("\x10 k\x7F");
    gotoxy(80, 24);
    cputs_glyphs("\x1E");
    EXPECT_EQ(console_frame()[5 * 80 + 2].Char.AsciiChar, ' ');
    const std::vector<GlyphCell> cells = control_glyph_cells();
    ASSERT_EQ(cells.size(), 3u);
    const struct {
        SHORT x, y;
        wchar_t glyph;
    } expected[] = {{2, 5, L'\u25BA'}, {5, 5, L'\u2302'}, {79, 23, L'\u25B2'}};
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].at.X, expected[i].x) << i;
        EXPECT_EQ(cells[i].at.Y, expected[i].y) << i;
        EXPECT_EQ(cells[i].glyph, expected[i].glyph) << i;
    }
}
