#!/usr/bin/env bash
# Checks that the C++ sources, tests, benchmarks and fuzz targets are laid out
# as .clang-format says; prints each place that is not and fails.
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || bash scripts/install-deps.sh test
git ls-files -z -- '*.cpp' '*.h' | grep -z -v -E '^fuzz/seeds/' |
    xargs -0 clang-format --dry-run --Werror
