/*
 * Reads single lines of code page 850 text, byte by byte, for the pieces of a tree listing.
 * tree_indent counts the units at a line's start, and connector_at then checks the bytes at that
 * indent's end. Other helpers classify a whole line: a spacer line, a root, an "ls -R" header, or
 * a prompt. Nothing here keeps state, so calls may come in any order.
 */
#include "listings/listing_lines.h"

#include <algorithm>
#include <string>

namespace {

bool is_blank(unsigned char byte) { return byte == ' ' || byte == 0xFF; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}   // namespace

bool is_drawn_bar(unsigned char byte) { return byte == 0xB3 || byte == 0xA6; }

bool is_bar(unsigned char byte) { return byte == '|' || is_drawn_bar(byte); }

namespace {

// The indent for one kind of unit, its width known when compiled: the wide
// one runs as fast as the 4-column units alone.
template <Units UNITS>
Indent indent_of(std::string_view text, size_t most) {
    Indent indent;
    const size_t size = text.size();
    // Each pass takes one unit and counts it only if no check breaks. For "|   name" (wide): the
    // bar and three blanks give units 1 and end 4, then 'n' stops the loop.
    for (size_t at = 0; indent.units < most && at < size; ++indent.units) {
        const auto first = static_cast<unsigned char>(text[at]);
        const bool bar = is_bar(first);
        if (!bar && first != ' ') break;
        // A narrow bar unit is three bytes (bar and two blanks); a unit of blanks stays four
        // bytes.
        const size_t unit = UNITS == Units::narrow && bar ? UNIT - 1 : UNIT;
        // The unit's last byte must be a plain space, so "+---" is not taken as a unit.
        if (at + unit > size || text[at + unit - 1] != ' ') break;
        size_t i = 1;
        while (i < unit - 1 && is_blank(static_cast<unsigned char>(text[at + i]))) ++i;
        // Bytes between the first and the last must all be blanks, spaces or FF.
        if (i < unit - 1) break;
        at += unit;
        indent.end = at;
    }
    return indent;
}

}   // namespace

Indent tree_indent(std::string_view text, Units units, size_t most) {
    return units == Units::narrow ? indent_of<Units::narrow>(text, most) : indent_of<Units::wide>(text, most);
}

ConnectorFound connector_at(std::string_view text, size_t at, Units units) {
    const std::string_view c = text.substr(at, UNIT);
    if (units == Units::narrow) {
        // "├─" followed by a third "─" is the wide "├───", so it is not taken as narrow.
        const bool drawn = c.size() > 2 && (c[0] == '\xC3' || c[0] == '\xC0') && c[1] == '\xC4' && c[2] != '\xC4';
        return drawn ? ConnectorFound{Connector::windows, 2} : ConnectorFound{};
    }
    if (c == "+---" || c == "\\---" || c == "\xC3\xC4\xC4\xC4" || c == "\xC0\xC4\xC4\xC4")
        return {Connector::windows, UNIT};
    // Linux connectors are three drawing bytes and a space; Windows ones end in a fourth line
    // byte.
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
    if (is_drive_path(line)) return !is_prompt_line(line);
    return line.size() >= 2 && is_letter(line[0]) && line[1] == ':' && (line.size() == 2 || line[2] == '.');
}

bool is_ls_header(std::string_view line) {
    return line == ".:" || (line.size() >= 3 && line.substr(0, 2) == "./" && line.back() == ':');
}

bool is_prompt_line(std::string_view line) {
    if (!is_drive_path(line)) return false;
    const size_t prompt = line.find('>');
    if (prompt == std::string_view::npos) return false;
    std::string_view command = line.substr(prompt + 1);
    // Blanks after '>' are skipped, and the command ends at a blank or '/', so "tree/f" still
    // reads as "tree".
    command.remove_prefix(std::min(command.find_first_not_of(' '), command.size()));
    command = command.substr(0, command.find_first_of(" /"));
    std::string lower(command);
    // Setting bit 0x20 lowercases only the ASCII letters.
    for (char& c : lower) c = static_cast<char>(is_letter(c) ? c | 0x20 : c);
    return lower == "tree" || lower == "dir" || lower == "tree.com" || lower == "tree.exe";
}
