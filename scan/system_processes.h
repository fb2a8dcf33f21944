// The system side of the process memory scan: the running list, the
// checksum test of an executable, and ending and testing a process through
// the guarded primitives (the deny list spares Windows' session processes
// in the system folder and the program and its launcher in the program's
// folder; a threat under one of their names elsewhere is ended like any
// other). The window side (rows, counters, beep, the message) is left to
// the program.
#pragma once

#include <string>
#include <vector>

#include "scan/process_memory_scan.h"

namespace karvo::scan {

class SystemProcesses : public ProcessScanPort {
 public:
  std::vector<RunningProcessEntry> RunningList() override;
  bool FileExists(const std::string& path) override;
  std::string NameThreat(const std::string& path) override;
  bool EndProcess(uint32_t pid) override;
  bool IsRunning(uint32_t pid) override;

  // The path the last listing gave for a process ("" when none).
  std::string ListedPath(uint32_t pid) const;

 private:
  std::vector<RunningProcessEntry> listed_;
};

}  // namespace karvo::scan
