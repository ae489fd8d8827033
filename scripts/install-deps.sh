#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, only
# those that are missing.
#   scripts/install-deps.sh          building (with g++ and clang), running, testing,
#                                    fuzzing, packaging
#   scripts/install-deps.sh cross    the arm64 cross build and qemu
#   scripts/install-deps.sh windows  the Windows cross build (mingw-w64)
#   scripts/install-deps.sh wine     wine, which runs the Windows build's tests
set -euo pipefail

case "${1:-}" in
    "") packages=(g++ cmake ninja-build make libncurses-dev libgtest-dev googletest tmux ncurses-base procps clang libclang-rt-14-dev clang-format clang-tidy
                  groff dpkg-dev file) ;;
    cross) packages=(g++-aarch64-linux-gnu qemu-user googletest cmake ninja-build) ;;
    windows) packages=(g++-mingw-w64-x86-64-posix googletest cmake ninja-build) ;;
    wine) packages=(wine64) ;;
    *) echo "install-deps.sh: unknown group $1" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
