// Calls every routine that ends or suspends a process on its own process,
// then exits with 42. A helper that got ended exits with 0 instead, and one
// that got suspended never exits, so the test that runs it can tell.
#include <windows.h>

#include <string>

#include "remedy/guarded_process.h"
#include "remedy/process_control.h"
#include "winapi/module_files.h"

int main() {
  using namespace karvo;
  const std::string self = win::ModuleFileName();
  if (self.empty()) return 2;
  const std::string name = self.substr(self.find_last_of('\\') + 1);
  const uint32_t pid = GetCurrentProcessId();

  TerminateUnlessCritical(pid);
  SuspendThreadsUnlessCritical(pid);
  EndProcessById(pid);
  EndProcessHard(pid);
  EndProcessPerOption(pid, "1");
  EndProcessTree(pid);
  EndProcessesByTitle(self);
  EndProcessesRunningFile(self);
  EndProcessOfFile(self, "C:\\elsewhere");
  EndImage(name, EndMode::kProcessAlone);
  EndImagePerOption(name, "0");
  SuspendProcessesByTitle(name);
  SuspendProcessThreads(pid);
  return 42;
}
