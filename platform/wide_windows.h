// UTF-8, as the program holds paths and texts, and UTF-16, as the Windows
// API takes them.
#pragma once
#include <string>

std::wstring utf8_to_wide(const std::string& text);
std::string wide_to_utf8(const std::wstring& text);
// The system's message for an error code of GetLastError, in UTF-8,
// without the line end.
std::string system_message(unsigned long error);
