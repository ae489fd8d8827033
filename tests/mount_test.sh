#!/usr/bin/env bash
# --mount: the catalogue mounted for real with FUSE (as root, or a user who
# may use /dev/fuse): `find` through the mount equals every folder that
# --ls gives; an archive replaced during the mount shows its new tree; a
# write is refused; Ctrl+C, SIGTERM and any other ending signal unmount;
# no FUSE is told, with status 2. Whatever fails, nothing stays mounted.
#   tests/mount_test.sh BINARY
set -uo pipefail
binary=$1
work=$(mktemp -d /tmp/ombrev-mount-XXXXXX)
mnt="$work/mnt"
pid=""
# Polls for up to 20 seconds (a loaded machine), never a fixed sleep.
poll() {
    local _
    for _ in $(seq 1 400); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
cleanup() {
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    mountpoint -q "$mnt" 2>/dev/null && { fusermount3 -u -z "$mnt" 2>/dev/null || umount -l "$mnt"; }
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if [ ! -w /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
    echo "mount: skipped, FUSE cannot be used here"
    exit 0
fi
mkdir -p "$work/catalogue" "$mnt" "$work/Dati/Foto/2019" "$work/Dati/Musica"
touch "$work/Dati/leggimi.txt" "$work/Dati/Foto/città.jpg" "$work/Dati/Foto/2019/a b.jpg" "$work/Dati/Musica/-q.mp3"
"$binary" -C "$work/catalogue" --archive disco "$work/Dati" >/dev/null || fail "--archive"
(cd "$work/Dati" && find . >"$work/catalogue/trovati.txt")
printf '.\n├── Film\n│   └── Roma.mkv\n└── note.txt\n\n1 directory, 2 files\n' >"$work/catalogue/linux.txt"

# mount: starts the mount in the background and waits until it serves.
mount_catalogue() {
    "$binary" -C "$work/catalogue" --mount "$mnt" 2>"$work/mount.err" &
    pid=$!
    poll mountpoint -q "$mnt" || { fail "not mounted: $(cat "$work/mount.err")"; return 1; }
}
# ended STATUS: the mount's process ended with STATUS and left nothing mounted.
ended() {
    poll eval '! kill -0 "$pid" 2>/dev/null' || fail "the mount did not end"
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" -eq "$1" ] || fail "the mount ended with $status, not $1"
    ! mountpoint -q "$mnt" || fail "still mounted after the end"
}
# The tree as --ls gives it, folder by folder: each path, a folder's with "/".
ls_tree() {
    local entry
    while IFS= read -r entry; do
        printf '%s\n' "$1/$entry"
        case $entry in */) ls_tree "$1/${entry%/}" ;; esac
    done < <("$binary" -C "$work/catalogue" --ls "$1")
}

mount_catalogue && {
    # find through the mount: every medium, folder and file of --ls.
    (cd "$mnt" && find . -mindepth 1 \( -type d -printf '%P/\n' -o -printf '%P\n' \)) | LC_ALL=C sort >"$work/found"
    for medium in disco trovati linux; do printf '%s/\n' "$medium"; ls_tree "$medium"; done | LC_ALL=C sort >"$work/listed"
    diff "$work/listed" "$work/found" >&2 || fail "find through the mount differs from --ls"
    grep -qx 'disco/Foto/2019/a b.jpg' "$work/found" || fail "the mount lacks disco/Foto/2019/a b.jpg"
    missing=$(ls "$mnt/disco/Foto/nessuna/x" 2>&1)
    grep -q "No such file or directory" <<<"$missing" || fail "a missing path: $missing"
    [ -f "$mnt/disco/Foto/città.jpg" ] && [ ! -s "$mnt/disco/Foto/città.jpg" ] || fail "a file is not an empty file"
    # Every write is refused: the file system is read-only.
    for write in "touch '$mnt/nuovo'" "echo x >'$mnt/disco/leggimi.txt'" "mkdir '$mnt/disco/nuova'" \
        "rm '$mnt/disco/leggimi.txt'" "mv '$mnt/disco/Foto' '$mnt/disco/Altro'"; do
        if (eval "$write") 2>"$work/write.err"; then
            fail "allowed: $write"
        else
            grep -q "Read-only file system" "$work/write.err" || fail "$write: $(cat "$work/write.err")"
        fi
    done
    # An archive replaced during the mount, and one added, show up.
    printf '.\n└── Nuova\n    └── altro.txt\n' >"$work/linux.new"
    mv "$work/linux.new" "$work/catalogue/linux.txt"
    poll test -f "$mnt/linux/Nuova/altro.txt" || fail "the replaced archive's new tree did not show"
    poll test ! -e "$mnt/linux/Film" || fail "the replaced archive's old tree stayed"
    cp "$work/catalogue/trovati.txt" "$work/catalogue/copia.txt"
    poll test -d "$mnt/copia/Foto/2019" || fail "an added archive did not show"
    # Ctrl+C unmounts; the status is 0.
    kill -INT "$pid"
    ended 0
}
# SIGTERM, and an ending signal the mount does not serve on (USR1).
mount_catalogue && { kill -TERM "$pid"; ended 0; }
mount_catalogue && { kill -USR1 "$pid"; ended $((128 + $(kill -l USR1))); }
# fusermount3 -u from outside ends it too.
mount_catalogue && { fusermount3 -u "$mnt"; ended 0; }

# Where it cannot mount: a file, and no FUSE at all (a mount namespace
# whose /dev lacks it).
"$binary" -C "$work/catalogue" --mount "$work/catalogue/disco.txt" 2>"$work/err"
[ $? -eq 2 ] && grep -q "cannot mount the catalogue on .*: it is not a folder" "$work/err" || fail "a file: $(cat "$work/err")"
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    unshare -m sh -c 'mount -t tmpfs none /dev && exec "$1" -C "$2" --mount "$3"' sh "$binary" "$work/catalogue" "$mnt" \
        2>"$work/err"
    [ $? -eq 2 ] && grep -q "FUSE is missing" "$work/err" || fail "no /dev/fuse: $(cat "$work/err")"
fi

[ "$failures" -eq 0 ] && echo "mount: all passed"
exit $((failures > 0))
