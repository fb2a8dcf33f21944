// The program's detection routines as the rest of the program reaches them
// (the folder walkers, the sweep and the shield call these): the checks and
// reports of scan/ bound to the findings store and the main window's model
// through their ports, with the program's folder and its current options.
#pragma once

#include <string>

#include "scan/check_context.h"
#include "scan/shield_warnings.h"
#include "scan/startup_entry_watch.h"
#include "scan/yield_pacer.h"
#include "shell/models/main_window_reports.h"

namespace karvo {

class Program;

class DetectionChecks {
 public:
  explicit DetectionChecks(Program& program);

  void CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile);
  void CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile);
  void ReportSuspect(const std::string& path, std::string& text);
  void ReportSuspectRtp(const std::string& path, std::string& text);
  void ReportSuspectRtpAlways(const std::string& path, std::string& text);
  // The real-time checks' warning (when warmess is not "0").
  void ReportSuspectWarning(const std::string& path, std::string& current_chunk);
  std::string DetectByChecksumAndKill(const std::string& path);

  // The start-up entry watch (the sweep runs it; every label runs it over
  // each key first).
  scan::StartupEntryWatch& startup_watch() { return watch_; }
  // The file threat list ListView1 as the scan routines report into it,
  // and the shield's warnings.
  scan::FileThreatReport& file_reports() { return file_reports_; }
  scan::ShieldWarnings& shield_warnings() { return shield_; }
  // The result tabs LVRegDet and LVDetect as the registry routines report
  // into them.
  scan::RegistryReport& registry_reports() { return registry_reports_; }
  // The options of the start-up entry watch and the Run-value name check.
  scan::StartupWatchSettings WatchSettings() const;

  // The program's folder, the work folder and the label settings of the
  // current options (the shield's checks use them too).
  scan::CheckContext Context();

 private:
  // The shield's warning windows and per-file check.
  class ShieldSide final : public scan::ShieldWarnings {
   public:
    explicit ShieldSide(Program& program) : program_(program) {}
    void ShowFileWarning(const SuspectWarningTexts& texts) override;
    void ShowRegistryWarning(const scan::RegistryWarningTexts& texts) override;
    void CheckStartupEntry(const std::string& data) override;

   private:
    Program& program_;
  };

  Program& program_;
  // The reports' yields run the message loop every 10 ms at most.
  scan::YieldPacer pacer_;
  MainWindowFileReports file_reports_;
  MainWindowRegistryReports registry_reports_;
  ShieldSide shield_;
  scan::StartupEntryWatch watch_;
};

}  // namespace karvo
