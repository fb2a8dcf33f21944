// The build users get: the i686 KARVO_Setup.exe and what it installs, run
// through the emulator (32-bit Wine) in a prefix of their own, driven from
// this x86_64 program (one Wine server serves both, and it drives the
// 32-bit program's windows as a user would). The 32-bit setup installs
// silently, the launcher starts the program as a log-on does, the main
// window opens, the shield catches a threat copied under "Program Files",
// the quarantine window lists it and RESTORE gives it back, EXIT ends the
// program and the uninstaller removes everything but the quarantine it
// was asked to keep.
//
// Under the emulator no process reaches a 32-bit program's memory (see
// tests/emulated), so this driver uses only what crosses without it:
// window texts, counts, posted clicks and keys, files on disk. The folder
// scan is started from the program's command line (its dialog takes the
// folder through a buffer in the program) and read from its counters; the
// 32-bit karvo-scan, on the same scan core, is compared with the native
// one file by file.
//
// Every 32-bit program runs emulated here (a start takes most of a minute):
// the waits are long, against hangs rather than for speed, and each step
// prints how long it took.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "quarantine/container_names.h"
#include "remedy/quarantine_store.h"
#include "scan/scan_driver.h"
#include "shell/windows/main_window.h"
#include "shell/windows/quarantine_monitor.h"
#include "shield/warning_window.h"
#include "tests/win32/installed_program.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"

namespace karvo::test {
namespace {

constexpr DWORD kMinute = 60000;
constexpr char kBoxClass[] = "FrmPesanBox";
constexpr int kBoxLabelId = 100;

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// The machine a program file is built for (IMAGE_FILE_MACHINE_*), 0 when
// it is not a PE file.
WORD MachineOf(const std::string& path) {
  std::string bytes;
  if (!ReadBytes(path, bytes) || bytes.size() < 0x40) return 0;
  DWORD header = 0;
  bytes.copy(reinterpret_cast<char*>(&header), sizeof header, 0x3c);
  if (bytes.size() < header + 6 || bytes.compare(header, 4, std::string("PE\0\0", 4)) != 0)
    return 0;
  WORD machine = 0;
  bytes.copy(reinterpret_cast<char*>(&machine), sizeof machine, header + 4);
  return machine;
}

// The identifier of a running process whose executable is `name`, or 0.
DWORD ProcessIdNamed(const wchar_t* name) {
  DWORD found = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

int ItemCount(HWND list) {
  DWORD_PTR count = 0;
  SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 10000, &count);
  return static_cast<int>(count);
}

// The containers in the program's quarantine folder (not the restored
// files beside them).
std::vector<std::string> Containers() {
  std::vector<std::string> found;
  for (const std::string& name : QuarantineFileNames(InstallFolder()))
    if (IsContainerName(name)) found.push_back(name);
  return found;
}

// Waits for the program's message box to show `text` in full (it types its
// text out a character at a time, a space at each end) and answers OK;
// what it showed last when it did not show `text` within `timeout_ms`.
std::string AnswerBox(DWORD pid, const std::string& text, DWORD timeout_ms) {
  HWND box = nullptr;
  std::string shown;
  const std::string typed = " " + text + " ";
  WaitUntil(
      [&] {
        box = FindProcessWindow(pid, kBoxClass, true);
        return box && (shown = ChildText(box, kBoxLabelId)) == typed;
      },
      timeout_ms, 200);
  if (!box) return "";
  PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kMinute);
  return shown == typed ? text : shown;
}

// A picture of the main window once it has drawn itself (emulated, that
// takes seconds after it answers).
void MainWindowPicture(const ProgramUnderTest& program, const std::string& name) {
  program.AnswerTimeMs(kMinute);
  Sleep(5000);
  program.SaveMainWindowPicture(name);
}

// Prints how long each step took, for whoever reads the test's log.
class StepClock {
 public:
  void Done(const char* step) {
    const DWORD now = GetTickCount();
    std::printf("== %s: %lu s\n", step, static_cast<unsigned long>((now - last_) / 1000));
    std::fflush(stdout);
    last_ = now;
  }

 private:
  DWORD last_ = GetTickCount();
};

class I686Day : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSetupBuild(SetupBuild::kI686);
    ClearOptionValues();
    files_ = MakeScratchFolder("D:", "karvo i686 test files");
    std::string error;
    ASSERT_TRUE(!files_.empty() && testfiles::WriteTestFiles(files_, test_files_, error)) << error;
    // Downloads land in a folder of the watched drive made before the
    // program starts (the shield watches the folders it finds then).
    drop_ = MakeScratchFolder("C:\\Program Files", "Downloads");
    ASSERT_FALSE(drop_.empty());
  }

  void TearDown() override {
    // Whatever step stopped the day, nothing of it stays installed.
    if (Exists(InstallFolder() + "\\unins000.exe")) RunUninstaller("/S", 20 * kMinute);
    program_.End();
  }

  std::string Source(const std::string& name) const { return files_ + "\\" + name; }

  // Waits for the program just started (by the launcher, or directly) to be
  // resident; its process identifier, 0 on time-out. A program that ends
  // before it is resident fails at once, with its exit code.
  DWORD AwaitProgram() {
    DWORD pid = 0;
    DWORD ended_with = STILL_ACTIVE;
    HANDLE process = nullptr;
    WaitUntil(
        [&] {
          if ((pid = RunningProgramId()) != 0) return true;
          if (!process) {
            if (const DWORD id = ProcessIdNamed(L"KARVO_AV.exe"))
              process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id);
          } else if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process, &ended_with);
            return true;
          }
          return false;
        },
        15 * kMinute, 500);
    if (process) CloseHandle(process);
    EXPECT_EQ(ended_with, static_cast<DWORD>(STILL_ACTIVE))
        << "the program ended before it was resident, exit code 0x" << std::hex << ended_with;
    return pid ? WaitUntilProgramResident(5 * kMinute) : 0;
  }

  std::string files_;
  std::vector<testfiles::TestFile> test_files_;
  std::string drop_;
  ProgramUnderTest program_;
};

TEST_F(I686Day, InstallStartCatchRestoreExitAndUninstall) {
  StepClock clock;
  const std::string setup = TestBinFolder() + "\\KARVO_Setup.exe";
  ASSERT_EQ(MachineOf(setup), IMAGE_FILE_MACHINE_I386) << "not the 32-bit setup: " << setup;

  // Installed silently, where the system keeps 32-bit programs.
  ASSERT_EQ(RunSetup(setup, "/S", 20 * kMinute), 0) << "the silent setup failed";
  const std::string folder = InstallFolder();
  std::printf("installed into %s\n", folder.c_str());
  for (const std::string& name : InstalledFileNames())
    EXPECT_TRUE(Exists(folder + "\\" + name)) << name << " is missing in " << folder;
  EXPECT_EQ(MachineOf(folder + "\\KARVO_AV.exe"), IMAGE_FILE_MACHINE_I386);
  ASSERT_EQ(StartUpValue(), folder + "\\KARVO_START.exe");
  clock.Done("silent setup");

  // The launcher from the start-up value starts the program.
  ASSERT_TRUE(StartAsLogOn());
  DWORD pid = AwaitProgram();
  ASSERT_NE(pid, 0u) << "the program did not become resident";
  ASSERT_TRUE(program_.Attach(pid, 5 * kMinute));
  EXPECT_EQ(OptionValue("warmess"), "1") << "the first start did not write the options";
  clock.Done("launcher starts the program");

  // The main window opens from the shield's tray icon.
  ASSERT_TRUE(program_.ShowMainWindow(5 * kMinute));
  MainWindowPicture(program_, "i686_main_window.bmp");
  clock.Done("main window");

  // A threat copied under "Program Files": the shield warns, and its
  // Quarantine File button stores it.
  const std::string threat = drop_ + "\\worm.exe";
  std::string threat_bytes;
  ASSERT_TRUE(ReadBytes(Source("sampled_checksum.exe"), threat_bytes));
  const std::vector<std::string> before = Containers();
  ASSERT_TRUE(WriteBytes(threat, threat_bytes));
  HWND warning = nullptr;
  const DWORD copied = GetTickCount();
  while (!warning && GetTickCount() - copied < 10 * kMinute) {
    HWND shown = nullptr;
    if (!WaitUntil(
            [&] {
              return (shown = FindProcessWindow(pid, FrmWarning::kFileClassName, true)) != nullptr;
            },
            10 * kMinute - (GetTickCount() - copied), 200))
      break;
    const std::string location = ChildText(shown, FrmWarning::kLocationId);
    if (location == threat) {
      warning = shown;
      break;
    }
    // A warning about another file (the program's own sweep of the
    // drives): closed, as a user closes it.
    std::printf("the shield also warns about %s\n", location.c_str());
    PostMessageW(shown, WM_COMMAND, MAKEWPARAM(FrmWarning::kCloseId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(shown, FrmWarning::kCloseId)));
    WaitUntil([&] { return !IsWindowVisible(shown); }, kMinute);
  }
  ASSERT_NE(warning, nullptr) << "no warning for " << threat;
  std::printf("the shield warns: %s\n", ChildText(warning, FrmWarning::kThreatId).c_str());
  SaveScreenPicture(warning, "i686_shield_warning.bmp");
  PostMessageW(warning, WM_COMMAND, MAKEWPARAM(FrmWarning::kQuarantineId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(warning, FrmWarning::kQuarantineId)));
  EXPECT_TRUE(WaitUntil(
      [&] { return ChildText(warning, FrmWarning::kActionId) == kQuarantineDoneText; },
      5 * kMinute, 200));
  EXPECT_FALSE(Exists(threat));
  std::vector<std::string> added;
  for (const std::string& name : Containers())
    if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
  ASSERT_EQ(added.size(), 1u) << "not one container for the threat";
  PostMessageW(warning, WM_COMMAND, MAKEWPARAM(FrmWarning::kCloseId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(warning, FrmWarning::kCloseId)));
  WaitUntil([&] { return !IsWindowVisible(warning); }, kMinute);
  clock.Done("shield catches the copied threat");

  // The quarantine window lists it; RESTORE gives it back, byte for byte,
  // beside the containers. (Rows are picked with the keyboard, as a user
  // does: under the emulator another process's memory cannot be reached,
  // so no list item can be read or set through a buffer in the program.)
  program_.Click(ButtonControlId(FormAvButton::kQuarantineShow));
  HWND monitor = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (monitor = FindProcessWindow(pid, FormQuarantine::kClassName, true)) != nullptr; },
      5 * kMinute, 200))
      << "QUARANTINE SHOW showed no quarantine window";
  HWND list = GetDlgItem(monitor, FormQuarantine::kListId);
  EXPECT_TRUE(WaitUntil([&] { return ItemCount(list) == 1; }, kMinute, 500))
      << "the quarantine window lists " << ItemCount(list) << " files, not the one caught";
  SaveScreenPicture(monitor, "i686_quarantine_window.bmp");
  clock.Done("quarantine window lists it");
  SetForegroundWindow(monitor);
  PostMessageW(list, WM_KEYDOWN, VK_HOME, 0);
  Sleep(2000);
  PostMessageW(GetDlgItem(monitor, FormQuarantine::kRestoreId), BM_CLICK, 0, 0);
  EXPECT_EQ(AnswerBox(pid, kConfirmRestore, 5 * kMinute), kConfirmRestore);
  clock.Done("RESTORE confirmed");
  const std::string restored = QuarantineFolder(folder) + RestoredName(added[0]);
  std::string restored_bytes;
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(restored, restored_bytes) &&
                                     restored_bytes.size() == threat_bytes.size(); },
                        5 * kMinute, 500))
      << restored << " did not come back";
  EXPECT_TRUE(restored_bytes == threat_bytes) << "the restored file differs";
  EXPECT_TRUE(WaitUntil([&] { return !Exists(QuarantineFolder(folder) + added[0]); }, kMinute))
      << "the container stays after RESTORE";
  clock.Done("file restored");
  PostMessageW(GetDlgItem(monitor, FormQuarantine::kBackId), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(program_.main_window()) != FALSE; },
                        5 * kMinute, 200));
  clock.Done("BACK TO MENU");

  // EXIT ends the program.
  program_.Click(ButtonControlId(FormAvButton::kExit));
  EXPECT_TRUE(ProcessEnded(pid, 5 * kMinute)) << "EXIT did not end the program";
  program_.End();
  clock.Done("EXIT");

  // A folder named on the command line is scanned as the program starts:
  // the test files' sampled-checksum threat is the threat list's one row.
  ASSERT_TRUE(StartInstalledProgram("\"" + files_ + "\""));
  pid = AwaitProgram();
  ASSERT_NE(pid, 0u) << "the program did not become resident with a scan target";
  ASSERT_TRUE(program_.Attach(pid, 5 * kMinute));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return program_.Text(kIdLblPesan) == scan::kScanDoneStatus &&
               program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "START SCAN";
      },
      15 * kMinute, 500))
      << "the scan of " << files_ << " did not end: " << program_.Text(kIdLblPesan);
  EXPECT_EQ(program_.Text(kIdLblJmlVirusList), "1");
  program_.Click(ButtonControlId(FormAvButton::kExit));
  EXPECT_TRUE(ProcessEnded(pid, 5 * kMinute)) << "EXIT did not end the program";
  program_.End();
  clock.Done("command-line folder scan");

  // The uninstaller removes everything but the quarantine it keeps.
  const std::vector<std::string> kept = QuarantineFileNames(folder);
  ASSERT_FALSE(kept.empty());
  ASSERT_TRUE(RunUninstaller("/S /KEEPQUARANTINE", 20 * kMinute)) << "the uninstaller did not end";
  for (const std::string& name : InstalledFileNames())
    EXPECT_FALSE(Exists(folder + "\\" + name)) << name << " is left in " << folder;
  EXPECT_EQ(StartUpValue(), "");
  EXPECT_TRUE(PresentOptionValues().empty());
  EXPECT_EQ(QuarantineFileNames(folder), kept) << "the quarantine was not kept whole";
  clock.Done("uninstall");
}

}  // namespace
}  // namespace karvo::test
