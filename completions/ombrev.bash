# bash completion for ombrev: the options, folders after -C or --catalogue,
# --mount and for the FOLDER of --archive NAME FOLDER and --update NAME
# FOLDER, and after --ls the catalogue's media and their folders.

_ombrev_folders() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$1"))
}

# The media and folders that ombrev --ls gives for the part typed, in the
# catalogue folder named on the command line, if any.
_ombrev_media() {
    local cur=$1 parent="" entry i
    local catalogue=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -C | --catalogue)
                [ "${COMP_WORDS[i + 1]}" = "=" ] && ((i++))
                catalogue=(-C "${COMP_WORDS[i + 1]}")
                ;;
        esac
    done
    [[ $cur == */* ]] && parent=${cur%/*}/
    compopt -o nospace 2>/dev/null
    while IFS= read -r entry; do
        [[ $entry == */ && $parent$entry == "$cur"* ]] && COMPREPLY+=("$parent$entry")
    done < <(ombrev "${catalogue[@]}" --ls "$parent" 2>/dev/null)
}

_ombrev() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local before=""
    [ "$COMP_CWORD" -ge 2 ] && before=${COMP_WORDS[COMP_CWORD - 2]}
    COMPREPLY=()
    # bash splits --catalogue=DIR at the '=': the folder comes after it.
    if [ "$prev" = "=" ] && [ "$before" = --catalogue ]; then
        _ombrev_folders "$cur"
        return
    fi
    if [ "$cur" = "=" ] && [ "$prev" = --catalogue ]; then
        _ombrev_folders ""
        return
    fi
    case $prev in
        -C | --catalogue | --mount)
            _ombrev_folders "$cur"
            return
            ;;
        --ls)
            _ombrev_media "$cur"
            return
            ;;
        --search | --archive)
            # a word, a medium's name: the user's own
            return
            ;;
    esac
    if [ "$before" = --archive ] || [ "$before" = --update ]; then
        _ombrev_folders "$cur"
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-C --catalogue --search --count -0 --null --archive --update --changes --ls --mount -h --help -V --version" -- "$cur"))
    fi
}

complete -F _ombrev ombrev
