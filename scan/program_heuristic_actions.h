// The heuristic scans' acts as the program runs them (HeuristicActions over
// the suspect reports of scan/suspect_reports.h, the process toolkit and
// the shield's warnings).
#pragma once

#include <functional>
#include <string>

#include "scan/check_context.h"
#include "scan/file_threat_report.h"
#include "scan/heuristic_actions.h"
#include "scan/shield_warnings.h"

namespace karvo::scan {

// The fields of the shield window the heuristic scans read and write; an
// unset one shows nothing, reads false and keeps nothing.
struct ShieldSide {
  std::function<void(const std::string& path)> show_current_file;
  std::function<bool()> rtp_halt;
  std::function<void(bool halt)> set_rtp_halt;
  std::function<bool()> system_area_flag;
};

// The name of the program folder's file the file checks take away, and
// the threat the activity log gives it.
inline constexpr char kProgramFolderSystemFile[] = "\\SYSTEM";
inline constexpr char kProgramFolderSystemFileThreat[] = "SYSTEM file in the program folder";

class ProgramHeuristicActions final : public HeuristicActions {
 public:
  using ContextSource = std::function<CheckContext()>;
  // The program's quarantine step: true when the file was stored and is
  // gone from its place.
  using QuarantineFn = std::function<bool(const std::string& path, const std::string& threat)>;

  ProgramHeuristicActions(ContextSource context, FileThreatReport& report, ShieldWarnings& shield,
                          ShieldSide side, std::function<void()> yield,
                          QuarantineFn quarantine = {});

  void ReportSuspect(SuspectReportKind kind, const std::string& path, std::string& text,
                     const std::string& label) override;
  void SuspendProcesses(const std::string& path) override;
  void ReleaseFile(const std::string& path) override;
  void ShowFileWarning(const SuspectWarningTexts& texts) override;
  void ShowShieldCurrentFile(const std::string& path) override;
  bool RtpHalt() const override;
  void SetRtpHalt(bool halt) override;
  bool SystemAreaFlag() const override;
  // Malloc with the length.
  void AllocationStep(size_t length) override;
  void TakeProgramFolderSystemFile() override;

 private:
  ContextSource context_;
  FileThreatReport& report_;
  ShieldWarnings& shield_;
  ShieldSide side_;
  std::function<void()> yield_;
  QuarantineFn quarantine_;
};

}  // namespace karvo::scan
