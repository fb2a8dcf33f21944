// The shell's folder dialog (SHBrowseForFolderW), the chosen folder in
// UTF-8.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace karvo::win {

// Shows the modal folder dialog, owned by `owner`, with an empty title and
// the given BIF_ flags; the chosen folder's path, or nothing when the user
// cancels or the choice has no path in the file system.
std::optional<std::string> BrowseForFolder(HWND owner, UINT flags);

}  // namespace karvo::win
