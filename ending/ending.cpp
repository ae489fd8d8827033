#include "ending/ending.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>

namespace {

// What the program leaves behind while it runs, undone on every abnormal end.
std::array<void (*)(), 8> undos{};

constexpr int ENDING_SIGNALS[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,  SIGPIPE, SIGPOLL};
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

void write_text(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Async-signal-safe.
void undo_everything() {
    for (void (*undo)() : undos) {
        if (undo) undo();
    }
}

bool left_at_default(int signal_number) {
    struct sigaction before {};
    return sigaction(signal_number, nullptr, &before) == 0 && (before.sa_flags & SA_SIGINFO) == 0 &&
           before.sa_handler == SIG_DFL;
}

// Ends the process by the signal itself, as if no handler were there.
[[noreturn]] void die_by(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    raise(signal_number);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    _exit(128 + signal_number);   // only if the signal did not end it
}

void end_on_signal(int signal_number) { end_by_signal(signal_number); }

const char* fault_name(int signal_number) {
    switch (signal_number) {
    case SIGSEGV:
        return "invalid memory access (SIGSEGV)";
    case SIGBUS:
        return "bus error (SIGBUS)";
    case SIGFPE:
        return "arithmetic error (SIGFPE)";
    case SIGILL:
        return "illegal instruction (SIGILL)";
    case SIGABRT:
        return "aborted (SIGABRT)";
    case SIGTRAP:
        return "trace trap (SIGTRAP)";
    default:
        return "fatal signal";
    }
}

// The program failed: the same, with a line on standard error.
void end_on_fault(int signal_number) {
    undo_everything();
    write_text("ombrev: ended by ");
    write_text(fault_name(signal_number));
    write_text("\n");
    die_by(signal_number);
}

// Out of memory, or any other way to std::terminate, on whatever thread.
[[noreturn]] void end_on_terminate() {
    const char* what = "ombrev: internal error, the program cannot go on\n";
    if (std::current_exception()) {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            what = "ombrev: out of memory\n";
        } catch (...) {
        }
    }
    undo_everything();
    write_text(what);
    _exit(2);
}

}   // namespace

void end_by_signal(int signal_number) {
    undo_everything();
    die_by(signal_number);
}

void on_signal(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void install_ending_handlers() {
    for (int signal_number : ENDING_SIGNALS) {
        if (left_at_default(signal_number)) on_signal(signal_number, end_on_signal);
    }
    for (int signal_number : FAULT_SIGNALS) on_signal(signal_number, end_on_fault);
    std::set_terminate(end_on_terminate);
}

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (int fault : FAULT_SIGNALS) sigdelset(&held, fault);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void at_abnormal_end(void (*undo)()) {
    for (auto& slot : undos) {
        if (!slot) {
            slot = undo;
            return;
        }
    }
}
