// The codes that the console's key reader gives, one per read. A navigation
// key arrives as a prefix (function or extended) and then its second code;
// the second codes are also the capital letters typed on their own.
#pragma once
#include <cstddef>

namespace keycode {

constexpr int backspace = 8;
constexpr int enter = 13;
constexpr int esc = 27;
constexpr int prefix_function = 0;
constexpr int prefix_extended = 224;

constexpr int up = 72;          // H
constexpr int page_up = 73;     // I
constexpr int left = 75;        // K
constexpr int right = 77;       // M
constexpr int down = 80;        // P
constexpr int page_down = 81;   // Q
constexpr int home = 71;        // G
constexpr int end = 79;         // O
constexpr int insert = 82;      // R
constexpr int del = 83;         // S
// F1 to F10 follow each other from here, after the function prefix.
constexpr int f1 = 59;   // ;

}   // namespace keycode

// A screen's key table is an array of entries with a `key` member; this is
// the entry for the key, or null when the table has none.
template <class Entry, std::size_t N>
const Entry* key_entry(const Entry (&table)[N], int key) {
    for (const Entry& entry : table) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}
