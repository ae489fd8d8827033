// The in-memory console as the Windows console's cells: each cell's code
// page 850 byte and its attribute, which has the console's own bits
// (foreground blue 1, green 2, red 4, bright 8; the background the same,
// times 16).
#pragma once
#include <windows.h>

#include <vector>

#include "screen/conio.h"

// A cell as the console's cell. A control byte (the pointer 0x10 among
// them) is a blank here: the code page would make a control of it, not the
// glyph that the screens mean, which control_glyph_cells() gives.
CHAR_INFO console_char_info(Cell cell);
// Every cell of the console, row by row from the top-left one, for
// WriteConsoleOutputA with the output code page at 850.
std::vector<CHAR_INFO> console_frame();

// The cells whose byte is a control byte, with the glyph's character, to be
// written over the frame. 0-based.
struct GlyphCell {
    COORD at;
    wchar_t glyph;
};
std::vector<GlyphCell> control_glyph_cells();
