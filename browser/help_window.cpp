/*
 * Shows the browser's key help in a 60 by 20 window titled "Browse commands": each key in the key
 * colour, then its text, at column 12 on its own row. One key read closes it, and the browser then
 * lists its folder anew.
 */
#include "browser/help_window.h"

#include "screen/conio.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"
#include "screen/win.h"

namespace {

struct HelpLine {
    int row;
    const char* key;
    const char* text;
};

constexpr HelpLine HELP_LINES[] = {
    {4, "*", " per visualizzare tutte le estensioni"},
    {6, "\\", " per cambiare la directory corrente"},
    {8, "INVIO", " per selezionare un file o una directory"},
    {10, "l", " per visualizzare i nomi completi (NO dal prompt)"},
    {12, "r", " per visualizzare il readme del browser"},
    {14, "Pag\x1E \x1F", " per cambiare pagina dell'elenco"},
    {16, ".", " per selezionare una directory"},
    {20, "?", " per visualizzare questo help"},
};

}   // namespace

void help_window() {
    win(60, 20, WINDOW, "Browse commands");
    for (const HelpLine& line : HELP_LINES) {
        gotoxy(12, line.row);
        colore(line.key, KEY_MARK);
        colore(line.text, HELP_TEXT);
    }
    // Any key closes the window; its code is not used.
    cgetch();
}
