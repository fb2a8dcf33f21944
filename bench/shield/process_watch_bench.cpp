// The process watcher's cost and speed, measured from outside the running
// KARVO_AV.exe under Wine (bench/shield/process_watch_bench.sh runs it in a
// test session and samples the processor time from Linux, since Wine's
// count of another process's times reads 0):
//   idle      the shield on beside 60 idle processes, nothing changing:
//             the phase file says "begin" and "end" around the span the
//             script samples;
//   start     a program a signature record names, started 50 times, each
//             time from its own copy: the time from its start until it has
//             ended (median, 95th percentile).
//   process_watch_bench.exe            runs the benchmark
//   process_watch_bench.exe --idle     an idle process (waits for the
//                                      benchmark's end)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "detect/signature_db.h"
#include "shield/shield_window.h"
#include "shield/warning_window.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr int kIdleProcesses = 60;
constexpr int kStarts = 50;
constexpr wchar_t kIdleEndEvent[] = L"KarvoProcessWatchBenchIdleEnd";

HANDLE Start(const std::string& exe, const std::string& args, const std::string& folder = "") {
  std::wstring line = win::Wide("\"" + exe + "\" " + args);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : win::Wide(folder).c_str(), &si, &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

void Phase(const std::string& text) { WriteBytes(TestBinFolder() + "\\process_watch_phase", text); }

int Run() {
  const std::string bin = TestBinFolder();
  const std::string folder = MakeScratchFolder("D:", "karvo watch bench");
  const std::string files = MakeScratchFolder("D:", "watch bench files");
  const std::string drop = MakeScratchFolder("D:", "watch bench programs");
  std::vector<testfiles::TestFile> written;
  std::string error;
  if (folder.empty() || files.empty() || drop.empty() ||
      !testfiles::WriteTestFiles(files, written, error)) {
    std::fprintf(stderr, "cannot write the test files: %s\n", error.c_str());
    return 2;
  }
  for (const char* name : {"KARVO_AV.exe", "KARVO_START.exe"})
    win::CopyFileTo(bin + "\\" + name, folder + "\\" + name, true);
  win::CopyFileTo(bin + "\\KARVO_START.exe", folder + "\\KARVO_START.ex_", true);
  for (const char* name : {testfiles::kDatabaseFileName, testfiles::kListFileName})
    win::CopyFileTo(files + "\\" + name, folder + "\\" + name, true);
  // The threat: a program the records name (a copy of the process probe).
  const std::string threat_source = bin + "\\process_probe.exe";
  const std::string database = folder + "\\" + testfiles::kDatabaseFileName;
  SignatureLoadResult loaded = LoadSignatureDatabase(database);
  if (!loaded.ok()) return 2;
  loaded.database.records.push_back({"KARVO.Bench.Running", "", PositionalKey(threat_source), "", ""});
  if (SaveSignatureDatabase(database, loaded.database) != FileStatus::kOk) return 2;

  // The idle processes end when this is set.
  HANDLE idle_end = CreateEventW(nullptr, TRUE, FALSE, kIdleEndEvent);
  std::vector<HANDLE> idle;
  const std::string self = win::ModuleFileName(nullptr);
  for (int i = 0; i < kIdleProcesses; ++i)
    if (HANDLE h = Start(self, "--idle")) idle.push_back(h);

  HANDLE program = Start(folder + "\\KARVO_AV.exe", "1", folder);
  if (!program) return 2;
  const DWORD pid = GetProcessId(program);
  HWND anchor = nullptr;
  WaitUntil([&] { return (anchor = FindProcessWindow(pid, "KARVO_AV_Program")) != nullptr; }, 30000);
  WaitUntil([&] { return FindProcessWindow(pid, "Splash", true) == nullptr; }, 20000);
  HWND shield = anchor ? static_cast<HWND>(GetPropA(anchor, "ShieldWindow")) : nullptr;
  if (!shield) {
    std::fprintf(stderr, "the program did not get resident\n");
    return 2;
  }
  Sleep(5000);  // the shield's start: its full check and the first walks

  std::string seconds_text;
  ReadBytes(bin + "\\process_watch_seconds", seconds_text);
  const int seconds = std::max(5, std::atoi(seconds_text.c_str()));
  Phase("begin");
  Sleep(static_cast<DWORD>(seconds) * 1000);
  Phase("end");

  std::vector<double> times;
  int missed = 0;
  for (int i = 0; i < kStarts; ++i) {
    const std::string exe = drop + "\\thr" + std::to_string(i) + ".exe";
    if (!win::CopyFileTo(threat_source, exe, false)) continue;
    Sleep(300);  // the copy itself is the directory monitor's, not this figure's
    // The last start's warning closed as a user closes it.
    if (HWND w = FindProcessWindow(pid, FrmWarning::kFileClassName, true)) {
      PostMessageW(w, WM_COMMAND, MAKEWPARAM(FrmWarning::kCloseId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(w, FrmWarning::kCloseId)));
      WaitUntil([&] { return FindProcessWindow(pid, FrmWarning::kFileClassName, true) == nullptr; },
                5000);
    }
    const double start = NowMs();
    HANDLE h = Start(exe, "\"" + drop + "\\beat" + std::to_string(i) + ".txt\"");
    if (!h) continue;
    // One not ended is left to the session's end.
    if (WaitForSingleObject(h, 5000) == WAIT_OBJECT_0) {
      times.push_back(NowMs() - start);
    } else {
      ++missed;
    }
    CloseHandle(h);
  }
  PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kMenuExit, 0), 0);
  WaitForSingleObject(program, 15000);
  SetEvent(idle_end);
  for (HANDLE h : idle) {
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
  }

  std::printf("%zu idle processes beside the program for %d s (CPU: see below)\n", idle.size(),
              seconds);
  std::printf("threat program started -> ended (%zu starts, %d not ended within 5 s):\n",
              times.size(), missed);
  if (!times.empty()) {
    std::printf("  median %.1f ms (goal <= 100 ms)\n", Percentile(times, 0.5));
    std::printf("  95th percentile %.1f ms\n", Percentile(times, 0.95));
    std::printf("  max %.1f ms\n", Percentile(times, 1.0));
  }
  return 0;
}

}  // namespace
}  // namespace karvo::test

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--idle") == 0) {
    HANDLE end = OpenEventW(SYNCHRONIZE, FALSE, karvo::test::kIdleEndEvent);
    if (end) WaitForSingleObject(end, 600000);
    return 0;
  }
  return karvo::test::Run();
}
