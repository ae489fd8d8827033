#!/usr/bin/env bash
# scripts/run.sh, the start of `make run`, with a stand-in for the program
# that shows where it was started and ends with a chosen status: the default
# catalogue folder, the sample archives copied only into a folder made new,
# and the program's normal ends taken as success.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d /tmp/ombrev-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cat >"$work/program" <<'STUB'
#!/usr/bin/env bash
echo "started with: $*"
exit "${STUB_STATUS:-0}"
STUB
chmod +x "$work/program"

# The default folder under XDG_DATA_HOME, made with the samples.
out=$(XDG_DATA_HOME="$work/data" bash "$root/scripts/run.sh" "$work/program" "" </dev/null)
[ $? -eq 0 ] || fail "first run's status"
catalogue="$work/data/ombrev"
for sample in "$root"/samples/*.txt; do
    cmp -s "$sample" "$catalogue/esempio-$(basename "$sample")" || fail "sample $(basename "$sample") not copied as esempio-"
done
[ "$(ls "$catalogue" | grep -vc '^esempio-')" -eq 0 ] || fail "other files in the new catalogue"
grep -q "rm '$catalogue'/esempio-\*.txt" <<<"$out" || fail "no word on removing the samples: $out"
# The message comes before the program starts.
[ "$(tail -n 1 <<<"$out")" = "started with: -C $catalogue" ] || fail "program not started last in the folder: $out"

# Without XDG_DATA_HOME, under the home folder.
HOME="$work/home" XDG_DATA_HOME= bash "$root/scripts/run.sh" "$work/program" "" </dev/null >/dev/null
[ -f "$work/home/.local/share/ombrev/esempio-disco1.txt" ] || fail "no default under ~/.local/share"

# A folder that exists, empty or not, is left as it is; nothing is said.
mkdir -p "$work/own" "$work/empty"
echo "mine" >"$work/own/disco1.txt"
for folder in own empty; do
    before=$(ls -A "$work/$folder")
    out=$(bash "$root/scripts/run.sh" "$work/program" "$work/$folder" </dev/null)
    [ "$(ls -A "$work/$folder")" = "$before" ] || fail "$folder folder written to"
    [ "$out" = "started with: -C $work/$folder" ] || fail "$folder folder: $out"
done

# Status 0 and 1 are the program's normal ends; 2 and others are passed on.
for pair in 0:0 1:0 2:2 130:130; do
    STUB_STATUS=${pair%%:*} bash "$root/scripts/run.sh" "$work/program" "$work/own" >/dev/null </dev/null
    got=$?
    [ "$got" -eq "${pair##*:}" ] || fail "program status ${pair%%:*} gave $got"
done

[ "$failures" -eq 0 ] && echo "run script: all passed"
exit $((failures > 0))
