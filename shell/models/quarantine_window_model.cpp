/*
 * Runs the quarantine monitor's list and buttons. Qrtna is rebuilt from the folder port's listing,
 * and each button reads the selected names from Qrtna, acts on the folder through the port, then
 * rebuilds the list so it shows what the folder now holds. Each action returns at once while busy_
 * is set, because the message box pumps messages and could deliver a second click mid-action.
 */
#include "shell/models/quarantine_window_model.h"

#include <algorithm>

#include "core/scoped_flag.h"
#include "detect/file_threat_row.h"

namespace karvo {

QuarantineWindowModel::QuarantineWindowModel()
    : Qrtna("Qrtna", {{"File Name", 250}, {"Size", 80}}) {}

FormQuarantineActions::FormQuarantineActions(QuarantineWindowModel& model,
                                             QuarantineFolderPort& folder, MessageBoxPort& box)
    : model_(model), folder_(folder), box_(box) {}

std::vector<std::string> FormQuarantineActions::SelectedNames() const {
  std::vector<std::string> names;
  for (const ListRow& row : model_.Qrtna.rows()) {
    if (row.selected) names.push_back(row.cells[0]);
  }
  return names;
}

void FormQuarantineActions::RefreshList() {
  // The selected names and the current row's name are read before Clear, which drops every row, so
  // that both can be restored by name afterwards.
  const std::vector<std::string> selected = SelectedNames();
  const std::string current = model_.Qrtna.Cell(model_.Qrtna.current_row(), 0);
  ResultListModel& list = model_.Qrtna;
  list.Clear();
  // Stays 0 when the previously current file is no longer in the folder.
  size_t current_row = 0;
  for (const QuarantineEntry& entry : folder_.List()) {
    const bool was_selected =
        std::find(selected.begin(), selected.end(), entry.name) != selected.end();
    const size_t row = list.AddRow({entry.name, FileSizeKbText(entry.size)}, 0, {}, was_selected);
    // Matching is by name. If two entries share a name, the later row becomes current.
    if (entry.name == current) current_row = row;
  }
  list.SetCurrentRow(current_row);
}

void FormQuarantineActions::DeleteSelected() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  const std::vector<std::string> names = SelectedNames();
  if (names.empty()) {
    box_.PesanNew(kNoFileToDelete, 0);
    return;
  }
  for (const std::string& name : names) {
    folder_.Log(name + kLogDeleted);
    folder_.DeleteOrWarn(name);
  }
  RefreshList();
}

void FormQuarantineActions::DeleteAll() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  // The selection is only a gate. DeleteEverything below removes every file of the folder, not
  // just the selected ones.
  if (SelectedNames().empty()) {
    box_.PesanNew(kNoFileToDeleteAll, 0);
    return;
  }
  if (box_.PesanNew(kConfirmDeleteAll, 1) != kMessageOk) return;
  // The listing is taken before the deletion, so only files that actually left the folder are
  // logged. For example, with "a" and "b" before and "b" undeletable, only "a" is logged and the
  // message is kQuarantineFileStays.
  std::vector<QuarantineEntry> before = folder_.List();
  folder_.DeleteEverything();
  RefreshList();
  for (const QuarantineEntry& entry : before) {
    const bool stays = std::any_of(model_.Qrtna.rows().begin(), model_.Qrtna.rows().end(),
                                   [&](const ListRow& row) { return row.cells[0] == entry.name; });
    if (!stays) folder_.Log(entry.name + kLogDeleted);
  }
  box_.PesanNew(model_.Qrtna.empty() ? kAllDeleted : kQuarantineFileStays, 0);
}

void FormQuarantineActions::Restore() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  const std::vector<std::string> names = SelectedNames();
  if (names.empty()) {
    box_.PesanNew(kNoFileToRestore, 0);
    return;
  }
  if (box_.PesanNew(kConfirmRestore, 1) != kMessageOk) return;
  for (const std::string& name : names) {
    // On the first failed restore, earlier names are already restored and deleted, later ones are
    // left untouched, and the list is refreshed before the message so it matches the folder.
    if (!folder_.Restore(name).restored) {
      RefreshList();
      box_.PesanNew(kRestoreSealInvalid, 0);
      return;
    }
    folder_.Log(name + kLogRestored);
    folder_.DeleteOrWarn(name);
  }
  RefreshList();
}

}  // namespace karvo
