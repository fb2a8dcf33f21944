// ProgramWindows: every window of the program, made once by ModMain::Main
// over the program it shows (Program), and the program's shell
// (ProgramShell): the main window FormAV with its buttons wired to the
// program, the message box, the splash, the animated and status popups,
// About, the tray icons and hosts, the quarantine monitor, the memory
// booster's window and the hidden anchor. The shield window is the
// shield's own (Program::shield()); the tray and start-up load it here.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/models/splash_model.h"
#include "shell/models/status_popup_model.h"
#include "shell/program/program_shell.h"
#include "shell/windows/about_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/memory_booster_window.h"
#include "shell/windows/message_box.h"
#include "shell/windows/program_anchor.h"
#include "shell/windows/progress_popup.h"
#include "shell/windows/quarantine_monitor.h"
#include "shell/windows/splash_window.h"
#include "shell/windows/status_popup.h"
#include "shell/windows/tray_host.h"
#include "shell/windows/tray_icons.h"

namespace karvo {

class Program;

// The program's ends, which ModMain keeps.
struct ProgramEnds {
  // The EXIT button: the clean-up, then the process ends.
  std::function<void()> end_program;
  // The tray menu's "&Exit": the process ends at once (icons removed).
  std::function<void()> end_at_once;
  // A second instance: ends at once, silently.
  std::function<void()> end_second_instance;
};

class ProgramWindows final : public ProgramShell {
 public:
  ProgramWindows(Program& program, ProgramEnds ends);
  ~ProgramWindows() override;
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  // Start-up: the splash, whose load adds the shield's icon (which loads
  // the shield window and then the main window); without a splash the icon
  // is added directly. Then the anchor that names the windows.
  void ShowSplashAndLoad();

  // The main window's load (once): a second instance ends here, silently.
  void EnsureMainWindowLoaded();
  void EnsureShieldWindowLoaded();
  void HideMainWindow();

  FormAv& main_window() { return main_; }
  TrayIcons& tray_icons() { return tray_icons_; }
  FrmPesanBox& message_box() { return box_; }

  // ProgramShell.
  MessageBoxPort& Box() override { return box_; }
  std::string AskOverMainWindow(const std::string& text) override;
  IconSource& RowIcons() override;
  void ShowMainWindow() override;
  void RefreshMainWindow() override;
  void RequestMainWindowRefresh() override;
  void DetectionBeep() override;
  void RefreshKnownVirusList() override;
  std::optional<std::string> ChooseFolder() override;
  bool AddShieldIcon() override;
  bool RemoveShieldIcon() override;
  bool ShieldTrayMessage(unsigned mouse_message) override;
  void ShowAbout() override { about_.Show(); }
  void ShowStatusPopup(bool shield_active) override { status_popup_.Show(shield_active); }
  void ShowStatusWarning(const std::string& heading,
                         const std::array<std::string, 3>& lines) override {
    status_popup_.ShowWarning(heading, lines);
  }
  void RefreshQuarantineMonitor() override;
  void EndProgram() override;

 private:
  FormAvHandlers MainWindowHandlers();
  // The main window's load handler.
  void LoadMainWindow();
  void ShowQuarantineMonitor();
  // BACK TO MENU after its tones: the tray's quarantine icon (which hides
  // the monitor), then the main window.
  void BackToMenu();
  bool AddQuarantineIcon();
  HWND ShieldWindowHandle();
  void NameWindowsOnAnchor();

  Program& program_;
  ProgramEnds ends_;
  FrmPesanBox box_;
  TrayIcons tray_icons_;
  FormAv main_;
  bool main_loaded_ = false;
  SplashModel splash_model_;
  Splash splash_;
  FrmProgress progress_;
  StatusPopupModel status_popup_model_;
  PesanKarvo status_popup_;
  FrmAbout about_;
  TrayHosts tray_hosts_;
  FormQuarantine quarantine_monitor_;
  FrmMemFree booster_window_;
  ProgramAnchor anchor_;
};

}  // namespace karvo
