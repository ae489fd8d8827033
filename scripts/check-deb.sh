#!/usr/bin/env bash
# Checks a built Debian package: its files (the program, the compressed
# manual page, the documents and samples) and its control fields. With
# CI=true it also installs the package, runs the installed program and
# removes the package again.
#   scripts/check-deb.sh PACKAGE.deb
set -uo pipefail
deb=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

contents=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb cannot read $deb" >&2; exit 1; }
for path in ./usr/bin/ombrev ./usr/share/man/man1/ombrev.1.gz \
            ./usr/share/doc/ombrev/README.md ./usr/share/doc/ombrev/LICENSE ./usr/share/doc/ombrev/copyright \
            ./usr/share/doc/ombrev/examples/disco1.txt; do
    grep -qE " $path\$" <<<"$contents" || fail "$path is not in the package"
done
grep -qE ' \./usr/share/man/man1/ombrev\.1$' <<<"$contents" && fail "an uncompressed manual page is in the package"

fields() { dpkg-deb -f "$deb" "$1"; }
grep -q 'libncursesw6' <<<"$(fields Depends)" || fail "Depends lacks the terminal library: $(fields Depends)"
[ "$(fields Section)" = utils ] || fail "section $(fields Section)"
[ -n "$(fields Maintainer)" ] || fail "no maintainer"

# The manual page as Debian wants it: gzip -9 without a name or time stamp.
work=$(mktemp -d /tmp/ombrev-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
page="$work/usr/share/man/man1/ombrev.1.gz"
gzip -t "$page" || fail "the manual page is not gzip"
[ "$(od -An -tu1 -j3 -N5 "$page" | tr -s ' ')" = " 0 0 0 0 0" ] || fail "the manual page's gzip header keeps a name or a time"
[ "$(od -An -tu1 -j8 -N1 "$page" | tr -d ' ')" = 2 ] || fail "the manual page is not compressed at level 9"

if [ "${CI:-}" = true ]; then
    version=$(fields Version)
    dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
    [ "$(ombrev --version)" = "ombrev $version" ] || fail "the installed ombrev --version says: $(ombrev --version 2>&1)"
    man -w ombrev >/dev/null 2>&1 || fail "man does not find the installed page"
    dpkg -r ombrev >/dev/null || fail "dpkg -r failed"
    [ ! -e /usr/bin/ombrev ] || fail "/usr/bin/ombrev left behind after dpkg -r"
fi

[ "$failures" -eq 0 ] && echo "package $(basename "$deb"): all checks passed"
exit $((failures > 0))
