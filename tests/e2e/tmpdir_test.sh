#!/usr/bin/env bash
# The program's private temporary folder: made under TMPDIR, or under /tmp
# when TMPDIR is unset, empty or unusable; with neither usable the program
# says so and ends (status 2) before its screen. A run that starts removes
# the folder of a killed run and never that of a live one.
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_write_cp850 "$catalogue/a.txt" "." "|   uno.txt"

# The private folder of a running program: the folder it holds locked open.
program_folder() {
    local fd
    for fd in /proc/"$1"/fd/*; do readlink "$fd"; done | grep -m 1 '/ombrev-c-[^/]*$'
}

# A search in the pane's program, which writes its listing in the folder.
search_works() {
    e2e_type "uno"
    e2e_keys Enter
    e2e_wait_for "Ricerca completata: 1 supporti con risultati per \"uno\""
    e2e_keys n
    e2e_wait_for "Inserisci la parola"
}

# 1. TMPDIR that cannot take the folder: /tmp instead. The program runs in
# a mount namespace of its own, where /tmp is this test's folder "tmp" and
# /tmp/readonly a read-only mount, so no other program's /tmp is touched.
if unshare -m true 2>/dev/null; then
    own_tmp="$E2E_WORK/tmp"
    mkdir -p "$own_tmp/readonly"
    # The program is opened before the mounts, so that it is found even
    # when it was built somewhere under /tmp.
    cat >"$E2E_WORK/own-tmp-run" <<RUN
#!/bin/sh
exec 3<"$binary"
exec unshare -m sh -c 'mount --bind "\$0" /tmp &&
    mount -t tmpfs -o ro tmpfs /tmp/readonly && exec /proc/self/fd/3' "$own_tmp"
RUN
    chmod +x "$E2E_WORK/own-tmp-run"
    for case in unset empty /nonexistent-folder /dev/null /tmp/readonly; do
        case $case in
        unset) unset TMPDIR ;;
        empty) export TMPDIR= ;;
        *) export TMPDIR=$case ;;
        esac
        e2e_start "$E2E_WORK/own-tmp-run" "$catalogue"
        folder=$(program_folder "$(e2e_program_pid)")
        [[ $folder == /tmp/ombrev-c-?????? ]] || e2e_fail "TMPDIR $case: the private folder is [$folder], not in /tmp"
        folder="$own_tmp/${folder#/tmp/}"
        [ "$(stat -c %a "$folder")" = 700 ] || e2e_fail "TMPDIR $case: the private folder is not private"
        search_works
        e2e_keys Escape
        e2e_expect_exit 1
        [ "$(ls -A "$own_tmp")" = readonly ] || e2e_fail "TMPDIR $case: left behind: $(ls -A "$own_tmp")"
    done
else
    echo "tmpdir_test: no mount namespaces here, the TMPDIR cases are skipped"
fi

# 2. Neither TMPDIR nor /tmp usable: a message and status 2, before any
# terminal is looked at.
if unshare -m true 2>/dev/null; then
    said=$(TMPDIR="$E2E_WORK/missing" unshare -m sh -c 'mount -t tmpfs -o ro tmpfs /tmp && exec /proc/self/fd/3' 2>&1 </dev/null 3<"$binary")
    status=$?
    [ "$status" = 2 ] || e2e_fail "no usable temporary folder: status $status, not 2"
    [[ $said == "ombrev: no temporary folder can be made in \$TMPDIR nor in /tmp" ]] ||
        e2e_fail "no usable temporary folder: said [$said]"
fi

# 3. A killed run's folder (with a file in it) is removed by the next run;
# a live run's folder stays and that run goes on working.
export TMPDIR="$E2E_WORK/runs"
mkdir -p "$TMPDIR"
e2e_start "$binary" "$catalogue"
live=$(program_folder "$(e2e_program_pid)")
tmux -S "$E2E_SOCKET" new-window -d -t main "cd '$catalogue' && exec env TERM=tmux-256color '$binary'"
# The second run's folder once it holds it open (made and locked).
killed_pid=
killed=
for ((i = 0; i < 200; i++)); do
    killed_pid=$(tmux -S "$E2E_SOCKET" display-message -p -t main:1 '#{pane_pid}')
    [ -n "$killed_pid" ] && killed=$(program_folder "$killed_pid") && [ -n "$killed" ] && break
    sleep 0.05
done
[ -n "$killed" ] && [ "$killed" != "$live" ] || e2e_fail "no folder of a second run"
touch "$killed/dir.txt"
kill -KILL "$killed_pid"
# Its lock goes with its last descriptor: wait until it has ended (gone, or
# a zombie that holds nothing), not just until the signal is sent.
for ((i = 0; i < 200; i++)); do
    grep -q '^State:[[:space:]]*[^Z]' "/proc/$killed_pid/status" 2>/dev/null || break
    sleep 0.02
done
"$binary" </dev/null 2>/dev/null   # starts, tidies up, and ends for want of a terminal
[ -e "$killed" ] && e2e_fail "a killed run's folder stayed: $(ls -A "$killed")"
[ -d "$live" ] || e2e_fail "a live run's folder was removed"
search_works
e2e_keys Escape
e2e_expect_exit 1
[ -z "$(ls -A "$TMPDIR")" ] || e2e_fail "folders left behind: $(ls -A "$TMPDIR")"
echo "tmpdir_test: ok"
