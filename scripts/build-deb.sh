#!/usr/bin/env bash
# Builds the Debian package in FOLDER (default build-deb): the program built
# as the tested one is (-O2, warnings as errors) with Debian's hardening
# flags from dpkg-buildflags (stack protector, fortified functions, full
# RELRO with BIND_NOW) and the source folder's path left out of the build,
# and every file stamped with the time of debian/changelog's last entry
# (SOURCE_DATE_EPOCH), so that two builds of the same sources give the same
# bytes.
#   scripts/build-deb.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build-deb}

SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
configure() {
    cmake -S . -B "$folder" -G Ninja -DOMBREV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DOMBREV_DEB=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
}
# CMake's report when the folder is set up anew; its warnings always.
if [ -f "$folder/CMakeCache.txt" ]; then configure >/dev/null; else configure; fi
cmake --build "$folder" -j "${JOBS:-$(nproc)}" --target ombrev compressed_pages
cd "$folder"
rm -f ./*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls "$PWD"/*.deb
