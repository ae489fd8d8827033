#!/usr/bin/env bash
# The shell completions: bash's, sourced and asked as bash asks it, gives the
# options and only folders after -C, --catalogue= and --archive NAME; fish's
# the same through fish itself; zsh's is read by zsh without a fault; and
# each of them knows every option that --help lists.
#   tests/completion_test.sh BINARY
set -uo pipefail
binary=$1
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d /tmp/ombrev-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/Dischi/Uno" "$work/Dischi/Due cartelle" "$work/Documenti"
touch "$work/Dischi/nota.txt" "$work/Dati.txt"
# A catalogue for --ls: its media, and their folders as the program lists them.
mkdir "$work/cat"
printf 'C:.\r\n+---Foto estate\r\n|       mare.jpg\r\n\\---Film\r\n    \\---Roma\r\n' >"$work/cat/disco.txt"
printf '.\r\n./note.txt\r\n' >"$work/cat/dati.txt"
PATH="$(dirname "$binary"):$PATH"
cd "$work" || exit 1

# bash: the words as bash splits them (an '=' is a word of its own), the
# last one being completed; the replies one a line, sorted.
bash_complete() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ombrev; printf "%s\n" "${COMPREPLY[@]}" | sort' \
        _ "$root/completions/ombrev.bash" "$@"
}
lines() { printf '%s\n' "$@"; }
check_bash() {
    local want=$1
    shift
    local got
    got=$(bash_complete "$@")
    [ "$got" = "$want" ] || fail "bash: ombrev ${*:2} -> [$got], want [$want]"
}
check_bash "$(lines --catalogue --changes --count)" ombrev --c
check_bash "--version" ombrev -C Dischi --v
check_bash "$(lines Dischi/Due\ cartelle Dischi/Uno)" ombrev -C Dischi/
check_bash "$(lines Dischi Documenti)" ombrev --catalogue D
check_bash "$(lines Dischi Documenti)" ombrev --catalogue = D
check_bash "$(lines Dischi/Due\ cartelle Dischi/Uno)" ombrev --archive disco Dischi/
check_bash "$(lines Dischi/Due\ cartelle Dischi/Uno)" ombrev --update disco Dischi/
check_bash "" ombrev --search D
check_bash "" ombrev --archive D
check_bash "" ombrev --search musica D
check_bash "$(lines Dischi Documenti)" ombrev --mount D
check_bash "$(lines dati/ disco/)" ombrev -C cat --ls d
check_bash "$(lines disco/Film/ disco/Foto\ estate/)" ombrev --catalogue = cat --ls disco/
check_bash "disco/Film/Roma/" ombrev -C cat --ls disco/Film/
check_bash "" ombrev -C cat --ls dati/
# The options that --help lists, each one offered.
options=$("$binary" --help | grep -oE -- '(^|[ ,])-(-[a-z]+|[A-Za-z0-9])' | grep -oE -- '-.*' | sort -u)
[ -n "$options" ] || fail "no options read from --help"
offered=$(bash_complete ombrev -)
for option in $options; do
    grep -qx -- "$option" <<<"$offered" || fail "bash does not offer $option"
    grep -q -- "${option#-}" "$root/completions/_ombrev" || fail "zsh does not know $option"
done

# zsh reads its file without a fault.
zsh -n "$root/completions/_ombrev" || fail "zsh finds a fault in completions/_ombrev"

# fish: its own completion engine on its file.
fish_complete() {
    fish --no-config -c "source '$root/completions/ombrev.fish'; complete -C '$1'" | cut -f1 | sort
}
check_fish() {
    local got
    got=$(fish_complete "$2")
    [ "$got" = "$1" ] || fail "fish: $2 -> [$got], want [$1]"
}
check_fish "$(lines --catalogue --changes --count)" "ombrev --c"
check_fish "$(lines Dischi/ Documenti/)" "ombrev -C D"
check_fish "$(lines Dischi/Due\ cartelle/ Dischi/Uno/)" "ombrev --archive disco Dischi/"
check_fish "" "ombrev --search D"
check_fish "$(lines dati/ disco/)" "ombrev -C cat --ls d"
check_fish "$(lines disco/Film/ disco/Foto\ estate/)" "ombrev -C cat --ls disco/"
offered=$(fish_complete "ombrev -")
for option in $options; do
    grep -qx -- "$option" <<<"$offered" || fail "fish does not offer $option"
done

[ "$failures" -eq 0 ] && echo "completions: all passed"
exit $((failures > 0))
