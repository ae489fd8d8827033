/*
 * Converts text between UTF-8 and UTF-16 by calling the Windows API twice, first for the needed
 * length and then into a string of that size. It also turns an error code into the system's
 * message.
 */
#include <windows.h>

#include "platform/wide_windows.h"

std::wstring utf8_to_wide(const std::string& text) {
    // Empty input returns early, because a zero-length conversion would make the API fail.
    if (text.empty()) return {};
    // The size is passed explicitly, so the length counts no terminator and the string holds
    // exactly the characters.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string wide_to_utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string system_message(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When no message is found, the text is like "system error 5".
    if (length == 0 || text == nullptr) return "system error " + std::to_string(error);
    std::wstring message(text, length);
    // The buffer that FormatMessageW allocated is copied first and then freed with LocalFree.
    LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return wide_to_utf8(message);
}
