#!/usr/bin/env bash
# The Windows program under wine beside the Linux one, on the same files:
# usage: command_line_test.sh OMBREV_EXE LINUX_OMBREV
# (WINEPREFIX names the wine prefix to use). Checks --version, that
# --search and --count give the Linux build's bytes on one catalogue (a
# word with an accent among them, which reaches the program as UTF-16),
# that --archive of a folder gives the Linux capture byte for byte, that a
# read-only archive is refused and left as it was, that the default
# catalogue folder is %LOCALAPPDATA%\ombrev, and that the program imports
# only the system's DLLs.
set -uo pipefail
exe=$(realpath "$1")
linux=$(realpath "$2")
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all

work=$(mktemp -d /tmp/ombrev-windows-XXXXXX)
medium="w$(($$ % 10000000))"   # up to 8 characters
local_folder=("$WINEPREFIX"/drive_c/users/*/AppData/Local/ombrev)
cleanup() {
    rm -rf "$work"
    rm -f "${local_folder[0]}/$medium.txt"
    rmdir "${local_folder[0]}" 2>/dev/null
}
trap cleanup EXIT

failures=0
passed=0
check() {   # check NAME EXPECTED ACTUAL
    if [ "$2" == "$3" ]; then
        passed=$((passed + 1))
    else
        failures=$((failures + 1))
        echo "FAIL: $1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -20
    fi
}
# The Windows program, its status after its output. Wine's own notes on
# standard error (a volume it cannot read the label of) are left out.
windows() { "$wine" "$exe" "$@" 2>/dev/null; echo "status $?"; }
on_linux() { "$linux" "$@" 2>/dev/null; echo "status $?"; }

# Statically linked: it needs no DLL but the system's own.
check "only system DLLs imported" "" "$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' |
    grep -viE '^(kernel32|msvcrt|shell32|user32|advapi32|ntdll)\.dll$')"
check "--version" "$("$linux" --version)" "$("$wine" "$exe" --version 2>/dev/null)"

# A catalogue: the sample archives and a capture of a folder with accented
# names, hidden entries, an empty folder and a deep path.
catalogue="$work/catalogue"
tree="$work/tree"
mkdir -p "$catalogue" "$tree/Foto/Vacanze 2019" "$tree/Musica/Vuota" "$tree/.nascosta" "$tree/a/b/c/d/e/f/g/h"
cp "$(dirname "$0")/../../samples/"*.txt "$catalogue/"
printf x > "$tree/Foto/città.jpg"
printf x > "$tree/Foto/Vacanze 2019/mare.JPG"
printf x > "$tree/Musica/Perché.mp3"
printf x > "$tree/Musica/garçon ñ ü.mp3"
printf x > "$tree/.profilo"
printf x > "$tree/a/b/c/d/e/f/g/h/foto profonda.jpg"
printf x > "$tree/Leggimi.txt"

(cd "$tree" && on_linux -C "$catalogue" --archive linux . >/dev/null)
(cd "$tree" && windows -C "$catalogue" --archive windows . >/dev/null)
if cmp -s "$catalogue/linux.txt" "$catalogue/windows.txt"; then
    passed=$((passed + 1))
else
    failures=$((failures + 1))
    echo "FAIL: --archive differs from the Linux capture"
    diff <(od -c "$catalogue/linux.txt") <(od -c "$catalogue/windows.txt") | head -20
fi

for word in musica città foto perché mp3 assente; do
    check "--search $word" "$(on_linux -C "$catalogue" --search "$word")" "$(windows -C "$catalogue" --search "$word")"
done
check "--search foto --count" "$(on_linux -C "$catalogue" --search foto --count)" \
    "$(windows -C "$catalogue" --search foto --count)"
check "--search foto -0" "$(on_linux -C "$catalogue" --search foto -0 | od -c)" \
    "$(windows -C "$catalogue" --search foto -0 | od -c)"

# A read-only archive is not replaced.
chmod a-w "$catalogue/windows.txt"
before=$(od -c "$catalogue/windows.txt")
check "a read-only archive is refused" "status 2" "$(cd "$work" && windows -C "$catalogue" --archive windows tree | tail -1)"
check "a read-only archive is left as it was" "$before" "$(od -c "$catalogue/windows.txt")"
check "no temporary file is left" "" "$(find "$catalogue" -name '.*' -type f)"

# Without -C nor OMBREV_CATALOGUE, the catalogue folder is %LOCALAPPDATA%\ombrev.
(cd "$tree" && env -u OMBREV_CATALOGUE "$wine" "$exe" --archive "$medium" . >/dev/null 2>&1)
local_folder=("$WINEPREFIX"/drive_c/users/*/AppData/Local/ombrev)
if cmp -s "$catalogue/linux.txt" "${local_folder[0]}/$medium.txt"; then
    passed=$((passed + 1))
else
    failures=$((failures + 1))
    echo "FAIL: --archive without -C did not write %LOCALAPPDATA%\\ombrev\\$medium.txt"
fi

# A drive letter names a medium: O: alone and O:\ are its root, O:Musica a
# folder of it taken from that drive's current folder (its root here), as
# the system reads it. The drive is the tree folder, mapped in the prefix.
drive="$WINEPREFIX/dosdevices/o:"
if [ -e "$drive" ] || [ -L "$drive" ]; then
    echo "SKIP: drive O: is mapped already in the prefix"
else
    ln -s "$tree" "$drive"
    (cd "$tree/Musica" && on_linux -C "$catalogue" --archive lmusica . >/dev/null)
    for typed in 'O:' 'O:\' 'O:Musica'; do
        rm -f "$catalogue/drive.txt"
        check "--archive drive $typed" "status 0" "$(windows -C "$catalogue" --archive drive "$typed" | tail -1)"
        expected="$catalogue/linux.txt"
        [ "$typed" = 'O:Musica' ] && expected="$catalogue/lmusica.txt"
        check "--archive drive $typed lists the drive" "$(tail -n +3 "$expected" | od -c)" \
            "$(tail -n +3 "$catalogue/drive.txt" 2>/dev/null | od -c)"
    done
    rm -f "$drive" "$catalogue/drive.txt" "$catalogue/lmusica.txt"
fi

# A catalogue folder named with backslashes, its parents missing, is made
# folder by folder.
deep_catalogue="Z:$(printf '%s' "$work" | tr / '\\')\\nuovo\\cataloghi\\mio"
check "--archive into a new folder named with backslashes" "status 0" \
    "$(cd "$tree" && OMBREV_CATALOGUE="$deep_catalogue" windows --archive nuovo . | tail -1)"
check "the folders made on the way" "$(od -c <"$catalogue/linux.txt")" \
    "$(od -c <"$work/nuovo/cataloghi/mio/nuovo.txt" 2>/dev/null)"

# A default catalogue folder not made yet: --search says where it would be
# and how to start one, and ends with 1.
missing_catalogue="Z:$(printf '%s' "$work" | tr / '\\')\\manca"
message=$(OMBREV_CATALOGUE="$missing_catalogue" "$wine" "$exe" --search musica 2>&1 >/dev/null)
check "--search in a catalogue not made yet: status" "1" "$(OMBREV_CATALOGUE="$missing_catalogue" "$wine" "$exe" --search musica >/dev/null 2>&1; echo $?)"
check "--search in a catalogue not made yet: the message" \
    "ombrev: no catalogue yet: $missing_catalogue does not exist; start ombrev in a terminal to make it with sample archives, or save a medium's tree into it with ombrev --archive NAME FOLDER" \
    "$message"

# Windows words: the help names the Windows folders and no Linux one.
help=$("$wine" "$exe" --help 2>/dev/null)
check "--help names %LOCALAPPDATA%" "1" "$(grep -c -F '%LOCALAPPDATA%\ombrev' <<<"$help")"
check "--help names %OMBREV_CATALOGUE%" "1" "$(grep -c -F '%OMBREV_CATALOGUE%' <<<"$help")"
check "--help names no Linux word" "" "$(grep -E 'XDG|~/|man ombrev|\$OMBREV' <<<"$help")"

# The capture of a folder that holds the program's private folder (in
# %TEMP%) leaves it out.
mkdir -p "$work/holder/temp"
printf x >"$work/holder/a.txt"
temp="Z:$(printf '%s' "$work/holder/temp" | tr / '\\')"
check "--archive of the folder that holds %TEMP%" "status 0" \
    "$(cd "$work/holder" && TEMP="$temp" TMP="$temp" windows -C "$catalogue" --archive holder . | tail -1)"
check "the private folder is left out of the capture" "" "$(grep -a -i 'ombrev-c-\|ombrev.lock\|temp.obv' "$catalogue/holder.txt")"
check "the capture lists the rest" "1" "$(grep -a -c 'temp' "$catalogue/holder.txt")"

# A reader that goes away early: the search stops quietly, as on Linux.
mkdir -p "$work/many"
for i in $(seq 3000); do echo "|   foto numero $i con un nome lungo abbastanza da riempire la pipe.jpg"; done |
    sed 's/$/\r/' >"$work/many/molte.txt"
"$wine" "$exe" -C "$work/many" --search foto 2>"$work/pipe.err" | head -1 >/dev/null
check "--search into a closed pipe: status" "2" "${PIPESTATUS[0]}"
check "--search into a closed pipe: quiet" "" "$(cat "$work/pipe.err")"

echo "windows command line: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
