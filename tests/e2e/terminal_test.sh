#!/usr/bin/env bash
# The terminal as the user meets it: a terminal too small for the screen,
# NO_COLOR, Ctrl+S and Ctrl+Q as keys, and Ctrl+Z with fg in a shell.
source "$(dirname "$0")/lib.sh"
binary=$1
catalogue=$(e2e_catalogue)
e2e_write_cp850 "$catalogue/dischi.txt" "." "+---Musica" "|       musica.mp3"
e2e_own_tmpdir

# 1. Too small: a notice in the middle, kept up to date, keys ignored; the
# screen and the keyword typed so far come back whole at 80 x 25.
e2e_start "$binary" "$catalogue"
e2e_type "mu"
e2e_wait_for "► mu"
e2e_resize 80 24
e2e_wait_for "Finestra troppo piccola: servono 80x25, ora 80x24"
e2e_expect_row 13 "               Finestra troppo piccola: servono 80x25, ora 80x24"
e2e_type "xyz"
e2e_keys Enter Escape
e2e_resize 79 30
e2e_wait_for "Finestra troppo piccola: servono 80x25, ora 79x30"
e2e_resize 80 25
e2e_wait_for "Ombrev Finder v2.0"
e2e_expect_row 1 "╔══════════════════════════════════════════════════════════════════════════════╗"
e2e_expect_row 6 "║ ► mu                                                                         ║"
e2e_expect_row 25 " Premi INVIO per analizzare i risultati - \\ per il menu principale - [ESC]"
e2e_type "sica"
e2e_keys Enter
e2e_wait_for "Ricerca completata: 1 supporti con risultati per \"musica\""
# Ctrl+C still ends the program while the notice shows.
e2e_resize 70 25
e2e_wait_for "ora 70x25"
e2e_keys C-c
e2e_wait_for "ENDED"
e2e_expect_row 1 "EXIT=130"
e2e_screen | grep -q -x -E 'icanon echo *' || e2e_fail "terminal not restored after Ctrl+C on the notice"

# 2. NO_COLOR: no colour at all, the bars in reverse video, marks underlined,
# highlights bold; an empty NO_COLOR keeps the colours.
colours_in() {   # the colour parameters of the SGR sequences in the pane
    tmux -S "$E2E_SOCKET" capture-pane -e -p -t main | grep -o -E $'\e\\[[0-9;]*m' |
        tr -d $'\e[m' | tr ';' '\n' | grep -x -E '3[0-8]|4[0-8]|9[0-7]|10[0-7]' | sort -u | tr '\n' ' '
}
NO_COLOR=1 e2e_start "$binary" "$catalogue"
[ -z "$(colours_in)" ] || e2e_fail "NO_COLOR: colours still sent: $(colours_in)"
tmux -S "$E2E_SOCKET" capture-pane -e -p -t main | sed -n 25p | grep -q -F $'\e[7m Premi INVIO' ||
    e2e_fail "NO_COLOR: the status bar is not in reverse video"
e2e_type '\'
e2e_wait_for "Ombrev Finder MENU"
tmux -S "$E2E_SOCKET" capture-pane -e -p -t main | sed -n 4p | grep -q -F $'\e[1mCrea il tree' ||
    e2e_fail "NO_COLOR: the menu's cursor bar is not bold on reverse"
tmux -S "$E2E_SOCKET" capture-pane -e -p -t main | sed -n 6p | grep -q -F $'\e[4mVisualizza' ||
    e2e_fail "NO_COLOR: the menu's other items do not differ from the cursor bar"
e2e_keys Escape Escape
e2e_expect_exit 1
NO_COLOR= e2e_start "$binary" "$catalogue"
[ -n "$(colours_in)" ] || e2e_fail "an empty NO_COLOR took the colours away"
e2e_keys Escape
e2e_expect_exit 1

# 3. Ctrl+S and Ctrl+Q are keys (their glyphs in the keyword), not flow
# control that freezes the screen.
e2e_start "$binary" "$catalogue"
e2e_keys C-s
e2e_type "x"
e2e_wait_for "► ‼x" 3
e2e_keys C-q
e2e_type "y"
e2e_wait_for "► ‼x◄y" 3
e2e_keys Escape
e2e_expect_exit 1

# 4. Ctrl+Z: the shell's terminal back while stopped; fg brings the screen
# back whole, at the terminal's size of the moment, with the keyword typed
# so far, and the program goes on.
e2e_start_shell "$catalogue"
e2e_run "'$binary'; ended"
e2e_wait_for "Ombrev Finder v2.0"
e2e_type "mu"
e2e_wait_for "► mu"
e2e_keys C-z
e2e_wait_for "Stopped"
e2e_wait_pane alternate_on 0 1
e2e_run "stty -a | tr ' ;' '\\n\\n' | grep -x -E -e '-?(icanon|echo|ixon)' | tr '\\n' ' '; echo MODES"
e2e_wait_for "ixon icanon echo MODES"
# A resize while stopped is seen on return.
e2e_resize 80 24
e2e_run "fg"
e2e_wait_for "Finestra troppo piccola: servono 80x25, ora 80x24"
e2e_resize 80 25
e2e_wait_for "Ombrev Finder v2.0"
e2e_expect_row 1 "╔══════════════════════════════════════════════════════════════════════════════╗"
e2e_expect_row 6 "║ ► mu                                                                         ║"
e2e_expect_row 24 "╚══════════════════════════════════════════════════════════════════════════════╝"
e2e_expect_row 25 " Premi INVIO per analizzare i risultati - \\ per il menu principale - [ESC]"
e2e_type "sica"
e2e_keys Enter
e2e_wait_for "Ricerca completata: 1 supporti con risultati per \"musica\""
e2e_keys x
e2e_wait_pane alternate_on 0
e2e_run "ended"
e2e_wait_for "ENDED STATUS=0 MODES=ixon icanon echo"
[ -z "$(ls "$TMPDIR")" ] || e2e_fail "temporary folder left behind: $(ls "$TMPDIR")"
echo "terminal_test: ok"
