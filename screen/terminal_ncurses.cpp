#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "screen/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "ending/ending.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/terminal_common.h"
#include "text/cp850.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RENDER_INTERVAL = std::chrono::milliseconds(30);

constexpr int MAX_FAILED_READS = 100;

// The navigation keys as the console gives them: the extended prefix, then
// the key's scan code.
constexpr std::pair<int, int> EXTENDED_KEYS[] = {
    {KEY_UP, keycode::up},       {KEY_DOWN, keycode::down},     {KEY_LEFT, keycode::left},
    {KEY_RIGHT, keycode::right}, {KEY_PPAGE, keycode::page_up}, {KEY_NPAGE, keycode::page_down},
    {KEY_HOME, keycode::home},   {KEY_END, keycode::end},       {KEY_IC, keycode::insert},
    {KEY_DC, keycode::del},
};

// The console's colour bits are blue 1, green 2, red 4; curses has them the
// other way round.
short curses_colour(int console_colour, bool bright_available) {
    const int base = ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
    return static_cast<short>(bright_available && (console_colour & 8) ? base + 8 : base);
}

// Without colours (NO_COLOR) an attribute keeps its meaning through video
// modes: anything on a coloured ground (bars, windows, fields, highlights)
// is reversed; on a bright ground (the yellow and white cursor bars and
// labels) it is bold as well; on black, a bright text is bold; on any other
// ground, a bright text is bold and a text in a dark colour other than black
// is underlined (the marked keys on the status bar, a window's items).
attr_t monochrome_video(int attribute) {
    const int fg = attribute & 15;
    const int bg = (attribute >> 4) & 15;
    if (bg == 0) return (fg & 8) ? A_BOLD : A_NORMAL;
    if ((bg & 8) || (fg & 8)) return A_REVERSE | A_BOLD;
    return fg == 0 ? A_REVERSE : A_REVERSE | A_UNDERLINE;
}

bool colour_refused() {
    const char* no_color = std::getenv("NO_COLOR");
    return no_color && *no_color;
}

class Terminal : public ConsoleBackend {
public:
    int read_key() override;
    void idle() override;
    int waiting_key() override;
    void render();
    void use_colour(bool colour) { colour_ = colour; }

private:
    int pair_for(int attribute);
    attr_t video_for(int attribute);
    void queue_key(wint_t key, int status);
    void take_read(wint_t key, int status);
    bool too_small() const { return !window_holds_console(COLS, LINES); }
    void show_size_notice();
    void come_back();

    bool colour_ = false;
    std::array<short, 256> pairs_{};
    short next_pair_ = 1;
    std::deque<int> pending_;
    int failed_reads_ = 0;
    unsigned long shown_generation_ = ~0UL;
    Clock::time_point last_render_{};
};

// Made when the terminal is taken over, not before main, where running out
// of memory could not be told.
std::optional<Terminal> terminal;
SCREEN* terminal_screen = nullptr;

// What the handlers need, made ready at start so that they only write() and
// tcsetattr(): the bytes that leave the program's screen (keypad off, plain
// video, cursor shown, bottom-left, alternate screen left) and those that
// enter it again, with the terminal's modes before and during the program.
struct Restoring {
    char leave[512];
    size_t leave_length;
    char enter[512];
    size_t enter_length;
    termios shell_modes;
    termios program_modes;
};
Restoring restoring;
volatile sig_atomic_t taken_over = 0;
// Set when the program comes back from a suspension: draw everything again.
volatile sig_atomic_t resumed = 0;

void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Async-signal-safe.
void give_terminal_back() {
    if (!taken_over) return;
    write_all(STDOUT_FILENO, restoring.leave, restoring.leave_length);
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &restoring.shell_modes);
}

// Async-signal-safe.
void take_terminal_again() {
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &restoring.program_modes);
    write_all(STDOUT_FILENO, restoring.enter, restoring.enter_length);
}

bool ignored(int signal_number) {
    struct sigaction before {};
    return sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
}

// Ctrl+Z: the terminal as the shell had it while the program is stopped,
// the program's again when it goes on.
void suspend(int) {
    const int saved_errno = errno;
    give_terminal_back();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);   // stops here until SIGCONT
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    on_signal(SIGTSTP, suspend);
    take_terminal_again();
    resumed = 1;
    // The terminal may have another size by now: have curses look (and
    // wake a key read with KEY_RESIZE, which draws the screen again).
    raise(SIGWINCH);
    errno = saved_errno;
}

// The terminal is gone (hangup, end of input, read error): end as a hangup.
[[noreturn]] void end_as_hangup() { end_by_signal(SIGHUP); }

// A terminfo string that the terminal type has.
bool present(const char* capability) { return capability && capability != reinterpret_cast<const char*>(-1); }

std::string* collected = nullptr;
int collect_byte(int byte) {
    collected->push_back(static_cast<char>(byte));
    return byte;
}

// The terminal has hung up (or standard input is no longer there).
bool terminal_lost() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) < 0 || (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Appends a terminfo string, with its padding worked out, to `out`.
void add_string(std::string& out, const char* value) {
    if (!present(value)) return;
    collected = &out;
    tputs(value, 1, collect_byte);
    collected = nullptr;
}

void add_capability(std::string& out, const char* name) { add_string(out, tigetstr(name)); }

void keep(const std::string& bytes, char (&buffer)[512], size_t& length) {
    length = std::min(bytes.size(), sizeof buffer);
    std::memcpy(buffer, bytes.data(), length);
}

void prepare_restoring(const termios& shell_modes) {
    std::string leave;
    add_capability(leave, "rmkx");
    add_capability(leave, "sgr0");
    add_capability(leave, "op");
    add_capability(leave, "cnorm");
    if (const char* move_to = tigetstr("cup"); present(move_to)) {
        add_string(leave, tiparm(move_to, LINES - 1, 0));
    }
    add_capability(leave, "rmcup");
    std::string enter;
    add_capability(enter, "smcup");
    add_capability(enter, "smkx");
    add_capability(enter, "cnorm");
    keep(leave, restoring.leave, restoring.leave_length);
    keep(enter, restoring.enter, restoring.enter_length);
    restoring.shell_modes = shell_modes;
    tcgetattr(STDOUT_FILENO, &restoring.program_modes);
}

// Ctrl+S and Ctrl+Q are keys of the program, not the terminal's flow control.
void no_flow_control() {
    termios modes;
    if (tcgetattr(STDOUT_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

// Why TERM cannot be used, or nothing when it can.
const char* terminal_type_problem() {
    const char* type = std::getenv("TERM");
    if (!type || !*type) return "TERM is not set; a terminal type with cursor addressing is needed";
    int status = 0;
    if (setupterm(type, STDOUT_FILENO, &status) != OK) {
        return "unknown terminal type in TERM; one with cursor addressing is needed";
    }
    const bool addressable = present(tigetstr("cup"));
    del_curterm(cur_term);
    if (!addressable) return "the terminal type in TERM has no cursor addressing, which is needed";
    return nullptr;
}

// The process-wide ends give the terminal back first; Ctrl+Z suspends.
void install_handlers() {
    at_abnormal_end(give_terminal_back);
    if (!ignored(SIGTSTP)) on_signal(SIGTSTP, suspend);
}

int Terminal::pair_for(int attribute) {
    if (!colour_) return 0;
    const bool bright = COLORS >= 16;
    const int fg = attribute & 15;
    // Without sixteen colours a bright background shows as its dark twin.
    const int bg = bright ? (attribute >> 4) & 15 : (attribute >> 4) & 7;
    const int key = bg * 16 + fg;
    if (pairs_[key] == 0 && next_pair_ < COLOR_PAIRS && next_pair_ < 32767) {
        init_pair(next_pair_, curses_colour(fg, bright), curses_colour(bg, bright));
        pairs_[key] = next_pair_++;
    }
    return pairs_[key];
}

attr_t Terminal::video_for(int attribute) {
    if (!colour_) return monochrome_video(attribute);
    // With eight colours a bright foreground is drawn bold.
    return (COLORS < 16 && (attribute & 8)) ? A_BOLD : A_NORMAL;
}

// Back from a suspension: whatever the terminal shows is not the program's
// screen.
void Terminal::come_back() {
    resumed = 0;
    clearok(curscr, TRUE);
    shown_generation_ = ~0UL;
}

// In place of a screen that does not fit: how large the terminal must be
// and how large it is, in its middle.
void Terminal::show_size_notice() {
    const SizeNotice notice = size_notice(COLS, LINES);
    erase();
    attrset(A_NORMAL);
    mvaddnstr(notice.row, notice.column, notice.text.c_str(), COLS);
    refresh();
    shown_generation_ = ~0UL;   // the screen is drawn whole once it fits
    last_render_ = Clock::now();
}

void Terminal::render() {
    if (resumed) come_back();
    if (too_small()) {
        show_size_notice();
        return;
    }
    for (int y = 0; y < console_height(); ++y) {
        for (int x = 0; x < console_width(); ++x) {
            const Cell cell = console_cell(x + 1, y + 1);
            wchar_t glyph[2] = {static_cast<wchar_t>(cp850_to_unicode(cell.ch)), L'\0'};
            cchar_t shown;
            setcchar(&shown, glyph, video_for(cell.attr), static_cast<short>(pair_for(cell.attr)), nullptr);
            mvadd_wch(y, x, &shown);
        }
    }
    move(wherey() - 1, wherex() - 1);
    refresh();
    shown_generation_ = console_generation();
    last_render_ = Clock::now();
}

void Terminal::idle() {
    if (console_generation() == shown_generation_ && !resumed) return;
    if (Clock::now() - last_render_ < RENDER_INTERVAL) return;
    render();
}

void Terminal::queue_key(wint_t key, int status) {
    if (status != KEY_CODE_YES) {
        const std::vector<int> codes = character_codes(static_cast<char32_t>(key));
        pending_.insert(pending_.end(), codes.begin(), codes.end());
        return;
    }
    for (const auto& [curses_key, scan_code] : EXTENDED_KEYS) {
        if (key == static_cast<wint_t>(curses_key)) {
            pending_.insert(pending_.end(), {keycode::prefix_extended, scan_code});
            return;
        }
    }
    if (key == KEY_BACKSPACE) {
        pending_.push_back(keycode::backspace);
    } else if (key == KEY_ENTER) {
        pending_.push_back(keycode::enter);
    } else if (key >= KEY_F(1) && key <= KEY_F(10)) {
        pending_.insert(pending_.end(), {keycode::prefix_function, static_cast<int>(keycode::f1 + key - KEY_F(1))});
    }
}

int Terminal::read_key() {
    while (pending_.empty()) {
        render();
        wint_t key = 0;
        errno = 0;
        const int status = get_wch(&key);
        if (status == ERR) {
            // A signal (a resize, a return from Ctrl+Z) or a byte sequence
            // that is no character: read on. End of input or an error on a
            // terminal that has hung up, or reads that keep failing, mean
            // the terminal is gone.
            if (errno != EINTR && errno != EILSEQ && (terminal_lost() || ++failed_reads_ > MAX_FAILED_READS)) {
                end_as_hangup();
            }
            continue;
        }
        take_read(key, status);
    }
    const int key = pending_.front();
    pending_.pop_front();
    return key;
}

void Terminal::take_read(wint_t key, int status) {
    failed_reads_ = 0;
    if (status == KEY_CODE_YES && key == KEY_RESIZE) {
        clearok(curscr, TRUE);
        erase();
    } else if (!too_small()) {
        // While the size notice shows, keys do nothing.
        queue_key(key, status);
    }
}

int Terminal::waiting_key() {
    if (pending_.empty()) {
        wint_t key = 0;
        timeout(0);
        const int status = get_wch(&key);
        timeout(-1);
        if (status != ERR) take_read(key, status);
    }
    if (pending_.empty()) return -1;
    const int key = pending_.front();
    pending_.pop_front();
    return key;
}

}   // namespace

bool terminal_start(std::string& problem) {
    if (!terminal) terminal.emplace();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        problem = "a terminal is needed on standard input and output";
        return false;
    }
    if (const char* type_problem = terminal_type_problem()) {
        problem = type_problem;
        return false;
    }
    termios shell_modes;
    if (tcgetattr(STDOUT_FILENO, &shell_modes) != 0) {
        problem = "a terminal is needed on standard output";
        return false;
    }
    terminal_screen = newterm(nullptr, stdout, stdin);
    if (!terminal_screen) {
        problem = "the terminal could not be set up; one with cursor addressing is needed";
        return false;
    }
    set_term(terminal_screen);
    const bool colour = has_colors() && !colour_refused();
    if (colour) start_color();
    terminal->use_colour(colour);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(1);
    no_flow_control();
    prepare_restoring(shell_modes);
    taken_over = 1;
    install_handlers();
    console_attach(&*terminal);
    return true;
}

void terminal_stop() {
    if (!terminal_screen) return;
    console_attach(nullptr);
    taken_over = 0;
    endwin();
    delscreen(terminal_screen);
    terminal_screen = nullptr;
}
