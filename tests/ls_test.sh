#!/usr/bin/env bash
# --ls: a folder captured with --archive, listed folder by folder, equals
# the folder on disk (hidden entries aside); the exit statuses and
# messages; -0; a --search hit followed to its folder.
#   tests/ls_test.sh BINARY
set -uo pipefail
binary=$1
work=$(mktemp -d /tmp/ombrev-ls-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/catalogue" "$work/Dati/Foto/2019/vuota" "$work/Dati/Musica e altro" "$work/Dati/.nascosta"
touch "$work/Dati/leggimi.txt" "$work/Dati/Foto/città al mare.jpg" "$work/Dati/Foto/2019/a b.jpg" \
    "$work/Dati/Musica e altro/-q.mp3" "$work/Dati/.segreto" "$work/Dati/Foto/"$'tab\there.jpg'
"$binary" -C "$work/catalogue" --archive disco "$work/Dati" >/dev/null || fail "--archive"

# What a folder holds on disk, as --ls prints it: hidden entries aside,
# a folder's name ending in "/", a control character as "?".
on_disk() {
    (cd "$1" && for name in *; do [ -e "$name" ] || continue; [ -d "$name" ] && name="$name/"; printf '%s\n' "$name"; done) |
        tr '\t' '?' | LC_ALL=C sort
}
while IFS= read -r folder; do
    relative=${folder#"$work/Dati"}
    got=$("$binary" -C "$work/catalogue" --ls "disco$relative" | LC_ALL=C sort)
    [ "$got" = "$(on_disk "$folder")" ] || fail "--ls disco$relative: $got"
done < <(find "$work/Dati" -name '.*' -prune -o -type d -print)

expect_status() {
    local status=$1 err_pattern=$2
    shift 2
    "$binary" -C "$work/catalogue" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    local said=false
    if [ -z "$err_pattern" ]; then [ ! -s "$work/err" ] && said=true; else grep -qE -e "$err_pattern" "$work/err" && said=true; fi
    [ "$got" -eq "$status" ] && $said ||
        fail "ombrev $* -> $got, $(cat "$work/err")"
}
expect_status 0 '' --ls 'disco\Foto\2019'
[ "$(LC_ALL=C sort "$work/out" | tr '\n' ' ')" = "a b.jpg vuota/ " ] || fail "--ls with \\: $(cat "$work/out")"
expect_status 0 '' --ls disco/Foto/2019/vuota
[ ! -s "$work/out" ] || fail "an empty folder lists $(cat "$work/out")"
expect_status 1 '^ombrev: no medium nessuno in the catalogue$' --ls nessuno/Foto
expect_status 1 '^ombrev: no folder disco/Foto/nessuna in the medium disco$' --ls disco/Foto/nessuna
expect_status 1 '^ombrev: no folder disco/leggimi.txt in the medium disco$' --ls disco/leggimi.txt
expect_status 2 'needs an argument' --ls
# -0: records ended by NUL, the names as they are to a pipe.
"$binary" -C "$work/catalogue" --ls disco/Foto -0 | LC_ALL=C sort -z | od -c >"$work/out"
printf '2019/\0città al mare.jpg\0tab\there.jpg\0' | od -c | cmp -s - "$work/out" || fail "--ls -0: $(cat "$work/out")"
# A hit of --search, followed to its folder.
hit=$("$binary" -C "$work/catalogue" --search "a b.jpg" | head -1)
medium=${hit%%$'\t'*}
path=${hit#*$'\t'}
"$binary" -C "$work/catalogue" --ls "$medium/${path%/*}" | grep -qx 'a b.jpg' || fail "the hit $hit not in its folder"

[ "$failures" -eq 0 ] && echo "--ls: all passed"
exit $((failures > 0))
