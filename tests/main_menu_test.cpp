/*
 * Checks the main menu drawn over the search screen and the about screen. Keys are queued with
 * `keys`, and `run` calls the function under test. `seen_at_key(n)` gives the screen as it stood
 * when key n was read, counting from 0, with an extended key's prefix and code counted as two. The
 * highlighted item is found by its attribute 227. Every way out of the menu shown here returns 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/about.h"
#include "menu/main_menu.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "tests/console_fixture.h"

namespace {

using namespace keycode;

// Item texts in code page 850, where \x85 is à.
const char* const ITEM_1 = "Crea il tree di una cartella o di un'unit\x85 logica";
const char* const ITEM_2 = "Visualizza i risultati dell'ultima ricerca";
const char* const ITEM_3 = "Informazioni sul programma";
const char* const ITEM_4 = "Sfoglia un supporto";
const char* const ITEM_5 = "Aggiorna i supporti collegati";

class MainMenuTest : public ConsoleTest {
protected:
    // The item lit on the screen seen at key n: 1 to 5, or 0 unless exactly one is.
    int lit_item(size_t n) const {
        // Items stand at column 12 on rows 4, 6, 8, 10 and 12. A second cell with 227 means more
        // than one item is lit, and the result is 0.
        int lit = 0;
        for (int item = 1; item <= 5; ++item) {
            const int attribute = seen_at_key(n).attr_at(12, 2 + 2 * item);
            if (attribute == 227 && lit != 0) return 0;
            if (attribute == 227) lit = item;
        }
        return lit;
    }
};

TEST_F(MainMenuTest, DrawsItsWindowAndItemsOverTheSearchScreen) {
    gotoxy(1, 24);
    cprintf("search screen");
    keys({esc});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    const ScreenShot& menu = seen_at_key(0);
    // Top-left corner \xDA at column 10, then "[ESC]"; the row-24 text from before the menu stays
    // because the window covers only its own area.
    EXPECT_EQ(menu.text_at(10, 2, 6), "\xDA[ESC]");
    EXPECT_EQ(menu.text_at(31, 2, 18), "Ombrev Finder MENU");
    EXPECT_EQ(menu.text_at(69, 21, 1), "\xD9");
    EXPECT_EQ(menu.text_at(1, 24, 13), "search screen");
    // The window's frame stands whole around the items, the last on row 12.
    EXPECT_EQ(menu.text_at(10, 12, 2), "\xB3 ");
    EXPECT_EQ(menu.text_at(68, 12, 2), " \xB3");
    EXPECT_EQ(menu.text_at(11, 21, 58), std::string(58, '\xC4'));
    const std::string items[] = {ITEM_1, ITEM_2, ITEM_3, ITEM_4, ITEM_5};
    for (int i = 0; i < 5; ++i) {
        const int y = 4 + 2 * i;
        EXPECT_EQ(menu.text_at(12, y, static_cast<int>(items[i].size())), items[i]);
        // The first item is lit with 227 and the others use 115; the cell just after each item's
        // text has 112, so the colour covers the text alone.
        EXPECT_TRUE(menu.attrs_are(12, y, static_cast<int>(items[i].size()), i == 0 ? 227 : 115)) << y;
        EXPECT_EQ(menu.attr_at(12 + static_cast<int>(items[i].size()), y), 112) << y;
    }
    // "Aggiorna i supporti collegati" is 29 characters, so 12 + 29 = 41.
    EXPECT_EQ(wherex(), 41);   // behind the last item
    EXPECT_EQ(wherey(), 12);
}

// Arrows and page keys arrive as the prefix and a code; the capitals P, Q,
// H and I typed alone act alike, lower-case letters do nothing. Esc ends the
// menu with 0 on any item.
TEST_F(MainMenuTest, SelectionMovesAndWraps) {
    struct Case {
        std::vector<int> moves;
        int lit;
    };
    // Five items that wrap both ways: Up from item 1 goes to 5, four Downs reach 5 and a fifth
    // goes back to 1; the page keys move like the arrows. The last case's keys leave item 1 lit.
    const Case cases[] = {
        {{}, 1},
        {{prefix_extended, down}, 2},
        {{prefix_extended, page_down}, 2},
        {{prefix_extended, up}, 5},
        {{prefix_extended, page_up}, 5},
        {{prefix_extended, down, prefix_extended, down, prefix_extended, down, prefix_extended, down}, 5},
        {{prefix_extended, down, prefix_extended, down, prefix_extended, down, prefix_extended, down, prefix_extended,
          down},
         1},
        {{prefix_extended, up, prefix_extended, down}, 1},
        {{'P'}, 2},
        {{'Q', 'Q'}, 3},
        {{'H'}, 5},
        {{'I', 'I'}, 4},
        {{'p', 'q', 'h', 'i', 'x', 0}, 1},
    };
    size_t read_before = 0;   // keys read by the earlier cases
    for (const Case& c : cases) {
        for (int key : c.moves) keys({key});
        keys({esc});
        EXPECT_EQ(run([this] { return menu(); }), 0);
        // The screen read at the Esc of this case, which comes after all the earlier cases' keys
        // and this case's moves.
        EXPECT_EQ(lit_item(read_before + c.moves.size()), c.lit) << "after " << c.moves.size() << " keys";
        // The moves plus the Esc that ended this run of the menu.
        read_before += c.moves.size() + 1;
    }
    EXPECT_TRUE(commands.empty());   // Esc runs nothing
}

TEST_F(MainMenuTest, ResultsItemWithoutResultsReturnsAtOnce) {
    // 'P' moves to the second item; with no results, Enter returns 0 at once and every queued key
    // is used.
    keys({'P', enter});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(text_at(31, 2, 18), "Ombrev Finder MENU");   // the window stays
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(MainMenuTest, AboutItemShowsTheAboutScreenAndReturnsZero) {
    // 'Q' twice reaches the third item; key 3 is the 'x' read by the about screen.
    keys({'Q', 'Q', enter, 'x'});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(seen_at_key(3).text_at(31, 2, 18), "Ombrev Finder v2.0");
}

// The fifth item updates the catalogue's media; with none recorded it says
// so, and a key goes back with 0.
TEST_F(MainMenuTest, UpdateItemRunsTheUpdateAndReturnsZero) {
    // 'H' from the first item wraps to the fifth; key 2 is the 'x' read on the update screen.
    keys({'H', enter, 'x'});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(seen_at_key(2).text_at(3, 4, 36), "Aggiornamento dei supporti collegati");
    EXPECT_EQ(seen_at_key(2).text_at(3, 5, 30), "Nessun supporto da aggiornare:");
}

TEST_F(MainMenuTest, ArchiveItemReturnsZeroWhenTheCreationIsCancelled) {
    const auto start = std::filesystem::current_path();
    // Enter opens the first item, and the keys after it cancel the creation; the working folder
    // must then be the same as before.
    keys({enter, 'x', esc});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(std::filesystem::current_path(), start);
    EXPECT_EQ(keys_left(), 0u);
}

using AboutTest = ConsoleTest;

TEST_F(AboutTest, ShowsTheProgramAndWaitsForOneCode) {
    // About reads one code only, so the prefix is taken and `down` stays queued.
    keys({prefix_extended, down});
    run([] {
        about();
        return 0;
    });
    EXPECT_EQ(keys_left(), 1u);   // an extended key's second code stays for the next reader
    const ScreenShot& screen = seen_at_key(0);
    EXPECT_EQ(screen.text_at(31, 2, 18), "Ombrev Finder v2.0");
    // Row 6 uses attribute 42 from column 6 through 74, and 7 at column 75.
    EXPECT_TRUE(screen.attrs_are(6, 6, 69, 42));
    EXPECT_EQ(screen.attr_at(75, 6), 7);
    EXPECT_NE(screen.text_at(6, 6, 1), " ");
    const char* const lines[] = {
        "Questo programma serve per gestire e ritrovare file archiviati in",
        "vari supporti, quali hard-disk, cd/dvd ...",
        "Per fare ci\x95 basta creare il tree della cartella o della unit\x85",
        "logica salvando il file con un nome che lo identifica chiaramente,",
        "in seguito si pu\x95 effettuare una ricerca fra tutti i tree salvati e",
        "sapere dove si trova un determinato file.",
        "La versione 2.0 ha eliminato i bug precedenti migliorando la ",
        "visualizzazione dei risultati.",
    };
    for (int i = 0; i < 8; ++i) {
        const std::string line = lines[i];
        EXPECT_EQ(screen.text_at(6, 8 + i, static_cast<int>(line.size())), line);
        EXPECT_TRUE(screen.attrs_are(6, 8 + i, static_cast<int>(line.size()), 7));
    }
    EXPECT_NE(screen.text_at(6, 17, 1), " ");
    EXPECT_EQ(screen.attr_at(6, 17), 10);
    EXPECT_EQ(screen.text_at(6, 19, 37), "Premere un tasto per continuare . . .");
    // Rows between the texts are blank from column 2 through 79.
    for (int y : {4, 5, 7, 16, 18, 20, 21, 22, 23}) EXPECT_EQ(screen.text_at(2, y, 78), std::string(78, ' ')) << y;
    EXPECT_EQ(screen.row(25), std::string(80, ' '));
    // The cursor stays after the prompt: 6 + 37 = 43, on row 19.
    EXPECT_EQ(wherex(), 43);
    EXPECT_EQ(wherey(), 19);
}

}   // namespace
