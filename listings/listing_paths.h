// The path of a line within its medium, worked out from the listing alone,
// line by line, as code page 850 text.
//
// Tree shapes (tree /a, tree with box drawing, Linux's tree):
//   - the lines before the first root line or the first entry are headings
//     (the listing tool's title and volume lines, in any language) and have
//     no path; the root line ("C:.", "C:\SOME\PATH", ".", or in Linux's
//     tree its first line, the folder it was given) has the path ".", and a
//     listing cut before its root begins at depth 0;
//   - a line made of units, each a bar ("|", "│", "¦") or blank followed by
//     blanks (4 columns, or a bar and two blanks in the narrow units of
//     Chinese, Japanese and Korean systems), then a Windows connector
//     ("+---", "\---", "├───", "└───", narrow "├─", "└─") is a folder one
//     level deeper than its units; its parent is the most recent folder one
//     level up;
//   - a line of units with a Linux connector ("├── ", "└── ", "|-- ",
//     "`-- ") is an entry one level deeper than its units, file or folder
//     alike (the path is the same); "name -> target" is the link "name",
//     and a whole name (tree -f: "./a/b", or "docs/a/b" below the root
//     "docs") is the path itself behind its root;
//   - a line of only bars and blanks, or empty, is a spacer and no entry;
//   - any other line is a file of the most recent folder: its name begins
//     after that folder's depth + 1 units and keeps any blanks of its own;
//   - a line that fits none of these (a message of the listing tool, a
//     trailer such as "17 directories, 72 files") has no path.
// Flat lists: "./a/b" (find .) has the path "a/b"; in "dir /s /b" the
// folder of the first line is the root ("C:\MEDIA" for "C:\MEDIA\a\b",
// whose path is "a/b"); "./a:" (ls -R) is a folder's header and the names
// below it are that folder's, the header itself no entry.
// Paths are names joined by "/", bytes as in the text (code page 850).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "listings/listing_form.h"

enum class LineKind { root, folder, file, spacer, other };

// One line without its line end. A line too long to keep whole is given as
// its head and its tail joined, `cut` marking where bytes were left out.
struct ListingLine {
    std::string_view text;
    size_t cut = std::string_view::npos;
    bool cut_spacer = true;   // every byte left out was a bar or a blank
    // The line spelled as in the listing, in UTF-8, one character for each
    // byte of text; known when asked for, the listing is not in code page
    // 850 and the line is whole.
    std::string_view original = {};
    bool has_original = false;
};

// Reads a listing line by line, keeping only the folders above the line
// read last.
class ListingPaths {
public:
    // With `originals`, the names are kept as the lines' original spelling
    // too, for original_path().
    explicit ListingPaths(ListingShape shape = ListingShape::ascii_tree, bool originals = false)
        : shape_(shape), originals_(originals) {}

    LineKind read(const ListingLine& line);
    // The path of the line read last, when it was the root, a folder or a
    // file; asked for while that line's text is still there.
    std::string path() const;
    // The same in UTF-8, each name spelled as its line was where it is
    // known, and else converted from code page 850.
    std::string original_path() const;
    // Whether the tree has begun (its root or first entry was read), and
    // how many folders stand above the line read next: the lines that
    // named them, read again in order by a new reader, bring it where this
    // one is.
    bool started() const { return started_; }
    size_t depth() const { return shape_ == ListingShape::flat ? (ls_folder_.empty() ? 0 : 1) : depth_; }
    // How many bytes of a line's head are needed to read it, beyond which a
    // long line may be cut.
    size_t head_needed() const;
    // Whether reading the line may change the paths of the lines after it:
    // any line of a tree; in a flat list only a root, an ls -R header and
    // the first whole Windows path, so that a reader may pass over the rest.
    bool leads(const ListingLine& line) const;

private:
    LineKind read_tree(const ListingLine& line);
    LineKind read_flat(const ListingLine& line);
    LineKind read_windows_path(std::string_view text);
    LineKind enter(const ListingLine& line, size_t units, size_t name_at, bool linux);
    std::string_view cut_name(const ListingLine& line, size_t start);
    std::string original_of(const ListingLine& line, std::string_view part) const;
    std::string joined(const std::vector<std::string>& folders, std::string_view name, bool to_utf8) const;

    ListingShape shape_;
    bool started_ = false;               // the root or the first entry was read
    std::vector<std::string> folders_;   // reused: only the first depth_ count
    size_t depth_ = 0;
    bool whole_ = false;   // the entry read last gave its whole path
    LineKind last_ = LineKind::other;
    std::string_view name_;   // the file read last, in its line or in scratch_
    std::string scratch_;
    std::string flat_path_;             // a flat list's path of the line read last
    std::string ls_folder_;             // the folder of ls -R's last header
    std::string whole_prefix_ = "./";   // what tree -f writes before a whole name: its root and "/"
    ListingLine line_;                  // the line read last, while it is there
    std::string_view flat_name_;        // a flat list's name in it
    bool flat_below_ = false;           // below the folder of ls -R's last header
    std::string windows_root_;          // dir /s /b: the first line's folder and its "\\"
    bool flat_windows_ = false;         // the line read last lies below windows_root_
    // The folders' names spelled as in the listing, when asked for.
    bool originals_;
    std::vector<std::string> original_folders_;
    std::string original_ls_folder_;
};

// A line shown as it is: "..." where bytes were left out, and no longer
// than a viewer or a script needs.
std::string shown_line(const ListingLine& line);
// The same in UTF-8, spelled as in the listing where that is known.
std::string shown_original(const ListingLine& line);
