#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archives/nuovo_archivio.h"
#include "cli/command_archive.h"
#include "engine/medium_name.h"
#include "engine/medium_record.h"
#include "menu/main_menu.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "shell/drive_c.h"
#include "tests/child_report.h"
#include "tests/console_fixture.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

using namespace keycode;

const char* const CAPTURE_COMMAND = "tree /f /a > c:/temp.obv";
// The archive of the folder Dati that the fixture makes.
const char* const DATI_ARCHIVE = ".\r\n|   a.txt\r\n|   \r\n+---Foto\r\n\\---Musica\r\n        x.mp3\r\n        \r\n";

class NuovoArchivioTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        fs::create_directories(folder + "/Dati/Musica");
        fs::create_directories(folder + "/Dati/Foto");
        write_file("Dati/a.txt", "");
        write_file("Dati/Musica/x.mp3", "");
    }

    // Any key past the information screen, Enter on the first entry of the
    // catalogue (the folder Dati) and '.' to choose it.
    void choose_dati() { keys({'x', enter, '.'}); }

    void create() {
        run([this] {
            nuovo_archivio(shell, state.browser_start);
            return 0;
        });
    }

    bool ran(const std::string& command) const {
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }
};

TEST_F(NuovoArchivioTest, InformationScreenThenTheBrowser) {
    keys({esc, esc});   // Esc on the information screen goes on too
    create();
    const ScreenShot& info = seen_at_key(0);
    EXPECT_EQ(info.text_at(31, 2, 18), "Ombrev Finder v2.0");
    EXPECT_EQ(info.text_at(6, 9, 6), "\xDA[ESC]");
    EXPECT_EQ(info.text_at(73, 15, 1), "\xD9");
    const std::string text = "Seleziona con il browser la cartella e premi . per selezionare";
    EXPECT_EQ(info.text_at(8, 11, static_cast<int>(text.size())), text);
    EXPECT_TRUE(info.attrs_are(8, 11, static_cast<int>(text.size()), 112));
    EXPECT_EQ(info.text_at(36, 13, 7), "  OK  \xDC");
    EXPECT_TRUE(info.attrs_are(36, 13, 6, 32));
    EXPECT_EQ(info.attr_at(42, 13), 112);
    EXPECT_EQ(info.text_at(36, 14, 7), " \xDF\xDF\xDF\xDF\xDF\xDF");
    EXPECT_TRUE(info.attrs_are(36, 14, 7, 112));
    EXPECT_EQ(seen_at_key(1).text_at(3, 2, 8), "Browser:");
}

// However the creation is left before the capture, nothing is captured and
// the catalogue is the current folder again.
TEST_F(NuovoArchivioTest, LeavingBeforeTheCaptureRunsNoCapture) {
    write_file("old.txt", "kept\r\n");
    const std::vector<std::vector<int>> scripts = {
        {'x', enter, esc},                  // Esc in the browser, inside Dati
        {'x', 'P', enter},                  // Enter on the file old.txt
        {'x', enter, '.', 'a', 'b', esc},   // Esc in the name entry
    };
    for (const auto& script : scripts) {
        for (int key : script) keys({key});
        create();
        EXPECT_EQ(keys_left(), 0u);
        EXPECT_EQ(fs::current_path(), fs::path(folder));
    }
    EXPECT_FALSE(ran(CAPTURE_COMMAND));
    EXPECT_EQ(names_here(), (std::vector<std::string>{"Dati", "old.txt"}));
}

TEST_F(NuovoArchivioTest, NameScreenAndNameEntry) {
    choose_dati();
    type("abcdefghij");
    keys({backspace});
    type(" .:\\/*?<>\"|");
    keys({esc});
    create();
    const size_t first = 3;   // the key read first by the name entry
    const ScreenShot& screen = seen_at_key(first);
    EXPECT_EQ(screen.text_at(12, 7, 6), "\xDA[ESC]");
    EXPECT_EQ(screen.text_at(67, 17, 1), "\xD9");
    const std::string prompt = "Inserisci il nome del file per salvare l'archivio: ";
    EXPECT_EQ(screen.text_at(15, 11, static_cast<int>(prompt.size())), prompt);
    EXPECT_TRUE(screen.attrs_are(15, 11, static_cast<int>(prompt.size()), 112));
    EXPECT_EQ(screen.text_at(34, 13, 12), std::string(12, ' '));
    EXPECT_TRUE(screen.attrs_are(34, 13, 12, 48));
    EXPECT_EQ(screen.text_at(36, 15, 7), "  OK  \xDC");
    EXPECT_EQ(screen.text_at(36, 16, 7), " \xDF\xDF\xDF\xDF\xDF\xDF");

    // The field after each key: eight characters at most, the ninth and
    // tenth replace the eighth; rejected characters change nothing.
    const std::vector<std::string> fields = {
        "a.txt",       "ab.txt",       "abc.txt",      "abcd.txt",     "abcde.txt",   "abcdef.txt",
        "abcdefg.txt", "abcdefgh.txt", "abcdefgi.txt", "abcdefgj.txt", "abcdefg.txt",
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        const ScreenShot& after = seen_at_key(first + 1 + i);
        EXPECT_EQ(after.text_at(34, 13, 12), fields[i] + std::string(12 - fields[i].size(), ' ')) << i;
        EXPECT_TRUE(after.attrs_are(34, 13, 12, 55)) << i;
    }
    EXPECT_EQ(text_at(34, 13, 12), "abcdefg.txt ");
    EXPECT_TRUE(attrs_are(34, 13, 12, 55));
    EXPECT_EQ(fs::current_path(), fs::path(folder));
}

// Backspace on an empty name, and a code 0 that ends the name's text.
TEST_F(NuovoArchivioTest, BackspaceOnEmptyAndACodeZero) {
    choose_dati();
    keys({backspace, 'a', 'b', 0, 'c', esc});
    create();
    EXPECT_EQ(seen_at_key(4).text_at(34, 13, 12), std::string(12, ' '));
    EXPECT_TRUE(seen_at_key(4).attrs_are(34, 13, 12, 55));
    EXPECT_EQ(text_at(34, 13, 12), "ab.txt      ");
}

TEST_F(NuovoArchivioTest, CreatesTheArchiveInTheCatalogueFromTheMenu) {
    write_file("disco.txt", "an earlier archive of that name\r\n");
    keys({enter});   // the menu's first item
    choose_dati();
    type("disco");
    keys({enter});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(content_of("disco.txt"), DATI_ARCHIVE);
    // Beside it, the record of its medium, as --archive saves it.
    EXPECT_EQ(names_here(), (std::vector<std::string>{"Dati", "disco.ombrev", "disco.txt"}));
    const std::optional<MediumRecord> record = read_record(folder, "disco");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->folder, folder + "/Dati");
    EXPECT_EQ(fs::current_path(), fs::path(folder));
    EXPECT_TRUE(ran(CAPTURE_COMMAND));
    EXPECT_TRUE(ran("del c:\\temp.obv"));
    EXPECT_FALSE(fs::exists(shell.drive_c().path("c:/temp.obv")));
    EXPECT_EQ(text_at(27, 22, 25), "Tree creato con successo!");
    EXPECT_TRUE(attrs_are(27, 22, 25, 10));
}

// The menu's archive carries the same record as --archive's of the same
// folder: the folder, its file system's identity, and the time's form.
TEST_F(NuovoArchivioTest, TheMenusRecordIsTheCommandLines) {
    keys({enter});
    choose_dati();
    type("menu");
    keys({enter});
    EXPECT_EQ(run([this] { return menu(); }), 0);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    EXPECT_EQ(command_archive("riga", folder + "/Dati", out, err), 0);
    std::fclose(out);
    std::fclose(err);
    const std::optional<MediumRecord> by_menu = read_record(folder, "menu");
    const std::optional<MediumRecord> by_command = read_record(folder, "riga");
    ASSERT_TRUE(by_menu && by_command);
    EXPECT_EQ(by_menu->folder, folder + "/Dati");
    EXPECT_EQ(by_menu->folder, by_command->folder);
    EXPECT_EQ(by_menu->volume.id, by_command->volume.id);
    EXPECT_EQ(by_menu->volume.label, by_command->volume.label);
    EXPECT_EQ(by_menu->volume.inside, by_command->volume.inside);
    EXPECT_EQ(by_menu->captured.size(), by_command->captured.size());
    // The same lines but the first (the archive's name) and the time.
    const auto lines_of = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t start = text.find('\n') + 1; start < text.size(); start = text.find('\n', start) + 1) {
            const std::string line = text.substr(start, text.find('\n', start) - start);
            if (line.rfind("captured=", 0) != 0) lines.push_back(line);
        }
        return lines;
    };
    EXPECT_EQ(lines_of(content_of("menu.ombrev")), lines_of(content_of("riga.ombrev")));
}

TEST_F(NuovoArchivioTest, AnAccentedNameIsTheArchivesFileName) {
    choose_dati();
    keys({'c', 'i', 't', 't', 0x85, enter});
    create();
    EXPECT_EQ(content_of("citt\xC3\xA0.txt"), DATI_ARCHIVE);
}

// The failure messages, each on the name screen below its window, each
// closed by a key; the capture is removed, an earlier archive is untouched.
TEST_F(NuovoArchivioTest, FailureMessages) {
    write_file("disco.txt", "old\r\n");
    struct Case {
        std::string name;
        bool drive_c;
        int column;
        std::string message;
    };
    const Case cases[] = {
        {"", true, 27, "Impossibile creare il file"},
        {"disco", false, 27, "Impossibile aprire il file"},
    };
    size_t read_before = 0;   // keys read by the earlier cases
    for (const Case& c : cases) {
        if (!c.drive_c) drive_c_remove();
        choose_dati();
        type(c.name);
        keys({enter, 'k'});
        create();
        EXPECT_EQ(keys_left(), 0u);
        read_before += 3 + c.name.size() + 2;
        const ScreenShot& shown = seen_at_key(read_before - 1);   // the message's key
        EXPECT_EQ(shown.text_at(c.column, 23, static_cast<int>(c.message.size())), c.message);
        EXPECT_TRUE(shown.attrs_are(c.column, 23, static_cast<int>(c.message.size()), 7));
        EXPECT_EQ(fs::current_path(), fs::path(folder));
        EXPECT_EQ(content_of("disco.txt"), "old\r\n");
        EXPECT_EQ(names_here(), (std::vector<std::string>{"Dati", "disco.txt"}));
        EXPECT_FALSE(fs::exists(shell.drive_c().path("c:/temp.obv")));
        commands.clear();
    }
}

// Root passes any folder's permissions; a child that gives up that power
// (keeping root's identity, so it still owns the catalogue) meets unreadable
// folders as any user does.
bool drop_permission_override() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2];
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return syscall(SYS_capset, &header, data) == 0;
}

// After the save, a pop-up tells how many folders could not be read; the
// archive is written all the same and the success message stays.
TEST_F(NuovoArchivioTest, UnreadableFoldersAreCountedInAPopUpAfterTheSave) {
    fs::create_directories(folder + "/Dati/Chiusa/dentro");
    fs::create_directories(folder + "/Dati/Musica/Vietata");
    write_file("Dati/Chiusa/segreto.txt", "");
    chmod((folder + "/Dati/Chiusa").c_str(), 0);
    chmod((folder + "/Dati/Musica/Vietata").c_str(), 0);
    const std::string seen = report_from_child([this] {
        if (!drop_permission_override()) return std::string("the child kept its privileges");
        choose_dati();
        type("disco");
        keys({enter, 'k'});
        create();
        const ScreenShot& popup = seen_at_key(9);
        return popup.text_at(6, 9, 6) + popup.text_at(8, 11, 55) + "|" + popup.text_at(27, 22, 25) + "|" +
               std::to_string(keys_left());
    });
    EXPECT_EQ(seen, "\xDA[ESC]2 cartelle non leggibili: nell'archivio risultano vuote|Tree creato con successo!|0");
    EXPECT_EQ(content_of("disco.txt"),
              ".\r\n|   a.txt\r\n|   \r\n+---Chiusa\r\n+---Foto\r\n\\---Musica\r\n"
              "    |   x.mp3\r\n    |   \r\n    \\---Vietata\r\n");
    chmod((folder + "/Dati/Chiusa").c_str(), 0755);
    chmod((folder + "/Dati/Musica/Vietata").c_str(), 0755);
}

TEST(CheckChar, RejectsExactlyTheElevenCharactersOfNoFileName) {
    std::string rejected;
    for (int code = 0; code < 256; ++code) {
        if (!check_char(static_cast<char>(code))) rejected += static_cast<char>(code);
    }
    EXPECT_EQ(rejected, " \"*./:<>?\\|");
}

}   // namespace
