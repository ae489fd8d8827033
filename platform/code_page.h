// The double-byte code pages of Chinese, Japanese and Korean Windows
// consoles, read through the system's own converter.
#pragma once
#include <cstddef>

enum class DoubleByteCodePage : unsigned { gbk = 936, big5 = 950, shift_jis = 932, uhc = 949 };

// What a piece of code page text turned into: `used` bytes read, `written`
// characters written. A byte that begins no character is one
// INVALID_CHARACTER; a character cut by the piece's end is left unread.
struct CodePageDecoded {
    size_t used = 0;
    size_t written = 0;
};

inline constexpr char32_t INVALID_CHARACTER = 0xFFFFFFFF;

// Decodes the bytes [begin, end) to `out`, which has room for end - begin
// characters, one code point for each character of the code page.
CodePageDecoded decode_code_page(DoubleByteCodePage code_page, const char* begin, const char* end, char32_t* out);
