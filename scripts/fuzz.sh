#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each for SECONDS
# (default 60), as many at once as there are processors, starting from the
# seeds in fuzz/seeds and the corpus that earlier runs grew in
# build-fuzz/corpus. Fails when any target finds a fault; the input that
# shows it is left in build-fuzz/crashes.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail

seconds=${1:-60}
[ "$seconds" -ge 1 ] 2>/dev/null || { echo "fuzz.sh: SECONDS takes a number" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

bash "$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOMBREV_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j 2 --target fuzz_scan fuzz_listing fuzz_reader fuzz_cp850 fuzz_options

# One target for the time given; its verdict is left in build-fuzz.
fuzz_one() {
    local target=$1 corpus=$build/corpus/$1
    mkdir -p "$corpus" "$build/crashes"
    if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" "$corpus" "$root/fuzz/seeds/$target" \
        >"$build/fuzz_$target.log" 2>&1; then
        echo clean >"$build/fuzz_$target.verdict"
    else
        echo fault >"$build/fuzz_$target.verdict"
    fi
}

# As many targets at once as there are processors.
targets=(scan listing reader cp850 options)
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "${JOBS:-$(nproc)}" ]; then
        wait -n
        running=$((running - 1))
    fi
    echo "fuzz_$target: $seconds s"
    rm -f "$build/fuzz_$target.verdict"
    fuzz_one "$target" &
    running=$((running + 1))
done
wait

failed=()
for target in "${targets[@]}"; do
    if [ "$(cat "$build/fuzz_$target.verdict" 2>/dev/null)" = clean ]; then
        grep -E '^stat::number_of_executed_runs|^Done' "$build/fuzz_$target.log" | sed "s/^/fuzz_$target: /" || true
    else
        tail -40 "$build/fuzz_$target.log"
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: faults found by: ${failed[*]} (inputs in $build/crashes)" >&2
    exit 1
fi
echo "fuzz.sh: every target ran clean"
