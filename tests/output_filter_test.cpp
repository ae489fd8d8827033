#include <gtest/gtest.h>

#include <string>

#include "cli/output_filter.h"

namespace {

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

// A format character that changes how a line reads (the Trojan Source
// trick: "foto<U+202E>gpj.exe" reads as "fotoexe.jpg") shows as '?'; those
// that real names need (the joiners, the direction marks) show as they are.
// To a program, the name goes as it is.
TEST(OutputFilterTest, FormatCharactersThatChangeTheLineAreShownAsQuestionMarks) {
    const std::string bidi_override = "foto\xE2\x80\xAEgpj.exe";
    for (const char* hidden : {"\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                               "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9",   // U+2066 to U+2069
                               "\xE2\x80\xA8", "\xE2\x80\xA9",                                   // U+2028, U+2029
                               "\xE2\x80\x8B", "\xEF\xBB\xBF"}) {                                // U+200B, U+FEFF
        EXPECT_EQ(shown_safely(std::string("a") + hidden + "b"), "a?b") << hidden;
    }
    for (const char* kept : {"\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x80\x8E", "\xE2\x80\x8F",      // U+200C to U+200F
                             "\xE2\x80\xA7", "\xE2\x80\xAF", "\xE2\x81\xA5", "\xE2\x81\xAA"}) {   // their neighbours
        EXPECT_EQ(shown_safely(std::string("a") + kept + "b"), std::string("a") + kept + "b") << kept;
    }
    EXPECT_EQ(shown_safely(bidi_override), "foto?gpj.exe");
    EXPECT_EQ(record_text(bidi_override, RecordBytes::raw), bidi_override);
}

}   // namespace
