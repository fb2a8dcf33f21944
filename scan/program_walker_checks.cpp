#include "scan/program_walker_checks.h"

#include <windows.h>

#include <utility>

#include "core/file_bytes.h"
#include "core/file_system.h"
#include "remedy/decoys.h"
#include "scan/file_checks.h"
#include "scan/walker_rules.h"
#include "winapi/file_api.h"

namespace karvo::scan {

ProgramWalkerChecks::ProgramWalkerChecks(ContextSource context, FileThreatReport& report,
                                         QuarantineStep quarantine,
                                         std::function<void()> sweep_processes)
    : context_(std::move(context)),
      report_(report),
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
  return verdicts.checksum;
}

bool ProgramWalkerChecks::Quarantine(const std::string& path, const std::string& threat) {
  return quarantine_ && quarantine_(path, threat);
}

bool ProgramWalkerChecks::IsAutorunBlocker(const std::string& path) {
  const std::string source = context_().program_folder + "\\KARVO_AV.exe.exe";
  const std::optional<uint64_t> length = FileLength(path);
  if (!length || *length == 0 || length != FileLength(source)) return false;
  Bytes blocker, candidate;
  return ReadWholeFile(source, blocker) == FileStatus::kOk &&
         ReadWholeFile(path, candidate) == FileStatus::kOk && blocker == candidate;
}

void ProgramWalkerChecks::WriteAutorunBlocker(const std::string& root) {
  WriteDecoy(context_().program_folder, WithTrailingSeparator(root) + "autorun.inf");
}

void ProgramWalkerChecks::SweepProcesses() {
  if (sweep_processes_) sweep_processes_();
}

bool ProgramWalkerChecks::IsExternalDriveRoot(const std::string& folder) {
  return IsDriveRootFolder(folder) && win::DriveTypeOf(folder) == DRIVE_REMOVABLE;
}

}  // namespace karvo::scan
