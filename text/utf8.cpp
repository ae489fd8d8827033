/*
 * Decodes the one UTF-8 character at the start of a string, checking the lead byte, each
 * continuation byte and the decoded value, and encodes a code point into one to four bytes. A
 * failed check returns a default Utf8Char, invalid and one byte long, so a caller moves on by one
 * byte.
 */
#include "text/utf8.h"

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}   // namespace

Utf8Char decode_utf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return Utf8Char{lead, 1, true};
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;   // the smallest code point of that length: below it is overlong
    // Leads 0xC0 and 0xC1 can only start overlong two-byte forms, and leads above 0xF4 only values
    // above U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return Utf8Char{};
    }
    if (text.size() < length) return Utf8Char{};
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if (!continuation(next)) return Utf8Char{};
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // The earlier checks let through overlong forms such as E0 80 80 (value 0 is below 0x800) and
    // values such as F4 90 80 80 (0x110000).
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return Utf8Char{};
    return Utf8Char{code, length, true};
}

char* write_utf8(char32_t ch, char* out) {
    if (ch < 0x80) {
        *out++ = static_cast<char>(ch);
    } else if (ch < 0x800) {
        *out++ = static_cast<char>(0xC0 | (ch >> 6));
        *out++ = static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (ch >> 12));
        *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (ch >> 18));
        *out++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (ch & 0x3F));
    }
    return out;
}

void append_utf8(std::string& out, char32_t ch) {
    char bytes[UTF8_MAX];
    // The length appended is the distance from the buffer's start to the end write_utf8 returns.
    out.append(bytes, static_cast<size_t>(write_utf8(ch, bytes) - bytes));
}
