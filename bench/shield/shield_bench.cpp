// The shield's speed as a user meets it, measured from outside the running
// KARVO_AV.exe under Wine (bench/shield/shield_bench.sh runs it in a test
// session):
//   latency   a threat file closed on the watched drive until its warning
//             window shows, over 200 files (median, 95th percentile); the
//             threats take turns among the engines (byte pattern, checksum
//             list, sampled checksums, signature record, the test file), each
//             file read once by all of them;
//   idle CPU  the program's processor time over 10 s with the shield on
//             and nothing changing, as a share of one core;
//   burst     2,000 files written at once (50 threats, warnings off): files
//             per second from the first write until every threat is listed.
// Prints the figures next to their goals; the exit code is 0 unless the
// program could not be driven.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "shell/windows/main_window.h"
#include "shield/shield_window.h"
#include "shield/warning_window.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

struct Search {
  DWORD pid;
  const char* cls;
  HWND found;
};

BOOL CALLBACK Match(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char name[128] = "";
  GetClassNameA(w, name, sizeof name);
  if (owner == s->pid && std::strcmp(name, s->cls) == 0 && IsWindowVisible(w)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleWindow(DWORD pid, const char* cls) {
  Search s{pid, cls, nullptr};
  EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms, DWORD step_ms = 10) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(step_ms);
  }
  return true;
}

void Click(HWND parent, int id) {
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
}

int Rows(HWND main) {
  DWORD_PTR count = 0;
  SendMessageTimeoutW(GetDlgItem(main, kIdListView1), LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG,
                      2000, &count);
  return static_cast<int>(count);
}

bool WriteAndClose(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(win::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  return CloseHandle(file) && ok;
}

double CpuMs(HANDLE process) {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(process, &created, &ended, &kernel, &user);
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

int Run() {
  const std::string folder = MakeScratchFolder("D:", "karvo bench");
  const std::string files = MakeScratchFolder("D:", "bench files");
  std::vector<testfiles::TestFile> written;
  std::string error;
  if (folder.empty() || files.empty() || !testfiles::WriteTestFiles(files, written, error)) {
    std::fprintf(stderr, "cannot write the test files: %s\n", error.c_str());
    return 2;
  }
  const std::string bin = TestBinFolder();
  for (const char* name : {"KARVO_AV.exe", "KARVO_START.exe"})
    win::CopyFileTo(bin + "\\" + name, folder + "\\" + name, true);
  win::CopyFileTo(bin + "\\KARVO_START.exe", folder + "\\KARVO_START.ex_", true);
  for (const char* name : {testfiles::kDatabaseFileName, testfiles::kListFileName})
    win::CopyFileTo(files + "\\" + name, folder + "\\" + name, true);
  // One threat of each engine; the clean file names none.
  std::vector<std::string> threats;
  for (const char* name : {"pattern1_pure.exe", "checksum_list_hit.bin", "sampled_checksum.exe",
                           "positional_key_hit.bin", "eicar.com"}) {
    std::string bytes;
    if (!ReadBytes(files + "\\" + name, bytes)) {
      std::fprintf(stderr, "cannot read the test file %s\n", name);
      return 2;
    }
    threats.push_back(std::move(bytes));
  }
  std::string clean;
  ReadBytes(files + "\\clean_text.txt", clean);

  // The shield's latency alone: the sweep's acting steps stay off.
  HoldProgramSweep(true);
  std::wstring command_line = win::Wide("\"" + folder + "\\KARVO_AV.exe\" 1");
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      win::Wide(folder).c_str(), &si, &pi)) {
    std::fprintf(stderr, "cannot start KARVO_AV.exe\n");
    return 2;
  }
  const DWORD pid = pi.dwProcessId;
  HWND anchor = nullptr;
  WaitFor(
      [&] {
        // The anchor is hidden: look for it among all windows.
        anchor = FindWindowW(L"KARVO_AV_Program", nullptr);
        DWORD owner = 0;
        if (anchor) GetWindowThreadProcessId(anchor, &owner);
        return anchor && owner == pid;
      },
      30000);
  WaitFor([&] { return VisibleWindow(pid, "Splash") == nullptr; }, 20000);
  HWND main = anchor ? static_cast<HWND>(GetPropA(anchor, "MainWindow")) : nullptr;
  HWND shield = anchor ? static_cast<HWND>(GetPropA(anchor, "ShieldWindow")) : nullptr;
  if (!main || !shield) {
    // The session's end stops what is left of it.
    std::fprintf(stderr, "the program did not get resident\n");
    return 2;
  }
  Sleep(3000);  // the shield's start-up walk of C:
  const std::string drop = MakeScratchFolder("C:\\Program Files", "bench drop");
  Sleep(500);

  // Latency: one threat at a time, each warning closed before the next.
  std::vector<double> latencies;
  int missed = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string path = drop + "\\t" + std::to_string(i) + ".bin";
    if (!WriteAndClose(path, threats[i % threats.size()])) continue;
    const double closed = NowMs();
    HWND warning = nullptr;
    const bool seen = WaitFor(
        [&] { return (warning = VisibleWindow(pid, FrmWarning::kFileClassName)) != nullptr; }, 5000,
        1);
    if (!seen) {
      ++missed;
      continue;
    }
    latencies.push_back(NowMs() - closed);
    Click(warning, FrmWarning::kCloseId);
    WaitFor([&] { return VisibleWindow(pid, FrmWarning::kFileClassName) == nullptr; }, 5000, 1);
  }

  // Idle processor time.
  Sleep(2000);
  const double cpu0 = CpuMs(pi.hProcess), wall0 = NowMs();
  Sleep(10000);
  const double idle_share = 100.0 * (CpuMs(pi.hProcess) - cpu0) / (NowMs() - wall0);

  // Burst, warnings off (rows instead).
  Click(shield, shield_window::OptionControlId(OptionControl::kMessageWarning));
  Sleep(500);
  const std::string burst = drop + "\\burst";
  win::CreateFolderAt(burst);
  Sleep(300);
  const int rows_before = Rows(main);
  int burst_threats = 0;
  const double burst_start = NowMs();
  for (int i = 0; i < 2000; ++i) {
    const bool is_threat = i % 40 == 7;
    WriteAndClose(burst + "\\f" + std::to_string(i) + (is_threat ? ".bin" : ".txt"),
                  is_threat ? threats[burst_threats % threats.size()] : clean);
    burst_threats += is_threat;
  }
  const double writes_done = NowMs();
  const bool all = WaitFor([&] { return Rows(main) - rows_before >= burst_threats; }, 300000, 5);
  const double burst_ms = NowMs() - burst_start;
  const int listed = Rows(main) - rows_before;
  // Ended as a user ends it: the shield menu's "Exit Program".
  PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kMenuExit, 0), 0);
  WaitForSingleObject(pi.hProcess, 15000);

  std::printf("shield latency, threat file closed -> warning shown (%zu files, %d missed):\n",
              latencies.size(), missed);
  if (!latencies.empty()) {
    std::printf("  median %.1f ms (goal <= 50 ms)\n", Percentile(latencies, 0.5));
    std::printf("  95th percentile %.1f ms (goal <= 100 ms)\n", Percentile(latencies, 0.95));
    std::printf("  max %.1f ms\n", Percentile(latencies, 1.0));
  }
  std::printf("idle CPU with the shield on: %.2f%% of one core (goal <= 1%%)\n", idle_share);
  std::printf("burst: 2000 files written in %.0f ms; %d of %d threats listed%s after %.0f ms: "
              "%.0f files/s (goal: every threat, >= 500 files/s)\n",
              writes_done - burst_start, listed, burst_threats, all ? "" : " (TIMED OUT)", burst_ms,
              2000.0 * 1000.0 / burst_ms);
  return 0;
}

}  // namespace
}  // namespace karvo::test

int main() { return karvo::test::Run(); }
