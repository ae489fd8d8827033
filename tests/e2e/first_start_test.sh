#!/usr/bin/env bash
# The first start as `make run` makes it (scripts/run.sh), without a
# catalogue folder: the user's data folder is made with the source tree's
# sample archives, a note tells so (read once the terminal is given back), a
# search finds the samples, and the archive creation's browser opens in the
# folder the program was started from while the archive goes into the
# catalogue. The next start finds the folder as it was left.
source "$(dirname "$0")/lib.sh"
binary=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
unset OMBREV_CATALOGUE
catalogue="$XDG_DATA_HOME/ombrev"
start=$(e2e_catalogue inizio)
mkdir -p "$start/Dati"
touch "$start/Dati/brano.mp3"
e2e_write_cp850 "$start/appunti.txt" "musica da non cercare"
e2e_own_tmpdir
wrapper="$E2E_WORK/make-run"
printf '#!/bin/sh\nexec bash %q %q\n' "$root/scripts/run.sh" "$binary" >"$wrapper"
chmod +x "$wrapper"

e2e_start "$wrapper" "$start"
for sample in "$root"/samples/*.txt; do
    cmp -s "$sample" "$catalogue/$(basename "$sample")" || e2e_fail "sample $(basename "$sample") not copied"
done
[ "$(ls -A "$catalogue")" = "$(ls "$root/samples")" ] || e2e_fail "the new folder holds: $(ls -A "$catalogue")"
[ "$(stat -c %a "$catalogue")" = 700 ] || e2e_fail "the data folder's mode is $(stat -c %a "$catalogue")"
e2e_type "musica"
e2e_keys Enter
e2e_wait_for "Ricerca completata"
e2e_expect_at 3 5 'Ricerca completata: 2 supporti con risultati per "musica" '
e2e_expect_at 3 7 "1 parole trovate in esdisco.txt"
e2e_keys n
e2e_wait_for "Inserisci la parola da ricercare"
e2e_type '\'
e2e_wait_for "Ombrev Finder MENU"
e2e_keys Enter
e2e_wait_for "Seleziona con il browser la cartella e premi . per selezionare"
e2e_keys Space
e2e_wait_for "Browser: $start "
e2e_expect_at 2 5 "►appunti.txt"
e2e_expect_at 2 6 " Dati"
e2e_keys Down Enter
e2e_wait_for "inizio/Dati "
e2e_type "."
e2e_wait_for "Inserisci il nome del file per salvare l'archivio:"
e2e_type "dati"
e2e_keys Enter
e2e_wait_for "Inserisci la parola da ricercare"
e2e_keys Escape
e2e_expect_exit 0
[ -f "$catalogue/dati.txt" ] || e2e_fail "the archive is not in the catalogue folder"
[ -e "$start/dati.txt" ] && e2e_fail "the archive went into the start folder"
# Beside it, the record of the folder it was made from, as --archive saves it.
grep -qx "folder=$start/Dati" "$catalogue/dati.ombrev" ||
    e2e_fail "the menu's archive has no record of its folder: $(cat "$catalogue/dati.ombrev")"
# The note, its long lines joined again.
note=$(tmux -S "$E2E_SOCKET" capture-pane -p -J -t main)
grep -qxF "New catalogue folder: '$catalogue'" <<<"$note" || e2e_fail "no note on the new folder"
grep -qxF "    cd '$catalogue' && rm 'esdisco.txt' 'esfoto.txt' 'eslavoro.txt'" <<<"$note" ||
    e2e_fail "no word on removing the samples"

# The next start: the samples removed stay removed, and nothing is said.
rm "$catalogue/esfoto.txt"
e2e_start "$wrapper" "$start"
e2e_keys Escape
e2e_expect_exit 0
e2e_screen | grep -q "New catalogue folder" && e2e_fail "a note on the second start"
[ "$(ls -A "$catalogue")" = "$(printf 'dati.ombrev\ndati.txt\nesdisco.txt\neslavoro.txt')" ] ||
    e2e_fail "the second start changed the folder: $(ls -A "$catalogue")"
echo "first start: passed"
