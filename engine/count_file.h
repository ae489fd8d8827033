// Counting the lines of a text file.
#pragma once
#include <string>

// The number of line ends in a text file (0 when it cannot be opened).
int CountFile(const std::string& path);
