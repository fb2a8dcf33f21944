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

void RemoveStaged(const std::string& staged) {
  SetAttributes(staged, FILE_ATTRIBUTE_NORMAL);  // the copy took the source's
  DeleteFileAt(staged);
}

}  // namespace

std::string StagedCopyName(const std::string& target) { return target + ".part"; }

bool RemoveStagedCopy(const std::string& target) {
  const std::string staged = StagedCopyName(target);
  if (Attributes(staged) == INVALID_FILE_ATTRIBUTES) return false;
  RemoveStaged(staged);
  return Attributes(staged) == INVALID_FILE_ATTRIBUTES;
}

bool ReplaceWithCopy(const std::string& source, const std::string& target) {
  if (target.empty() || !HasReadableContent(source)) return false;
  // In the target's folder, so the final step is a rename on one volume;
  // under a name of its own, so a copy stopped half way is found and
  // cleared by the next replace or start.
  const std::string staged = StagedCopyName(target);
  RemoveStaged(staged);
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
