// The quarantine as the program runs it: the main window's quarantine
// actions bound to the quarantine store and the removal routines, and the
// quarantine monitor FormQuarantine with its model, opened by QUARANTINE
// SHOW and left through the tray's quarantine icon.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "remedy/shield_detection_actions.h"
#include "shell/models/quarantine_actions.h"
#include "shell/models/quarantine_window_model.h"

namespace karvo {

class FormQuarantine;

// The ports over the quarantine store and the removal routines for a
// program folder (no trailing backslash); the program uses its own folder.
// Messages of the folder's deletions go to `box`.
std::unique_ptr<QuarantineActionsPort> QuarantineFilesOf(std::string program_folder);
std::unique_ptr<QuarantineFolderPort> QuarantineFolderOf(std::string program_folder,
                                                         MessageBoxPort& box);

class ProgramQuarantine {
 public:
  // Binds the actions to the main window's model (TheFormAv()).
  ProgramQuarantine();
  ~ProgramQuarantine();

  // QUARANTINE FILE, QUARANTINE ALL, and what the shield and the sweep
  // call (ShieldDetectionActions).
  QuarantineActions& actions() { return *actions_; }

  // QUARANTINE SHOW: hides the main window and shows the monitor with the
  // folder listed.
  void ShowMonitor();
  // BACK TO MENU after its tones: the tray's quarantine icon (which hides
  // the monitor), then the main window.
  void BackToMenu();
  // The monitor's list, read again (also when the main window's actions
  // change the folder).
  void RefreshMonitor();

  QuarantineWindowModel& monitor_model() { return monitor_model_; }
  FormQuarantine& monitor() { return *monitor_; }

 private:
  std::unique_ptr<QuarantineActionsPort> files_;
  std::unique_ptr<QuarantineFolderPort> folder_;
  std::unique_ptr<QuarantineActions> actions_;
  QuarantineWindowModel monitor_model_;
  std::unique_ptr<FormQuarantineActions> monitor_actions_;
  std::unique_ptr<FormQuarantine> monitor_;
};

// The program's quarantine (made at the first use, after the main window).
ProgramQuarantine& TheQuarantine();

// The main window's actions on the shield's rows, for the shield, the
// periodic sweep and the new-process watcher.
ShieldDetectionActions& ShieldDetections();

}  // namespace karvo
