// The shield's process watcher tmrProcRef and the new-process watcher core
// under it: each 50 ms tick compares the running processes with the last
// tick's, checks what started and the files beside it, holds a second instance of a running program
// until its file is checked, reads the modules of the processes when the
// set changed, and runs the drive repair, the auto quarantine, the
// start-up sweeps and the program-folder clean-up (these three only when
// what they read may have changed: see watched_places.h). A finding alerts once:
// a program found and ended is gone from the next snapshot, a start-up
// value already listed gets no new row or beep, and the status popup's
// warning shows once per detection alert.
//
// Every process ended or suspended goes through remedy/guarded_process.h
// (the critical-process deny list); a held instance is always resumed or
// ended before the tick returns.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "remedy/process_control.h"
#include "shield/drive_housekeeping.h"
#include "shield/file_check.h"
#include "shield/models/process_watch_rules.h"
#include "shield/models/refresh_gate.h"
#include "shield/models/shield_model.h"
#include "shield/shield_host.h"
#include "shield/watched_places.h"

namespace karvo {

class ProcessWatcher {
 public:
  ProcessWatcher(ShieldHost& host, ShieldModel& shield, RealTimeFileCheck& file_check,
                 DriveHousekeeping& housekeeping);

  // The full check at each shield start: every running program's file
  // (Check_activitiproc), the baseline snapshot taken first so that the
  // programs already running are not new on the first tick.
  void Check_activitiproc();
  // The full check when a new program started (Check_activitiprocess).
  void Check_activitiprocess();

  // One tick of tmrProcRef.
  void tmrProcRefTimer();

  // The comparison of this tick's snapshot with the last one, with its
  // reactions; the process table it filled.
  void CompareProcessLists();
  const std::vector<ProcessSnapshotEntry>& table() const { return table_; }

  // Reads the modules the processes load; each module file not read
  // before goes to the per-file check.
  void SweepModules();

  // The suspicious start-up values named after Windows programs, through
  // the program's Run-value name check (a row once per value, the value
  // logged and deleted with autoqua "1"); each flagged value's program is
  // ended as "opend" says.
  void SuspiciousStartupValues();

 private:
  void FullCheck(bool at_start);
  // One running program's file through the running-file check (once per
  // file version).
  void CheckProgram(const RunningProcess& p, bool at_start);
  // The programs that just started, except the held second instances; then
  // the files of each one's folder (ScanProcessFolder).
  void CheckStartedPrograms(const std::vector<ProcessSnapshotEntry>& started,
                            const std::vector<ProcessSnapshotEntry>& held);
  void HoldAndCheck(const ProcessSnapshotEntry& entry);
  std::vector<ProcessSnapshotEntry> Snapshot();
  bool ProcessListMayHaveChanged();

  ShieldHost& host_;
  ShieldModel& shield_;
  RealTimeFileCheck& file_check_;
  DriveHousekeeping& housekeeping_;
  // What the tick looks at besides the processes, looked at again only
  // when it may have changed (made at the first tick, once the program
  // folder is known).
  std::unique_ptr<WatchedPlaces> places_;
  // A snapshot is taken when the size of the system's process list moved,
  // or once a second.
  unsigned long list_size_ = 0;
  RefreshGate snapshot_gate_{1000};
  // The module sweep reads the programs started since it last ran, and
  // every process every 30 s.
  std::vector<uint32_t> unswept_;
  RefreshGate all_modules_gate_{30000};
  std::vector<ProcessSnapshotEntry> previous_;
  std::vector<ProcessSnapshotEntry> table_;
  std::set<std::string> modules_seen_;
  std::set<std::string> checked_files_;  // path|size|time of files the full check judged
  bool baseline_pending_ = true;
  bool in_tick_ = false;
  bool in_full_check_ = false;
};

}  // namespace karvo
