// Listings of the current folder, as the interpreter's "dir" writes them:
// bare names in code page 850, sorted without regard to the case of A to Z.
// A character that code page 850 cannot spell, a byte that is not UTF-8, and
// a CR or LF (which would split the name over two lines) each read as '?'.
#pragma once
#include <string>
#include <vector>

struct ListingFilter {
    bool hidden = false;   // "/a": names starting with '.' too
    std::string suffix;    // "*.txt": only names ending so (any case); empty for all
};

// An entry of a listing: its name as the listing shows it, and as the system
// spells it. Two names that differ only where they read '?' are so still
// told apart, each opened by its own bytes.
struct ListedName {
    std::string shown;     // code page 850, as the listing file holds it
    std::string on_disk;   // the system's bytes
};

// The entries of the current folder, in the listing's order.
std::vector<ListedName> list_current_folder(const ListingFilter& filter);
// A file name as a listing shows it: code page 850, with a '?' for each
// line break in it, so that one name is always one line.
std::string listed_name(const char* name);
// Compares two code page 850 names with A to Z folded, then byte by byte.
bool name_less(const std::string& a, const std::string& b);
