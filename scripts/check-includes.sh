#!/usr/bin/env bash
# Checks the direction of the #include "..." arrows between the program's
# folders, and that every folder holding sources has its place in the table.
#
#   scripts/check-includes.sh [SOURCE_ROOT]
#
# Prints every arrow that is not allowed, and every folder the table does not
# know, and fails when there is one.
set -uo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# What each folder may include besides itself. The folders stand in layers,
# lowest first:
#   platform  the system interface (folders, files, and what else differs
#             between POSIX and Windows), one implementation for each: the
#             bottom, which every other folder may include.
#   text      code page 850 and UTF-8, text and input files, and the sink
#             that every long work reports its progress through.
#   ending    how the process ends on a signal or a failure, in every mode:
#             needs nothing else.
#   listings  the reader of tree listings: their encodings and shapes, their
#             text as code page 850 and the paths of their lines.
#   shell     the command interpreter, carried out in-process; it hands its
#             messages back to the caller and reaches no console.
#   engine    the archive scan and the search run, the hits' paths, the
#             archive writer and the capture of a folder into an archive.
#   cli       the options and the command-line modes: no console code at all.
#   screen    the console (an in-memory grid of cells), its drawing helpers
#             and the terminal back end.
#   media     the walk through the catalogue's media offline: their list
#             and a medium's tree, one folder at a time.
#   results   the result record and the results viewer, whose path view
#             opens a hit's folder in a medium's tree.
#   browser   the directory browser.
#   archives  the archive creation, which walks to its folder with the
#             browser.
#   state     what the program keeps from one screen to the next: the last
#             search's results and where the browser opens.
#   menu      the main menu and the about screen. The menu's items are the
#             archive creation and the results viewer, so it may call both;
#             neither calls back.
#   search    the search screen: the home screen, which opens the menu and
#             fills the result list.
#   main      the entry point: chooses the screen or a command-line mode.
declare -A allowed=(
    [platform]=""
    [text]="platform"
    [ending]="platform"
    [listings]="platform text"
    [shell]="platform text ending"
    [engine]="platform text ending listings shell"
    [cli]="platform text ending listings shell engine"
    [screen]="platform text ending"
    [media]="platform text ending listings shell engine screen"
    [results]="platform text ending listings shell engine screen media"
    [browser]="platform text ending listings shell engine screen"
    [archives]="platform text ending listings shell engine screen media browser results"
    [state]="platform text ending listings shell engine screen media results"
    [menu]="platform text ending listings shell engine screen media results browser archives"
    [search]="platform text ending listings shell engine screen media results browser archives state menu"
    [main]="platform text ending listings shell engine cli screen media results browser archives state menu search"
)

# Folders that hold no part of the program.
not_program=" tests bench fuzz cmake scripts samples "

failed=0

# The quoted includes of one file, one a line.
includes_of() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }

# A folder with sources that the table does not know escapes every rule.
for folder in */; do
    folder=${folder%/}
    case "$not_program" in *" $folder "*) continue ;; esac
    [[ $folder == build* ]] && continue
    compgen -G "$folder/*.cpp" >/dev/null || compgen -G "$folder/*.h" >/dev/null || continue
    if [ -z "${allowed[$folder]+set}" ]; then
        echo "unknown folder: $folder is not in the include table"
        failed=1
    fi
done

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

if [ "$failed" -eq 0 ]; then
    echo "include arrows: all allowed; platform, text, ending, listings, shell, engine and cli reach no console code"
fi
exit "$failed"
