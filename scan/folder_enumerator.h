// The one folder enumerator of every scan: the console scanner and the
// folder walkers of the on-demand scan sit on it, and differ only in the
// order and the rules they choose here and in what they do per entry.
//
// API:
//   Walk(root, options, visitor)   visits a file, or a folder tree
//   FolderSet                      folders the walk leaves out
//
// Entries come in the file system's own listing order, never sorted; files
// and folders alike go to the visitor, which decides what to do with each.
// Per listed entry the walk calls options.yield, then options.stop: a true
// stop ends the whole walk at once, before the entry is handled. Symbolic
// links, reparse points and devices met in a folder are never followed
// (a root given by the caller is); a folder is walked once however many
// paths lead to it; a folder that cannot be listed is reported and the walk
// goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "scan/folder_listing.h"

namespace karvo::scan {

struct FolderEntry {
  std::string path;  // the folder's path, the separator and the name
  size_t name_offset = 0;
  bool is_folder = false;
  bool is_root = false;     // named by the caller
  uint32_t attributes = 0;  // kAttribute... values
  uint64_t size = 0;        // a file's length; 0 for a folder
  WriteTime written;        // a file's last write
  std::string_view name() const { return std::string_view(path).substr(name_offset); }
};

// What the visitor wants after an entry.
enum class Visit {
  kContinue,     // go on (and descend into a folder, when recursing)
  kSkip,         // a folder: do not descend into it
  kLeaveFolder,  // end the listing of the entry's folder; the sub-folders met
                 // so far are still walked (a guard against a listing that
                 // never ends)
  kStop,         // end the whole walk now
};

class FolderVisitor {
 public:
  virtual ~FolderVisitor() = default;
  virtual Visit OnEntry(const FolderEntry& entry) = 0;
  // A path that does not exist, a folder that cannot be listed, an entry
  // that cannot be examined. The walk goes on.
  virtual void OnError(const std::string& path, const std::string& message) = 0;
  // Entries passed over on purpose: links, devices, folders left out or
  // already walked. (Files below the minimum size are not reported.)
  virtual void OnSkipped(const std::string& path, std::string_view why) {
    (void)path;
    (void)why;
  }
};

// A visitor made of a function: errors and skipped entries are passed over
// (a folder that cannot be listed is empty, a vanished file is gone).
class EntryFunctionVisitor final : public FolderVisitor {
 public:
  explicit EntryFunctionVisitor(std::function<Visit(const FolderEntry&)> on_entry)
      : on_entry_(std::move(on_entry)) {}
  Visit OnEntry(const FolderEntry& entry) override { return on_entry_(entry); }
  void OnError(const std::string&, const std::string&) override {}

 private:
  std::function<Visit(const FolderEntry&)> on_entry_;
};

// The identity of each folder by its path, as it was first asked for: the
// walks of one scan (its passes go over the same tree) take it once a folder
// (asking the system costs an open of the folder each time). A folder put
// in another's place meanwhile keeps the identity first found.
class FolderIdentities {
 public:
  std::optional<FolderId> Identify(const std::string& path);
  void Clear() { ids_.clear(); }

 private:
  std::map<std::string, FolderId> ids_;
};

// Folders a walk leaves out (e.g. the quarantine folder), named by any path
// that reaches them.
class FolderSet {
 public:
  // False when the path is no folder (yet).
  bool Add(const std::string& path);
  bool Contains(const FolderId& id) const { return ids_.count(id) != 0; }

 private:
  std::set<FolderId> ids_;
};

// When the walk enters the sub-folders of a folder.
enum class Descent {
  kAfterListing,  // after the folder's own listing, in listing order
  kAtOnce,        // when the listing meets the sub-folder
};

struct WalkOptions {
  bool recurse = true;  // the "Sub Folder" switch
  // Files shorter than this are passed over (not given to the visitor).
  uint64_t min_file_size = 0;
  Descent descent = Descent::kAfterListing;
  std::function<void()> yield;  // once per listed entry
  std::function<bool()> stop;   // once per listed entry, after the yield
  const FolderSet* left_out = nullptr;
  // Where the folders' identities are kept between walks (null: each walk
  // asks the system).
  FolderIdentities* identities = nullptr;
};

enum class WalkEnd { kFinished, kStopped };

WalkEnd Walk(const std::string& root, const WalkOptions& options, FolderVisitor& visitor);

}  // namespace karvo::scan
