// What the directory monitor still has to check, and how it makes up for
// changes the system could not report.
//
// Files named by change records wait here, each once however many records
// name it, in the order they were first named; one that is still being
// written (open for writing by another program) is tried again a little
// later, so it is judged once it is complete. Removal records take a file
// out.
//
// When the system's change buffer overflows, the records are lost, so the
// monitor rescans: it walks the watched tree (the folders that changed
// recently first) and hands on every file that changed since shortly before
// the last batch that did arrive, and every file of a changed folder that
// has not been checked as it is now. A folder that appears (created, or
// moved in with its files) is walked the same way. The walk is done a few
// folders at a time by the monitor's owner, which lists each folder it is
// given and hands the entries back.
//
// Times: `now_ms` is a monotonic clock in milliseconds (scheduling); file
// times and `now_file_time` are in 100-nanosecond units since 1601, as the
// file system gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shield/models/change_records.h"

namespace karvo {

// A file as the memo of checked files keeps it: a file checked with the
// same size and times is not checked again by a rescan.
struct FileState {
  uint64_t size = 0;
  int64_t write_time = 0;
  int64_t creation_time = 0;
  bool operator==(const FileState&) const = default;
};

// One entry of a listed folder, as the walk needs it.
struct ListedEntry {
  std::string name;
  bool folder = false;
  FileState stamp;
};

struct PendingFile {
  std::string path;
  uint64_t due_ms = 0;  // not tried before this
  int attempts = 0;     // tries that found it still being written
};

// Tuning. The defaults suit the shield; tests shrink them.
struct ChangeQueueLimits {
  // The lost records' window starts this long before the last batch that
  // arrived (file times are not exact, and changes arrive late).
  int64_t window_slack = 2 * 10'000'000;  // 2 s in file time units
  // A folder counts as recently changed this long after its last record.
  uint64_t recent_ms = 60'000;
  size_t max_recent_folders = 1024;
  // The memo of checked files forgets its oldest entries beyond this.
  size_t max_memo = 65536;
  // A file still being written is tried again after this, doubled at each
  // try up to the cap.
  uint64_t first_retry_ms = 20;
  uint64_t max_retry_ms = 500;
  // Folders deeper than this below a walked folder are left out (a tree of
  // folder links must not trap the walk).
  int max_walk_depth = 64;
};

class ChangeQueue {
 public:
  explicit ChangeQueue(std::string root, ChangeQueueLimits limits = {});

  // The watched folder with its trailing "\" ("C:\").
  const std::string& root() const { return root_; }

  // A batch of records arrived (in order): every file but a removed one
  // waits for its check (once, at its first place); a removed one no longer
  // does, and is forgotten by the memo. The folders holding them count as
  // recently changed.
  void AddBatch(const std::vector<ChangeRecord>& records, uint64_t now_ms, int64_t now_file_time);

  // The change buffer overflowed (or the watch was lost and is back): the
  // tree is walked for what changed since shortly before the last batch
  // that arrived. The recently changed folders are walked first. Another
  // overflow during the walk widens its window and walks again from the
  // top.
  void Overflow(uint64_t now_ms);

  // The watch starts: lost records would be those since now. With
  // `walk`, the whole tree is walked at once for what changes from now on
  // (where a watch sees only the folders opened after it started, this
  // walk opens them all).
  void Begin(uint64_t now_ms, int64_t now_file_time, bool walk);

  // The path named a folder: it is walked, and every file in it and below
  // not checked as it is now waits for its check.
  void FolderAppeared(const std::string& path);

  // The next file due for its check, taken out of the queue; nothing when
  // none is due yet.
  std::optional<PendingFile> TakeDue(uint64_t now_ms);
  // The file was still being written: it is tried again later (at the
  // end of the queue).
  void TryLater(PendingFile file, uint64_t now_ms);
  // When the next file falls due; nothing when no file waits.
  std::optional<uint64_t> NextDueMs() const;
  size_t pending() const { return pending_.size(); }

  // The memo: the file was checked as it is now.
  void Checked(const std::string& path, const FileState& stamp);
  bool CheckedAsIs(const std::string& path, const FileState& stamp) const;
  // The keys the memo holds, and those its order keeps (at most about twice
  // as many).
  size_t remembered() const { return memo_.size(); }
  size_t remembered_order() const { return memo_order_.size(); }

  // The walk: the next folder to list (with its trailing "\"), or nothing
  // when the walk is done. Its entries are handed back with Listed (an
  // empty list for a folder that cannot be listed).
  std::optional<std::string> NextFolderToList();
  void Listed(const std::string& folder, const std::vector<ListedEntry>& entries);
  bool walking() const { return !walk_.empty(); }

 private:
  struct WalkItem {
    std::string folder;  // with its trailing "\"
    int depth = 0;
    bool changed = false;  // every file not checked as it is is handed on
    bool inherit = false;  // and so in every folder below
  };
  static std::string Key(std::string_view path);
  void Enqueue(const std::string& path, uint64_t now_ms);
  void NoteRecentFolder(const std::string& path, uint64_t now_ms);
  bool RecentlyChanged(const std::string& folder) const;
  void Forget(const std::string& path);
  void StartWalk(bool recent_first);

  std::string root_;
  ChangeQueueLimits limits_;

  std::list<PendingFile> pending_;
  std::unordered_map<std::string, std::list<PendingFile>::iterator> pending_index_;

  struct RecentFolder {
    std::string folder;  // as the records named it
    uint64_t seen_ms = 0;
  };
  std::map<std::string, RecentFolder> recent_;  // by folder key
  uint64_t last_batch_ms_ = 0;
  int64_t last_batch_file_time_ = 0;

  std::unordered_map<std::string, FileState> memo_;
  std::deque<std::string> memo_order_;

  std::deque<WalkItem> walk_;
  int64_t walk_since_ = 0;  // file time: files changed since then
  uint64_t now_ms_ = 0;
};

}  // namespace karvo
