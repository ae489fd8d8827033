// Byte searches that the C libraries offer unevenly.
#pragma once
#include <cstddef>

// The last `byte` among the `size` bytes at `begin`, or null.
const char* last_byte(const char* begin, char byte, size_t size);
