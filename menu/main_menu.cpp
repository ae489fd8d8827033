#include "menu/main_menu.h"

#include "archives/nuovo_archivio.h"
#include "media/media_list.h"
#include "media/update_screen.h"
#include "menu/about.h"
#include "results/result_list.h"
#include "results/visual_res.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"
#include "screen/win.h"

namespace {

constexpr int ITEM_COUNT = 5;

const char* const ITEMS[ITEM_COUNT] = {
    "Crea il tree di una cartella o di un'unit\x85 logica",
    "Visualizza i risultati dell'ultima ricerca",
    "Informazioni sul programma",
    "Sfoglia un supporto",
    "Aggiorna i supporti collegati",
};

// The items on rows 4, 6, 8, 10 and 12; only the text of the selected one is lit.
void draw_items(int selected) {
    for (int item = 1; item <= ITEM_COUNT; ++item) {
        gotoxy(12, 2 + 2 * item);
        colore(ITEMS[item - 1], item == selected ? MENU_SELECTED : MENU_ITEM);
    }
}

enum class MenuKey { down, up, choose, leave };

// The second code of down arrow and Page Down (or a typed P or Q) moves
// down, that of up arrow and Page Up (or H or I) moves up; the selection
// wraps round at both ends.
constexpr KeyEntry<MenuKey> KEYS[] = {
    {keycode::down, MenuKey::down},  {keycode::page_down, MenuKey::down}, {keycode::up, MenuKey::up},
    {keycode::page_up, MenuKey::up}, {keycode::enter, MenuKey::choose},   {keycode::esc, MenuKey::leave},
};

int move_selection(int selected, MenuKey does) {
    if (does == MenuKey::down) ++selected;
    if (does == MenuKey::up) --selected;
    if (selected <= 0) return ITEM_COUNT;
    if (selected > ITEM_COUNT) return 1;
    return selected;
}

// Moves the selection until Enter or Esc; gives which of the two.
MenuKey choose(int& selected) {
    for (;;) {
        draw_items(selected);
        const KeyEntry<MenuKey>* entry = key_entry(KEYS, cgetch());
        if (!entry) continue;
        if (entry->does == MenuKey::choose || entry->does == MenuKey::leave) return entry->does;
        selected = move_selection(selected, entry->does);
    }
}

// How the menu answers for the viewer's end.
MenuEnd menu_end(ViewerEnd end) {
    switch (end) {
    case ViewerEnd::new_search:
        return MenuEnd::completion;
    case ViewerEnd::left:
        return MenuEnd::viewer_left;
    case ViewerEnd::empty:
        break;
    }
    return MenuEnd::back;
}

}   // namespace

MenuEnd main_menu(const Shell& shell, const ResultList& list_res, const std::string& browser_start) {
    int selected = 1;
    win(60, 20, WINDOW, "Ombrev Finder MENU");
    if (choose(selected) == MenuKey::leave) return MenuEnd::back;
    switch (selected) {
    case 1:
        nuovo_archivio(shell, browser_start);
        return MenuEnd::back;
    case 2:
        return menu_end(visual_res(list_res, last_index(list_res)));
    case 3:
        about();
        return MenuEnd::back;
    case 4:
        browse_media();
        return MenuEnd::back;
    default:
        update_connected_media(shell);
        return MenuEnd::back;
    }
}
