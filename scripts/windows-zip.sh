#!/usr/bin/env bash
# The zip for Windows users: ombrev.exe (stripped), their own README and the
# PowerShell completion with CR LF line ends, the licence and the sample
# archives, in one folder "ombrev".
#   scripts/windows-zip.sh OMBREV_EXE ZIP
set -euo pipefail
exe=$1
zip=$(realpath -m "$2")
root="$(cd "$(dirname "$0")/.." && pwd)"
stage=$(mktemp -d "${TMPDIR:-/tmp}/ombrev-zip-XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/ombrev/samples"
x86_64-w64-mingw32-strip -o "$stage/ombrev/ombrev.exe" "$exe"
for text in windows/README.txt completions/ombrev.ps1 LICENSE; do
    sed 's/\r*$/\r/' "$root/$text" >"$stage/ombrev/$(basename "$text")"
done
cp "$root"/samples/*.txt "$stage/ombrev/samples/"
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip ombrev)
