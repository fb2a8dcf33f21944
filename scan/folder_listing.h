// One folder's entries in the file system's own order (readdir on POSIX,
// FindFirstFileW/FindNextFileW on Windows; never sorted), and what the walk
// needs to know of a path: its kind, size, attributes and identity. The
// platform half of the enumerator (scan/folder_enumerator.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::scan {

// File attributes, with the values Windows gives them. POSIX entries get
// kAttributeDirectory, kAttributeReadOnly (no write bit for the owner) and
// kAttributeHidden (a name starting with ".").
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeSystem = 0x04;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kAttributeDevice = 0x40;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;

// The separator the walk puts between a folder and a name.
char PathSeparator();

// Tells one folder from another whatever path reaches it (device and inode;
// volume serial and file index).
struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FolderId&) const = default;
};

enum class EntryKind { kFile, kFolder, kLink, kOther };

// When a file was last written, as core/file_reader.h's FileStamp counts
// it: seconds since 1970 and the nanoseconds within the second (0 on
// Windows, whose stat keeps whole seconds: both give the same stamp).
struct WriteTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const WriteTime&) const = default;
};

struct ListedEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
  uint32_t attributes = 0;
  uint64_t size = 0;
  WriteTime written;  // a file's
  std::optional<FolderId> id;  // a folder's, where the listing gives it
  std::string problem;         // why the entry could not be examined, if so
};

// A path named by the caller, links followed.
struct RootInfo {
  EntryKind kind = EntryKind::kOther;  // kFile, kFolder or kOther
  uint32_t attributes = 0;
  uint64_t size = 0;
  WriteTime written;
  std::optional<FolderId> id;
};
// Nothing (and `error` set) when the path cannot be examined.
std::optional<RootInfo> ExamineRoot(const std::string& path, std::string& error);

// The folder's identity; nothing when it cannot be opened as a folder.
std::optional<FolderId> IdentifyFolder(const std::string& path);

class FolderListing {
 public:
  FolderListing();
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // False (and error() set) when the folder cannot be listed. An empty
  // folder lists nothing and is no error.
  bool Open(const std::string& folder);
  // The next entry other than "." and ".."; false at the end, or on an
  // error, which error() then tells.
  bool Next(ListedEntry& entry);
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace karvo::scan
