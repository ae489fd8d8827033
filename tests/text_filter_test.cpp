#include <gtest/gtest.h>

#include <string>

#include "cli/output_filter.h"
#include "text/cp850.h"
#include "text/utf8.h"

namespace {

// Each byte of a sequence that is not valid UTF-8 is refused on its own.
TEST(Utf8DecodeTest, ShortestFormsOfRealCodePointsOnly) {
    const struct {
        std::string bytes;
        bool valid;
        char32_t code;
        size_t used;
    } cases[] = {
        {"A", true, U'A', 1},
        {"\xC3\xA0", true, 0xE0, 2},               // à
        {"\xE2\x82\xAC", true, 0x20AC, 3},         // €
        {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},   // the last code point
        {"\xC2\x80", true, 0x80, 2},               // a C1 control is well formed
        {"\xC1\x81", false, 0, 1},                 // overlong 'A'
        {"\xC0\xAF", false, 0, 1},                 // overlong '/'
        {"\xE0\x80\xAF", false, 0, 1},             // overlong '/' in three bytes
        {"\xF0\x80\x80\xAF", false, 0, 1},         // and in four
        {"\xED\xA0\x80", false, 0, 1},             // a surrogate
        {"\xF4\x90\x80\x80", false, 0, 1},         // above U+10FFFF
        {"\xF5\x80\x80\x80", false, 0, 1},
        {"\x80", false, 0, 1},       // a stray continuation byte
        {"\xE2\x82", false, 0, 1},   // cut short
        {"\xE2(\xAC", false, 0, 1},
    };
    for (const auto& c : cases) {
        const Utf8Char got = utf8_decode(c.bytes.data(), c.bytes.data() + c.bytes.size());
        EXPECT_EQ(got.valid, c.valid) << c.bytes;
        EXPECT_EQ(got.used, c.used) << c.bytes;
        EXPECT_EQ(got.code, c.valid ? c.code : 0) << c.bytes;
    }
}

TEST(Utf8DecodeTest, NamesReadStrictlyBecomeOneQuestionMarkPerBadByte) {
    EXPECT_EQ(utf8_to_cp850("\xC1\x81pple.mp3"), "??pple.mp3");
    EXPECT_EQ(utf8_to_cp850("\xED\xA0\x80x"), "???x");
    EXPECT_EQ(utf8_to_cp850("citt\xC3\xA0"), "citt\x85");
    EXPECT_EQ(typed_to_cp850("\xC1\x81pple"), "pple");
}

// What a terminal would take for a command never reaches it.
TEST(OutputFilterTest, ControlsAndStrayBytesAreShownAsQuestionMarks) {
    const struct {
        std::string in;
        std::string shown;
    } cases[] = {
        {"innocuo.jpg\x1B]2;titolo\x07\x1B[2J", "innocuo.jpg?]2;titolo??[2J"},
        {"a\tb\nc\rd", "a?b?c?d"},
        {std::string("nul\0x", 5), "nul?x"},
        {"del\x7F", "del?"},
        {"csi\xC2\x9B"
         "2J",
         "csi?2J"},   // U+009B, a C1 control
        {"raw\x9B"
         "2J",
         "raw?2J"},   // a lone byte that an 8-bit terminal takes for CSI
        {"\xC1\x81pple", "??pple"},
        {"Citt\xC3\xA0 \xE2\x82\xAC", "Citt\xC3\xA0 \xE2\x82\xAC"},
        {"\xC2\xA0no-break", "\xC2\xA0no-break"},   // U+00A0 is printable
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_safely(c.in), c.shown) << c.in;
        EXPECT_EQ(record_text(c.in, RecordBytes::shown), c.shown) << c.in;
    }
    EXPECT_EQ(record_text(std::string("a\tb\n\x1B\0c", 7), RecordBytes::raw), "a\tb\n\x1B?c");
}

}   // namespace
