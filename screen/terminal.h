// The terminal back end: shows the in-memory console on the real terminal
// with ncursesw and reads its keys as console key codes.
#pragma once
#include <string>

// Takes over the terminal (alternate screen, no echo, no flow control) and
// attaches itself to the console. False, with what is missing in `problem`,
// when standard input or output is not a terminal or TERM names no terminal
// type with cursor addressing; nothing is drawn then.
//
// From here on every way the program can end gives the terminal back:
// Ctrl+C, SIGTERM, SIGHUP, SIGQUIT and a lost terminal end as the signal
// would; SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT also say so on standard
// error and are raised again, so the shell sees them; running out of memory
// and std::terminate say so and end with status 2. Ctrl+Z suspends with the
// terminal given back and draws the screen again on return.
bool terminal_start(std::string& problem);
// Gives the terminal back as it was. Safe to call more than once.
void terminal_stop();
// Adds a removal of temporary files to what every abnormal end does (the
// signals and failures above). It may run inside a signal handler, so it
// must be async-signal-safe. Up to four.
void terminal_at_signal(void (*cleanup)());
