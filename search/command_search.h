// The search run from the command line, without the screen.
#pragma once
#include <cstdio>
#include <string>

// Searches the archives of the current folder for the word (UTF-8) as the
// search screen does, and prints one line per hit, "MEDIUM<TAB>PATH", or
// with `count` one line per medium with hits, "MEDIUM<TAB>N", in UTF-8.
// Returns 0 when something was found, 1 when nothing was, 2 on an error
// (reported on err).
int command_search(const std::string& word, bool count, FILE* out, FILE* err);
