#include <gtest/gtest.h>

#include "platform/folders.h"

namespace {

TEST(PosixPathsTest, OnlyASlashStartsAnAbsolutePath) {
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {{"/", true}, {"/media", true}, {"c:\\media", false}, {"\\\\server\\share", false}};
    for (const auto& c : cases) EXPECT_EQ(is_absolute_path(c.path), c.absolute) << c.path;
    EXPECT_STREQ(PATH_SEPARATOR, "/");
}

}   // namespace
