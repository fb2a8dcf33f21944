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

class ProgramHeuristicActions final : public HeuristicActions {
 public:
  using ContextSource = std::function<CheckContext()>;

  ProgramHeuristicActions(ContextSource context, FileThreatReport& report, ShieldWarnings& shield,
                          ShieldSide side, std::function<void()> yield);

  void ReportSuspect(SuspectReportKind kind, const std::string& path, std::string& text,
                     const std::string& label) override;
  void SuspendProcesses(const std::string& path) override;
  void ReleaseFile(const std::string& path) override;
  void ShowFileWarning(const SuspectWarningTexts& texts) override;
  void ShowShieldCurrentFile(const std::string& path) override;
  bool RtpHalt() const override;
  void SetRtpHalt(bool halt) override;
  bool SystemAreaFlag() const override;

 private:
  ContextSource context_;
  FileThreatReport& report_;
  ShieldWarnings& shield_;
  ShieldSide side_;
  std::function<void()> yield_;
};

}  // namespace karvo::scan
