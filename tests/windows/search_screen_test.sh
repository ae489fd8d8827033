#!/usr/bin/env bash
# The Windows build's search screen, run by wine in its own terminal console
# (tmux, 80 x 25): the title, the prompt, the keys as console codes, a
# search with its completion line, the results and their paths; the notice
# of a window too small; the terminal given back after Esc, after a search
# and after Ctrl+C; and the console given back to cmd, which goes on in it.
#
#   tests/windows/search_screen_test.sh BUILD/ombrev.exe
#
# WINEPREFIX names the wine prefix to use (make windows-test keeps one in
# build-windows/wine). Nothing of wine is ended here: each run ends the
# program it started, and wine's server of the prefix ends by itself.
source "$(dirname "$0")/../e2e/lib.sh"
exe=$(realpath "$1")
wine=${WINE:-/usr/lib/wine/wine64}
[ -n "${WINEPREFIX:-}" ] || e2e_fail "WINEPREFIX is not set"
export WINEPREFIX WINEDEBUG=-all

# The program under wine, in the folder, in a terminal of that size
# (default 80 x 25). Once it ends, and wine's console has let the terminal
# go (just after the program ends), the pane is cleared (wine's console
# leaves the program's last screen on it) and tells the exit status and the
# terminal's modes.
wine_start() {
    wine_run "$1" "'$exe'" "${@:2}"
}
# The same with a command line of wine's (quoted for the shell) in place of
# the program.
wine_run() {
    local folder=$1 command=$2
    e2e_new_server "cd '$folder' && env TERM=tmux-256color LANG=C.UTF-8 '$wine' $command; echo \$? > '$E2E_STATUS';
         for i in \$(seq 100); do stty -a | grep -q -w -e -icanon || break; sleep 0.05; done; clear;
         echo EXIT=\$(cat '$E2E_STATUS') \$(stty -a | tr ' ;' '\n\n' | grep -x -E -e '-?(icanon|echo)' | tr '\n' ' ');
         echo ENDED; sleep 60" "${3:-80}" "${4:-25}"
}

# The program ended with the status, and the terminal is back in its usual
# mode (echo and line editing on).
wine_expect_exit() {
    e2e_poll "the program to end" 10 e2e_shows ENDED
    e2e_screen | grep -q -x -E "EXIT=$1 icanon echo *" ||
        e2e_fail "expected the exit status $1 and the terminal in its usual mode"
}

catalogue=$(e2e_catalogue)
e2e_write_cp850 "$catalogue/città.txt" "." "+---Musica" "|       Concerto - Help.mp3" "|       help.txt" "\\---Foto"
# "ã" and "À" are bytes that code page 850 shows otherwise than 437, wine's own.
e2e_write_cp850 "$catalogue/perù.txt" "." "\\---Viaggi" "        Perù - Lima.jpg" "        São Paulo À Lima.jpg"

# Wine is made ready (its prefix and its server) before any screen is timed.
version=$("$wine" "$exe" --version) || e2e_fail "wine could not run $exe"
[[ $version == *2.0* ]] || e2e_fail "--version said: $version"

wine_start "$catalogue"
e2e_wait_for "Ombrev Finder v2.0" 20
e2e_expect_row 1 "╔══════════════════════════════════════════════════════════════════════════════╗"
e2e_expect_row 2 "║                             Ombrev Finder v2.0                               ║"
e2e_wait_row 5 "║ Inserisci la parola da ricercare                                             ║"
e2e_expect_row 6 "║ ►                                                                            ║"
e2e_expect_row 25 " Premi INVIO per analizzare i risultati - \\ per il menu principale - [ESC]"
# The console's colours as the terminal shows them (red and blue trade
# places): the status bar black on light grey, the prompt yellow on black,
# which wine's console sends as the terminal's own ground.
e2e_expect_colour 2 25 0 7
e2e_expect_colour 3 5 11 default
# An arrow arrives as the prefix 224 ("Ó") and its scan code ("P" for Down,
# "Q" for Page Down), Backspace takes characters away, and a letter typed in
# UTF-8 becomes its code page 850 byte.
e2e_type "q"
e2e_keys Down NPage
e2e_wait_for "qÓPÓQ"
e2e_keys BSpace BSpace BSpace BSpace BSpace
e2e_wait_row 6 "║ ►                                                                            ║"
e2e_type "HELP"
e2e_wait_for "► HELP"
e2e_expect_colour 5 6 15 4   # the keyword, white on blue
e2e_keys Enter
e2e_wait_for "Ricerca completata"
e2e_expect_at 3 5 'Ricerca completata: 1 supporti con risultati per "help" '
e2e_expect_at 1 7 "║ 2 parole trovate in città.txt   "
e2e_keys n
e2e_wait_for "Inserisci la parola"
e2e_type "lù"
e2e_wait_for "► lù"
e2e_keys BSpace
e2e_type "ima"
e2e_keys Enter
e2e_wait_for "Ricerca completata"
e2e_expect_at 1 7 "║ 2 parole trovate in perù.txt   "
# The results, and with p the path of each hit.
e2e_keys Enter
e2e_wait_for "Supporto 1/1"
e2e_wait_for "perù  lima.jpg"
e2e_wait_for "são paulo À lima.jpg"
e2e_keys p
e2e_wait_for "Percorsi trovati"
e2e_keys Escape
wine_expect_exit 0

# Esc at the prompt (status 1), with the program run by the command
# interpreter in the same console, which goes on after it: its screen
# buffer is active again (cmd's prompt shows), its code page is the one it
# had before (850 while the program ran, UTF-8 for the command line's
# output), and a line is read with echo and line editing as before (the
# program read keys one at a time without echo). The program and cmd's
# answers stand beside the catalogue folder, in the test's work folder
# (whose path has no blank, which wine's cmd would take as the end of the
# program's name).
ln -s "$exe" "$E2E_WORK/ombrev.exe"
wine_run "$catalogue" "cmd /c 'chcp > ..\\before.log'"
wine_expect_exit 0
wine_run "$catalogue" "cmd /v:on /c '..\\ombrev.exe & echo !errorlevel! > ..\\status.log & chcp > ..\\after.log & set /p WORD=word: & echo [!WORD!] > ..\\typed.log'"
e2e_wait_for "Inserisci la parola" 20
e2e_keys Escape
e2e_wait_for "word:"
e2e_type "abcd"
e2e_keys BSpace
e2e_wait_for "word: abc"
e2e_keys Enter
wine_expect_exit 0
[ "$(tr -d ' \r\n' <"$E2E_WORK/status.log")" = 1 ] || e2e_fail "Esc at the prompt ended with $(cat "$E2E_WORK/status.log")"
grep -q "[0-9]" "$E2E_WORK/before.log" || e2e_fail "chcp told no code page"
cmp -s "$E2E_WORK/before.log" "$E2E_WORK/after.log" ||
    e2e_fail "the console's code page was not given back: $(cat "$E2E_WORK/before.log") before, $(cat "$E2E_WORK/after.log") after"
grep -q -F "[abc]" "$E2E_WORK/typed.log" || e2e_fail "the line read after the program: $(cat "$E2E_WORK/typed.log")"

# Ctrl+C ends the program as Windows ends a console program on it
# (STATUS_CONTROL_C_EXIT, whose low byte is 58) and gives the terminal back.
wine_start "$catalogue"
e2e_wait_for "Inserisci la parola" 20
e2e_type "foto"
e2e_wait_for "► foto"
e2e_keys C-c
wine_expect_exit 58

# A window smaller than the screen shows the notice, and nothing else.
wine_start "$catalogue" 60 20
e2e_wait_for "Finestra troppo piccola: servono 80x25, ora 60x20" 20
e2e_screen | grep -q "Ombrev Finder" && e2e_fail "the screen was drawn in a window too small for it"
e2e_keys C-c
wine_expect_exit 58
# The first start makes the catalogue folder with the sample archives that
# lie in "samples" beside the program, and its note names cmd's commands.
mkdir -p "$E2E_WORK/app/samples"
cp "$exe" "$E2E_WORK/app/ombrev.exe"
cp "$(dirname "$0")/../../samples/"*.txt "$E2E_WORK/app/samples/"
first="$E2E_WORK/primo"
OMBREV_CATALOGUE="Z:$(printf '%s' "$first" | tr / '\\')" wine_run "$E2E_WORK" "'$E2E_WORK/app/ombrev.exe'"
e2e_wait_for "Inserisci la parola" 20
e2e_keys Escape
wine_expect_exit 1
[ "$(cd "$first" 2>/dev/null && ls | tr '\n' ' ')" = "esdisco.txt esfoto.txt eslavoro.txt " ] ||
    e2e_fail "the first start did not copy the samples beside the program: $(ls -A "$first" 2>&1)"

# The command line in wine's console, from a shell: accented letters reach
# the console's cells whole; the progress line of a long capture is drawn
# and blanked with what the console understands, also when Ctrl+C ends the
# capture, which then leaves nothing in %TEMP% nor in the catalogue.
e2e_start_shell "$catalogue"
e2e_run "'$wine' '$exe' -C . --search lima; echo END=\$?"
e2e_wait_for "END=0" 20
e2e_wait_for "Viaggi/Perù - Lima.jpg"
e2e_wait_for "Viaggi/São Paulo À Lima.jpg"
big="$E2E_WORK/grande"
for folder in $(seq 60); do
    mkdir -p "$big/cartella $folder"
    (cd "$big/cartella $folder" && seq 1000 | sed 's/$/.jpg/' | xargs touch)
done
e2e_run "clear; '$wine' '$exe' -C . --archive grande '$big'; echo END=\$?"
e2e_wait_for "END=0" 60
e2e_screen | grep -q -F "[K" && e2e_fail "the progress line wrote an escape sequence: $(e2e_screen)"
e2e_screen | grep -q -x -E "grande\.txt: 60[0-9]{3} lines *" || e2e_fail "the capture's report: $(e2e_screen)"
e2e_screen | grep -q "listed so far" && e2e_fail "the progress line was left: $(e2e_screen)"
temp=("$WINEPREFIX"/drive_c/users/*/AppData/Local/Temp "$WINEPREFIX"/drive_c/users/*/Temp)
# The progress line shows after a second of capture: a machine that lists
# the tree faster is given a tree twice as large, until it shows. Wine takes
# a while to end a program, so a Ctrl+C may come after the capture has
# saved its archive: that one is tried again on a tree twice as large too.
progress_or_end() { grep -q -E -e "entries listed so far" -e "END$attempt=[0-9]" <<<"$1"; }
ended() { grep -q -E "END$attempt=[0-9]" <<<"$1"; }
for attempt in 1 2 3 4 5 6; do
    e2e_run "clear; '$wine' '$exe' -C . --archive interrot '$big'; echo END$attempt=\$?"
    e2e_poll "the capture's progress line" 60 progress_or_end
    if e2e_screen | grep -q "entries listed so far"; then
        e2e_keys C-c
        e2e_poll "the capture to end" 10 ended
        [ -e "$catalogue/interrot.txt" ] || break
        echo "capture $attempt was saved before Ctrl+C: the tree is doubled" >&2
    else
        echo "capture $attempt ended within a second: the tree is doubled" >&2
    fi
    [ "$attempt" = 6 ] && e2e_fail "no capture was interrupted in the middle"
    rm -f "$catalogue/interrot.txt" "$catalogue/interrot.ombrev"
    cp -al "$big" "$E2E_WORK/copia" && mv "$E2E_WORK/copia" "$big/copia $attempt" ||
        e2e_fail "cannot grow the tree"
done
# (Wine's own notes on the volume it cannot read may share the rows.)
e2e_screen | grep -q "listed so far" && e2e_fail "the progress line was left after Ctrl+C: $(e2e_screen)"
[ -z "$(find "${temp[@]}" -maxdepth 1 -name 'ombrev-c-*' 2>/dev/null)" ] ||
    e2e_fail "Ctrl+C left $(find "${temp[@]}" -name 'ombrev-c-*' 2>/dev/null)"
[ -z "$(ls -A "$catalogue" | grep -v -x -E '(città|perù|grande)\.txt|grande\.ombrev')" ] ||
    e2e_fail "Ctrl+C left in the catalogue: $(ls -A "$catalogue")"
echo "search_screen_test: ok"
