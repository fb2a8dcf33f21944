// The direct-API core of forced removal.
//
// Works on wide paths in the "\\?\" form where it can, so entries whose
// names the ordinary path form cannot address (trailing dots or spaces,
// reserved device names, paths longer than MAX_PATH) are still reached.
// Paths come in as UTF-8 and names are listed with the W functions, so a
// name in any script is reached as well. Directory junctions and other
// reparse points are removed as links and never followed, so a link planted
// in a threat folder cannot steer the removal into another tree. The walk
// keeps its own stack: a hostile nesting depth cannot overflow the thread's.
#pragma once

#include <string>

namespace karvo::removal {

// "\\?\" + the UTF-8 path in UTF-16, for a full drive path ("X:\...")
// whose components hold no "." or ".." and that uses no "/"; "" when the
// path does not qualify (the prefixed form skips the normalisation such
// paths rely on).
std::wstring ExtendedForm(const std::string& path);

// The path to hand the W functions: the extended form where it qualifies,
// else win::WidePath of it.
std::wstring ApiPath(const std::string& path);

// True when a file or folder exists at the path (the wide form).
bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// The one way the program removes a protected file: clears its attributes
// (read-only, hidden, system, archive) and deletes it. A folder is left
// alone (false). True when nothing is at the path afterwards. The string
// form takes a UTF-8 path and uses its ApiPath.
bool RemoveFileForced(const std::wstring& path);
bool RemoveFileForced(const std::string& path);

// Removes a folder with all its contents, clearing attributes as it goes; a
// reparse point is removed as a link. Entries that cannot be removed (in
// use, access denied) are skipped and the rest goes on. True when the
// folder is gone afterwards. A path that is not a folder is left alone.
bool RemoveTreeForced(const std::wstring& folder);

}  // namespace karvo::removal
