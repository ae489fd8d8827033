# bash completion for ombrev: the options, and folders after -C or
# --catalogue and for the FOLDER of --archive NAME FOLDER and
# --update NAME FOLDER.

_ombrev_folders() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$1"))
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
        -C | --catalogue)
            _ombrev_folders "$cur"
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
        COMPREPLY=($(compgen -W "-C --catalogue --search --count -0 --null --archive --update --changes -h --help -V --version" -- "$cur"))
    fi
}

complete -F _ombrev ombrev
