/*
 * Turns a command line into a scan target. CommandLineArguments splits the line, and
 * CommandLineScanTarget sorts each argument with two Windows-backed callbacks: one probes the
 * disk, the other makes a full path. ScanTargetOfThisProcess passes in the process's own wide
 * command line, converted to UTF-8.
 */
#include "shell/app/command_line.h"

#include <windows.h>

#include <vector>

#include "winapi/wide_text.h"

namespace karvo {

PathKind ProbePathOnDisk(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win::WidePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
  const DWORD error = GetLastError();
  // Access denied or a sharing violation means the path may exist but cannot be probed, so it is
  // reported as unknown rather than missing.
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return PathKind::kUnknown;
  return PathKind::kMissing;
}

std::string FullPathOf(const std::string& path) {
  const std::wstring wide = win::Wide(path);
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                             nullptr);
  // When the first call does not fit, it returns the size needed including the terminator, so the
  // buffer grows to that size and the call is repeated. Sizes of 32768 or more are not retried. A
  // zero or still-too-large result gives "".
  if (n >= buffer.size() && n < 32768) {
    buffer.resize(n + 1);
    n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  }
  return n > 0 && n < buffer.size() ? win::Utf8(std::wstring_view(buffer.data(), n))
                                    : std::string();
}

ScanTarget ScanTargetOfCommandLine(const std::string& command_line) {
  return CommandLineScanTarget(CommandLineArguments(command_line), ProbePathOnDisk, FullPathOf);
}

ScanTarget ScanTargetOfThisProcess() { return ScanTargetOfCommandLine(win::Utf8(GetCommandLineW())); }

}  // namespace karvo
