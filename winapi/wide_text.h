// UTF-8 text at the Win32 boundary: the program keeps text in UTF-8 and
// calls the W functions with UTF-16 (core/utf8.h converts; a lone surrogate
// of a Windows name survives the round trip).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace karvo::win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A path for the W functions: UTF-16 and, from kLongPathFrom characters
// (core/long_path.h) on, the "\\?\" form of its full path.
std::wstring WidePath(std::string_view utf8);

// The system's message for an error code, in UTF-8, without the final
// period and line end ("system error N" when there is none).
std::string SystemMessage(DWORD code);

}  // namespace karvo::win
