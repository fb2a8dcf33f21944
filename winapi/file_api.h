// Files and folders by UTF-8 path, through the W functions. Each is the one
// call it names, with the path made by WidePath (long paths take the
// "\\?\" form); no retries and no policy. Failures come back as the API's
// own result, with the reason in GetLastError.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::win {

// GetFileAttributes: INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD Attributes(std::string_view path);
bool SetAttributes(std::string_view path, DWORD attributes);
bool Exists(std::string_view path);    // a file or a folder
bool IsFolder(std::string_view path);  // an existing folder

// GetFileAttributesEx: the attributes and the size (0 for a folder).
struct AttributeData {
  DWORD attributes = 0;
  uint64_t size = 0;
};
std::optional<AttributeData> AttributeDataOf(std::string_view path);

bool DeleteFileAt(std::string_view path);
bool CreateFolderAt(std::string_view path);
bool RemoveFolderAt(std::string_view path);  // an empty folder only
bool CopyFileTo(std::string_view source, std::string_view target, bool fail_if_exists);
bool MoveFileTo(std::string_view source, std::string_view target, DWORD flags);

// GetFullPathName: the absolute form of `path`; "" when it has none.
std::string FullPath(std::string_view path);
// GetLongPathName: the path with every short (8.3) name in its long form;
// the path as it is when that fails (it does not exist).
std::string LongPath(std::string_view path);
// GetDriveType of a root ("X:\").
UINT DriveTypeOf(std::string_view root);
// GetTempFileName: creates an empty file with a unique name in `folder`
// and returns its path; "" when none could be made.
std::string TempFileIn(std::string_view folder, std::string_view prefix);

// The file's last-write date and time as text in the user's short date and
// time formats; "" when the file cannot be read.
std::string FileDateText(const std::string& path);

}  // namespace karvo::win
