// The colour attributes of the screens: one byte, background * 16 +
// foreground, colours 0 to 15 (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, +8 the bright one). Every attribute a screen
// prints in is named here by what it colours; several share a value.
#pragma once

// Light grey on black: plain text, and the colours between coloured prints.
constexpr int PLAIN = 7;
constexpr int PLAIN_FOREGROUND = PLAIN % 16;
constexpr int PLAIN_BACKGROUND = PLAIN / 16;

// Black on light grey: the status bar on row 25, the pop-up windows' ground
// and border, and the texts on them; the lit path of the path view.
constexpr int STATUS_BAR = 112;
constexpr int WINDOW = 112;
// The path lit in the results' path view, across its row.
constexpr int PATH_LIT = 112;
// Red on light grey: a key named on a status bar or in the help window.
constexpr int KEY_MARK = 116;
// White on light grey: the help window's texts beside their keys.
constexpr int HELP_TEXT = 127;

// Yellow on black: the search's prompt and progress bar, the results'
// heading and page marks, folders in the browser.
constexpr int PROMPT = 14;
constexpr int PROGRESS = 14;
constexpr int HEADING = 14;
constexpr int PAGE_MARK = 14;
constexpr int FOLDER = 14;
// Light green on black: the pointer glyph before the keyword and at the
// browser's cursor, a success message, the about screen's address.
constexpr int POINTER = 10;
constexpr int SUCCESS = 10;
constexpr int ADDRESS = 10;

// White on blue: the keyword as it is typed; white on black where a
// character of it was erased.
constexpr int KEYWORD = 31;
constexpr int KEYWORD_ERASED = 15;

// The main menu's items: cyan on yellow when selected, cyan on light grey
// when not.
constexpr int MENU_SELECTED = 227;
constexpr int MENU_ITEM = 115;

// Archive creation: the OK button (black on green), the name field before
// a key (black on cyan) and as it is typed (light grey on cyan).
constexpr int BUTTON = 32;
constexpr int FIELD_UNTOUCHED = 48;
constexpr int FIELD = 55;

// The browser's "Browser:" label (light blue on yellow) and the folder
// shown beside it (light blue on white).
constexpr int BROWSER_LABEL = 233;
constexpr int BROWSER_FOLDER = 249;

// The about screen's maker bar: light green on green.
constexpr int MAKER_BAR = 42;
