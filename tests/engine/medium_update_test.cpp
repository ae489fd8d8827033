// The medium's record beside each archive, and the comparison of an
// archive with a new capture of its medium.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_writer.h"
#include "engine/capture_archive.h"
#include "engine/medium_record.h"
#include "platform/folders.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "tests/engine/engine_test.h"

namespace fs = std::filesystem;

namespace {

class ChangeList : public ChangeSink {
public:
    void change(char sign, const std::string& path) override { lines.push_back(std::string(1, sign) + " " + path); }
    std::vector<std::string> lines;
};

class MediumUpdateTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        fs::create_directories("medium");
        fs::create_directory("catalogue");
        catalogue = folder + "/catalogue";
        prepare_archive_writing(catalogue);
    }

    // Captures the folder "medium" as M.txt, as the given work asks.
    Result<CaptureReport, CaptureFailure> capture(const CaptureWork& work) const {
        const Result<DriveC, std::string> made = drive_c_create();
        EXPECT_TRUE(made.ok());
        fs::current_path("medium");
        Result<CaptureReport, CaptureFailure> captured = capture_archive(Shell(made.value()), "M.txt", catalogue, work);
        fs::current_path("..");
        drive_c_remove();
        return captured;
    }

    // The changes since the archive was made, the archive replaced.
    std::vector<std::string> update() const {
        ChangeList list;
        const Result<CaptureReport, CaptureFailure> captured = capture(CaptureWork{nullptr, true, &list, true});
        EXPECT_TRUE(captured.ok() && captured.value().changes);
        if (captured.ok() && captured.value().changes) {
            EXPECT_EQ(captured.value().changes->added + captured.value().changes->removed, list.lines.size());
        }
        return list.lines;
    }

    static std::string content(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string catalogue;
};

// What the menu's creation saves (the default work) carries the record of
// the folder captured; the archive itself is the capture alone.
TEST_F(MediumUpdateTest, AnArchiveIsSavedWithTheRecordOfItsFolder) {
    write_file("medium/a.txt", "");
    const auto before = std::chrono::system_clock::now();
    const Result<CaptureReport, CaptureFailure> captured = capture(CaptureWork{});
    ASSERT_TRUE(captured.ok());
    EXPECT_TRUE(captured.value().recorded);
    EXPECT_FALSE(captured.value().changes);
    EXPECT_EQ(content("catalogue/M.txt"), crlf({".", "    a.txt", "    ", "Nessuna sottocartella esistente ", ""}));
    const std::optional<MediumRecord> record = read_record(catalogue, "M");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->folder, folder + PATH_SEPARATOR + "medium");
    EXPECT_EQ(record->captured.size(), 20u);
    EXPECT_EQ(record->captured.substr(0, 4),
              std::to_string(
                  static_cast<int>(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(before)}.year())));
    EXPECT_EQ(record->captured.back(), 'Z');
    // Only the archive and its record: nothing left over.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("catalogue")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"M.ombrev", "M.txt"}));
}

// A record reads back as written, whatever its values hold.
TEST_F(MediumUpdateTest, ARecordReadsBackAsItWasWritten) {
    const MediumRecord records[] = {
        {"/media/anna/CHIAVETTA", {"2c4e6f38-1111", "CHIAVETTA", "/"}, "2026-12-13T09:05:41Z"},
        {"/tmp/a\nfolder=/etc%0A\r%", {"", "", ""}, "2026-01-02T03:04:05Z"},
        {"C:\\Foto", {"0E8D-35B5", "ETICHETTA = 2", "/Foto/100%"}, "2026-01-02T03:04:05Z"},
    };
    for (const MediumRecord& record : records) {
        const std::string text = record_text(record, "M");
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), record.volume.id.empty() ? 3 : 6) << text;
        const std::optional<MediumRecord> read = parse_record(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->folder, record.folder);
        EXPECT_EQ(read->volume.id, record.volume.id);
        EXPECT_EQ(read->volume.label, record.volume.label);
        EXPECT_EQ(read->volume.inside, record.volume.inside);
        EXPECT_EQ(read->captured, record.captured);
    }
    EXPECT_FALSE(parse_record("# nothing\nid=1\n"));
    EXPECT_EQ(record_medium("FOTO.ombrev"), "FOTO");
    EXPECT_FALSE(record_medium(".FOTO.ombrev.12.0.tmp"));
    EXPECT_FALSE(record_medium("FOTO.txt"));
}

// Each update tells exactly the entries added and removed since the last:
// folders with all they hold, renamings as a removal and an addition, a
// file that became a folder of the same name, names that differ in case
// only.
TEST_F(MediumUpdateTest, AnUpdateTellsExactlyWhatChanged) {
    fs::create_directories("medium/Foto/2024");
    fs::create_directories("medium/Musica");
    for (const char* file : {"medium/b.txt", "medium/Foto/x.jpg", "medium/Foto/2024/y.jpg", "medium/Musica/z.mp3"})
        write_file(file, "");
    EXPECT_EQ(update(), (std::vector<std::string>{"+ b.txt", "+ Foto", "+ Foto/x.jpg", "+ Foto/2024",
                                                  "+ Foto/2024/y.jpg", "+ Musica", "+ Musica/z.mp3"}));
    EXPECT_EQ(update(), std::vector<std::string>{});

    write_file("medium/A.txt", "");
    write_file("medium/c.txt", "");
    write_file("medium/Foto/2024/B.jpg", "");
    fs::rename("medium/Musica", "medium/Audio");
    fs::remove_all("medium/Foto/2024/y.jpg");
    EXPECT_EQ(update(), (std::vector<std::string>{"+ A.txt", "+ c.txt", "+ Audio", "+ Audio/z.mp3", "+ Foto/2024/B.jpg",
                                                  "- Foto/2024/y.jpg", "- Musica", "- Musica/z.mp3"}));

    fs::remove("medium/b.txt");
    fs::create_directories("medium/b.txt/dentro");
    fs::remove_all("medium/Foto");
    EXPECT_EQ(update(), (std::vector<std::string>{"- b.txt", "+ b.txt", "+ b.txt/dentro", "- Foto", "- Foto/x.jpg",
                                                  "- Foto/2024", "- Foto/2024/B.jpg"}));
    EXPECT_EQ(update(), std::vector<std::string>{});
}

// Comparing saves nothing, and a medium without an archive yet is all new.
TEST_F(MediumUpdateTest, ComparingAloneSavesNothing) {
    write_file("medium/a.txt", "");
    ChangeList list;
    const Result<CaptureReport, CaptureFailure> captured = capture(CaptureWork{nullptr, true, &list, false});
    ASSERT_TRUE(captured.ok());
    ASSERT_TRUE(captured.value().changes);
    EXPECT_EQ(captured.value().changes->added, 1u);
    EXPECT_EQ(list.lines, std::vector<std::string>{"+ a.txt"});
    EXPECT_TRUE(fs::is_empty("catalogue"));
}

}   // namespace
