// Forced removal of threat files and folders.
//
// Malware protects its files with the read-only, hidden and system
// attributes, keeps them open and hides them in oddly named folders. These
// routines clear attributes and delete through the file API directly: no
// command line is ever built from a path found on disk (a name chosen by
// malware, holding "&", "%" or "^", would otherwise be run as commands),
// and no command interpreter is started, so none is left behind to end.
//
// None of them raises or reports an error; a step that fails is skipped
// and the next one runs. The checked routines accept only full drive paths
// ("X:\..."); drive roots, drive-relative ("C:x"), UNC and relative paths
// are refused, so no caller can ever have a whole drive removed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/message_box_port.h"

namespace karvo {

// The message DeleteFileOrWarn shows when the file survived.
inline constexpr char kFileNotDeletedMessage[] = "File can't be deleted!";

// The path as the checked routines use it (one trailing "\" dropped), or
// nothing when it is refused.
std::optional<std::string> CheckedRemovalPath(std::string_view path);

// Deletes a file, read-only, hidden and system ones too. The last component
// may be a wildcard pattern ("*", "?"): every file (never a folder) whose
// name matches is deleted. An existing folder is never deleted (false).
// True when nothing is left at the path (for a pattern: no file matches).
bool ForceDeleteFile(const std::string& path);

// The same deletion without the path checks (a folder is still never
// touched).
bool ForceDeleteFileAnyPath(const std::string& path);

// Ends the running processes whose executable has the file title of the
// path (the process module's EndProcessesByTitle).
using EndProcessesByTitleFn = std::function<void(const std::string& path)>;

// A deletion the user asked for: ends the processes running the file,
// deletes it (attributes cleared), and tells the user through the message
// box ("File can't be deleted!", OK only) when it is still there. Processes
// that were just ended may take a moment to release the file, so the
// deletion is retried for up to about a second before the user is told.
void DeleteFileOrWarn(const std::string& path, MessageBoxPort& box,
                      const EndProcessesByTitleFn& end_processes_by_title);

// True when the path exists and is not a folder.
bool IsExistingFile(const std::string& path);

// Removes a folder with all its contents, read-only entries included.
// Nothing happens unless the path names an existing folder.
void DeleteFolderFso(const std::string& folder);

// Removes what is at the path, whatever it is: a folder with its contents,
// a file (attributes cleared first), or the files matching a pattern.
// Callers use it on folders and on files that may be folders
// ("X:\autorun.inf").
void DeleteFolderShell(const std::string& path);

// Clears a folder's attributes and removes it with its contents; does
// nothing while `is_x86_folder` (the program treats Windows as 64-bit) is
// set, or when the path is not an existing folder.
void EraseFolderShell(const std::string& folder, bool is_x86_folder);

// Removes a folder tree entry by entry, deepest first: the listing of each
// folder is taken whole before anything in it is removed; files get normal
// attributes and are deleted; each folder is removed once its entries are
// done. Entries that cannot be removed stay, with their parent folders.
void DeleteTreeManual(const std::string& folder);

// Case-insensitive (ASCII) match of a file name against a pattern with "*"
// and "?"; "*.*" matches every name, as it does on the command line.
bool WildcardMatch(std::string_view name, std::string_view pattern);
bool WildcardMatchWide(std::wstring_view name, std::wstring_view pattern);

}  // namespace karvo
