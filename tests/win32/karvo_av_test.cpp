// KARVO_AV.exe started in the test prefix from a program folder on D:, as
// the launcher starts it: the start-up steps, the splash, life in the
// notification area, a second instance, the launcher repair, the folder
// guard, the database message, the version texts of the main window, its
// layout on a screen of 120 dots per inch, and the ends of the program.
// Also the version information of both programs and the command line's
// scan target, in this process against real paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "remedy/quarantine_store.h"
#include "shell/program/command_line.h"
#include "shell/windows/main_window.h"
#include "tests/win32/script_names.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/registry.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// A folder name in CJK with an emoji (U+1F6E1).
constexpr char kKarvoVirusShield[] = "KARVO \xE7\x97\x85\xE6\xAF\x92 \xF0\x9F\x9B\xA1";

constexpr char kSplashClass[] = "Splash";
constexpr char kAnchorClass[] = "KARVO_AV_Program";
constexpr char kBoxClass[] = "FrmPesanBox";
constexpr char kPopupClass[] = "FrmProgress";
constexpr char kTrayHostClass[] = "FrmSysTray";

bool MakeFolder(const std::string& path) { return win::CreateFolderAt(path); }

// A new folder "D:\<Programs> <process>-<n>\KARVO <virus> <shield>".
std::string MakeFolderInScripts() {
  static int made = 0;
  const std::string parent = std::string("D:\\") + kProgramsFolderName + " " +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++);
  const std::string folder = parent + "\\" + kKarvoVirusShield;
  return MakeFolder(parent) && MakeFolder(folder) ? folder : std::string();
}

// This test program started again with KARVO_TARGET_REPORT naming a file:
// the copy only writes there the scan target of its own command line
// (the folder list, a line end, the file list; UTF-8) and ends, before any
// test runs.
[[maybe_unused]] const bool kReportedTarget = [] {
  wchar_t report[1024];
  const DWORD n = GetEnvironmentVariableW(L"KARVO_TARGET_REPORT", report, std::size(report));
  if (n == 0 || n >= std::size(report)) return false;
  const ScanTarget target = ScanTargetOfThisProcess();
  WriteBytes(win::Utf8(report), target.folder_list + "\n" + target.file_list);
  ExitProcess(0);
}();

bool IsReadOnly(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

// A picture of what the screen shows where the window is (the window may
// belong to another process).
void SaveScreenshot(HWND window, const std::string& name) {
  RECT r;
  ASSERT_TRUE(GetWindowRect(window, &r));
  SaveScreenPicture(window, name);
}

// The text of a status bar panel of another process: the status bar writes
// it into a buffer in its own process, which is read back from there.
std::string StatusPanelText(HWND status, int panel) {
  DWORD pid = 0;
  GetWindowThreadProcessId(status, &pid);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return "<no access>";
  char text[512] = "";
  void* remote = VirtualAllocEx(process, nullptr, sizeof text, MEM_COMMIT, PAGE_READWRITE);
  DWORD_PTR ignored = 0;
  SIZE_T read = 0;
  if (remote && WriteProcessMemory(process, remote, text, sizeof text, &read) &&
      SendMessageTimeoutA(status, SB_GETTEXTA, static_cast<WPARAM>(panel),
                          reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000, &ignored)) {
    ReadProcessMemory(process, remote, text, sizeof text - 1, &read);
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return text;
}

// A version text of a program's version information; "" when it has none.
std::string VersionText(const std::vector<char>& block, const char* name) {
  char* value = nullptr;
  UINT chars = 0;
  const std::string key = std::string("\\StringFileInfo\\040904E4\\") + name;
  if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars) ||
      !value)
    return "";
  return value;
}

// The start-up list's value, in UTF-8.
std::string ReadMachineRunValue() {
  win::UniqueKey key;
  if (win::OpenRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                           KEY_QUERY_VALUE, key) != ERROR_SUCCESS)
    return "";
  win::RegistryValue value;
  if (win::QueryRegistryValue(key.Get(), "KARVO_AV", value, 65536) != ERROR_SUCCESS ||
      value.type != REG_SZ)
    return "";
  return win::RegistryValueText(value);
}

class KarvoAvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start-up, windows and the program's own files under test (the
    // launcher repair and the folder guard are not among the steps held).
    HoldProgramSweep(true);
    folder_ = MakeProgramFolder();
    ASSERT_FALSE(folder_.empty());
    const std::string bin = TestBinFolder();
    ASSERT_TRUE(win::CopyFileTo(bin + "\\KARVO_AV.exe", Path("\\KARVO_AV.exe"), true));
    ASSERT_TRUE(ReadBytes(bin + "\\KARVO_START.exe", launcher_bytes_));
    ASSERT_TRUE(WriteBytes(Path("\\KARVO_START.exe"), launcher_bytes_));
    ASSERT_TRUE(WriteBytes(Path("\\KARVO_START.ex_"), launcher_bytes_));
    // An empty but sound database: no records, a date.
    std::string database(12, '\0');
    const double date = 41343.0;  // 10-03-2013
    std::memcpy(&database[4], &date, sizeof date);
    ASSERT_TRUE(WriteBytes(Path("\\Signature.KVOGuard"), database));
  }

  // The folder the program is installed in for the test.
  virtual std::string MakeProgramFolder() { return MakeScratchFolder("D:", "karvo av"); }

  void TearDown() override {
    for (PROCESS_INFORMATION& p : started_) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(p.hProcess, 99);
        WaitForSingleObject(p.hProcess, 5000);
      }
      CloseHandle(p.hProcess);
    }
  }

  std::string Path(const std::string& tail) const { return folder_ + tail; }

  // Starts the program from its folder, as the launcher does.
  DWORD Start(const std::string& arguments = "1") {
    std::wstring command_line = win::Wide("\"" + Path("\\KARVO_AV.exe") + "\" " + arguments);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        win::Wide(folder_).c_str(), &si, &pi)) {
      ADD_FAILURE() << "cannot start KARVO_AV.exe: " << GetLastError();
      return 0;
    }
    CloseHandle(pi.hThread);
    started_.push_back(pi);
    return pi.dwProcessId;
  }

  HANDLE Process(DWORD pid) const {
    for (const PROCESS_INFORMATION& p : started_)
      if (p.dwProcessId == pid) return p.hProcess;
    return nullptr;
  }

  // Waits for the process to end; its exit code, or -1 on time-out.
  long WaitForExit(DWORD pid, DWORD timeout_ms) {
    HANDLE process = Process(pid);
    if (!process || WaitForSingleObject(process, timeout_ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
  }

  // Waits until the program has finished starting: its anchor window comes
  // once its windows are loaded, then the splash goes.
  HWND WaitUntilResident(DWORD pid) {
    HWND anchor = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (anchor = FindProcessWindow(pid, kAnchorClass)) != nullptr; },
                        20000))
        << "the program did not get past its start";
    EXPECT_TRUE(WaitUntil([&] { return FindProcessWindow(pid, kSplashClass) == nullptr; }, 15000));
    return anchor;
  }

  std::string folder_;
  std::string launcher_bytes_;
  std::vector<PROCESS_INFORMATION> started_;
};

// The process line for a bar value: the text set at 10, 50 or 85 stays.
std::string ExpectedProcessLine(int bar) {
  if (bar >= 85) return "Completing KARVO Guard Registry System...";
  if (bar >= 50) return " Accesing Windows Registry....";
  if (bar >= 10) return "Initializing KARVO Guard System....";
  return "";
}

TEST_F(KarvoAvTest, ShowsTheSplashThenLivesInTheNotificationArea) {
  ASSERT_TRUE(WriteBytes(Path("\\left over.tmp"), "x"));
  const DWORD pid = Start();
  // The splash is made hidden, runs its load (which loads the other
  // windows) and then shows.
  HWND splash = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        splash = FindProcessWindow(pid, kSplashClass);
        return splash && IsWindowVisible(splash);
      },
      20000));
  EXPECT_EQ(WindowText(splash), "WELCOME TO KARVO");
  EXPECT_EQ(ChildText(splash, 501), "Your PC is Protected by KARVO Guard");
  EXPECT_EQ(ChildText(splash, 502), "Powerful Monitoring");

  // Follow the splash's lines until it closes.
  std::set<int> bars;
  bool screenshot = false;
  const DWORD shown_at = GetTickCount();
  while (IsWindow(splash) && GetTickCount() - shown_at < 15000) {
    // Both lines are read between two steps (100 ms apart): read them
    // twice and keep the pair only when nothing changed in between.
    const std::string load = ChildText(splash, 503);
    const std::string process = ChildText(splash, 504);
    // The load line is never empty while the splash lives: empty, it is
    // being destroyed.
    if (load.empty() || !IsWindow(splash) || load != ChildText(splash, 503)) {
      Sleep(10);
      continue;
    }
    int bar = -1;
    if (std::sscanf(load.c_str(), "Loading KARVO Guard : %d%% of 100%%", &bar) == 1) {
      bars.insert(bar);
      EXPECT_EQ(process, ExpectedProcessLine(bar)) << "at " << bar;
      EXPECT_EQ(bar % 5, 0);
      if (!screenshot && bar >= 55 && IsWindowVisible(splash)) {
        SaveScreenshot(splash, "splash.bmp");
        screenshot = true;
      }
    } else {
      EXPECT_EQ(load, "Please wait.. KARVO Guard is configuring your pc environment...");
      EXPECT_EQ(process, "");
    }
    Sleep(10);
  }
  const DWORD splash_ms = GetTickCount() - shown_at;
  EXPECT_FALSE(IsWindow(splash)) << "the splash did not close";
  EXPECT_GE(bars.size(), 10u) << "the splash skipped most of its steps";
  EXPECT_GE(splash_ms, 1500u);
  EXPECT_LE(splash_ms, 8000u);

  // Resident: the main and shield windows loaded and hidden, the popup
  // shown once, the program still running.
  HWND anchor = WaitUntilResident(pid);
  ASSERT_NE(anchor, nullptr);
  HWND main = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
  HWND shield = static_cast<HWND>(GetPropA(anchor, "ShieldWindow"));
  ASSERT_TRUE(IsWindow(main));
  ASSERT_TRUE(IsWindow(shield));
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_FALSE(IsWindowVisible(shield));
  HWND popup = nullptr;
  EXPECT_TRUE(WaitUntil(
      [&] {
        popup = FindProcessWindow(pid, kPopupClass);
        return popup && IsWindowVisible(popup);
      },
      5000))
      << "the animated popup did not show";
  if (popup) {
    Sleep(300);  // painted
    SaveScreenshot(popup, "frm_progress.bmp");
  }
  EXPECT_EQ(WaitForExit(pid, 0), -1) << "the program ended";

  // The start-up steps' traces.
  EXPECT_EQ(ReadMachineRunValue(), Path("\\KARVO_START.exe"));
  EXPECT_TRUE(IsReadOnly(Path("\\KARVO_AV.exe")));
  EXPECT_TRUE(IsReadOnly(Path("\\KARVO_START.exe")));

  // A left double click on the shield's icon opens the main window.
  PostMessageA(shield, WM_MOUSEMOVE, 0, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(main) != FALSE; }, 5000));

  // Closing the main window ends the program after its clean-up.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(pid, 10000), 0);
  EXPECT_EQ(Attributes(Path("\\left over.tmp")), INVALID_FILE_ATTRIBUTES);
}

TEST_F(KarvoAvTest, ASecondInstanceEndsSilently) {
  const DWORD first = Start();
  ASSERT_NE(WaitUntilResident(first), nullptr);
  const DWORD second = Start();
  bool window_seen = false;
  long code = -1;
  const DWORD start = GetTickCount();
  while ((code = WaitForExit(second, 0)) == -1 && GetTickCount() - start < 20000) {
    for (const char* cls : {kSplashClass, kBoxClass, kPopupClass}) {
      HWND w = FindProcessWindow(second, cls);
      window_seen = window_seen || (w && IsWindowVisible(w));
    }
    Sleep(10);
  }
  EXPECT_EQ(code, 0) << "the second instance did not end by itself";
  EXPECT_FALSE(window_seen) << "the second instance showed a window";
  EXPECT_EQ(WaitForExit(first, 0), -1) << "the first instance ended";
}

TEST_F(KarvoAvTest, TheTrayHostRestoresTheMainWindowAndItsExitEndsAtOnce) {
  const DWORD pid = Start();
  HWND anchor = WaitUntilResident(pid);
  ASSERT_NE(anchor, nullptr);
  // Made once the program runs: the process watcher's pass over the
  // program folder takes it into the quarantine, never erases it.
  ASSERT_TRUE(WriteBytes(Path("\\kept.tmp"), "x"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (Attributes(Path("\\kept.tmp")) != INVALID_FILE_ATTRIBUTES) return false;
        for (const std::string& name : QuarantineFileNames(folder_))
          if (name.rfind("kept", 0) == 0) return true;
        return false;
      },
      10000))
      << "the stray .tmp file was not stored in the quarantine";
  HWND main = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
  ASSERT_TRUE(IsWindow(main));
  // "MIN" (control 1005 of the main window): a hidden tray host.
  HWND min_button = GetDlgItem(main, 1005);
  ASSERT_NE(min_button, nullptr);
  PostMessageA(min_button, BM_CLICK, 0, 0);
  HWND host = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (host = FindProcessWindow(pid, kTrayHostClass)) != nullptr; },
                      5000));
  EXPECT_FALSE(IsWindowVisible(host));
  EXPECT_FALSE(IsWindowVisible(main));
  PostMessageA(host, WM_MOUSEMOVE, 0, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(main) != FALSE; }, 5000));
  // "&Exit" of its menu: the process ends without the clean-up.
  PostMessageA(host, WM_COMMAND, MAKEWPARAM(403, 0), 0);
  EXPECT_EQ(WaitForExit(pid, 10000), 0);
}

// The program installed in a folder named in several scripts, with an
// emoji: "D:\<Programs in Russian> <n>\KARVO <virus in Chinese> <shield>".
class KarvoAvInAnyScriptTest : public KarvoAvTest {
 protected:
  std::string MakeProgramFolder() override { return MakeFolderInScripts(); }
};

TEST_F(KarvoAvInAnyScriptTest, StartsThereRegistersItsLauncherAndEndsASecondInstance) {
  const DWORD pid = Start();
  ASSERT_NE(WaitUntilResident(pid), nullptr);
  EXPECT_EQ(FindProcessWindow(pid, kBoxClass), nullptr) << "start-up showed a message";
  // The registration holds the launcher's path as it is, not as the ANSI
  // code page would spell it.
  EXPECT_EQ(ReadMachineRunValue(), Path("\\KARVO_START.exe"));
  EXPECT_TRUE(IsReadOnly(Path("\\KARVO_AV.exe")));
  EXPECT_TRUE(IsReadOnly(Path("\\KARVO_START.exe")));

  const DWORD second = Start();
  EXPECT_EQ(WaitForExit(second, 20000), 0) << "the second instance did not end by itself";
  EXPECT_EQ(WaitForExit(pid, 0), -1) << "the first instance ended";
}

// As at log-on: the launcher, started from the folder, puts the program
// back from its backup and starts it there, and the program's start-up
// completes.
TEST_F(KarvoAvInAnyScriptTest, TheLauncherRestoresAndStartsItThere) {
  std::string program;
  ASSERT_TRUE(ReadBytes(Path("\\KARVO_AV.exe"), program));
  ASSERT_TRUE(WriteBytes(Path("\\KARVO_AV.ex_"), program));
  ASSERT_TRUE(win::DeleteFileAt(Path("\\KARVO_AV.exe")));
  std::wstring launcher = win::Wide("\"" + Path("\\KARVO_START.exe") + "\"");
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, launcher.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             win::Wide(folder_).c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0) << "the launcher did not end";
  CloseHandle(pi.hProcess);

  // The program it started: the one whose anchor window belongs to a
  // process of this folder's KARVO_AV.exe (ended by its id at the end).
  const std::string expected = Path("\\KARVO_AV.exe");
  EXPECT_TRUE(WaitUntil(
      [&] {
        HWND anchor = nullptr;
        while ((anchor = FindWindowExW(nullptr, anchor, L"KARVO_AV_Program", nullptr))) {
          DWORD pid = 0;
          GetWindowThreadProcessId(anchor, &pid);
          HANDLE process = OpenProcess(
              PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE,
              FALSE, pid);
          if (!process) continue;
          if (win::ProcessModuleFileName(process) == expected) {
            started_.push_back({process, nullptr, pid, 0});
            return true;
          }
          CloseHandle(process);
        }
        return false;
      },
      20000))
      << "the program did not start from " << expected;
  EXPECT_TRUE(IsReadOnly(expected));
  EXPECT_EQ(ReadMachineRunValue(), Path("\\KARVO_START.exe"));
}

TEST_F(KarvoAvInAnyScriptTest, RepairsItsLauncherThere) {
  const std::string launcher = Path("\\KARVO_START.exe");
  ASSERT_TRUE(WriteBytes(launcher, "MZ a launcher that malware replaced"));
  const DWORD pid = Start();
  ASSERT_NE(WaitUntilResident(pid), nullptr);
  std::string after;
  ASSERT_TRUE(ReadBytes(launcher, after));
  EXPECT_TRUE(after == launcher_bytes_) << "the launcher was not restored from its backup";
  EXPECT_TRUE(IsReadOnly(launcher));
}

struct LauncherCase {
  const char* name;
  // What KARVO_START.exe is before the start: "missing", "other length",
  // "same length".
  const char* state;
  bool backup;  // KARVO_START.ex_ is there
  bool replaced;
};

class LauncherRepairTest : public KarvoAvTest,
                           public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherRepairTest, ReplacesAWrongLauncherFromItsBackupAndLeavesItReadOnly) {
  const std::string launcher = Path("\\KARVO_START.exe");
  const std::string state = GetParam().state;
  std::string before;
  if (state == "missing") {
    ASSERT_TRUE(win::DeleteFileAt(launcher));
  } else if (state == "other length") {
    before = "MZ a launcher that malware replaced";
  } else {
    before = std::string(launcher_bytes_.size(), 'X');
  }
  if (!before.empty()) {
    ASSERT_TRUE(WriteBytes(launcher, before));
  }
  if (!GetParam().backup) {
    ASSERT_TRUE(win::DeleteFileAt(Path("\\KARVO_START.ex_")));
  }
  const DWORD pid = Start();
  ASSERT_NE(WaitUntilResident(pid), nullptr);
  std::string after;
  ASSERT_TRUE(ReadBytes(launcher, after));
  EXPECT_TRUE(after == (GetParam().replaced ? launcher_bytes_ : before));
  EXPECT_TRUE(IsReadOnly(launcher));
}

INSTANTIATE_TEST_SUITE_P(
    States, LauncherRepairTest,
    ::testing::Values(LauncherCase{"Missing", "missing", true, true},
                      LauncherCase{"OtherLength", "other length", true, true},
                      LauncherCase{"SameLength", "same length", true, false},
                      // Without a backup the launcher in place is kept.
                      LauncherCase{"OtherLengthNoBackup", "other length", false, false}),
    [](const ::testing::TestParamInfo<LauncherCase>& case_info) { return case_info.param.name; });

TEST_F(KarvoAvTest, GuardsOnlyAnInstallationFolder) {
  ASSERT_TRUE(WriteBytes(Path("\\notes.txt"), "the user's own file"));
  const DWORD pid = Start();
  ASSERT_NE(WaitUntilResident(pid), nullptr);
  std::string notes;
  EXPECT_TRUE(ReadBytes(Path("\\notes.txt"), notes) && notes == "the user's own file")
      << "a file of a folder that is no installation was replaced";
  TerminateProcess(Process(pid), 0);
  WaitForExit(pid, 5000);

  // With the main program's backup the folder is an installation: a
  // foreign file there goes to the quarantine (no engine named it: never
  // erased) and a locked folder takes its name; so at start-up, and so
  // for what comes later, while the program runs, whichever of its guards
  // (the sweep's folder guard, the process watcher's strays) gets there
  // first.
  std::string program;
  ASSERT_TRUE(ReadBytes(Path("\\KARVO_AV.exe"), program));
  ASSERT_TRUE(WriteBytes(Path("\\KARVO_AV.ex_"), program));
  ASSERT_TRUE(WriteBytes(Path("\\dropped.exe"), "MZ dropped"));
  const DWORD again = Start();
  ASSERT_NE(WaitUntilResident(again), nullptr);
  EXPECT_TRUE(Attributes(Path("\\dropped.exe")) & FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(WriteBytes(Path("\\late.exe"), "MZ dropped later"));
  ASSERT_TRUE(WriteBytes(Path("\\left.tmp"), "a stray"));
  const auto is_file = [&](const char* name) {
    const DWORD attributes = Attributes(Path(std::string("\\") + name));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  EXPECT_TRUE(WaitUntil([&] { return !is_file("late.exe") && !is_file("left.tmp"); }, 15000))
      << "a file dropped into the running program's folder stayed";
  EXPECT_TRUE(Attributes(Path("\\late.exe")) & FILE_ATTRIBUTE_DIRECTORY);
  // Each one's bytes are in the quarantine (its container is named after
  // the file).
  for (const char* stem : {"dropped", "late", "left"}) {
    bool stored = false;
    for (const std::string& container : QuarantineFileNames(folder_))
      stored = stored || container.rfind(stem, 0) == 0;
    EXPECT_TRUE(stored) << stem << " is not in the quarantine";
  }
  std::string kept;
  EXPECT_TRUE(ReadBytes(Path("\\KARVO_AV.ex_"), kept));
}

TEST_F(KarvoAvTest, AMissingDatabaseIsReportedAndStartUpGoesOn) {
  ASSERT_TRUE(win::DeleteFileAt(Path("\\Signature.KVOGuard")));
  const DWORD pid = Start();
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = FindProcessWindow(pid, kBoxClass)) != nullptr; }, 20000));
  const std::string full = " Error 53 (File not found) in procedure GetData From Database ";
  EXPECT_TRUE(WaitUntil([&] { return ChildText(box, 100) == full; }, 10000))
      << ChildText(box, 100);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, IDCANCEL)));
  SaveScreenshot(box, "message_box_startup.bmp");
  EXPECT_EQ(FindProcessWindow(pid, kSplashClass), nullptr) << "the splash came before the message";
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return FindProcessWindow(pid, kSplashClass) != nullptr; }, 10000));
  EXPECT_NE(WaitUntilResident(pid), nullptr);
}

// Damaged data files as the program meets them at start: each database
// gives its one message and start-up goes on to the resident program; a
// checksum list of garbage or of 100 MB beside it changes nothing of that.
TEST_F(KarvoAvTest, DamagedDataFilesAreReportedAndStartUpGoesOn) {
  const char record_bytes[] = {1, 0, 'N', 0, 0, 1, 0, 'K', 0, 0, 0, 0};
  const std::string record(record_bytes, sizeof record_bytes);
  std::string header(12, '\0');
  const double date = 41343.0;
  std::memcpy(&header[4], &date, sizeof date);
  auto with_count = [&](uint32_t count) {
    std::string h = header;
    std::memcpy(&h[0], &count, sizeof count);
    return h;
  };
  std::string garbage(4096, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 167 + 13);
  garbage.replace(0, 4, "\xFF\xFF\xFF\x7F");
  struct Case {
    const char* what;
    std::string database;  // "" with `sparse` 0: an empty file
    int64_t sparse;        // a file of this many bytes, all zeros, instead
    const char* error;     // "" when the database loads
  };
  const Case cases[] = {
      {"empty", "", 0, "Error 62 (Input past end of file)"},
      {"cut in its header", header.substr(0, 7), 0, "Error 62 (Input past end of file)"},
      {"binary garbage", garbage, 0, "Error 62 (Input past end of file)"},
      {"a huge count, one record", with_count(0x7FFFFFFF) + record, 0,
       "Error 62 (Input past end of file)"},
      {"a negative count", with_count(0x80000000u) + record, 0, "Error 9 (Subscript out of range)"},
      {"100 MB", "", int64_t{100} << 20, "Error 7 (Out of memory)"},
      {"sound, one record", with_count(1) + record, 0, ""},
  };
  // The checksum list: binary garbage, then 100 MB of it.
  ASSERT_TRUE(WriteBytes(Path("\\KARVO.dll"), garbage));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(Path("\\Signature.KVOGuard"), c.database));
    if (c.sparse) {
      HANDLE file = CreateFileW(win::WidePath(Path("\\Signature.KVOGuard")).c_str(), GENERIC_WRITE,
                                0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      LARGE_INTEGER end;
      end.QuadPart = c.sparse;
      EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
      CloseHandle(file);
    }
    const DWORD pid = Start();
    if (*c.error) {
      HWND box = nullptr;
      ASSERT_TRUE(
          WaitUntil([&] { return (box = FindProcessWindow(pid, kBoxClass)) != nullptr; }, 20000));
      const std::string full = std::string(" ") + c.error + " in procedure GetData From Database ";
      EXPECT_TRUE(WaitUntil([&] { return ChildText(box, 100) == full; }, 10000))
          << ChildText(box, 100);
      PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    EXPECT_NE(WaitUntilResident(pid), nullptr);
    EXPECT_EQ(WaitForExit(pid, 0), -1) << "the program ended";
    TerminateProcess(Process(pid), 0);
    WaitForExit(pid, 10000);
    // The list grows to 100 MB for the later starts.
    if (std::string(c.what) == "binary garbage") {
      HANDLE file = CreateFileW(win::WidePath(Path("\\KARVO.dll")).c_str(), GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      LARGE_INTEGER end;
      end.QuadPart = int64_t{100} << 20;
      EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
      CloseHandle(file);
    }
  }
}

// What a quarantine, a restore or the launcher's copy ended half way left
// is gone once the program has started; a file of another name stays.
TEST_F(KarvoAvTest, TheStartClearsWhatWasLeftHalfDone) {
  const std::string quarantine = Path("\\quarantine");
  ASSERT_TRUE(win::CreateFolderAt(quarantine));
  ASSERT_TRUE(WriteBytes(quarantine + "\\worm.exe.exe.kvo1.part", "HE3\r half a container"));
  ASSERT_TRUE(WriteBytes(quarantine + "\\notes.part", "a file of the user's"));
  ASSERT_TRUE(WriteBytes(Path("\\KARVO_START.exe.part"), launcher_bytes_.substr(0, 100)));
  const DWORD pid = Start();
  ASSERT_NE(WaitUntilResident(pid), nullptr);
  EXPECT_EQ(Attributes(quarantine + "\\worm.exe.exe.kvo1.part"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Attributes(Path("\\KARVO_START.exe.part")), INVALID_FILE_ATTRIBUTES);
  std::string kept;
  EXPECT_TRUE(ReadBytes(quarantine + "\\notes.part", kept) && kept == "a file of the user's");
}

TEST_F(KarvoAvTest, TheStatusBarAndTheLabelsShowTheProgramsVersion) {
  const DWORD pid = Start();
  HWND anchor = WaitUntilResident(pid);
  ASSERT_NE(anchor, nullptr);
  HWND main = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
  ASSERT_TRUE(IsWindow(main));
  HWND status = GetDlgItem(main, kIdStatusBar);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(StatusPanelText(status, 0), "10-03-2013");
  EXPECT_EQ(StatusPanelText(status, 1), "KARVO ANTI VIRUS Copyright (C) 2013 KARVO Labs");
  EXPECT_EQ(ChildText(main, kIdLbVersion), "Version : 4.0");
  EXPECT_EQ(ChildText(main, kIdLbDBCount), "Virus DB : 139");
}

// The machine's screen resolution for programs started from now on (Wine
// reads it when a program starts); the one before comes back at the end.
class ScreenResolution {
 public:
  explicit ScreenResolution(DWORD dots_per_inch) {
    RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof before_;
    had_value_ = RegQueryValueExA(key_, "LogPixels", nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&before_), &size) == ERROR_SUCCESS;
    set_ = RegSetValueExA(key_, "LogPixels", 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&dots_per_inch), sizeof dots_per_inch) ==
           ERROR_SUCCESS;
  }
  ~ScreenResolution() {
    if (had_value_) {
      RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before_),
                     sizeof before_);
    } else {
      RegDeleteValueA(key_, "LogPixels");
    }
    RegCloseKey(key_);
  }
  bool set() const { return set_; }

 private:
  HKEY key_ = nullptr;
  DWORD before_ = 0;
  bool had_value_ = false;
  bool set_ = false;
};

struct ChildBounds {
  RECT client;
  std::vector<std::string> outside;
};

BOOL CALLBACK CheckChildInside(HWND child, LPARAM p) {
  auto* bounds = reinterpret_cast<ChildBounds*>(p);
  if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) return TRUE;
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  const RECT& c = bounds->client;
  if (r.left < c.left || r.top < c.top || r.right > c.right || r.bottom > c.bottom)
    bounds->outside.push_back(std::to_string(GetDlgCtrlID(child)));
  return TRUE;
}

// FormAV's design is in twips: at 120 dots per inch a twip is 1/12 pixel,
// so the 9330 x 8625 twips window is 778 x 719 pixels, every control still
// lies inside it and the lists' columns grow with it.
TEST_F(KarvoAvTest, TheMainWindowFollowsTheScreensResolution) {
  DWORD pid = 0;
  {
    ScreenResolution screen(120);
    ASSERT_TRUE(screen.set());
    pid = Start();
    ASSERT_NE(WaitUntilResident(pid), nullptr);
  }
  HWND anchor = FindProcessWindow(pid, kAnchorClass);
  HWND main = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
  ASSERT_TRUE(IsWindow(main));
  RECT r;
  ASSERT_TRUE(GetWindowRect(main, &r));
  EXPECT_EQ(r.right - r.left, 778);
  EXPECT_EQ(r.bottom - r.top, 719);
  ChildBounds bounds;
  GetClientRect(main, &bounds.client);
  EnumChildWindows(main, CheckChildInside, reinterpret_cast<LPARAM>(&bounds));
  EXPECT_TRUE(bounds.outside.empty()) << "controls outside the window: " << bounds.outside.size()
                                      << ", the first " << bounds.outside.front();
  // The lists' columns too: "File Path" is 160 pixels at 96 dots per inch.
  EXPECT_EQ(SendMessageA(GetDlgItem(main, kIdListView1), LVM_GETCOLUMNWIDTH, 0, 0), 200);
  // Shown, for people to look at.
  HWND shield = static_cast<HWND>(GetPropA(anchor, "ShieldWindow"));
  PostMessageA(shield, WM_MOUSEMOVE, 0, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(main) != FALSE; }, 5000));
  PostMessageA(GetDlgItem(main, ButtonControlId(FormAvButton::kOpen)), BM_CLICK, 0, 0);
  Sleep(500);
  SaveScreenshot(main, "form_av_120dpi.bmp");
}

TEST(Versions, BothProgramsCarryTheProductsVersionInformation) {
  for (const char* program : {"KARVO_AV.exe", "KARVO_START.exe"}) {
    SCOPED_TRACE(program);
    const std::string path = TestBinFolder() + "\\" + program;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    EXPECT_EQ(VersionText(block, "ProductName"), "KARVO ANTI VIRUS");
    EXPECT_EQ(VersionText(block, "LegalCopyright"), "Copyright (C) 2013 KARVO Labs");
    EXPECT_EQ(VersionText(block, "OriginalFilename"), program);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 4u);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 0u);
  }
}

TEST(CommandLineTarget, AnExistingPathBecomesTheFolderOrFileList) {
  const std::string folder = MakeScratchFolder("D:", "scan me & co");
  ASSERT_FALSE(folder.empty());
  const std::string file = folder + "\\a file.exe";
  ASSERT_TRUE(WriteBytes(file, "MZ"));
  const std::string program = "\"C:\\karvo\\KARVO_AV.exe\" ";

  ScanTarget by_folder = ScanTargetOfCommandLine(program + "\"" + folder + "\"");
  EXPECT_EQ(by_folder.folder_list, folder);
  EXPECT_EQ(by_folder.file_list, "");

  ScanTarget by_file = ScanTargetOfCommandLine(program + "\"" + file + "\"");
  EXPECT_EQ(by_file.file_list, file);
  EXPECT_EQ(by_file.folder_list, "");

  EXPECT_TRUE(ScanTargetOfCommandLine(program + "\"" + folder + "\\missing\"").empty());
  EXPECT_TRUE(ScanTargetOfCommandLine(program).empty());

  // The launcher's "1" is a path relative to the working folder: it scans
  // only when a file or folder "1" is there, and is stored in full.
  char old_folder[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, old_folder);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  EXPECT_TRUE(ScanTargetOfCommandLine(program + "1").empty());
  ASSERT_TRUE(CreateDirectoryA((folder + "\\1").c_str(), nullptr));
  EXPECT_EQ(ScanTargetOfCommandLine(program + "1").folder_list, folder + "\\1");
  SetCurrentDirectoryA(old_folder);
}

// The program's own command line as Windows gives it (UTF-16): a folder or
// a file named in any script, quoted or not, becomes the folder or the
// file list as it was typed. This test program, started again with
// KARVO_TARGET_REPORT set, reports the target its command line names.
TEST(CommandLineTarget, APathInAnyScriptOnTheProgramsOwnCommandLine) {
  const std::string folder = MakeFolderInScripts();
  ASSERT_FALSE(folder.empty());
  const std::string file = folder + "\\" + ScriptNames()[3].text + ".exe";
  ASSERT_TRUE(WriteBytes(file, "MZ"));
  const std::string report = folder + "\\target.txt";
  ASSERT_TRUE(SetEnvironmentVariableW(L"KARVO_TARGET_REPORT", win::Wide(report).c_str()));
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);

  struct Case {
    std::string arguments, folder_list, file_list;
  };
  const Case cases[] = {{"\"" + folder + "\"", folder, ""},
                        {"\"" + file + "\"", "", file},
                        {file, "", file},  // unquoted, blanks and all
                        {"\"" + folder + "\\missing\"", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    win::DeleteFileAt(report);
    std::wstring command_line = L"\"" + std::wstring(self) + L"\" " + win::Wide(c.arguments);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    std::string reported;
    ASSERT_TRUE(ReadBytes(report, reported));
    EXPECT_EQ(reported, c.folder_list + "\n" + c.file_list);
  }
  SetEnvironmentVariableW(L"KARVO_TARGET_REPORT", nullptr);
}

}  // namespace
}  // namespace karvo::test
