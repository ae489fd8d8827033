/*
 * Finds the last matching byte with memrchr, which gives null when none.
 */
#include <cstring>

#include "platform/bytes.h"

const char* last_byte(const char* begin, char byte, size_t size) {
    return static_cast<const char*>(memrchr(begin, static_cast<unsigned char>(byte), size));
}
