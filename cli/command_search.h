// The search run from the command line, without the screen.
#pragma once
#include <cstdio>
#include <string>

#include "engine/archive_scan.h"
#include "text/result.h"

// What --search prints, and how.
struct SearchOutput {
    bool count = false;        // --count: the media's counts instead of the paths
    bool null_ended = false;   // -0: each record ended by NUL, not by a line feed
};

// Searches the archives of the current folder for the word (UTF-8) as the
// search screen does, and prints one line per hit, "MEDIUM<TAB>PATH", or
// with `count` one line per medium with hits, "MEDIUM<TAB>N", in UTF-8.
// What comes from an archive or a name reaches a reader with every control
// character as '?'; with `null_ended`, a program reading from a pipe or a
// file gets it as it is. Returns 0 when something was found, 1 when nothing
// was, 2 on an error (reported on err).
int command_search(const std::string& word, SearchOutput how, FILE* out, FILE* err);

// The keyword of a command-line search and how it is written.
struct SearchKeyword {
    std::string text;
    WordSpelling spelling = WordSpelling::cp850;
};

// The keyword of a command-line search, as the prompt would hold it after
// the argument (UTF-8) was typed: code page 850, at most KEYWORD_MAX bytes;
// but a full stop stays a full stop (photo.jpg), where the prompt, which
// cannot hold one, takes it as a blank. A keyword holding a character that
// code page 850 lacks stays in UTF-8, at most KEYWORD_MAX characters, and
// is compared with the listings' own spelling. Refused, with the reason:
// an empty word, one holding a backslash (the prompt's menu key), a
// control character or bytes that are not UTF-8.
Result<SearchKeyword, std::string> keyword_from_argument(const std::string& argument);
