// How the program ends when it does not return from main: a signal, a
// fault, running out of memory. Every mode, the screen and the command
// line alike, installs the same handlers at start, and each part that
// leaves something behind (a terminal taken over, a private folder, a
// partial archive) tells what undoes it.
#pragma once
#include "platform/signals.h"

// Installs the handlers, before anything else runs:
// - HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU, SYS, PIPE
//   and POLL undo what the program left and end it by that signal; one that
//   was ignored at start (nohup, a background job) stays ignored, and one
//   that already has a handler (a sanitizer's) keeps it;
// - SEGV, BUS, FPE, ILL, ABRT and TRAP do the same and say on standard
//   error which fault it was; the signal is raised again, so the shell sees
//   it and a core is still dumped;
// - std::terminate (running out of memory among its causes) undoes the
//   same and ends with "ombrev: out of memory" (or an internal error) and
//   status 2.
// On Windows the signals are INT, BREAK and TERM, which the console's
// Ctrl+C, Ctrl+Break and closing the window raise too, and the faults SEGV,
// FPE, ILL and ABRT.
void install_ending_handlers();

// Adds what an abnormal end undoes, called in the order added. It may run
// inside a signal handler, so it must be async-signal-safe. Up to eight.
void at_abnormal_end(void (*undo)());

// Handlers are installed with on_signal (every signal held while one
// runs), and SignalsHeld holds off every signal but the faults, so that
// what an abnormal end undoes and its record in memory change together
// (platform/signals.h).

// Undoes everything and ends by the signal, as the handlers above do.
[[noreturn]] void end_by_signal(int signal_number);
