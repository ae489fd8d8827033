// UTF-8, read strictly: the one decoder of every UTF-8 text the program
// reads (file names, typed words, listings). A byte that is not part of a
// valid sequence is one invalid character of its own: overlong forms,
// surrogates (U+D800 to U+DFFF), code points above U+10FFFF, stray
// continuation bytes and cut sequences are all invalid.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct Utf8Char {
    char32_t code = 0;   // the code point; meaningful only when valid
    size_t length = 1;   // the bytes it takes: 1 for an invalid byte
    bool valid = false;
};

// The character at the start of text, which is not empty.
Utf8Char decode_utf8(std::string_view text);

// The most bytes a code point takes in UTF-8.
constexpr size_t UTF8_MAX = 4;

// Appends the code point's UTF-8 bytes.
void append_utf8(std::string& out, char32_t code);
// Writes the code point's UTF-8 bytes to `out`, which has room for
// UTF8_MAX; returns the end of what it wrote.
char* write_utf8(char32_t code, char* out);
