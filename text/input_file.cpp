/*
 * Wraps ReadableFile with a byte budget: for regular_only, left_ starts at the size recorded at
 * opening and counts down with each read, so reading ends there even if the file grows. seek
 * recomputes the budget from the new offset.
 */
#include "text/input_file.h"

InputFile::InputFile(const std::string& path, Kind kind)
    : file_(path, kind == Kind::regular_only),
      left_(kind == Kind::regular_only && file_.is_open() ? file_.stamp().size : -1) {}

long InputFile::read_some(char* out, size_t size) {
    if (!file_.is_open()) return -1;
    if (left_ >= 0 && static_cast<unsigned long long>(left_) < size) size = static_cast<size_t>(left_);
    if (size == 0) return 0;
    const long got = file_.read_some(out, size);
    if (got > 0 && left_ >= 0) left_ -= got;
    return got;
}

bool InputFile::seek(long long offset) {
    if (!file_.is_open() || left_ < 0 || offset < 0 || offset > file_.stamp().size) return false;
    if (!file_.seek(offset)) return false;
    left_ = file_.stamp().size - offset;
    return true;
}
