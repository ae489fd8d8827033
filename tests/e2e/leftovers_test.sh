#!/usr/bin/env bash
# At start the program removes the partial archives that killed runs left in
# the catalogue, and leaves alone the one that a live program holds locked.
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_write_cp850 "$catalogue/a.txt" "." "|   uno.txt"
printf 'half' > "$catalogue/.vecchio.txt.4242.0.tmp"
printf 'half' > "$catalogue/.vivo.txt.4343.0.tmp"
printf 'mine' > "$catalogue/.appunti.txt.tmp"
# A holder of the lock, as the live program would be, for the test's length.
(exec {lock}<"$catalogue/.vivo.txt.4343.0.tmp" && flock "$lock" && exec sleep 60) &
holder=$!
trap 'kill $holder 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 200; i++)); do
    flock -n "$catalogue/.vivo.txt.4343.0.tmp" true || break
    sleep 0.05
done

e2e_start "$binary" "$catalogue"
e2e_keys Escape
e2e_expect_exit 1
[ -e "$catalogue/.vecchio.txt.4242.0.tmp" ] && e2e_fail "a killed run's partial archive was left"
[ -e "$catalogue/.vivo.txt.4343.0.tmp" ] || e2e_fail "a live program's partial archive was removed"
[ -e "$catalogue/.appunti.txt.tmp" ] || e2e_fail "a file of another kind was removed"
[ "$(cat "$catalogue/a.txt" | wc -c)" -gt 0 ] || e2e_fail "the archive was touched"
echo "leftovers_test: ok"
