/*
 * Carries out the main window's delete, clean and repair buttons over the findings store. Each
 * public action returns at once while busy_ is set and holds it for its run. It finds its targets
 * by id through the views, does the file or registry work through the port, records the result as
 * the finding's state and window counters, yields per row, and ends with a message. The ListView1
 * actions act on the current or ticked file findings and skip quarantined ones. The tab actions
 * first repair registry findings by tag, and the delete buttons then remove the files of the tab
 * that shows.
 */
#include "shell/models/result_actions.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/path_text.h"
#include "core/scoped_flag.h"
#include "detect/name_rules.h"
#include "scan/registry_repair_rules.h"
#include "scan/startup_entry_rules.h"
#include "shell/models/quarantine_actions.h"

namespace karvo {
namespace {

// AreaScanFinished cleared while a tab action runs, restored at its end.
class AreaScanScope {
 public:
  // A null flags pointer leaves everything untouched. Only a flag that was set is cleared, and
  // only that one is set again at destruction, so a flag that was clear stays clear.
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

// Tested on the path's ending only, so both a shortcut and an autorun.inf at any folder or drive
// root match.
bool IsAutorunThreat(std::string_view path) {
  return UpperEndsWith(path, ".LNK") || UpperEndsWith(path, "AUTORUN.INF");
}

// Deleted or cleaned by an action of this list before.
bool DeletedOrCleaned(const Finding& finding) {
  return finding.state == FindingState::kDeleted || finding.state == FindingState::kCleaned;
}

// Only the last 8 characters are tested. For example, "Worm.ABCDEFGH" tests "ABCDEFGH", while a
// type of 8 or fewer characters is tested whole.
bool EndsInRandomName(const std::string& threat_type) {
  return IsRandomName(threat_type.size() > 8 ? threat_type.substr(threat_type.size() - 8)
                                             : threat_type);
}

// The path a tab's row shows in its second column: a process's bare file
// name, a registry value's location text, a threat's image path.
const std::string& ShownPath(const Finding& finding) {
  return finding.list == FindingList::kProcesses ? finding.name : finding.path;
}

// Every tab other than the registry and process tabs falls back to the threat list.
FindingList ListOfTab(int tab) {
  switch (tab) {
    case kTabRegisterInfected:
      return FindingList::kRegistry;
    case kTabScanProcess:
      return FindingList::kProcesses;
    default:
      return FindingList::kThreatList;
  }
}

}  // namespace

// OR with 0x20 lowers an ASCII capital, so "C:\x" and "c:\x" both pass, while "1:\x" fails. "C:\"
// alone counts. A share needs more than two characters, so "\\" by itself does not.
bool IsFullPath(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') {
    const char drive = static_cast<char>(path[0] | 0x20);
    return drive >= 'a' && drive <= 'z';
  }
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

ResultActions::ResultActions(ResultViews& views, ResultActionsPort& port, MessageBoxPort& box,
                             ResultActionHooks hooks)
    : views_(views),
      store_(views.store()),
      window_(views.window()),
      port_(port),
      box_(box),
      hooks_(std::move(hooks)) {}

// The model is shown before the box opens, so the window already reflects the action's result
// while the message is up.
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

// Attributes are cleared and processes ended first, so a read-only or running file can be removed.
// The result is whether the path is gone afterwards, so a file already missing counts as deleted.
// The autorun cleanup runs only after a shortcut or autorun.inf is gone.
bool ResultActions::DeleteFindingFile(const std::string& path) {
  port_.ClearAttributes(path);
  port_.EndProcessesOfFile(path);
  if (port_.PathExists(path)) port_.RemoveFile(path);
  const bool gone = !port_.PathExists(path);
  if (gone && IsAutorunThreat(path)) port_.AutorunCleanUp(path);
  return gone;
}

void ResultActions::MarkFileFinding(FindingId id, FindingState state) {
  const Finding* finding = store_.Get(id);
  if (!finding) return;
  // Read before SetState, so a finding cleaned earlier and deleted now changes state without being
  // counted a second time.
  const bool counted = DeletedOrCleaned(*finding);
  store_.SetState(id, state);
  if (counted) return;  // handled before: counted then
  (state == FindingState::kDeleted ? window_.LblJmlDel : window_.LblJmlClean).Add();
}

void ResultActions::DeleteSelectedFileThreat() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  if (store_.Count(FindingList::kFileThreats) == 0) return Say(kNoFileThreatToDelete);
  const FindingId id = views_.CurrentId(FindingList::kFileThreats);
  const Finding* finding = store_.Get(id);
  // A missing current finding and a path that is not full both get the "select the file first"
  // message.
  if (!finding || !IsFullPath(finding->path)) return Say(kSelectFileToDelete);
  // A quarantined finding keeps its state and its file is not touched.
  if (finding->state == FindingState::kQuarantined) return Say(kQuarantineAlreadyStored);
  const bool gone = DeleteFindingFile(finding->path);
  if (gone) MarkFileFinding(id, FindingState::kDeleted);
  Say(gone ? kVirusDeletedMessage : kVirusNotDeletedMessage);
}

void ResultActions::DeleteAllFileThreats() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  if (store_.Count(FindingList::kFileThreats) == 0) return Say(kNoFileThreatToDelete);
  window_.LblJmlDel.Clear();
  ResultListModel& list = views_.List(FindingList::kFileThreats);
  bool all_gone = true;
  // The ticked ids are taken once, and each is fetched again, since the previous row's yield may
  // have removed or changed it.
  for (FindingId id : views_.TickedIds(FindingList::kFileThreats)) {
    const Finding* finding = store_.Get(id);
    // Gone from the list meanwhile, or its file stored by another routine.
    if (!finding || finding->state == FindingState::kQuarantined) continue;
    const std::string path = finding->path;
    port_.RefreshProcessTable();
    // The row is made the only selected and current one while its file is handled.
    const size_t row = list.RowOfKey(id);
    list.SelectOnly(row);
    list.SetCurrentRow(row);
    // A finding without a full path is not attempted and counts as a failure in all_gone.
    const bool gone = IsFullPath(path) && DeleteFindingFile(path);
    // The counter was cleared: every finding this press deletes counts.
    if (gone && store_.SetState(id, FindingState::kDeleted)) window_.LblJmlDel.Add();
    all_gone = all_gone && gone;
    LetMessagesRun();
  }
  Say(WithSuspectsLeft(all_gone ? kAllDeletedMessage : kSomeNotDeletedMessage,
                       views_.UntickedSuspects(FindingList::kFileThreats)));
  window_.SetStatus("Delete Virus done!");
  Changed();
}

// Processes are ended even when the clean is then skipped. A random-looking threat name or an
// already handled finding returns false without calling CleanVirus.
bool ResultActions::CleanFinding(const Finding& finding) {
  const std::string& path = finding.path;
  if (!IsFullPath(path)) return false;
  port_.ClearAttributes(path);
  port_.EndProcessesOfFile(path);
  port_.EndProcessesByTitle(path);
  if (EndsInRandomName(finding.threat) || DeletedOrCleaned(finding)) return false;
  return port_.CleanVirus(path);
}

void ResultActions::CleanSelectedFileThreat() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  if (store_.Count(FindingList::kFileThreats) == 0) return Say(kNoFileThreatToDelete);
  const FindingId id = views_.CurrentId(FindingList::kFileThreats);
  const Finding* found = store_.Get(id);
  if (!found || !IsFullPath(found->path)) return Say(kSelectFileToClean);
  if (found->state == FindingState::kQuarantined) return Say(kQuarantineAlreadyStored);
  // Works on a copy, so nothing below reads through the store's pointer.
  const Finding finding = *found;
  window_.SetStatus("Cleaning virus in one file!");
  // A failed clean clears the status line and leaves the finding's state unchanged.
  if (!CleanFinding(finding)) {
    window_.SetStatus("");
    return Say(kVirusNotCleanedMessage);
  }
  MarkFileFinding(id, FindingState::kCleaned);
  window_.SetStatus("One file virus has been cleaned!");
  Say(kVirusCleanedMessage);
}

void ResultActions::CleanAllFileThreats() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  if (store_.Count(FindingList::kFileThreats) == 0) return Say(kNoFileThreatToClean);
  window_.SetStatus("Please wait...doing clean exploit file!");
  window_.LblJmlClean.Clear();
  ResultListModel& list = views_.List(FindingList::kFileThreats);
  bool all_cleaned = true;
  for (FindingId id : views_.TickedIds(FindingList::kFileThreats)) {
    const Finding* found = store_.Get(id);
    if (!found || found->state == FindingState::kQuarantined) continue;
    const Finding finding = *found;
    port_.RefreshProcessTable();
    const size_t row = list.RowOfKey(id);
    list.SelectOnly(row);
    list.SetCurrentRow(row);
    const bool cleaned = CleanFinding(finding);
    // The finding is fetched again because it may have left the store while it was being cleaned.
    if (cleaned && store_.Get(id)) {
      MarkFileFinding(id, FindingState::kCleaned);
    } else if (!DeletedOrCleaned(finding)) {
      all_cleaned = false;  // a random name, a file that stays, no path
    }
    LetMessagesRun();
  }
  Say(WithSuspectsLeft(all_cleaned ? kAllCleanedMessage : kSomeNotCleanedMessage,
                       views_.UntickedSuspects(FindingList::kFileThreats)));
  window_.SetStatus("Clean Virus done!");
  Changed();
}

bool ResultActions::CleanRegViriEx(FindingId id) {
  const Finding* found = store_.Get(id);
  // No tag means nothing to repair, and a note from an earlier repair means it is done. Both count
  // as success, so a second press neither writes nor counts again.
  if (!found || found->repair_tag.empty()) return true;
  if (found->note == kInfoCleaned || found->note == kInfoFixed) return true;  // done before
  const Finding finding = *found;
  // A tag starting with "Fix" is a rewrite, which fails with kInfoNotFixed. Any other tag is a
  // deletion, which fails with kInfoNotDeleted.
  const bool fix = finding.repair_tag.rfind("Fix", 0) == 0;
  const char* failed = fix ? kInfoNotFixed : kInfoNotDeleted;
  const std::optional<scan::RepairTag> tag = scan::ParseRepairTag(finding.repair_tag, finding.path);
  // A tag that does not parse marks the finding failed without any registry call.
  if (!tag) {
    store_.SetState(id, FindingState::kFailed, failed);
    return false;
  }
  ResultActionsPort::RegistryValue old;
  switch (port_.ReadValue(tag->root, tag->key_path, tag->value_name, old)) {
    // A missing value is recorded as deleted and counted as success, but LblJmlThreatClean is not
    // raised.
    case ResultActionsPort::ValueState::kMissing:
      // Nothing to delete, and nothing to write where no value is.
      store_.SetState(id, FindingState::kDeleted, kInfoValueGone);
      return true;
    case ResultActionsPort::ValueState::kUnreadable:
      store_.SetState(id, FindingState::kFailed, failed);
      return false;
    case ResultActionsPort::ValueState::kRead:
      break;
  }
  const std::string line =
      scan::RegistryValueLogText(fix ? "Rewriting" : "Deleting", scan::RootNameOf(tag->root),
                                 tag->key_path, tag->value_name, old.type, old.data);
  // When the log line is not written, done stays false, so no write or delete runs and the finding
  // is marked failed.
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
  // Only a write or delete the port reports done sets kRepaired and raises the counter.
  if (done) {
    store_.SetState(id, FindingState::kRepaired, fix ? kInfoFixed : kInfoCleaned);
    window_.LblJmlThreatClean.Add();
  } else {
    store_.SetState(id, FindingState::kFailed, failed);
  }
  return done;
}

std::vector<FindingId> ResultActions::TabIds(FindingList list, int wType) const {
  // Any wType other than kAllRows means the selected rows.
  return wType == kAllRows ? views_.AllIds(list) : views_.SelectedIds(list);
}

bool ResultActions::CleanRegViri(int wType) {
  ResultListModel& list = views_.List(FindingList::kRegistry);
  // The registry list stays disabled for the walk and is enabled again before the area scan flag
  // is restored at return.
  list.SetEnabled(false);
  AreaScanScope area(hooks_.flags);
  bool all_done = true;
  for (FindingId id : TabIds(FindingList::kRegistry, wType)) {
    if (!store_.Get(id)) continue;
    // The call comes before && so every finding is tried even after one fails.
    all_done = CleanRegViriEx(id) && all_done;
    LetMessagesRun();
  }
  list.SetEnabled(true);
  Changed();
  return all_done;
}

bool ResultActions::DeleteViriEx(FindingId id) {
  const Finding* found = store_.Get(id);
  // Gone, its file stored by another routine, or a user's item the row only
  // reports on.
  if (!found || found->state == FindingState::kQuarantined || found->users_item) return true;
  // The process tab shows a bare file name, which fails IsFullPath below, so no file is deleted
  // for such a row.
  const std::string path = ShownPath(*found);
  // A location text or a bare file name: no file to delete.
  if (!IsFullPath(path)) return true;
  // Taken from the note before SetState overwrites it, so a finding deleted by an earlier press is
  // not counted twice.
  const bool counted = found->note == kInfoDeleted;
  // A path that is already missing counts as gone without any port call.
  bool gone = !port_.PathExists(path);
  if (!gone) {
    port_.EndProcessesOfFile(path);
    port_.ClearAttributes(path);
    // Success needs both the port's report and the path being absent afterwards.
    gone = port_.DeleteFileOrFolder(path) && !port_.PathExists(path);
  }
  store_.SetState(id, gone ? FindingState::kDeleted : FindingState::kFailed,
                  gone ? kInfoDeleted : kInfoNotDeleted);
  if (gone && !counted) {
    window_.TxDeleted.Add();
    window_.LblJmlThreatDel.Add();
  }
  return gone;
}

bool ResultActions::DeleteViri(int wType) {
  views_.List(FindingList::kThreatList).SetEnabled(false);
  AreaScanScope area(hooks_.flags);
  bool all_gone = true;
  // The tab is captured once. If the user switches tabs during a yield, the remaining targets are
  // skipped while the progress bar still runs to its end.
  const int tab = window_.TabDet;
  // When TabList(tab) is false, nothing is deleted and the result stays true.
  if (window_.TabList(tab)) {
    const std::vector<FindingId> targets = TabIds(ListOfTab(tab), wType);
    window_.PBMain.visible = true;
    const double n = static_cast<double>(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
      // Only while the same tab shows, whatever the yield did meanwhile.
      if (window_.TabDet == tab) all_gone = DeleteViriEx(targets[k]) && all_gone;
      // The value is the share done after target k. For example, with 4 targets, k=0 gives 25 and
      // k=3 gives 100.
      window_.PBMain.value = std::round((static_cast<double>(k) * 100 + 100) / n);
      LetMessagesRun();
    }
    window_.PBMain.visible = false;
    window_.PBMain.value = 0;
  }
  views_.List(FindingList::kThreatList).SetEnabled(true);
  Changed();
  return all_gone;
}

void ResultActions::TabDeleteSelected() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  window_.SetStatus("Deleting virus in one file!");
  // Registry repair runs before file deletion. Each is computed in its own statement, so deletion
  // still runs when a repair failed.
  const bool repaired = CleanRegViri(kSelectedRows);
  const bool deleted = DeleteViri(kSelectedRows);
  window_.SetStatus(repaired && deleted ? "One file virus has been deleted!" : "");
  Say(repaired && deleted ? kTabDeletedMessage : kSomeNotDeletedMessage);
}

void ResultActions::TabDeleteAll() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  window_.SetStatus("Deleting all virus!");
  const bool repaired = CleanRegViri(kAllRows);
  const bool deleted = DeleteViri(kAllRows);
  // Only the delete-all button runs the sweep, after both steps and before the message.
  if (hooks_.run_sweep) hooks_.run_sweep();
  window_.SetStatus(repaired && deleted ? "All Virus has been deleted" : "");
  Say(repaired && deleted ? kTabDeletedMessage : kSomeNotDeletedMessage);
}

void ResultActions::TabCleanSelected() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  window_.SetStatus("Cleaning virus in one file!");
  // The clean buttons only repair registry findings, so no file is deleted here.
  const bool repaired = CleanRegViri(kSelectedRows);
  window_.SetStatus(repaired ? "One file virus has been cleaned!" : "");
  Say(repaired ? kTabCleanedMessage : kSomeNotCleanedMessage);
}

void ResultActions::TabCleanAll() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  window_.SetStatus("Cleaning all virus!");
  const bool repaired = CleanRegViri(kAllRows);
  window_.SetStatus(repaired ? "All Virus has been cleaned" : "");
  Say(repaired ? kTabCleanedMessage : kSomeNotCleanedMessage);
}

}  // namespace karvo
