#include "screen/terminal_common.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "screen/conio.h"
#include "screen/keys.h"
#include "text/cp850.h"
#include "text/messages.h"

namespace {

// Alt, whose release ends a character typed as its number on the keypad.
constexpr int VK_MENU = 0x12;
// The cursor and page keys by the Windows console's virtual key: the prefix
// and the scan code they give.
struct KeyOfTheConsole {
    int virtual_key;
    int prefix;
    int scan_code;   // the keyboard's, for an event that carries none
};
constexpr KeyOfTheConsole NAMED_KEYS[] = {
    {0x26, keycode::prefix_extended, keycode::up},          // VK_UP
    {0x28, keycode::prefix_extended, keycode::down},        // VK_DOWN
    {0x25, keycode::prefix_extended, keycode::left},        // VK_LEFT
    {0x27, keycode::prefix_extended, keycode::right},       // VK_RIGHT
    {0x21, keycode::prefix_extended, keycode::page_up},     // VK_PRIOR
    {0x22, keycode::prefix_extended, keycode::page_down},   // VK_NEXT
    {0x24, keycode::prefix_extended, keycode::home},        // VK_HOME
    {0x23, keycode::prefix_extended, keycode::end},         // VK_END
    {0x2D, keycode::prefix_extended, keycode::insert},      // VK_INSERT
    {0x2E, keycode::prefix_extended, keycode::del},         // VK_DELETE
};
// The keys whose code is a character, for a source that sends them without
// it (wine sends Esc so).
constexpr std::pair<int, int> CHARACTER_KEYS[] = {
    {0x08, keycode::backspace},   // VK_BACK
    {0x0D, keycode::enter},       // VK_RETURN
    {0x1B, keycode::esc},         // VK_ESCAPE
};
constexpr int VK_F1 = 0x70;
constexpr int FUNCTION_KEYS = 10;

std::vector<int> repeated(const std::vector<int>& codes, int times) {
    std::vector<int> all;
    for (int i = 0; i < std::max(times, 1); ++i) all.insert(all.end(), codes.begin(), codes.end());
    return all;
}

std::vector<int> named_key_codes(int virtual_key, int scan_code) {
    for (const auto& [character_key, code] : CHARACTER_KEYS) {
        if (character_key == virtual_key) return {code};
    }
    for (const KeyOfTheConsole& key : NAMED_KEYS) {
        if (key.virtual_key == virtual_key) return {key.prefix, scan_code ? scan_code : key.scan_code};
    }
    if (virtual_key >= VK_F1 && virtual_key < VK_F1 + FUNCTION_KEYS) {
        return {keycode::prefix_function, scan_code ? scan_code : keycode::f1 + virtual_key - VK_F1};
    }
    return {};
}

}   // namespace

std::vector<int> character_codes(char32_t ch) {
    if (ch == '\r' || ch == '\n') return {keycode::enter};
    if (ch == 127 || ch == 8) return {keycode::backspace};
    if (ch < 0x80) return {static_cast<int>(ch)};
    if (const int byte = unicode_to_cp850(ch); byte >= 0) return {byte};
    return {};
}

std::vector<int> console_key_codes(const ConsoleKeyEvent& event) {
    const bool alt_number_typed = !event.down && event.virtual_key == VK_MENU && event.character != 0;
    if (!event.down && !alt_number_typed) return {};
    if (event.character != 0) return repeated(character_codes(event.character), event.repeat);
    return repeated(named_key_codes(event.virtual_key, event.scan_code), event.repeat);
}

bool window_holds_console(int window_width, int window_height) {
    return window_width >= console_width() && window_height >= console_height();
}

SizeNotice size_notice(int window_width, int window_height) {
    char notice[96];
    std::snprintf(notice, sizeof notice, WINDOW_TOO_SMALL, console_width(), console_height(), window_width,
                  window_height);
    const std::string text = notice;
    return SizeNotice{text, std::max(0, (window_width - static_cast<int>(text.size())) / 2), window_height / 2};
}
