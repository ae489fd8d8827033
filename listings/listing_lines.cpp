#include "listings/listing_lines.h"

namespace {

bool is_blank(unsigned char byte) { return byte == ' ' || byte == 0xFF; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}   // namespace

bool is_drawn_bar(unsigned char byte) { return byte == 0xB3 || byte == 0xA6; }

bool is_bar(unsigned char byte) { return byte == '|' || is_drawn_bar(byte); }

size_t unit_at(std::string_view text, size_t at, Units units) {
    const size_t size =
        units == Units::narrow && at < text.size() && is_bar(static_cast<unsigned char>(text[at])) ? UNIT - 1 : UNIT;
    if (at + size > text.size()) return 0;
    const auto first = static_cast<unsigned char>(text[at]);
    if (!is_bar(first) && first != ' ') return 0;
    for (size_t i = 1; i < size; ++i) {
        if (!is_blank(static_cast<unsigned char>(text[at + i]))) return 0;
    }
    return text[at + size - 1] == ' ' ? size : 0;
}

Indent tree_indent(std::string_view text, Units units, size_t most) {
    Indent indent;
    for (size_t size = 0; indent.units < most && (size = unit_at(text, indent.end, units)) > 0; ++indent.units) {
        indent.end += size;
    }
    return indent;
}

ConnectorFound connector_at(std::string_view text, size_t at, Units units) {
    const std::string_view c = text.substr(at, UNIT);
    if (units == Units::narrow) {
        const bool drawn = c.size() > 2 && (c[0] == '\xC3' || c[0] == '\xC0') && c[1] == '\xC4' && c[2] != '\xC4';
        return drawn ? ConnectorFound{Connector::windows, 2} : ConnectorFound{};
    }
    if (c == "+---" || c == "\\---" || c == "\xC3\xC4\xC4\xC4" || c == "\xC0\xC4\xC4\xC4")
        return {Connector::windows, UNIT};
    if (c == "\xC3\xC4\xC4 " || c == "\xC0\xC4\xC4 " || c == "|-- " || c == "`-- ") return {Connector::linux, UNIT};
    return {};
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
