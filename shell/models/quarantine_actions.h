// The main window's quarantine actions on the findings of its file threat
// list ListView1: quarantine the selected finding, every ticked one, or the
// shield's open warnings, and the auto-delete of shield detections. Plain
// code over the findings store and its views; the file work goes through a
// port (the program binds it to the quarantine store and the removal
// routines), messages through the message box port.
//
// What a row shows is what happened: a finding leaves the list only when
// its file went into the quarantine, and says "Deleted" only when its file
// is gone. A file whose quarantine fails stays where it was, untouched. A
// finding already handled (its file stored or deleted by another routine,
// or gone) is skipped, and the message says so instead of reporting a
// failure.
//
// Every action yields to the message loop (once per file), so the actions
// are re-entered from timers and clicks: a call made while one of them runs
// returns at once, and each finding is found again by its id after a
// yield, whatever the list did meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "detect/suspect_report.h"  // kRtpWarningStatus
#include "remedy/quarantine_store.h"
#include "remedy/shield_detection_actions.h"
#include "shell/models/main_window_model.h"
#include "shell/models/result_views.h"
#include "core/message_box_port.h"

namespace karvo {

// The texts of the actions.
inline constexpr char kNothingToQuarantine[] = "No File should be Quarantine ! ";
inline constexpr char kQuarantineSucceeded[] = " Virus Success Move to Quarantine ";
inline constexpr char kQuarantineSealInvalid[] = "Virus seal infalid !";
inline constexpr char kQuarantineSomeFailed[] = " Any Virus can't Move to Quarantine! ";
// A finding whose file another routine stored, or that is gone.
inline constexpr char kQuarantineAlreadyStored[] = " Virus already in Quarantine ";
inline constexpr char kQuarantineAlreadyGone[] = " Virus already deleted ";
// QUARANTINE ALL over ticked findings that were all handled before.
inline constexpr char kQuarantineNothingLeft[] = " All Virus already in Quarantine or deleted ";
inline constexpr char kThreatDeleted[] = "Deleted";
inline constexpr char kThreatClean[] = "Clean";

// Cells of a ListView1 row.
inline constexpr size_t kCellFilePath = 0;
inline constexpr size_t kCellThreatType = 4;
inline constexpr size_t kCellFileName = 5;
inline constexpr size_t kCellScanStatus = 6;

class QuarantineActionsPort {
 public:
  virtual ~QuarantineActionsPort() = default;
  // The common quarantine step (QuarantineFile of the store, with the
  // program folder and a yield to the message loop).
  virtual QuarantineOutcome Quarantine(const std::string& path, const std::string& threat) = 0;
  // The file is there to be stored.
  virtual bool FileExists(const std::string& path) = 0;
  // The file steps of the auto-delete (remedy/shield_detection_cleanup.h).
  virtual uint64_t CleanDropperAutoruns() = 0;
  virtual bool DeleteFoundFile(const std::string& path) = 0;
  virtual uint64_t CleanDrivesOfFind(const std::string& path) = 0;
};

struct QuarantineActionHooks {
  // An on-demand scan runs (ScanRunning): the shield's actions wait.
  std::function<bool()> scan_running;
  // The quarantine window lists the folder again.
  std::function<void()> refresh_quarantine_list;
  // The memory booster's allocation step.
  std::function<void(int64_t amount)> booster_allocate;
  // The model changed: the window shows it.
  std::function<void()> changed;
};

class QuarantineActions final : public ShieldDetectionActions {
 public:
  QuarantineActions(ResultViews& views, QuarantineActionsPort& port, MessageBoxPort& box,
                    QuarantineActionHooks hooks = {});

  // QUARANTINE FILE: the current row's finding, when its check box is
  // ticked.
  void Quarantine_FileStringVirus();
  // QUARANTINE ALL: every ticked row's finding, last first.
  void Quarantine_AllStringVirus();
  void Quarantine_FileStringVirus_RTP() override;
  void DeleteShieldDetections() override;

  bool busy() const { return busy_; }

 private:
  enum class Take { kStored, kFailed, kHandledBefore };
  // Quarantines the file of a finding and counts it; a finding handled
  // before, or whose file is gone, is only marked.
  Take TakeFinding(FindingId id);
  void Changed();

  ResultViews& views_;
  FindingsStore& store_;
  MainWindowModel& window_;
  QuarantineActionsPort& port_;
  MessageBoxPort& box_;
  QuarantineActionHooks hooks_;
  bool busy_ = false;
};

}  // namespace karvo
