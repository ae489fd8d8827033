// What ends the process from outside or by a fault: POSIX signals; on
// Windows the C library's signals and the console's control events (Ctrl+C,
// Ctrl+Break, the window closed), which arrive as SIGINT, SIGBREAK and
// SIGTERM. The program's ending (ending/ending.h) is built on these.
#pragma once
#include <cstddef>
#include <span>

// A fault, and what it is in words, for standard error.
struct Fault {
    int signal_number;
    const char* name;
};

// The signals that end the program unless it handles them, and the faults.
std::span<const int> ending_signals();
std::span<const Fault> faults();

// Whether the signal still has its default action (not ignored, no handler).
bool signal_left_at_default(int signal_number);
// Installs a handler, every signal held while it runs. On Windows an ending
// signal's handler is also run for the console's matching control event.
void on_signal(int signal_number, void (*handler)(int));
// Ends the process by the signal, as if no handler were there.
[[noreturn]] void die_by_signal(int signal_number);
// Writes the text on standard error; async-signal-safe.
void write_to_error(const char* text);

// Holds off every signal but the faults while it lives, on this thread and
// on the threads it starts meanwhile (on Windows a console control event
// waits for it).
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    alignas(8) unsigned char before_[128];   // the signal mask before, where there is one
};
