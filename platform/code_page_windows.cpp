#include <windows.h>

#include "platform/code_page.h"

// Character by character, so that a byte that begins none is told apart
// and a character cut by the end is left unread.
CodePageDecoded decode_code_page(DoubleByteCodePage code_page, const char* begin, const char* end, char32_t* out) {
    const auto page = static_cast<UINT>(code_page);
    const char* p = begin;
    size_t written = 0;
    while (p < end) {
        const bool lead = IsDBCSLeadByteEx(page, static_cast<BYTE>(*p)) != 0;
        if (lead && end - p < 2) break;
        const int length = lead ? 2 : 1;
        wchar_t unit = 0;
        if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, p, length, &unit, 1) == 1) {
            out[written++] = unit;
            p += length;
        } else {
            out[written++] = INVALID_CHARACTER;
            ++p;
        }
    }
    return {static_cast<size_t>(p - begin), written};
}
