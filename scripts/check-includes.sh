#!/usr/bin/env bash
# Checks the direction of the #include "..." arrows between the program's
# folders, and that the archive scan knows nothing of the console.
#
#   scripts/check-includes.sh [SOURCE_ROOT]
#
# Prints every arrow that is not allowed and fails when there is one.
set -uo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# What each folder may include besides itself. The folders stand in layers:
#   screen    the console and the drawing helpers: the bottom, includes nothing.
#   shell     the command interpreter; shows its failures on the console.
#   results   the result record, the result list and its viewer: screens
#             over the console, nothing above the shell.
#   browser   the directory browser: a screen that lists through the shell.
#   archives  the main menu and the archive creation. The creation walks to
#             its folder with the browser, and the menu's second item is the
#             results viewer, so it may call both; neither calls back.
#   search    the entry point, the search screen and the scan: on top, it
#             starts the menu, fills the result list and may use everything.
declare -A allowed=(
    [screen]=""
    [shell]="screen"
    [results]="screen shell"
    [browser]="screen shell"
    [archives]="screen shell browser results"
    [search]="screen shell results browser archives"
)

# The archive scan, which the search screen and a search without a console
# both run: it may not reach screen/, not even through a header.
scan_sources=(search/archive_scan.* search/scan_ahead.* search/find_in.* search/matched_text.* search/scan_text.*
              search/scan_sink.h search/archive_file.h)

failed=0

# The quoted includes of one file, one a line.
includes_of() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }

for folder in "${!allowed[@]}"; do
    for file in "$folder"/*.cpp "$folder"/*.h; do
        [ -e "$file" ] || continue
        while IFS= read -r target; do
            to=${target%%/*}
            [ "$to" = "$target" ] && continue   # a system-style name without a folder
            [ "$to" = "$folder" ] && continue
            [ -n "${allowed[$to]+set}" ] || continue   # not one of the program's folders
            case " ${allowed[$folder]} " in
                *" $to "*) ;;
                *) echo "not allowed: $file includes $target ($folder -> $to)"; failed=1 ;;
            esac
        done < <(includes_of "$file")
    done
done

# Every project header the scan reaches, followed through the headers.
declare -A seen=()
pending=()
for file in "${scan_sources[@]}"; do
    [ -e "$file" ] && pending+=("$file")
done
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    [ -n "${seen[$file]+set}" ] && continue
    seen[$file]=1
    while IFS= read -r target; do
        if [ "${target%%/*}" = screen ]; then
            echo "the scan reaches the console: $file includes $target"
            failed=1
        elif [ -e "$target" ]; then
            pending+=("$target")
        fi
    done < <(includes_of "$file")
done

if [ "$failed" -eq 0 ]; then
    echo "include arrows: all allowed; the scan includes nothing from screen/"
fi
exit "$failed"
