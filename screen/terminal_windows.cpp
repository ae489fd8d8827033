// The Windows console back end: shows the in-memory console in a screen
// buffer of its own, cell by cell in code page 850, and reads the keys as
// the console's key codes from the console's input events.
#include <windows.h>

#include "screen/terminal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ending/ending.h"
#include "platform/wide_windows.h"
#include "screen/conio.h"
#include "screen/console_frame_windows.h"
#include "screen/terminal_common.h"
#include "text/result.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RENDER_INTERVAL = std::chrono::milliseconds(30);
// How long a wait for a key goes before it looks at the window's size again
// (a window made smaller or larger is not always told as an event).
constexpr DWORD SIZE_CHECK_MS = 200;
constexpr int MAX_FAILED_READS = 100;
constexpr UINT CELL_CODE_PAGE = 850;
constexpr WORD PLAIN_CELL = 7;
// While the program runs: keys one at a time without echo, size changes
// told as events, Ctrl+C and Ctrl+Break left to the system (they end the
// program, see ending/ending.h), and no quick edit, whose selection with the
// mouse would hold the program's output.
constexpr DWORD PROGRAM_INPUT_MODE = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// The console as the program found it.
struct Found {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    UINT output_code_page = 0;
    CONSOLE_CURSOR_INFO cursor{};
};
Found found;
// The screen buffer that the program draws in, active while it runs; the
// one it found is left as it was, and active again at the end.
HANDLE own_buffer = INVALID_HANDLE_VALUE;
std::atomic<bool> taken_over{false};

// Gives the console back as it was found. It runs on any thread: Ctrl+C,
// Ctrl+Break and closing the window are handled on a thread of their own.
void give_console_back() {
    if (!taken_over.exchange(false)) return;
    SetConsoleActiveScreenBuffer(found.output);
    SetConsoleCursorInfo(found.output, &found.cursor);
    SetConsoleMode(found.output, found.output_mode);
    SetConsoleMode(found.input, found.input_mode);
    SetConsoleOutputCP(found.output_code_page);
}

struct WindowSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const WindowSize&) const = default;
};

WindowSize window_size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(own_buffer, &info)) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

// The buffer as large as the window, so that the screen stands at its
// top-left with no scroll bars, and blank.
void fit_buffer_to(WindowSize size) {
    SetConsoleScreenBufferSize(own_buffer, COORD{static_cast<SHORT>(size.columns), static_cast<SHORT>(size.rows)});
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(own_buffer, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterA(own_buffer, ' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(own_buffer, PLAIN_CELL, cells, COORD{0, 0}, &written);
}

class WindowsConsole : public ConsoleBackend {
public:
    int read_key() override;
    void idle() override;
    int waiting_key() override;

private:
    void render();
    void show_console();
    void show_size_notice(WindowSize size);
    void take_event(const INPUT_RECORD& record);
    void read_events(DWORD wait_ms);

    std::deque<int> pending_;
    int failed_reads_ = 0;
    unsigned long shown_generation_ = ~0UL;
    WindowSize shown_size_{};
    Clock::time_point last_render_{};
};

// Made when the console is taken over, not before main, where running out
// of memory could not be told.
std::optional<WindowsConsole> windows_console;

void WindowsConsole::show_console() {
    const std::vector<CHAR_INFO> frame = console_frame();
    const COORD size{static_cast<SHORT>(console_width()), static_cast<SHORT>(console_height())};
    SMALL_RECT area{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
    WriteConsoleOutputA(own_buffer, frame.data(), size, COORD{0, 0}, &area);
    DWORD written = 0;
    for (const GlyphCell& cell : control_glyph_cells()) {
        WriteConsoleOutputCharacterW(own_buffer, &cell.glyph, 1, cell.at, &written);
    }
    SetConsoleCursorPosition(own_buffer, COORD{static_cast<SHORT>(wherex() - 1), static_cast<SHORT>(wherey() - 1)});
    shown_generation_ = console_generation();
}

// In place of a screen that does not fit: how large the window must be and
// how large it is, in its middle.
void WindowsConsole::show_size_notice(WindowSize size) {
    const SizeNotice notice = size_notice(size.columns, size.rows);
    const COORD at{static_cast<SHORT>(notice.column), static_cast<SHORT>(notice.row)};
    // Cut at the window's edge, as the buffer would wrap it onto the next row.
    const auto length = static_cast<DWORD>(std::min<size_t>(notice.text.size(), std::max(size.columns, 0)));
    DWORD written = 0;
    WriteConsoleOutputCharacterA(own_buffer, notice.text.data(), length, at, &written);
    SetConsoleCursorPosition(own_buffer, at);
    shown_generation_ = ~0UL;   // the screen is drawn whole once it fits
}

void WindowsConsole::render() {
    const WindowSize size = window_size();
    const bool resized = size != shown_size_;
    if (resized) {
        fit_buffer_to(size);
        shown_size_ = size;
    }
    if (!window_holds_console(size.columns, size.rows)) {
        if (resized) show_size_notice(size);
    } else if (resized || console_generation() != shown_generation_) {
        show_console();
    }
    last_render_ = Clock::now();
}

void WindowsConsole::idle() {
    if (Clock::now() - last_render_ < RENDER_INTERVAL) return;
    render();
}

void WindowsConsole::take_event(const INPUT_RECORD& record) {
    // While the size notice shows, keys do nothing.
    if (record.EventType != KEY_EVENT || !window_holds_console(shown_size_.columns, shown_size_.rows)) return;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const std::vector<int> codes = console_key_codes(ConsoleKeyEvent{
        key.bKeyDown != FALSE, key.wVirtualKeyCode, key.wVirtualScanCode, key.uChar.UnicodeChar, key.wRepeatCount});
    pending_.insert(pending_.end(), codes.begin(), codes.end());
}

// The events waiting, or none after `wait_ms` without one. A console that
// keeps refusing to be read is gone: the program ends as when its window
// is closed.
void WindowsConsole::read_events(DWORD wait_ms) {
    if (WaitForSingleObject(found.input, wait_ms) == WAIT_TIMEOUT) return;
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(found.input, records, static_cast<DWORD>(std::size(records)), &count)) {
        if (++failed_reads_ > MAX_FAILED_READS) end_by_signal(SIGTERM);
        return;
    }
    failed_reads_ = 0;
    for (DWORD i = 0; i < count; ++i) take_event(records[i]);
}

int WindowsConsole::read_key() {
    while (pending_.empty()) {
        render();
        read_events(SIZE_CHECK_MS);
    }
    const int key = pending_.front();
    pending_.pop_front();
    return key;
}

int WindowsConsole::waiting_key() {
    if (pending_.empty()) read_events(0);
    if (pending_.empty()) return -1;
    const int key = pending_.front();
    pending_.pop_front();
    return key;
}

// The console as it is before the program takes it over, or why it cannot
// be taken over.
Result<Found, std::string> console_as_found() {
    Found console;
    console.input = GetStdHandle(STD_INPUT_HANDLE);
    console.output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!GetConsoleMode(console.input, &console.input_mode) || !GetConsoleMode(console.output, &console.output_mode)) {
        return Result<Found, std::string>::failed("a console is needed on standard input and output");
    }
    if (!GetConsoleCursorInfo(console.output, &console.cursor)) {
        return Result<Found, std::string>::failed("the console's cursor cannot be read");
    }
    if (!IsValidCodePage(CELL_CODE_PAGE)) {
        return Result<Found, std::string>::failed("the system has no code page 850, which the screens are drawn in");
    }
    console.output_code_page = GetConsoleOutputCP();
    return console;
}

}   // namespace

bool terminal_start(std::string& problem) {
    if (!windows_console) windows_console.emplace();
    const Result<Found, std::string> console = console_as_found();
    if (!console.ok()) {
        problem = console.why();
        return false;
    }
    own_buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (own_buffer == INVALID_HANDLE_VALUE) {
        problem = "the console could not be set up: " + system_message(GetLastError());
        return false;
    }
    // From here on every abnormal end gives the console back first.
    found = console.value();
    at_abnormal_end(give_console_back);
    taken_over = true;
    SetConsoleOutputCP(CELL_CODE_PAGE);
    SetConsoleMode(found.input, PROGRAM_INPUT_MODE);
    SetConsoleActiveScreenBuffer(own_buffer);
    console_attach(&*windows_console);
    return true;
}

void terminal_stop() {
    if (own_buffer == INVALID_HANDLE_VALUE) return;
    console_attach(nullptr);
    give_console_back();
    CloseHandle(own_buffer);
    own_buffer = INVALID_HANDLE_VALUE;
}
