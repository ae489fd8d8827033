/*
 * Reads a line key by key from cgetch, starting at the cursor found on entry. read_line echoes
 * each accepted byte with cprintf and erases backwards cell by cell. read_field edits the string
 * first and then redraws its whole field whenever the line changed.
 */
#include "screen/line_input.h"

#include "screen/conio.h"
#include "screen/keys.h"

namespace {

// Moves the cursor to where the character of the given index is echoed: the
// echo runs on from the start and wraps at the console's right edge.
void move_to_index(int start_x, int start_y, size_t index) {
    // For example, width 80, start column 75 and index 10 give cell 84, which is column 5 one row
    // down.
    const long cell = static_cast<long>(start_x - 1) + static_cast<long>(index);
    gotoxy(static_cast<int>(cell % console_width()) + 1, start_y + static_cast<int>(cell / console_width()));
}

void erase_back_to(std::string& line, size_t length, int start_x, int start_y) {
    while (line.size() > length) {
        line.pop_back();
        move_to_index(start_x, start_y, line.size());
        // The blank advances the cursor, so the cursor is moved back to the freed cell.
        cprintf(" ");
        move_to_index(start_x, start_y, line.size());
    }
}

}   // namespace

std::string read_line(size_t max_length) {
    const int start_x = wherex();
    const int start_y = wherey();
    std::string line;
    for (;;) {
        const int key = cgetch();
        if (key == keycode::enter) return line;
        if (key == keycode::prefix_function || key == keycode::prefix_extended) {
            // Swallows the scan code, so the up arrow's 72 is not taken as 'H'.
            cgetch();
        } else if (key == keycode::backspace) {
            if (!line.empty()) erase_back_to(line, line.size() - 1, start_x, start_y);
        } else if (key == keycode::esc) {
            erase_back_to(line, 0, start_x, start_y);
        } else if (key >= ' ' && key <= 0xFF && key != 0x7F && line.size() < max_length) {
            line += static_cast<char>(key);
            cprintf("%c", key);
        }
    }
}

namespace {

// The field from its start: the line's end that fits before the cursor's
// cell, and blanks after it.
void draw_field(const std::string& line, int start_x, int start_y, int width) {
    const size_t room = static_cast<size_t>(width - 1);
    // One column stays free for the cursor: with width 10, a 12-character line shows its last 9,
    // and the cursor stands at start_x + 9.
    const std::string shown = line.size() > room ? line.substr(line.size() - room) : line;
    gotoxy(start_x, start_y);
    // Padding to width blanks what a longer line left behind.
    cprintf("%s%*s", shown.c_str(), width - static_cast<int>(shown.size()), "");
    gotoxy(start_x + static_cast<int>(shown.size()), start_y);
}

}   // namespace

std::string read_field(size_t max_length, int width) {
    const int start_x = wherex();
    const int start_y = wherey();
    std::string line;
    for (;;) {
        const int key = cgetch();
        if (key == keycode::enter) return line;
        const size_t before = line.size();
        if (key == keycode::prefix_function || key == keycode::prefix_extended) {
            cgetch();
        } else if (key == keycode::backspace) {
            if (!line.empty()) line.pop_back();
        } else if (key == keycode::esc) {
            line.clear();
        } else if (key >= ' ' && key <= 0xFF && key != 0x7F && line.size() < max_length) {
            line += static_cast<char>(key);
        }
        // A refused key, a prefix, or Backspace on an empty line leaves the field undrawn.
        if (line.size() != before) draw_field(line, start_x, start_y, width);
    }
}
