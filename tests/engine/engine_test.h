// What the engine's tests share: a folder of their own for each test, and
// one archive searched as a search does, without any console.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/hit_paths.h"

// A new folder in the system's temporary folder, for a test alone.
std::string new_test_folder();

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

// The matched-lines text of an archive as the viewer reads it again after
// a search (empty when the archive is no longer the one scanned).
std::string walked_lines(const std::string& archive, const ArchiveStamp& scanned, const std::string& word);

SearchedArchive search_one(const std::string& name, const std::string& word);
