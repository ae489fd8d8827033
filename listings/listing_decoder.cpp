#include "listings/listing_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/cp850.h"
#include "text/utf8.h"

namespace {

char cp850_of(char32_t code) {
    if (code < 0x80) return static_cast<char>(code);
    const int byte = unicode_to_cp850(code);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// The bytes a UTF-8 sequence takes by its first byte; 1 for a byte that
// begins none.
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
    for (; end - p >= 16; p += 16, out += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(bytes) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    }
    return p;
}

const char* copy_ascii_units(const char* p, const char* end, char*& out, bool little) {
    const __m128i not_ascii = _mm_set1_epi16(static_cast<short>(little ? 0xFF80 : 0x80FF));
    for (; end - p >= 16; p += 16, out += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i outside = _mm_and_si128(units, not_ascii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) break;
        if (!little) units = _mm_srli_epi16(units, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
    }
    return p;
}
#else
const char* copy_ascii(const char* p, const char*, char*&) { return p; }
const char* copy_ascii_units(const char* p, const char*, char*&, bool) { return p; }
#endif

}   // namespace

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
    // A character held back from the last block takes its bytes first.
    while (held_size_ > 0 && begin < end) {
        held_[held_size_++] = *begin++;
        if (!held_complete()) continue;
        char bytes[HELD_MAX];
        const size_t size = held_size_;
        std::memcpy(bytes, held_, size);
        held_size_ = 0;
        out = decode_bytes(bytes, bytes + size, out);
    }
    return decode_bytes(begin, end, out);
}

char* ListingDecoder::finish(char* out) {
    if (encoding_ == ListingEncoding::utf8) out = std::fill_n(out, held_size_, '?');
    if (high_ != 0) *out++ = '?';
    held_size_ = 0;
    high_ = 0;
    return out;
}

bool ListingDecoder::held_complete() const {
    if (encoding_ != ListingEncoding::utf8) return held_size_ == 2;
    const auto last = static_cast<unsigned char>(held_[held_size_ - 1]);
    return held_size_ >= sequence_length(static_cast<unsigned char>(held_[0])) || (last & 0xC0) != 0x80;
}

char* ListingDecoder::decode_bytes(const char* begin, const char* end, char* out) {
    return encoding_ == ListingEncoding::utf8 ? decode_utf8_bytes(begin, end, out)
                                              : decode_utf16_bytes(begin, end, out);
}

char* ListingDecoder::decode_utf8_bytes(const char* p, const char* end, char* out) {
    while (p < end) {
        p = copy_ascii(p, end, out);
        if (p == end) break;
        if (static_cast<unsigned char>(*p) < 0x80) {
            *out++ = *p++;
            continue;
        }
        if (cut_sequence(p, end)) {
            held_size_ = static_cast<size_t>(end - p);
            std::memcpy(held_, p, held_size_);
            return out;
        }
        const Utf8Char c = decode_utf8(std::string_view(p, static_cast<size_t>(end - p)));
        *out++ = c.valid ? cp850_of(c.code) : '?';
        p += c.length;
    }
    return out;
}

char* ListingDecoder::decode_utf16_bytes(const char* p, const char* end, char* out) {
    const bool little = encoding_ == ListingEncoding::utf16le;
    while (end - p >= 2) {
        if (high_ == 0) p = copy_ascii_units(p, end, out, little);
        if (end - p < 2) break;
        const auto first = static_cast<unsigned char>(p[0]);
        const auto second = static_cast<unsigned char>(p[1]);
        out = unit(static_cast<char16_t>(little ? first | second << 8 : first << 8 | second), out);
        p += 2;
    }
    if (p < end) {
        held_[0] = *p;
        held_size_ = 1;
    }
    return out;
}

// A surrogate pair is a character beyond code page 850: one '?'; a lone
// surrogate is one '?' too.
char* ListingDecoder::unit(char16_t code, char* out) {
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    const bool low = code >= 0xDC00 && code <= 0xDFFF;
    if (high_ != 0) {
        high_ = 0;
        *out++ = '?';
        if (low) return out;
    }
    if (high) {
        high_ = code;
    } else {
        *out++ = low ? '?' : cp850_of(code);
    }
    return out;
}
