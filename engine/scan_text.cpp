#include "engine/scan_text.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Bytes of tree listings from the most common on; a byte that is not here
// is rarer than all of them.
constexpr std::string_view COMMON_FIRST = " |\r\n-eaoi.nrtslcdmup0123456789g_fbvhkwyjxz+q\\()";

size_t rarity(unsigned char byte) {
    const size_t at = COMMON_FIRST.find(static_cast<char>(byte));
    return at == std::string_view::npos ? COMMON_FIRST.size() : at;
}

// The rarest offset of the word, other than `skip`.
size_t rarest_offset(std::string_view word, size_t skip) {
    size_t best = skip == 0 && word.size() > 1 ? 1 : 0;
    for (size_t i = 0; i < word.size(); ++i) {
        if (i != skip && rarity(static_cast<unsigned char>(word[i])) > rarity(static_cast<unsigned char>(word[best])))
            best = i;
    }
    return best;
}

bool equal_folded(const char* text, std::string_view word) {
    for (size_t i = 0; i < word.size(); ++i) {
        if (fold_byte(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

// A probe byte matches where (text | fold) == byte: a letter in either case,
// any other byte exactly.
char fold_bit(char byte) { return byte >= 'a' && byte <= 'z' ? 0x20 : 0; }

uint64_t repeat(char byte) { return 0x0101010101010101ULL * static_cast<unsigned char>(byte); }

// Byte i of the text in byte i of the word (from the low end), whatever the
// machine's byte order.
uint64_t load(const char* p) {
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        value = (value & 0x00ff00ff00ff00ffULL) << 8 | (value >> 8 & 0x00ff00ff00ff00ffULL);
        value = (value & 0x0000ffff0000ffffULL) << 16 | (value >> 16 & 0x0000ffff0000ffffULL);
        value = value << 32 | value >> 32;
    }
    return value;
}

// The high bit of each zero byte of the word set, and no other bit: no
// carry runs from one byte into the next.
uint64_t zero_bytes(uint64_t word) {
    constexpr uint64_t LOW7 = 0x7f7f7f7f7f7f7f7fULL;
    return ~(((word & LOW7) + LOW7) | word | LOW7);
}

// Of a word whose bytes have only their high bit set or none, that bit of
// byte i as bit i: each lands on its own bit of the top byte, and no two
// partial products meet.
unsigned byte_bits(uint64_t word) { return static_cast<unsigned>(((word >> 7) * 0x0102040810204080ULL) >> 56); }

// The portable candidates: N groups of eight starts, each group in a
// 64-bit word. A byte of (text | fold) ^ byte is zero where the probe
// matches.
template <size_t N>
class WordLanes {
public:
    static constexpr size_t width = 8 * N;
    explicit WordLanes(const FoldedWord& word)
        : rare_(word.rare),
          other_(word.other),
          rare_byte_(repeat(word.text[word.rare])),
          rare_fold_(repeat(fold_bit(word.text[word.rare]))),
          other_byte_(repeat(word.text[word.other])),
          other_fold_(repeat(fold_bit(word.text[word.other]))) {}

    unsigned candidates(const char* p) const {
        uint64_t both[N];
        uint64_t any = 0;
        for (size_t i = 0; i < N; ++i) {
            both[i] = matches(load(p + 8 * i + rare_), rare_fold_, rare_byte_) &
                      matches(load(p + 8 * i + other_), other_fold_, other_byte_);
            any |= both[i];
        }
        if (any == 0) return 0;
        unsigned mask = 0;
        for (size_t i = 0; i < N; ++i) mask |= byte_bits(both[i]) << (8 * i);
        return mask;
    }

private:
    static uint64_t matches(uint64_t text, uint64_t fold, uint64_t byte) { return zero_bytes((text | fold) ^ byte); }
    size_t rare_, other_;
    uint64_t rare_byte_, rare_fold_, other_byte_, other_fold_;
};

// Every group's loads stay inside [begin, end): the probes lie at most
// k - 1 bytes behind a start. The last starts are tried one by one.
template <class Lanes>
const char* find_with(const Lanes& lanes, const char* begin, const char* end, std::string_view word) {
    const auto k = static_cast<std::ptrdiff_t>(word.size());
    const char* p = begin;
    for (; end - p >= k - 1 + static_cast<std::ptrdiff_t>(Lanes::width); p += Lanes::width) {
        for (unsigned mask = lanes.candidates(p); mask != 0; mask &= mask - 1) {
            const char* start = p + std::countr_zero(mask);
            if (equal_folded(start, word)) return start;
        }
    }
    for (; end - p >= k; ++p) {
        if (equal_folded(p, word)) return p;
    }
    return nullptr;
}

}   // namespace

FoldedWord fold_word(std::string_view lower_word) {
    FoldedWord word;
    word.text = lower_word;
    word.rare = rarest_offset(lower_word, lower_word.size());
    word.other = lower_word.size() > 1 ? rarest_offset(lower_word, word.rare) : word.rare;
    return word;
}

const char* find_folded_portable(const char* begin, const char* end, const FoldedWord& word) {
    return find_with(WordLanes<2>(word), begin, end, word.text);
}

namespace {

// last_doubled a byte at a time.
const char* last_doubled_bytes(const char* begin, const char* end, char a, char b) {
    for (const char* p = end; p - begin > 1; --p) {
        if ((p[-1] == a || p[-1] == b) && p[-2] == p[-1]) return p - 1;
    }
    return nullptr;
}

// The bytes before the last `width` of (begin, end) are left to last_doubled_bytes.
template <class Doubled>
const char* last_doubled_with(const char* begin, const char* end, const Doubled& doubled) {
    const char* p = end;
    for (; p - begin > static_cast<std::ptrdiff_t>(Doubled::width); p -= Doubled::width) {
        const unsigned mask = doubled.found(p - Doubled::width);
        if (mask != 0) return p - Doubled::width + std::bit_width(mask) - 1;
    }
    return last_doubled_bytes(begin, p, doubled.a, doubled.b);
}

// Eight bytes at once: one bit (the byte's high bit) for each doubled one.
class WordDoubled {
public:
    static constexpr size_t width = 8;
    WordDoubled(char a, char b) : a(a), b(b), a_(repeat(a)), b_(repeat(b)) {}
    unsigned found(const char* p) const {
        const uint64_t here = load(p);
        const uint64_t doubled = zero_bytes(here ^ load(p - 1)) & (zero_bytes(here ^ a_) | zero_bytes(here ^ b_));
        return byte_bits(doubled);
    }
    char a, b;

private:
    uint64_t a_, b_;
};

}   // namespace

const char* last_doubled_portable(const char* begin, const char* end, char a, char b) {
    return last_doubled_with(begin, end, WordDoubled(a, b));
}

#if defined(__x86_64__)

namespace {

template <size_t W>
struct VectorOf {
    typedef char type __attribute__((vector_size(W)));
};
template <size_t W>
using Vector = typename VectorOf<W>::type;

unsigned high_bits(const Vector<16>& v) {
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v)));
}

__attribute__((target("avx2"))) unsigned high_bits(const Vector<32>& v) {
    return static_cast<unsigned>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(v)));
}

// The candidate starts among W positions: one bit for each start at which
// both probe bytes match.
template <size_t W>
class Lanes {
public:
    static constexpr size_t width = W;
    explicit Lanes(const FoldedWord& word) : rare_(word.rare), other_(word.other) {
        std::memset(&rare_byte_, word.text[word.rare], W);
        std::memset(&rare_fold_, fold_bit(word.text[word.rare]), W);
        std::memset(&other_byte_, word.text[word.other], W);
        std::memset(&other_fold_, fold_bit(word.text[word.other]), W);
    }

    unsigned candidates(const char* p) const {
        Vector<W> rare;
        Vector<W> other;
        std::memcpy(&rare, p + rare_, W);
        std::memcpy(&other, p + other_, W);
        const Vector<W> both = ((rare | rare_fold_) == rare_byte_) & ((other | other_fold_) == other_byte_);
        return high_bits(both);
    }

private:
    size_t rare_, other_;
    Vector<W> rare_byte_, rare_fold_, other_byte_, other_fold_;
};

// One bit for each of W bytes that is `a` or `b` and the same as the byte
// before it.
template <size_t W>
class Doubled {
public:
    static constexpr size_t width = W;
    // The two bytes, and each of them in every lane (made by the caller in
    // a register: a vector filled in memory and loaded back stalls each
    // search's start).
    Doubled(char a, char b, const Vector<W>& every_a, const Vector<W>& every_b)
        : a(a), b(b), a_(every_a), b_(every_b) {}
    unsigned found(const char* p) const {
        Vector<W> here;
        Vector<W> before;
        std::memcpy(&here, p, W);
        std::memcpy(&before, p - 1, W);
        const Vector<W> doubled = (here == before) & ((here == a_) | (here == b_));
        return high_bits(doubled);
    }
    char a, b;

private:
    Vector<W> a_, b_;
};

}   // namespace

const char* last_doubled_sse2(const char* begin, const char* end, char a, char b) {
    const auto every_a = reinterpret_cast<Vector<16>>(_mm_set1_epi8(a));
    const auto every_b = reinterpret_cast<Vector<16>>(_mm_set1_epi8(b));
    return last_doubled_with(begin, end, Doubled<16>(a, b, every_a, every_b));
}

__attribute__((target("avx2"), flatten)) const char* last_doubled_avx2(const char* begin, const char* end, char a,
                                                                       char b) {
    const auto every_a = reinterpret_cast<Vector<32>>(_mm256_set1_epi8(a));
    const auto every_b = reinterpret_cast<Vector<32>>(_mm256_set1_epi8(b));
    return last_doubled_with(begin, end, Doubled<32>(a, b, every_a, every_b));
}

const char* find_folded_sse2(const char* begin, const char* end, const FoldedWord& word) {
    return find_with(Lanes<16>(word), begin, end, word.text);
}

__attribute__((target("avx2"), flatten)) const char* find_folded_avx2(const char* begin, const char* end,
                                                                      const FoldedWord& word) {
    return find_with(Lanes<32>(word), begin, end, word.text);
}

#endif

#if defined(__x86_64__) && !defined(OMBREV_PORTABLE_SCAN)

const char* find_folded(const char* begin, const char* end, const FoldedWord& word) {
    using Finder = const char* (*)(const char*, const char*, const FoldedWord&);
    static const Finder finder = __builtin_cpu_supports("avx2") ? find_folded_avx2 : find_folded_sse2;
    return finder(begin, end, word);
}

const char* last_doubled(const char* begin, const char* end, char a, char b) {
    using Finder = const char* (*)(const char*, const char*, char, char);
    static const Finder finder = __builtin_cpu_supports("avx2") ? last_doubled_avx2 : last_doubled_sse2;
    return finder(begin, end, a, b);
}

#else

const char* find_folded(const char* begin, const char* end, const FoldedWord& word) {
    return find_folded_portable(begin, end, word);
}

const char* last_doubled(const char* begin, const char* end, char a, char b) {
    return last_doubled_portable(begin, end, a, b);
}

#endif
