// KARVO_AV.exe's periodic sweep under Wine, watched from outside: it repairs
// the launcher and its own executable, takes a foreign autorun.inf and its
// drive's Recycler away and puts the blocker there (while a blocker in place
// keeps its Recycler), ends a program run under an impostor start-up name
// through the API while a bystander survives, and scans an inserted drive
// once per insertion (or gives the notice once with automatic scans off).
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shield/frm_test.h"
#include "tests/win32/win_test_util.h"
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
  // opend "1" (with tsmg set, or start-up unsets the end mode); the value.
  SetRunValue(HKEY_CURRENT_USER, "tsmg", "1");
  SetRunValue(HKEY_CURRENT_USER, "opend", "1");
  SetRunValue(HKEY_CURRENT_USER, "ctfmon.exe", probes + "\\ctfmon.exe");
  StartProgram();
  EXPECT_TRUE(WaitFor([&] { return !Alive(impostor); }, 20000)) << "ctfmon.exe still runs";
  EXPECT_TRUE(Alive(bystander)) << "the bystander was ended";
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
  SetRunValue(HKEY_CURRENT_USER, "asca", "1");
  StartProgram();
  ASSERT_NE(MainWindow(), nullptr);
  Sleep(8000);
  HWND shield = static_cast<HWND>(GetPropW(Anchor(), L"ShieldWindow"));
  ASSERT_NE(shield, nullptr);
  PostMessageW(shield, WM_COMMAND, MAKEWPARAM(frm_test::kIdSwitch, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(shield, frm_test::kIdSwitch)));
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

}  // namespace
}  // namespace karvo
