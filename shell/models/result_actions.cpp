#include "shell/models/result_actions.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/path_text.h"
#include "detect/name_rules.h"
#include "scan/registry_repair_rules.h"
#include "scan/startup_entry_rules.h"
#include "shell/models/quarantine_actions.h"

namespace karvo {
namespace {

// LVRegDet / LVDetect / LVProcDet cells.
constexpr size_t kCellSecond = 1;  // the path, location or file name
constexpr size_t kCellInformation = 3;

class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }

 private:
  bool& busy_;
};

// AreaScanFinished cleared while a tab action runs, restored at its end.
class AreaScanScope {
 public:
  explicit AreaScanScope(scan::ScanFlags* flags)
      : flags_(flags), was_finished_(flags && flags->area_scan_finished) {
    if (was_finished_) flags_->area_scan_finished = false;
  }
  ~AreaScanScope() {
    if (was_finished_) flags_->area_scan_finished = true;
  }

 private:
  scan::ScanFlags* flags_;
  bool was_finished_;
};

bool IsAutorunThreat(std::string_view path) {
  return UpperEndsWith(path, ".LNK") || UpperEndsWith(path, "AUTORUN.INF");
}

bool IsHandled(std::string_view threat_type) {
  return threat_type == kThreatClean || threat_type == kThreatDeleted;
}

bool EndsInRandomName(const std::string& threat_type) {
  return IsRandomName(threat_type.size() > 8 ? threat_type.substr(threat_type.size() - 8)
                                             : threat_type);
}

std::vector<size_t> RowsOf(const ResultListModel& list, int wType) {
  std::vector<size_t> rows;
  for (size_t row = 1; row <= list.size(); ++row) {
    if (wType == kAllRows || list.Row(row)->selected) rows.push_back(row);
  }
  return rows;
}

}  // namespace

bool IsFullPath(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') {
    const char drive = static_cast<char>(path[0] | 0x20);
    return drive >= 'a' && drive <= 'z';
  }
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

ResultActions::ResultActions(MainWindowModel& window, ResultActionsPort& port,
                             MessageBoxPort& box, ResultActionHooks hooks)
    : window_(window), port_(port), box_(box), hooks_(std::move(hooks)) {}

void ResultActions::Say(const std::string& text) {
  Changed();
  box_.PesanNew(text, 0);
}

void ResultActions::LetMessagesRun() {
  Changed();
  if (hooks_.yield) hooks_.yield();
}

void ResultActions::Changed() {
  if (hooks_.changed) hooks_.changed();
}

bool ResultActions::DeleteRowFile(const std::string& path) {
  port_.ClearAttributes(path);
  port_.EndProcessesOfFile(path);
  if (port_.PathExists(path)) port_.RemoveFile(path);
  const bool gone = !port_.PathExists(path);
  if (gone && IsAutorunThreat(path)) port_.AutorunCleanUp(path);
  return gone;
}

void ResultActions::MarkFileRow(size_t row, const char* outcome) {
  ResultListModel& list = window_.ListView1;
  const bool counted = IsHandled(list.Cell(row, kCellThreatType));
  list.SetCell(row, kCellThreatType, outcome);
  list.SetColor(row, kRowTextBlue);
  if (counted) return;  // handled before: counted then
  (std::string_view(outcome) == kThreatDeleted ? window_.LblJmlDel : window_.LblJmlClean).Add();
}

void ResultActions::DeleteSelectedFileThreat() {
  if (busy_) return;
  BusyScope busy(busy_);
  ResultListModel& list = window_.ListView1;
  if (list.empty()) return Say(kNoFileThreatToDelete);
  const size_t row = list.current_row();
  const std::string path = list.Cell(row, kCellFileName);
  if (row == 0 || !IsFullPath(path)) return Say(kSelectFileToDelete);
  const std::vector<std::string> cells = list.Row(row)->cells;
  const bool gone = DeleteRowFile(path);
  const size_t now = FindRowByCells(list, cells, row);
  if (gone && now != 0) MarkFileRow(now, kThreatDeleted);
  Say(gone ? kVirusDeletedMessage : kVirusNotDeletedMessage);
}

void ResultActions::DeleteAllFileThreats() {
  if (busy_) return;
  BusyScope busy(busy_);
  ResultListModel& list = window_.ListView1;
  if (list.empty()) return Say(kNoFileThreatToDelete);
  window_.LblJmlDel.Clear();
  std::vector<std::vector<std::string>> targets;
  for (const ListRow& row : list.rows()) {
    if (row.checked) targets.push_back(row.cells);
  }
  bool all_gone = true;
  size_t hint = 1;
  for (const std::vector<std::string>& cells : targets) {
    const size_t row = FindRowByCells(list, cells, hint);
    if (row == 0) continue;  // gone from the list meanwhile
    hint = row + 1;
    port_.RefreshProcessTable();
    list.SelectOnly(row);
    list.SetCurrentRow(row);
    const std::string path = list.Cell(row, kCellFileName);
    const bool gone = IsFullPath(path) && DeleteRowFile(path);
    const size_t now = FindRowByCells(list, cells, row);
    if (gone && now != 0) {
      // The counter was cleared: every row this press deletes counts.
      list.SetCell(now, kCellThreatType, kThreatDeleted);
      list.SetColor(now, kRowTextBlue);
      window_.LblJmlDel.Add();
    }
    all_gone = all_gone && gone;
    LetMessagesRun();
  }
  Say(all_gone ? kAllDeletedMessage : kSomeNotDeletedMessage);
  window_.SetStatus("Delete Virus done!");
  Changed();
}

void ResultActions::CleanRow(size_t row, bool& cleaned) {
  ResultListModel& list = window_.ListView1;
  const std::string path = list.Cell(row, kCellFileName);
  const std::string threat_type = list.Cell(row, kCellThreatType);
  cleaned = false;
  if (!IsFullPath(path)) return;
  port_.ClearAttributes(path);
  port_.EndProcessesOfFile(path);
  port_.EndProcessesByTitle(path);
  if (EndsInRandomName(threat_type) || IsHandled(threat_type)) return;
  cleaned = port_.CleanVirus(path);
}

void ResultActions::CleanSelectedFileThreat() {
  if (busy_) return;
  BusyScope busy(busy_);
  ResultListModel& list = window_.ListView1;
  if (list.empty()) return Say(kNoFileThreatToDelete);
  const size_t row = list.current_row();
  if (row == 0 || !IsFullPath(list.Cell(row, kCellFileName))) return Say(kSelectFileToClean);
  window_.SetStatus("Cleaning virus in one file!");
  const std::vector<std::string> cells = list.Row(row)->cells;
  bool cleaned = false;
  CleanRow(row, cleaned);
  const size_t now = FindRowByCells(list, cells, row);
  if (!cleaned) {
    window_.SetStatus("");
    return Say(kVirusNotCleanedMessage);
  }
  if (now != 0) MarkFileRow(now, kThreatClean);
  window_.SetStatus("One file virus has been cleaned!");
  Say(kVirusCleanedMessage);
}

void ResultActions::CleanAllFileThreats() {
  if (busy_) return;
  BusyScope busy(busy_);
  ResultListModel& list = window_.ListView1;
  if (list.empty()) return Say(kNoFileThreatToClean);
  window_.SetStatus("Please wait...doing clean exploit file!");
  window_.LblJmlClean.Clear();
  bool all_cleaned = true;
  std::vector<std::vector<std::string>> targets;
  for (const ListRow& row : list.rows()) {
    if (row.checked) targets.push_back(row.cells);
  }
  size_t hint = 1;
  for (const std::vector<std::string>& cells : targets) {
    const size_t row = FindRowByCells(list, cells, hint);
    if (row == 0) continue;
    hint = row + 1;
    port_.RefreshProcessTable();
    list.SelectOnly(row);
    list.SetCurrentRow(row);
    bool cleaned = false;
    CleanRow(row, cleaned);
    const size_t now = FindRowByCells(list, cells, row);
    if (cleaned && now != 0) {
      MarkFileRow(now, kThreatClean);
    } else if (!IsHandled(cells[kCellThreatType])) {
      all_cleaned = false;  // a random name, a file that stays, no path
    }
    LetMessagesRun();
  }
  Say(all_cleaned ? kAllCleanedMessage : kSomeNotCleanedMessage);
  window_.SetStatus("Clean Virus done!");
  Changed();
}

bool ResultActions::CleanRegViriEx(size_t row) {
  ResultListModel& list = window_.LVRegDet;
  const ListRow* entry = list.Row(row);
  if (!entry || entry->tag.empty()) return true;
  const std::string information = list.Cell(row, kCellInformation);
  if (information == kInfoCleaned || information == kInfoFixed) return true;  // done before
  const bool fix = entry->tag.rfind("Fix", 0) == 0;
  const char* failed = fix ? kInfoNotFixed : kInfoNotDeleted;
  const std::optional<scan::RepairTag> tag =
      scan::ParseRepairTag(entry->tag, list.Cell(row, kCellSecond));
  if (!tag) {
    list.SetCell(row, kCellInformation, failed);
    return false;
  }
  ResultActionsPort::RegistryValue old;
  switch (port_.ReadValue(tag->root, tag->key_path, tag->value_name, old)) {
    case ResultActionsPort::ValueState::kMissing:
      // Nothing to delete, and nothing to write where no value is.
      list.SetCell(row, kCellInformation, kInfoValueGone);
      return true;
    case ResultActionsPort::ValueState::kUnreadable:
      list.SetCell(row, kCellInformation, failed);
      return false;
    case ResultActionsPort::ValueState::kRead:
      break;
  }
  const std::string line =
      scan::RegistryValueLogText(fix ? "Rewriting" : "Deleting", scan::RootNameOf(tag->root),
                                 tag->key_path, tag->value_name, old.type, old.data);
  bool done = port_.Log(line);
  if (done) {
    switch (tag->kind) {
      case scan::RepairTag::Kind::kDelete:
        done = port_.DeleteValue(tag->root, tag->key_path, tag->value_name);
        break;
      case scan::RepairTag::Kind::kFixString:
        done = port_.WriteString(tag->root, tag->key_path, tag->value_name, tag->expected);
        break;
      case scan::RepairTag::Kind::kFixDword:
        done = port_.WriteDword(tag->root, tag->key_path, tag->value_name, tag->expected_number);
        break;
    }
  }
  list.SetCell(row, kCellInformation, done ? (fix ? kInfoFixed : kInfoCleaned) : failed);
  if (done) window_.LblJmlThreatClean.Add();
  return done;
}

bool ResultActions::CleanRegViri(int wType) {
  ResultListModel& list = window_.LVRegDet;
  list.SetEnabled(false);
  AreaScanScope area(hooks_.flags);
  bool all_done = true;
  std::vector<std::pair<size_t, std::vector<std::string>>> targets;
  for (size_t row : RowsOf(list, wType)) targets.emplace_back(row, list.Row(row)->cells);
  for (const auto& [hint, cells] : targets) {
    const size_t row = FindRowByCells(list, cells, hint);
    if (row == 0) continue;
    all_done = CleanRegViriEx(row) && all_done;
    LetMessagesRun();
  }
  list.SetEnabled(true);
  Changed();
  return all_done;
}

bool ResultActions::DeleteViriEx(size_t row) {
  ResultListModel* list = window_.SelectedTabList();
  if (!list || !list->Row(row)) return true;
  const std::string path = list->Cell(row, kCellSecond);
  // A location text or a bare file name: no file to delete.
  if (!IsFullPath(path)) return true;
  const bool counted = list->Cell(row, kCellInformation) == kInfoDeleted;
  bool gone = !port_.PathExists(path);
  if (!gone) {
    port_.EndProcessesOfFile(path);
    port_.ClearAttributes(path);
    gone = port_.DeleteFileOrFolder(path) && !port_.PathExists(path);
  }
  list->SetCell(row, kCellInformation, gone ? kInfoDeleted : kInfoNotDeleted);
  if (gone && !counted) {
    window_.TxDeleted.Add();
    window_.LblJmlThreatDel.Add();
  }
  return gone;
}

bool ResultActions::DeleteViri(int wType) {
  window_.LVDetect.SetEnabled(false);
  AreaScanScope area(hooks_.flags);
  ResultListModel* list = window_.SelectedTabList();
  bool all_gone = true;
  if (list) {
    std::vector<std::pair<size_t, std::vector<std::string>>> targets;
    for (size_t row : RowsOf(*list, wType)) targets.emplace_back(row, list->Row(row)->cells);
    window_.PBMain.visible = true;
    const double n = static_cast<double>(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
      // The list on the selected tab, whatever the yield did meanwhile.
      list = window_.SelectedTabList();
      const size_t row = list ? FindRowByCells(*list, targets[k].second, targets[k].first) : 0;
      if (row != 0) all_gone = DeleteViriEx(row) && all_gone;
      window_.PBMain.value = std::round((static_cast<double>(k) * 100 + 100) / n);
      LetMessagesRun();
    }
    window_.PBMain.visible = false;
    window_.PBMain.value = 0;
  }
  window_.LVDetect.SetEnabled(true);
  Changed();
  return all_gone;
}

void ResultActions::TabDeleteSelected() {
  if (busy_) return;
  BusyScope busy(busy_);
  window_.SetStatus("Deleting virus in one file!");
  const bool repaired = CleanRegViri(kSelectedRows);
  const bool deleted = DeleteViri(kSelectedRows);
  window_.SetStatus(repaired && deleted ? "One file virus has been deleted!" : "");
  Say(repaired && deleted ? kTabDeletedMessage : kSomeNotDeletedMessage);
}

void ResultActions::TabDeleteAll() {
  if (busy_) return;
  BusyScope busy(busy_);
  window_.SetStatus("Deleting all virus!");
  const bool repaired = CleanRegViri(kAllRows);
  const bool deleted = DeleteViri(kAllRows);
  if (hooks_.run_sweep) hooks_.run_sweep();
  window_.SetStatus(repaired && deleted ? "All Virus has been deleted" : "");
  Say(repaired && deleted ? kTabDeletedMessage : kSomeNotDeletedMessage);
}

void ResultActions::TabCleanSelected() {
  if (busy_) return;
  BusyScope busy(busy_);
  window_.SetStatus("Cleaning virus in one file!");
  const bool repaired = CleanRegViri(kSelectedRows);
  window_.SetStatus(repaired ? "One file virus has been cleaned!" : "");
  Say(repaired ? kTabCleanedMessage : kSomeNotCleanedMessage);
}

void ResultActions::TabCleanAll() {
  if (busy_) return;
  BusyScope busy(busy_);
  window_.SetStatus("Cleaning all virus!");
  const bool repaired = CleanRegViri(kAllRows);
  window_.SetStatus(repaired ? "All Virus has been cleaned" : "");
  Say(repaired ? kTabCleanedMessage : kSomeNotCleanedMessage);
}

}  // namespace karvo
