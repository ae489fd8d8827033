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

echo "windows command line: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
