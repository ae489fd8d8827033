/*
 * Runs each console test against a scripted back end. Keys come from a deque that the test fills,
 * and a snapshot of the screen is stored at every key read. SetUp clears the console, attaches the
 * back end, moves into a new folder and builds drive C: with a shell over it. TearDown undoes
 * these steps in reverse order. When a screen reads past the script, the back end throws; `run`
 * catches that and returns -1000, and the failure has already been recorded.
 */
#include "tests/console_fixture.h"

#include "tests/engine/engine_test.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "menu/main_menu.h"
#include "results/result_list.h"
#include "results/visual_res.h"
#include "search/search_screen.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "text/textfile.h"

namespace {

// The screen at each key read of the running test, in the order of the reads.
std::vector<ScreenShot> screens_seen;

}   // namespace

int ScriptedKeys::read_key() {
    // A default-built ScreenShot takes the console as it stands, as `text_at` relies on. It is
    // stored before the empty check, so the read past the end is kept too.
    screens_seen.emplace_back();
    if (keys.empty()) {
        ADD_FAILURE() << "a screen read a key past the end of the test's key script";
        // ADD_FAILURE does not stop the test, so the throw is what unwinds the screen back to
        // `run`.
        throw KeyScriptEnded{};
    }
    const int key = keys.front();
    keys.pop_front();
    return key;
}

void ConsoleTest::SetUp() {
    // The console is cleared before attaching, so no cells are left from an earlier test.
    console_reset();
    console_attach(&backend_);
    // The starting folder is saved before the move, so TearDown can return there.
    start_folder_ = std::filesystem::current_path().string();
    folder = new_test_folder();
    std::filesystem::current_path(folder);
    Result<DriveC, std::string> made = drive_c_create();
    ASSERT_TRUE(made.ok());
    use_drive_c(std::move(made.value()));
    // screens_seen lives at namespace scope and outlives each test, so it must be emptied here.
    screens_seen.clear();
}

void ConsoleTest::TearDown() {
    // The shell over the drive folder is dropped before that folder is removed.
    shell = Shell();
    console_attach(nullptr);
    drive_c_remove();
    std::filesystem::current_path(start_folder_);
    std::error_code ignored;
    // Owner rights are restored so that remove_all can clear a folder a test made read-only.
    // Errors go to `ignored`, so teardown never throws.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder, ignored);
}

void ConsoleTest::keys(std::initializer_list<int> codes) {
    for (int code : codes) backend_.keys.push_back(code);
}

void ConsoleTest::type(const std::string& text) {
    // The cast keeps high bytes positive: '\xC9' becomes 201, not -55.
    for (char c : text) backend_.keys.push_back(static_cast<unsigned char>(c));
}

int ConsoleTest::run(const std::function<int()>& screen) {
    try {
        return screen();
    } catch (const KeyScriptEnded&) {
        return -1000;
    }
}

void ConsoleTest::use_drive_c(DriveC drive_c) {
    shell = Shell(std::move(drive_c));
    // The observer keeps `this`, so the shell must not outlive the fixture.
    shell.observe([this](const std::string& command) { commands.push_back(command); });
}

int ConsoleTest::search_screen() { return ombrev_main(state, shell); }

int ConsoleTest::menu() { return static_cast<int>(main_menu(shell, state.list_res, state.browser_start)); }

int ConsoleTest::view_results() { return static_cast<int>(visual_res(state.list_res, counter())); }

std::string ConsoleTest::text_at(int x, int y, int n) { return ScreenShot().text_at(x, y, n); }

bool ConsoleTest::attrs_are(int x, int y, int n, int attribute) { return ScreenShot().attrs_are(x, y, n, attribute); }

// at() throws out_of_range when n is not below the number of key reads.
const ScreenShot& ConsoleTest::seen_at_key(size_t n) { return screens_seen.at(n); }

void ConsoleTest::write_file(const std::string& name, const std::string& content) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << content;
}

std::string ConsoleTest::content_of(const std::string& name) const {
    std::string content;
    // A missing file fails the test but still returns whatever was read.
    EXPECT_TRUE(read_whole_file(folder + "/" + name, content)) << name;
    return content;
}

std::vector<std::string> ConsoleTest::names_here() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no set order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string entries_of(const Elemento& medium) {
    return walked_lines(medium.places.archive, medium.places.stamp, medium.word);
}
