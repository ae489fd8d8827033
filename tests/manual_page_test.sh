#!/usr/bin/env bash
# The manual page: groff finds nothing to warn about, it carries the
# program's version, and it describes every option that --help lists.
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

[ "$failures" -eq 0 ] && echo "manual page: all passed"
exit $((failures > 0))
