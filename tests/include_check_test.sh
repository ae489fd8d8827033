#!/usr/bin/env bash
# The include check passes on the sources, and fails on a copy of them with
# an upward arrow, a sideways one and a scan that reaches the console.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
check="$root/scripts/check-includes.sh"

bash "$check" "$root" || { echo "FAIL: the sources break the include rules"; exit 1; }

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
fails=0
while IFS='|' read -r file include expected; do
    rm -rf "$copy"/* && cp -r "$root"/{screen,shell,results,browser,archives,search} "$copy"/
    echo "#include \"$include\"" >> "$copy/$file"
    out=$(bash "$check" "$copy")
    if [ $? -eq 0 ] || ! grep -qF "$expected" <<<"$out"; then
        echo "FAIL: $file including $include was not caught: $out"
        fails=1
    fi
done <<'CASES'
results/elemento.h|search/ombrev.h|results -> search
screen/keys.h|shell/shell.h|screen -> shell
browser/listing.h|archives/about.h|browser -> archives
shell/shell.h|results/elemento.h|shell -> results
search/scan_text.h|screen/conio.h|the scan reaches the console
shell/input_file.h|screen/keys.h|the scan reaches the console: shell/input_file.h
CASES
[ "$fails" -eq 0 ] && echo "include check: ok"
exit "$fails"
