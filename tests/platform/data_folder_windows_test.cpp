/*
 * On Windows the folder is LOCALAPPDATA as given; when every lookup is empty, the path is empty
 * and a reason is given.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/program.h"

namespace {

TEST(WindowsDataFolderTest, LocalAppDataOrNone) {
    const auto local = [](const char* name) {
        return std::string(name) == "LOCALAPPDATA" ? "C:\\Users\\u\\AppData\\Local" : "";
    };
    EXPECT_EQ(user_data_folder(local).path, "C:\\Users\\u\\AppData\\Local");
    const PathAnswer none = user_data_folder([](const char*) { return std::string(); });
    EXPECT_TRUE(none.path.empty());
    EXPECT_FALSE(none.why.empty());
}

}   // namespace
