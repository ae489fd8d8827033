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

// A typed path is a real Windows path: the drive and the UNC name stay.
TEST(WindowsPathsTest, ATypedPathStaysAsTyped) {
    for (const char* typed : {"c:\\media", "\\\\server\\share\\foto", "..", "D:\\città"}) {
        EXPECT_EQ(typed_folder_path(typed), typed);
    }
}

}   // namespace
