/*
 * Reads a file's lines through one 64 KiB buffer, then hands out the unread rest of that buffer
 * before reading the file further, so raw byte reading can follow line reading without losing
 * bytes. Whole-file reading and CR LF line writing use standard streams directly.
 */
#include "text/textfile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

constexpr size_t BLOCK = 64 * 1024;

}   // namespace

TextReader::TextReader(const std::string& path) : file_(path), buffer_(BLOCK) {}

bool TextReader::fill() {
    const long got = file_.read_some(buffer_.data(), buffer_.size());
    // A read error ends the file as its end does.
    if (got <= 0) return false;
    pos_ = 0;
    len_ = static_cast<size_t>(got);
    return true;
}

bool TextReader::next_line(std::string& line, bool& ended) {
    line.clear();
    bool any = false;
    for (;;) {
        // When the buffer runs out and cannot be refilled, `any` tells whether bytes came since
        // the call began: a last line with no LF is returned with ended false, and a call at the
        // end returns false.
        if (pos_ == len_ && !fill()) {
            ended = false;
            return any;
        }
        any = true;
        const char* start = buffer_.data() + pos_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
        // With no LF left in this block, the line goes on into the next block, so a line longer
        // than a block is kept whole.
        if (!lf) {
            line.append(start, len_ - pos_);
            pos_ = len_;
            continue;
        }
        line.append(start, static_cast<size_t>(lf - start));
        pos_ += static_cast<size_t>(lf - start) + 1;
        // Only the one CR right before the LF goes, even when it was the last byte of the previous
        // block: "a\r\r\n" gives "a\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ended = true;
        return true;
    }
}

long TextReader::read_bytes(char* out, size_t size) {
    // Buffered bytes come first, and only they are given even when fewer than size, so a short
    // count here is not the end.
    if (pos_ < len_) {
        const size_t n = std::min(size, len_ - pos_);
        std::memcpy(out, buffer_.data() + pos_, n);
        pos_ += n;
        return static_cast<long>(n);
    }
    return file_.read_some(out, size);
}

bool read_whole_file(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool write_text_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) out << line << "\r\n";
    out.flush();
    return static_cast<bool>(out);
}
