// The main window's periodic sweep Timer1_Timer (every 15 ms, the period a
// 5 ms timer gets on the target systems, from the main window's load until
// the program ends): the program's own files and the launcher, the options
// mirrored into the shield, the booster, the temporary-file cleaning, the
// autorun blockers on the fixed drives, the external drives, the shield's
// pending findings, the start-up entries and the impostor start-up names —
// in that order.
//
// Work that cannot change anything is skipped cheaply: a blocker copy over
// an identical read-only blocker, a drive letter that is absent, a registry
// key or folder unchanged since the last sweep (winapi/change_watch.h).
// Steps and outcomes are otherwise as each routine says: the drive steps
// are remedy/drive_sweep.h, the program folder's steps self_repair.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/models/periodic_sweep_rules.h"
#include "shield/models/shield_options_model.h"

namespace karvo {

class Program;

// The program's Wine tests of windows, scans and the shield start it with
// this environment variable set to this value: the sweep then holds off
// its acting steps on what lies outside the program's folder (the process
// sweep, the temporary files, the drive roots and drives, the worm's decoy
// folder, the impostor start-up names), which would otherwise act on the
// whole test session's drives and processes in the middle of those tests.
// Nothing else sets it; a user's program always sweeps in full.
inline constexpr wchar_t kSweepHoldVariable[] = L"KARVO_TEST_HOLD_SWEEP";
inline constexpr wchar_t kSweepHoldValue[] = L"hold acting steps for a window test";

class PeriodicSweep {
 public:
  explicit PeriodicSweep(Program& program);
  ~PeriodicSweep();

  // One sweep. Re-entrant calls (a sweep started from a walker's yield
  // inside a sweep) return at once.
  void Timer1_Timer();
  // The main window's Timer1: a sweep, at most one per 10 ms (the shortest
  // window timer of the target systems).
  void OnTimer1();
  // "Enable the sweep timer and run one sweep at once" (a scan's start,
  // stop and end, the tabs' DELETE ALL): the timer never stops, so this is
  // the sweep.
  void RunNow() { Timer1_Timer(); }
  // The process sweep alone (the drive-root walker's first step on a
  // removable root), under the same rules as the sweep's own step.
  void SweepProcessesNow();

  // Form_Load: the blink count starts again.
  void ResetBlink() { blink_.Reset(); }
  uint64_t sweeps() const { return sweeps_; }
  // Time spent in step `step` (1 to 15) of all sweeps so far, in
  // microseconds of wall time (0 for another number): where a resident
  // cost goes, for the benchmark.
  uint64_t step_microseconds(int step) const {
    return step >= 1 && step < static_cast<int>(kSteps) ? step_us_[step] : 0;
  }
  const ExternalDrives& drives() const { return drives_; }
  // ExtDriveScanning.
  bool ext_drive_scanning() const { return ext_drive_scanning_; }
  // The acting steps are held off (kSweepHoldVariable).
  bool acting_steps_held() const { return acting_steps_held_; }
  // The shield's boxes as the last sweep set them.
  const ShieldOptionsModel& shield_options() const { return shield_options_; }

 private:
  struct Watches;
  void ProtectOwnFiles();
  // True when the option key changed since the last sweep (and was read).
  bool RereadAndMirror();
  void MirrorOptions();
  void CleanTemporaryFiles();
  void CleanDriveRoot(const std::string& drive);
  void SweepDrives();
  // True when the drive was scanned or announced.
  bool HandleExternalDrive(const std::string& drive, unsigned drive_type);
  void ScanExternalDrive(const std::string& drive, uint64_t root_files, bool removable);
  void DriveRootChecksumCheck(const std::string& root);
  void CheckImpostors();
  bool CanSweepProcesses() const;

  Program& program_;
  StatusBlink blink_;
  ExternalDrives drives_;
  ShieldOptionsModel shield_options_;
  bool ext_drive_scanning_ = false;
  bool acting_steps_held_ = false;
  bool running_ = false;
  uint64_t sweeps_ = 0;
  bool timer_sweeps_ = false;
  unsigned long last_timer_sweep_ = 0;
  static constexpr size_t kSteps = 16;
  uint64_t step_us_[kSteps] = {};
  std::unique_ptr<Watches> watches_;
};

}  // namespace karvo
