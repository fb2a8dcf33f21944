#include "shell/models/main_window_reports.h"

#include <utility>

#include "core/path_text.h"

namespace karvo {
namespace {

// Cells of the file threat list: "File Name" and "Scan Status".
constexpr size_t kFileNameCell = 5;
constexpr size_t kScanStatusCell = 6;
// "Information", the fourth column of the result tabs.
constexpr size_t kInformationCell = 3;

}  // namespace

MainWindowFileReports::MainWindowFileReports(MainWindowModel& window, MainWindowReportHooks hooks)
    : window_(window), hooks_(std::move(hooks)) {}

void MainWindowFileReports::ShowCurrentFile(const std::string& path) { window_.txtPosisi = path; }

void MainWindowFileReports::AddFileThreat(const FileThreatRow& row,
                                          const std::string& scan_status) {
  karvo::AddFileThreat(window_, row, hooks_.file_date ? hooks_.file_date(row.path) : std::string(),
                       scan_status);
}

bool MainWindowFileReports::SuspectListed(SuspectReportKind kind, const std::string& path) {
  const ResultListModel& list = window_.ListView1;
  for (size_t row = 1; row <= list.size(); ++row) {
    if (BlocksSuspectReport(kind, path, list.Cell(row, kFileNameCell),
                            list.Cell(row, kScanStatusCell))) {
      return true;
    }
  }
  return false;
}

void MainWindowFileReports::DetectionBeep() {
  if (hooks_.detection_beep) hooks_.detection_beep();
}

void MainWindowFileReports::YieldOnce() {
  if (hooks_.yield) hooks_.yield();
}

MainWindowRegistryReports::MainWindowRegistryReports(MainWindowModel& window, IconSource& icons,
                                                     std::string regedit_icon,
                                                     MainWindowReportHooks hooks)
    : window_(window),
      icons_(icons),
      regedit_icon_(std::move(regedit_icon)),
      hooks_(std::move(hooks)) {}

size_t MainWindowRegistryReports::AddRegistryRecord(const scan::RegistryRecord& record) {
  if (IsListed(window_, "LVRegDet", 2, record.location)) return 0;
  const int icon = regedit_icon_.empty() ? 0 : icons_.IconOf(regedit_icon_);
  return window_.LVRegDet.AddRow({record.value_name, record.location, record.type}, icon,
                                 record.tag, false);
}

size_t MainWindowRegistryReports::AddThreatRecord(const scan::ThreatRecord& record) {
  const int icon = record.image_path.empty() ? 0 : icons_.IconOf(record.image_path);
  const size_t row = window_.LVDetect.AddRow(
      {record.threat_name, record.image_path, record.type}, icon, {}, false);
  window_.LblJmlVirusList.Set(static_cast<int64_t>(window_.LVDetect.size()));
  return row;
}

void MainWindowRegistryReports::SetRegistryInformation(size_t row, std::string_view text) {
  window_.LVRegDet.SetCell(row, kInformationCell, std::string(text));
}

void MainWindowRegistryReports::SetThreatInformation(size_t row, std::string_view text) {
  window_.LVDetect.SetCell(row, kInformationCell, std::string(text));
}

void MainWindowRegistryReports::CountThreatCleaned() { window_.LblJmlThreatClean.Add(); }

void MainWindowRegistryReports::CountThreatDeleted() { window_.LblJmlThreatDel.Add(); }

void MainWindowRegistryReports::ShowRegistryCount() {
  window_.LblJmlRegInfected.Set(static_cast<int64_t>(window_.LVRegDet.size()));
}

void MainWindowRegistryReports::DetectionBeep() {
  if (hooks_.detection_beep) hooks_.detection_beep();
}

void MainWindowRegistryReports::YieldOnce() {
  if (hooks_.yield) hooks_.yield();
}

size_t AddProcessRow(MainWindowModel& window, IconSource& icons, const std::string& threat,
                     const std::string& path, uint32_t pid) {
  const size_t slash = path.find_last_of('\\');
  const std::string file_name = slash == std::string::npos ? path : path.substr(slash + 1);
  ResultListModel& list = window.LVProcDet;
  for (size_t row = 1; row <= list.size(); ++row) {
    if (EqualsUpper(list.Cell(row, 1), file_name)) return row;
  }
  return list.AddRow({threat, file_name, std::to_string(pid), ""}, icons.IconOf(path), {}, false);
}

void ShowProcessCounters(MainWindowModel& window) {
  window.LblJmlVirusList.Set(static_cast<int64_t>(window.LVDetect.size()));
  window.LblJmlVirusProc.Set(static_cast<int64_t>(window.LVProcDet.size()));
}

}  // namespace karvo
