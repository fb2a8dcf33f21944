/*
 * Carries out the heuristic scans' acts by forwarding each one to the suspect reports, the process
 * toolkit, the shield warnings, the Windows file wrapper and the ShieldSide callbacks. Reports and
 * the folder file step take a fresh CheckContext through context_ on each call, so they see the
 * program folder as it is at that moment. Each unset callback in ShieldSide, and unset yield_ or
 * quarantine_, makes its call do nothing or answer false.
 */
#include "scan/program_heuristic_actions.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "remedy/memory_booster.h"
#include "remedy/process_control.h"
#include "scan/suspect_reports.h"
#include "winapi/file_api.h"

namespace karvo::scan {

ProgramHeuristicActions::ProgramHeuristicActions(ContextSource context, FileThreatReport& report,
                                                 ShieldWarnings& shield, ShieldSide side,
                                                 std::function<void()> yield,
                                                 QuarantineFn quarantine)
    : context_(std::move(context)),
      report_(report),
      shield_(shield),
      side_(std::move(side)),
      yield_(std::move(yield)),
      quarantine_(std::move(quarantine)) {}

void ProgramHeuristicActions::ReportSuspect(SuspectReportKind kind, const std::string& path,
                                            std::string& text, const std::string& label) {
  // A fresh CheckContext is taken for every report, and `text` is passed on as the same non-const
  // reference the caller gave.
  ReportSuspectWithLabel(kind, path, text, label, context_(), report_);
}

void ProgramHeuristicActions::SuspendProcesses(const std::string& path) {
  SuspendProcessesByTitle(path);
}

void ProgramHeuristicActions::ReleaseFile(const std::string& path) {
  // Normal attributes clear read-only, hidden and system before the yield and before the file's
  // processes are ended by title.
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  if (yield_) yield_();
  EndProcessesByTitle(path);
}

void ProgramHeuristicActions::ShowFileWarning(const SuspectWarningTexts& texts) {
  shield_.ShowFileWarning(texts);
}

void ProgramHeuristicActions::ShowShieldCurrentFile(const std::string& path) {
  if (side_.show_current_file) side_.show_current_file(path);
}

bool ProgramHeuristicActions::RtpHalt() const { return side_.rtp_halt && side_.rtp_halt(); }

void ProgramHeuristicActions::SetRtpHalt(bool halt) {
  if (side_.set_rtp_halt) side_.set_rtp_halt(halt);
}

bool ProgramHeuristicActions::SystemAreaFlag() const {
  return side_.system_area_flag && side_.system_area_flag();
}

void ProgramHeuristicActions::AllocationStep(size_t length) {
  // The length is capped before the narrowing cast so a large size_t never wraps: 3,000,000,000
  // becomes 2,147,483,647.
  Malloc(static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
}

void ProgramHeuristicActions::TakeProgramFolderSystemFile() {
  const std::string folder = context_().program_folder;
  // With no program folder or no quarantine step, nothing is looked at or taken.
  if (folder.empty() || !quarantine_) return;
  const std::string path = folder + kProgramFolderSystemFile;
  const DWORD attributes = win::Attributes(path);
  // A missing path, or a folder that carries the SYSTEM name, is left alone.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  quarantine_(path, kProgramFolderSystemFileThreat);
}

}  // namespace karvo::scan
