// Counting the lines of a text file.
#pragma once
#include <string>

// The number of line ends in a text file (0 when it cannot be opened); a
// name on drive C: ("c:/dir.txt") is its file in the private folder.
int CountFile(const std::string& name);
