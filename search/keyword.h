// The search's keyword, as the prompt takes it and as a command line gives it.
#pragma once
#include <cstddef>
#include <string>

// The prompt's keyword is at most this long: the search starts when it is full.
constexpr size_t KEYWORD_MAX = 200;

// The keyword of a command-line search, as the prompt would hold it after
// the argument (UTF-8) was typed: code page 850, characters that code page
// 850 lacks left out, at most KEYWORD_MAX bytes; but a full stop stays a
// full stop (photo.jpg), where the prompt, which cannot hold one, takes it as
// a blank. Empty, with `problem` set, when the prompt could not take it: an
// empty word, or one holding a backslash (the prompt's menu key) or a control
// character.
std::string keyword_from_argument(const std::string& argument, std::string& problem);
