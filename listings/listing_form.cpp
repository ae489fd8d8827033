#include "listings/listing_form.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "listings/listing_decoder.h"
#include "listings/listing_lines.h"
#include "text/utf8.h"

namespace {

constexpr size_t UTF8_PROBE = 4096;   // non-ASCII bytes looked at to tell UTF-8
constexpr size_t SHAPE_LINES = 100;   // lines looked at to tell the shape
constexpr int SURE = 3;               // lines of one sign that settle it

// Sixty-four or 128 bytes at a time where the processor allows, while all
// are ASCII: where the run stops.
#if defined(__x86_64__)
size_t skip_ascii_sse2(std::string_view text, size_t at) {
    const auto load = [&](size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + offset));
    };
    for (; at + 64 <= text.size(); at += 64) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(load(at), load(at + 16)), _mm_or_si128(load(at + 32), load(at + 48)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    return at;
}

__attribute__((target("avx2"))) size_t skip_ascii_avx2(std::string_view text, size_t at) {
    const auto load = [&](size_t offset) __attribute__((target("avx2"))) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + offset));
    };
    for (; at + 128 <= text.size(); at += 128) {
        const __m256i any =
            _mm256_or_si256(_mm256_or_si256(load(at), load(at + 32)), _mm256_or_si256(load(at + 64), load(at + 96)));
        if (_mm256_movemask_epi8(any) != 0) break;
    }
    return at;
}

size_t skip_ascii(std::string_view text, size_t at) {
    using Skip = size_t (*)(std::string_view, size_t);
    static const Skip skip = __builtin_cpu_supports("avx2") ? skip_ascii_avx2 : skip_ascii_sse2;
    return skip(text, at);
}
#else
size_t skip_ascii(std::string_view, size_t at) { return at; }
#endif

}   // namespace

// Eight bytes at a time past the long ASCII runs.
size_t next_non_ascii(std::string_view text, size_t at) {
    at = skip_ascii(text, at);
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, text.data() + at, 8);
        if (bytes & 0x8080808080808080ULL) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

bool looks_like_utf8(std::string_view text) {
    size_t seen = 0;
    size_t at = 0;
    while ((at = next_non_ascii(text, at)) < text.size() && seen < UTF8_PROBE) {
        const Utf8Char c = decode_utf8(text.substr(at));
        // A sequence cut by the end of the head is given the benefit of the doubt.
        if (!c.valid) return seen > 0 && cut_sequence(text.data() + at, text.data() + text.size());
        seen += c.length;
        at += c.length;
    }
    return seen > 0;
}

namespace {

// What one line says about the shape.
enum class LineSign { none, indented, ascii_connector, drawn, narrow, linux, path };

bool has_drawn_bar(std::string_view indent) {
    return std::any_of(indent.begin(), indent.end(),
                       [](char c) { return is_drawn_bar(static_cast<unsigned char>(c)); });
}

LineSign sign_of(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Narrow units: a connector "├─", or a drawn bar and two blanks right
    // before a name (a wide unit has three).
    const Indent narrow = tree_indent(line, Units::narrow);
    if (connector_at(line, narrow.end, Units::narrow).kind != Connector::none) return LineSign::narrow;
    if (narrow.end < line.size() && line[narrow.end] != ' ' && narrow.end >= UNIT - 1 &&
        is_drawn_bar(static_cast<unsigned char>(line[narrow.end - (UNIT - 1)]))) {
        return LineSign::narrow;
    }
    const Indent indent = tree_indent(line, Units::wide);
    const std::string_view rest = line.substr(indent.end);
    // The ANSI best fit draws its folders with "+---" behind "¦" bars.
    const bool drawn_bars = has_drawn_bar(line.substr(0, indent.end));
    switch (connector_at(line, indent.end, Units::wide).kind) {
    case Connector::windows:
        return (rest.starts_with("+---") || rest.starts_with("\\---")) && !drawn_bars ? LineSign::ascii_connector
                                                                                      : LineSign::drawn;
    case Connector::linux:
        return LineSign::linux;
    case Connector::none:
        break;
    }
    if (drawn_bars) return LineSign::drawn;
    if (indent.end > 0) return LineSign::indented;
    if (line.starts_with("./") || line == ".:" || (is_drive_path(line) && !is_prompt_line(line))) return LineSign::path;
    return LineSign::none;
}

}   // namespace

namespace {

// The pieces of the drawing in a double-byte code page, a pair of bytes
// each: "│", "├", "└" and "─".
struct DoubleByteDrawing {
    ListingEncoding encoding;
    std::string_view bar, tee, corner, line;
};

constexpr std::array<DoubleByteDrawing, 4> DOUBLE_BYTE_DRAWINGS = {{
    {ListingEncoding::gbk, "\xA9\xA6", "\xA9\xC0", "\xA9\xB8", "\xA9\xA4"},
    {ListingEncoding::big5, "\xA2\x78", "\xA2\x75", "\xA2\x7C", "\xA2\x77"},
    {ListingEncoding::shift_jis, "\x84\xA0", "\x84\xA5", "\x84\xA4", "\x84\x9F"},
    {ListingEncoding::uhc, "\xA6\xA2", "\xA6\xA7", "\xA6\xA6", "\xA6\xA1"},
}};

// What a line's start proves of a double-byte drawing: a connector ("├─",
// "└─") settles it, a bar and blanks before a name ("│  name") is a sign.
enum class DrawingSign { none, bar, connector };

DrawingSign drawing_sign(std::string_view line, const DoubleByteDrawing& drawing) {
    if ((line.starts_with(drawing.tee) || line.starts_with(drawing.corner)) &&
        line.substr(2).starts_with(drawing.line)) {
        return DrawingSign::connector;
    }
    const std::string_view rest = line.substr(std::min<size_t>(2, line.size()));
    const bool before_name = rest.starts_with("  ") && rest.find_first_not_of(' ') < rest.find_first_of("\r\n");
    return line.starts_with(drawing.bar) && before_name ? DrawingSign::bar : DrawingSign::none;
}

// The double-byte code page whose drawing begins the first lines below a
// Windows root line ("C:.", "D:\\FOTO"): one connector, or SURE lines of
// bars; code page 850 when none does.
ListingEncoding double_byte_drawing(std::string_view text) {
    std::array<int, DOUBLE_BYTE_DRAWINGS.size()> bars{};
    bool rooted = false;
    for (size_t n = 0; n < SHAPE_LINES && !text.empty(); ++n) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!rooted) {
            rooted = looks_like_root(line) && !line.starts_with('.');
            continue;
        }
        if (line.empty() || static_cast<unsigned char>(line[0]) < 0x80) continue;
        for (size_t i = 0; i < DOUBLE_BYTE_DRAWINGS.size(); ++i) {
            const DrawingSign sign = drawing_sign(line, DOUBLE_BYTE_DRAWINGS[i]);
            if (sign == DrawingSign::connector || (sign == DrawingSign::bar && ++bars[i] == SURE)) {
                return DOUBLE_BYTE_DRAWINGS[i].encoding;
            }
        }
    }
    return ListingEncoding::cp850;
}

}   // namespace

bool is_double_byte(ListingEncoding encoding) {
    return std::any_of(DOUBLE_BYTE_DRAWINGS.begin(), DOUBLE_BYTE_DRAWINGS.end(),
                       [encoding](const DoubleByteDrawing& drawing) { return drawing.encoding == encoding; });
}

EncodingFound listing_encoding(std::string_view head) {
    if (head.starts_with("\xFF\xFE")) return {ListingEncoding::utf16le, 2};
    if (head.starts_with("\xFE\xFF")) return {ListingEncoding::utf16be, 2};
    if (head.starts_with("\xEF\xBB\xBF")) return {ListingEncoding::utf8, 3};
    if (next_non_ascii(head) == head.size()) return {ListingEncoding::cp850, 0, true};
    if (looks_like_utf8(head)) return {ListingEncoding::utf8, 0};
    return {double_byte_drawing(head), 0};
}

ListingShape listing_shape(std::string_view head) {
    int ascii = 0;
    int paths = 0;
    bool indented = false;
    for (size_t n = 0; n < SHAPE_LINES && !head.empty() && ascii < SURE && paths < SURE; ++n) {
        const size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        switch (sign_of(line)) {
        case LineSign::drawn:
            return ListingShape::drawn_tree;
        case LineSign::narrow:
            return ListingShape::narrow_tree;
        case LineSign::linux:
            return ListingShape::linux_tree;
        case LineSign::ascii_connector:
            ++ascii;
            break;
        case LineSign::path:
            ++paths;
            break;
        case LineSign::indented:
            indented = true;
            break;
        case LineSign::none:
            break;
        }
    }
    // One path alone makes a flat list when no line is indented as a tree's
    // files are.
    const bool flat = paths >= 2 || (paths == 1 && !indented);
    return ascii == 0 && flat ? ListingShape::flat : ListingShape::ascii_tree;
}

LineText::LineText(ListingShape shape) {
    switch (shape) {
    case ListingShape::ascii_tree:
        for (const unsigned char c : std::string_view("- \\/:*?<>|+")) prefix_[c] = true;
        break;
    case ListingShape::linux_tree:
        separator_['/'] = has_separators_ = links_ = true;
        [[fallthrough]];
    case ListingShape::drawn_tree:
    case ListingShape::narrow_tree:
        for (const unsigned char c : std::string_view("- \\/:*?<>|+`\xB3\xC3\xC4\xC0\xA6\xFF")) prefix_[c] = true;
        break;
    case ListingShape::flat:
        separator_['/'] = separator_['\\'] = has_separators_ = headers_ = true;
        break;
    }
}

TextSpan LineText::text(const char* line, const char* line_end) const {
    if (headers_ && is_ls_header(std::string_view(line, static_cast<size_t>(line_end - line)))) {
        return {line_end, line_end};
    }
    while (line < line_end && prefix_[static_cast<unsigned char>(*line)]) ++line;
    if (links_) {
        const std::string_view rest(line, static_cast<size_t>(line_end - line));
        line_end = line + std::min(rest.find(LINK_ARROW), rest.size());
    }
    if (has_separators_) {
        for (const char* p = line_end; p > line; --p) {
            if (separator_[static_cast<unsigned char>(p[-1])]) return {p, line_end};
        }
    }
    return {line, line_end};
}
