/*
 * Reads a file's size and creation and last-write times with one attribute query, tells whether a
 * file is held open with its sharing shutting out other writers, and gives the current system time
 * in the same 64-bit units, so a stamp and "now" compare directly.
 */
#include "shield/file_state.h"

#include <windows.h>

#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

int64_t Time(const FILETIME& t) {
  // The high half goes above the low one: high 1 and low 5 give 4294967301.
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

}  // namespace

std::optional<FileState> FileStateOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // An empty path, a failed query or a folder all give nothing.
  if (path.empty() ||
      !GetFileAttributesExW(win::WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  FileState stamp;
  stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp.write_time = Time(data.ftLastWriteTime);
  stamp.creation_time = Time(data.ftCreationTime);
  return stamp;
}

bool StillBeingWritten(const std::string& path) {
  win::UniqueHandle file(CreateFileW(win::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Only a sharing violation counts; a missing file or denied access gives false.
  return !file.Valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

int64_t FileTimeNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return Time(now);
}

}  // namespace karvo
