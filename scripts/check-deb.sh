#!/usr/bin/env bash
# Checks a built Debian package without installing it: its files (the
# program, the compressed manual page and changelog, the copyright file, the
# sample archives, the completions, the user units), its control fields,
# the user units as systemd reads them, lintian's verdict
# (no error, no warning, no hardening tag, even pedantic), the program run
# from the package's files unpacked into a folder of its own, and a second
# build of the same sources in another folder, which must give the same
# bytes.
#   scripts/check-deb.sh PACKAGE.deb
set -uo pipefail
deb=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

contents=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb cannot read $deb" >&2; exit 1; }
doc=./usr/share/doc/ombrev
for path in ./usr/bin/ombrev ./usr/share/man/man1/ombrev.1.gz $doc/README.md $doc/copyright $doc/changelog.gz \
            ./usr/share/ombrev/esdisco.txt ./usr/share/ombrev/esfoto.txt ./usr/share/ombrev/eslavoro.txt \
            ./usr/share/bash-completion/completions/ombrev ./usr/share/zsh/vendor-completions/_ombrev \
            ./usr/share/fish/vendor_completions.d/ombrev.fish ./usr/share/lintian/overrides/ombrev \
            ./usr/lib/systemd/user/ombrev-update.path ./usr/lib/systemd/user/ombrev-update.service; do
    grep -qE " $path\$" <<<"$contents" || fail "$path is not in the package"
done
for path in ./usr/share/man/man1/ombrev.1 $doc/LICENSE; do
    grep -qE " $path\$" <<<"$contents" && fail "$path is in the package"
done

fields() { dpkg-deb -f "$deb" "$1"; }
changelog() { dpkg-parsechangelog -l "$root/debian/changelog" -S "$1"; }
grep -q 'libncursesw6' <<<"$(fields Depends)" || fail "Depends lacks the terminal library: $(fields Depends)"
grep -q 'libfuse3-3' <<<"$(fields Depends)" || fail "Depends lacks the mount's library: $(fields Depends)"
[ "$(fields Recommends)" = fuse3 ] || fail "Recommends $(fields Recommends), not fuse3 (fusermount3, for users)"
[ "$(fields Section)" = utils ] || fail "section $(fields Section)"
[ "$(fields Version)" = "$(changelog Version)" ] || fail "version $(fields Version), changelog $(changelog Version)"
[ "$(fields Maintainer)" = "$(changelog Maintainer)" ] || fail "maintainer $(fields Maintainer)"

work=$(mktemp -d /tmp/ombrev-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

# The compressed files as Debian wants them: gzip -9 without a name or time stamp.
for page in usr/share/man/man1/ombrev.1.gz usr/share/doc/ombrev/changelog.gz; do
    gzip -t "$work/root/$page" || fail "$page is not gzip"
    [ "$(od -An -tu1 -j3 -N5 "$work/root/$page" | tr -s ' ')" = " 0 0 0 0 0" ] || fail "$page keeps a name or a time"
    [ "$(od -An -tu1 -j8 -N1 "$work/root/$page" | tr -d ' ')" = 2 ] || fail "$page is not compressed at level 9"
done

echo "lintian --pedantic:"
lintian --pedantic --display-info "$deb" 2>&1 | grep -v "running with root privileges" | tee "$work/lintian"
grep -qE '^[EW]: |hardening' "$work/lintian" && fail "lintian reports errors, warnings or hardening tags"

# The program from the package's files: its version, a search of the
# packaged samples, and the samples' folder it was built to find.
program=$work/root/usr/bin/ombrev
[ "$("$program" --version)" = "ombrev $(fields Version)" ] || fail "ombrev --version says: $("$program" --version 2>&1)"
found=$("$program" -C "$work/root/usr/share/ombrev" --search musica --count)
[ "$found" = "$(printf 'esdisco\t1\neslavoro\t1')" ] || fail "a search of the samples found: $found"
grep -qaF /usr/share/ombrev "$program" || fail "the program does not look for its samples in /usr/share/ombrev"

# The user units, read by systemd as it reads them when a user enables them
# (nothing is started: these machines need not run systemd), with the
# program they start taken from the unpacked package. Any word from the
# check is a fault, an unknown key too.
units=$work/root/usr/lib/systemd/user
grep -qx "ExecStart=/usr/bin/ombrev --update" "$units/ombrev-update.service" ||
    fail "the service does not start /usr/bin/ombrev --update"
mkdir "$work/units" "$work/runtime"
cp "$units/ombrev-update.path" "$work/units/"
sed "s|^ExecStart=/usr/bin/ombrev|ExecStart=$program|" "$units/ombrev-update.service" >"$work/units/ombrev-update.service"
verdict=$(cd "$work/units" && XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify --man=no \
    ombrev-update.path ombrev-update.service 2>&1)
status=$?
{ [ "$status" -eq 0 ] && [ -z "$verdict" ]; } || fail "systemd-analyze verify ($status): $verdict"

# A second build, of a copy of the sources in another folder.
mkdir "$work/source"
(cd "$root" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$work/source") ||
    fail "cannot copy the sources"
if second=$(cd "$work/source" && bash scripts/build-deb.sh build-deb 2>&1 | tail -n 1) && [ -f "$second" ]; then
    cmp -s "$deb" "$second" || fail "a second build differs: $(sha256sum "$deb" "$second")"
    echo "two builds: $(sha256sum "$deb" | cut -d' ' -f1) and $(sha256sum "$second" | cut -d' ' -f1)"
else
    fail "the second build failed: $second"
fi

[ "$failures" -eq 0 ] && echo "package $(basename "$deb"): all checks passed"
exit $((failures > 0))
