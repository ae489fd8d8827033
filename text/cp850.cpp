/*
 * Converts between code page 850 bytes and Unicode through two tables: LOW_GLYPHS serves display
 * only, while HIGH_GLYPHS serves both directions. Display goes through cp850_to_unicode. Turning
 * bytes into UTF-8 copies ASCII runs as they are and looks up only the high bytes. The reverse
 * direction decodes UTF-8 one character at a time and searches HIGH_GLYPHS. utf8_to_cp850 and
 * typed_to_cp850 differ only in what a missing character becomes.
 */
#include "text/cp850.h"

#include "text/utf8.h"

#include <array>

namespace {

// Unicode for the bytes 0x00 to 0x7F that are not plain ASCII glyphs.
constexpr std::array<char32_t, 32> LOW_GLYPHS = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t DEL_GLYPH = 0x2302;

// Unicode for the bytes 0x80 to 0xFF.
constexpr std::array<char32_t, 128> HIGH_GLYPHS = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

}   // namespace

char32_t cp850_to_unicode(unsigned char byte) {
    // The bytes 0x00 to 0x1F index LOW_GLYPHS directly, so 0x05 yields LOW_GLYPHS[5].
    if (byte < 0x20) return LOW_GLYPHS[byte];
    if (byte == 0x7F) return DEL_GLYPH;
    // The bytes 0x20 to 0x7E are ASCII and stand for themselves.
    if (byte < 0x80) return byte;
    // Only 0x80 to 0xFF reach this line, so the index lies in 0 to 127; 0x85, for instance, reads
    // index 5.
    return HIGH_GLYPHS[byte - 0x80];
}

int unicode_to_cp850(char32_t ch) {
    // Control characters and 0x7F fall through to the HIGH_GLYPHS search, so LOW_GLYPHS and
    // DEL_GLYPH are never mapped back to a byte.
    if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
    // A linear search of 128 entries, where the first match wins.
    for (size_t i = 0; i < HIGH_GLYPHS.size(); ++i) {
        if (HIGH_GLYPHS[i] == ch) return static_cast<int>(0x80 + i);
    }
    return -1;
}

std::string cp850_to_utf8(std::string_view text) {
    std::string out;
    // Each input byte gives at least one output byte, so the input size is a lower bound.
    out.reserve(text.size());
    append_cp850_as_utf8(out, text);
    return out;
}

void append_cp850_as_utf8(std::string& to, std::string_view text) {
    // ASCII (control bytes in names included: only display uses glyphs)
    // goes over in runs.
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A byte below 0x80 stays in the pending run that starts at `from`; only a high byte
        // flushes it.
        if (byte < 0x80) continue;
        // For "ab\x82c" this appends "ab", then the UTF-8 of HIGH_GLYPHS[2], and the run restarts
        // at "c".
        to.append(text.substr(from, i - from));
        append_utf8(to, HIGH_GLYPHS[byte - 0x80]);
        from = i + 1;
    }
    // The trailing run; with no high byte this is the whole text.
    to.append(text.substr(from));
}

namespace {

// `missing` for each character that code page 850 lacks, or nothing when 0.
std::string from_utf8(std::string_view text, char missing) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char decoded = decode_utf8(text.substr(i));
        i += decoded.length;
        const char32_t ch = decoded.code;
        // Valid ASCII, control characters included, is copied as it is, although unicode_to_cp850
        // would reject the controls below 0x20.
        if (decoded.valid && ch < 0x80) {
            out += static_cast<char>(ch);
            continue;
        }
        // An invalid UTF-8 sequence counts as a missing character.
        const int byte = decoded.valid ? unicode_to_cp850(ch) : -1;
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else if (missing != 0) {
            out += missing;
        }
    }
    return out;
}

}   // namespace

std::string utf8_to_cp850(std::string_view text) { return from_utf8(text, '?'); }

std::string typed_to_cp850(std::string_view text) { return from_utf8(text, 0); }
