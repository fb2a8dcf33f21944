// What the resident program costs while nobody looks at it, measured from
// outside the running KARVO_AV.exe under Wine (resident_bench.sh runs it in
// a test session of its own and adds the Wine server's share):
//   CPU          the program's processor time over the sampled span, as a
//                share of one core (main window hidden, sweep running);
//   working set  at the start and the end of the span, and its peak;
//   sweeps       periodic sweeps per second (asked of the program's anchor);
//   insertion    files appearing behind the removable E: until the main
//                window shows for the drive's scan.
// The span in seconds is read from C:\karvo-tests\resident_seconds (60 when
// missing). C:\karvo-tests\resident_phase holds "begin" and then "end" at
// the span's edges, for the script's samples of the Wine server. Exit code
// 0 unless the program could not be driven.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "bench/bench_clock.h"
#include "shell/windows/program_anchor.h"
#include "tests/win32/win_test_util.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms, DWORD step_ms = 10) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(step_ms);
  }
  return true;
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

double WorkingSetMb(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return -1;
  return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// The sweeps run (step 0) or the microseconds spent in one step of them.
uint64_t Sweeps(HWND anchor, int step = 0) {
  static const UINT message = RegisterWindowMessageW(ProgramAnchor::kSweepCountMessage);
  DWORD_PTR count = 0;
  SendMessageTimeoutW(anchor, message, static_cast<WPARAM>(step), 0, SMTO_ABORTIFHUNG, 5000,
                      &count);
  return count;
}

constexpr int kSweepSteps = 15;

// A signature database of no records, dated (the program refuses to start
// without one).
std::string SignatureDatabase() {
  std::string database(12, '\0');
  const double date = 41343.0;
  std::memcpy(&database[4], &date, sizeof date);
  return database;
}

void Phase(const std::string& bin, const char* text) {
  WriteBytes(bin + "\\resident_phase", text);
}

int Run() {
  const std::string bin = TestBinFolder();
  std::string seconds_text;
  int seconds = 60;
  if (ReadBytes(bin + "\\resident_seconds", seconds_text) && std::atoi(seconds_text.c_str()) > 0)
    seconds = std::atoi(seconds_text.c_str());

  // The program as installed: its executable, launcher and their backups,
  // the blocker and the signature database.
  const std::string folder = MakeScratchFolder("C:", "karvo resident");
  std::string program, launcher;
  if (folder.empty() || !ReadBytes(bin + "\\KARVO_AV.exe", program) ||
      !ReadBytes(bin + "\\KARVO_START.exe", launcher) ||
      !WriteBytes(folder + "\\KARVO_AV.exe", program) ||
      !WriteBytes(folder + "\\KARVO_AV.ex_", program) ||
      !WriteBytes(folder + "\\KARVO_START.exe", launcher) ||
      !WriteBytes(folder + "\\KARVO_START.ex_", launcher) ||
      !WriteBytes(folder + "\\KARVO_AV.exe.exe", std::string(40000, 'B')) ||
      !WriteBytes(folder + "\\Signature.KVOGuard", SignatureDatabase())) {
    std::fprintf(stderr, "cannot lay the program out\n");
    return 2;
  }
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
        anchor = FindWindowW(win::Wide(ProgramAnchor::kClassName).c_str(), nullptr);
        DWORD owner = 0;
        if (anchor) GetWindowThreadProcessId(anchor, &owner);
        return anchor && owner == pid;
      },
      30000);
  HWND main = nullptr;
  if (!anchor || !WaitFor(
                     [&] {
                       main = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
                       return main && Sweeps(anchor) > 0;
                     },
                     30000, 100)) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    std::fprintf(stderr, "the program did not get resident (anchor %p, main window %p, exit code %lu)\n",
                 static_cast<void*>(anchor), static_cast<void*>(main), code);
    return 2;
  }
  // Start-up over (splash, status popup), the main window hidden.
  Sleep(10000);
  if (IsWindowVisible(main)) ShowWindowAsync(main, SW_HIDE);
  Sleep(2000);

  const double ws0 = WorkingSetMb(pi.hProcess);
  double ws_peak = ws0;
  Phase(bin, "begin");
  const double cpu0 = CpuMs(pi.hProcess), wall0 = NowMs();
  const uint64_t sweeps0 = Sweeps(anchor);
  uint64_t steps0[kSweepSteps + 1] = {};
  for (int i = 1; i <= kSweepSteps; ++i) steps0[i] = Sweeps(anchor, i);
  for (int s = 0; s < seconds; ++s) {
    Sleep(1000);
    const double ws = WorkingSetMb(pi.hProcess);
    if (ws > ws_peak) ws_peak = ws;
  }
  const double cpu1 = CpuMs(pi.hProcess), wall1 = NowMs();
  const uint64_t sweeps1 = Sweeps(anchor);
  uint64_t steps1[kSweepSteps + 1] = {};
  for (int i = 1; i <= kSweepSteps; ++i) steps1[i] = Sweeps(anchor, i);
  Phase(bin, "end");
  Sleep(500);  // the script's last samples of the program
  const double ws1 = WorkingSetMb(pi.hProcess);
  const double span_s = (wall1 - wall0) / 1000.0;

  std::printf("span: %.1f s, main window %s\n", span_s, IsWindowVisible(main) ? "VISIBLE" : "hidden");
  std::printf("program CPU: %.2f%% of one core\n", 100.0 * (cpu1 - cpu0) / (wall1 - wall0));
  std::printf("working set: %.1f MB at the start, %.1f MB at the end, %.1f MB peak (goal <= 30 MB, "
              "no growth)\n", ws0, ws1, ws_peak);
  std::printf("sweeps: %.1f per second (%llu in the span)\n",
              static_cast<double>(sweeps1 - sweeps0) / span_s,
              static_cast<unsigned long long>(sweeps1 - sweeps0));

  std::printf("wall time per sweep by step (us):");
  const double n = sweeps1 > sweeps0 ? static_cast<double>(sweeps1 - sweeps0) : 1.0;
  for (int i = 1; i <= kSweepSteps; ++i)
    std::printf(" %d:%.0f", i, static_cast<double>(steps1[i] - steps0[i]) / n);
  std::printf("\n");

  // A drive appears: files behind the removable E:, until the main window
  // shows for its scan.
  const double put = NowMs();
  const bool written = WriteBytes("E:\\inserted.txt", "a file on the inserted drive");
  const bool shown = written && WaitFor([&] { return IsWindowVisible(main) != 0; }, 20000, 1);
  if (shown)
    std::printf("insertion to scan: %.0f ms\n", NowMs() - put);
  else
    std::printf("insertion to scan: not seen within 20 s%s\n", written ? "" : " (E: not writable)");
  DeleteFileW(L"E:\\inserted.txt");

  // The program is left running: the session's end stops it.
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return 0;
}

}  // namespace
}  // namespace karvo::test

int main() { return karvo::test::Run(); }
