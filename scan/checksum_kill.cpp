/*
 * Runs the checksum verdict on a file and, only on a hit, makes its attributes normal and ends the
 * processes that carry its title, before returning the name.
 */
#include "scan/checksum_kill.h"

#include <windows.h>

#include "detect/checksum_tables.h"
#include "detect/content_scanner.h"
#include "remedy/process_control.h"
#include "winapi/wide_text.h"

namespace karvo::scan {

std::string DetectByChecksumAndKill(const std::string& path, const std::function<void()>& yield) {
  std::string name = ChecksumVerdictOfFile(LoadedChecksumTables(), path);
  if (name.empty()) return name;
  SetFileAttributesW(win::WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  if (yield) yield();
  EndProcessesByTitle(path);
  return name;
}

}  // namespace karvo::scan
