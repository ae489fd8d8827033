#include <gtest/gtest.h>

#include <string>

#include "text/cp850.h"
#include "text/utf8.h"

namespace {

// Every byte that is not part of a valid sequence reads as one '?': an
// overlong form never passes for the letter it spells.
TEST(Utf8, OnlyValidSequencesAreCharacters) {
    const struct {
        std::string utf8;
        std::string cp850;
    } cases[] = {
        {"citt\xC3\xA0", "citt\x85"},
        {"\xC1\x81pple.mp3", "??pple.mp3"},   // overlong 'A'
        {"\xE0\x81\x81", "???"},              // overlong, three bytes
        {"\xF0\x80\x81\x81", "????"},         // overlong, four bytes
        {"\xED\xA0\x80x", "???x"},            // a surrogate
        {"\xF4\x90\x80\x80", "????"},         // above U+10FFFF
        {"\xC3", "?"},                        // cut at the end
        {"\xC3x", "?x"},                      // cut before a letter
        {"\x80\xBF", "??"},                   // stray continuation bytes
        {"\xE2\x82\xAC", "?"},                // valid, but code page 850 lacks it
        {"\xF0\x9F\x98\x80!", "?!"},          // valid four-byte character
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_cp850(c.utf8), c.cp850) << c.utf8;
    EXPECT_EQ(typed_to_cp850("\xC1\x81pple"), "pple");
    const Utf8Char longest = decode_utf8("\xF4\x8F\xBF\xBF");
    EXPECT_TRUE(longest.valid);
    EXPECT_EQ(longest.code, 0x10FFFFu);
    EXPECT_EQ(longest.length, 4u);
}

}   // namespace
