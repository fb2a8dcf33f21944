/*
 * Walks one root, file or folder tree, handing each entry to a visitor and acting on its Visit
 * answer. Walk makes a Walker per call; Root examines the root and Folder lists each folder,
 * passing entries to Entry, which decides whether a sub-folder is entered now or queued. stopped_
 * is checked after every call that may set it, so a stop at any depth unwinds every level.
 * visited_ holds folder ids, so a folder reached by two paths is listed once. FolderIdentities
 * caches ids by path for a scan's walks, and FolderSet holds the ids of folders left out.
 */
#include "scan/folder_enumerator.h"

#include <utility>
#include <vector>

namespace karvo::scan {

bool FolderSet::Add(const std::string& path) {
  std::optional<FolderId> id = IdentifyFolder(path);
  // A path that cannot be identified adds nothing.
  if (!id) return false;
  ids_.insert(*id);
  return true;
}

std::optional<FolderId> FolderIdentities::Identify(const std::string& path) {
  // A cached path returns its first id, even if the folder was replaced since.
  if (auto known = ids_.find(path); known != ids_.end()) return known->second;
  std::optional<FolderId> id = IdentifyFolder(path);
  // Failures are not cached, so a later ask tries the system again.
  if (id) ids_.emplace(path, *id);
  return id;
}

namespace {

std::string ChildPath(const std::string& folder, const std::string& name) {
  std::string path = folder;
  const char separator = PathSeparator();
  // The separator is added only when missing: "C:\" and "a" give "C:\a", "C:\x" and "a" give
  // "C:\x\a".
  if (path.empty() || (path.back() != separator && path.back() != '/')) path += separator;
  path += name;
  return path;
}

class Walker {
 public:
  Walker(const WalkOptions& options, FolderVisitor& visitor)
      : options_(options), visitor_(visitor) {}

  bool stopped() const { return stopped_; }

  void Root(const std::string& root) {
    std::string error;
    std::optional<RootInfo> info = ExamineRoot(root, error);
    if (!info) {
      visitor_.OnError(root, error);
      return;
    }
    FolderEntry entry;
    entry.path = root;
    entry.name_offset = NameOffset(root);
    entry.is_root = true;
    entry.attributes = info->attributes;
    if (info->kind == EntryKind::kFile) {
      entry.size = info->size;
      entry.written = info->written;
      // A root file below the minimum is dropped silently, like a listed one.
      if (entry.size < options_.min_file_size) return;
      if (visitor_.OnEntry(entry) == Visit::kStop) stopped_ = true;
    } else if (info->kind == EntryKind::kFolder) {
      entry.is_folder = true;
      // A root folder without an id cannot enter visited_, so it is reported rather than walked.
      if (!info->id) {
        visitor_.OnError(root, "cannot examine folder");
        return;
      }
      const Visit visit = visitor_.OnEntry(entry);
      if (visit == Visit::kStop) {
        stopped_ = true;
      } else if (visit == Visit::kContinue) {
        Folder(root, *info->id);
      }
    } else {
      visitor_.OnSkipped(root, "not a regular file");
    }
  }

 private:
  static size_t NameOffset(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && (path[end - 1] == '/' || path[end - 1] == '\\')) --end;
    const size_t cut = path.find_last_of("/\\", end - 1);
    return cut == std::string::npos ? 0 : cut + 1;
  }

  struct Pending {
    std::string path;
    FolderId id;
  };

  // Lists one folder; its sub-folders are entered as options_.descent says.
  void Folder(const std::string& path, const FolderId& id) {
    // Checked before visited_, so a left-out folder is never marked as walked.
    if (options_.left_out && options_.left_out->Contains(id)) {
      visitor_.OnSkipped(path, "folder left out");
      return;
    }
    if (!visited_.insert(id).second) {
      visitor_.OnSkipped(path, "folder already walked");
      return;
    }
    std::vector<Pending> later;
    {
      FolderListing listing;
      if (!listing.Open(path)) {
        visitor_.OnError(path, listing.error());
        return;
      }
      ListedEntry listed;
      while (listing.Next(listed)) {
        if (options_.yield) options_.yield();
        if (options_.stop && options_.stop()) {
          stopped_ = true;
          return;
        }
        const Visit visit = Entry(path, listed, later);
        // Entry may set stopped_ through the visitor or a nested kAtOnce walk.
        if (stopped_) return;
        if (visit == Visit::kLeaveFolder) break;
      }
      // A listing error is reported after the loop; the sub-folders met before it are still
      // walked.
      if (!listing.error().empty()) visitor_.OnError(path, listing.error());
    }
    // The listing is closed first, so a deep tree holds no handle per level.
    for (const Pending& sub : later) {
      Folder(sub.path, sub.id);
      if (stopped_) return;
    }
  }

  // The visitor's answer for the entry (kContinue when it was not asked).
  Visit Entry(const std::string& folder, ListedEntry& listed, std::vector<Pending>& later) {
    FolderEntry entry;
    entry.path = ChildPath(folder, listed.name);
    // Counted from the end, so it points at the name whether or not a separator was added.
    entry.name_offset = entry.path.size() - listed.name.size();
    entry.attributes = listed.attributes;
    // An entry that could not be examined reaches OnError only, never OnEntry.
    if (!listed.problem.empty()) {
      visitor_.OnError(entry.path, listed.problem);
      return Visit::kContinue;
    }
    switch (listed.kind) {
      case EntryKind::kFile: {
        entry.size = listed.size;
        entry.written = listed.written;
        if (entry.size < options_.min_file_size) return Visit::kContinue;
        const Visit visit = visitor_.OnEntry(entry);
        if (visit == Visit::kStop) stopped_ = true;
        return visit;
      }
      case EntryKind::kFolder: {
        entry.is_folder = true;
        const Visit visit = visitor_.OnEntry(entry);
        if (visit == Visit::kStop) {
          stopped_ = true;
          return visit;
        }
        // A kLeaveFolder answer on a folder still enters or queues it before the listing ends.
        if (visit == Visit::kSkip || !options_.recurse) return visit;
        // The id comes from the listing first, then the shared cache, then the system.
        std::optional<FolderId> id = listed.id                ? listed.id
                                     : options_.identities ? options_.identities->Identify(entry.path)
                                                           : IdentifyFolder(entry.path);
        if (!id) {
          visitor_.OnError(entry.path, "cannot examine folder");
          return visit;
        }
        if (options_.descent == Descent::kAtOnce) {
          // Entered with this folder's listing still open, one handle per level.
          Folder(entry.path, *id);
        } else {
          later.push_back({std::move(entry.path), *id});
        }
        return visit;
      }
      case EntryKind::kLink:
        visitor_.OnSkipped(entry.path, "link not followed");
        return Visit::kContinue;
      case EntryKind::kOther:
        visitor_.OnSkipped(entry.path, "not a regular file");
        return Visit::kContinue;
    }
    return Visit::kContinue;
  }

  const WalkOptions& options_;
  FolderVisitor& visitor_;
  std::set<FolderId> visited_;
  bool stopped_ = false;
};

}  // namespace

WalkEnd Walk(const std::string& root, const WalkOptions& options, FolderVisitor& visitor) {
  Walker walker(options, visitor);
  // A stop set at any depth shows as kStopped; errors alone still give kFinished.
  walker.Root(root);
  return walker.stopped() ? WalkEnd::kStopped : WalkEnd::kFinished;
}

}  // namespace karvo::scan
