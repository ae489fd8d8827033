# fish completion for ombrev: the options, folders after -C or --catalogue,
# --mount and for the FOLDER of --archive NAME FOLDER and --update NAME
# FOLDER, and after --ls the catalogue's media and their folders.

# True when the word being completed is the FOLDER of --archive NAME FOLDER
# or --update NAME FOLDER.
function __ombrev_archive_folder
    set -l words (commandline -opc)
    test (count $words) -ge 2; and contains -- "$words[-2]" --archive --update
end

# The media and folders that ombrev --ls gives for the part typed, in the
# catalogue folder named on the command line, if any.
function __ombrev_media
    set -l parent (string match -r '^.*/' -- (commandline -ct))
    set -q parent[1]; or set parent ''
    set -l words (commandline -opc)
    set -l catalogue
    set -l at (contains -i -- -C $words; or contains -i -- --catalogue $words)
    test -n "$at"; and set catalogue -C $words[(math $at + 1)]
    for entry in (ombrev $catalogue --ls "$parent" 2>/dev/null | string match '*/')
        echo $parent$entry
    end
end

complete -c ombrev -f
complete -c ombrev -s C -l catalogue -x -a '(__fish_complete_directories)' -d 'Use DIR as the catalogue folder'
complete -c ombrev -l search -x -d 'Search the archives for WORD'
complete -c ombrev -l count -d "With --search: each medium's number of hits"
complete -c ombrev -s 0 -l null -d 'With --search or --ls: end each record with a NUL'
complete -c ombrev -l ls -x -a '(__ombrev_media)' -d 'List a folder of a medium'
complete -c ombrev -l mount -x -a '(__fish_complete_directories)' -d 'Mount the catalogue read-only on DIR'
complete -c ombrev -l archive -x -d 'Save the tree of FOLDER as the archive NAME.txt'
complete -c ombrev -l update -d 'Capture the connected media again, or NAME from FOLDER'
complete -c ombrev -l changes -d 'What was added to and removed from the medium NAME'
complete -c ombrev -n __ombrev_archive_folder -x -a '(__fish_complete_directories)'
complete -c ombrev -s h -l help -d 'Show the usage text and exit'
complete -c ombrev -s V -l version -d 'Show the version and exit'
