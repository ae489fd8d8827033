/*
 * Turns a listing's bytes, block by block, into code page 850 text with one byte per character,
 * and can write beside it an original spelling in UTF-8 with one character for each text byte.
 * Code page 850 input is copied as it is; UTF-8, double-byte code pages and UTF-16 go through
 * decode_held, which first completes a character held back from the previous block and then lets
 * decode_bytes pick the decoder by encoding. Bytes of a character cut by a block end stay in
 * held_, and a UTF-16 high surrogate in high_, until the next decode; finish turns anything still
 * pending into '?'. NoOriginal and Original let one template body serve both the plain and the
 * spelled calls.
 */
#include "listings/listing_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "listings/listing_form.h"
#include "platform/code_page.h"
#include "text/cp850.h"
#include "text/utf8.h"

namespace {

// A negative result from unicode_to_cp850 becomes '?', keeping one text byte per character.
char cp850_of(char32_t code) {
    if (code < 0x80) return static_cast<char>(code);
    const int byte = unicode_to_cp850(code);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// The bytes a UTF-8 sequence takes by its first byte; 1 for a byte that
// begins none.
DoubleByteCodePage code_page_of(ListingEncoding encoding) {
    // Every encoding not named here, gbk included, is decoded as gbk.
    switch (encoding) {
    case ListingEncoding::big5:
        return DoubleByteCodePage::big5;
    case ListingEncoding::shift_jis:
        return DoubleByteCodePage::shift_jis;
    case ListingEncoding::uhc:
        return DoubleByteCodePage::uhc;
    default:
        return DoubleByteCodePage::gbk;
    }
}

// 0xC0 and 0xC1 count as beginning none, as do continuation bytes and 0xF5 to 0xFF.
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// ASCII, the most of every listing, is copied sixteen bytes (or eight UTF-16
// units) at a time where the processor allows: where the copy stops.
#if defined(__x86_64__)
const char* copy_ascii(const char* p, const char* end, char*& out) {
    // A group is copied only when no byte has its top bit set; the first group with one is left
    // uncopied, and p stays at its start for the byte-wise loops, as do fewer than 16 remaining
    // bytes.
    for (; end - p >= 16; p += 16, out += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(bytes) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    }
    return p;
}

const char* copy_ascii_units(const char* p, const char* end, char*& out, bool little) {
    // The mask picks, in each loaded 16-bit lane, every bit above 0x7F of the unit; big-endian
    // units land byte-swapped in the lane, hence the swapped mask.
    const __m128i not_ascii = _mm_set1_epi16(static_cast<short>(little ? 0xFF80 : 0x80FF));
    for (; end - p >= 16; p += 16, out += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i outside = _mm_and_si128(units, not_ascii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) break;
        // For big-endian units the ASCII byte sits in the lane's high half; shifting moves it low
        // for the pack.
        if (!little) units = _mm_srli_epi16(units, 8);
        // Every lane is below 0x80, so the saturating pack gives exactly the eight ASCII bytes.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
    }
    return p;
}
#else
// Elsewhere nothing is copied here and the callers' byte-wise loops do all the work.
const char* copy_ascii(const char* p, const char*, char*&) { return p; }
const char* copy_ascii_units(const char* p, const char*, char*&, bool) { return p; }
#endif

// No original spelling asked for: nothing is written, and the decoding
// loops compile as if it were not there.
struct NoOriginal {
    void bytes(const char*, size_t) {}
    void code(char32_t) {}
    void unknown() {}
};

// The original spelling as UTF-8, one character for each byte of the text.
struct Original {
    // Advanced past each write, so the callers return the spelling's end from spelled.out.
    char* out;
    void bytes(const char* p, size_t size) {
        std::memcpy(out, p, size);
        out += size;
    }
    void code(char32_t code) { out = write_utf8(code, out); }
    void unknown() { *out++ = '?'; }
};

}   // namespace

// Counts lead bytes, skipping continuation bytes, and gives the byte offset where character number
// chars begins. For "aéb" (61 C3 A9 62) and chars 2, the count reaches 0 at offset 1, offset 2 is
// skipped, and 3 is returned.
size_t original_bytes(std::string_view original, size_t chars) {
    size_t at = 0;
    for (; at < original.size(); ++at) {
        if ((static_cast<unsigned char>(original[at]) & 0xC0) == 0x80) continue;
        if (chars == 0) break;
        --chars;
    }
    return at;
}

// True only when fewer bytes remain than the lead announces and all of them are continuations, so
// the character may finish in the next block. For a lone C3 at the end: 1 < 2, nothing else, true.
bool cut_sequence(const char* p, const char* end) {
    const auto size = static_cast<size_t>(end - p);
    if (size >= sequence_length(static_cast<unsigned char>(*p))) return false;
    for (const char* q = p + 1; q < end; ++q) {
        if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) return false;
    }
    return true;
}

char* ListingDecoder::decode(const char* begin, const char* end, char* out) {
    if (encoding_ == ListingEncoding::cp850) {
        std::memcpy(out, begin, static_cast<size_t>(end - begin));
        return out + (end - begin);
    }
    NoOriginal none;
    return decode_held(begin, end, out, none);
}

DecodedEnds ListingDecoder::decode(const char* begin, const char* end, char* out, char* original) {
    Original spelled{original};
    if (encoding_ == ListingEncoding::cp850) {
        // ASCII as it is (line ends among it), a run at a time; every other
        // byte as its character.
        const std::string_view text(begin, static_cast<size_t>(end - begin));
        // ASCII runs, line ends among them, go to the spelling unchanged; each other byte becomes
        // its character in UTF-8.
        for (size_t at = 0; at < text.size();) {
            const size_t other = next_non_ascii(text, at);
            spelled.bytes(begin + at, other - at);
            if (other == text.size()) break;
            spelled.code(cp850_to_unicode(static_cast<unsigned char>(text[other])));
            at = other + 1;
        }
        std::memcpy(out, begin, static_cast<size_t>(end - begin));
        return {out + (end - begin), spelled.out};
    }
    out = decode_held(begin, end, out, spelled);
    return {out, spelled.out};
}

char* ListingDecoder::finish(char* out) {
    NoOriginal none;
    return finish_held(out, none);
}

DecodedEnds ListingDecoder::finish(char* out, char* original) {
    Original spelled{original};
    out = finish_held(out, spelled);
    return {out, spelled.out};
}

template <class Spelling>
char* ListingDecoder::finish_held(char* out, Spelling& original) {
    // Each held byte of UTF-8 or a double-byte code page becomes one '?'; a held byte of UTF-16
    // yields nothing. A waiting high surrogate gives one '?'.
    const bool unfinished = encoding_ == ListingEncoding::utf8 || is_double_byte(encoding_);
    for (size_t i = 0; unfinished && i < held_size_; ++i) {
        *out++ = '?';
        original.unknown();
    }
    if (high_ != 0) {
        *out++ = '?';
        original.unknown();
    }
    // Cleared so that a later decode starts with nothing pending.
    held_size_ = 0;
    high_ = 0;
    return out;
}

// A character held back from the last block takes its bytes first.
template <class Spelling>
char* ListingDecoder::decode_held(const char* begin, const char* end, char* out, Spelling& original) {
    // Bytes join the held ones one at a time until a character is complete. The copy and the reset
    // of held_size_ come before decoding because decode_bytes may hold bytes again. For UTF-8,
    // held E2 followed by 82 AC completes at AC and decodes E2 82 AC.
    while (held_size_ > 0 && begin < end) {
        held_[held_size_++] = *begin++;
        if (!held_complete()) continue;
        char bytes[HELD_MAX];
        const size_t size = held_size_;
        std::memcpy(bytes, held_, size);
        held_size_ = 0;
        out = decode_bytes(bytes, bytes + size, out, original);
    }
    return decode_bytes(begin, end, out, original);
}

bool ListingDecoder::held_complete() const {
    // Double-byte and UTF-16 holds are complete at two bytes. A UTF-8 hold is complete at the
    // lead's length, or as soon as a non-continuation byte arrives, which ends the broken
    // sequence.
    if (encoding_ != ListingEncoding::utf8) return held_size_ == 2;
    const auto last = static_cast<unsigned char>(held_[held_size_ - 1]);
    return held_size_ >= sequence_length(static_cast<unsigned char>(held_[0])) || (last & 0xC0) != 0x80;
}

template <class Spelling>
char* ListingDecoder::decode_bytes(const char* begin, const char* end, char* out, Spelling& original) {
    // Any encoding that is neither UTF-8 nor double-byte is decoded as UTF-16.
    if (encoding_ == ListingEncoding::utf8) return decode_utf8_bytes(begin, end, out, original);
    if (is_double_byte(encoding_)) return decode_double_byte_bytes(begin, end, out, original);
    return decode_utf16_bytes(begin, end, out, original);
}

template <class Spelling>
char* ListingDecoder::decode_utf8_bytes(const char* p, const char* end, char* out, Spelling& original) {
    while (p < end) {
        const char* ascii = p;
        p = copy_ascii(p, end, out);
        original.bytes(ascii, static_cast<size_t>(p - ascii));
        if (p == end) break;
        // copy_ascii stopped on a group containing a high byte, so the ASCII bytes before it are
        // taken one by one.
        if (static_cast<unsigned char>(*p) < 0x80) {
            original.bytes(p, 1);
            *out++ = *p++;
            continue;
        }
        if (cut_sequence(p, end)) {
            held_size_ = static_cast<size_t>(end - p);
            std::memcpy(held_, p, held_size_);
            return out;
        }
        // An invalid sequence gives one '?' in both outputs for the c.length bytes it spans.
        const Utf8Char c = decode_utf8(std::string_view(p, static_cast<size_t>(end - p)));
        if (c.valid) {
            *out++ = cp850_of(c.code);
            original.bytes(p, c.length);
        } else {
            *out++ = '?';
            original.unknown();
        }
        p += c.length;
    }
    return out;
}

// ASCII runs are copied; the rest goes to the system's converter a piece
// at a time, and a character cut by the end is held back.
template <class Spelling>
char* ListingDecoder::decode_double_byte_bytes(const char* p, const char* end, char* out, Spelling& original) {
    constexpr size_t PIECE = 4096;
    char32_t codes[PIECE];
    while (p < end) {
        const char* ascii = p;
        p = copy_ascii(p, end, out);
        while (p < end && static_cast<unsigned char>(*p) < 0x80) *out++ = *p++;
        original.bytes(ascii, static_cast<size_t>(p - ascii));
        if (p == end) break;
        // At most PIECE bytes go to the converter per call, the number of entries codes has.
        const char* piece_end = p + std::min(PIECE, static_cast<size_t>(end - p));
        const CodePageDecoded decoded = decode_code_page(code_page_of(encoding_), p, piece_end, codes);
        for (size_t i = 0; i < decoded.written; ++i) {
            if (codes[i] == INVALID_CHARACTER) {
                *out++ = '?';
                original.unknown();
            } else {
                *out++ = cp850_of(codes[i]);
                original.code(codes[i]);
            }
        }
        p += decoded.used;
        if (decoded.used == 0) {   // a first byte whose second lies in the next block
            held_size_ = static_cast<size_t>(end - p);
            std::memcpy(held_, p, held_size_);
            return out;
        }
    }
    return out;
}

template <class Spelling>
char* ListingDecoder::decode_utf16_bytes(const char* p, const char* end, char* out, Spelling& original) {
    // Every UTF-16 encoding other than utf16le is read big-endian.
    const bool little = encoding_ == ListingEncoding::utf16le;
    while (end - p >= 2) {
        // The fast copy runs only when no high surrogate waits for the next unit. The spelling
        // takes the copied ASCII from out, since those text bytes are the same characters.
        if (high_ == 0) {
            const char* ascii = out;
            p = copy_ascii_units(p, end, out, little);
            original.bytes(ascii, static_cast<size_t>(out - ascii));
        }
        if (end - p < 2) break;
        const auto first = static_cast<unsigned char>(p[0]);
        const auto second = static_cast<unsigned char>(p[1]);
        out = unit(static_cast<char16_t>(little ? first | second << 8 : first << 8 | second), out, original);
        p += 2;
    }
    // An odd last byte is held to pair with the next block's first byte.
    if (p < end) {
        held_[0] = *p;
        held_size_ = 1;
    }
    return out;
}

// A surrogate pair is a character beyond code page 850: one '?'; a lone
// surrogate is one '?' too.
template <class Spelling>
char* ListingDecoder::unit(char16_t code, char* out, Spelling& original) {
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    const bool low = code >= 0xDC00 && code <= 0xDFFF;
    if (high_ != 0) {
        // The waiting high surrogate gives its '?' now, whether or not a low one follows.
        const char16_t pending = high_;
        high_ = 0;
        *out++ = '?';
        if (low) {
            // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 in the spelling.
            original.code(0x10000 + ((static_cast<char32_t>(pending) - 0xD800) << 10) + (code - 0xDC00));
            return out;
        }
        // A high surrogate without its low one gives '?' in both outputs; the current unit is then
        // decoded on its own.
        original.unknown();
    }
    if (high) {
        // Nothing is written yet; its '?' comes with the next unit, or in finish.
        high_ = code;
    } else if (low) {
        *out++ = '?';
        original.unknown();
    } else {
        *out++ = cp850_of(code);
        original.code(code);
    }
    return out;
}
