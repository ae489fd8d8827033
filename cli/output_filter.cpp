#include "cli/output_filter.h"

#include <unistd.h>

#include <algorithm>

#include "text/utf8.h"

namespace {

bool is_control(char32_t code) { return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F); }

}   // namespace

std::string shown_safely(const std::string& utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        const Utf8Char decoded = utf8_decode(at, end);
        if (decoded.valid && !is_control(decoded.code)) {
            shown.append(at, decoded.used);
        } else {
            shown += '?';
        }
        at += decoded.used;
    }
    return shown;
}

std::string record_text(const std::string& utf8, RecordBytes bytes) {
    if (bytes == RecordBytes::shown) return shown_safely(utf8);
    std::string raw = utf8;
    std::replace(raw.begin(), raw.end(), '\0', '?');
    return raw;
}

RecordBytes record_bytes_for(FILE* out, bool null_ended) {
    return null_ended && isatty(fileno(out)) == 0 ? RecordBytes::raw : RecordBytes::shown;
}
