#!/usr/bin/env bash
# The manual page: groff finds nothing to warn about, it carries the
# program's version, it describes every option that --help lists, and its
# ENVIRONMENT names every variable that the program's sources read.
#   tests/manual_page_test.sh MANUAL_PAGE BINARY VERSION
set -uo pipefail
page=$1
binary=$2
version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
grep -q "^\.TH OMBREV 1 .*\"ombrev $version\"" "$page" || fail "the .TH line does not name ombrev $version"
for option in $("$binary" --help | grep -oE -- '--[a-z]+'); do
    grep -qF -- "\\-\\-${option#--}" "$page" || fail "$option is not in the manual page"
done

root="$(cd "$(dirname "$0")/.." && pwd)"
environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$page")
variables=$(grep -rhoE 'getenv\("[A-Z_]+"' --include='*.cpp' "$root" --exclude-dir=tests --exclude-dir='build*' |
    cut -d'"' -f2 | sort -u)
[ -n "$variables" ] || fail "no variable found in the sources"
for variable in $variables; do
    grep -qE "^\.B[RI]? .*\b$variable\b" <<<"$environment" || fail "ENVIRONMENT does not name $variable"
done

[ "$failures" -eq 0 ] && echo "manual page: all passed"
exit $((failures > 0))
