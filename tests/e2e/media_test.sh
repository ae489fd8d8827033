#!/usr/bin/env bash
# Walking the media in the real terminal: the main menu's fourth item lists
# the catalogue's media, Enter opens a medium's tree and a folder in it,
# Backspace and Esc go back; in the path view Down lights a path and 'a'
# opens its hit's folder with the hit under the cursor, and Esc gives the
# page back as it was.
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_own_tmpdir
e2e_write_cp850 "$catalogue/disco1.txt" "D:." "+---Musica" "|       Concerto - Help.mp3" "|       help.txt" \
    "\\---Foto Perù" "        -Help-.jpg"
printf '.\n├── a\n│   └── b.txt\n└── c.txt\n' > "$catalogue/linux.txt"

# A row of names: the cursor's glyph or a blank in column 2, the name from 3.
name_row() { printf '║%s%-77s║' "$1" "$2"; }
# Whether the cell's colours are the lit path's, black on light grey.
lit_at() { (e2e_expect_colour 4 "$1" 0 7) >/dev/null 2>&1; }
coloured_screen() { tmux -S "$E2E_SOCKET" capture-pane -e -p -t main; }
page_as_before() { [ "$(coloured_screen)" = "$page" ]; }
plain_at() { (e2e_expect_colour 4 "$1" 7 0) >/dev/null 2>&1 || (e2e_expect_colour 4 "$1" default default) >/dev/null 2>&1; }

e2e_start "$binary" "$catalogue"
e2e_type '\'
e2e_wait_for "Sfoglia un supporto"
e2e_keys Up Up Enter
e2e_wait_for "Catalogo:"
e2e_expect_row 5 "$(name_row '►' disco1)"
e2e_expect_row 6 "$(name_row ' ' linux)"
e2e_expect_at 2 25 "Pag 1/1"

e2e_keys Down Enter
e2e_wait_for "Supporto: linux "
e2e_expect_row 5 "$(name_row '►' a)"
e2e_expect_row 6 "$(name_row ' ' c.txt)"
e2e_keys Escape
e2e_wait_for "Catalogo:"
e2e_keys Up Enter
e2e_wait_for "Supporto: disco1 "
e2e_expect_row 5 "$(name_row '►' Musica)"
e2e_keys Down Enter
e2e_wait_for "Supporto: disco1/Foto Perù"
e2e_expect_row 5 "$(name_row '►' -Help-.jpg)"
e2e_keys BSpace
e2e_wait_for "Supporto: disco1 "
e2e_expect_row 6 "$(name_row '►' 'Foto Peru' | sed 's/Peru/Perù/')"   # printf pads bytes
e2e_keys Escape
e2e_wait_for "Catalogo:"
e2e_keys Escape
e2e_wait_for "Inserisci la parola da ricercare"

e2e_type "help"
e2e_keys Enter
e2e_wait_for "Ricerca completata"
e2e_keys Enter
e2e_wait_for "Voce trovata in"
e2e_type "p"
e2e_wait_for "Percorsi trovati:"
plain_at 7 || e2e_fail "a path is lit before an arrow"
e2e_keys Down
e2e_poll "row 7 to be lit" 10 lit_at 7
e2e_keys Down
e2e_poll "row 8 to be lit" 10 lit_at 8
plain_at 7 || e2e_fail "row 7 is still lit"
page=$(coloured_screen)
e2e_type "a"
e2e_wait_for "Supporto: disco1/Musica"
e2e_expect_row 6 "$(name_row '►' help.txt)"
e2e_keys Escape
e2e_wait_for "Percorsi trovati:"
e2e_poll "the path view's page as it was" 10 page_as_before
e2e_keys Escape
e2e_expect_exit 0
