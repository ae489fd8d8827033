#!/usr/bin/env bash
# Updating the connected media in the real terminal: the main menu's fifth
# item captures again the medium that is there, shows what changed on it,
# tells the one that is not there, and a key goes back to the search.
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_own_tmpdir   # the program's drive C: folder goes here
media="$E2E_WORK/media"
mkdir -p "$media/FOTO" "$media/ALTRO"
touch "$media/FOTO/duomo.jpg" "$media/FOTO/lago.jpg" "$media/ALTRO/nota.txt"
for name in FOTO ALTRO; do
    "$binary" -C "$catalogue" --archive "$name" "$media/$name" >/dev/null || e2e_fail "--archive $name"
done
rm -r "$media/ALTRO"
rm "$media/FOTO/lago.jpg"
touch "$media/FOTO/mare.jpg"

# A line of the list: the name in a field of 11 columns, then its state.
medium_row() { printf '║ %-11s%-66s║' "$1" "$2"; }

e2e_start "$binary" "$catalogue"
e2e_type '\'
e2e_wait_for "Ombrev Finder MENU"
e2e_expect_at 12 12 "Aggiorna i supporti collegati"
e2e_keys Up Enter
e2e_wait_for "1/2 aggiornati"
e2e_expect_at 3 4 "Aggiornamento dei supporti collegati"
e2e_expect_row 5 "$(medium_row ALTRO "non collegato")"
e2e_expect_row 6 "$(medium_row FOTO "+1 -1")"
grep -q "mare.jpg" "$catalogue/FOTO.txt" || e2e_fail "FOTO's archive was not updated"
[ -z "$(find "$TMPDIR" -name temp.obv)" ] || e2e_fail "the capture was left behind"
[ "$(ls -A "$catalogue" | tr '\n' ' ')" = "ALTRO.ombrev ALTRO.txt FOTO.ombrev FOTO.txt " ] ||
    e2e_fail "the catalogue holds more than the archives and their records: $(ls -A "$catalogue")"
e2e_keys Escape
e2e_wait_for "Inserisci la parola da ricercare"
e2e_keys Escape
e2e_expect_exit 1
echo "update_screen_test: ok"
