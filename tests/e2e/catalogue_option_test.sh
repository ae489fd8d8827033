#!/usr/bin/env bash
# -C: started in one folder, the program searches the archives of the folder
# named on its command line (a relative path, with a blank and a quote),
# not those of the folder it was started in.
source "$(dirname "$0")/lib.sh"
binary=$1
start=$(e2e_catalogue start)
catalogue=$(e2e_catalogue "un'altra cartella")
e2e_write_cp850 "$start/qui.txt" "." "\\---Musica" "        musica qui.mp3"
e2e_write_cp850 "$catalogue/disco.txt" "." "+---Musica" "|       Musica - Uno.mp3" "\\---Foto"
wrapper="$E2E_WORK/ombrev-catalogue"
printf '#!/bin/sh\nexec %q -C %q\n' "$binary" "../un'altra cartella" >"$wrapper"
chmod +x "$wrapper"

e2e_start "$wrapper" "$start"
e2e_type "musica"
e2e_keys Enter
e2e_wait_for "Ricerca completata"
e2e_expect_at 3 5 'Ricerca completata: 1 supporti con risultati per "musica" '
e2e_expect_at 1 7 "║ 2 parole trovate in disco.txt   "
e2e_keys Escape
e2e_expect_exit 0
echo "catalogue option: passed"
