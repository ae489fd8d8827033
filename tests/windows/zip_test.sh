#!/usr/bin/env bash
# The zip for Windows users: its files, in one folder; the README and the
# PowerShell completion with CR LF line ends; no word of the developers'
# Linux set-up in the README; and the completion knows every option that
# --help lists (the program run by wine: WINEPREFIX names the prefix).
#   tests/windows/zip_test.sh OMBREV_EXE
set -uo pipefail
exe=$(realpath "$1")
export WINEDEBUG=-all
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d /tmp/ombrev-zip-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

bash "$root/scripts/windows-zip.sh" "$exe" "$work/ombrev.zip" || fail "the zip could not be made"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/ombrev.zip") || fail "the zip could not be read"
want=$(cd "$root" && printf '%s\n' ombrev/LICENSE ombrev/README.txt ombrev/ombrev.exe ombrev/ombrev.ps1 \
    $(ls samples/*.txt | sed 's|^|ombrev/|') | sort)
got=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort)
[ "$got" = "$want" ] || fail "the zip holds: $got"
for text in README.txt ombrev.ps1 LICENSE; do
    file="$work/unpacked/ombrev/$text"
    [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || fail "$text has lines that do not end with CR LF"
done
grep -n -i -E 'apt|debian|\bmake\b|man ombrev|XDG|~/\.local|\$TMPDIR|/usr/|\bcd .* && rm' \
    "$work/unpacked/ombrev/README.txt" && fail "the README names the Linux set-up"
help=$(/usr/lib/wine/wine64 "$exe" --help) || fail "--help failed"
# An option this build names as Linux-only (--mount) is not offered.
linux_only=$(printf '%s\n' "$help" | grep 'Linux only' | grep -oE -- '--[a-z]+')
for option in $(printf '%s\n' "$help" | grep -oE -- '(^|[ ,])-(-[a-z]+|[A-Za-z0-9])' | grep -oE -- '-.*' | sort -u); do
    grep -qx -- "$option" <<<"$linux_only" && continue
    grep -q -- "'$option'" "$work/unpacked/ombrev/ombrev.ps1" || fail "ombrev.ps1 does not offer $option"
done
[ "$failures" -eq 0 ] && echo "zip: all passed"
exit $((failures > 0))
