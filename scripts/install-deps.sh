#!/usr/bin/env bash
# Installs the Debian packages that a kind of work needs, only those that are
# missing. Each group holds the one before it:
#   scripts/install-deps.sh build     building and running the program
#                                     (`make`, `make run`): the compiler,
#                                     CMake, Ninja, the ncurses and libfuse3
#                                     headers
#   scripts/install-deps.sh package   and building and checking the Debian
#                                     package (`make deb`, `make check-deb`;
#                                     systemd-analyze checks its user units)
#   scripts/install-deps.sh test      and every test (`make test`, CI): the
#                                     test libraries, tmux, clang and its
#                                     tools, the shells of the completions,
#                                     fuse3 (the mount's test mounts)
# And on their own:
#   scripts/install-deps.sh cross     the arm64 cross build and qemu
#   scripts/install-deps.sh windows   the Windows cross build (mingw-w64)
#   scripts/install-deps.sh wine      wine, which runs the Windows build's tests
set -euo pipefail

build=(g++ cmake ninja-build make pkgconf libncurses-dev ncurses-base libfuse3-dev libmount-dev libblkid-dev)
package=("${build[@]}" dpkg-dev file lintian systemd)
test=("${package[@]}" libgtest-dev googletest tmux procps clang libclang-rt-14-dev clang-format clang-tidy groff
      zsh fish fuse3)
# What the build group's packages recommend (image and font libraries, the
# manual pages) is not needed to build and run the program.
options=()
case "${1:-build}" in
    build) packages=("${build[@]}"); options=(--no-install-recommends) ;;
    package) packages=("${package[@]}") ;;
    test) packages=("${test[@]}") ;;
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
# Another installation under way (an update timer, a second build) is waited for.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${wait_for_lock[@]}" update -qq
$sudo apt-get "${wait_for_lock[@]}" install -y -qq "${options[@]}" "${missing[@]}"
