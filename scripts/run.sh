#!/usr/bin/env bash
# Starts the program built in the source tree, as an installed one starts:
# in the catalogue folder CATALOGUE when given, else in $OMBREV_CATALOGUE or
# the user's data folder. The program's first start makes that folder with
# the sample archives, here those of the source tree.
#   scripts/run.sh BINARY [CATALOGUE]
# The program's normal ends, 0 after a search and 1 after Esc at the keyword
# prompt, are both a success here.
set -euo pipefail
binary=$1
OMBREV_SAMPLES="$(cd "$(dirname "$0")/../samples" && pwd)"
export OMBREV_SAMPLES
[ -z "${2:-}" ] || export OMBREV_CATALOGUE="$2"
status=0
"$binary" || status=$?
[ "$status" -le 1 ] || exit "$status"
exit 0
