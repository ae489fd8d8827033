// The pieces that a tree listing's lines are drawn with, one byte to a
// column, as code page 850 text: every shape's units and connectors.
#pragma once
#include <cstddef>
#include <string_view>

// Units and connectors are four columns wide in every shape.
constexpr size_t UNIT = 4;

// A unit's bar: "|", the box bar B3 and the ANSI best fit's A6 ("¦", which a
// UTF-16 copy shows as "ª").
bool is_bar(unsigned char byte);
// The bars that only drawn listings have.
bool is_drawn_bar(unsigned char byte);

// A unit at `at`: a bar or a blank, then three blanks (Linux's tree may
// write two no-break spaces, FF, before the blank).
bool is_unit(std::string_view text, size_t at);

// How many columns of units and blanks begin the line.
size_t tree_indent(std::string_view text);

// The connector at `at`: a Windows one ("+---", "\---", "├───", "└───")
// opens a folder, its name right behind it; a Linux one ("├── ", "└── ",
// "|-- ", "`-- ") opens a file or a folder alike.
enum class Connector { none, windows, linux };
Connector connector_at(std::string_view text, size_t at);

// A line of bars and blanks only, or nothing.
bool all_spacer(std::string_view text);

// "." or ".:" as Linux writes it, "C:." or an upper-case path as Windows
// does, or a network share.
bool looks_like_root(std::string_view line);

// "C:\..." or "\\server\...": a whole Windows path.
bool is_drive_path(std::string_view line);
