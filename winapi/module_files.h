// The files behind modules: this program's executable and folder, and the
// executable and modules of another process (psapi), in UTF-8 and of any
// length.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace karvo::win {

// GetModuleFileNameW of a module of this process (nullptr: the program's
// executable); "" when it cannot be read.
std::string ModuleFileName(HMODULE module = nullptr);

// The folder of the program's executable, without a trailing backslash;
// "" when it cannot be read.
std::string ProgramFolder();

// The modules of a process opened for query and memory read
// (EnumProcessModules), the executable first; at most `room` of them;
// empty on failure.
std::vector<HMODULE> ProcessModules(HANDLE process, size_t room);

// GetModuleFileNameExW of a module of that process (nullptr: its
// executable); "" when it cannot be read.
std::string ProcessModuleFileName(HANDLE process, HMODULE module = nullptr);

}  // namespace karvo::win
