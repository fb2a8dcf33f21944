// The main window's side of the scan routines' ports: what they report
// becomes findings of the store (the file threat list ListView1, the result
// tabs LVRegDet, LVDetect and LVProcDet are its views), with the window's
// counters. Plain code over the findings store and MainWindowModel; the
// Windows side supplies the file dates, the detection beep (with the sound
// option and BeepPlayed), the yield and the row icons.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "scan/file_threat_report.h"
#include "scan/registry_report.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_model.h"
#include "shell/models/result_views.h"

namespace karvo {

struct MainWindowReportHooks {
  // The file's date and time as the "File Date" column shows it.
  std::function<std::string(const std::string& path)> file_date;
  std::function<void()> detection_beep;
  std::function<void()> yield;
};

class MainWindowFileReports final : public scan::FileThreatReport {
 public:
  MainWindowFileReports(ResultViews& views, MainWindowReportHooks hooks);

  void ShowCurrentFile(const std::string& path) override;
  // AddFileThreat (below) with the file's date.
  void AddFileThreat(const FileThreatRow& row, const std::string& scan_status) override;
  // Over the findings' paths and who found them.
  bool SuspectListed(SuspectReportKind kind, const std::string& path) override;
  void DetectionBeep() override;
  void YieldOnce() override;

 private:
  ResultViews& views_;
  MainWindowModel& window_;
  MainWindowReportHooks hooks_;
};

class MainWindowRegistryReports final : public scan::RegistryReport {
 public:
  // `regedit_icon`: the file whose icon every LVRegDet row shows (the
  // Windows folder's "\Regedit.exe").
  MainWindowRegistryReports(ResultViews& views, IconSource& icons, std::string regedit_icon,
                            MainWindowReportHooks hooks);

  // Fields go into the finding as they are (a "|" in a value name stays in
  // its cell); a value whose location is listed already is not added. The
  // number returned is the finding's id.
  size_t AddRegistryRecord(const scan::RegistryRecord& record) override;
  // Then the "Threat List" counter LblJmlVirusList shows the row count.
  size_t AddThreatRecord(const scan::ThreatRecord& record) override;
  void SetRegistryInformation(size_t row, std::string_view text) override;
  void SetThreatInformation(size_t row, std::string_view text) override;
  void CountThreatCleaned() override;
  void CountThreatDeleted() override;
  void ShowRegistryCount() override;
  void DetectionBeep() override;
  void YieldOnce() override;

 private:
  ResultViews& views_;
  MainWindowModel& window_;
  IconSource& icons_;
  std::string regedit_icon_;
  MainWindowReportHooks hooks_;
};

// A new finding of the file threat list ListView1 from an engine's texts and
// the file's date (a suspect when the engine drew it green); then
// LblJmlInf shows the row count. Returns the finding's id.
FindingId AddFileThreat(ResultViews& views, const FileThreatRow& row, std::string file_date,
                        std::string scan_status = {});

// A finding of the threat list LVDetect ("Threat Name", "Image Path",
// "Type", "Information") with the small icon of its file, unless the image
// path is listed already (compared without regard to case): then 0. The
// counter LblJmlVirusList shows the row count either way.
FindingId AddThreatListFinding(ResultViews& views, IconSource& icons, const std::string& threat, const std::string& path,
                               const std::string& type, const std::string& information);

// The process memory scan's LVProcDet finding: threat name, the executable's
// file name, the process identifier, an empty "Information"; with the
// file's small icon. A process of a file listed already (its name compared
// without regard to case) is not added again: that finding's id is
// returned instead.
FindingId AddProcessRow(ResultViews& views, IconSource& icons, const std::string& threat,
                        const std::string& path, uint32_t pid);
// LblJmlVirusList and LblJmlVirusProc show the counts of LVDetect and
// LVProcDet.
void ShowProcessCounters(MainWindowModel& window);

}  // namespace karvo
