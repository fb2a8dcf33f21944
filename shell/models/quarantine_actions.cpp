/*
 * Carries out the quarantine and delete actions on the file threat findings. File work goes
 * through QuarantineActionsPort and results through MessageBoxPort or LblPesan. Each public action
 * returns at once while busy_ is set and otherwise runs under a ScopedFlag on busy_. TakeFinding
 * is the shared step: it quarantines one unhandled finding and marks the other findings of its
 * path. Lists are walked from last id to first, and the changed hook runs after the findings an
 * action acts on.
 */
#include "shell/models/quarantine_actions.h"

#include <utility>
#include <vector>

#include "core/scoped_flag.h"
#include "remedy/hygiene_rules.h"

namespace karvo {
namespace {

// A shield warning no action has handled yet.
bool IsOpenShieldWarning(const Finding& finding) {
  // Only findings whose origin is kRtpWarningStatus and whose state IsHandled rejects qualify.
  return finding.origin == kRtpWarningStatus && !IsHandled(finding.state);
}

// The ids from the last to the first.
std::vector<FindingId> LastFirst(std::vector<FindingId> ids) {
  // The loops iterate this copy, so removing findings from the store during the walk does not
  // disturb it.
  return std::vector<FindingId>(ids.rbegin(), ids.rend());
}

}  // namespace

QuarantineActions::QuarantineActions(ResultViews& views, QuarantineActionsPort& port,
                                     MessageBoxPort& box, QuarantineActionHooks hooks)
    : views_(views),
      store_(views.store()),
      window_(views.window()),
      port_(port),
      box_(box),
      hooks_(std::move(hooks)) {}

void QuarantineActions::Changed() {
  if (hooks_.changed) hooks_.changed();
}

// kHandledBefore for an unknown id, a finding already handled or a file already gone (then marked
// kDeleted); kFailed unless the port both stored and removed the file; kStored otherwise, after
// LblJmlQua counts it.
QuarantineActions::Take QuarantineActions::TakeFinding(FindingId id) {
  const Finding* found = store_.Get(id);
  if (!found) return Take::kHandledBefore;
  if (IsHandled(found->state)) return Take::kHandledBefore;
  // The copy keeps the path and threat used below independent of the pointer across the port and
  // store calls.
  const Finding finding = *found;
  // Gone before anyone stored it: there is nothing to store, and nothing
  // failed.
  if (!port_.FileExists(finding.path)) {
    store_.SetState(id, FindingState::kDeleted);
    return Take::kHandledBefore;
  }
  const QuarantineOutcome outcome = port_.Quarantine(finding.path, finding.threat);
  // A file stored but not removed counts as failed, and the finding keeps its state.
  if (!(outcome.stored && outcome.removed)) return Take::kFailed;
  window_.LblJmlQua.Add(1);
  // Other findings of the same file (another list, another engine) say
  // where it went.
  store_.MarkQuarantined(finding.path);
  return Take::kStored;
}

void QuarantineActions::Quarantine_FileStringVirus() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  if (store_.Count(FindingList::kFileThreats) == 0) {
    box_.PesanNew(kNothingToQuarantine, 0);
    return;
  }
  if (hooks_.refresh_quarantine_list) hooks_.refresh_quarantine_list();
  // Only the current row's finding is acted on; a missing or unticked row leaves without any box.
  const FindingId id = views_.CurrentId(FindingList::kFileThreats);
  const ListRow* row = views_.List(FindingList::kFileThreats).Row(views_.RowOf(id));
  if (!row || !row->checked) return;
  const Take take = TakeFinding(id);
  // The file that stays keeps its row, so the user can act on it again.
  if (take == Take::kStored) store_.Remove(id);
  Changed();
  // The state picks the box: kQuarantined means another finding of the file stored it already;
  // anything else, a finding no longer in the store included, means the file was gone.
  if (take == Take::kHandledBefore) {
    const Finding* finding = store_.Get(id);
    box_.PesanNew(finding && finding->state == FindingState::kQuarantined
                      ? kQuarantineAlreadyStored
                      : kQuarantineAlreadyGone,
                  0);
    return;
  }
  // Only kStored and kFailed reach this box.
  box_.PesanNew(take == Take::kStored ? kQuarantineSucceeded : kQuarantineSealInvalid, 0);
}

void QuarantineActions::Quarantine_AllStringVirus() {
  if (busy_) return;
  ScopedFlag busy(busy_);
  if (store_.Count(FindingList::kFileThreats) == 0) {
    box_.PesanNew(kNothingToQuarantine, 0);
    return;
  }
  if (hooks_.refresh_quarantine_list) hooks_.refresh_quarantine_list();
  size_t ticked = 0, stored = 0;
  bool failed = false;
  for (FindingId id : LastFirst(views_.AllIds(FindingList::kFileThreats))) {
    // Ticked as the list is now: the user may have changed it meanwhile.
    const ListRow* row = views_.List(FindingList::kFileThreats).Row(views_.RowOf(id));
    if (!row || !row->checked) continue;
    ++ticked;
    switch (TakeFinding(id)) {
      case Take::kStored:
        ++stored;
        store_.Remove(id);
        break;
      case Take::kFailed:
        failed = true;
        Changed();
        // Each failure shows its box at once, and the walk goes on with the rest.
        box_.PesanNew(kQuarantineSealInvalid, 0);
        break;
      case Take::kHandledBefore:
        break;
    }
    Changed();
  }
  // Nothing ticked is nothing moved: no success is claimed for it.
  const size_t suspects = views_.UntickedSuspects(FindingList::kFileThreats);
  // Rows handled before still count as ticked, so a ticked list that was all handled already gets
  // kQuarantineNothingLeft.
  if (ticked == 0) {
    box_.PesanNew(WithSuspectsLeft(kNothingToQuarantine, suspects), 0);
  } else if (failed) {
    box_.PesanNew(WithSuspectsLeft(kQuarantineSomeFailed, suspects), 0);
  } else {
    box_.PesanNew(WithSuspectsLeft(stored > 0 ? kQuarantineSucceeded : kQuarantineNothingLeft,
                                   suspects),
                  0);
  }
}

void QuarantineActions::Quarantine_FileStringVirus_RTP() {
  if (busy_) return;
  // The automatic path stays out while an on-demand scan runs and shows no box; results go to
  // LblPesan.
  if (hooks_.scan_running && hooks_.scan_running()) return;
  if (store_.Count(FindingList::kFileThreats) == 0) return;
  ScopedFlag busy(busy_);
  if (hooks_.refresh_quarantine_list) hooks_.refresh_quarantine_list();
  for (FindingId id : LastFirst(store_.Ids(FindingList::kFileThreats))) {
    const Finding* finding = store_.Get(id);
    if (!finding || !IsOpenShieldWarning(*finding)) continue;
    ResultListModel& list = views_.List(FindingList::kFileThreats);
    list.SelectOnly(list.RowOfKey(id));
    const Take take = TakeFinding(id);
    // A finding handled before leaves LblPesan as it was.
    if (take != Take::kHandledBefore)
      window_.LblPesan = take == Take::kStored ? kQuarantineSucceeded : kQuarantineSealInvalid;
    // The finding goes either way: a file that stays is left alone, where a
    // kept warning would have the auto-delete that follows erase it.
    store_.Remove(id);
    Changed();
  }
}

void QuarantineActions::DeleteShieldDetections() {
  if (busy_) return;
  if (hooks_.scan_running && hooks_.scan_running()) return;
  if (store_.Count(FindingList::kFileThreats) == 0) return;
  ScopedFlag busy(busy_);
  // The intro animation restarts and the dropper autoruns are cleaned once per call, before the
  // walk.
  window_.intro_animation.Rewind();
  window_.intro_animation.Play();
  port_.CleanDropperAutoruns();
  auto allocate = [this](int64_t amount) {
    if (hooks_.booster_allocate) hooks_.booster_allocate(amount);
  };
  ResultListModel& list = views_.List(FindingList::kFileThreats);
  for (FindingId id : LastFirst(store_.Ids(FindingList::kFileThreats))) {
    const Finding* found = store_.Get(id);
    if (!found) continue;
    const Finding finding = *found;
    if (IsOpenShieldWarning(finding)) {
      list.SelectOnly(list.RowOfKey(id));
      const std::string& path = finding.path;
      const bool gone = port_.DeleteFoundFile(path);
      // For paths NeedsDriveCleaning picks, CleanDrivesOfFind's result goes to the booster hook
      // whether or not the file itself was deleted.
      if (NeedsDriveCleaning(path)) allocate(static_cast<int64_t>(port_.CleanDrivesOfFind(path)));
      // The row is selected again only when SetState returns true.
      if (gone && store_.SetState(id, FindingState::kDeleted)) list.SelectOnly(list.RowOfKey(id));
      Changed();
    }
    // Every finding in the list, warning or not, hands its path length to the booster hook.
    allocate(static_cast<int64_t>(finding.path.size()));
  }
}

}  // namespace karvo
