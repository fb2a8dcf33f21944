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
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "detect/signature_db.h"
#include "shield/frm_test.h"
#include "shield/frm_warning.h"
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

struct Search {
  DWORD pid;
  const char* cls;
  std::vector<HWND> found;
};

BOOL CALLBACK Match(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char name[128] = "";
  GetClassNameA(w, name, sizeof name);
  if (owner == s->pid && std::strcmp(name, s->cls) == 0 && IsWindowVisible(w)) s->found.push_back(w);
  return TRUE;
}

std::vector<HWND> VisibleWindows(DWORD pid, const char* cls) {
  Search s{pid, cls, {}};
  EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(10);
  }
  return true;
}

double NowMs() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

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
  WaitFor(
      [&] {
        anchor = FindWindowW(L"KARVO_AV_Program", nullptr);
        DWORD owner = 0;
        if (anchor) GetWindowThreadProcessId(anchor, &owner);
        return anchor && owner == pid;
      },
      30000);
  WaitFor([&] { return VisibleWindows(pid, "Splash").empty(); }, 20000);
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
    for (HWND w : VisibleWindows(pid, FrmWarning::kFileClassName))
      PostMessageW(w, WM_COMMAND, MAKEWPARAM(FrmWarning::kCloseId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(w, FrmWarning::kCloseId)));
    WaitFor([&] { return VisibleWindows(pid, FrmWarning::kFileClassName).empty(); }, 5000);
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
  PostMessageW(shield, WM_COMMAND, MAKEWPARAM(frm_test::kMenuExit, 0), 0);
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
