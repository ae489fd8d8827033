#!/usr/bin/env bash
# The program's command line, without a terminal: what each option prints,
# where, and the exit status.
#   tests/cli_test.sh BINARY VERSION
set -uo pipefail
binary=$1
version=$2
work=$(mktemp -d /tmp/ombrev-cli-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The default catalogue folder is the test's own.
unset OMBREV_CATALOGUE XDG_DATA_HOME
export HOME="$work/home"
data="$HOME/.local/share/ombrev"

# expect STATUS STDOUT-PATTERN STDERR-PATTERN ARGS...: grep -E patterns over
# the whole output; an empty pattern means that output must be empty.
expect() {
    local status=$1 out_pattern=$2 err_pattern=$3
    shift 3
    "$binary" "$@" >"$work/out" 2>"$work/err" </dev/null
    local got=$?
    local ok=1
    [ "$got" -eq "$status" ] || ok=0
    if [ -z "$out_pattern" ]; then [ ! -s "$work/out" ] || ok=0; else grep -qE -e "$out_pattern" "$work/out" || ok=0; fi
    if [ -z "$err_pattern" ]; then [ ! -s "$work/err" ] || ok=0; else grep -qE -e "$err_pattern" "$work/err" || ok=0; fi
    if [ "$ok" -eq 0 ]; then
        echo "FAIL: ombrev $* -> status $got (want $status)" >&2
        echo "  stdout: $(cat "$work/out")" >&2
        echo "  stderr: $(cat "$work/err")" >&2
        failures=$((failures + 1))
    fi
}

expect 0 "^ombrev $version\$" "" --version
expect 0 "^ombrev $version\$" "" -V
expect 0 "^Usage: ombrev \[OPTION\]" "" --help
expect 0 "--catalogue DIR" "" -h
expect 2 "" "^ombrev: unknown option --bogus; see ombrev --help\$" --bogus
expect 2 "" "^ombrev: option -C needs an argument; see ombrev --help\$" -C
expect 2 "" "^ombrev: cannot use $work/none as the catalogue folder: No such file or directory\$" -C "$work/none"
expect 2 "" "^ombrev: the catalogue folder given with -C is empty \(-C \. is the current one\)\$" -C "" --search x
expect 2 "" "^ombrev: cannot use $work/none as the catalogue folder" -C "$work/none" --search x
expect 2 "" "^ombrev: cannot use $work/none as the catalogue folder" -C "$work/none" --archive x "$work"
# A usable folder is taken; without a terminal the program then stops, still
# with status 2, and without touching the folder.
mkdir "$work/catalogue"
expect 2 "" "terminal" -C "$work/catalogue"
[ -z "$(ls -A "$work/catalogue")" ] || { echo "FAIL: the catalogue folder was written" >&2; failures=$((failures + 1)); }
# The default catalogue folder, not made yet: without a terminal the screen
# cannot start and makes nothing; --search finds nothing; an --archive that
# fails makes nothing either.
expect 2 "" "^ombrev: the catalogue folder $data is missing; the first start in a terminal makes it\$"
expect 1 "" "" --search musica
mkdir -p "$work/start/Dati"
touch "$work/start/Dati/brano.mp3"
cd "$work/start" || exit 1
expect 2 "" "may not hold a blank" --archive "a b" Dati
expect 2 "" "cannot enter" --archive disco Manca
[ ! -e "$HOME" ] || fail "a failed command left $(find "$HOME")"
# --archive makes it, for the user alone, with the archive only; the next
# search finds it there.
expect 0 "^disco\.txt: 5 lines\$" "" --archive disco Dati
[ "$(ls -A "$data")" = disco.txt ] && [ "$(stat -c %a "$data")" = 700 ] ||
    fail "the data folder after --archive: $(ls -lA "$data")"
expect 0 "^disco	brano\.mp3\$" "" --search brano
# $OMBREV_CATALOGUE comes before it (a relative one from where the program
# starts); an empty one counts as unset.
mkdir "$work/start/mio"
OMBREV_CATALOGUE=mio expect 0 "^altro\.txt: 5 lines\$" "" --archive altro Dati
[ -f "$work/start/mio/altro.txt" ] || fail "\$OMBREV_CATALOGUE not taken"
OMBREV_CATALOGUE="" expect 0 "^disco	brano\.mp3\$" "" --search brano
XDG_DATA_HOME="$work/xdg" expect 1 "" "" --search brano
cd / || exit 1
# Output that cannot be written is an error, not a quiet success.
"$binary" --version >/dev/full 2>"$work/err"
[ $? -eq 2 ] && grep -q "cannot write to standard output: No space left on device" "$work/err" ||
    { echo "FAIL: --version into a full device: $(cat "$work/err")" >&2; failures=$((failures + 1)); }
# --search and --count: the paths and counts on a pipe, without a terminal,
# in UTF-8 (0x85 is "à" in the archive's code page 850); the statuses.
mkdir "$work/search"
printf '.\r\n+---Citt\x85\r\n|       Help-me.txt\r\n\\---Altro\r\n' >"$work/search/disco 1.txt"
for i in $(seq 1 20000); do printf '|   help %d\r\n' "$i"; done | sed '1i D:.\r' >"$work/search/grande.txt"
expect 0 "^disco 1	Città/Help-me.txt\$" "" -C "$work/search" --search help
expect 0 "^grande	help 20000\$" "" -C "$work/search" --search help
expect 0 "^disco 1	1\$" "" -C "$work/search" --search HELP --count
expect 0 "^grande	20000\$" "" -C "$work/search" --search HELP --count
expect 1 "" "" -C "$work/search" --search assente
# A full stop is a full stop, as in a file's name.
expect 0 "^disco 1	Città/Help-me.txt\$" "" -C "$work/search" --search HELP-ME.TXT
expect 1 "" "" -C "$work/search" --search "help-me txt"
expect 2 "" "^ombrev: the keyword is empty\$" -C "$work/search" --search ""
expect 2 "" "^ombrev: option --count goes with --search; see ombrev --help\$" --count
# A reader that stops early ends the search quietly, and soon.
"$binary" -C "$work/search" --search help 2>"$work/err" | head -1 >"$work/out"
[ "$(cat "$work/out")" = "disco 1	Città/Help-me.txt" ] && [ ! -s "$work/err" ] ||
    { echo "FAIL: --search into a closed pipe: $(cat "$work/out") / $(cat "$work/err")" >&2; failures=$((failures + 1)); }
# --archive: a folder's tree into the catalogue (the folder named from where
# the command runs), found by the next search; the menu's name rules; an
# archive whose owner has no write bit is refused and kept; a closed pipe.
mkdir -p "$work/archive/catalogue" "$work/archive/Dati/Musica"
touch "$work/archive/Dati/Musica/Città.mp3" "$work/archive/Dati/a.txt"
cd "$work/archive"
expect 0 "^disco\.txt: 6 lines\$" "" -C catalogue --archive disco Dati
expect 0 "^disco	Musica/Città\.mp3\$" "" -C catalogue --search città
expect 2 "" "more than 8 characters" -C catalogue --archive novecaratt Dati
expect 2 "" "may not hold a blank" -C catalogue --archive "a b" Dati
expect 2 "" "may not hold a blank" -C catalogue --archive "a.b" Dati
expect 2 "" "^ombrev: the archive's name is empty\$" -C catalogue --archive "" Dati
expect 2 "" "^ombrev: cannot enter .*/nessuna: No such file or directory\$" -C catalogue --archive nuovo nessuna
expect 2 "" "needs a name and a folder" -C catalogue --archive nuovo
cp catalogue/disco.txt "$work/before"
chmod 444 catalogue/disco.txt
touch Dati/nuovo.mp3
expect 2 "" "^ombrev: disco\.txt: cannot create the archive" -C catalogue --archive disco Dati
cmp -s catalogue/disco.txt "$work/before" || { echo "FAIL: the read-only archive was changed" >&2; failures=$((failures + 1)); }
"$binary" -C catalogue --archive piped Dati 2>"$work/err" | true
[ -s catalogue/piped.txt ] && [ ! -s "$work/err" ] ||
    { echo "FAIL: --archive into a closed pipe: $(cat "$work/err")" >&2; failures=$((failures + 1)); }
[ "$(ls -A catalogue)" = "$(printf 'disco.txt\npiped.txt')" ] || { echo "FAIL: leftovers: $(ls -A catalogue)" >&2; failures=$((failures + 1)); }
cd / || exit 1
# The usage text fits a terminal of 80 columns.
"$binary" --help | awk 'length > 79 { exit 1 }' || { echo "FAIL: a --help line is wider than 79" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "command line: all passed"
exit $((failures > 0))
