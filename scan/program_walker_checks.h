// The walkers' tests and acts as the program runs them (WalkerChecks over
// the main window's file checks, the sampled-checksum engine, the decoys
// and a quarantine step), reporting into the file threat list through
// FileThreatReport; the worm step's rows go to the "Threat List" through
// RegistryReport, its lines to the activity log.
#pragma once

#include <functional>
#include <string>

#include "scan/check_context.h"
#include "scan/file_threat_report.h"
#include "scan/registry_report.h"
#include "scan/walker_checks.h"

namespace karvo::scan {

class ProgramWalkerChecks final : public WalkerChecks {
 public:
  using ContextSource = std::function<CheckContext()>;
  // Stores the file in the quarantine and removes it (QuarantineFile of
  // remedy/quarantine_store.h); true only when both happened.
  using QuarantineStep = std::function<bool(const std::string& path, const std::string& threat)>;

  // An unset `quarantine` takes nothing (every small program stays and is
  // listed); an unset `sweep_processes` is left out; without `rows` the
  // worm step's rows are not shown.
  ProgramWalkerChecks(ContextSource context, FileThreatReport& report, RegistryReport* rows,
                      QuarantineStep quarantine, std::function<void()> sweep_processes = {});

  void CheckBytePatterns(const std::string& folder, const std::string& name,
                         const FileVerdicts& verdicts) override;
  void CheckCrcList(const std::string& folder, const std::string& name,
                    const FileVerdicts& verdicts) override;
  std::string DetectByChecksum(const std::string& path, const FileVerdicts& verdicts) override;
  bool Quarantine(const std::string& path, const std::string& threat) override;
  // Its bytes are those of the program folder's "KARVO_AV.exe.exe".
  bool IsAutorunBlocker(const std::string& path) override;
  void WriteAutorunBlocker(const std::string& root) override;
  void SweepProcesses() override;
  // Three characters ("E:\") and a drive type other than fixed.
  bool IsExternalDriveRoot(const std::string& folder) override;
  bool MaySuspectSmallProgram(const std::string& path) override;
  std::optional<uint32_t> ItemAttributes(const std::string& path) override;
  bool SetItemAttributes(const std::string& path, uint32_t attributes) override;
  // To the program folder's activity log.
  void LogActivity(const std::string& text) override;
  // AddThreatRecord, then SetThreatInformation.
  void ReportWormRow(const ThreatRecord& record, const std::string& information) override;

 private:
  ContextSource context_;
  FileThreatReport& report_;
  RegistryReport* rows_;
  QuarantineStep quarantine_;
  std::function<void()> sweep_processes_;
};

}  // namespace karvo::scan
