// KARVO_AV.exe's quarantine monitor, the program started in the test prefix
// from a program folder on D: whose quarantine folder holds containers:
// QUARANTINE SHOW opens the monitor over the folder (screenshot), RESTORE
// asks through the program's message box and gives the file back, a
// damaged container is reported and kept, BACK TO MENU hands back to the
// main window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>

#include "remedy/quarantine_store.h"
#include "shell/models/quarantine_window_model.h"
#include "shell/windows/main_window.h"
#include "shell/windows/quarantine_monitor.h"
#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr char kAnchorClass[] = "KARVO_AV_Program";
constexpr char kSplashClass[] = "Splash";
constexpr char kBoxClass[] = "FrmPesanBox";
constexpr int kBoxLabelId = 100;

int ItemCount(HWND list) {
  DWORD_PTR count = 0;
  SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
  return static_cast<int>(count);
}

void Click(HWND window, int id) { PostMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0); }

// Waits for the program's message box to show `text` in full (typed out,
// a space at each end) and closes it with OK.
bool AnswerBox(DWORD pid, const std::string& text) {
  HWND box = nullptr;
  const std::string typed = " " + text + " ";
  const bool shown = WaitUntil(
      [&] {
        box = FindProcessWindow(pid, kBoxClass);
        return box && IsWindowVisible(box) && ChildText(box, kBoxLabelId) == typed;
      },
      15000);
  if (box) PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
  return shown;
}

TEST(KarvoAvQuarantine, TheMonitorListsRestoresAndHandsBackToTheMainWindow) {
  const std::string folder = MakeScratchFolder("D:", "karvo quarantine");
  ASSERT_FALSE(folder.empty());
  const std::string bin = TestBinFolder();
  ASSERT_TRUE(win::CopyFileTo(bin + "\\KARVO_AV.exe", folder + "\\KARVO_AV.exe", true));
  std::string launcher;
  ASSERT_TRUE(ReadBytes(bin + "\\KARVO_START.exe", launcher));
  ASSERT_TRUE(WriteBytes(folder + "\\KARVO_START.exe", launcher));
  ASSERT_TRUE(WriteBytes(folder + "\\KARVO_START.ex_", launcher));
  std::string database(12, '\0');
  const double date = 41343.0;
  std::memcpy(&database[4], &date, sizeof date);
  ASSERT_TRUE(WriteBytes(folder + "\\Signature.KVOGuard", database));
  // Two containers made by the store, the second then damaged.
  const std::string finds = MakeScratchFolder("D:", "karvo finds");
  ASSERT_TRUE(WriteBytes(finds + "\\worm.exe", "MZ a worm that copies itself to every drive"));
  ASSERT_TRUE(WriteBytes(finds + "\\report.doc", "a report the shield took for a threat"));
  ASSERT_TRUE(QuarantineFile(folder, finds + "\\worm.exe", "W32.Worm", nullptr).removed);
  ASSERT_TRUE(QuarantineFile(folder, finds + "\\report.doc", "Suspected file", nullptr).removed);
  const std::string quarantine = QuarantineFolder(folder);
  std::string damaged;
  ASSERT_TRUE(ReadBytes(quarantine + "report.doc.doc.kvo2", damaged));
  ASSERT_TRUE(WriteBytes(quarantine + "report.doc.doc.kvo2", damaged.substr(0, damaged.size() - 4)));

  // A test of windows: the sweep's acting steps stay off.
  HoldProgramSweep(true);
  std::wstring command_line = win::Wide("\"" + folder + "\\KARVO_AV.exe\" 1");
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             win::Wide(folder).c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  struct Ender {
    HANDLE process;
    ~Ender() {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  } ender{pi.hProcess};
  const DWORD pid = pi.dwProcessId;
  HWND anchor = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (anchor = FindProcessWindow(pid, kAnchorClass)) != nullptr; },
                      20000));
  ASSERT_TRUE(WaitUntil([&] { return FindProcessWindow(pid, kSplashClass) == nullptr; }, 15000));
  HWND main = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
  ASSERT_TRUE(IsWindow(main));

  // QUARANTINE SHOW: the monitor instead of the main window.
  Click(main, ButtonControlId(FormAvButton::kQuarantineShow));
  HWND monitor = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        monitor = FindProcessWindow(pid, FormQuarantine::kClassName);
        return monitor && IsWindowVisible(monitor);
      },
      5000));
  EXPECT_FALSE(IsWindowVisible(main));
  HWND list = GetDlgItem(monitor, FormQuarantine::kListId);
  EXPECT_EQ(ItemCount(list), 2);
  Sleep(300);  // painted
  SaveScreenPicture(monitor, "karvo_av_quarantine_monitor.bmp");

  // The last row is worm.exe.exe.kvo1: RESTORE, OK.
  SetForegroundWindow(monitor);
  PostMessageA(list, WM_KEYDOWN, VK_END, 0);
  Sleep(100);
  Click(monitor, FormQuarantine::kRestoreId);
  EXPECT_TRUE(AnswerBox(pid, kConfirmRestore));
  std::string restored;
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(quarantine + "worm.exe.exe", restored); }, 5000));
  EXPECT_EQ(restored, "MZ a worm that copies itself to every drive");
  EXPECT_TRUE(WaitUntil([&] { return Attributes(quarantine + "worm.exe.exe.kvo1") ==
                                   INVALID_FILE_ATTRIBUTES; },
                      5000));

  // The first row is the damaged container: reported, kept.
  PostMessageA(list, WM_KEYDOWN, VK_HOME, 0);
  Sleep(100);
  Click(monitor, FormQuarantine::kRestoreId);
  EXPECT_TRUE(AnswerBox(pid, kConfirmRestore));
  EXPECT_TRUE(AnswerBox(pid, kRestoreSealInvalid));
  EXPECT_NE(Attributes(quarantine + "report.doc.doc.kvo2"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Attributes(quarantine + "report.doc.doc"), INVALID_FILE_ATTRIBUTES);

  // BACK TO MENU: the monitor goes to the tray, the main window comes.
  Click(monitor, FormQuarantine::kBackId);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(main) != FALSE; }, 5000));
  EXPECT_FALSE(IsWindowVisible(monitor));
}

}  // namespace
}  // namespace karvo::test
