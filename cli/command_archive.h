// Archive creation from the command line, without the screen.
#pragma once
#include <cstdio>
#include <string>

// Creates NAME.txt in the current folder (the catalogue) from the tree of
// `folder`, as the menu's creation does: the same name rules (given in
// UTF-8), capture, and safe replacement. Prints how many lines were written
// and returns 0, or tells why not on err and returns 2. While a capture
// takes longer than a second, a progress line goes to err when it is a
// terminal; it is blanked when the capture ends.
int command_archive(const std::string& name, const std::string& folder, FILE* out, FILE* err);

// Blanks the progress line when it shows, for an abnormal end (a signal,
// Ctrl+C): async-signal-safe.
void capture_progress_blank();
