#include "cli/output_filter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "text/utf8.h"

namespace {

// What acts on the terminal or on the text's layout instead of showing: the
// C0 controls, DEL and the C1 controls; the bidi embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069), which can make a name read
// otherwise than it is; the line and paragraph separators (U+2028, U+2029);
// the zero-width space (U+200B) and the byte-order mark (U+FEFF), which hide
// in a name. The joiners and the direction marks (U+200C to U+200F), which
// real names need, show.
bool is_unshown(char32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) || code == 0x200B ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

bool is_plain_ascii(char c) { return c >= 0x20 && c < 0x7F; }

// The text appended to `to` as shown_safely() writes it: printable ASCII
// goes over in runs, and only the rest is decoded.
void append_shown(std::string& to, std::string_view utf8) {
    while (!utf8.empty()) {
        const size_t plain =
            static_cast<size_t>(std::find_if_not(utf8.begin(), utf8.end(), is_plain_ascii) - utf8.begin());
        to.append(utf8.substr(0, plain));
        utf8.remove_prefix(plain);
        if (utf8.empty()) return;
        const Utf8Char decoded = decode_utf8(utf8);
        if (decoded.valid && !is_unshown(decoded.code)) {
            to.append(utf8.substr(0, decoded.length));
        } else {
            to += '?';
        }
        utf8.remove_prefix(decoded.length);
    }
}

// The text appended to `to` as a record of this kind holds it.
void append_record_text(std::string& to, std::string_view utf8, RecordBytes bytes) {
    if (bytes == RecordBytes::shown) return append_shown(to, utf8);
    const size_t from = to.size();
    to.append(utf8);
    std::replace(to.begin() + static_cast<std::ptrdiff_t>(from), to.end(), '\0', '?');
}

}   // namespace

std::string shown_safely(const std::string& utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    append_shown(shown, utf8);
    return shown;
}

std::string record_text(const std::string& utf8, RecordBytes bytes) {
    std::string text;
    append_record_text(text, utf8, bytes);
    return text;
}

RecordBytes record_bytes_for(FILE* out, bool null_ended) {
    return null_ended && !is_terminal(out) ? RecordBytes::raw : RecordBytes::shown;
}

void RecordFormat::add_line(std::string& to, std::string_view medium, std::string_view what) const {
    append_record_text(to, medium, bytes_);
    to += '\t';
    append_record_text(to, what, bytes_);
    to += end_;
}

void RecordFormat::add_record(std::string& to, std::string_view what) const {
    append_record_text(to, what, bytes_);
    to += end_;
}

RecordOutput::RecordOutput(FILE* out, FILE* err, bool null_ended)
    : out_(out), err_(err), format_(record_bytes_for(out, null_ended), null_ended) {}

bool RecordOutput::line(const std::string& medium, const std::string& what) {
    record_.clear();
    format_.add_line(record_, medium, what);
    return write(record_);
}

bool RecordOutput::record(const std::string& what) {
    record_.clear();
    format_.add_record(record_, what);
    return write(record_);
}

bool RecordOutput::records(const std::string& text) { return text.empty() || write(text); }

bool RecordOutput::write(const std::string& record) {
    if (failed_) return false;
    if (!write_text(out_, record)) fail();
    return !failed_;
}

bool RecordOutput::finish() {
    if (!failed_ && std::fflush(out_) != 0) fail();
    return !failed_;
}

void RecordOutput::fail() {
    failed_ = true;
    if (!reader_gone(errno)) {
        write_text(err_, std::string("ombrev: cannot write to standard output: ") + std::strerror(errno) + "\n");
    }
}
