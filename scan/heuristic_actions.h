// What the heuristic scans do beyond looking at a file, as a port: the
// list reports of a suspect (which reset the file's attributes and end its
// processes), suspending a file's processes, the shield's warning window
// and the few fields of the shield they read and write. The program binds
// them to scan/suspect_reports.h, remedy/ and the shield
// (scan/program_heuristic_actions.h); tests record them.
#pragma once

#include <cstddef>
#include <string>

#include "detect/suspect_report.h"

namespace karvo::scan {

class HeuristicActions {
 public:
  virtual ~HeuristicActions() = default;
  // ReportSuspect, ReportSuspectRtp or ReportSuspectRtpAlways with the text
  // the check looked at and the label the file's bytes give it (the
  // report runs the label's start-up check and uses the text up).
  virtual void ReportSuspect(SuspectReportKind kind, const std::string& path, std::string& text,
                             const std::string& label) = 0;
  // SuspendProcessesByTitle (the deny list of critical processes holds).
  virtual void SuspendProcesses(const std::string& path) = 0;
  // WordCheckWarn's first steps: the file's attributes become normal, one
  // yield, and the processes with its title end (EndProcessesByTitle).
  virtual void ReleaseFile(const std::string& path) = 0;
  // The shield's file warning: RtpHalt set, the warning beep, FrmWarning
  // shown with these texts (or queued behind the one open); the caller goes
  // on at once.
  virtual void ShowFileWarning(const SuspectWarningTexts& texts) = 0;

  // The shield window's current-file box.
  virtual void ShowShieldCurrentFile(const std::string& path) = 0;
  // The shield's RtpHalt flag (a warning window is open) and its
  // SystemAreaFlag.
  virtual bool RtpHalt() const = 0;
  virtual void SetRtpHalt(bool halt) = 0;
  virtual bool SystemAreaFlag() const = 0;

  // The memory booster's allocation step with the length of the text a
  // check examined.
  virtual void AllocationStep(size_t length) { (void)length; }
  // After each file check: the file named "SYSTEM" in the program's folder,
  // if there is one, into the quarantine (never erased).
  virtual void TakeProgramFolderSystemFile() {}
};

}  // namespace karvo::scan
