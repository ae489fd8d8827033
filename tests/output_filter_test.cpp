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

}   // namespace
