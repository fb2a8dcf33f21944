/*
 * Keeps the files under one root that wait to be checked, fed by change records, plus a
 * breadth-first folder walk started at Begin or after an overflow. Pending files sit in a list
 * indexed by upper-cased path, so a path named twice keeps one place; TakeDue hands out the first
 * due one and TryLater puts a failed one back with a doubling delay. A memo of checked stamps lets
 * the walk skip files unchanged since their check, and recently changed folders are walked first.
 * The caller lists the folder NextFolderToList names and passes it to Listed, one folder at a
 * time.
 */
#include "shield/models/change_queue.h"

#include <algorithm>

#include "core/path_text.h"

namespace karvo {
namespace {

std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// The folder part of a path, with its trailing "\"; "" when it has none.
std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

int64_t ChangeTime(const FileState& stamp) {
  // The later of the two times, so a file copied in with an old write time but a new creation time
  // still counts as changed.
  return std::max(stamp.write_time, stamp.creation_time);
}

}  // namespace

ChangeQueue::ChangeQueue(std::string root, ChangeQueueLimits limits)
    : root_(WithBackslash(std::move(root))), limits_(limits) {}

// Upper-casing makes paths that differ only in letter case share one entry.
std::string ChangeQueue::Key(std::string_view path) { return ToUpperAscii(path); }

void ChangeQueue::Begin(uint64_t now_ms, int64_t now_file_time, bool walk) {
  now_ms_ = now_ms;
  last_batch_ms_ = now_ms;
  last_batch_file_time_ = now_file_time;
  if (!walk) return;
  // Begin's walk takes only files changed at or after this moment, unless their folder counts as
  // changed.
  walk_since_ = now_file_time;
  StartWalk(false);
}

void ChangeQueue::AddBatch(const std::vector<ChangeRecord>& records, uint64_t now_ms,
                           int64_t now_file_time) {
  now_ms_ = now_ms;
  for (const ChangeRecord& record : records) {
    if (record.name.empty()) continue;
    const std::string path = root_ + record.name;
    NoteRecentFolder(path, now_ms);
    // A removal drops both the waiting entry and the memo's stamp.
    if (record.action == static_cast<uint32_t>(ChangeAction::kRemoved)) {
      Forget(path);
    } else {
      // The old name of a rename holds nothing now: what the memo kept of
      // it goes (its check, still handed on, finds it gone).
      if (record.action == static_cast<uint32_t>(ChangeAction::kRenamedOldName))
        memo_.erase(Key(path));
      // Every other action queues the path due at once.
      Enqueue(path, now_ms);
    }
  }
  last_batch_ms_ = now_ms;
  last_batch_file_time_ = now_file_time;
}

void ChangeQueue::Overflow(uint64_t now_ms) {
  now_ms_ = now_ms;
  // Changes between the last batch and the overflow were lost, so the walk looks back to that
  // batch's time less the slack; a walk already under way keeps the earlier of the two bounds.
  const int64_t since = last_batch_file_time_ - limits_.window_slack;
  walk_since_ = walk_.empty() ? since : std::min(walk_since_, since);
  StartWalk(true);
}

void ChangeQueue::FolderAppeared(const std::string& path) {
  // A new folder is walked first, with every file in it and in its sub-folders queued whatever
  // their times; depth 0 lets its sub-tree go the full depth.
  walk_.push_front({WithBackslash(path), 0, true, true});
}

void ChangeQueue::StartWalk(bool recent_first) {
  // Folders appeared and not walked yet stay; the rest starts again.
  std::deque<WalkItem> kept;
  for (WalkItem& item : walk_)
    if (item.inherit) kept.push_back(std::move(item));
  walk_ = std::move(kept);
  if (recent_first) {
    for (const auto& [key, recent] : recent_) {
      // Folders quiet for longer than recent_ms are not rewalked.
      if (now_ms_ - recent.seen_ms > limits_.recent_ms) continue;
      // Recent folders are walked alone here; the walk from the root comes
      // to their sub-folders.
      walk_.push_back({recent.folder, limits_.max_walk_depth, true, false});
    }
  }
  // The root goes last, counted as changed only when a record named a file in it recently.
  walk_.push_back({root_, 0, RecentlyChanged(root_), false});
}

void ChangeQueue::NoteRecentFolder(const std::string& path, uint64_t now_ms) {
  const std::string folder = FolderOf(path);
  // A path with no backslash has no folder to note.
  if (folder.empty()) return;
  recent_[Key(folder)] = {folder, now_ms};
  if (recent_.size() <= limits_.max_recent_folders) return;
  // Forget the folders quiet for longest.
  for (auto it = recent_.begin(); it != recent_.end();) {
    // Expired folders go first; then the least recently seen, one linear search each, until the
    // cap holds.
    it = now_ms - it->second.seen_ms > limits_.recent_ms ? recent_.erase(it) : std::next(it);
  }
  while (recent_.size() > limits_.max_recent_folders) {
    auto oldest = std::min_element(recent_.begin(), recent_.end(), [](const auto& a, const auto& b) {
      return a.second.seen_ms < b.second.seen_ms;
    });
    recent_.erase(oldest);
  }
}

bool ChangeQueue::RecentlyChanged(const std::string& folder) const {
  auto it = recent_.find(Key(folder));
  return it != recent_.end() && now_ms_ - it->second.seen_ms <= limits_.recent_ms;
}

void ChangeQueue::Enqueue(const std::string& path, uint64_t now_ms) {
  auto found = pending_index_.find(Key(path));
  if (found != pending_index_.end()) {
    // Named again while it waits: it is due now, where it stands.
    found->second->due_ms = std::min(found->second->due_ms, now_ms);
    return;
  }
  pending_.push_back({path, now_ms, 0});
  pending_index_[Key(path)] = std::prev(pending_.end());
}

void ChangeQueue::Forget(const std::string& path) {
  const std::string key = Key(path);
  auto found = pending_index_.find(key);
  if (found != pending_index_.end()) {
    pending_.erase(found->second);
    pending_index_.erase(found);
  }
  memo_.erase(key);
}

std::optional<PendingFile> ChangeQueue::TakeDue(uint64_t now_ms) {
  now_ms_ = now_ms;
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    // The first due entry in list order is taken, not the one with the earliest due time.
    if (it->due_ms > now_ms) continue;
    PendingFile file = std::move(*it);
    pending_index_.erase(Key(file.path));
    pending_.erase(it);
    return file;
  }
  return std::nullopt;
}

void ChangeQueue::TryLater(PendingFile file, uint64_t now_ms) {
  const std::string key = Key(file.path);
  if (pending_index_.count(key)) return;  // named again meanwhile: that entry stands
  ++file.attempts;
  uint64_t delay = limits_.first_retry_ms;
  // With a first retry of 500 ms: attempt 1 waits 500, attempt 2 1000, attempt 3 2000, each capped
  // at max_retry_ms.
  for (int i = 1; i < file.attempts && delay < limits_.max_retry_ms; ++i) delay *= 2;
  file.due_ms = now_ms + std::min(delay, limits_.max_retry_ms);
  pending_.push_back(std::move(file));
  pending_index_[key] = std::prev(pending_.end());
}

std::optional<uint64_t> ChangeQueue::NextDueMs() const {
  std::optional<uint64_t> next;
  for (const PendingFile& file : pending_)
    if (!next || file.due_ms < *next) next = file.due_ms;
  return next;
}

void ChangeQueue::Checked(const std::string& path, const FileState& stamp) {
  const std::string key = Key(path);
  // Only a new key joins the order; a re-check updates the stamp in place, so eviction follows the
  // first check, not the last.
  if (memo_.insert_or_assign(key, stamp).second) memo_order_.push_back(key);
  while (memo_.size() > limits_.max_memo && !memo_order_.empty()) {
    memo_.erase(memo_order_.front());
    memo_order_.pop_front();
  }
  // Keys forgotten (removed, renamed away) stay in the order until it is
  // compacted: at twice the keys remembered, so a folder whose files come
  // and go keeps the order as small as the memo.
  if (memo_order_.size() > 2 * memo_.size() + 16) {
    std::deque<std::string> order;
    for (const std::string& k : memo_order_)
      if (memo_.count(k)) order.push_back(k);
    memo_order_ = std::move(order);
  }
}

bool ChangeQueue::CheckedAsIs(const std::string& path, const FileState& stamp) const {
  auto found = memo_.find(Key(path));
  return found != memo_.end() && found->second == stamp;
}

std::optional<std::string> ChangeQueue::NextFolderToList() {
  if (walk_.empty()) return std::nullopt;
  // The front stays until Listed reports it.
  return walk_.front().folder;
}

void ChangeQueue::Listed(const std::string& folder, const std::vector<ListedEntry>& entries) {
  // A listing of any folder but the front one is ignored, so folders must be listed in the order
  // given.
  if (walk_.empty() || Key(walk_.front().folder) != Key(WithBackslash(folder))) return;
  const WalkItem item = walk_.front();
  walk_.pop_front();
  const bool changed = item.changed || RecentlyChanged(item.folder);
  for (const ListedEntry& entry : entries) {
    if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
    const std::string path = item.folder + entry.name;
    if (entry.folder) {
      // Sub-folders beyond the depth limit are not walked.
      if (item.depth >= limits_.max_walk_depth) continue;
      // A sub-folder counts as changed when inherited from a new folder or when its own change
      // time is within the walk's bound.
      const bool sub_changed = item.inherit || ChangeTime(entry.stamp) >= walk_since_;
      walk_.push_back({path + "\\", item.depth + 1, sub_changed, item.inherit});
      continue;
    }
    // In an unchanged folder only files changed within the bound are queued.
    if (!changed && ChangeTime(entry.stamp) < walk_since_) continue;
    // A file whose size and both times match its memo stamp was checked as it is now.
    if (CheckedAsIs(path, entry.stamp)) continue;
    Enqueue(path, now_ms_);
  }
}

}  // namespace karvo
