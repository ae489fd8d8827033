// UTF-8 read strictly: every reading of UTF-8 text in the program goes
// through this decoder, so that a name is taken the same way wherever it
// is met.
#pragma once
#include <cstddef>

// One character decoded from the front of a byte range.
struct Utf8Char {
    bool valid = false;   // a well-formed, shortest-form sequence of a code point
    char32_t code = 0;    // the code point when valid
    size_t used = 1;      // the bytes it takes; 1 for a byte that starts no valid sequence
};

// Decodes the character at [begin, end), begin < end. Overlong forms,
// surrogates (U+D800 to U+DFFF), code points above U+10FFFF, a stray
// continuation byte and a sequence cut short are not valid: the first byte
// is then refused alone, and decoding goes on with the next one, so that
// each byte that belongs to no valid sequence is refused once.
Utf8Char utf8_decode(const char* begin, const char* end);
