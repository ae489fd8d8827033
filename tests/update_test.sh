#!/usr/bin/env bash
# --update and --changes on real file systems: images with labels made with
# mkfs, mounted through loop devices, captured, changed, mounted again
# elsewhere, unplugged; a full catalogue and a signal during an update.
# Needs root, loop devices and mkfs.ext4; skipped (status 77) without them.
#   tests/update_test.sh BINARY
set -uo pipefail
binary=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "mounting loop devices needs root"
[ -e /dev/loop-control ] || skip "no loop devices (/dev/loop-control)"
command -v losetup >/dev/null && command -v mkfs.ext4 >/dev/null || skip "losetup or mkfs.ext4 missing"
command -v blkid >/dev/null || skip "blkid missing"
# A second kind of file system: vfat where the kernel and mkfs have it,
# else ext2.
if grep -qw vfat /proc/filesystems && command -v mkfs.vfat >/dev/null; then
    second=vfat
else
    second=ext2
fi

work=$(mktemp -d /tmp/ombrev-update-XXXXXX)
loops=()
# Mounts, loop devices and images go however the test ends.
cleanup() {
    local point
    for point in $(findmnt -rn -o TARGET | grep "^$work/" | sort -r); do umount -l "$point" 2>/dev/null; done
    local loop
    for loop in "${loops[@]}"; do losetup -d "$loop" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/cat"
catalogue="$work/cat"
ombrev() { "$binary" -C "$catalogue" "$@"; }

# make_image FILE KIND LABEL: a 32 MiB image with a file system and a label;
# its loop device on standard output.
make_image() {
    truncate -s 32M "$1" || return 1
    case "$2" in
    ext4) mkfs.ext4 -q -F -N 40000 -L "$3" "$1" ;;
    ext2) mkfs.ext2 -q -F -L "$3" "$1" ;;
    vfat) mkfs.vfat -n "$3" "$1" >/dev/null ;;
    esac || return 1
    losetup -f --show "$1"
}

# check STATUS EXPECTED-OUTPUT ARGS...: the exit status and standard output.
check() {
    local status=$1 expected=$2
    shift 2
    local got
    got=$(ombrev "$@" 2>"$work/err")
    local code=$?
    [ "$code" -eq "$status" ] || fail "ombrev $* -> status $code (want $status): $(cat "$work/err")"
    [ "$got" = "$expected" ] || fail "ombrev $* printed:
$got
want:
$expected"
}

loop_a=$(make_image "$work/a.img" ext4 CHIAVETTA) || { echo "FAIL: cannot make the ext4 image" >&2; exit 1; }
loops+=("$loop_a")
mkdir -p "$work/media/first" "$work/mnt/x" "$work/media/second"
mount "$loop_a" "$work/media/first" || { echo "FAIL: cannot mount the ext4 image" >&2; exit 1; }
mkdir -p "$work/media/first/Foto/2024" "$work/media/first/Musica" "$work/media/first/.nascosta"
touch "$work/media/first/Foto/a.jpg" "$work/media/first/Foto/2024/b.jpg" "$work/media/first/Musica/x.mp3" \
    "$work/media/first/leggimi.txt"

# Capture: the archive and its record, with the file system's identity.
out=$(ombrev --archive FOTO "$work/media/first/Foto" 2>&1) || fail "--archive: $out"
uuid=$(blkid -p -s UUID -o value "$loop_a")
record="$catalogue/FOTO.ombrev"
grep -qx "folder=$work/media/first/Foto" "$record" || fail "the record's folder: $(cat "$record")"
grep -qx "id=$uuid" "$record" || fail "the record's UUID (want $uuid): $(cat "$record")"
grep -qx "label=CHIAVETTA" "$record" || fail "the record's label: $(cat "$record")"
grep -qx "inside=/Foto" "$record" || fail "the record's path inside: $(cat "$record")"
grep -qE "^captured=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$" "$record" || fail "the capture time"
cp "$catalogue/FOTO.txt" "$work/foto-before.txt"
check 0 "FOTO: +0 -0" --update FOTO
cmp -s "$catalogue/FOTO.txt" "$work/foto-before.txt" || fail "an update of an unchanged medium changed its archive"

# Files added, removed, renamed; then the medium unmounted and mounted at
# another folder: found there by its UUID, and --changes tells exactly.
ombrev --archive TUTTO "$work/media/first" >/dev/null || fail "--archive TUTTO"
touch "$work/media/first/Foto/2024/nuova.jpg"
rm "$work/media/first/Foto/a.jpg"
mv "$work/media/first/Musica" "$work/media/first/Audio"
umount "$work/media/first"
mount "$loop_a" "$work/mnt/x" || fail "cannot mount the image again"
check 0 "+ Audio
+ Audio/x.mp3
- Foto/a.jpg
+ Foto/2024/nuova.jpg
- Musica
- Musica/x.mp3" --changes TUTTO
check 0 "- a.jpg
+ 2024/nuova.jpg" --changes FOTO
cmp -s "$catalogue/FOTO.txt" "$work/foto-before.txt" || fail "--changes changed the archive"
check 0 "FOTO: +1 -1
TUTTO: +3 -3" --update
grep -qx "folder=$work/mnt/x/Foto" "$record" || fail "the record does not follow the new mount: $(cat "$record")"
grep -qF "nuova.jpg" "$catalogue/FOTO.txt" || fail "the archive was not updated"
check 0 "" --changes FOTO

# A second file system with the same label, mounted where the first was:
# not taken for it. The first not connected: status 1, the other named
# medium still updated.
loop_b=$(make_image "$work/b.img" "$second" CHIAVETTA) || fail "cannot make the $second image"
loops+=("$loop_b")
umount "$work/mnt/x"
mount "$loop_b" "$work/mnt/x" || fail "cannot mount the $second image"
mkdir -p "$work/mnt/x/Foto"
touch "$work/mnt/x/Foto/altro.jpg"
cp "$catalogue/FOTO.txt" "$work/foto-before.txt"
check 1 "FOTO: not connected" --update FOTO
check 1 "" --changes FOTO
grep -q "FOTO: not connected" "$work/err" || fail "--changes of a medium not connected: $(cat "$work/err")"
cmp -s "$catalogue/FOTO.txt" "$work/foto-before.txt" || fail "another file system was taken for the medium"
ombrev --archive ALTRO "$work/mnt/x" >/dev/null || fail "--archive ALTRO"
touch "$work/mnt/x/Foto/terza.jpg"
check 1 "ALTRO: +1 -0
FOTO: not connected" --update ALTRO FOTO
# Without names: every connected medium, 0 when one was; 1 when none is.
check 0 "ALTRO: +0 -0
FOTO: not connected
TUTTO: not connected" --update
# A record whose archive was removed brings nothing back.
cp "$catalogue/ALTRO.ombrev" "$catalogue/VIA.ombrev"
check 0 "ALTRO: +0 -0
FOTO: not connected
TUTTO: not connected" --update
[ ! -e "$catalogue/VIA.txt" ] || fail "a record without its archive made one"
rm "$catalogue/VIA.ombrev"
umount "$work/mnt/x"
check 1 "ALTRO: not connected
FOTO: not connected
TUTTO: not connected" --update
# A medium named with its folder is recorded from it: a folder with no
# file system identity of its own (here: on the test's file system) is
# found by that folder afterwards.
mount "$loop_a" "$work/media/second" || fail "cannot mount the ext4 image a third time"
check 0 "FOTO: +0 -0" --update FOTO "$work/media/second/Foto"
check 2 "" --update NESSUNO
grep -q "NESSUNO has no record" "$work/err" || fail "a medium without a record: $(cat "$work/err")"

# A full catalogue: the old archive stays, nothing is left behind.
mkdir "$work/small"
mount -t tmpfs -o size=64k tmpfs "$work/small" || fail "cannot mount a small tmpfs"
cp "$catalogue/FOTO.txt" "$catalogue/FOTO.ombrev" "$work/small/"
mkdir "$work/media/second/Foto/molte"
(cd "$work/media/second/Foto/molte" && seq -f "un-nome-lungo-per-riempire-il-disco-%06g.jpg" 1 3000 | xargs touch)
head -c 60000 /dev/zero >"$work/small/riempie" 2>/dev/null
cp "$work/small/FOTO.txt" "$work/foto-before.txt"
"$binary" -C "$work/small" --update FOTO >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "an update on a full disk did not fail: $(cat "$work/out" "$work/err")"
cmp -s "$work/small/FOTO.txt" "$work/foto-before.txt" || fail "a full disk damaged the old archive"
[ "$(ls -A "$work/small" | sort | tr '\n' ' ')" = "FOTO.ombrev FOTO.txt riempie " ] ||
    fail "a full disk left files behind: $(ls -A "$work/small")"
umount "$work/small"

# A signal during the update, while its capture is there: the archive is
# the old one or the new one whole, and nothing is left behind, neither in
# the catalogue nor in the temporary folder.
(cd "$work/media/second/Foto" && mkdir tante && cd tante && seq 1 30000 | xargs touch)
cp "$catalogue/FOTO.txt" "$work/foto-before.txt"
signalled=0
for _ in 1 2 3 4 5; do
    "$binary" -C "$catalogue" --update FOTO >/dev/null 2>&1 &
    updating=$!
    capture=""
    for _ in $(seq 1 1000); do
        capture=$(find "$TMPDIR" -name 'temp.obv' 2>/dev/null)
        [ -n "$capture" ] && break
        sleep 0.005
    done
    kill -STOP "$updating" 2>/dev/null
    if [ -n "$capture" ] && [ -e "$capture" ] && kill -0 "$updating" 2>/dev/null; then
        signalled=1
        kill -TERM "$updating"
    fi
    kill -CONT "$updating" 2>/dev/null
    wait "$updating"
    status=$?
    [ "$signalled" -eq 1 ] && break
    cp "$work/foto-before.txt" "$catalogue/FOTO.txt"   # finished first: again
done
[ "$signalled" -eq 1 ] || fail "the update always ended before the signal could reach it"
[ "$status" -ne 0 ] || fail "the update ended with status 0 after a signal"
if ! cmp -s "$catalogue/FOTO.txt" "$work/foto-before.txt"; then
    [ -z "$(ombrev --changes FOTO)" ] || fail "a signal left an archive that is neither the old one nor the new"
fi
[ -z "$(ls -A "$catalogue" | grep -v -x -e FOTO.txt -e FOTO.ombrev -e TUTTO.txt -e TUTTO.ombrev \
        -e ALTRO.txt -e ALTRO.ombrev)" ] || fail "a signal left files behind: $(ls -A "$catalogue")"
[ -z "$(ls -A "$TMPDIR")" ] || fail "a signal left the private folder behind: $(ls -A "$TMPDIR")"

[ "$failures" -eq 0 ] && echo "update tests passed"
exit $((failures > 0))
