// What the program takes from the system at start: its arguments and the
// character set of its output.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/folders.h"

// The command line's arguments in UTF-8, the program's name first: on POSIX
// `argv` as it is, on Windows the UTF-16 command line (GetCommandLineW)
// converted, so that a word in any language arrives whole.
std::vector<std::string> program_arguments(int argc, char* argv[]);

// Makes standard output and error take the command line's bytes as they
// are: on Windows they are put in binary mode (no CR added before each line
// feed), and the console's output code page becomes UTF-8, given back as it
// was when the program ends; POSIX needs nothing.
void standard_streams_as_bytes();

// The screen's glyphs go out as UTF-8: on POSIX the environment's locale,
// or C.UTF-8 when that one is not UTF-8; on Windows nothing (the console
// takes cells, not text).
void use_utf8_locale();

// The folder of the sample archives that come with the program: on POSIX
// `installed`, the data folder the build was made for; on Windows the
// folder "samples" beside the program, where its zip puts them.
std::string installed_samples(const char* installed);

// What the program's texts name that each system names its own way.
struct SystemWords {
    const char* default_catalogue;    // the default catalogue folder, as the user's shell writes it
    const char* catalogue_variable;   // OMBREV_CATALOGUE, as the user's shell writes it
    const char* full_help;            // where the full help is
    const char* documentation;        // the same for the about screen, in Italian
    const char* temporary_folders;    // where the private folder is made
    const char* enter_folder;         // the shell's command that enters the quoted folder after it
    const char* remove_files;         // the shell's command that removes the quoted files after it
};
// POSIX: the XDG data folder, $TMPDIR, man and a POSIX shell; Windows:
// %LOCALAPPDATA%, %TEMP%, the README beside the program and cmd.exe.
extern const SystemWords SYSTEM_WORDS;

// The text as the user's shell reads it back as one word: in single quotes
// for a POSIX shell, in double quotes for cmd.exe (where no name holds one).
std::string quoted_for_shell(const std::string& text);

// The value of the environment variable `name` in UTF-8; empty when it is
// unset.
std::string environment_variable(const char* name);

// The folder where the user's programs keep their data, from the
// environment's `variable` (environment_variable, or a table in tests): on
// POSIX ${XDG_DATA_HOME:-$HOME/.local/share} (an XDG_DATA_HOME that is not
// an absolute path is ignored, as the XDG base directory rules ask); on
// Windows %LOCALAPPDATA%. Why not, when no variable names one.
PathAnswer user_data_folder(const std::function<std::string(const char*)>& variable);
