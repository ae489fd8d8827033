#include "listings/listing_lines.h"

namespace {

bool is_blank(unsigned char byte) { return byte == ' ' || byte == 0xFF; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}   // namespace

bool is_drawn_bar(unsigned char byte) { return byte == 0xB3 || byte == 0xA6; }

bool is_bar(unsigned char byte) { return byte == '|' || is_drawn_bar(byte); }

bool is_unit(std::string_view text, size_t at) {
    if (at + UNIT > text.size()) return false;
    const auto first = static_cast<unsigned char>(text[at]);
    if (!is_bar(first) && first != ' ') return false;
    for (size_t i = 1; i < UNIT; ++i) {
        if (!is_blank(static_cast<unsigned char>(text[at + i]))) return false;
    }
    return text[at + UNIT - 1] == ' ';
}

size_t tree_indent(std::string_view text) {
    size_t at = 0;
    while (is_unit(text, at)) at += UNIT;
    return at;
}

Connector connector_at(std::string_view text, size_t at) {
    const std::string_view c = text.substr(at, UNIT);
    if (c == "+---" || c == "\\---" || c == "\xC3\xC4\xC4\xC4" || c == "\xC0\xC4\xC4\xC4") return Connector::windows;
    if (c == "\xC3\xC4\xC4 " || c == "\xC0\xC4\xC4 " || c == "|-- " || c == "`-- ") return Connector::linux;
    return Connector::none;
}

bool all_spacer(std::string_view text) {
    for (const char c : text) {
        if (!is_bar(static_cast<unsigned char>(c)) && !is_blank(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool is_drive_path(std::string_view line) {
    if (line.size() >= 2 && line[0] == '\\' && line[1] == '\\') return true;
    return line.size() >= 3 && is_letter(line[0]) && line[1] == ':' && line[2] == '\\';
}

bool looks_like_root(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == "." || line == ".:") return true;
    if (is_drive_path(line)) return true;
    return line.size() >= 2 && is_letter(line[0]) && line[1] == ':' && (line.size() == 2 || line[2] == '.');
}
