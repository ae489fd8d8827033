// What the engine's tests share: a folder of their own for each test, and
// one archive searched as a search does, without any console.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file (relative to the test's folder) byte for byte.
    void write_file(const std::string& name, const std::string& content) const;

    std::string folder;   // the current folder during the test

private:
    std::string start_folder_;
};

// The lines, each ended by CR LF, as a capture writes them.
inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A small medium's archive.
inline const std::string MEDIUM =
    crlf({"D:.", "+---Musica", "|       Concerto - Help.mp3", "|       help.txt", "\\---Foto"});

// What a search of the one archive gave.
struct SearchedArchive {
    bool opened = false;
    int count = 0;
    std::string lines;           // the matched-lines text
    std::string keyword_shown;   // the keyword as the completion line shows it
};

SearchedArchive search_one(const std::string& name, const std::string& word);
