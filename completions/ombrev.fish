# fish completion for ombrev: the options, and folders after -C or
# --catalogue and for the FOLDER of --archive NAME FOLDER and
# --update NAME FOLDER.

# True when the word being completed is the FOLDER of --archive NAME FOLDER
# or --update NAME FOLDER.
function __ombrev_archive_folder
    set -l words (commandline -opc)
    test (count $words) -ge 2; and contains -- "$words[-2]" --archive --update
end

complete -c ombrev -f
complete -c ombrev -s C -l catalogue -x -a '(__fish_complete_directories)' -d 'Use DIR as the catalogue folder'
complete -c ombrev -l search -x -d 'Search the archives for WORD'
complete -c ombrev -l count -d "With --search: each medium's number of hits"
complete -c ombrev -s 0 -l null -d 'With --search: end each record with a NUL'
complete -c ombrev -l archive -x -d 'Save the tree of FOLDER as the archive NAME.txt'
complete -c ombrev -l update -d 'Capture the connected media again, or NAME from FOLDER'
complete -c ombrev -l changes -d 'What was added to and removed from the medium NAME'
complete -c ombrev -n __ombrev_archive_folder -x -a '(__fish_complete_directories)'
complete -c ombrev -s h -l help -d 'Show the usage text and exit'
complete -c ombrev -s V -l version -d 'Show the version and exit'
