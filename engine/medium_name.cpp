/*
 * Decides whether a medium name can be typed: the typed and full code page 850 conversions must
 * agree, and each byte must be neither a control code nor rejected by check_char.
 */
#include "engine/medium_name.h"

#include "text/cp850.h"

int check_char(char ch) {
    for (char rejected : {' ', '\\', '/', '*', ':', '?', '<', '>', '"', '|', '.'}) {
        if (ch == rejected) return 0;
    }
    return 1;
}

bool typable_in_name(const std::string& utf8) {
    const std::string name = typed_to_cp850(utf8);
    if (name != utf8_to_cp850(utf8)) return false;   // a character left out
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || !check_char(c)) return false;
    }
    return true;
}
