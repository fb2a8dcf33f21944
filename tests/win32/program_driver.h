// KARVO_AV.exe installed in a folder of its own, started, and driven from
// this process as a user would drive it: its main window found through the
// program's anchor window, buttons and option boxes pressed by posted
// messages (a sent click would wait for the whole scan), the folder dialog
// answered, control texts and list rows read across the process boundary.
// The Wine tests of the scan and the scan benchmark share it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/win32/ui_test_util.h"

namespace karvo::test {

class ProgramUnderTest {
 public:
  ProgramUnderTest() = default;
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // Puts KARVO_AV.exe (from `bin_folder`), its launcher and the launcher's
  // backup, the source of its decoy files ("KARVO_AV.exe.exe") and a
  // sound empty signature database into `folder`, which
  // exists. False when a file cannot be written.
  bool Install(const std::string& bin_folder, const std::string& folder);
  const std::string& folder() const { return folder_; }

  // Starts the program with `arguments` and waits until it is resident
  // (its windows loaded, the splash gone). False on failure or time-out.
  // Its periodic sweep holds its acting steps off (HoldProgramSweep): a
  // scan or window under test is not disturbed by the sweep acting on the
  // session's drives and processes; a test of the sweep's own work asks
  // for `full_sweep`.
  bool Start(const std::string& arguments = "1", DWORD timeout_ms = 30000,
             bool full_sweep = false);
  // Takes over a program already running (started by its launcher): its
  // process `pid`, resident, and its windows. False when it is not.
  bool Attach(DWORD pid, DWORD timeout_ms = 30000);
  DWORD pid() const { return pid_; }
  bool Running() const;
  HWND main_window() const { return main_; }
  HWND shield_window() const { return shield_; }

  // Opens the main window as the shield's tray icon does.
  bool ShowMainWindow(DWORD timeout_ms = 5000);

  // A control of the main window by its identifier: its text (WM_GETTEXT,
  // UTF-8; "" once gone), a click posted to it (BM_CLICK), its state.
  std::string Text(int id) const;
  void Click(int id) const;
  bool Enabled(int id) const;
  bool Visible(int id) const;

  // The folder dialog the program shows: found, pointed at `folder`
  // (BFFM_SETSELECTIONW with the path written into the program's memory)
  // and confirmed; false when it does not come, or does not take the path.
  bool AnswerFolderDialog(const std::string& folder, DWORD timeout_ms = 10000) const;
  // The dialog is open.
  bool FolderDialogOpen() const;
  // The open dialog cancelled; false when none is open or it stays.
  bool CancelFolderDialog(DWORD timeout_ms = 10000) const;

  // The rows of a list view of the main window, each its cells in column
  // order (read through LVM_GETITEMTEXTW with buffers in the program's
  // memory, laid out as the program lays them out: a 32-bit program's
  // items differ from this program's when this one is 64-bit).
  std::vector<std::vector<std::string>> Rows(int list_id, int columns) const;
  // The same for a list view of any of the program's windows.
  std::vector<std::vector<std::string>> ListRows(HWND list, int columns) const;
  // Ticks the check box of every row of a list view of the main window, as
  // a user's clicks do (the program hears of each change); false when the
  // list is not there or refuses.
  bool TickAllRows(int list_id) const;

  // How long the main window takes to answer a message sent from here
  // (WM_NULL), in milliseconds; a very large number when it does not
  // answer within `timeout_ms`.
  double AnswerTimeMs(DWORD timeout_ms = 5000) const;

  // Saves a picture of the screen where the main window is, as an
  // artifact; the path, or "".
  std::string SaveMainWindowPicture(const std::string& name) const;

  // Ends the program (the test's clean-up).
  void End();

 private:
  // Waits for the anchor window and the splash's end; the main and shield
  // windows from the anchor's properties.
  bool AwaitResident(DWORD timeout_ms);
  // LVM_SETITEMSTATE of `row` (-1: every row) with an item in the
  // program's memory.
  bool SetRowState(HWND list, int row, UINT state, UINT mask) const;
  std::string folder_;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  HWND main_ = nullptr;
  HWND shield_ = nullptr;
};

}  // namespace karvo::test
