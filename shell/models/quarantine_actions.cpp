#include "shell/models/quarantine_actions.h"

#include <utility>
#include <vector>

#include "remedy/hygiene_rules.h"

namespace karvo {
namespace {

// Marks an action as running for its whole length.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

// A row as it was when the walk took it, and where it was.
struct TakenRow {
  ListRow row;
  size_t position = 0;
};

// The rows from the last to the first.
std::vector<TakenRow> RowsLastFirst(const ResultListModel& list) {
  std::vector<TakenRow> rows;
  for (size_t r = list.size(); r >= 1; --r) rows.push_back({*list.Row(r), r});
  return rows;
}

// A shield warning no action has handled yet.
bool IsOpenShieldWarning(const ListRow& row) {
  const std::string& threat = row.cells[kCellThreatType];
  return row.cells[kCellScanStatus] == kRtpWarningStatus && threat != kThreatDeleted &&
         threat != kThreatClean;
}

}  // namespace

size_t FindRowByCells(const ResultListModel& list, const std::vector<std::string>& cells,
                      size_t hint) {
  if (const ListRow* r = list.Row(hint); r && r->cells == cells) return hint;
  for (size_t r = 1; r <= list.size(); ++r) {
    if (list.Row(r)->cells == cells) return r;
  }
  return 0;
}

QuarantineActions::QuarantineActions(MainWindowModel& window, QuarantineActionsPort& port,
                                     MessageBoxPort& box, QuarantineActionHooks hooks)
    : window_(window), port_(port), box_(box), hooks_(std::move(hooks)) {}

void QuarantineActions::Changed() {
  if (hooks_.changed) hooks_.changed();
}

bool QuarantineActions::QuarantineRow(const ListRow& row) {
  const QuarantineOutcome outcome =
      port_.Quarantine(row.cells[kCellFileName], row.cells[kCellThreatType]);
  const bool moved = outcome.stored && outcome.removed;
  if (moved) window_.LblJmlQua.Add(1);
  return moved;
}

void QuarantineActions::Quarantine_FileStringVirus() {
  if (busy_) return;
  BusyScope busy(busy_);
  ResultListModel& list = window_.ListView1;
  if (list.empty()) {
    box_.PesanNew(kNothingToQuarantine, 0);
    return;
  }
  if (hooks_.refresh_quarantine_list) hooks_.refresh_quarantine_list();
  const size_t current = list.current_row();
  const ListRow* selected = list.Row(current);
  if (!selected || !selected->checked) return;
  const ListRow taken = *selected;
  const bool moved = QuarantineRow(taken);
  // The file that stays keeps its row, so the user can act on it again.
  if (moved) list.RemoveRow(FindRowByCells(list, taken.cells, current));
  Changed();
  box_.PesanNew(moved ? kQuarantineSucceeded : kQuarantineSealInvalid, 0);
}

void QuarantineActions::Quarantine_AllStringVirus() {
  if (busy_) return;
  BusyScope busy(busy_);
  ResultListModel& list = window_.ListView1;
  if (list.empty()) {
    box_.PesanNew(kNothingToQuarantine, 0);
    return;
  }
  if (hooks_.refresh_quarantine_list) hooks_.refresh_quarantine_list();
  size_t ticked = 0;
  bool failed = false;
  for (const TakenRow& taken : RowsLastFirst(list)) {
    const size_t at = FindRowByCells(list, taken.row.cells, taken.position);
    if (at == 0 || !list.Row(at)->checked) continue;
    ++ticked;
    if (QuarantineRow(taken.row)) {
      list.RemoveRow(FindRowByCells(list, taken.row.cells, at));
    } else {
      failed = true;
      Changed();
      box_.PesanNew(kQuarantineSealInvalid, 0);
    }
    Changed();
  }
  // Nothing ticked is nothing moved: no success is claimed for it.
  if (ticked == 0) {
    box_.PesanNew(kNothingToQuarantine, 0);
  } else {
    box_.PesanNew(failed ? kQuarantineSomeFailed : kQuarantineSucceeded, 0);
  }
}

void QuarantineActions::Quarantine_FileStringVirus_RTP() {
  if (busy_) return;
  if (hooks_.scan_running && hooks_.scan_running()) return;
  ResultListModel& list = window_.ListView1;
  if (list.empty()) return;
  BusyScope busy(busy_);
  if (hooks_.refresh_quarantine_list) hooks_.refresh_quarantine_list();
  for (const TakenRow& taken : RowsLastFirst(list)) {
    if (!IsOpenShieldWarning(taken.row)) continue;
    const size_t at = FindRowByCells(list, taken.row.cells, taken.position);
    if (at == 0) continue;
    list.SelectOnly(at);
    const bool moved = QuarantineRow(taken.row);
    window_.LblPesan = moved ? kQuarantineSucceeded : kQuarantineSealInvalid;
    // The row goes either way: a file that stays is left alone, where a
    // kept warning row would have the auto-delete that follows erase it.
    list.RemoveRow(FindRowByCells(list, taken.row.cells, at));
    Changed();
  }
}

void QuarantineActions::DeleteShieldDetections() {
  if (busy_) return;
  if (hooks_.scan_running && hooks_.scan_running()) return;
  ResultListModel& list = window_.ListView1;
  if (list.empty()) return;
  BusyScope busy(busy_);
  window_.intro_animation.Rewind();
  window_.intro_animation.Play();
  port_.CleanDropperAutoruns();
  auto allocate = [this](int64_t amount) {
    if (hooks_.booster_allocate) hooks_.booster_allocate(amount);
  };
  for (const TakenRow& taken : RowsLastFirst(list)) {
    const ListRow& row = taken.row;
    const bool handled = IsOpenShieldWarning(row) ||
                         (row.cells[kCellFileName].empty() && row.cells[kCellScanStatus].empty());
    if (handled) {
      size_t at = FindRowByCells(list, row.cells, taken.position);
      if (at != 0) list.SelectOnly(at);
      const std::string& path = row.cells[kCellFilePath];
      const bool gone = port_.DeleteFoundFile(path);
      if (NeedsDriveCleaning(path)) allocate(static_cast<int64_t>(port_.CleanDrivesOfFind(path)));
      at = FindRowByCells(list, row.cells, at);
      if (gone && at != 0) {
        list.SetCell(at, kCellThreatType, kThreatDeleted);
        list.SelectOnly(at);
        list.SetColor(at, kRowTextBlue);
      }
      Changed();
    }
    allocate(static_cast<int64_t>(row.cells[kCellFilePath].size()));
  }
}

}  // namespace karvo
