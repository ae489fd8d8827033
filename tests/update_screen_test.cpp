// The main menu's update of the connected media, on the console grid: each
// medium's line, its progress, the pages, Esc, and names that could act on
// a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/capture_archive.h"
#include "engine/medium_record.h"
#include "media/update_screen.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "tests/console_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace keycode;

// Checks that the screen `shot` shows the text from (x, y) on.
#define EXPECT_SHOWS(shot, x, y, text)                                                                \
    do {                                                                                              \
        const std::string expected_text_ = (text);                                                    \
        EXPECT_EQ((shot).text_at((x), (y), static_cast<int>(expected_text_.size())), expected_text_); \
    } while (0)

constexpr int SUCCESS_COLOUR = 10;
constexpr int PROGRESS_COLOUR = 14;

class UpdateScreenTest : public ConsoleTest {
protected:
    // Makes the medium NAME's archive and record from the folder media/NAME,
    // made with the files given, as the creation does.
    void make_medium(const std::string& name, const std::vector<std::string>& files) {
        const std::string medium = folder + "/media/" + name;
        fs::create_directories(medium);
        for (const std::string& file : files) write_file("media/" + name + "/" + file, "");
        fs::current_path(medium);
        const Result<CaptureReport, CaptureFailure> captured = capture_archive(shell, name + ".txt", folder);
        fs::current_path(folder);
        ASSERT_TRUE(captured.ok() && captured.value().recorded) << name;
    }

    // A record of a folder that is not there, and an empty archive beside it.
    void make_away(const std::string& name) {
        write_file(name + ".txt", "");
        ASSERT_TRUE(write_record(folder, name, MediumRecord{folder + "/gone/" + name, {}, "2026-01-02T03:04:05Z"}));
    }

    int update() {
        return run([this] {
            update_connected_media(shell);
            return 0;
        });
    }
};

// A connected medium captured again shows what changed, and its archive is
// replaced; one not connected is left alone. During the capture its line
// shows its progress; at the end the status bar tells how many were
// updated, and a key goes back.
TEST_F(UpdateScreenTest, ShowsEachMediumsChangesOrThatItIsNotConnected) {
    make_medium("FOTO", {"a.jpg", "b.jpg"});
    make_away("ALTRO");
    fs::remove("media/FOTO/a.jpg");
    for (const char* file : {"media/FOTO/c.jpg", "media/FOTO/d.jpg"}) write_file(file, "");
    fs::create_directory("media/FOTO/Nuove");
    std::vector<std::string> progress;
    during_work([&progress] {
        if (ConsoleTest::text_at(14, 6, 28) == "aggiornamento in corso . . ." && attr_at(14, 6) == PROGRESS_COLOUR)
            progress.push_back(ConsoleTest::text_at(3, 6, 48));
    });
    keys({'x'});
    update();
    EXPECT_EQ(keys_left(), 0u);
    const ScreenShot& end = seen_at_key(0);
    EXPECT_SHOWS(end, 3, 4, "Aggiornamento dei supporti collegati");
    EXPECT_SHOWS(end, 3, 5, "ALTRO      non collegato ");
    EXPECT_SHOWS(end, 3, 6, "FOTO       +3 -1  ");
    EXPECT_TRUE(end.attrs_are(14, 6, 5, SUCCESS_COLOUR));
    EXPECT_SHOWS(end, 2, 25, "Pag 1/1");
    EXPECT_SHOWS(end, 16, 25, "1/2 aggiornati - Un tasto torna alla ricerca");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "FOTO       aggiornamento in corso . . . 0 voci  ");
    EXPECT_NE(content_of("FOTO.txt").find("c.jpg"), std::string::npos);
    EXPECT_EQ(content_of("FOTO.txt").find("a.jpg"), std::string::npos);
    EXPECT_EQ(content_of("ALTRO.txt"), "");
    EXPECT_EQ(names_here(),
              (std::vector<std::string>{"ALTRO.ombrev", "ALTRO.txt", "FOTO.ombrev", "FOTO.txt", "media"}));
    EXPECT_FALSE(fs::exists(shell.drive_c().path("c:/temp.obv")));
}

// Esc during a capture abandons it: the archive and its record stay as they
// were, nothing is left behind, and the screen ends at once.
TEST_F(UpdateScreenTest, EscDuringACaptureLeavesTheArchiveAsItWas) {
    make_medium("FOTO", {"a.jpg"});
    const std::string archive = content_of("FOTO.txt");
    const std::string record = content_of("FOTO.ombrev");
    write_file("media/FOTO/b.jpg", "");
    type_during_work({esc});
    update();
    EXPECT_EQ(content_of("FOTO.txt"), archive);
    EXPECT_EQ(content_of("FOTO.ombrev"), record);
    EXPECT_EQ(names_here(), (std::vector<std::string>{"FOTO.ombrev", "FOTO.txt", "media"}));
    EXPECT_FALSE(fs::exists(shell.drive_c().path("c:/temp.obv")));
}

// More media than a page holds: the page follows the medium being updated,
// and at the end the page keys turn the pages; another key goes back.
TEST_F(UpdateScreenTest, ManyMediaArePagedWithinTheFrame) {
    std::vector<std::string> names;
    for (int k = 0; k < 25; ++k) {
        names.push_back("M" + std::string(k < 10 ? "0" : "") + std::to_string(k));
        make_away(names.back());
    }
    keys({prefix_extended, page_up, prefix_extended, page_up, 'P', 'x'});
    update();
    EXPECT_EQ(keys_left(), 0u);
    const ScreenShot& last_page = seen_at_key(0);
    EXPECT_SHOWS(last_page, 2, 25, "Pag 2/2");
    EXPECT_SHOWS(last_page, 3, 5, "M19        non collegato");
    EXPECT_SHOWS(last_page, 3, 10, "M24        non collegato");
    EXPECT_EQ(last_page.text_at(3, 11, 24), std::string(24, ' '));
    EXPECT_SHOWS(last_page, 16, 25, "0/25 aggiornati - Pag\x1E\x1F pagine - Un tasto torna alla ricerca");
    for (size_t key : {2u, 3u}) {   // Page Up, and again on the first page
        EXPECT_SHOWS(seen_at_key(key), 2, 25, "Pag 1/2");
        EXPECT_SHOWS(seen_at_key(key), 3, 5, "M00");
        EXPECT_SHOWS(seen_at_key(key), 3, 23, "M18");
    }
    EXPECT_SHOWS(seen_at_key(5), 3, 5, "M19");             // P, as the down arrow's code
    EXPECT_EQ(seen_at_key(5).text_at(80, 1, 1), "\xBB");   // the frame's right side whole
    EXPECT_EQ(seen_at_key(5).text_at(80, 3, 1), "\xB9");
    EXPECT_EQ(seen_at_key(5).text_at(80, 24, 1), "\xBC");
    for (int y = 4; y <= 23; ++y) EXPECT_EQ(seen_at_key(5).text_at(80, y, 1), "\xBA") << y;
}

// A name that breaks the rules of a medium's name (too long, a control
// byte) is told so, and shown cut to its field with every byte a glyph.
TEST_F(UpdateScreenTest, HostileNamesStayInTheirField) {
    make_away("LUNGHISSIMONOME");
#ifndef _WIN32   // Windows holds no control byte in a file name
    make_away("a\x1B[2J\x07");
#endif
    keys({'x'});
    update();
    const ScreenShot& end = seen_at_key(0);
    EXPECT_SHOWS(end, 3, 5, "LUNGHISSIM nome non valido");
#ifndef _WIN32
    EXPECT_SHOWS(end, 3, 6, "a\x1B[2J\x07     nome non valido");
#endif
    for (int y = 2; y <= 23; ++y) {
        if (y == 3) continue;
        EXPECT_EQ(end.text_at(1, y, 1), "\xBA") << y;
        EXPECT_EQ(end.text_at(80, y, 1), "\xBA") << y;
    }
}

}   // namespace
