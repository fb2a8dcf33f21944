// Helper of the deny list's tests, run from a folder of the test's choosing
// (the folder it runs from is the program folder the deny list knows).
//   self_end_helper
// Calls every routine that ends or suspends a process on its own process,
// then exits with 42. A helper that got ended exits with 0 instead, and one
// that got suspended never exits, so the test that runs it can tell.
//   self_end_helper end NAME... -- PID...
// Ends every process by the title and by the image name of each NAME, then
// each PID by itself and all together, and exits with 42.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "remedy/guarded_process.h"
#include "remedy/process_control.h"
#include "winapi/module_files.h"
#include "winapi/wide_text.h"

namespace {

int EndOthers(const std::vector<std::string>& args) {
  using namespace karvo;
  std::vector<uint32_t> pids;
  bool after_names = false;
  for (const std::string& arg : args) {
    if (arg == "--") {
      after_names = true;
    } else if (after_names) {
      pids.push_back(static_cast<uint32_t>(std::strtoul(arg.c_str(), nullptr, 10)));
    } else {
      EndProcessesByTitle(arg);
      EndImage(arg, EndMode::kProcessAlone);
      EndImage(arg, EndMode::kProcessTree);
    }
  }
  for (uint32_t pid : pids) {
    EndProcessById(pid);
    EndProcessHard(pid);
    EndProcessTree(pid);
    EndCheckedProcess(pid, ProcessPathById(pid));
  }
  TerminateUnlessCritical(pids);
  return 42;
}

}  // namespace

int main() {
  using namespace karvo;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv != nullptr && argc > 1 && std::wstring(argv[1]) == L"end") {
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) args.push_back(win::Utf8(argv[i]));
    LocalFree(argv);
    return EndOthers(args);
  }
  if (argv != nullptr) LocalFree(argv);

  const std::string self = win::ModuleFileName();
  if (self.empty()) return 2;
  const std::string name = self.substr(self.find_last_of('\\') + 1);
  const uint32_t pid = GetCurrentProcessId();

  TerminateUnlessCritical(pid);
  TerminateCheckedProcess(pid, self);
  SuspendThreadsUnlessCritical(pid);
  EndProcessById(pid);
  EndCheckedProcess(pid, self);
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
