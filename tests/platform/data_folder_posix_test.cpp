/*
 * Checks how user_data_folder chooses on POSIX. An absolute XDG_DATA_HOME is used as given;
 * otherwise .local/share is added under HOME. Without a usable HOME the path is empty and a reason
 * is given.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/program.h"

namespace {

TEST(PosixDataFolderTest, XdgDataHomeWhenAbsoluteElseHomesLocalShare) {
    const struct {
        std::map<std::string, std::string> variables;
        std::string folder;   // empty: refused
    } cases[] = {
        {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share"},
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}}, "/home/u/.local/share"},   // not absolute
        {{{"HOME", "/home/u"}}, "/home/u/.local/share"},
        {{}, ""},
        {{{"HOME", ""}}, ""},
    };
    for (const auto& c : cases) {
        // The lambda answers each variable name from the case's map, and an absent name gives an
        // empty string, so an unset variable and an empty one look the same.
        const PathAnswer found = user_data_folder([&](const char* name) {
            const auto value = c.variables.find(name);
            return value == c.variables.end() ? std::string() : value->second;
        });
        EXPECT_EQ(found.path, c.folder);
        // A reason is expected exactly when no folder is found.
        EXPECT_EQ(found.why.empty(), !c.folder.empty()) << found.why;
    }
}

}   // namespace
