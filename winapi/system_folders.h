// The system's folders in UTF-8: the Windows folder and the system folder
// (without a trailing "\"), a special folder by its CSIDL code, and the
// temporary folder. "" when the system does not give them.
#pragma once

#include <string>

namespace karvo::win {

std::string WindowsDirectory();  // GetWindowsDirectory: "C:\WINDOWS"
std::string SystemDirectory();   // GetSystemDirectory: "C:\WINDOWS\system32"

// SHGetSpecialFolderLocation and SHGetPathFromIDList: 5 the user's
// documents, 7 the user's start-up folder, ...; "" for a folder that has no
// path in the file system. No trailing backslash (but on a drive's root).
std::string SpecialFolder(int csidl);

// GetTempPath, with its trailing "\" ("C:\...\Temp\").
std::string TempFolder();

}  // namespace karvo::win
