// The rules for a medium's name, which is its archive's name without
// ".txt": the menu's name field, the command line's --archive and the archive
// writer all keep them.
#pragma once
#include <cstddef>
#include <string>

// The longest name of a medium, without ".txt".
constexpr size_t NAME_LENGTH = 8;

// 1 when the character may stand in an archive name, 0 when it may not.
int check_char(char ch);

// Whether every character of the name (UTF-8, as the system spells it) can
// be typed in the menu's name field: code page 850 has it, check_char takes
// it, and it is no control character. Says nothing of the name's length.
bool typable_in_name(const std::string& utf8);
