// What the program asks of its windows. The windows stand above the program
// (shell/windows/program_windows.h implements this port); the program's
// parts reach them only through it, and until the windows are attached each
// request does nothing (a message box answers "4", closed).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "shell/models/form_control.h"
#include "core/message_box_port.h"

namespace karvo {

class ProgramShell {
 public:
  virtual ~ProgramShell() = default;

  // The program's message box.
  virtual MessageBoxPort& Box() = 0;
  // The main window's message box: owned by the main window (its process
  // scan's question).
  virtual std::string AskOverMainWindow(const std::string& text) = 0;
  // Small icons of files for the rows of the main window's lists.
  virtual IconSource& RowIcons() = 0;

  // The main window: shown (MainWindowShown set), and brought in line with
  // its model now or at the next message pump.
  virtual void ShowMainWindow() = 0;
  virtual void RefreshMainWindow() = 0;
  virtual void RequestMainWindowRefresh() = 0;
  // The detection beep of the main window (BeepPlayed, the sound option).
  virtual void DetectionBeep() = 0;
  // The known-virus list, the title, the version and database labels.
  virtual void RefreshKnownVirusList() = 0;
  // The shell's folder dialog, owned by the main window; nothing when the
  // user cancels it.
  virtual std::optional<std::string> ChooseFolder() = 0;

  // The tray: the shield's icon (which hides the shield and main windows,
  // loading them first) and its removal; the shield icon's mouse message,
  // true when the shield's menu is to be shown.
  virtual bool AddShieldIcon() = 0;
  virtual bool RemoveShieldIcon() = 0;
  virtual bool ShieldTrayMessage(unsigned mouse_message) = 0;

  // The other windows.
  virtual void ShowAbout() = 0;
  virtual void ShowStatusPopup(bool shield_active) = 0;
  virtual void ShowStatusWarning(const std::string& heading,
                                 const std::array<std::string, 3>& lines) = 0;
  // The quarantine monitor lists the folder again.
  virtual void RefreshQuarantineMonitor() = 0;

  // The EXIT button's end: the clean-up, then the process ends.
  virtual void EndProgram() = 0;
};

}  // namespace karvo
