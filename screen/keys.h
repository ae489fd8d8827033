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

// A screen's key table: an array of entries, each a key and what the screen
// does on it (a value of the screen's own kind, or an action).
template <class Does>
struct KeyEntry {
    int key;
    Does does;
};

// The entry for the key in the table, or null when the table has none.
template <class Does, std::size_t N>
const KeyEntry<Does>* key_entry(const KeyEntry<Does> (&table)[N], int key) {
    for (const KeyEntry<Does>& entry : table) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}
