// A fresh folder under the system's temporary folder for each test, whose
// name holds a letter beyond ASCII; the test may enter it, and it is removed
// after the test with all it holds.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TemporaryFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        const std::string name = "ombrev-platform-città-" + std::to_string(std::random_device{}());
        folder_ = std::filesystem::temp_directory_path() / std::filesystem::u8path(name);
        ASSERT_TRUE(std::filesystem::create_directory(folder_));
    }
    void TearDown() override {
        std::filesystem::current_path(start_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder() const {
        const std::u8string utf8 = folder_.u8string();
        return std::string(utf8.begin(), utf8.end());
    }
    // The path of `name` (UTF-8) in the folder.
    std::string in(const std::string& name) const { return folder() + "/" + name; }
    // Writes a file (UTF-8 path) byte for byte.
    static void write(const std::string& path, const std::string& content) {
        std::ofstream(std::filesystem::u8path(path), std::ios::binary) << content;
    }

    std::filesystem::path start_;
    std::filesystem::path folder_;
};
