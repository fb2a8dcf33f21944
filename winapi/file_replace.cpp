#include "winapi/file_replace.h"

#include <windows.h>

#include "winapi/file_api.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::win {
namespace {

// True when the file opens for reading and holds at least one byte.
bool HasReadableContent(const std::string& path) {
  UniqueHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD high = 0;
  const DWORD low = GetFileSize(file.Get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  return low != 0 || high != 0;
}

// The folder of `path` with its trailing backslash ("." when it has none).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

void RemoveStaged(const std::string& staged) {
  SetAttributes(staged, FILE_ATTRIBUTE_NORMAL);  // the copy took the source's
  DeleteFileAt(staged);
}

}  // namespace

bool ReplaceWithCopy(const std::string& source, const std::string& target) {
  if (target.empty() || !HasReadableContent(source)) return false;
  // In the target's folder, so the final step is a rename on one volume.
  const std::string staged = TempFileIn(FolderOf(target), "KRV");
  if (staged.empty()) return false;
  if (!CopyFileTo(source, staged, false)) {
    RemoveStaged(staged);
    return false;
  }
  // Windows refuses to replace a read-only file; the attributes come back
  // when the target stays.
  const DWORD attributes = Attributes(target);
  if (attributes != INVALID_FILE_ATTRIBUTES) SetAttributes(target, FILE_ATTRIBUTE_NORMAL);
  if (!MoveFileTo(staged, target, MOVEFILE_REPLACE_EXISTING)) {
    if (attributes != INVALID_FILE_ATTRIBUTES) SetAttributes(target, attributes);
    RemoveStaged(staged);
    return false;
  }
  return true;
}

}  // namespace karvo::win
