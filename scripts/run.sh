#!/usr/bin/env bash
# Starts the program in the catalogue folder (the folder whose .txt files are
# the archives); by default the user's data folder for it. A folder made here
# gets the sample archives, named as samples, so that a first search shows
# results; a folder that exists is never written to.
#   scripts/run.sh BINARY [CATALOGUE]
# The program's normal ends, 0 after a search and 1 after Esc at the keyword
# prompt, are both a success here.
set -euo pipefail
binary=$1
catalogue=${2:-}
[ -n "$catalogue" ] || catalogue="${XDG_DATA_HOME:-$HOME/.local/share}/ombrev"
if [ ! -e "$catalogue" ]; then
    mkdir -p "$catalogue"
    copied=()
    for sample in "$(dirname "$0")"/../samples/*.txt; do
        name="esempio-$(basename "$sample")"
        cp "$sample" "$catalogue/$name"
        copied+=("$name")
    done
    echo "New catalogue folder: $catalogue"
    echo "It holds sample archives to try a search on (type musica, for example):"
    echo "    ${copied[*]}"
    echo "Remove them when you no longer need them:"
    echo "    rm '$catalogue'/esempio-*.txt"
    if [ -t 0 ]; then
        printf "Press Enter to start the program."
        read -r _ || true
    fi
fi
status=0
"$binary" -C "$catalogue" || status=$?
[ "$status" -le 1 ] || exit "$status"
exit 0
