#!/usr/bin/env bash
# The viewer's path view in the real terminal: a search, the viewer, 'p'
# shows the hits' paths with the original case, hyphens and accents, and
# 'p' again gives back the entry view as it was.
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_own_tmpdir
e2e_write_cp850 "$catalogue/città.txt" "." "+---Musica" "|       Concerto - Help.mp3" "|       help.txt" "\\---Foto Perù" "        -Help-.jpg"

page_row() { printf '║  %-74s  ║' "$1"; }

e2e_start "$binary" "$catalogue"
e2e_type "help"
e2e_keys Enter
e2e_wait_for "Ricerca completata"
e2e_keys Enter
e2e_wait_for "Voce trovata in"
entries=$(e2e_screen)
e2e_expect_row 7 "$(page_row "concerto  help.mp3")"

e2e_type "p"
e2e_wait_for "Percorsi trovati:"
e2e_expect_row 5 "║ Percorsi trovati:   Voce trovata in città.txt            Supporto 1/1        ║"
e2e_expect_row 7 "$(page_row "Musica/Concerto - Help.mp3")"
e2e_expect_row 8 "$(page_row "Musica/help.txt")"
e2e_expect_row 9 "$(page_row "Foto Peru/-Help-.jpg" | sed "s/Peru/Perù/")"   # printf pads bytes
e2e_expect_row 10 "$(page_row "")"

e2e_type "p"
e2e_wait_for "Dettagli ricerca:"
[ "$(e2e_screen)" = "$entries" ] || e2e_fail "the entry view is not as it was before 'p'"
e2e_keys Escape
e2e_expect_exit 0
