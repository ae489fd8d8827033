# Shared steps of the end-to-end tests: the real program in a real terminal
# (tmux, 80 x 25, TERM=tmux-256color) on a private tmux server that is
# removed when the test ends, however it ends.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start "$binary" "$catalogue"      # the program, in that folder
#   e2e_type musica; e2e_keys Enter
#   e2e_wait_for "Ricerca completata"
#   e2e_expect_row 5 " Ricerca completata: ..."
#   e2e_keys Escape; e2e_expect_exit 0    # and the terminal given back
set -uo pipefail
export LC_ALL=C.UTF-8

E2E_WORK=$(mktemp -d /tmp/ombrev-e2e-XXXXXX)
# The program's catalogue is the folder it is started in, and its default
# data folder lies in the work folder, never in the user's own.
export OMBREV_CATALOGUE=.
export XDG_DATA_HOME="$E2E_WORK/data"
# The servers' sockets live in the work folder, which goes with the test.
E2E_RUNS=0
E2E_SOCKET="$E2E_WORK/tmux-0"
E2E_STATUS="$E2E_WORK/status"

e2e_cleanup() {
    local run
    for ((run = 1; run <= E2E_RUNS; run++)); do tmux -S "$E2E_WORK/tmux-$run" kill-server 2>/dev/null; done
    chmod -R u+rwx "$E2E_WORK" 2>/dev/null
    rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    e2e_screen >&2
    exit 1
}

# Starts a tmux server of its own (a server being killed cannot take the
# next run's session with it) with one pane, 80 x 25 unless columns and rows
# follow the command, that runs the command.
e2e_new_server() {
    tmux -S "$E2E_SOCKET" kill-server 2>/dev/null
    E2E_RUNS=$((E2E_RUNS + 1))
    E2E_SOCKET="$E2E_WORK/tmux-$E2E_RUNS"
    rm -f "$E2E_STATUS"
    tmux -S "$E2E_SOCKET" -f /dev/null new-session -d -s main -x "${2:-80}" -y "${3:-25}" "$1"
    tmux -S "$E2E_SOCKET" set-option -t main status off >/dev/null
}

# Starts the program in the folder. After it ends, the pane prints its exit
# status and whether the terminal is back in its usual mode, then waits.
e2e_start() {
    local binary=$1 folder=$2
    e2e_new_server "trap true INT; cd '$folder' && env TERM=tmux-256color LANG=C.UTF-8 '$binary'; echo \$? > '$E2E_STATUS';
         echo EXIT=\$(cat '$E2E_STATUS'); stty -a | tr ' ;' '\n\n' | grep -x -E -e '-?(icanon|echo)' | tr '\n' ' '; echo; echo ENDED; sleep 60"
    e2e_wait_for "Ombrev Finder v2.0" 10
}

# Starts an interactive shell (job control on) in the folder, for steps that
# the shell itself must see; e2e_run types a command line into it. After
# "e2e_run '$program; ended'" the pane shows a line
# "ENDED STATUS=<the exit status, 128 + N for signal N> MODES=<stty modes>".
e2e_start_shell() {
    local folder=$1
    e2e_new_server "cd '$folder' && env TERM=tmux-256color LANG=C.UTF-8 PS1='shell> ' bash --norc --noprofile -i"
    e2e_wait_for "shell>" 10
    e2e_run "ended() { echo \"ENDED STATUS=\$? MODES=\$(stty -a | tr ' ;' '\n\n' | grep -x -E -e '-?(icanon|echo|ixon)' | tr '\n' ' ')\"; }; clear"
}
e2e_run() {
    e2e_type "$1"
    e2e_keys Enter
}

# A flag of the pane's terminal as tmux keeps it: alternate_on (alternate
# screen), cursor_flag (cursor shown), keypad_flag, pane_pid...
e2e_pane() { tmux -S "$E2E_SOCKET" display-message -p -t main "#{$1}"; }
# Waits until the pane's flag has the value (default 10 seconds).
e2e_wait_pane() { e2e_poll "the pane's $1 to become $2" "${3:-10}" e2e_pane_is "$1" "$2"; }
e2e_pane_is() { [ "$(e2e_pane "$1")" = "$2" ]; }

# The process id of the program running in the pane.
e2e_program_pid() {
    pgrep -P "$(e2e_pane pane_pid)" | head -n 1
}

# Gives the terminal another size (columns, rows).
e2e_resize() { tmux -S "$E2E_SOCKET" resize-window -t main -x "$1" -y "$2"; }

e2e_keys() { tmux -S "$E2E_SOCKET" send-keys -t main "$@"; }
e2e_type() { tmux -S "$E2E_SOCKET" send-keys -t main -l "$1"; }

# A control-mode client, opened once after e2e_start, that carries tmux
# commands without a tmux process per command, so that keys reach the program
# at once (for timed steps):  e2e_control_open; e2e_control send-keys -t main Enter
e2e_control_open() {
    local fifo="$E2E_WORK/control-$E2E_RUNS"
    mkfifo "$fifo" || e2e_fail "cannot make $fifo"
    tmux -S "$E2E_SOCKET" -C attach-session -f no-output -t main <"$fifo" >/dev/null 2>&1 &
    exec {E2E_CONTROL}>"$fifo"
}
e2e_control() { echo "$*" >&"$E2E_CONTROL"; }
e2e_screen() { tmux -S "$E2E_SOCKET" capture-pane -p -t main 2>/dev/null; }
e2e_row() { e2e_screen | sed -n "${1}p"; }

# Polls the screen every 50 ms until the check holds (a command, given the
# screen as its last argument). Fails, showing the screen, when the seconds
# have passed, or at once when the program has ended (the pane's last line
# ENDED is up after e2e_start) or its terminal has gone without the check
# holding.
e2e_poll() {
    local what=$1 seconds=$2 i screen
    shift 2
    for ((i = 0; i < seconds * 20; i++)); do
        screen=$(e2e_screen) || e2e_fail "the terminal went away while waiting for $what"
        "$@" "$screen" && return 0
        [ -s "$E2E_STATUS" ] && grep -q -x ENDED <<<"$screen" &&
            e2e_fail "the program ended (status $(cat "$E2E_STATUS")) while waiting for $what"
        sleep 0.05
    done
    e2e_fail "waited $seconds seconds in vain for $what"
}

# Waits until the screen shows the text (default 10 seconds).
e2e_wait_for() { e2e_poll "the screen to show: $1" "${2:-10}" e2e_shows "$1"; }
e2e_shows() { grep -q -F -- "$1" <<<"$2"; }

# Waits until row N reads exactly the text, trailing blanks aside (default
# 10 seconds): for a screen drawn anew over one that may still be there.
e2e_wait_row() { e2e_poll "row $1 to read [$2]" "${3:-10}" e2e_row_is "$1" "$2"; }
e2e_row_is() {
    local got want
    got=$(sed -n "${1}p" <<<"$3" | sed 's/[[:space:]]*$//')
    want=$(printf '%s' "$2" | sed 's/[[:space:]]*$//')
    [ "$got" = "$want" ]
}

# Checks that row N (1-based) reads exactly the text, trailing blanks aside.
e2e_expect_row() {
    local n=$1 want=$2 got
    got=$(e2e_row "$n" | sed 's/[[:space:]]*$//')
    want=$(printf '%s' "$want" | sed 's/[[:space:]]*$//')
    [ "$got" = "$want" ] || e2e_fail "row $n: expected [$want], got [$got]"
}

# Checks that the text stands at 1-based (column, row).
e2e_expect_at() {
    local column=$1 n=$2 want=$3 line
    line=$(e2e_row "$n")
    [ "${line:column-1:${#want}}" = "$want" ] ||
        e2e_fail "at ($column, $n): expected [$want], got [${line:column-1:${#want}}]"
}

# Checks the colours of the cell at 1-based (column, row) as the terminal
# shows them: FG and BG are terminal colour numbers (0 black, 4 blue, 7 light
# grey, 8-15 the bright ones), read from the SGR sequences that tmux gives
# back for the pane (each only where the colours change, so read from the
# top).
e2e_expect_colour() {
    local column=$1 n=$2 want="$3 on $4" got
    got=$(tmux -S "$E2E_SOCKET" capture-pane -e -p -t main | E2E_COLUMN=$column E2E_ROW=$n perl -CSD -e '
        my ($fg, $bg, $row) = ("default", "default", 0);
        while (my $line = <STDIN>) {
            chomp $line;
            my $x = 0;
            ++$row;
            while (length $line) {
                if ($line =~ s/^\e\[([0-9;]*)m//) {
                    my @p = length $1 ? split(/;/, $1) : (0);
                    while (@p) {
                        my $p = shift @p;
                        if ($p == 0) { ($fg, $bg) = ("default", "default") }
                        elsif ($p >= 30 && $p <= 37) { $fg = $p - 30 }
                        elsif ($p >= 90 && $p <= 97) { $fg = $p - 82 }
                        elsif ($p == 39) { $fg = "default" }
                        elsif ($p >= 40 && $p <= 47) { $bg = $p - 40 }
                        elsif ($p >= 100 && $p <= 107) { $bg = $p - 92 }
                        elsif ($p == 49) { $bg = "default" }
                        elsif ($p == 38 || $p == 48) {
                            my $value = shift(@p) == 5 ? shift(@p) : join(",", splice(@p, 0, 3));
                            if ($p == 38) { $fg = $value } else { $bg = $value }
                        }
                    }
                    next;
                }
                next if $line =~ s/^\e[^A-Za-z]*[A-Za-z]//;
                $line =~ s/^.//s;
                if ($row == $ENV{E2E_ROW} && ++$x == $ENV{E2E_COLUMN}) { print "$fg on $bg"; exit }
            }
            if ($row == $ENV{E2E_ROW}) { print "nothing"; exit }
        }
        print "nothing";')
    [ "$got" = "$want" ] || e2e_fail "colours at ($column, $n): expected $want, got $got"
}

# Waits for the program to end, checks its exit status and that the
# terminal is back in its usual mode (echo and line editing on).
e2e_expect_exit() {
    local want=$1 i
    for ((i = 0; i < 200; i++)); do
        [ -s "$E2E_STATUS" ] && break
        sleep 0.05
    done
    [ -s "$E2E_STATUS" ] || e2e_fail "the program did not end"
    local got
    got=$(cat "$E2E_STATUS")
    [ "$got" = "$want" ] || e2e_fail "exit status: expected $want, got $got"
    e2e_wait_for "ENDED" 5
    e2e_screen | grep -q "EXIT=$want" || e2e_fail "no EXIT=$want on the screen"
    e2e_screen | grep -q -x -E 'icanon echo *' ||
        e2e_fail "the terminal was not given back in its usual mode"
    e2e_screen | grep -q "Ombrev Finder v2.0" && e2e_fail "the program's screen stayed on the terminal"
    return 0
}

# Puts the program's private temporary folders under the test's work folder
# (TMPDIR), where the test can see them and nothing else meets them.
e2e_own_tmpdir() {
    export TMPDIR="$E2E_WORK/tmp"
    mkdir -p "$TMPDIR"
}

# Makes a catalogue folder under the test's work folder and echoes its path.
e2e_catalogue() {
    local folder="$E2E_WORK/${1:-catalogue}"
    mkdir -p "$folder"
    echo "$folder"
}

# Writes a code page 850 file with CR LF line ends from UTF-8 text lines.
e2e_write_cp850() {
    local path=$1
    shift
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP850 > "$path"
}
