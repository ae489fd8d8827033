// What both back ends of the terminal share: the key codes of the Windows
// console's key events and of typed characters, and the size check with its
// notice. Runs on Linux and, in the Windows build, under wine.
#include <gtest/gtest.h>

#include <vector>

#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/terminal_common.h"

namespace {

// The Windows console's virtual keys that the cases press.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_MENU = 0x12;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_BACK = 0x08;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_HOME = 0x24;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_A = 0x41;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_OEM_3 = 0xC0;   // the key of "ò" on an Italian keyboard

// An extended key must yield this prefix and then its code, and a function key the function prefix
// and then a number. F1 gives 59, and F10 sent without a scan code still gives 68, which is 59
// plus the nine keys from F1 to F10.
constexpr int E = keycode::prefix_extended;
constexpr int F = keycode::prefix_function;

// One event and the codes it must yield, in order. `what` names the case in the failure message,
// and an empty `codes` means the event yields nothing.
struct KeyCase {
    const char* what;
    ConsoleKeyEvent event;
    std::vector<int> codes;
};

// An event's fields read, in order: pressed, virtual key, scan code, character, repeat count. A
// repeat count of n yields the codes n times. Releases yield nothing, except Alt's, which carries
// the character typed as a number on the keypad. Down repeated comes out as E, 80, and a capital P
// is 80 in ASCII, so only the missing extended prefix tells it apart from Down.
const KeyCase KEY_CASES[] = {
    {"Down with its scan code", {true, VK_DOWN, 80, 0, 1}, {E, keycode::down}},
    {"Page Down with its scan code", {true, VK_NEXT, 81, 0, 1}, {E, keycode::page_down}},
    {"Page Up with its scan code", {true, VK_PRIOR, 73, 0, 1}, {E, keycode::page_up}},
    {"Right, sent without a scan code", {true, VK_RIGHT, 0, 0, 1}, {E, keycode::right}},
    {"Up, sent without a scan code", {true, VK_UP, 0, 0, 1}, {E, keycode::up}},
    {"Home", {true, VK_HOME, 71, 0, 1}, {E, keycode::home}},
    {"Delete, which is no Backspace", {true, VK_DELETE, 83, 0, 1}, {E, keycode::del}},
    {"Down held for three repeats", {true, VK_DOWN, 80, 0, 3}, {E, 80, E, 80, E, 80}},
    {"Down released", {false, VK_DOWN, 80, 0, 1}, {}},
    {"F1", {true, VK_F1, 59, 0, 1}, {F, 59}},
    {"F10, sent without a scan code", {true, VK_F10, 0, 0, 1}, {F, 68}},
    {"F11, which the screens do not know", {true, VK_F11, 87, 0, 1}, {}},
    {"Shift alone", {true, VK_SHIFT, 42, 0, 1}, {}},
    {"a letter", {true, VK_A, 30, U'a', 1}, {'a'}},
    {"a capital P, which is not Down", {true, 0x50, 25, U'P', 1}, {'P'}},
    {"a letter held for two repeats", {true, VK_A, 30, U'a', 2}, {'a', 'a'}},
    {"a letter released", {false, VK_A, 30, U'a', 1}, {}},
    {"an accented letter, as its code page 850 byte", {true, VK_OEM_3, 39, U'ò', 1}, {0x95}},
    {"a character that code page 850 lacks", {true, 0x45, 18, U'€', 1}, {}},
    {"half of a surrogate pair", {true, 0, 0, 0xD83D, 1}, {}},
    {"the keypad's 8 with Num Lock on", {true, VK_NUMPAD8, 72, U'8', 1}, {'8'}},
    {"Enter", {true, VK_RETURN, 28, U'\r', 1}, {keycode::enter}},
    {"Backspace", {true, VK_BACK, 14, 8, 1}, {keycode::backspace}},
    {"Ctrl+Backspace", {true, VK_BACK, 14, 127, 1}, {keycode::backspace}},
    {"Esc", {true, VK_ESCAPE, 1, 27, 1}, {keycode::esc}},
    {"Esc without its character, as wine sends it", {true, VK_ESCAPE, 1, 0, 1}, {keycode::esc}},
    {"Enter without its character", {true, VK_RETURN, 28, 0, 1}, {keycode::enter}},
    {"Esc released", {false, VK_ESCAPE, 1, 0, 1}, {}},
    {"Alt released after its number on the keypad (Alt+151)", {false, VK_MENU, 56, U'ù', 1}, {0x97}},
    {"Alt released alone", {false, VK_MENU, 56, 0, 1}, {}},
};

// Each case is checked on its own, and its name goes into the failure message so a failing row can
// be found.
TEST(TerminalCommonTest, KeyEventsOfTheWindowsConsoleBecomeTheConsoleKeyCodes) {
    for (const KeyCase& key : KEY_CASES) EXPECT_EQ(console_key_codes(key.event), key.codes) << key.what;
}

TEST(TerminalCommonTest, TypedCharactersBecomeTheirCodes) {
    // Both line ends become Enter, and 127 becomes Backspace. A character that code page 850 lacks
    // yields no code at all, not a substitute.
    const struct {
        char32_t typed;
        std::vector<int> codes;
    } cases[] = {
        {U'\n', {keycode::enter}},
        {U'\r', {keycode::enter}},
        {127, {keycode::backspace}},
        {U'\\', {92}},
        {U'é', {0x82}},
        {U'ß', {0xE1}},
        {U'€', {}},
        {U'中', {}},
    };
    // The cast makes a failing case show the code point as a number.
    for (const auto& [typed, codes] : cases) EXPECT_EQ(character_codes(typed), codes) << static_cast<int>(typed);
}

TEST(TerminalCommonTest, AWindowSmallerThanTheConsoleGetsTheNoticeInItsMiddle) {
    console_reset();
    const struct {
        int columns, rows;
        bool holds;
    } sizes[] = {{80, 25, true}, {200, 60, true}, {79, 25, false}, {80, 24, false}, {0, 0, false}};
    for (const auto& [columns, rows, holds] : sizes) {
        EXPECT_EQ(window_holds_console(columns, rows), holds) << columns << "x" << rows;
    }
    const SizeNotice notice = size_notice(60, 20);
    // The notice is 49 characters long, so on 60 columns it starts at (60 - 49) / 2 = 5, and on 20
    // rows at 20 / 2 = 10.
    EXPECT_EQ(notice.text, "Finestra troppo piccola: servono 80x25, ora 60x20");
    EXPECT_EQ(notice.column, (60 - 49) / 2);
    EXPECT_EQ(notice.row, 10);
    // Narrower than the notice: it starts at the left edge.
    EXPECT_EQ(size_notice(30, 5).column, 0);
    // On 30 columns, (30 - 49) / 2 would be negative, so the column is held at 0. The row is 5 / 2
    // = 2, rounded down.
    EXPECT_EQ(size_notice(30, 5).row, 2);
}

}   // namespace
