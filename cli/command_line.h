// The program's command line, read before the terminal is touched.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "text/result.h"

enum class CommandAction {
    run,       // the full-screen program, in the catalogue folder
    help,      // the usage text on standard output, status 0
    version,   // "ombrev X.Y.Z" on standard output, status 0
    error,     // `message` on standard error, status 2
    search,    // the search for `word`, printed on standard output
    archive,   // the archive `name` made from `folder`
    update,    // the media `names` captured again (from `folder` when given)
    changes,   // what changed on the medium `names[0]`, nothing saved
    ls,        // the entries of the medium's folder `where`
    mount,     // the catalogue mounted on the folder `where` (Linux)
};

struct CommandLine {
    CommandAction action = CommandAction::run;
    std::optional<std::string> catalogue;   // -C DIR; none for the default one
    std::string message;                    // the error's one line, without "ombrev: "
    std::string word;                       // --search WORD
    bool count = false;                     // --count: the media's counts instead of the paths
    bool null_ended = false;                // -0, --null: records ended by NUL
    std::string name;                       // --archive NAME FOLDER
    std::string folder;                     // also --update NAME FOLDER
    std::vector<std::string> names;         // --update [NAME...], --changes NAME
    bool list_changes = false;              // --changes, also with --update
    std::string where;                      // --ls MEDIUM[/FOLDER], --mount DIR
};

// Reads the options in argv[1..argc-1]; prints nothing.
CommandLine parse_command_line(int argc, char* argv[]);

// Makes the folder the current one, as if the program had been started in
// it, or tells why it cannot.
Result<Done, std::string> enter_catalogue(const std::string& folder);

// Parses the command line and does what it asks that needs no terminal:
// the usage text, the version, an error, entering the catalogue folder (and
// making the data folder on the screen's first start), the command-line
// search and archive. Returns the exit status when the program ends here,
// -1 when it goes on to the full-screen program.
int command_line_start(int argc, char* argv[], FILE* out, FILE* err);

// What --help prints, in the words of the system built for.
std::string usage_text();
