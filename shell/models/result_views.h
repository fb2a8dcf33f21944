// The main window's four result lists as views of the findings store:
// ListView1 ("List of File Threat"), LVDetect ("Threat List"), LVRegDet
// ("Register Infected") and LVProcDet ("Scan Process"). Each finding is one
// row keyed by its id, drawn with the list's texts and colours; the row
// follows the finding's changes and goes when the finding goes. The rows
// keep what the user does to them (ticks, selection, sorting), and the
// actions read which findings the user ticked or selected from here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/models/findings_store.h"
#include "shell/models/main_window_model.h"

namespace karvo {

// The file list's "Threat Type" of a handled finding.
inline constexpr char kStateDeletedText[] = "Deleted";
inline constexpr char kStateCleanText[] = "Clean";
inline constexpr char kStateQuarantinedText[] = "Quarantined";

// The row a finding is drawn as in its list: its cells, repair tag, icon
// and colour (the file list: blue once handled, green for a suspect).
ListRow RowOfFinding(const Finding& finding);

// A message of an ALL button, with how many suspects it left for the user
// to judge (unchanged when none).
std::string WithSuspectsLeft(std::string message, size_t suspects);

class ResultViews final : public FindingsObserver {
 public:
  ResultViews(FindingsStore& store, MainWindowModel& window);
  ~ResultViews() override;
  ResultViews(const ResultViews&) = delete;
  ResultViews& operator=(const ResultViews&) = delete;

  FindingsStore& store() { return store_; }
  // Runs after each change of a list (the window brings itself up to date).
  void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  MainWindowModel& window() { return window_; }
  ResultListModel& List(FindingList list);
  const ResultListModel& List(FindingList list) const;

  // The finding shown in `row` (from 1); 0 for none.
  FindingId IdAt(FindingList list, size_t row) const;
  // The row that shows a finding; 0 when none does.
  size_t RowOf(FindingId id) const;
  // The list's current row's finding (the last added, or the user's click).
  FindingId CurrentId(FindingList list) const;
  // The findings of the ticked, the selected or all rows, in row order.
  std::vector<FindingId> TickedIds(FindingList list) const;
  std::vector<FindingId> SelectedIds(FindingList list) const;
  std::vector<FindingId> AllIds(FindingList list) const;
  // The suspects (no engine named them) the user left unticked, not
  // handled yet.
  size_t UntickedSuspects(FindingList list) const;

  // FindingsObserver.
  void FindingAdded(const Finding& finding) override;
  void FindingChanged(const Finding& finding) override;
  void FindingRemoved(const Finding& finding) override;
  void FindingsCleared(FindingList list) override;

 private:
  // LblJmlSuspect: the file list's suspects not handled yet.
  void CountSuspects();

  void Changed() {
    if (changed_) changed_();
  }

  FindingsStore& store_;
  MainWindowModel& window_;
  std::function<void()> changed_;
};

}  // namespace karvo
