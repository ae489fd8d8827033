// The Windows build's stand-in for the console back end, until that back
// end is built: the full-screen mode is refused with a message, and the
// command line (--search, --count, --archive) works as on Linux.
#include "screen/terminal.h"

bool terminal_start(std::string& problem) {
    problem = "the full-screen mode is not built for Windows yet; use --search, --count or --archive";
    return false;
}

void terminal_stop() {}
