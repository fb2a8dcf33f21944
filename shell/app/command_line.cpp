#include "shell/app/command_line.h"

#include <windows.h>

#include <vector>

namespace karvo {

PathKind ProbePathOnDisk(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return PathKind::kUnknown;
  return PathKind::kMissing;
}

std::string FullPathOf(const std::string& path) {
  std::vector<char> buffer(MAX_PATH + 1);
  DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                             nullptr);
  if (n >= buffer.size() && n < 32768) {
    buffer.resize(n + 1);
    n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  }
  return n > 0 && n < buffer.size() ? std::string(buffer.data(), n) : std::string();
}

ScanTarget ScanTargetOfCommandLine(const std::string& command_line) {
  return CommandLineScanTarget(CommandLineArguments(command_line), ProbePathOnDisk, FullPathOf);
}

}  // namespace karvo
