// The test back end and a fixture around it: keys come from a script, the
// console's cells are read back, and each test runs in a catalogue folder of
// its own with its own drive C: folder.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "screen/conio.h"
#include "shell/shell.h"
#include "state/program_state.h"
#include "tests/screen_shot.h"

// Thrown by the back end when a screen reads past the end of the script.
struct KeyScriptEnded {};

class ScriptedKeys : public ConsoleBackend {
public:
    std::deque<int> keys;
    std::function<void()> on_idle;       // a look at the screen during long work
    std::deque<int> typed_during_work;   // keys waiting when long work looks for them
    int read_key() override;
    int waiting_key() override {
        if (typed_during_work.empty()) return -1;
        const int key = typed_during_work.front();
        typed_during_work.pop_front();
        return key;
    }
    void idle() override {
        if (on_idle) on_idle();
    }
};

// The matched-lines text of a medium of the last search, read again from
// its archive as the viewer reads it.
std::string entries_of(const Elemento& medium);

// Checks that the screen shows the text from (x, y) on.
#define EXPECT_SCREEN(x, y, text)                                                                           \
    do {                                                                                                    \
        const std::string expected_text_ = (text);                                                          \
        EXPECT_EQ(ConsoleTest::text_at((x), (y), static_cast<int>(expected_text_.size())), expected_text_); \
    } while (0)

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends key codes, or the bytes of a text, to the script.
    void keys(std::initializer_list<int> codes);
    void type(const std::string& text);
    // Runs a screen until it returns; a read past the script fails the test.
    int run(const std::function<int()>& screen);
    size_t keys_left() const { return backend_.keys.size(); }
    // Called whenever long work lets the screen refresh (once per archive
    // block during a search).
    void during_work(std::function<void()> look) { backend_.on_idle = std::move(look); }
    // Keys typed while long work runs: the first look for keys finds them.
    void type_during_work(std::initializer_list<int> codes) { backend_.typed_during_work = codes; }

    // The code page 850 bytes of n cells from (x, y), and one cell's attribute.
    static std::string text_at(int x, int y, int n);
    static std::string row(int y) { return text_at(1, y, console_width()); }
    static int attr_at(int x, int y) { return console_cell(x, y).attr; }
    // True when every cell of the run holds the attribute.
    static bool attrs_are(int x, int y, int n, int attribute);

    // Writes a file (relative to the test's folder) byte for byte.
    void write_file(const std::string& name, const std::string& content);
    // A file's bytes (relative to the test's folder), and the sorted names
    // of everything in that folder.
    std::string content_of(const std::string& name) const;
    std::vector<std::string> names_here() const;

    // The screens as the program runs them, over the test's program state.
    int search_screen();
    int menu();
    int view_results();
    // The index of the last medium of the last search, -1 while there is none.
    int counter() const { return last_index(state.list_res); }

    // The test's own drive C: folder, and the interpreter over it that tells
    // `commands` of every command.
    void use_drive_c(DriveC drive_c);

    ProgramState state;
    ResultList& list_res = state.list_res;
    Shell shell;
    std::string folder;                  // the current folder during the test
    std::vector<std::string> commands;   // every shell command issued
    // The screen as it stood when the screen under test read the script's
    // key number n (from 0): what the user saw when pressing that key.
    static const ScreenShot& seen_at_key(size_t n);

private:
    ScriptedKeys backend_;
    std::string start_folder_;
};
