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
# --search says where the catalogue would be and how to start one.
first_contact="^ombrev: no catalogue yet: $data does not exist; start ombrev in a terminal to make it with sample archives, or save a medium's tree into it with ombrev --archive NAME FOLDER\$"
expect 1 "" "$first_contact" --search musica
# A keyword that cannot be searched for is told there too, before the
# catalogue folder is looked at.
expect 2 "" "^ombrev: the keyword is empty\$" --search ""
expect 2 "" "^ombrev: the keyword .*not UTF-8" --search $'foto\xff'
# Two modes at once are refused, and neither is carried out.
expect 2 "" "^ombrev: options --search and --archive cannot go together; see ombrev --help\$" --archive x "$work" --search foto
expect 2 "" "^ombrev: options --search and --ls cannot go together; see ombrev --help\$" --ls disco --search foto
# --update and --changes are modes of their own too (--changes goes with
# --update), and --changes takes one medium.
expect 2 "" "^ombrev: options --search and --update cannot go together; see ombrev --help\$" --update --search foto
expect 2 "" "^ombrev: options --archive and --changes cannot go together; see ombrev --help\$" --changes --archive x "$work"
expect 2 "" "^ombrev: option --changes needs one medium's name; see ombrev --help\$" --changes
expect 2 "" "^ombrev: option --changes needs one medium's name; see ombrev --help\$" --changes A B
expect 2 "" "^ombrev: option --count goes with --search; see ombrev --help\$" --update --count
# Nothing to update in a catalogue not made yet: nothing is made.
expect 1 "" "^ombrev: no catalogue yet" --update
[ ! -e "$data" ] || fail "--update made the catalogue folder"
mkdir -p "$work/start/Dati"
touch "$work/start/Dati/brano.mp3"
cd "$work/start" || exit 1
expect 2 "" "may not hold a blank" --archive "a b" Dati
expect 2 "" "cannot enter" --archive disco Manca
# A current folder that was removed is not taken for the catalogue folder.
mkdir "$work/gone"
(cd "$work/gone" && rmdir "$work/gone" && exec "$binary" -C "$work/catalogue" --archive vuoto .) >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] && [ ! -s "$work/out" ] && grep -qx "ombrev: cannot tell the current folder: .*" "$work/err" &&
    [ -z "$(ls -A "$work/catalogue")" ] ||
    fail "--archive NAME . in a removed folder: status $status, $(cat "$work/err"), $(ls -A "$work/catalogue")"
[ ! -e "$HOME" ] || fail "a failed command left $(find "$HOME")"
# --archive makes it, for the user alone, with the archive and its
# medium's record only; the next search finds it there.
expect 0 "^disco\.txt: 5 lines\$" "" --archive disco Dati
[ "$(ls -A "$data" | tr '\n' ' ')" = "disco.ombrev disco.txt " ] && [ "$(stat -c %a "$data")" = 700 ] ||
    fail "the data folder after --archive: $(ls -lA "$data")"
expect 0 "^disco	brano\.mp3\$" "" --search brano
# $OMBREV_CATALOGUE comes before it (a relative one from where the program
# starts); an empty one counts as unset.
mkdir "$work/start/mio"
OMBREV_CATALOGUE=mio expect 0 "^altro\.txt: 5 lines\$" "" --archive altro Dati
[ -f "$work/start/mio/altro.txt" ] || fail "\$OMBREV_CATALOGUE not taken"
OMBREV_CATALOGUE="" expect 0 "^disco	brano\.mp3\$" "" --search brano
XDG_DATA_HOME="$work/xdg" expect 1 "" "^ombrev: no catalogue yet: $work/xdg/ombrev does not exist" --search brano
# A capture of the folder that holds the private temporary folder leaves
# that out.
mkdir -p "$work/start/tmp"
TMPDIR="$work/start/tmp" expect 0 "^holder\.txt: " "" --archive holder .
grep -a -q "tmp" "$data/holder.txt" && ! grep -a -q -E "ombrev-c-|temp\.obv|dir\.txt" "$data/holder.txt" ||
    fail "the capture of the folder holding \$TMPDIR: $(cat "$data/holder.txt")"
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
# Nothing from an archive reaches the terminal as a control byte, nor splits
# a record: an escape sequence (a title, a clear screen) and a TAB in a name
# come out as '?'. With -0 the records end with NUL and, to a pipe, the
# names go as they are (but a NUL).
mkdir "$work/hostile"
printf '.\r\n|   innocuo.jpg\033]2;titolo\007\033[2J\r\n|   innocuo\tdue.jpg\r\n' >"$work/hostile/disco.txt"
expect 0 "^disco	innocuo\.jpg\?\]2;titolo\?\?\[2J\$" "" -C "$work/hostile" --search innocuo
expect 0 "^disco	innocuo\?due\.jpg\$" "" -C "$work/hostile" --search innocuo
[ "$(tr -d '\t\n[:print:]' <"$work/out" | wc -c)" -eq 0 ] ||
    { echo "FAIL: control bytes in --search's output: $(od -c "$work/out")" >&2; failures=$((failures + 1)); }
"$binary" -C "$work/hostile" --search innocuo -0 >"$work/out" 2>"$work/err"
printf 'disco\tinnocuo.jpg\033]2;titolo\007\033[2J\0disco\tinnocuo\tdue.jpg\0' >"$work/want"
cmp -s "$work/out" "$work/want" && [ ! -s "$work/err" ] ||
    { echo "FAIL: --search -0: $(od -c "$work/out")" >&2; failures=$((failures + 1)); }
"$binary" -C "$work/hostile" --search innocuo --count --null >"$work/out" 2>"$work/err"
printf 'disco\t2\0' | cmp -s - "$work/out" || { echo "FAIL: --count --null: $(od -c "$work/out")" >&2; failures=$((failures + 1)); }
expect 2 "" "^ombrev: option --null goes with --search or --ls; see ombrev --help\$" -0
expect 2 "" "^ombrev: cannot use '' as the catalogue folder: the name is empty" -C ''
expect 2 "" "^ombrev: cannot use '' as the catalogue folder: the name is empty" --catalogue= --search help
# A keyword that code page 850 cannot hold whole is compared with the
# listings' own spelling: code page 850 archives hold nothing of it. Bytes
# that are not UTF-8 are refused.
expect 1 "" "" -C "$work/search" --search $'help\xe2\x82\xac'
expect 2 "" "^ombrev: the keyword holds bytes that are not UTF-8" -C "$work/search" --search $'\xc1\x81pple'
# An archive read short of the size it had at opening (here a kernel file,
# which says 4096 bytes and holds fewer) is not taken as complete: it is
# reported, the other archives are searched, and the status is 2.
if [ -f /sys/devices/system/cpu/online ]; then
    mkdir "$work/short"
    printf '.\r\n|   0-1 voce\r\n' >"$work/short/a.txt"
    ln -s /sys/devices/system/cpu/online "$work/short/b.txt"
    expect 2 "^a	0-1 voce\$" "^ombrev: b\.txt: the archive changed during the search\$" -C "$work/short" --search 0-1
    expect 2 "^a	1\$" "^ombrev: b\.txt: the archive changed during the search\$" -C "$work/short" --search 0-1 --count
fi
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
# A temporary folder that others may write without the sticky bit is refused.
mkdir -m 777 "$work/open-tmp"
TMPDIR="$work/open-tmp" expect 2 "" "^ombrev: the temporary folder $work/open-tmp can be changed by other users" \
    -C catalogue --archive aperto Dati
[ -z "$(ls -A "$work/open-tmp")" ] && [ ! -e catalogue/aperto.txt ] ||
    { echo "FAIL: written with an open temporary folder" >&2; failures=$((failures + 1)); }
cp catalogue/disco.txt "$work/before"
chmod 444 catalogue/disco.txt
touch Dati/nuovo.mp3
expect 2 "" "^ombrev: disco\.txt: cannot create the archive" -C catalogue --archive disco Dati
cmp -s catalogue/disco.txt "$work/before" || { echo "FAIL: the read-only archive was changed" >&2; failures=$((failures + 1)); }
# A report that cannot be written: the archive is saved all the same, and
# standard error says both.
"$binary" -C catalogue --archive pieno Dati >/dev/full 2>"$work/err"
status=$?
[ "$status" -eq 2 ] && [ -s catalogue/pieno.txt ] &&
    grep -qx "ombrev: pieno.txt was saved, but the report could not be written: No space left on device" "$work/err" ||
    { echo "FAIL: --archive into a full device: status $status, $(cat "$work/err")" >&2; failures=$((failures + 1)); }
rm -f catalogue/pieno.txt catalogue/pieno.ombrev
"$binary" -C catalogue --archive piped Dati 2>"$work/err" | true
[ -s catalogue/piped.txt ] && [ ! -s "$work/err" ] ||
    { echo "FAIL: --archive into a closed pipe: $(cat "$work/err")" >&2; failures=$((failures + 1)); }
[ "$(ls -A catalogue | tr '\n' ' ')" = "disco.ombrev disco.txt piped.ombrev piped.txt " ] || { echo "FAIL: leftovers: $(ls -A catalogue)" >&2; failures=$((failures + 1)); }
# An overlong UTF-8 name is no "Apple": each of its two bad bytes reads '?'.
mkdir -p "$work/overlong/catalogue" "$work/overlong/Dati"
touch "$work/overlong/Dati/"$'\xc1\x81pple.mp3'
expect 0 "^disco\.txt: " "" -C "$work/overlong/catalogue" --archive disco "$work/overlong/Dati"
expect 1 "" "" -C "$work/overlong/catalogue" --search Apple
expect 0 "^disco	\?\?pple\.mp3\$" "" -C "$work/overlong/catalogue" --search pple
# Out of memory at any moment, before main as much as after: status 2 and a
# message, never an abort. Below what the system's loader needs to map the
# program, the loader refuses it (status 127, with a message of its own):
# the limit where that ends is halved for, then from a little below it
# every limit in 4 KiB steps (where the program starts; the search in
# 128 KiB steps), until 16 in a row are enough.
if ! grep -q -a -m 1 __asan_init "$binary"; then
    mkdir "$work/tight"
    printf '|   foto.jpg\r\n' >"$work/tight/a.txt"
    # under KB ARGS...: the program's status under that address-space limit.
    under() {
        local kb=$1
        shift
        (ulimit -v "$kb" && exec "$binary" "$@") >"$work/out" 2>"$work/err" </dev/null
    }
    for mode in version search; do
        args=(--version) step=4
        [ "$mode" = search ] && args=(-C "$work/tight" --search foto) step=128
        low=1024 high=262144
        while ((high - low > 4)); do
            middle=$(((low + high) / 2))
            if under "$middle" "${args[@]}"; [ $? -eq 127 ]; then low=$middle; else high=$middle; fi
        done
        enough=0
        for ((kb = low - 256; kb < high + 65536 && enough < 16; kb += step)); do
            under "$kb" "${args[@]}"
            status=$?
            if [ "$status" -eq 0 ]; then
                enough=$((enough + 1))
                continue
            fi
            enough=0
            case $status in
            2) grep -q "^ombrev: " "$work/err" ;;
            127) [ -s "$work/err" ] ;;
            *) false ;;
            esac || {
                fail "ombrev ${args[*]} under ulimit -v $kb: status $status, $(head -c 200 "$work/err")"
                break
            }
        done
        [ "$enough" -eq 16 ] || fail "ombrev ${args[*]} never ran under ulimit -v up to $kb"
    done
    rm -r "$work/tight"
fi

# The paths of 1.2 million hits come out one by one under a 40 MB limit:
# nothing is kept per hit. (AddressSanitizer cannot run under a memory
# limit.)
if ! grep -q -a -m 1 __asan_init "$binary"; then
    mkdir "$work/oom"
    yes '|   tutto.txt' | head -c 16M >"$work/oom/a.txt"
    (ulimit -v 40000 && exec "$binary" -C "$work/oom" --search tutto) >"$work/out" 2>"$work/err"
    status=$?
    hits=$(tr -cd '\n' <"$work/oom/a.txt" | wc -c)
    [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && [ "$(grep -c '^a	tutto\.txt$' "$work/out")" -eq "$hits" ] ||
        { echo "FAIL: --search under a memory limit: status $status, $(head -c 300 "$work/err")" >&2; failures=$((failures + 1)); }
    rm -r "$work/oom"
fi

# --archive ended by a signal in either phase (the capture in the private
# folder, the copy into the catalogue) leaves nothing behind and ends by
# that signal; after a run killed outright, a --search tidies up.
mkdir -p "$work/int/catalogue" "$work/int/tmp" "$work/int/Dati"
(cd "$work/int/Dati" && seq 1 40000 | sed 's/^/un_file_dal_nome_piuttosto_lungo_/' | xargs touch)
# signal_in PATTERN SIGNAL: starts --archive and sends it the signal as soon
# as a file matching the pattern exists; gives its exit status. Job control
# keeps SIGINT and SIGQUIT as they are for the background program.
set -m
signal_in() {
    local pid
    TMPDIR="$work/int/tmp" "$binary" -C "$work/int/catalogue" --archive disco "$work/int/Dati" >/dev/null 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        compgen -G "$1" >/dev/null && { kill "-$2" "$pid"; break; }
    done
    wait "$pid"
}
leftovers() { ls -A "$work/int/tmp" "$work/int/catalogue" | grep -v -e '^disco\.txt$' -e '^disco\.ombrev$' -e ':$' -e '^$'; }
for phase in "$work/int/tmp/ombrev-c-*/temp.obv" "$work/int/catalogue/.disco.txt.*.tmp"; do
    for signal in INT TERM HUP QUIT USR1 PIPE KILL; do
        caught=false
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            signal_in "$phase" "$signal" 2>/dev/null
            [ $? -eq $((128 + $(kill -l "$signal"))) ] && { caught=true; break; }
        done
        $caught || { echo "FAIL: --archive never ended by SIG$signal in ${phase##*/}" >&2; failures=$((failures + 1)); }
        if [ "$signal" = KILL ]; then
            [ -n "$(leftovers)" ] || { echo "FAIL: nothing left to tidy by a killed run" >&2; failures=$((failures + 1)); }
            TMPDIR="$work/int/tmp" "$binary" -C "$work/int/catalogue" --search nessuno
        fi
        [ -z "$(leftovers)" ] ||
            { echo "FAIL: SIG$signal in ${phase##*/} left: $(leftovers)" >&2; failures=$((failures + 1)); }
    done
done
set +m

cd / || exit 1
# The usage text fits a terminal of 80 columns.
"$binary" --help | awk 'length > 79 { exit 1 }' || { echo "FAIL: a --help line is wider than 79" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "command line: all passed"
exit $((failures > 0))
