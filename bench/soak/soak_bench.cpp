// The resident program over a long span under steady churn, measured from
// outside the running KARVO_AV.exe under Wine (bench/soak/soak_bench.sh runs
// it in a test session of its own), shield and sweep on:
//   churn      clean files created, written, renamed and deleted in a
//              watched folder, about 100 operations a second;
//   threats    every 30 s a harmless threat (karvo-testfiles' files), in
//              turn from every engine, dropped into the watched folder;
//              caught when the main window lists it, timed from its close;
//   programs   a test program started every 5 s (it ends by itself);
//   start-up   a start-up value written and, 2 minutes later, removed;
//   stick      (soak_bench.sh) the removable drive E: pulled out and put
//              back every minute.
// Every 10 s the program's working set, handle count, GDI and USER objects
// and threads are read, and its main window is asked to answer (a hang is
// no answer within 5 s). Clean files left in the folder are checked to be
// untouched at the end. The span in seconds is read from
// C:\karvo-tests\soak_seconds (3600 when missing). Prints the samples and
// the figures next to their goals; exit code 0 unless the program could
// not be driven, 1 when a goal was missed.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "shell/windows/main_window.h"
#include "shield/shield_window.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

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

struct Sample {
  double seconds;
  double working_set_mb;
  DWORD handles;
  DWORD gdi;
  DWORD user;
  DWORD threads;
  bool answered;
};

DWORD ThreadsOf(DWORD pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    count += entry.th32OwnerProcessID == pid;
  CloseHandle(snapshot);
  return count;
}

Sample Take(HANDLE process, DWORD pid, HWND main, double seconds) {
  Sample s{seconds, 0, 0, 0, 0, 0, false};
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(process, &counters, sizeof counters))
    s.working_set_mb = static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
  GetProcessHandleCount(process, &s.handles);
  s.gdi = GetGuiResources(process, GR_GDIOBJECTS);
  s.user = GetGuiResources(process, GR_USEROBJECTS);
  s.threads = ThreadsOf(pid);
  DWORD_PTR answer = 0;
  s.answered = SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
  return s;
}

// The mean of a field over the samples [from, to).
double Mean(const std::vector<Sample>& samples, size_t from, size_t to,
            const std::function<double(const Sample&)>& field) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += field(samples[i]);
  return to > from ? sum / static_cast<double>(to - from) : 0;
}

int Run(const std::string& self) {
  const std::string bin = TestBinFolder();
  std::string seconds_text;
  int seconds = 3600;
  if (ReadBytes(bin + "\\soak_seconds", seconds_text) && std::atoi(seconds_text.c_str()) > 0)
    seconds = std::atoi(seconds_text.c_str());

  // C:\karvo-tests\soak_parts may name the parts that run (a part's cost
  // alone): "churn", "threats", "programs", "startup"; all when missing;
  // "shieldoff" switches the shield off first.
  std::string parts = "churn threats programs startup";
  ReadBytes(bin + "\\soak_parts", parts);
  const bool churn_on = parts.find("churn") != std::string::npos;
  const bool threats_on = parts.find("threats") != std::string::npos;
  const bool programs_on = parts.find("programs") != std::string::npos;
  const bool startup_on = parts.find("startup") != std::string::npos;
  std::printf("soak parts: %s\n", parts.c_str());

  const std::string folder = MakeScratchFolder("C:", "karvo soak");
  const std::string files = MakeScratchFolder("D:", "soak files");
  std::vector<testfiles::TestFile> written;
  std::string error;
  if (folder.empty() || files.empty() || !testfiles::WriteTestFiles(files, written, error)) {
    std::fprintf(stderr, "cannot write the test files: %s\n", error.c_str());
    return 2;
  }
  for (const char* name : {"KARVO_AV.exe", "KARVO_START.exe"})
    win::CopyFileTo(bin + "\\" + name, folder + "\\" + name, true);
  win::CopyFileTo(bin + "\\KARVO_AV.exe", folder + "\\KARVO_AV.ex_", true);
  win::CopyFileTo(bin + "\\KARVO_START.exe", folder + "\\KARVO_START.ex_", true);
  for (const char* name : {testfiles::kDatabaseFileName, testfiles::kListFileName})
    win::CopyFileTo(files + "\\" + name, folder + "\\" + name, true);
  // One threat of each engine, in turn.
  const std::vector<std::string> threat_names = {"pattern1_pure.exe", "checksum_list_hit.bin",
                                                 "sampled_checksum.exe", "positional_key_hit.bin",
                                                 "eicar.com"};
  std::vector<std::string> threats;
  for (const std::string& name : threat_names) {
    std::string bytes;
    if (!ReadBytes(files + "\\" + name, bytes)) {
      std::fprintf(stderr, "cannot read the test file %s\n", name.c_str());
      return 2;
    }
    threats.push_back(std::move(bytes));
  }
  std::string clean;
  ReadBytes(files + "\\clean_text.txt", clean);

  // Shield and sweep on, as installed (the sweep is not held).
  HoldProgramSweep(false);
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
  WaitUntil(
      [&] {
        anchor = FindWindowW(L"KARVO_AV_Program", nullptr);
        DWORD owner = 0;
        if (anchor) GetWindowThreadProcessId(anchor, &owner);
        return anchor && owner == pid;
      },
      30000);
  HWND main = anchor ? static_cast<HWND>(GetPropA(anchor, "MainWindow")) : nullptr;
  HWND shield = anchor ? static_cast<HWND>(GetPropA(anchor, "ShieldWindow")) : nullptr;
  if (!main || !shield) {
    std::fprintf(stderr, "the program did not get resident\n");
    return 2;
  }
  Sleep(12000);  // the splash, the status popup and the shield's start-up walk
  if (IsWindowVisible(main)) ShowWindowAsync(main, SW_HIDE);
  // Warnings off: a caught threat becomes a row of the main window's list.
  PostMessageW(shield, WM_COMMAND,
               MAKEWPARAM(shield_window::OptionControlId(OptionControl::kMessageWarning), BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(shield, shield_window::OptionControlId(
                                                               OptionControl::kMessageWarning))));
  Sleep(1000);
  // "shieldoff": the shield switched off, to tell its share from the rest.
  if (parts.find("shieldoff") != std::string::npos) {
    PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kMenuSwitch, 0), 0);
    Sleep(1000);
  }
  const std::string drop = MakeScratchFolder("C:\\Program Files", "soak churn");
  // Clean bystanders that nothing may touch.
  std::map<std::string, std::string> bystanders;
  for (int i = 0; i < 20; ++i) {
    const std::string path = drop + "\\keep" + std::to_string(i) + ".txt";
    const std::string bytes = clean + std::to_string(i);
    WriteAndClose(path, bytes);
    bystanders[path] = bytes;
  }
  Sleep(1000);

  std::mt19937 random(7);
  std::vector<Sample> samples;
  std::vector<double> reactions;
  std::vector<std::string> missed;
  int threats_dropped = 0, churn_ops = 0, churn_lost = 0, programs = 0, startup_writes = 0;
  std::vector<std::string> churn;  // clean files of the churn now in the folder
  const double start = NowMs();
  double next_sample = 0, next_threat = 5000, next_program = 0, next_startup = 0, next_op = 0;
  bool startup_written = false;
  struct Pending {
    std::string name;
    double closed;
    int rows_before;
  };
  std::vector<Pending> pending;
  int rows_expected = Rows(main);
  HKEY run = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                  nullptr, 0, KEY_SET_VALUE, nullptr, &run, nullptr);
  const std::wstring probe = win::Wide("\"" + self + "\" sleep");
  bool ended = false;
  for (;;) {
    const double now = NowMs() - start;
    if (now >= seconds * 1000.0) break;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    // Churn: about one operation every 10 ms.
    if (churn_on && now >= next_op) {
      next_op = now + 10;
      ++churn_ops;
      const int what = churn.size() < 50 ? 0 : static_cast<int>(random() % 4);
      if (what == 0) {
        const std::string path = drop + "\\c" + std::to_string(churn_ops) + ".txt";
        if (WriteAndClose(path, clean)) churn.push_back(path);
      } else {
        const size_t at = random() % churn.size();
        const std::string path = churn[at];
        if (Attributes(path) == INVALID_FILE_ATTRIBUTES) {
          ++churn_lost;  // gone, and not by us
          churn.erase(churn.begin() + static_cast<long>(at));
        } else if (what == 1) {
          WriteAndClose(path, clean + std::to_string(churn_ops));
        } else if (what == 2) {
          const std::string to = drop + "\\r" + std::to_string(churn_ops) + ".txt";
          if (MoveFileW(win::WidePath(path).c_str(), win::WidePath(to).c_str())) churn[at] = to;
        } else {
          DeleteFileW(win::WidePath(path).c_str());
          churn.erase(churn.begin() + static_cast<long>(at));
        }
      }
    }
    if (threats_on && now >= next_threat) {
      next_threat = now + 30000;
      const size_t engine = static_cast<size_t>(threats_dropped) % threats.size();
      const std::string name = "threat" + std::to_string(threats_dropped) + "_" + threat_names[engine];
      if (WriteAndClose(drop + "\\" + name, threats[engine]))
        pending.push_back({name, NowMs(), rows_expected});
      ++threats_dropped;
      ++rows_expected;
    }
    if (!pending.empty()) {
      const int rows = Rows(main);
      while (!pending.empty() && rows > pending.front().rows_before) {
        reactions.push_back(NowMs() - pending.front().closed);
        pending.erase(pending.begin());
      }
      if (!pending.empty() && NowMs() - pending.front().closed > 25000) {
        missed.push_back(pending.front().name);
        pending.erase(pending.begin());
        --rows_expected;
      }
    }
    if (programs_on && now >= next_program) {
      next_program = now + 5000;
      STARTUPINFOW psi{};
      psi.cb = sizeof psi;
      PROCESS_INFORMATION ppi{};
      std::wstring line = probe;
      if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                         nullptr, &psi, &ppi)) {
        ++programs;
        CloseHandle(ppi.hThread);
        CloseHandle(ppi.hProcess);
      }
    }
    if (startup_on && now >= next_startup) {
      next_startup = now + 120000;
      if (run && !startup_written) {
        RegSetValueExW(run, L"KarvoSoakProbe", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(probe.c_str()),
                       static_cast<DWORD>((probe.size() + 1) * sizeof(wchar_t)));
        ++startup_writes;
      } else if (run) {
        RegDeleteValueW(run, L"KarvoSoakProbe");
      }
      startup_written = !startup_written;
    }
    if (now >= next_sample) {
      next_sample = now + 10000;
      samples.push_back(Take(pi.hProcess, pid, main, now / 1000.0));
      const Sample& s = samples.back();
      std::printf("%7.0f s  working set %6.1f MB  handles %5lu  GDI %4lu  USER %4lu  threads %3lu%s\n",
                  s.seconds, s.working_set_mb, s.handles, s.gdi, s.user, s.threads,
                  s.answered ? "" : "  NO ANSWER");
      std::fflush(stdout);
    }
    Sleep(2);
  }
  if (run) {
    RegDeleteValueW(run, L"KarvoSoakProbe");
    RegCloseKey(run);
  }
  // The last threats still get their time.
  WaitUntil([&] {
    const int rows = Rows(main);
    while (!pending.empty() && rows > pending.front().rows_before) {
      reactions.push_back(NowMs() - pending.front().closed);
      pending.erase(pending.begin());
    }
    return pending.empty();
  }, 25000, 5);
  for (const Pending& p : pending) missed.push_back(p.name);

  int bystanders_touched = 0;
  for (const auto& [path, bytes] : bystanders) {
    std::string now;
    if (!ReadBytes(path, now) || now != bytes) ++bystanders_touched;
  }
  if (!ended) PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kMenuExit, 0), 0);
  WaitForSingleObject(pi.hProcess, 15000);

  std::printf("soak of %d s: %d churn operations (%.0f a second), %d test programs, %d start-up "
              "values written\n",
              seconds, churn_ops, churn_ops * 1000.0 / (seconds * 1000.0), programs, startup_writes);
  bool goals = true;
  std::printf("threats: %zu of %d caught%s (goal: every one)\n", reactions.size(), threats_dropped,
              missed.empty() ? "" : ", MISSED:");
  for (const std::string& m : missed) std::printf("  missed %s\n", m.c_str());
  goals = goals && missed.empty();
  if (!reactions.empty()) {
    std::printf("  reaction median %.0f ms, max %.0f ms (goal: median <= 50 ms, the shield's)\n",
                Percentile(reactions, 0.5), Percentile(reactions, 1.0));
    goals = goals && Percentile(reactions, 0.5) <= 50;
  }
  std::printf("clean files touched: %d bystanders, %d churn files gone before their turn (goal 0)\n",
              bystanders_touched, churn_lost);
  goals = goals && bystanders_touched == 0 && churn_lost == 0;
  int unanswered = 0;
  for (const Sample& s : samples) unanswered += !s.answered;
  std::printf("program %s; %d samples without an answer (goal: no crash, no hang)\n",
              ended ? "ENDED DURING THE SOAK" : "ran to the end", unanswered);
  goals = goals && !ended && unanswered == 0;
  if (samples.size() >= 4) {
    const size_t q = samples.size() / 4;
    const size_t n = samples.size();
    struct Field {
      const char* name;
      std::function<double(const Sample&)> get;
    } fields[] = {{"working set MB", [](const Sample& s) { return s.working_set_mb; }},
                  {"handles", [](const Sample& s) { return static_cast<double>(s.handles); }},
                  {"GDI objects", [](const Sample& s) { return static_cast<double>(s.gdi); }},
                  {"USER objects", [](const Sample& s) { return static_cast<double>(s.user); }},
                  {"threads", [](const Sample& s) { return static_cast<double>(s.threads); }}};
    for (const Field& f : fields) {
      const double first = Mean(samples, 0, q, f.get), last = Mean(samples, n - q, n, f.get);
      if (Mean(samples, 0, n, f.get) == 0) {
        // Wine answers 0 for another process's handles and GUI objects.
        std::printf("%-15s not readable from outside here (the system answers 0)\n", f.name);
        continue;
      }
      const double change = first > 0 ? 100.0 * (last - first) / first : 0;
      const bool flat = change <= 5.0;
      std::printf("%-15s first quarter %8.1f, last quarter %8.1f: %+5.1f%% (goal <= +5%%)%s\n",
                  f.name, first, last, change, flat ? "" : "  GROWING");
      goals = goals && flat;
    }
  }
  return goals ? 0 : 1;
}

}  // namespace
}  // namespace karvo::test

int main(int argc, char** argv) {
  // The test program the soak starts every 5 s: it ends by itself.
  if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(1500);
    return 0;
  }
  wchar_t self[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return karvo::test::Run(karvo::win::Utf8(self));
}
