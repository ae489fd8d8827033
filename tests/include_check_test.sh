#!/usr/bin/env bash
# The include check passes on the sources, and fails on a copy of them with
# an upward arrow, a sideways one, a console include below the console, and
# a folder that its table does not know.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
check="$root/scripts/check-includes.sh"

bash "$check" "$root" || { echo "FAIL: the sources break the include rules"; exit 1; }

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
folders=(platform text shell engine cli screen results browser archives state menu search main)
fails=0
while IFS='|' read -r file include expected; do
    rm -rf "${copy:?}"/* && cp -r "${folders[@]/#/$root/}" "$copy"/
    mkdir -p "$(dirname "$copy/$file")"
    echo "#include \"$include\"" >> "$copy/$file"
    out=$(bash "$check" "$copy")
    if [ $? -eq 0 ] || ! grep -qF "$expected" <<<"$out"; then
        echo "FAIL: $file including $include was not caught: $out"
        fails=1
    fi
done <<'CASES'
results/elemento.h|search/search_screen.h|results -> search
screen/keys.h|shell/shell.h|screen -> shell
browser/listing.h|menu/about.h|browser -> menu
shell/shell.h|results/elemento.h|shell -> results
shell/shell.cpp|screen/conio.h|shell -> screen
engine/scan_text.h|screen/conio.h|engine -> screen
cli/command_search.cpp|screen/conio.h|cli -> screen
cli/command_archive.cpp|archives/nuovo_archivio.h|cli -> archives
text/cp850.h|engine/hit_paths.h|text -> engine
platform/folders.h|text/cp850.h|platform -> text
extra/new_part.h|text/cp850.h|unknown folder: extra
CASES
[ "$fails" -eq 0 ] && echo "include check: ok"
exit "$fails"
