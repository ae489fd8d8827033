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

// The value of the environment variable `name` in UTF-8; empty when it is
// unset.
std::string environment_variable(const char* name);

// The folder where the user's programs keep their data, from the
// environment's `variable` (environment_variable, or a table in tests): on
// POSIX ${XDG_DATA_HOME:-$HOME/.local/share} (an XDG_DATA_HOME that is not
// an absolute path is ignored, as the XDG base directory rules ask); on
// Windows %LOCALAPPDATA%. Why not, when no variable names one.
PathAnswer user_data_folder(const std::function<std::string(const char*)>& variable);
