/*
 * Checks the console layer against a simulated text screen, with columns 1 to 80 and rows 1 to 25
 * unless a test resizes it: frame and window drawing, coloured output, character runs, cursor
 * motion, wrapping, scrolling and clearing. Each test starts from the fixture's fresh console and
 * reads cells, attributes and the cursor back through the fixture's helpers. The last test checks
 * the CP850 conversions on their own.
 */
#include <gtest/gtest.h>

#include "screen/conio.h"
#include "screen/screen_draw.h"
#include "screen/win.h"
#include "tests/console_fixture.h"
#include "text/cp850.h"

using ScreenTest = ConsoleTest;

// tabella draws the full-screen frame and leaves the cursor centred for a title of the given
// width: (80 - 18) / 2 = 31 on row 2. Row 25 stays blank and every cell keeps attribute 7.
TEST_F(ScreenTest, TabellaDrawsTheFrameAndLeavesTheCursorForTheTitle) {
    tabella(18);
    EXPECT_EQ(wherex(), 31);
    EXPECT_EQ(wherey(), 2);
    EXPECT_EQ(row(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(row(2), "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(row(3), "\xCC" + std::string(78, '\xCD') + "\xB9");
    for (int y = 4; y <= 23; ++y) EXPECT_EQ(row(y), "\xBA" + std::string(78, ' ') + "\xBA") << y;
    EXPECT_EQ(row(24), "\xC8" + std::string(78, '\xCD') + "\xBC");
    EXPECT_EQ(row(25), std::string(80, ' '));
    for (int y = 1; y <= 25; ++y) EXPECT_TRUE(attrs_are(1, y, 80, 7)) << y;
    // With width 0 the centring gives 80 / 2 = 40.
    tabella(0);
    EXPECT_EQ(wherex(), 40);
}

// colore writes the text in the given attribute and then puts the console back to 7, so later
// output is plain. A '%' is printed as it is and is not read as a format.
TEST_F(ScreenTest, ColoreResetsTheColoursAndPrintsPercentAsIs) {
    gotoxy(5, 5);
    colore("100% ok", 227);
    EXPECT_EQ(text_at(5, 5, 7), "100% ok");
    EXPECT_TRUE(attrs_are(5, 5, 7, 227));
    EXPECT_EQ(console_attribute(), 7);
    cprintf("x");
    EXPECT_EQ(attr_at(12, 5), 7);
    colore('\x10', 10);
    EXPECT_EQ(console_cell(13, 5).ch, 0x10);
    EXPECT_EQ(attr_at(13, 5), 10);
}

TEST_F(ScreenTest, RunsOfACharacter) {
    gotoxy(1, 1);
    rigac(0, 'x');
    EXPECT_EQ(wherex(), 1);
    // From column 1, a run of 78 leaves the cursor at 79, and a run of 0 leaves it where it was.
    rigac(78, '=');
    EXPECT_EQ(wherex(), 79);
    gotoxy(1, 25);
    // 79 cells from column 1 on the last row stop at column 80 without scrolling; the 80th cell
    // keeps attribute 7.
    rigacol(79, ' ', 112);
    EXPECT_TRUE(attrs_are(1, 25, 79, 112));
    EXPECT_EQ(attr_at(80, 25), 7);
    EXPECT_EQ(wherex(), 80);
    EXPECT_EQ(wherey(), 25);
    EXPECT_EQ(console_cell(1, 1).ch, '=');   // nothing scrolled
}

TEST_F(ScreenTest, PrintsWrapScrollAndControlBytesMoveTheCursor) {
    gotoxy(79, 3);
    // Writing into column 80 moves the cursor to column 1 of the next row.
    cprintf("ab");
    EXPECT_EQ(text_at(79, 3, 2), "ab");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 4);

    gotoxy(10, 4);
    // Tab from 0-based column 10 goes to the next multiple of 8, 16, which is column 17. Carriage
    // return goes to column 1, where z is written; backspace steps back over it and q replaces it.
    cprintf("x\ty\rz\bq\a");
    EXPECT_EQ(console_cell(10, 4).ch, 'x');
    EXPECT_EQ(console_cell(17, 4).ch, 'y');   // 0-based column 16
    EXPECT_EQ(console_cell(1, 4).ch, 'q');    // z written at 1, back one, q over it
    gotoxy(3, 6);
    cprintf("a\nb");
    EXPECT_EQ(console_cell(1, 7).ch, 'b');
    gotoxy(1, 8);
    // Bytes below 0x20 other than the control bytes above, and 0x7F, are stored as characters.
    cprintf("%c%c%c", 0x10, 0x1E, 0x7F);
    EXPECT_EQ(text_at(1, 8, 3), "\x10\x1E\x7F");

    gotoxy(1, 1);
    cprintf("top");
    // Filling the bottom-right cell scrolls the screen up one row, so "!" ends at row 24, "top"
    // leaves row 1, and the cursor sits at column 1 of row 25.
    gotoxy(80, 25);
    cprintf("!");
    EXPECT_EQ(text_at(1, 1, 3), std::string(3, ' '));   // scrolled up one row
    EXPECT_EQ(console_cell(80, 24).ch, '!');
    EXPECT_EQ(wherey(), 25);
    EXPECT_EQ(wherex(), 1);
}

// A move outside the buffer, whether 0, negative or past 80 or 25, leaves the cursor where it was.
TEST_F(ScreenTest, MovesOutsideTheBufferAreRefused) {
    gotoxy(7, 9);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {81, 1}, {1, 26}, {-3, -3}}) {
        gotoxy(x, y);
        EXPECT_EQ(wherex(), 7) << x << "," << y;
        EXPECT_EQ(wherey(), 9) << x << "," << y;
    }
}

// clrscr fills the whole resized 100×40 buffer in the current colours: background 1 × 16 +
// foreground 14 = 30. It then homes the cursor.
TEST_F(ScreenTest, ClearFillsALargerBufferInTheModulesColours) {
    console_reset(100, 40);
    textbackground(1);
    textcolor(14);
    clrscr();
    EXPECT_EQ(console_cell(100, 40).attr, 30);
    textcolor(7);
    textbackground(0);
    gotoxy(50, 30);
    cprintf("x");
    clrscr();
    EXPECT_EQ(console_cell(50, 30).ch, ' ');
    EXPECT_EQ(console_cell(100, 40).attr, 7);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(ScreenTest, WindowsAreCentredWithTitleAndEscMark) {
    struct Case {
        int w, h;
        const char* title;
        int x0, y0, title_x;
    };
    // A window is centred by integer halves: width 60 gives x0 = (80 - 60) / 2 = 10, and height 7
    // gives y0 = (25 - 7) / 2 = 9. A title of 18 characters starts at (80 - 18) / 2 = 31, and one
    // of 15 at 32.
    for (const Case& c : {Case{60, 20, "Ombrev Finder MENU", 10, 2, 31}, Case{60, 20, "Browse commands", 10, 2, 32},
                          Case{68, 7, "", 6, 9, 0}, Case{56, 11, "", 12, 7, 0}}) {
        console_reset();
        win(c.w, c.h, 112, c.title);
        const int x1 = c.x0 + c.w - 1;
        const int y1 = c.y0 + c.h - 1;
        EXPECT_EQ(console_cell(c.x0, c.y0).ch, 0xDA) << c.w;
        EXPECT_EQ(console_cell(x1, c.y0).ch, 0xBF) << c.w;
        EXPECT_EQ(console_cell(c.x0, y1).ch, 0xC0) << c.w;
        EXPECT_EQ(console_cell(x1, y1).ch, 0xD9) << c.w;
        EXPECT_EQ(console_cell(c.x0 - 1, c.y0).ch, ' ');
        // The cell past the lower-right corner keeps attribute 7. When the window reaches row 25
        // the check stays on that row.
        EXPECT_EQ(console_cell(x1 + 1, y1 + (y1 < 25 ? 1 : 0)).attr, 7);
        EXPECT_EQ(text_at(c.x0 + 1, c.y0, 5), "[ESC]");
        for (int y = c.y0 + 1; y < y1; ++y) {
            EXPECT_EQ(console_cell(c.x0, y).ch, 0xB3);
            EXPECT_EQ(console_cell(x1, y).ch, 0xB3);
            EXPECT_EQ(text_at(c.x0 + 1, y, c.w - 2), std::string(c.w - 2, ' '));
            EXPECT_TRUE(attrs_are(c.x0, y, c.w, 112));
        }
        if (c.title_x) {
            EXPECT_EQ(text_at(c.title_x, c.y0, static_cast<int>(strlen(c.title))), c.title);
        } else {
            // Without a title, the top edge after "[ESC]" is a rule running to the corner: w - 7
            // cells from x0 + 6.
            EXPECT_EQ(text_at(c.x0 + 6, c.y0, c.w - 7), std::string(c.w - 7, '\xC4'));
        }
        EXPECT_EQ(wherex(), c.x0 + 6);
        EXPECT_EQ(wherey(), c.y0);
        EXPECT_EQ(console_attribute(), 7);
    }
}

// Every byte from 0x80 to 0xFF must survive a trip to Unicode and back. A character CP850 lacks,
// such as U+20AC, gives -1 and becomes '?' in file names, and so does a cut UTF-8 sequence.
TEST(Cp850, GlyphsAndFileNames) {
    EXPECT_EQ(cp850_to_unicode(0x10), U'\u25BA');
    EXPECT_EQ(cp850_to_unicode(0x1E), U'\u25B2');
    EXPECT_EQ(cp850_to_unicode(0x1F), U'\u25BC');
    EXPECT_EQ(cp850_to_unicode(0xFF), U'\u00A0');
    EXPECT_EQ(cp850_to_unicode(0xC9), U'\u2554');
    EXPECT_EQ(unicode_to_cp850(U'\u00E0'), 0x85);
    EXPECT_EQ(unicode_to_cp850(U'\u20AC'), -1);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        EXPECT_EQ(unicode_to_cp850(cp850_to_unicode(static_cast<unsigned char>(byte))), byte);
    }
    EXPECT_EQ(utf8_to_cp850("citt\xC3\xA0 \xE2\x82\xAC.txt"), "citt\x85 ?.txt");
    EXPECT_EQ(utf8_to_cp850("bad\xC3"), "bad?");
    EXPECT_EQ(cp850_to_utf8("citt\x85.txt"), "citt\xC3\xA0.txt");
}
