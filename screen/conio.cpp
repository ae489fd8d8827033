/*
 * Keeps the screen as a grid of width by height cells in memory, with a 0-based cursor and a
 * current attribute. cprintf and cputs_glyphs write into the grid through put_byte and put_glyph,
 * which wrap at the right edge and scroll the grid up past the last row. Each print, cursor move
 * or reset advances generation once, and a back end can compare it to know when to redraw. Keys
 * come from the typed_ahead queue first and then from the attached back end.
 */
#include "screen/conio.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/palette.h"

namespace {

constexpr unsigned char BLANK = ' ';

int width = SCREEN_WIDTH;
int height = SCREEN_HEIGHT;
// Made when first used, not before main, where running out of memory could
// not be told.
std::vector<Cell> cells;
int cursor_x = 0;   // 0-based
int cursor_y = 0;
int attribute = PLAIN;    // the console's current attribute
// Kept equal to the two nibbles of attribute by set_attribute, so textcolor keeps the background
// and textbackground keeps the foreground.
int foreground = PLAIN;   // the module's record of the colours last set
int background = 0;
unsigned long generation = 0;
ConsoleBackend* backend = nullptr;
// Keys typed during long work, not yet read (a vector: it allocates nothing
// until a key comes, so nothing allocates before main).
std::vector<int> typed_ahead;

std::vector<Cell>& grid() {
    // Built on first use at the current size; console_reset rebuilds it when the size changes.
    if (cells.empty()) cells.assign(static_cast<size_t>(width) * height, Cell{BLANK, PLAIN});
    return cells;
}

// 0-based and unchecked: callers keep x below width and y below height.
Cell& cell_at(int x, int y) { return grid()[static_cast<size_t>(y) * width + x]; }

void scroll_up() {
    std::vector<Cell>& all = grid();
    // Drops the top row's width cells and appends a blank row in the current attribute, so the
    // grid keeps width × height cells.
    all.erase(all.begin(), all.begin() + width);
    all.resize(static_cast<size_t>(width) * height, Cell{BLANK, static_cast<unsigned char>(attribute)});
}

void next_row() {
    cursor_x = 0;
    if (cursor_y + 1 < height) {
        ++cursor_y;
    } else {
        scroll_up();
    }
}

void put_glyph(unsigned char byte) {
    cell_at(cursor_x, cursor_y) = Cell{byte, static_cast<unsigned char>(attribute)};
    // Writing the last column moves to the next row; on the bottom row that scrolls the grid, so a
    // print must stop before column 80 of row 25.
    if (++cursor_x >= width) next_row();
}

void put_byte(unsigned char byte) {
    switch (byte) {
    case '\n':
        next_row();
        return;
    case '\r':
        cursor_x = 0;
        return;
    case '\b':
        if (cursor_x > 0) --cursor_x;
        return;
    case '\t':
        // Goes to the next multiple of 8: column 5 goes to 8, and column 8 goes to 16; from column
        // 72 on an 80-wide grid it leaves the row.
        cursor_x = (cursor_x / 8 + 1) * 8;
        if (cursor_x >= width) next_row();
        return;
    case '\a':
        return;
    default:
        put_glyph(byte);
    }
}

void set_attribute(int value) {
    attribute = value & 0xFFFF;
    foreground = attribute & 0x0F;
    background = (attribute >> 4) & 0x0F;
}

}   // namespace

void clrscr() {
    const auto fill = static_cast<unsigned char>(background * 16 + foreground);
    for (Cell& cell : grid()) cell = Cell{BLANK, fill};
    cursor_x = 0;
    cursor_y = 0;
    ++generation;
}

void gotoxy(int x, int y) {
    // The console takes the coordinates as 16-bit values.
    const int column = static_cast<short>(x - 1);
    const int row = static_cast<short>(y - 1);
    // A refused move changes nothing, generation included.
    if (column < 0 || row < 0 || column >= width || row >= height) return;
    cursor_x = column;
    cursor_y = row;
    ++generation;
}

void textcolor(int color) { set_attribute(background * 16 + color); }

void textbackground(int color) { set_attribute(color * 16 + foreground); }

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    // The 256-byte buffer serves most prints. vsnprintf reports the full length, and a longer text
    // is formatted again from the copied argument list, because args is spent.
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return length;
    }
    std::string text;
    const char* bytes = small;
    if (static_cast<size_t>(length) >= sizeof small) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        bytes = text.data();
    }
    va_end(again);
    // The count ends the loop, not a terminator, so a %c of byte 0 still lands as a glyph.
    for (int i = 0; i < length; ++i) put_byte(static_cast<unsigned char>(bytes[i]));
    ++generation;
    return length;
}

void cputs_glyphs(std::string_view text) {
    for (char c : text) put_glyph(static_cast<unsigned char>(c));
    ++generation;
}

int cgetch() {
    if (!typed_ahead.empty()) {
        const int key = typed_ahead.front();
        typed_ahead.erase(typed_ahead.begin());
        return key;
    }
    // With no back end every read is Esc, so a screen waiting for a key ends.
    return backend ? backend->read_key() : keycode::esc;
}

bool console_esc_typed() {
    if (!backend) return false;
    // The code after an extended key's prefix is its scan code, not a key.
    const auto is_prefix = [](int key) { return key == keycode::prefix_extended || key == keycode::prefix_function; };
    // A prefix kept by an earlier call makes the first key read now its scan code, not an Esc.
    bool after_prefix = !typed_ahead.empty() && is_prefix(typed_ahead.back());
    for (int key = backend->waiting_key(); key >= 0; key = backend->waiting_key()) {
        if (key == keycode::esc && !after_prefix) {
            // Returning here leaves the keys typed after Esc with the back end, where cgetch will
            // read them.
            typed_ahead.clear();
            return true;
        }
        typed_ahead.push_back(key);
        after_prefix = is_prefix(key);
    }
    return false;
}

void console_attach(ConsoleBackend* next) { backend = next; }

void console_idle() {
    if (backend) backend->idle();
}

int console_width() { return width; }
int console_height() { return height; }
Cell console_cell(int x, int y) { return cell_at(x - 1, y - 1); }
int wherex() { return cursor_x + 1; }
int wherey() { return cursor_y + 1; }
int console_attribute() { return attribute; }
unsigned long console_generation() { return generation; }

ConsoleCopy console_copy() { return ConsoleCopy{grid(), wherex(), wherey()}; }

void console_put_back(const ConsoleCopy& copy) {
    // A copy taken before console_reset changed the size is ignored.
    if (copy.cells.size() != grid().size()) return;
    cells = copy.cells;
    gotoxy(copy.x, copy.y);
    ++generation;
}

void console_reset(int new_width, int new_height) {
    width = new_width;
    height = new_height;
    cells.assign(static_cast<size_t>(width) * height, Cell{BLANK, PLAIN});
    cursor_x = 0;
    cursor_y = 0;
    set_attribute(PLAIN);
    typed_ahead.clear();
    ++generation;
}
