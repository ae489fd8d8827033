#include <windows.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/signals.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGBREAK, SIGTERM};
constexpr Fault FAULTS[] = {{SIGSEGV, "invalid memory access (SIGSEGV)"},
                            {SIGFPE, "arithmetic error (SIGFPE)"},
                            {SIGILL, "illegal instruction (SIGILL)"},
                            {SIGABRT, "aborted (SIGABRT)"}};

// The handlers of the ending signals, which the console's control events
// run too. The console runs them on a thread of its own.
std::array<void (*)(int), NSIG> handlers{};

// Held by SignalsHeld and by a control event while its handler runs.
std::recursive_mutex& held_lock() {
    static std::recursive_mutex lock;
    return lock;
}

int signal_of_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default:   // the window closed, the user logging off, the system shutting down
        return SIGTERM;
    }
}

BOOL WINAPI on_control_event(DWORD event) {
    const int signal_number = signal_of_event(event);
    void (*handler)(int) = handlers[static_cast<size_t>(signal_number)];
    if (handler == nullptr) return FALSE;   // the system's own way: the process ends
    const std::lock_guard held(held_lock());
    handler(signal_number);
    return TRUE;
}

bool is_ending(int signal_number) {
    for (const int ending : ENDING_SIGNALS) {
        if (ending == signal_number) return true;
    }
    return false;
}

}   // namespace

std::span<const int> ending_signals() { return ENDING_SIGNALS; }
std::span<const Fault> faults() { return FAULTS; }

bool signal_left_at_default(int signal_number) {
    void (*before)(int) = std::signal(signal_number, SIG_DFL);
    std::signal(signal_number, before);
    return before == SIG_DFL;
}

void on_signal(int signal_number, void (*handler)(int)) {
    std::signal(signal_number, handler);
    if (!is_ending(signal_number)) return;
    handlers[static_cast<size_t>(signal_number)] = handler;
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

void die_by_signal(int signal_number) {
    // As Windows ends a console program on Ctrl+C, whatever ended it.
    if (is_ending(signal_number)) ExitProcess(STATUS_CONTROL_C_EXIT);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    std::_Exit(128 + signal_number);
}

void write_to_error(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

SignalsHeld::SignalsHeld() : before_{} { held_lock().lock(); }

SignalsHeld::~SignalsHeld() { held_lock().unlock(); }
