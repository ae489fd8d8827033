// The inner loop of the search: finding a lower-case word in a block of
// archive text without regard to the case of A to Z.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline unsigned char fold_byte(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32) : byte;
}

// A lower-cased, non-empty word made ready for searching: the offsets of the
// two of its bytes that are rarest in tree listings (the same offset twice
// for a word of one byte). Only the starts where both of them match are
// compared in full.
struct FoldedWord {
    std::string text;
    size_t rare = 0;
    size_t other = 0;
};

FoldedWord fold_word(std::string_view lower_word);

// The first position in [begin, end) where the word stands, comparing the
// text's letters A to Z as lower case; null when it does not. On x86-64 it
// is vectorised, with AVX2 where the processor has it.
const char* find_folded(const char* begin, const char* end, const FoldedWord& word);
// The same in plain C++, eight bytes at a time: what find_folded is on
// processors other than x86-64.
const char* find_folded_portable(const char* begin, const char* end, const FoldedWord& word);
#if defined(__x86_64__)
// The same with SSE2 alone, which find_folded uses where AVX2 is missing,
// and with AVX2, only for a processor that has it.
const char* find_folded_sse2(const char* begin, const char* end, const FoldedWord& word);
const char* find_folded_avx2(const char* begin, const char* end, const FoldedWord& word);
#endif

// The last byte in (begin, end) that is `a` or `b` and the same as the byte
// before it, or null. Tree lines' connectors ("+---", "|-- ", "├───") hold
// such a pair, so this finds the nearest line above a place that may open a
// folder, looking at each byte once whichever of the two drawings it has.
// Vectorised on x86-64 like find_folded.
const char* last_doubled(const char* begin, const char* end, char a, char b);
// The same eight bytes at a time in plain C++, and on x86-64 with SSE2 and
// with AVX2 alone.
const char* last_doubled_portable(const char* begin, const char* end, char a, char b);
#if defined(__x86_64__)
const char* last_doubled_sse2(const char* begin, const char* end, char a, char b);
const char* last_doubled_avx2(const char* begin, const char* end, char a, char b);
#endif
