#include "text/utf8.h"

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}   // namespace

Utf8Char utf8_decode(const char* begin, const char* end) {
    const auto lead = static_cast<unsigned char>(*begin);
    if (lead < 0x80) return Utf8Char{true, lead, 1};
    size_t extra = 0;
    char32_t code = 0;
    char32_t least = 0;   // the smallest code point that needs this many bytes
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return Utf8Char{};   // a continuation byte, C0, C1 or F5 to FF
    }
    if (static_cast<size_t>(end - begin) <= extra) return Utf8Char{};
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(begin[k]);
        if (!continuation(next)) return Utf8Char{};
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return Utf8Char{};
    return Utf8Char{true, code, extra + 1};
}
