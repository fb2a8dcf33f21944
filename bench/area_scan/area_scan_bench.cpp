// The area scan's start-up, registry and process steps timed under Wine
// (bench/area_scan/area_scan_bench.sh runs it in a test session): 200 Run
// values pointing at a clean program (with arguments, as real entries
// have) and 100 running processes, over the main window's real model.
// Prints the time of each step next to the goal (all three under 2 s);
// the exit code is 0 unless the setting up failed.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "detect/checksum_detect.h"
#include "scan/process_memory_scan.h"
#include "scan/registry_scan.h"
#include "scan/system_processes.h"
#include "shell/models/main_window_reports.h"
// winbase.h makes Yield a macro; the scan doubles have a member of that name.
#undef Yield
#include "tests/portable/scan_doubles.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr int kRunValues = 200;
constexpr int kProcesses = 100;
constexpr double kGoalMs = 2000;
// Run key under HKEY_CURRENT_USER. The start-up scan reads the benchmark's values from this key.
const std::string kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A SystemProcesses that still adds each reported process as a row of the shared result views. It
// drops progress text, counters and the beep, answers every Ask with "7", and does nothing for
// SystemAreaScan, so only the process memory scan's own work is timed.
class QuietProcesses final : public scan::SystemProcesses {
 public:
  explicit QuietProcesses(ResultViews& views) : views_(views) {}
  size_t AddProcessRecord(const std::string& threat, const std::string& file_name,
                          uint32_t pid) override {
    return AddProcessRow(views_, icons_, threat, file_name, pid);
  }
  void SetProcessInformation(size_t, std::string_view) override {}
  void ShowProcessCounters() override {}
  void DetectionBeep() override {}
  std::string Ask(const std::string&) override { return "7"; }
  void SystemAreaScan() override {}

 private:
  ResultViews& views_;
  NoIcons icons_;
};

// Runs `f` once and returns the time it took, in milliseconds, measured with the steady clock.
template <typename F>
double TimeMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

int Run() {
  // An empty folder name means the scratch folder could not be made. Any set-up failure returns 2,
  // the benchmark's only nonzero exit code.
  const std::string folder = MakeScratchFolder("D:", "area scan bench");
  std::vector<testfiles::TestFile> files;
  std::string error;
  if (folder.empty() || !testfiles::WriteTestFiles(folder, files, error)) {
    std::fprintf(stderr, "cannot write the test files: %s\n", error.c_str());
    return 2;
  }
  const std::string clean = folder + "\\clean_program.exe";
  // The current process id goes into every value name and the event name, so two benchmarks
  // running at once never share them.
  const std::string tag = std::to_string(GetCurrentProcessId());

  HKEY run = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, win::Wide(kRun).c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, &run, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot open the Run key\n");
    return 2;
  }
  std::vector<std::wstring> names;
  // Each value holds the quoted path of the clean program followed by arguments, as real Run
  // entries have. The size passed includes the terminating null wide character.
  for (int i = 0; i < kRunValues; ++i) {
    names.push_back(win::Wide("KarvoBench" + tag + "-" + std::to_string(i)));
    const std::wstring data = win::Wide("\"" + clean + "\" /background /n " + std::to_string(i));
    RegSetValueExW(run, names.back().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  }

  const std::wstring event_name = win::Wide("KarvoBenchStop" + tag);
  // Manual-reset and unsignalled, so the single SetEvent at the end releases every sleeper at
  // once.
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
  const std::string sleeper = TestBinFolder() + "\\karvo_bench_sleeper.exe";
  int started = 0;
  // `started` counts only the processes CreateProcessW actually launched. Their handles are closed
  // at once; each process keeps running until the event is set.
  for (int i = 0; i < kProcesses; ++i) {
    std::wstring line = L"\"" + win::Wide(sleeper) + L"\" " + event_name;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(win::Wide(sleeper).c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      ++started;
    }
  }
  Sleep(500);  // let them all reach their wait

  ScanRig rig;
  rig.flags.scan_stopped = false;
  rig.flags.area_scan_finished = false;
  MainWindowRegistryReports registry(rig.views, rig.icons, "C:\\windows\\regedit.exe", {});
  scan::RegistryScanHooks hooks;
  // Each file the registry scan names is checked by checksum against the test files written into
  // `folder`.
  hooks.name_threat = [&](const std::string& file) { return DetectByChecksum(file, folder); };
  hooks.places.system_folder = win::SystemDirectory();
  scan::RegistryScan scan(rig.view, rig.flags, registry, rig.walkers, hooks);
  QuietProcesses processes(rig.views);

  // The three steps are timed one after another on the same rig and views, in this order.
  const double startup_ms = TimeMs([&] { scan.StartupScan(); });
  const double registry_ms = TimeMs([&] { scan.RegistryRepairScan(); });
  // The running list is read before the process scan is timed, so listing it is not counted in
  // `process_ms`; it is printed beside `started`.
  const size_t listed = processes.RunningList().size();
  const double process_ms = TimeMs([&] { scan::ProcessMemoryScan(rig.view, processes).Run(); });

  // Releases the sleepers, then deletes exactly the values written above, using their recorded
  // names.
  SetEvent(stop);
  for (const std::wstring& name : names) RegDeleteValueW(run, name.c_str());
  RegCloseKey(run);

  // The goal applies to the sum of the three steps. For example, 700 + 800 + 400 = 1900 ms is met,
  // while 2100 ms is not.
  const double total = startup_ms + registry_ms + process_ms;
  std::printf("Run values %d, processes started %d (running list %zu)\n", kRunValues, started,
              listed);
  std::printf("start-up scan        %8.1f ms\n", startup_ms);
  std::printf("registry repair scan %8.1f ms\n", registry_ms);
  std::printf("process memory scan  %8.1f ms\n", process_ms);
  std::printf("total                %8.1f ms   goal < %.0f ms: %s\n", total, kGoalMs,
              total < kGoalMs ? "met" : "NOT met");
  // Returns 0 whether or not the goal was met.
  return 0;
}

}  // namespace
}  // namespace karvo::test

int main() { return karvo::test::Run(); }
