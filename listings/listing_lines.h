// The pieces that a tree listing's lines are drawn with, one byte to a
// character, as code page 850 text: every shape's units and connectors.
#pragma once
#include <cstddef>
#include <string_view>

// Units and connectors are four columns wide. Chinese, Japanese and Korean
// systems draw the bar and the line with characters two columns wide, which
// the text holds in one byte each: there a unit is a bar and two blanks, or
// four blanks, and a connector is "├─" or "└─" (narrow units).
constexpr size_t UNIT = 4;
enum class Units { wide, narrow };

// A unit's bar: "|", the box bar B3 and the ANSI best fit's A6 ("¦", which a
// UTF-16 copy shows as "ª").
bool is_bar(unsigned char byte);
// The bars that only drawn listings have.
bool is_drawn_bar(unsigned char byte);

// The units that begin a line, at most `most` of them, and the byte behind
// the last. A unit is a bar or a blank, then blanks (Linux's tree may write
// two no-break spaces, FF, before the last one).
struct Indent {
    size_t units = 0;
    size_t end = 0;
};
Indent tree_indent(std::string_view text, Units units, size_t most = std::string_view::npos);

// The connector at `at`: a Windows one ("+---", "\---", "├───", "└───", or
// narrow "├─", "└─") opens a folder, its name right behind it; a Linux one
// ("├── ", "└── ", "|-- ", "`-- ") opens a file or a folder alike.
enum class Connector { none, windows, linux };
struct ConnectorFound {
    Connector kind = Connector::none;
    size_t size = 0;
};
ConnectorFound connector_at(std::string_view text, size_t at, Units units);

// A line of bars and blanks only, or nothing.
bool all_spacer(std::string_view text);

// "." or ".:" as Linux writes it, "C:." or an upper-case path as Windows
// does, or a network share.
bool looks_like_root(std::string_view line);

// "C:\..." or "\\server\...": a whole Windows path.
bool is_drive_path(std::string_view line);

// A header of "ls -R": "./folder:", or ".:" for the folder it was run in.
bool is_ls_header(std::string_view line);

// A command prompt that ends in a "tree" or "dir" command
// ("F:\\work\\proj>tree /f"): a heading above the listing it printed.
bool is_prompt_line(std::string_view line);
