// The Windows folder and the system folder, without a trailing "\"; ""
// when the system does not give them.
#pragma once

#include <string>

namespace karvo::win {

std::string WindowsDirectory();  // GetWindowsDirectory: "C:\WINDOWS"
std::string SystemDirectory();   // GetSystemDirectory: "C:\WINDOWS\system32"

}  // namespace karvo::win
