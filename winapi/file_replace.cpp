#include "winapi/file_replace.h"

#include <windows.h>

#include "winapi/unique_handle.h"

namespace karvo::win {
namespace {

// True when the file opens for reading and holds at least one byte.
bool HasReadableContent(const std::string& path) {
  UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
  SetFileAttributesA(staged.c_str(), FILE_ATTRIBUTE_NORMAL);  // the copy took the source's
  DeleteFileA(staged.c_str());
}

}  // namespace

bool ReplaceWithCopy(const std::string& source, const std::string& target) {
  if (target.empty() || !HasReadableContent(source)) return false;
  // In the target's folder, so the final step is a rename on one volume.
  char temp[MAX_PATH + 1] = {};
  if (GetTempFileNameA(FolderOf(target).c_str(), "KRV", 0, temp) == 0) return false;
  const std::string staged = temp;
  if (!CopyFileA(source.c_str(), staged.c_str(), FALSE)) {
    RemoveStaged(staged);
    return false;
  }
  // Windows refuses to replace a read-only file; the attributes come back
  // when the target stays.
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!MoveFileExA(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(target.c_str(), attributes);
    RemoveStaged(staged);
    return false;
  }
  return true;
}

}  // namespace karvo::win
