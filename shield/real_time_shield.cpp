/*
 * Builds the real-time shield by constructing its parts and wiring them together with callbacks
 * that capture `this`. The warning windows get the shield window's handle and a re-check of a path
 * through the per-file check. The shield window gets five actions: start and stop of the directory
 * monitor on "C:\", the full check at shield start, the process watcher's tick, and the Explorer
 * folder check. The constructor body then gives the per-file check its Explorer starter and hands
 * the directory monitor its hooks.
 */
#include "shield/real_time_shield.h"

namespace karvo {

RealTimeShield::RealTimeShield(ShieldHost& host, ShieldModel& model, WarningModel& warning,
                               DirectoryMonitor& monitor, Beeper& beeper)
    : host_(host),
      model_(model),
      monitor_(monitor),
      warnings_(
          host, model, warning, [this] { return window_.hwnd(); },
          [this](const std::string& path) { file_check_.tmrGetAddExplo2Timer(path, false); }),
      checks_(host, model, warnings_),
      housekeeping_(host, checks_),
      file_check_(host, model, checks_, housekeeping_, warnings_),
      process_watcher_(host, model, file_check_, housekeeping_),
      explorer_watcher_(host, model, file_check_, housekeeping_),
      window_(host, model,
              {[this] {
                 std::string root = "C:\\";
                 monitor_.StartDirMon(root);
               },
               [this] { monitor_.StopDirMon(); },
               [this] { process_watcher_.Check_activitiproc(); },
               [this] { process_watcher_.tmrProcRefTimer(); },
               [this] { explorer_watcher_.CheckShownFolder(); }},
              beeper) {
  // Starting the Explorer watcher also runs one check of the folder Explorer shows, and the
  // starter returns that check's result.
  file_check_.SetExplorerStart([this] {
    window_.StartExplorerWatcher();
    return explorer_watcher_.CheckShownFolder();
  });
  MonitorHooks hooks;
  hooks.entry_housekeeping = [this] { housekeeping_.EntryPass(); };
  hooks.shield_active = [this] { return model_.Active(); };
  hooks.wants = [this](const std::string& path) { return file_check_.WouldCheck(path); };
  hooks.check_file = [this](const std::string& path) {
    file_check_.tmrGetAddExplo2Timer(path, false);
  };
  // After each file, autoqua "1" quarantines the shield's rows and then deletes its detections;
  // any other value leaves both alone.
  hooks.after_file = [this] {
    if (host_.Settings().autoqua != "1") return;
    host_.QuarantineShieldRows();
    host_.DeleteShieldDetections();
  };
  hooks.booster_pass = [this] { host_.BoosterPass(); };
  monitor_.SetHooks(std::move(hooks));
}

}  // namespace karvo
