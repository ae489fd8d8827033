// The terminal back end: shows the in-memory console on the real terminal
// with ncursesw and reads its keys as console key codes.
#pragma once
#include <string>

// Takes over the terminal (alternate screen, no echo, no flow control) and
// attaches itself to the console. False, with what is missing in `problem`,
// when standard input or output is not a terminal or TERM names no terminal
// type with cursor addressing; nothing is drawn then.
//
// From here on every abnormal end of the program (see ending/ending.h) and
// a lost terminal (which ends as a hangup) give the terminal back first.
// Ctrl+Z suspends with the terminal given back and draws the screen again
// on return.
bool terminal_start(std::string& problem);
// Gives the terminal back as it was. Safe to call more than once.
void terminal_stop();
