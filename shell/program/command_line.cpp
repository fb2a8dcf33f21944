/*
 * Turns a command line into a scan target by handing CommandLineScanTarget the parsed arguments
 * plus the disk probe and full-path functions defined here.
 */
#include "shell/program/command_line.h"

#include <windows.h>

#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo {

PathKind ProbePathOnDisk(const std::string& path) {
  const DWORD attributes = win::Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
  // Read straight after the failed call. Access denied or a sharing violation means something is
  // there (kUnknown); any other error is kMissing.
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return PathKind::kUnknown;
  return PathKind::kMissing;
}

std::string FullPathOf(const std::string& path) { return win::FullPath(path); }

ScanTarget ScanTargetOfCommandLine(const std::string& command_line) {
  return CommandLineScanTarget(CommandLineArguments(command_line), ProbePathOnDisk, FullPathOf);
}

ScanTarget ScanTargetOfThisProcess() { return ScanTargetOfCommandLine(win::Utf8(GetCommandLineW())); }

}  // namespace karvo
