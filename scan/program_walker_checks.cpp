/*
 * Carries out the walkers' tests and acts. Byte-pattern and CRC checks go to CEK_DENGAN_STRING and
 * CEK_DENGAN_CRC with a fresh CheckContext and the file threat report. Decoy tests and writes use
 * the program folder. Attributes and drive types go straight to the Windows wrappers. The
 * quarantine step, the process sweep and the row report are optional: when unset, they take
 * nothing, do nothing or show nothing.
 */
#include "scan/program_walker_checks.h"

#include <windows.h>

#include <utility>

#include "core/file_bytes.h"
#include "core/file_system.h"
#include "remedy/activity_log.h"
#include "remedy/decoys.h"
#include "scan/file_checks.h"
#include "scan/walker_rules.h"
#include "winapi/file_api.h"

namespace karvo::scan {

ProgramWalkerChecks::ProgramWalkerChecks(ContextSource context, FileThreatReport& report,
                                         RegistryReport* rows, QuarantineStep quarantine,
                                         std::function<void()> sweep_processes)
    : context_(std::move(context)),
      report_(report),
      rows_(rows),
      quarantine_(std::move(quarantine)),
      sweep_processes_(std::move(sweep_processes)) {}

void ProgramWalkerChecks::CheckBytePatterns(const std::string& folder, const std::string& name,
                                            const FileVerdicts& verdicts) {
  CEK_DENGAN_STRING(folder, name, verdicts, context_(), report_);
}

void ProgramWalkerChecks::CheckCrcList(const std::string& folder, const std::string& name,
                                       const FileVerdicts& verdicts) {
  CEK_DENGAN_CRC(folder, name, verdicts, context_(), report_);
}

std::string ProgramWalkerChecks::DetectByChecksum(const std::string&,
                                                  const FileVerdicts& verdicts) {
  // The path is not read. The verdict comes from the FileVerdicts the walker already computed, so
  // no file is opened again here.
  return verdicts.checksum;
}

bool ProgramWalkerChecks::Quarantine(const std::string& path, const std::string& threat) {
  // An unset step answers false, so the caller keeps the file.
  return quarantine_ && quarantine_(path, threat);
}

bool ProgramWalkerChecks::MaySuspectSmallProgram(const std::string& path) {
  return scan::MaySuspectSmallProgram(path, context_().kept_folders);
}

bool ProgramWalkerChecks::IsAutorunBlocker(const std::string& path) {
  return IsDecoy(context_().program_folder, path);
}

void ProgramWalkerChecks::WriteAutorunBlocker(const std::string& root) {
  // The decoy is written as autorun.inf at the root's top level. WithTrailingSeparator joins the
  // two so the result is a single path.
  WriteDecoy(context_().program_folder, WithTrailingSeparator(root) + "autorun.inf");
}

void ProgramWalkerChecks::SweepProcesses() {
  if (sweep_processes_) sweep_processes_();
}

bool ProgramWalkerChecks::IsExternalDriveRoot(const std::string& folder) {
  // Only DRIVE_REMOVABLE counts. The root of a CD-ROM, network or fixed drive does not.
  return IsDriveRootFolder(folder) && win::DriveTypeOf(folder) == DRIVE_REMOVABLE;
}

std::optional<uint32_t> ProgramWalkerChecks::ItemAttributes(const std::string& path) {
  const DWORD attributes = win::Attributes(path);
  // INVALID_FILE_ATTRIBUTES, the answer for a missing or unreadable item, becomes nothing rather
  // than a number.
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool ProgramWalkerChecks::SetItemAttributes(const std::string& path, uint32_t attributes) {
  return win::SetAttributes(path, attributes);
}

void ProgramWalkerChecks::LogActivity(const std::string& text) {
  WriteActivityLog(context_().program_folder, text);
}

void ProgramWalkerChecks::ReportWormRow(const ThreatRecord& record, const std::string& information) {
  if (!rows_) return;
  const size_t row = rows_->AddThreatRecord(record);
  // A row number of 0 is taken as no row added, so no information is set.
  if (row != 0) rows_->SetThreatInformation(row, information);
}

}  // namespace karvo::scan
