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
# A usable folder is taken; without a terminal the program then stops, still
# with status 2, and without touching the folder.
mkdir "$work/catalogue"
expect 2 "" "terminal" -C "$work/catalogue"
[ -z "$(ls -A "$work/catalogue")" ] || { echo "FAIL: the catalogue folder was written" >&2; failures=$((failures + 1)); }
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
expect 2 "" "^ombrev: the keyword is empty\$" -C "$work/search" --search ""
expect 2 "" "^ombrev: option --count goes with --search; see ombrev --help\$" --count
# A reader that stops early ends the search quietly, and soon.
"$binary" -C "$work/search" --search help 2>"$work/err" | head -1 >"$work/out"
[ "$(cat "$work/out")" = "disco 1	Città/Help-me.txt" ] && [ ! -s "$work/err" ] ||
    { echo "FAIL: --search into a closed pipe: $(cat "$work/out") / $(cat "$work/err")" >&2; failures=$((failures + 1)); }
# The usage text fits a terminal of 80 columns.
"$binary" --help | awk 'length > 79 { exit 1 }' || { echo "FAIL: a --help line is wider than 79" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "command line: all passed"
exit $((failures > 0))
