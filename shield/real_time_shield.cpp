#include "shield/real_time_shield.h"

#include <algorithm>

#include "ui/message_loop.h"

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
               [this](bool on) { WatchProcesses(on); }, [this] { WatchExplorer(); }},
              beeper) {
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
  hooks.after_file = [this] {
    if (host_.Settings().autoqua != "1") return;
    host_.QuarantineShieldRows();
    host_.DeleteShieldDetections();
  };
  hooks.booster_pass = [this] { host_.BoosterPass(); };
  monitor_.SetHooks(std::move(hooks));
}

RealTimeShield::~RealTimeShield() {
  if (loop_source_) ui::RemoveLoopSource(loop_source_);
}

void RealTimeShield::WatchProcesses(bool on) {
  processes_on_ = on;
  if (on) explorer_watcher_.Wake();
  UpdateLoopSource();
}

void RealTimeShield::WatchExplorer() {
  explorer_on_ = true;
  UpdateLoopSource();
}

void RealTimeShield::UpdateLoopSource() {
  const bool wanted = processes_on_ || explorer_on_;
  if (wanted && loop_source_ == 0) {
    loop_source_ = ui::AddLoopSource(
        {[this](std::vector<HANDLE>& handles) {
           if (processes_on_) process_watcher_.LoopHandles(handles);
           if (explorer_on_) explorer_watcher_.LoopHandles(handles);
         },
         [this] {
           DWORD due = INFINITE;
           if (processes_on_) due = std::min<DWORD>(due, process_watcher_.DueInMs());
           if (explorer_on_) due = std::min<DWORD>(due, explorer_watcher_.DueInMs());
           return due;
         },
         [this] { ServeWatchers(); }});
  } else if (!wanted && loop_source_ != 0) {
    ui::RemoveLoopSource(loop_source_);
    loop_source_ = 0;
  }
}

void RealTimeShield::ServeWatchers() {
  // Served when a watched place signalled or a watcher is due: the process
  // watcher's tick asks nothing that did not change.
  if (processes_on_) process_watcher_.tmrProcRefTimer();
  if (explorer_on_ && explorer_watcher_.TickDue()) explorer_watcher_.CheckShownFolder();
  window_.Refresh();
}

}  // namespace karvo
