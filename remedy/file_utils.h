// Path texts, the system folder, existence tests and folder listings.
//
// None of them raises; a failing system call gives the result said below.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// The text before its first NUL; the whole text when it has none.
std::string CutAtNul(std::string_view text);

// The text after the last "\"; the whole text when there is none.
std::string FileNamePart(std::string_view path);

// The text up to and including the last "\"; "" when there is none.
std::string FolderPart(std::string_view path);

// A special folder by its CSIDL code (5 the user's documents, 7 the user's
// start-up folder); "" when it has no path.
std::string SpecialFolderPath(int csidl);

// The name of the folder that holds the documents folder
// ("C:\Documents and Settings\ana\My Documents" -> "ana"); "" when the path
// has no such folder.
std::string UserFolderNameOf(std::string_view documents_path);
std::string UserFolderName();

// The roots of the drives that exist, "A:\" to "Z:\" in order, joined with
// "|" ("C:\|D:\|E:\"). Asking about a drive without media shows no
// "insert a disk" dialog.
std::string ExistingDriveRoots();

// Normal attributes and delete for a file; remove-directory (an empty
// folder only) otherwise. True on success.
bool DeleteFileOrFolderApi(const std::string& path);

// Calls the program's one message loop once, without waiting
// (ui/message_loop.h), so the windows stay responsive and the shield keeps
// watching during a walk.
void DoEvents();

enum class ListMode { kFiles = 0, kFolders = 1, kAll = 2 };

// Replaces `list` by the full paths of the folder's entries ("\" appended to
// the folder when missing; "." and ".." skipped) that the mode keeps, in
// listing order, and returns how many it kept: 0 when the folder cannot be
// listed. `yield` runs after each entry (the message loop by default).
size_t ListFolder(const std::string& folder, std::vector<std::string>& list, ListMode mode,
                  const std::function<void()>& yield = DoEvents);

}  // namespace karvo
