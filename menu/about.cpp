/*
 * Draws the about screen from the top down: the title frame, a green bar carrying the program's
 * name, the description one line to a row from row 8, the documentation words on row 17 and the
 * prompt on row 19, then waits for one key. Every line is placed with gotoxy before it is written,
 * so nothing depends on where the cursor was left.
 */
#include "menu/about.h"

#include <string>

#include "platform/program.h"
#include "screen/conio.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"
#include "text/messages.h"

namespace {

constexpr size_t MAKER_BAR_LENGTH = 69;

const char* const MAKER = "Ombrev Finder - catalogo dei supporti";

const char* const DESCRIPTION[] = {
    "Questo programma serve per gestire e ritrovare file archiviati in",
    "vari supporti, quali hard-disk, cd/dvd ...",
    "Per fare ci\x95 basta creare il tree della cartella o della unit\x85",
    "logica salvando il file con un nome che lo identifica chiaramente,",
    "in seguito si pu\x95 effettuare una ricerca fra tutti i tree salvati e",
    "sapere dove si trova un determinato file.",
    "La versione 2.0 ha eliminato i bug precedenti migliorando la ",
    "visualizzazione dei risultati.",
};

// The green bar from column 6 to column 74, the maker at its start.
void draw_maker_bar() {
    std::string bar = MAKER;
    // Padding with spaces to 69 characters lets the colour fill the whole bar from column 6 to 74;
    // a longer name would be cut to 69.
    bar.resize(MAKER_BAR_LENGTH, ' ');
    gotoxy(6, 6);
    colore(bar.c_str(), MAKER_BAR);
}

void draw_description() {
    // The eight description lines take rows 8 to 15, which leaves row 16 blank above the
    // documentation words.
    int row = 8;
    for (const char* line : DESCRIPTION) {
        gotoxy(6, row++);
        cprintf("%s", line);
    }
}

}   // namespace

void about() {
    draw_title_frame();
    draw_maker_bar();
    draw_description();
    gotoxy(6, 17);
    colore(SYSTEM_WORDS.documentation, ADDRESS);
    gotoxy(6, 19);
    cprintf("%s", PRESS_A_KEY);
    cgetch();
}
