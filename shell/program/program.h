// Program: the one owner of the running program, made once by ModMain::Main.
//
// It owns, in the order they are made: the options and what start-up
// reads (the signature database, the start-up flags), the findings store
// with the main window's model and the lists that are its views, the scan's
// state, the detection checks and the on-demand scan, the real-time shield,
// the memory booster, the periodic sweep, and the result and quarantine
// actions. Each part is made with references to the parts before it and
// reaches the later ones through this object; the windows stand above and
// are attached through ProgramShell (nothing of the program holds a
// window). Nothing of it lives in a function-static or a global.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "detect/signature_db.h"
#include "remedy/quarantine_store.h"
#include "scan/scan_flags.h"
#include "shell/models/findings_store.h"
#include "shell/models/main_window_model.h"
#include "shell/models/program_state.h"
#include "shell/models/quarantine_actions.h"
#include "shell/models/quarantine_window_model.h"
#include "shell/models/result_actions.h"
#include "shell/models/result_views.h"
#include "shell/models/settings.h"
#include "shell/program/detection_checks.h"
#include "shell/program/memory_booster.h"
#include "shell/program/on_demand_scan.h"
#include "shell/program/periodic_sweep.h"
#include "shell/program/program_shell.h"
#include "shield/directory_monitor.h"
#include "shield/models/shield_model.h"
#include "shield/models/warning_model.h"
#include "shield/real_time_shield.h"
#include "ui/speaker.h"

namespace karvo {

class ProgramShieldHost;

struct ProgramConfig {
  // The folder of the running executable, no trailing "\" ("" for a drive
  // root, where nothing beside the program is touched).
  std::string folder;
  // Length of the launcher KARVO_START.exe this program was built with.
  uint64_t delivered_launcher_length = 0;
};

class Program {
 public:
  explicit Program(ProgramConfig config);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The windows; null detaches them (requests to the shell then do nothing).
  void AttachShell(ProgramShell* shell);
  ProgramShell& shell() { return *shell_; }
  // The shell's message box and row icons, whichever windows are attached
  // when they are asked.
  MessageBoxPort& box() { return box_; }
  IconSource& shell_icons() { return shell_icons_; }

  const std::string& folder() const { return config_.folder; }
  uint64_t delivered_launcher_length() const { return config_.delivered_launcher_length; }
  // The work folder: the user profile's "Local Settings\Temp\KARVO_tmp" when
  // it exists, else the program folder.
  std::string WorkFolder() const;
  // The same folder whether it exists or not ("" when the profile is
  // unknown).
  const std::string& work_folder_path() const { return work_folder_path_; }
  // The Windows folder's drive ("C:").
  const std::string& windows_drive() const { return windows_drive_; }
  // The folders whose small programs are Windows' or installed programs':
  // the Windows folder, "Program Files" (both on 64-bit Windows), the
  // program's own folder.
  const std::vector<std::string>& kept_folders() const { return kept_folders_; }
  // One of the program's own files, wherever it lies: its folder's files
  // (the quarantine and the log included), its autorun blockers and decoys
  // (known by their bytes). No list shows one.
  bool IsOwnFileAnywhere(const std::string& path) const;

  Settings& options() { return options_; }
  SignatureDatabase& database() { return database_; }
  ProgramStateModel& state() { return state_; }

  FindingsStore& findings() { return findings_; }
  MainWindowModel& main_model() { return main_model_; }
  ResultViews& views() { return views_; }
  scan::ScanFlags& scan_flags() { return scan_flags_; }
  bool ScanRunning() const { return scan_flags_.scan_running; }

  DetectionChecks& checks() { return checks_; }
  OnDemandScan& scan() { return scan_; }
  ShieldModel& shield_model() { return shield_model_; }
  DirectoryMonitor& monitor() { return monitor_; }
  RealTimeShield& shield() { return *shield_; }
  MemoryBooster& booster() { return booster_; }
  PeriodicSweep& sweep() { return sweep_; }
  ResultActions& results() { return *results_; }
  QuarantineActions& quarantine() { return *quarantine_; }
  QuarantineWindowModel& quarantine_monitor_model() { return quarantine_monitor_model_; }
  FormQuarantineActions& quarantine_monitor() { return *quarantine_monitor_; }

  // The common quarantine step for a file this program takes (the walkers,
  // the shield, the sweep): stored in the quarantine folder, and every
  // finding of the file says so.
  QuarantineOutcome Quarantine(const std::string& path, const std::string& threat);
  // The same for a file no engine named (the program folder guard's):
  // only the processes running this very file are ended, not programs
  // elsewhere of the same name. True when it was stored and is gone.
  bool QuarantineForeignFile(const std::string& path, const std::string& threat);
  // The shield's warning window's quarantine of one file.
  QuarantineLabel QuarantineFromWarning(const std::string& path, const std::string& threat);

 private:
  ProgramConfig config_;
  std::string work_folder_path_;
  std::string windows_drive_;
  std::vector<std::string> kept_folders_;
  Settings options_;
  SignatureDatabase database_;
  ProgramStateModel state_;
  std::unique_ptr<ProgramShell> no_shell_;
  ProgramShell* shell_;
  class ShellBox final : public MessageBoxPort {
   public:
    explicit ShellBox(Program& program) : program_(program) {}
    std::string Show(const MessageBoxRequest& request) override {
      return program_.shell().Box().Show(request);
    }
    void Notice(const std::string& text) override { program_.shell().Box().Notice(text); }

   private:
    Program& program_;
  };
  class ShellIcons final : public IconSource {
   public:
    explicit ShellIcons(Program& program) : program_(program) {}
    int IconOf(const std::string& path) override { return program_.shell().RowIcons().IconOf(path); }

   private:
    Program& program_;
  };
  ShellBox box_{*this};
  ShellIcons shell_icons_;

  FindingsStore findings_;
  MainWindowModel main_model_;
  ResultViews views_{findings_, main_model_};
  scan::ScanFlags scan_flags_;

  DetectionChecks checks_;
  OnDemandScan scan_;

  ShieldModel shield_model_;
  WarningModel warning_model_;
  DirectoryMonitor monitor_;
  ui::Speaker shield_speaker_;
  std::unique_ptr<ProgramShieldHost> shield_host_;
  std::unique_ptr<RealTimeShield> shield_;

  MemoryBooster booster_;
  PeriodicSweep sweep_;

  std::unique_ptr<ResultActionsPort> result_files_;
  std::unique_ptr<ResultActions> results_;
  std::unique_ptr<QuarantineActionsPort> quarantine_files_;
  std::unique_ptr<QuarantineActions> quarantine_;
  std::unique_ptr<QuarantineFolderPort> quarantine_folder_;
  QuarantineWindowModel quarantine_monitor_model_;
  std::unique_ptr<FormQuarantineActions> quarantine_monitor_;
};

}  // namespace karvo
