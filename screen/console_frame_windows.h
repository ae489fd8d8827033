// The in-memory console as the Windows console's cells: each cell's code
// page 850 byte and its attribute, which has the console's own bits
// (foreground blue 1, green 2, red 4, bright 8; the background the same,
// times 16).
#pragma once
#include <windows.h>

#include <vector>

#include "screen/conio.h"

CHAR_INFO console_char_info(Cell cell);
// Every cell of the console, row by row from the top-left one, for
// WriteConsoleOutputA with the output code page at 850.
std::vector<CHAR_INFO> console_frame();
