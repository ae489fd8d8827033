// The search's own state and entry points.
#pragma once
#include <string>

// The matched-lines text of the archive scanned last.
extern std::string rigatree;

// The search screen and its cycles; returns the exit status: 1 after Esc at
// the keyword prompt, 0 when the program ends after a search.
int ombrev_main();

// The number of line ends in a text file (0 when it cannot be opened).
int CountFile(const std::string& name);
