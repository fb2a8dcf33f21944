// UTF-8 text at the Win32 boundary.
//
// The rule for the whole program: paths, names and every text a user sees
// are std::string in UTF-8 everywhere; only this folder talks to Windows,
// converting to UTF-16 and calling the W form of each function (files,
// folders, find, attributes, processes and their image paths, modules,
// registry, environment, shell folders, privileges, accounts). An A form
// sees a name the ANSI code page cannot hold as "?" and then can neither
// open nor remove it, so malware would only have to name itself in another
// script to hide. Paths go through WidePath, which gives long ones the
// "\\?\" form. Files with a fixed byte format keep it: a path or name
// written into one is written as UTF-8 bytes, so it reads back the same.
// core/utf8.h converts; a lone surrogate of a Windows name survives the
// round trip.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace karvo::win {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// A path for the W functions: UTF-16, a path in the system folder through
// its alias where the program set one (core/system_folder_alias.h), and,
// from kLongPathFrom characters (core/long_path.h) on, the "\\?\" form of
// its full path.
std::wstring WidePath(std::string_view utf8);

// Text in the system's ANSI code page (bytes the A forms would have given,
// such as the raw data of a registry value that is not a string) as UTF-8.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 text in the system's ANSI code page; characters it cannot hold
// become its default character.
std::string Utf8ToAnsi(std::string_view utf8);

// The system's message for an error code, in UTF-8, without the final
// period and line end ("system error N" when there is none).
std::string SystemMessage(DWORD code);

}  // namespace karvo::win
