/*
 * Keeps the main window's four result lists in step with the findings store. The constructor
 * registers this object as the store's observer and the destructor unregisters it, so added,
 * changed, removed and cleared findings arrive as callbacks. Each callback builds a row with
 * RowOfFinding and writes it into the list picked by the finding's list kind. Where the file list
 * is touched, it also recounts that list's unhandled suspects, then runs the changed_ callback.
 * The query methods go the other way, from rows back to finding ids, and key 0 means the row holds
 * no finding.
 */
#include "shell/models/result_views.h"

#include <utility>

namespace karvo {
namespace {

// Gives the handled-state text for the file list's threat column, or nullptr for listed, repaired
// or failed findings so the caller falls back to the threat name.
const char* FileThreatStateText(FindingState state) {
  switch (state) {
    case FindingState::kDeleted:
      return kStateDeletedText;
    case FindingState::kCleaned:
      return kStateCleanText;
    case FindingState::kQuarantined:
      return kStateQuarantinedText;
    case FindingState::kListed:
    case FindingState::kRepaired:
    case FindingState::kFailed:
      break;
  }
  return nullptr;
}

// The tabs' "Information": the state of a finding another routine stored,
// else the words its routines left.
std::string InformationOf(const Finding& f) {
  // Only quarantine overrides the note here; a deleted or cleaned finding in these three lists
  // still shows its note.
  return f.state == FindingState::kQuarantined ? kStateQuarantinedText : f.note;
}

template <typename Pick>
std::vector<FindingId> IdsOfRows(const ResultListModel& list, Pick pick) {
  std::vector<FindingId> ids;
  // Rows whose key is 0 hold no finding and are skipped, so every id returned names a finding.
  for (const ListRow& row : list.rows())
    if (row.key != 0 && pick(row)) ids.push_back(row.key);
  return ids;
}

}  // namespace

ListRow RowOfFinding(const Finding& f) {
  ListRow row;
  row.key = f.id;
  row.icon = f.icon;
  switch (f.list) {
    case FindingList::kFileThreats: {
      const char* state = FileThreatStateText(f.state);
      // A handled state replaces the threat name in the fifth cell; the path fills both the first
      // and the sixth cell.
      row.cells = {f.path, f.size_text, f.date_text, f.kind, state ? state : f.threat,
                   f.path, f.origin};
      // Blue for a handled finding wins over green for a suspect, so a quarantined suspect is
      // drawn blue.
      row.color = state ? kRowTextBlue : f.suspect ? kRowTextGreen : kRowTextDefault;
      break;
    }
    case FindingList::kThreatList:
      row.cells = {f.threat, f.path, f.kind, InformationOf(f)};
      break;
    case FindingList::kRegistry:
      row.cells = {f.name, f.path, f.kind, InformationOf(f)};
      // Only registry rows get a repair tag; the other lists keep the row's default tag.
      row.tag = f.repair_tag;
      break;
    case FindingList::kProcesses:
      row.cells = {f.threat, f.name, std::to_string(f.pid), InformationOf(f)};
      break;
  }
  return row;
}

std::string WithSuspectsLeft(std::string message, size_t suspects) {
  if (suspects == 0) return message;
  // Adds a separating space only when needed, e.g. "Done." with 2 suspects gives "Done. 2
  // suspected files are left unticked for you to judge."
  if (!message.empty() && message.back() != ' ') message += ' ';
  return message + std::to_string(suspects) +
         (suspects == 1 ? " suspected file is" : " suspected files are") +
         " left unticked for you to judge.";
}

ResultViews::ResultViews(FindingsStore& store, MainWindowModel& window)
    : store_(store), window_(window) {
  // From here on every store change reaches this object; the destructor hands back null so the
  // store is not left pointing at it.
  store_.SetObserver(this);
}

ResultViews::~ResultViews() { store_.SetObserver(nullptr); }

ResultListModel& ResultViews::List(FindingList list) {
  // Reuses the const lookup and casts away const, which holds because window_ is a non-const
  // reference.
  return const_cast<ResultListModel&>(std::as_const(*this).List(list));
}

const ResultListModel& ResultViews::List(FindingList list) const {
  switch (list) {
    case FindingList::kThreatList:
      return window_.LVDetect;
    case FindingList::kRegistry:
      return window_.LVRegDet;
    case FindingList::kProcesses:
      return window_.LVProcDet;
    case FindingList::kFileThreats:
      break;
  }
  // File threats, and any value the switch does not name, map to ListView1.
  return window_.ListView1;
}

FindingId ResultViews::IdAt(FindingList list, size_t row) const {
  const ListRow* r = List(list).Row(row);
  // A row number the list does not have yields 0.
  return r ? r->key : 0;
}

size_t ResultViews::RowOf(FindingId id) const {
  const Finding* f = store_.Get(id);
  // A finding unknown to the store gives row 0, the same as one without a row.
  return f ? List(f->list).RowOfKey(id) : 0;
}

FindingId ResultViews::CurrentId(FindingList list) const {
  return IdAt(list, List(list).current_row());
}

std::vector<FindingId> ResultViews::TickedIds(FindingList list) const {
  return IdsOfRows(List(list), [](const ListRow& r) { return r.checked; });
}

std::vector<FindingId> ResultViews::SelectedIds(FindingList list) const {
  return IdsOfRows(List(list), [](const ListRow& r) { return r.selected; });
}

std::vector<FindingId> ResultViews::AllIds(FindingList list) const {
  return IdsOfRows(List(list), [](const ListRow&) { return true; });
}

size_t ResultViews::UntickedSuspects(FindingList list) const {
  size_t count = 0;
  for (FindingId id : IdsOfRows(List(list), [](const ListRow& r) { return !r.checked; })) {
    const Finding* f = store_.Get(id);
    // Ids the store no longer knows are skipped, and a suspect already handled is not counted.
    if (f && f->suspect && !IsHandled(f->state)) ++count;
  }
  return count;
}

void ResultViews::FindingAdded(const Finding& finding) {
  ResultListModel& list = List(finding.list);
  ListRow row = RowOfFinding(finding);
  // The row is added unticked and keyed afterwards; the file list then sets its own tick below.
  const size_t at = list.AddRow(std::move(row.cells), row.icon, std::move(row.tag), false, row.color);
  list.SetKey(at, finding.id);
  // The file list's rows of what an engine named come ticked: its ALL
  // buttons take every such find the user has not unticked. A suspect that
  // no engine named comes unticked, for the user to judge.
  if (finding.list == FindingList::kFileThreats) {
    list.SetChecked(at, !finding.suspect);
    CountSuspects();
  }
  Changed();
}

void ResultViews::CountSuspects() {
  int64_t suspects = 0;
  for (FindingId id : store_.Ids(FindingList::kFileThreats)) {
    const Finding* f = store_.Get(id);
    if (f->suspect && !IsHandled(f->state)) ++suspects;
  }
  if (suspects == 0) {
    // A count of zero clears the label instead of showing 0.
    window_.LblJmlSuspect.Clear();
  } else {
    window_.LblJmlSuspect.Set(suspects);
  }
}

void ResultViews::FindingChanged(const Finding& finding) {
  ResultListModel& list = List(finding.list);
  const size_t at = list.RowOfKey(finding.id);
  // A finding with no row is ignored: no cell changes and changed_ does not run.
  if (at == 0) return;
  const ListRow row = RowOfFinding(finding);
  // Cells, tag and colour are rewritten in place, so the row's tick and selection are left as the
  // user set them; the icon is not updated.
  for (size_t cell = 0; cell < row.cells.size(); ++cell) list.SetCell(at, cell, row.cells[cell]);
  list.SetTag(at, row.tag);
  list.SetColor(at, row.color);
  if (finding.list == FindingList::kFileThreats) CountSuspects();
  Changed();
}

void ResultViews::FindingRemoved(const Finding& finding) {
  ResultListModel& list = List(finding.list);
  list.RemoveRow(list.RowOfKey(finding.id));
  if (finding.list == FindingList::kFileThreats) CountSuspects();
  Changed();
}

void ResultViews::FindingsCleared(FindingList list) {
  // Clearing one list leaves the other three untouched.
  List(list).Clear();
  if (list == FindingList::kFileThreats) CountSuspects();
  Changed();
}

}  // namespace karvo
