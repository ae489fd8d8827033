#!/usr/bin/env bash
# Every way out gives the terminal back: a fatal signal (raised again, so
# the shell sees it), a lost terminal (the program ends instead of
# spinning), and a terminal that cannot be used at all (status 2, nothing
# drawn). The private temporary folder goes too. A search of many hits
# under a memory limit ends normally. (Running out of memory, status 2,
# goes through the same undo: tests/ending_test.cpp.)
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_write_cp850 "$catalogue/a.txt" "." "|   uno.txt"
e2e_own_tmpdir
# AddressSanitizer keeps cores off and cannot run under a memory limit.
sanitized=false
grep -q -a -m 1 __asan_init "$binary" && sanitized=true

expect_terminal_given_back() {
    local after=$1
    e2e_wait_pane alternate_on 0 5
    [ "$(e2e_pane cursor_flag)" = 1 ] || e2e_fail "cursor left hidden after $after"
    [ "$(e2e_pane keypad_flag)" = 0 ] || e2e_fail "keypad mode left on after $after"
    e2e_screen | grep -q "Ombrev Finder v2.0" && e2e_fail "the program's screen stayed after $after"
    [ -z "$(ls "$TMPDIR")" ] || e2e_fail "temporary folder left behind after $after: $(ls "$TMPDIR")"
}

# 1. Fatal signals: a line on standard error, the terminal in its usual
# mode, and the signal seen by the shell, with a core dump.
for case in "SEGV 139 Segmentation fault" "BUS 135 Bus error" "FPE 136 Floating point exception" "ABRT 134 Aborted" \
    "ILL 132 Illegal instruction" "TRAP 133 Trace/breakpoint trap"; do
    read -r signal status shell_says <<<"$case"
    e2e_start_shell "$catalogue"
    e2e_run "ulimit -c unlimited; '$binary'; ended"
    e2e_wait_for "Ombrev Finder v2.0"
    e2e_type "un"
    kill "-$signal" "$(e2e_program_pid)"
    e2e_wait_for "ENDED STATUS=$status MODES=ixon icanon echo" 5
    e2e_screen | grep -q "^ombrev: ended by .*(SIG$signal)" || e2e_fail "no message for SIG$signal"
    e2e_screen | grep -q "^$shell_says" || e2e_fail "the shell did not see SIG$signal"
    $sanitized || e2e_screen | grep -q "(core dumped)" || e2e_fail "no core dumped for SIG$signal"
    expect_terminal_given_back "SIG$signal"
    rm -f "$catalogue"/core*
done

# 2. A search whose hits once ran out of memory under 40 MB (sixteen
# archives of 4 MiB each, every line a hit) ends, and the viewer shows
# them: nothing is kept per hit.
if ! $sanitized; then
    yes '|   tutto.txt' | head -c 4M >"$catalogue/grande00.txt"
    for i in $(seq -w 1 15); do ln "$catalogue/grande00.txt" "$catalogue/grande$i.txt"; done
    e2e_start_shell "$catalogue"
    e2e_run "(ulimit -v 40000; '$binary'); ended"
    e2e_wait_for "Ombrev Finder v2.0"
    e2e_type "tutto"
    e2e_keys Enter
    e2e_wait_for "Ricerca completata" 30
    e2e_keys Enter
    e2e_wait_for "Supporto 16/16" 30
    e2e_keys Escape
    e2e_wait_for "ENDED STATUS=0 MODES=ixon icanon echo" 30
    e2e_screen | grep -q "out of memory" && e2e_fail "out of memory with nothing kept per hit"
    expect_terminal_given_back "a search of many hits under a memory limit"
    rm "$catalogue"/grande*.txt
fi

# 3. The terminal goes away while SIGHUP is ignored or blocked: the key read
# fails and the program ends as a hangup would, instead of reading forever.
for keep_hangup in "trap '' HUP;" "exec perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGHUP)); exec @ARGV'"; do
    command -v perl >/dev/null || [[ $keep_hangup != *perl* ]] || continue
    run="$keep_hangup exec env TERM=tmux-256color '$binary'"
    [[ $keep_hangup == *perl* ]] && run="$keep_hangup env TERM=tmux-256color '$binary'"
    e2e_new_server "cd '$catalogue' && $run"
    e2e_wait_for "Ombrev Finder v2.0"
    pid=$(e2e_pane pane_pid)
    tmux -S "$E2E_SOCKET" kill-server
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; e2e_fail "the program went on after its terminal was lost ($keep_hangup)"; }
    [ -z "$(ls "$TMPDIR")" ] || e2e_fail "temporary folder left behind after the hangup: $(ls "$TMPDIR")"
done

# 4. No usable terminal: one line naming what is needed, status 2, no screen.
e2e_start_shell "$catalogue"
for case in "env -u TERM|TERM is not set" "env TERM=nonesuch|unknown terminal type" "env TERM=dumb|no cursor addressing" \
    "env </dev/null|terminal is needed on standard input" "env >/dev/null|terminal is needed on standard input"; do
    run=${case%%|*} says=${case#*|}
    # The case's own last line, so that the last case's screen, still shown
    # until "clear" runs, is never taken for this one's; the shell works its
    # number out, so that the command line as typed does not show it.
    cases=$((${cases:-0} + 1))
    e2e_run "clear; $run '$binary'; ended; echo CASE \$(($cases)) DONE"
    e2e_wait_for "CASE $cases DONE" 5
    e2e_screen | grep -q "ENDED STATUS=2 MODES=ixon icanon echo" || e2e_fail "no status 2 in cooked mode for: $run"
    e2e_screen | grep -q "^ombrev: .*$says.*" || e2e_fail "no message that says '$says' for: $run"
    [ "$(e2e_screen | grep -c '^ombrev:')" = 1 ] || e2e_fail "more than one line of message for: $run"
    [ "$(e2e_pane alternate_on)" = 0 ] || e2e_fail "a screen was opened for: $run"
    [ -z "$(ls "$TMPDIR")" ] || e2e_fail "temporary folder left behind for: $run"
done
echo "faults_test: ok"
