// The results viewer after a search, on a console that draws nothing: the
// search screen runs as in the program, then the viewer pages through the
// media from the last one down, showing each one's first sub-pages, in the
// entries or in the paths, as a user holding the keys would.
//
//   quiet_viewer FOLDER WORD [--paths] [--media N] [--subpages K]
//
// Prints "search_seconds", "viewer_seconds", the slowest move to another
// medium (Page Down, or 'p' on the first one) and the slowest next sub-page
// (the right arrow), "media_shown" and "peak_rss_kib" (the whole process's
// VmHWM). With --paths it prints the 'p' alone too ("paths_key_seconds"),
// and the Enter that shows the first medium's entries ("entries_seconds").
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>

#include "screen/conio.h"
#include "screen/keys.h"
#include "search/search_screen.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "state/program_state.h"
#include "text/cp850.h"

namespace {

using Clock = std::chrono::steady_clock;

long peak_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

enum class Move { none, search, entries, paths, medium, subpage };

// The keys: the word and Enter, Enter on the completion line, then 'p'
// when asked, and for each medium K right arrows and a Page Down; Esc.
class ViewerConsole : public ConsoleBackend {
public:
    ViewerConsole(const std::string& word, bool paths, int media, int subpages) {
        for (char c : word) keys_.push_back({static_cast<unsigned char>(c), Move::none});
        keys_.push_back({keycode::enter, Move::search});
        keys_.push_back({keycode::enter, Move::entries});
        if (paths) keys_.push_back({'p', Move::paths});
        for (int m = 0; m < media; ++m) {
            for (int k = 0; k < subpages; ++k) {
                keys_.push_back({keycode::prefix_extended, Move::none});
                keys_.push_back({keycode::right, Move::subpage});
            }
            keys_.push_back({keycode::prefix_extended, Move::none});
            keys_.push_back({keycode::page_down, Move::medium});
        }
        keys_.push_back({keycode::esc, Move::none});
    }

    int read_key() override {
        const Clock::time_point now = Clock::now();
        const double since = std::chrono::duration<double>(now - last_).count();
        if (last_move_ == Move::search) search_seconds = since;
        if (last_move_ == Move::entries) entries_seconds = since;
        if (last_move_ == Move::paths) paths_key_seconds = since;
        if (last_move_ == Move::medium || last_move_ == Move::entries || last_move_ == Move::paths) {
            slowest_medium = std::max(slowest_medium, since);
            ++media_shown;
        }
        if (last_move_ == Move::subpage) slowest_subpage = std::max(slowest_subpage, since);
        if (last_move_ == Move::search) viewer_start_ = now;
        viewer_seconds = std::chrono::duration<double>(now - viewer_start_).count();
        if (keys_.empty()) return keycode::esc;
        const auto [key, move] = keys_.front();
        keys_.pop_front();
        last_move_ = move;
        last_ = Clock::now();
        return key;
    }

    double search_seconds = 0;
    double viewer_seconds = 0;
    double slowest_medium = 0;
    double slowest_subpage = 0;
    double entries_seconds = 0;
    double paths_key_seconds = 0;
    int media_shown = 0;

private:
    struct Key {
        int code;
        Move move;
    };
    std::deque<Key> keys_;
    Move last_move_ = Move::none;
    Clock::time_point last_ = Clock::now();
    Clock::time_point viewer_start_ = Clock::now();
};

}   // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quiet_viewer FOLDER WORD [--paths] [--media N] [--subpages K]\n");
        return 2;
    }
    bool paths = false;
    int media = 1000000;
    int subpages = 2;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--paths") == 0) {
            paths = true;
        } else if (std::strcmp(argv[i], "--media") == 0 && i + 1 < argc) {
            media = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--subpages") == 0 && i + 1 < argc) {
            subpages = std::atoi(argv[++i]);
        }
    }
    const Result<DriveC, std::string> made =
        chdir(argv[1]) == 0 ? drive_c_create() : Result<DriveC, std::string>::failed("");
    if (!made.ok()) {
        std::fprintf(stderr, "quiet_viewer: cannot enter %s or make a temporary folder\n", argv[1]);
        return 1;
    }
    const Shell shell(made.value());
    ViewerConsole console(utf8_to_cp850(argv[2]), paths, media, subpages);
    console_attach(&console);
    {
        ProgramState state;
        ombrev_main(state, shell);
        media = std::min(media, static_cast<int>(state.list_res.size()));
    }
    console_attach(nullptr);
    drive_c_remove();
    std::printf(
        "search_seconds %.3f\nviewer_seconds %.3f\nslowest_medium_seconds %.4f\nslowest_subpage_seconds %.4f\n"
        "entries_seconds %.4f\n",
        console.search_seconds, console.viewer_seconds, console.slowest_medium, console.slowest_subpage,
        console.entries_seconds);
    if (paths) std::printf("paths_key_seconds %.4f\n", console.paths_key_seconds);
    std::printf("media %d\npeak_rss_kib %ld\n", media, peak_kib());
    return 0;
}
