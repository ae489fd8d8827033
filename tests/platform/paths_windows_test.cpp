#include <gtest/gtest.h>

#include "platform/folders.h"

namespace {

TEST(WindowsPathsTest, DrivesUncNamesAndSeparatorsStartAnAbsolutePath) {
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {
        {"c:\\media", true}, {"D:/foto", true}, {"\\\\server\\share", true}, {"\\media", true}, {"/media", true},
        {"c:media", false},  {"1:\\x", false},  {"media\\disco", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_absolute_path(c.path), c.absolute) << c.path;
    EXPECT_STREQ(PATH_SEPARATOR, "\\");
}

}   // namespace
