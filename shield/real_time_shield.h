// The real-time protection put together: the shield window FrmTest, the
// warning windows, the real-time checks, the drive housekeeping, the
// per-file check and the directory monitor, wired to one another and to
// the program around them (ShieldHost).
#pragma once

#include <string>

#include "shield/directory_monitor.h"
#include "shield/drive_housekeeping.h"
#include "shield/explorer_watcher.h"
#include "shield/file_check.h"
#include "shield/shield_window.h"
#include "shield/models/shield_model.h"
#include "shield/models/warning_model.h"
#include "shield/process_watcher.h"
#include "shield/realtime_checks.h"
#include "shield/shield_host.h"
#include "shield/warning_windows.h"
#include "ui/models/beeps.h"

namespace karvo {

class RealTimeShield {
 public:
  // `warning` is the file warning's model; `monitor` the program's
  // directory monitor, whose hooks this sets.
  RealTimeShield(ShieldHost& host, ShieldModel& model, WarningModel& warning,
                 DirectoryMonitor& monitor, Beeper& beeper);

  FrmTest& window() { return window_; }
  WarningWindows& warnings() { return warnings_; }
  RealTimeChecks& checks() { return checks_; }
  DriveHousekeeping& housekeeping() { return housekeeping_; }
  RealTimeFileCheck& file_check() { return file_check_; }
  ProcessWatcher& process_watcher() { return process_watcher_; }
  ExplorerWatcher& explorer_watcher() { return explorer_watcher_; }
  DirectoryMonitor& monitor() { return monitor_; }
  ShieldModel& model() { return model_; }

 private:
  ShieldHost& host_;
  ShieldModel& model_;
  DirectoryMonitor& monitor_;
  WarningWindows warnings_;
  RealTimeChecks checks_;
  DriveHousekeeping housekeeping_;
  RealTimeFileCheck file_check_;
  ProcessWatcher process_watcher_;
  ExplorerWatcher explorer_watcher_;
  FrmTest window_;
};

}  // namespace karvo
