// What a listing is, told from its own bytes: the encoding it was written
// in, and the shape of its lines (which tool drew them).
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

// The double-byte code pages are those of Chinese, Japanese and Korean
// consoles: GBK (936), Big5 (950), Shift-JIS (932) and UHC (949).
enum class ListingEncoding { cp850, utf8, utf16le, utf16be, gbk, big5, shift_jis, uhc };

struct EncodingFound {
    ListingEncoding encoding = ListingEncoding::cp850;
    size_t bom = 0;            // the bytes of the byte-order mark, skipped
    bool ascii_only = false;   // no byte-order mark and no byte past ASCII
};

// The encoding, from the listing's first bytes: a byte-order mark, or else
// UTF-8 when the first non-ASCII bytes (up to 4 KiB of them) all form valid
// UTF-8 sequences, or else a double-byte code page when a line among the
// first, below a Windows root line ("C:."), begins with its drawing (a
// connector such as GBK's "├─", A9 C0 A9 A4, or a bar and blanks), or else
// code page 850. With no non-ASCII byte at all, code page 850 and UTF-8 read
// alike so far, and `ascii_only` says that the question is still open (a
// double-byte drawing cannot come later: it lies right below the root).
EncodingFound listing_encoding(std::string_view head);
// Whether the encoding is one of the double-byte code pages.
bool is_double_byte(ListingEncoding encoding);
// Whether the non-ASCII bytes of `text` (up to 4 KiB of them) all form
// valid UTF-8 sequences; false when there are none.
bool looks_like_utf8(std::string_view text);
// The first byte at or after `at` that is not ASCII; the text's size when
// there is none.
size_t next_non_ascii(std::string_view text, size_t at = 0);

// The shapes of listing that are read:
//   ascii_tree  "tree /f /a", as cmd writes it and as this program's own
//               archives are: units "|   ", connectors "+---" and "\---";
//   drawn_tree  the same drawn with box characters ("tree /f" without /a,
//               its ANSI "best fit" with the unit "¦   "), in code page 850
//               bytes;
//   narrow_tree the same with the narrow units of Chinese, Japanese and
//               Korean systems ("│  ", "├─");
//   linux_tree  the tree of Linux and macOS ("├── ", "`-- "), whose first
//               line is its root: "." or the folder given;
//   flat        one path a line: "find .", "dir /s /b", and "ls -R" with its
//               "./folder:" headers.
enum class ListingShape { ascii_tree, drawn_tree, narrow_tree, linux_tree, flat };

// The shape, from the first lines of the listing as code page 850 text.
ListingShape listing_shape(std::string_view head);

// The part of a line that the keyword is compared with. The tree shapes
// strip their drawing characters from the line's start (tree /a exactly
// the characters of "- \\/:*?<>|+", so that a name beginning with one of
// them loses it). Linux's tree keeps an entry's last name only: behind its
// last "/" (tree -f writes whole paths) and before " -> " (a link's
// target). A flat list keeps only the line's last name, behind its last
// "/" or "\\", and an "ls -R" header ("./folder:", ".:") has none.
struct TextSpan {
    const char* begin;
    const char* end;
};

// The arrow between a Linux tree link's name and its target.
inline constexpr std::string_view LINK_ARROW = " -> ";

class LineText {
public:
    explicit LineText(ListingShape shape);
    bool is_prefix(unsigned char byte) const { return prefix_[byte]; }
    bool is_separator(unsigned char byte) const { return separator_[byte]; }
    bool has_separators() const { return has_separators_; }
    bool cuts_links() const { return links_; }
    bool has_headers() const { return headers_; }
    // The text of the line [line, line_end), its line end left out.
    TextSpan text(const char* line, const char* line_end) const;

private:
    std::array<bool, 256> prefix_{};
    std::array<bool, 256> separator_{};
    bool has_separators_ = false;
    bool links_ = false;
    bool headers_ = false;
};
