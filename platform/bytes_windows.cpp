#include <string_view>

#include "platform/bytes.h"

// The Windows C library has no memrchr.
const char* last_byte(const char* begin, char byte, size_t size) {
    const size_t at = std::string_view(begin, size).rfind(byte);
    return at == std::string_view::npos ? nullptr : begin + at;
}
