// The main window's side of the scan routines' ports: the file threat list
// ListView1 and the result tabs LVRegDet and LVDetect with their counters,
// as plain code over MainWindowModel. The Windows side supplies the file
// dates, the detection beep (with the sound option and BeepPlayed), the
// yield and the row icons.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "scan/file_threat_report.h"
#include "scan/registry_report.h"
#include "shell/models/form_control.h"
#include "shell/models/main_window_model.h"

namespace karvo {

struct MainWindowReportHooks {
  // The file's date and time as the "File Date" column shows it.
  std::function<std::string(const std::string& path)> file_date;
  std::function<void()> detection_beep;
  std::function<void()> yield;
};

class MainWindowFileReports final : public scan::FileThreatReport {
 public:
  MainWindowFileReports(MainWindowModel& window, MainWindowReportHooks hooks);

  void ShowCurrentFile(const std::string& path) override;
  // AddFileThreat (form_control.h): the row with the file's date, then
  // LblJmlInf shows the count.
  void AddFileThreat(const FileThreatRow& row, const std::string& scan_status) override;
  // Over the rows' "File Name" and "Scan Status" columns.
  bool SuspectListed(SuspectReportKind kind, const std::string& path) override;
  void DetectionBeep() override;
  void YieldOnce() override;

 private:
  MainWindowModel& window_;
  MainWindowReportHooks hooks_;
};

class MainWindowRegistryReports final : public scan::RegistryReport {
 public:
  // `regedit_icon`: the file whose icon every LVRegDet row shows (the
  // Windows folder's "\Regedit.exe").
  MainWindowRegistryReports(MainWindowModel& window, IconSource& icons, std::string regedit_icon,
                            MainWindowReportHooks hooks);

  // Fields go into their cells as they are (a "|" in a value name stays in
  // its cell); the duplicate test is IsListed on the "Value Path" column.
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
  MainWindowModel& window_;
  IconSource& icons_;
  std::string regedit_icon_;
  MainWindowReportHooks hooks_;
};

// The process memory scan's LVProcDet row: threat name, the executable's
// file name, the process identifier, an empty "Information"; with the
// file's small icon, not selected. A row with the same file name (ignoring
// case) is not added again: its number is returned instead.
size_t AddProcessRow(MainWindowModel& window, IconSource& icons, const std::string& threat,
                     const std::string& path, uint32_t pid);
// LblJmlVirusList and LblJmlVirusProc show the counts of LVDetect and
// LVProcDet.
void ShowProcessCounters(MainWindowModel& window);

}  // namespace karvo
