# PowerShell completion for ombrev: the options, each with what it does.
# Past an option that takes a folder (-C, --catalogue, --archive NAME,
# --update NAME), PowerShell offers paths as it always does. Load it in a
# session with
#     . .\ombrev.ps1
# or add that line, with the file's full path, to your $PROFILE.
Register-ArgumentCompleter -Native -CommandName ombrev, ombrev.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $options = @(
        @('-C', 'use DIR as the catalogue folder'),
        @('--catalogue', 'use DIR as the catalogue folder'),
        @('--search', 'search the archives for WORD'),
        @('--count', 'with --search, each medium''s number of hits'),
        @('-0', 'with --search or --ls, end each record with a NUL'),
        @('--null', 'with --search or --ls, end each record with a NUL'),
        @('--archive', 'save the tree of FOLDER as the archive NAME.txt'),
        @('--update', 'capture the connected media again, or NAME from FOLDER'),
        @('--changes', 'what was added to and removed from the medium NAME'),
        @('--ls', 'print the entries of a folder of a medium'),
        @('-h', 'show the usage text and exit'),
        @('--help', 'show the usage text and exit'),
        @('-V', 'show the version and exit'),
        @('--version', 'show the version and exit')
    )
    if (-not $wordToComplete.StartsWith('-')) { return }
    foreach ($option in $options) {
        if ($option[0].StartsWith($wordToComplete, [System.StringComparison]::Ordinal)) {
            [System.Management.Automation.CompletionResult]::new($option[0], $option[0], 'ParameterName', $option[1])
        }
    }
}
