/*
 * Handles signals through sigaction and the thread's mask: handlers run with every signal blocked,
 * SignalsHeld blocks all but the faults and later restores the saved mask, and die_by_signal
 * brings back the default action so the process ends as that signal ends it.
 */
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/signals.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,  SIGPIPE, SIGPOLL};
constexpr Fault FAULTS[] = {
    {SIGSEGV, "invalid memory access (SIGSEGV)"}, {SIGBUS, "bus error (SIGBUS)"}, {SIGFPE, "arithmetic error (SIGFPE)"},
    {SIGILL, "illegal instruction (SIGILL)"},     {SIGABRT, "aborted (SIGABRT)"}, {SIGTRAP, "trace trap (SIGTRAP)"}};

}   // namespace

std::span<const int> ending_signals() { return ENDING_SIGNALS; }
std::span<const Fault> faults() { return FAULTS; }

bool signal_left_at_default(int signal_number) {
    struct sigaction before {};
    // With SA_SIGINFO set the handler sits in sa_sigaction, so sa_handler alone cannot show the
    // default.
    return sigaction(signal_number, nullptr, &before) == 0 && (before.sa_flags & SA_SIGINFO) == 0 &&
           before.sa_handler == SIG_DFL;
}

void on_signal(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void die_by_signal(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    raise(signal_number);
    // Inside a handler the signal is blocked, so raise only leaves it pending; unblocking just
    // this one delivers it with its default action.
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    _exit(128 + signal_number);   // only if the signal did not end it
}

void write_to_error(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

static_assert(sizeof(sigset_t) <= 128, "SignalsHeld keeps a signal mask");

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (const Fault& fault : FAULTS) sigdelset(&held, fault.signal_number);
    // SIGKILL and SIGSTOP are in the full set but cannot be blocked; the faults stay unblocked so
    // a real fault still reaches its handler.
    pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(before_));
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(before_), nullptr); }
