#include "scan/system_processes.h"

#include "detect/checksum_tables.h"
#include "detect/content_scanner.h"
#include "remedy/process_control.h"
#include "winapi/file_api.h"

namespace karvo::scan {

std::vector<RunningProcessEntry> SystemProcesses::RunningList() {
  listed_.clear();
  for (const RunningProcess& process : RefreshRunningList()) {
    listed_.push_back({process.path, process.pid});
  }
  return listed_;
}

bool SystemProcesses::FileExists(const std::string& path) {
  return win::Exists(path) && !win::IsFolder(path);
}

std::string SystemProcesses::NameThreat(const std::string& path) {
  return ChecksumVerdictOfFile(LoadedChecksumTables(), path);
}

// The scan named the process by the file it runs: that file stands for an
// image that cannot be read.
bool SystemProcesses::EndProcess(uint32_t pid) { return EndCheckedProcess(pid, ListedPath(pid)); }

bool SystemProcesses::IsRunning(uint32_t pid) { return IsPidRunning(pid); }

std::string SystemProcesses::ListedPath(uint32_t pid) const {
  for (const RunningProcessEntry& entry : listed_) {
    if (entry.pid == pid) return entry.path;
  }
  return {};
}

}  // namespace karvo::scan
