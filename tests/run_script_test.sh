#!/usr/bin/env bash
# scripts/run.sh, the start of `make run`, with a stand-in for the program
# that shows what it was given and ends with a chosen status: the source
# tree's samples, the catalogue folder chosen with CATALOGUE or left to the
# program, and the program's normal ends taken as success.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d /tmp/ombrev-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cat >"$work/program" <<'STUB'
#!/usr/bin/env bash
echo "arguments: $*"
echo "catalogue: ${OMBREV_CATALOGUE-(unset)}"
echo "samples: ${OMBREV_SAMPLES-(unset)}"
exit "${STUB_STATUS:-0}"
STUB
chmod +x "$work/program"

# No CATALOGUE: the program chooses (its default, or the user's variable).
out=$(env -u OMBREV_CATALOGUE bash "$root/scripts/run.sh" "$work/program" "" </dev/null)
[ "$out" = "$(printf 'arguments: \ncatalogue: (unset)\nsamples: %s' "$root/samples")" ] || fail "no CATALOGUE: $out"
out=$(OMBREV_CATALOGUE=/mine bash "$root/scripts/run.sh" "$work/program" "" </dev/null)
grep -qx "catalogue: /mine" <<<"$out" || fail "the user's OMBREV_CATALOGUE not kept: $out"
# CATALOGUE given: the program's catalogue variable, so that a new folder
# gets the samples as the default one does.
out=$(OMBREV_CATALOGUE=/mine bash "$root/scripts/run.sh" "$work/program" "$work/a b" </dev/null)
grep -qx "catalogue: $work/a b" <<<"$out" || fail "CATALOGUE not passed on: $out"

# Status 0 and 1 are the program's normal ends; 2 and others are passed on.
for pair in 0:0 1:0 2:2 130:130; do
    STUB_STATUS=${pair%%:*} bash "$root/scripts/run.sh" "$work/program" "" >/dev/null </dev/null
    got=$?
    [ "$got" -eq "${pair##*:}" ] || fail "program status ${pair%%:*} gave $got"
done

[ "$failures" -eq 0 ] && echo "run script: all passed"
exit $((failures > 0))
