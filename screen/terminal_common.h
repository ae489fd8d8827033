// What the two back ends of screen/terminal.h (the ncurses terminal and the
// Windows console) share: the key codes that a typed character or a key of
// the keyboard becomes, and the notice shown in place of a screen that the
// window cannot hold.
#pragma once
#include <string>
#include <vector>

// The codes of a typed character: Enter and Backspace as the console gives
// them, ASCII as it is, any other character as its code page 850 byte; none
// for a character that code page 850 lacks.
std::vector<int> character_codes(char32_t ch);

// A key event of the Windows console, field by field: pressed or released,
// the virtual key, the keyboard's scan code (0 when the source gave none),
// the character (0 for none) and how many times the key repeated.
struct ConsoleKeyEvent {
    bool down;
    int virtual_key;
    int scan_code;
    char32_t character;
    int repeat;
};
// The codes that the event gives the screens: the character's when it has
// one (Esc, Enter and Backspace give theirs without one too); the extended
// prefix and the scan code for the cursor and page keys, the function
// prefix and the scan code for F1 to F10; none for any other key (Shift,
// Ctrl...) and for a release, except the release of Alt that ends a
// character typed as its number on the keypad.
std::vector<int> console_key_codes(const ConsoleKeyEvent& event);

// A window of that many columns and rows shows the whole console (the
// parameters are not "columns" and "lines", which curses has as macros).
bool window_holds_console(int window_width, int window_height);

// The notice that stands in place of the screen in a window too small for
// it (how large it must be and how large it is), with its 0-based column
// and row in the window's middle.
struct SizeNotice {
    std::string text;
    int column;
    int row;
};
SizeNotice size_notice(int window_width, int window_height);
