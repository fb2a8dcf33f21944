// KARVO_AV.exe's periodic sweep under Wine, watched from outside: it repairs
// the launcher and its own executable, takes a foreign autorun.inf and its
// drive's Recycler away and puts the blocker there (while a blocker in place
// keeps its Recycler), ends a program run under an impostor start-up name
// through the API while a bystander survives, and scans an inserted drive
// once per insertion (or gives the notice once with automatic scans off).
// (The process sweep's acting path has a session of its own:
// process_sweep_program_test.)
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/windows/main_window.h"
#include "shell/windows/program_anchor.h"
#include "shield/shield_window.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "winapi/registry.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {
using namespace karvo::test;

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(50);
  }
  return true;
}

void SetRunValue(HKEY root, const char* name, const std::string& data) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != 0)
    return;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

void DeleteRunValue(HKEY root, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &key) != 0) return;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}

void RemoveFile(const std::string& path) {
  SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

class PeriodicSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sweep under test acts in full.
    HoldProgramSweep(false);
    // On C:: the program drive's own autorun.inf is taken by an earlier
    // step that leaves its Recycler, so D: is the drive under test.
    folder_ = MakeScratchFolder("C:", "karvo sweep");
    ASSERT_FALSE(folder_.empty());
    const std::string bin = TestBinFolder();
    ASSERT_TRUE(ReadBytes(bin + "\\KARVO_AV.exe", program_bytes_));
    ASSERT_TRUE(WriteBytes(folder_ + "\\KARVO_AV.exe", program_bytes_));
    ASSERT_TRUE(WriteBytes(folder_ + "\\KARVO_AV.ex_", program_bytes_));
    ASSERT_TRUE(ReadBytes(bin + "\\KARVO_START.exe", launcher_bytes_));
    ASSERT_TRUE(WriteBytes(folder_ + "\\KARVO_START.exe", launcher_bytes_));
    ASSERT_TRUE(WriteBytes(folder_ + "\\KARVO_START.ex_", launcher_bytes_));
    // The blocker: far longer than any dropper.
    blocker_ = std::string(40000, 'B');
    ASSERT_TRUE(WriteBytes(folder_ + "\\KARVO_AV.exe.exe", blocker_));
    std::string database(12, '\0');
    const double date = 41343.0;
    memcpy(&database[4], &date, sizeof date);
    ASSERT_TRUE(WriteBytes(folder_ + "\\Signature.KVOGuard", database));
  }

  void TearDown() override {
    for (PROCESS_INFORMATION& p : started_) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(p.hProcess, 99);
        WaitForSingleObject(p.hProcess, 5000);
      }
      CloseHandle(p.hProcess);
    }
    // What the sweep wrote outside its folder goes, so other tests see the
    // drives as they were.
    for (const char* path : {"C:\\autorun.inf", "D:\\autorun.inf", "C:\\Program Files\\Microsoft"})
      RemoveFile(path);
    RemoveDirectoryA("D:\\Recycler");
    for (const char* path : {"E:\\sweep inserted.txt", "E:\\sweep notice.txt"}) RemoveFile(path);
    DeleteRunValue(HKEY_CURRENT_USER, "asca");
  }

  PROCESS_INFORMATION Run(const std::string& exe, const std::string& arguments,
                          const std::string& folder) {
    std::wstring command_line = win::Wide("\"" + exe + "\" " + arguments);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        win::Wide(folder).c_str(), &si, &pi)) {
      ADD_FAILURE() << "cannot start " << exe << ": " << GetLastError();
      return pi;
    }
    CloseHandle(pi.hThread);
    started_.push_back(pi);
    return pi;
  }

  void StartProgram() { Run(folder_ + "\\KARVO_AV.exe", "1", folder_); }

  // The sweeps the program has run (0 while its anchor does not answer).
  uint64_t Sweeps() {
    static const UINT message = RegisterWindowMessageW(ProgramAnchor::kSweepCountMessage);
    HWND anchor = Anchor();
    DWORD_PTR count = 0;
    if (!anchor || !SendMessageTimeoutW(anchor, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &count))
      return 0;
    return count;
  }

  // The files in E:'s root: with any there at the program's start, the
  // drive counts as inserted before the test inserts it.
  static std::string FilesInRemovableRoot() {
    std::string names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(L"E:\\*", &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        names += win::Utf8(found.cFileName) + " ";
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
  }

  bool Alive(const PROCESS_INFORMATION& p) { return WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT; }

  // The program's hidden anchor window, which names its windows.
  HWND Anchor() {
    HWND anchor = nullptr;
    while ((anchor = FindWindowExW(nullptr, anchor, L"KARVO_AV_Program", nullptr))) {
      DWORD owner = 0;
      GetWindowThreadProcessId(anchor, &owner);
      if (owner == started_.front().dwProcessId) return anchor;
    }
    return nullptr;
  }

  HWND MainWindow() {
    HWND main = nullptr;
    WaitFor(
        [&] {
          HWND anchor = Anchor();
          return anchor && (main = static_cast<HWND>(GetPropW(anchor, L"MainWindow"))) != nullptr;
        },
        30000);
    return main;
  }

  // "Stop RTP" on the shield window, and its caption turned to "Start RTP".
  void StopShield(HWND shield) {
    ASSERT_NE(shield, nullptr);
    ASSERT_TRUE(WaitFor([&] { return ChildText(shield, shield_window::kIdSwitch) == "Stop RTP"; }, 20000));
    PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kIdSwitch, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(shield, shield_window::kIdSwitch)));
    ASSERT_TRUE(WaitFor([&] { return ChildText(shield, shield_window::kIdSwitch) == "Start RTP"; }, 5000));
  }

  // A visible window of the program of class `cls`.
  HWND VisibleWindowOf(const wchar_t* cls) {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, cls, nullptr))) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == started_.front().dwProcessId && IsWindowVisible(w)) return w;
    }
    return nullptr;
  }

  std::string folder_, program_bytes_, launcher_bytes_, blocker_;
  std::vector<PROCESS_INFORMATION> started_;
};

TEST_F(PeriodicSweepTest, RepairsTheLauncherAndItsOwnExecutable) {
  StartProgram();
  const std::string launcher = folder_ + "\\KARVO_START.exe";
  // Start-up leaves the launcher read-only.
  ASSERT_TRUE(WaitFor([&] { return (Attributes(launcher) & FILE_ATTRIBUTE_READONLY) != 0; }, 20000));
  RemoveFile(launcher);
  std::string bytes;
  EXPECT_TRUE(WaitFor([&] { return ReadBytes(launcher, bytes) && bytes == launcher_bytes_; }, 10000))
      << "the sweep did not restore the deleted launcher";
  // A replaced launcher of another length.
  RemoveFile(launcher);
  ASSERT_TRUE(WriteBytes(launcher, "MZ not the launcher"));
  EXPECT_TRUE(WaitFor([&] { return ReadBytes(launcher, bytes) && bytes == launcher_bytes_; }, 10000));
  EXPECT_TRUE(WaitFor([&] { return (Attributes(launcher) & FILE_ATTRIBUTE_READONLY) != 0; }, 5000));
  // The program's own executable, cut short.
  const std::string program = folder_ + "\\KARVO_AV.exe";
  RemoveFile(program);
  if (WriteBytes(program, program_bytes_.substr(0, 1000))) {
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(program, bytes) && bytes == program_bytes_; }, 10000))
        << "the sweep did not restore its executable";
  }
}

TEST_F(PeriodicSweepTest, AForeignAutorunAndItsRecyclerGoTheBlockerStays) {
  StartProgram();
  const std::string autorun = "D:\\autorun.inf";
  std::string bytes;
  // The blocker comes on the fixed drives.
  ASSERT_TRUE(WaitFor([&] { return ReadBytes(autorun, bytes) && bytes == blocker_; }, 20000));
  // A blocker in place keeps the drive's Recycler.
  ASSERT_TRUE(CreateDirectoryA("D:\\Recycler", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  Sleep(1500);
  EXPECT_NE(Attributes("D:\\Recycler"), INVALID_FILE_ATTRIBUTES) << "Recycler removed beside the blocker";
  // A foreign read-only autorun.inf of 100 bytes.
  RemoveFile(autorun);
  ASSERT_TRUE(WriteBytes(autorun, std::string(100, 'x')));
  SetAttributes(autorun, FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(WaitFor([&] { return Attributes("D:\\Recycler") == INVALID_FILE_ATTRIBUTES; }, 10000))
      << "the Recycler beside a foreign autorun.inf stayed";
  EXPECT_TRUE(WaitFor([&] { return ReadBytes(autorun, bytes) && bytes == blocker_; }, 10000));
  EXPECT_NE(Attributes(autorun) & FILE_ATTRIBUTE_READONLY, 0u);
}

// The sweep's own step: with the shield stopped (its process watcher looks
// for the same names), a start-up value named after a Windows program is
// listed by the Run-value name check and ends the program of that name
// while a bystander runs.
TEST_F(PeriodicSweepTest, AnImpostorStartupNameEndsItsProgramOnly) {
  const std::string bin = TestBinFolder();
  const std::string probes = MakeScratchFolder("D:", "impostor");
  std::string probe;
  ASSERT_TRUE(ReadBytes(bin + "\\process_probe.exe", probe));
  ASSERT_TRUE(WriteBytes(probes + "\\ctfmon.exe", probe));
  ASSERT_TRUE(WriteBytes(probes + "\\bystander.exe", probe));
  PROCESS_INFORMATION impostor = Run(probes + "\\ctfmon.exe", "\"" + probes + "\\a.txt\"", probes);
  PROCESS_INFORMATION bystander = Run(probes + "\\bystander.exe", "\"" + probes + "\\b.txt\"", probes);
  ASSERT_TRUE(Alive(impostor));
  // opend "1" (with tsmg set, or start-up unsets the end mode).
  SetRunValue(HKEY_CURRENT_USER, "tsmg", "1");
  SetRunValue(HKEY_CURRENT_USER, "opend", "1");
  StartProgram();
  ProgramUnderTest program;
  ASSERT_TRUE(program.Attach(started_.back().dwProcessId));
  StopShield(program.shield_window());
  ASSERT_TRUE(Alive(impostor));
  SetRunValue(HKEY_CURRENT_USER, "ctfmon.exe", probes + "\\ctfmon.exe");
  EXPECT_TRUE(WaitFor([&] { return !Alive(impostor); }, 20000)) << "ctfmon.exe still runs";
  EXPECT_TRUE(Alive(bystander)) << "the bystander was ended";
  // Its row, in the main window's "Register Infected" tab.
  ASSERT_TRUE(program.ShowMainWindow());
  const std::string location = "HKEY_CURRENT_USER\\" + std::string(kRunKey) + "\\ctfmon.exe";
  std::string rows;
  EXPECT_TRUE(WaitFor(
      [&] {
        rows.clear();
        for (const std::vector<std::string>& row : program.Rows(kIdLVRegDet, 3)) {
          rows += row[1] + " | " + row[2] + "\n";
          if (row[1] == location && row[2] == "Suspected String Value") return true;
        }
        return false;
      },
      5000))
      << "no \"Register Infected\" row for " << location << "; rows:\n" << rows;
  DeleteRunValue(HKEY_CURRENT_USER, "ctfmon.exe");
  DeleteRunValue(HKEY_CURRENT_USER, "opend");
  DeleteRunValue(HKEY_CURRENT_USER, "tsmg");
}

// A drive appearing behind the removable E: (a file at its root) is scanned
// once: the main window shows for it; hidden again, it stays hidden while
// the drive stays; emptied (gone) and filled again, it is scanned again.
TEST_F(PeriodicSweepTest, AnInsertedDriveIsScannedOnceAndAgainAfterReinsertion) {
  const std::string inserted = "E:\\sweep inserted.txt";
  RemoveFile(inserted);
  ASSERT_EQ(FilesInRemovableRoot(), "") << "files another test left in E:'s root";
  StartProgram();
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  // Start-up over: the status popup has been shown.
  Sleep(8000);
  ShowWindowAsync(main, SW_HIDE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main); }, 5000));
  ASSERT_TRUE(WriteBytes(inserted, "on the drive"));
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != 0; }, 10000))
      << "the inserted drive was not scanned";
  ShowWindowAsync(main, SW_HIDE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main); }, 5000));
  Sleep(3000);
  EXPECT_FALSE(IsWindowVisible(main)) << "the drive was scanned again while it stayed";
  // Removed (its root empty), then inserted again.
  RemoveFile(inserted);
  Sleep(2500);
  ASSERT_TRUE(WriteBytes(inserted, "on the drive again"));
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != 0; }, 10000))
      << "the re-inserted drive was not scanned";
  RemoveFile(inserted);
}

// With asca "1" and the shield stopped (which ends the start-up phase), an
// inserted drive gets the notice instead, once.
TEST_F(PeriodicSweepTest, WithAutoScanOffTheNoticeShowsOnce) {
  const std::string inserted = "E:\\sweep notice.txt";
  RemoveFile(inserted);
  ASSERT_EQ(FilesInRemovableRoot(), "") << "files another test left in E:'s root";
  SetRunValue(HKEY_CURRENT_USER, "asca", "1");
  StartProgram();
  ASSERT_NE(MainWindow(), nullptr);
  Sleep(8000);
  HWND shield = static_cast<HWND>(GetPropW(Anchor(), L"ShieldWindow"));
  ASSERT_NE(shield, nullptr);
  PostMessageW(shield, WM_COMMAND, MAKEWPARAM(shield_window::kIdSwitch, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(shield, shield_window::kIdSwitch)));
  Sleep(1500);
  ASSERT_EQ(VisibleWindowOf(L"FrmPesanBox"), nullptr);
  ASSERT_TRUE(WriteBytes(inserted, "on the drive"));
  HWND notice = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (notice = VisibleWindowOf(L"FrmPesanBox")) != nullptr; }, 10000))
      << "no notice";
  if (notice) {
    PostMessageW(notice, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(notice, IDOK)));
    EXPECT_TRUE(WaitFor([&] { return VisibleWindowOf(L"FrmPesanBox") == nullptr; }, 5000));
    Sleep(3000);
    EXPECT_EQ(VisibleWindowOf(L"FrmPesanBox"), nullptr) << "the notice came again";
  }
}

// The user's documents folder pointed elsewhere for one test, put back
// after it.
class DocumentsFolder {
 public:
  explicit DocumentsFolder(const std::string& path) {
    win::CreateRegistryKey(HKEY_CURRENT_USER, kShellFoldersKey, KEY_QUERY_VALUE | KEY_SET_VALUE,
                           key_);
    if (!key_.Valid()) return;
    had_ = win::QueryRegistryValue(key_.Get(), "Personal", old_, 4096) == ERROR_SUCCESS;
    set_ = win::SetRegistryText(key_.Get(), "Personal", path, REG_EXPAND_SZ) == ERROR_SUCCESS;
  }
  ~DocumentsFolder() {
    if (!key_.Valid()) return;
    if (had_) {
      win::SetRegistryValue(key_.Get(), "Personal", old_.type, old_.data.data(),
                            static_cast<DWORD>(old_.data.size()));
    } else {
      win::DeleteRegistryValue(key_.Get(), "Personal");
    }
  }
  DocumentsFolder(const DocumentsFolder&) = delete;
  DocumentsFolder& operator=(const DocumentsFolder&) = delete;
  bool set() const { return set_; }

 private:
  static constexpr char kShellFoldersKey[] =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  win::UniqueKey key_;
  win::RegistryValue old_;
  bool had_ = false, set_ = false;
};

// The temporary-folder sweep in a profile laid out as on Windows XP, where
// the program looks for it ("C:\Documents and Settings\<user>", the parent
// of the documents folder, which the test points there: Wine's own profile
// lies in C:\users). detemp and detempi "1" leave the temporary, internet,
// Recent and Cookies folders untouched; each "0" adds its folder to Recent
// and Cookies; optemp "0" takes the executables only, "1" every file and
// sub-tree. The folders themselves always stay. Held for another test's
// sake, the sweep leaves them all.
TEST_F(PeriodicSweepTest, TheTemporaryFolderSweepTakesOnlyWhatItsOptionsName) {
  wchar_t user[256] = L"";
  ASSERT_GT(GetEnvironmentVariableW(L"USERNAME", user, 256), 0u);
  const std::string profile = "C:\\Documents and Settings\\" + win::Utf8(user);
  const char* const kFolders[] = {"\\Local Settings\\Temp",
                                  "\\Local Settings\\Temporary Internet Files", "\\Recent",
                                  "\\Cookies"};
  for (const std::string& folder :
       {std::string("C:\\Documents and Settings"), profile, profile + "\\My Documents",
        profile + "\\Local Settings"})
    CreateDirectoryW(win::Wide(folder).c_str(), nullptr);
  DocumentsFolder documents(profile + "\\My Documents");
  ASSERT_TRUE(documents.set());

  struct Case {
    const char *detemp, *detempi, *optemp;
    // Started as the Wine tests of windows and scans start it.
    bool held;
    // Per folder (in kFolders' order): its executable goes, all goes.
    bool exe_goes[4], all_goes[4];
  };
  const Case cases[] = {
      {"1", "1", "1", false, {false, false, false, false}, {false, false, false, false}},
      {"0", "1", "0", false, {true, false, true, true}, {false, false, false, false}},
      {"1", "0", "1", false, {false, true, true, true}, {false, true, true, true}},
      {"0", "0", "1", true, {false, false, false, false}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("detemp ") + c.detemp + ", detempi " + c.detempi + ", optemp " +
                 c.optemp + (c.held ? ", acting steps held" : ""));
    HoldProgramSweep(c.held);
    for (const char* tail : kFolders) {
      const std::string folder = profile + tail;
      CreateDirectoryW(win::Wide(folder).c_str(), nullptr);
      CreateDirectoryW(win::Wide(folder + "\\sub tree").c_str(), nullptr);
      ASSERT_TRUE(WriteBytes(folder + "\\left setup.exe", "MZ left by an installer"));
      ASSERT_TRUE(WriteBytes(folder + "\\notes.txt", "a text"));
      ASSERT_TRUE(WriteBytes(folder + "\\sub tree\\inner.txt", "inside"));
    }
    SetRunValue(HKEY_CURRENT_USER, "detemp", c.detemp);
    SetRunValue(HKEY_CURRENT_USER, "detempi", c.detempi);
    SetRunValue(HKEY_CURRENT_USER, "optemp", c.optemp);
    StartProgram();
    // What goes is gone within a few seconds; what stays has seen many
    // sweeps.
    for (size_t i = 0; i < std::size(kFolders); ++i) {
      const std::string folder = profile + kFolders[i];
      if (c.exe_goes[i] || c.all_goes[i]) {
        EXPECT_TRUE(WaitFor([&] { return Attributes(folder + "\\left setup.exe") ==
                                         INVALID_FILE_ATTRIBUTES; },
                            20000))
            << folder << ": its executable stayed";
      }
    }
    uint64_t first = 0;
    ASSERT_TRUE(WaitFor([&] { return (first = Sweeps()) > 0; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return Sweeps() > first + 50; }, 30000));
    for (size_t i = 0; i < std::size(kFolders); ++i) {
      const std::string folder = profile + kFolders[i];
      EXPECT_NE(Attributes(folder) & FILE_ATTRIBUTE_DIRECTORY, 0u) << folder << " went";
      EXPECT_EQ(Attributes(folder + "\\left setup.exe") == INVALID_FILE_ATTRIBUTES,
                c.exe_goes[i] || c.all_goes[i])
          << folder;
      EXPECT_EQ(Attributes(folder + "\\notes.txt") == INVALID_FILE_ATTRIBUTES, c.all_goes[i])
          << folder;
      EXPECT_EQ(Attributes(folder + "\\sub tree\\inner.txt") == INVALID_FILE_ATTRIBUTES,
                c.all_goes[i])
          << folder;
    }
    for (PROCESS_INFORMATION& p : started_) {
      TerminateProcess(p.hProcess, 99);
      WaitForSingleObject(p.hProcess, 5000);
      CloseHandle(p.hProcess);
    }
    started_.clear();
  }
  for (const char* name : {"detemp", "detempi", "optemp"})
    DeleteRunValue(HKEY_CURRENT_USER, name);
}

}  // namespace
}  // namespace karvo
