#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/console_fixture.h"
#include "tests/engine/engine_test.h"

namespace {

using keycode::backspace;
using keycode::enter;
using keycode::esc;

// A tree /f /a listing: a file and two folders at the top, one inside Musica.
const std::string DISCO = crlf({"D:.", "|   radice.txt", "+---Musica", "|   |   concerto.mp3", "|   \\---Rock",
                                "|           brano.mp3", "\\---Foto", "        duomo.jpg"});

// The keys after which the main menu opens its fourth item: Up from the
// first wraps to the fifth, Up again to the fourth.
constexpr int MENU_KEYS = 3;

class MediaTest : public ConsoleTest {
protected:
    // Opens the item, then types the keys.
    void open_item(std::initializer_list<int> then) {
        keys({'H', 'H', enter});
        keys(then);
    }
    // Where the cursor's glyph stands on the screen seen at key n: its row,
    // or 0 unless there is exactly one.
    static int cursor_row(size_t n) {
        int found = 0;
        for (int y = 5; y <= 23; ++y) {
            if (seen_at_key(n).text_at(2, y, 1) != "\x10") continue;
            if (found != 0) return 0;
            found = y;
        }
        return found;
    }
};

// The list of the media and a medium's tree stand in the browser's frame
// and colours: the label and the place on row 2, the names from row 5
// (folders and media in yellow), the cursor's glyph, the page and the keys
// on the status bar. Enter enters a medium and a folder, Backspace goes
// up with the folder left under the cursor, Esc goes back one step and
// ends the item from the list.
TEST_F(MediaTest, TheListOfTheMediaAndAMediumsTree) {
    write_file("disco1.txt", DISCO);
    write_file("linux.txt", ".\n\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 a\n\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 b.txt\n");
    open_item({enter, 'P', enter, backspace, esc, esc});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(keys_left(), 0u);

    const ScreenShot& media = seen_at_key(MENU_KEYS);
    EXPECT_EQ(media.text_at(1, 1, 1), "\xC9");
    EXPECT_EQ(media.text_at(3, 2, 9), "Catalogo:");
    EXPECT_TRUE(media.attrs_are(3, 2, 9, 233));
    EXPECT_EQ(media.attr_at(13, 2), 249);
    EXPECT_EQ(media.text_at(3, 5, 7), "disco1 ");
    EXPECT_EQ(media.text_at(3, 6, 6), "linux ");
    EXPECT_TRUE(media.attrs_are(3, 5, 6, 14));
    EXPECT_EQ(media.attr_at(2, 5), 10);
    EXPECT_EQ(media.text_at(2, 25, 7), "Pag 1/1");
    EXPECT_EQ(media.text_at(16, 25, 47), "INVIO apre il supporto - ESC torna alla ricerca");
    EXPECT_EQ(media.attr_at(16, 25), 116);
    EXPECT_EQ(media.attr_at(21, 25), 112);
    EXPECT_EQ(cursor_row(MENU_KEYS), 5);

    const ScreenShot& top = seen_at_key(MENU_KEYS + 1);
    EXPECT_EQ(top.text_at(3, 2, 17), "Supporto: disco1 ");
    const std::string names[] = {"radice.txt", "Musica", "Foto"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(top.text_at(3, 5 + i, static_cast<int>(names[i].size()) + 1), names[i] + " ");
        EXPECT_EQ(top.attr_at(3, 5 + i), i == 0 ? 7 : 14) << names[i];
    }
    EXPECT_EQ(top.text_at(16, 25, 57), "INVIO entra - BACKSPACE cartella superiore - ESC indietro");
    EXPECT_EQ(cursor_row(MENU_KEYS + 1), 5);
    EXPECT_EQ(cursor_row(MENU_KEYS + 2), 6);

    const ScreenShot& musica = seen_at_key(MENU_KEYS + 3);
    EXPECT_EQ(musica.text_at(12, 2, 16), " disco1/Musica  ");
    EXPECT_EQ(musica.text_at(3, 5, 13), "concerto.mp3 ");
    EXPECT_EQ(musica.text_at(3, 6, 5), "Rock ");
    EXPECT_EQ(musica.text_at(3, 7, 5), "     ");

    EXPECT_EQ(seen_at_key(MENU_KEYS + 4).text_at(13, 2, 7), "disco1 ");
    EXPECT_EQ(cursor_row(MENU_KEYS + 4), 6);   // on Musica, the folder left
    EXPECT_EQ(seen_at_key(MENU_KEYS + 5).text_at(3, 2, 9), "Catalogo:");
}

// The keys on a medium's tree of 24 names, 19 to a page: where the cursor
// and the page stand after them. The arrows wrap over the page, the page
// keys put the cursor on the page's first name; Enter on a file,
// Backspace at the top and the browser's capture keys do nothing.
TEST_F(MediaTest, KeysOnAMediumsTree) {
    std::string grande = crlf({"D:."});
    for (int i = 1; i <= 23; ++i) grande += crlf({"|   f" + std::to_string(100 + i) + ".txt"});
    write_file("grande.txt", grande + crlf({"\\---Cartella", "        dentro.txt"}));
    struct Case {
        std::vector<int> moves;
        const char* page;
        int row;
        const char* place;
    };
    const Case cases[] = {
        {{}, "Pag 1/2", 5, "grande "},
        {{'P', 'P'}, "Pag 1/2", 7, "grande "},
        {{'H'}, "Pag 1/2", 23, "grande "},
        {{'Q'}, "Pag 2/2", 5, "grande "},
        {{'Q', 'P', 'P', 'P', 'P', 'P'}, "Pag 2/2", 5, "grande "},
        {{'Q', 'Q', 'I'}, "Pag 1/2", 5, "grande "},
        {{'P', enter, '.', '\\', '*', '?', 'l', 'r', backspace, backspace}, "Pag 1/2", 6, "grande "},
        {{'Q', 'P', 'P', 'P', 'P', enter}, "Pag 1/1", 5, "grande/Cartella "},
        {{'Q', 'H', enter, backspace}, "Pag 2/2", 9, "grande "},
    };
    size_t read_before = 0;   // keys read by the earlier cases
    for (const Case& c : cases) {
        keys({'H', 'H', enter, enter});
        for (int key : c.moves) keys({key});
        keys({esc, esc});
        EXPECT_EQ(run([this] { return menu(); }), 0);
        const size_t at = read_before + MENU_KEYS + 1 + c.moves.size();
        EXPECT_EQ(seen_at_key(at).text_at(2, 25, 7), c.page) << c.moves.size() << " keys";
        EXPECT_EQ(cursor_row(at), c.row) << c.moves.size() << " keys";
        EXPECT_EQ(seen_at_key(at).text_at(13, 2, static_cast<int>(std::string(c.place).size())), c.place);
        read_before += MENU_KEYS + 1 + c.moves.size() + 2;
    }
}

// Names and places of any length and any bytes stay inside the frame, each
// byte a glyph: a long place shows its end; an empty catalogue says so.
TEST_F(MediaTest, LongAndHostileNamesStayInTheFrame) {
    const std::string deep(90, 'x');
    const std::string hostile = "a\tb\x1B[31mc" + std::string(100, 'n');
    write_file("strano.txt", "./" + deep + "/" + hostile + "\n");
    open_item({enter, enter, esc, esc});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    const ScreenShot& top = seen_at_key(MENU_KEYS + 1);
    EXPECT_EQ(top.text_at(3, 5, 77), deep.substr(0, 77));
    EXPECT_EQ(top.text_at(80, 5, 1), "\xBA");
    const ScreenShot& inside = seen_at_key(MENU_KEYS + 2);
    EXPECT_EQ(inside.text_at(13, 2, 68), "..." + ("strano/" + deep).substr(97 - 64) + "\xBA");
    EXPECT_EQ(inside.text_at(3, 5, 78), hostile.substr(0, 77) + "\xBA");
    for (int y = 4; y <= 24; ++y) {
        EXPECT_EQ(inside.text_at(1, y, 1), y == 24 ? "\xC8" : "\xBA") << y;
        EXPECT_EQ(inside.text_at(80, y, 1), y == 24 ? "\xBC" : "\xBA") << y;
    }
}

// Esc typed while a medium's archive is read for the first time stops the
// reading and leaves the list of the media as it was; Enter then reads it
// whole and shows its tree.
TEST_F(MediaTest, EscWhileAMediumIsReadGoesBackToTheList) {
    write_file("disco1.txt", DISCO);
    write_file("disco2.txt", DISCO);
    type_during_work({esc});
    open_item({'P', enter, enter, esc, esc});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(keys_left(), 0U);
    const ScreenShot& list = seen_at_key(MENU_KEYS + 2);
    EXPECT_EQ(list.text_at(3, 2, 9), "Catalogo:");
    EXPECT_EQ(cursor_row(MENU_KEYS + 2), 6);
    EXPECT_EQ(seen_at_key(MENU_KEYS + 3).text_at(3, 2, 17), "Supporto: disco2 ");
    EXPECT_EQ(seen_at_key(MENU_KEYS + 3).text_at(3, 6, 7), "Musica ");
}

TEST_F(MediaTest, AnEmptyCatalogueSaysSo) {
    open_item({enter, 'P', esc});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(seen_at_key(MENU_KEYS).text_at(3, 5, 29), "Nessun supporto nel catalogo ");
    EXPECT_EQ(seen_at_key(MENU_KEYS + 1).text_at(3, 2, 9), "Catalogo:");
}

}   // namespace
