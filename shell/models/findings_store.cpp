/*
 * Keeps findings in a vector in the order of addition, with ids from a counter that only grows, so
 * ids increase along the vector and lookups can binary-search. Every change is written into the
 * vector first and then reported to the single observer, if one is set. Add asks the gate first,
 * and Update edits a copy before writing it back.
 */
#include "shell/models/findings_store.h"

#include <algorithm>
#include <utility>

#include "ui/models/result_list_model.h"

namespace karvo {

bool IsHandled(FindingState state) {
  switch (state) {
    case FindingState::kQuarantined:
    case FindingState::kDeleted:
    case FindingState::kCleaned:
    case FindingState::kRepaired:
      return true;
    case FindingState::kListed:
    case FindingState::kFailed:
      return false;
  }
  // Reached only for a value outside the enum's named states, which counts as not handled.
  return false;
}

FindingId FindingsStore::Add(Finding finding) {
  // A refused finding takes no id, so next_id_ stays as it was.
  if (gate_ && !gate_(finding)) return 0;
  finding.id = next_id_++;
  findings_.push_back(std::move(finding));
  // A copy: the observer may add or remove findings of its own.
  const Finding added = findings_.back();
  if (observer_) observer_->FindingAdded(added);
  return added.id;
}

Finding* FindingsStore::Mutable(FindingId id) {
  if (id == 0) return nullptr;
  // Ids grow with every addition: a binary search finds one.
  auto at = std::lower_bound(findings_.begin(), findings_.end(), id,
                             [](const Finding& f, FindingId wanted) { return f.id < wanted; });
  // lower_bound lands on the first id not below the wanted one; a removed id lands on a larger id
  // or on the end, hence the equality test.
  return at != findings_.end() && at->id == id ? &*at : nullptr;
}

const Finding* FindingsStore::Get(FindingId id) const {
  return const_cast<FindingsStore*>(this)->Mutable(id);
}

bool FindingsStore::Update(FindingId id, const std::function<void(Finding&)>& change) {
  Finding* finding = Mutable(id);
  if (!finding) return false;
  // The callback edits a copy, so setting id or list has no effect: the next two lines restore
  // both before the stored finding is overwritten.
  Finding changed = *finding;
  change(changed);
  changed.id = finding->id;
  changed.list = finding->list;
  *finding = changed;
  if (observer_) observer_->FindingChanged(changed);
  return true;
}

bool FindingsStore::SetState(FindingId id, FindingState state, std::string note) {
  return Update(id, [&](Finding& f) {
    f.state = state;
    f.note = std::move(note);
  });
}

bool FindingsStore::SetState(FindingId id, FindingState state) {
  return Update(id, [&](Finding& f) { f.state = state; });
}

bool FindingsStore::SetNote(FindingId id, std::string note) {
  return Update(id, [&](Finding& f) { f.note = std::move(note); });
}

void FindingsStore::Remove(FindingId id) {
  Finding* finding = Mutable(id);
  if (!finding) return;
  // Moved out before the erase so the observer gets the removed value once it has left the vector;
  // the erase index is the pointer's offset into the vector.
  const Finding removed = std::move(*finding);
  findings_.erase(findings_.begin() + (finding - findings_.data()));
  if (observer_) observer_->FindingRemoved(removed);
}

void FindingsStore::Clear(FindingList list) {
  std::erase_if(findings_, [list](const Finding& f) { return f.list == list; });
  // One notice for the whole list, sent even when the list had no findings; no per-finding removal
  // is reported.
  if (observer_) observer_->FindingsCleared(list);
}

std::vector<FindingId> FindingsStore::Ids(FindingList list) const {
  std::vector<FindingId> ids;
  for (const Finding& f : findings_)
    if (f.list == list) ids.push_back(f.id);
  return ids;
}

size_t FindingsStore::Count(FindingList list) const {
  return static_cast<size_t>(std::count_if(findings_.begin(), findings_.end(),
                                           [list](const Finding& f) { return f.list == list; }));
}

FindingId FindingsStore::Find(FindingList list, std::string_view path) const {
  for (const Finding& f : findings_)
    if (f.list == list && SameTextIgnoringCase(f.path, path)) return f.id;
  return 0;
}

size_t FindingsStore::MarkQuarantined(std::string_view path) {
  // Ids are gathered first because each SetState notifies the observer, which may add or remove
  // findings and shift the vector being walked.
  std::vector<FindingId> marked;
  for (const Finding& f : findings_) {
    if (f.list != FindingList::kRegistry && !IsHandled(f.state) &&
        SameTextIgnoringCase(f.path, path))
      marked.push_back(f.id);
  }
  for (FindingId id : marked) SetState(id, FindingState::kQuarantined);
  return marked.size();
}

}  // namespace karvo
