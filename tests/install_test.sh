#!/usr/bin/env bash
# What `cmake --install --strip` lays out under a prefix (as `make install`
# does): the program stripped, its manual page, the documents, the sample
# archives under share/ombrev, the completions where each shell looks and
# the user units that update the catalogue.
# And -DCMAKE_CXX_STANDARD is the builder's to raise, never to lower below 20.
#   tests/install_test.sh BUILD_FOLDER
set -uo pipefail
build=$1
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d /tmp/ombrev-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

built_for=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null || fail "cmake --install failed"
cd "$work/prefix" || exit 1
for file in bin/ombrev share/man/man1/ombrev.1 share/doc/ombrev/README.md share/doc/ombrev/LICENSE \
            share/bash-completion/completions/ombrev share/zsh/vendor-completions/_ombrev \
            share/fish/vendor_completions.d/ombrev.fish; do
    [ -f "$file" ] || fail "$file is not installed"
done
for sample in "$root"/samples/*.txt; do
    cmp -s "$sample" "share/ombrev/$(basename "$sample")" || fail "sample $(basename "$sample") not installed"
done
readelf -S bin/ombrev | grep -q '\.symtab' && fail "the installed program is not stripped"
# The user units, where systemd looks under the prefix, starting the program
# installed under the prefix it was built for.
[ -f lib/systemd/user/ombrev-update.path ] || fail "lib/systemd/user/ombrev-update.path is not installed"
grep -qx "ExecStart=$built_for/bin/ombrev --update" lib/systemd/user/ombrev-update.service ||
    fail "the service does not start $built_for/bin/ombrev --update"

# The C++ standard: 20 by default, a later one when asked, an earlier one refused.
standard_of() {
    cmake -S "$root" -B "$work/std-$1" -G Ninja -DBUILD_TESTING=OFF ${1:+-DCMAKE_CXX_STANDARD=$1} >/dev/null 2>"$work/err" &&
        grep -m1 -oE -- '-std=c\+\+[0-9a-z]+' "$work/std-$1/compile_commands.json"
}
[ "$(standard_of "")" = "-std=c++20" ] || fail "the default standard is not C++20"
[ "$(standard_of 23)" = "-std=c++23" ] || fail "-DCMAKE_CXX_STANDARD=23 is not taken"
standard_of 17 >/dev/null && fail "-DCMAKE_CXX_STANDARD=17 is taken"
grep -q "ombrev needs C++20 or later" "$work/err" || fail "no word on C++17: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "install: all passed"
exit $((failures > 0))
