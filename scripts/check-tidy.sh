#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every folder of sources but
# the fuzz targets, as compiled in the build folder (default build,
# configured here when it has no compile_commands.json); fails on any finding.
#   scripts/check-tidy.sh [BUILD-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v run-clang-tidy >/dev/null || bash scripts/install-deps.sh test
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -G Ninja >/dev/null
# The build may carry warning options of gcc alone, unknown to clang.
run-clang-tidy -p "$build" -j "${JOBS:-$(nproc)}" -quiet -extra-arg=-Wno-unknown-warning-option \
    "^$PWD/(?!fuzz/|build)" >"$build/clang-tidy.log" 2>&1 || {
    grep -E -A3 '(warning|error): ' "$build/clang-tidy.log" || tail -n 40 "$build/clang-tidy.log"
    echo "clang-tidy: findings above (all of them in $build/clang-tidy.log)" >&2
    exit 1
}
