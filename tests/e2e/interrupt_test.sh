#!/usr/bin/env bash
# Ctrl+C and every signal that ends a program (SIGTERM, SIGHUP, a CPU
# limit's SIGXCPU, a stray SIGUSR1 or SIGALRM...) end the program by that
# signal and give the terminal back as it was; the private temporary folder
# goes with it.
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_write_cp850 "$catalogue/a.txt" "." "|   uno.txt"
e2e_own_tmpdir

check_ended_by() {
    local how=$1
    e2e_start "$binary" "$catalogue"
    [ -n "$(ls "$TMPDIR")" ] || e2e_fail "no private temporary folder while running"
    e2e_type "un"
    if [ "$how" = C-c ]; then
        e2e_keys C-c
    else
        kill "-$how" "$(e2e_program_pid)" || e2e_fail "no program to send $how to"
    fi
    e2e_wait_for "ENDED" 5
    local number=2
    [ "$how" = C-c ] || number=$(kill -l "$how")
    e2e_screen | grep -q -x "EXIT=$((128 + number))" || e2e_fail "not ended by SIG$how: $(e2e_screen | grep EXIT)"
    e2e_screen | grep -q -x -E 'icanon echo *' || e2e_fail "terminal not restored after $how"
    e2e_screen | grep -q "Ombrev Finder v2.0" && e2e_fail "the program's screen stayed after $how"
    [ -z "$(ls "$TMPDIR")" ] || e2e_fail "temporary folder left behind after $how: $(ls "$TMPDIR")"
}

# SIGIO is SIGPOLL under its Linux name, the one kill knows.
for how in C-c TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU SYS PIPE IO; do
    check_ended_by "$how"
done
echo "interrupt_test: ok"
