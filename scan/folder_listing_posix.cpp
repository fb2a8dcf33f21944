/*
 * Lists one folder with opendir and readdir, and describes each entry or a caller's root path from
 * stat data: its kind, Windows-valued attributes, a file's size and write time, and a folder's
 * device-and-inode identity. Open builds a fresh Impl holding the DIR handle and the folder
 * prefix, and Next then reads entries one at a time. Next uses lstat on the prefix plus the name,
 * so links come back as kLink, while ExamineRoot and IdentifyFolder use stat and describe what a
 * link points to.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "scan/folder_listing.h"

namespace karvo::scan {
namespace {

uint32_t AttributesOf(const struct stat& st, std::string_view name) {
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
  if (!(st.st_mode & S_IWUSR)) attributes |= kAttributeReadOnly;
  if (!name.empty() && name[0] == '.') attributes |= kAttributeHidden;
  return attributes;
}

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISLNK(st.st_mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

WriteTime WrittenOf(const struct stat& st) {
#ifdef __APPLE__
  return {static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_mtimespec.tv_nsec)};
#else
  return {static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_mtim.tv_nsec)};
#endif
}

std::string_view NameOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  // "/home/a/x" gives "x", while a path ending in "/" gives an empty name, so such a root never
  // gets the hidden bit.
  return cut == std::string::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1);
}

}  // namespace

char PathSeparator() { return '/'; }

std::optional<RootInfo> ExamineRoot(const std::string& path, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  RootInfo info;
  info.kind = KindOf(st);
  info.attributes = AttributesOf(st, NameOf(path));
  info.size = info.kind == EntryKind::kFile ? static_cast<uint64_t>(st.st_size) : 0;
  info.written = WrittenOf(st);
  if (info.kind == EntryKind::kFolder) {
    info.id = FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  return info;
}

std::optional<FolderId> IdentifyFolder(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

struct FolderListing::Impl {
  DIR* dir = nullptr;
  std::string prefix;  // the folder with a trailing "/"
  ~Impl() {
    if (dir) closedir(dir);
  }
};

FolderListing::FolderListing() : impl_(std::make_unique<Impl>()) {}
FolderListing::~FolderListing() = default;

bool FolderListing::Open(const std::string& folder) {
  // Replacing the Impl closes any folder a previous Open left open, so one listing can be opened
  // again.
  impl_ = std::make_unique<Impl>();
  error_.clear();
  impl_->dir = opendir(folder.c_str());
  if (!impl_->dir) {
    error_ = std::string("cannot open folder: ") + std::strerror(errno);
    return false;
  }
  impl_->prefix = folder;
  // "/tmp" becomes "/tmp/" and "/" stays "/", so joining the prefix and a name always puts exactly
  // one separator between them.
  if (impl_->prefix.empty() || impl_->prefix.back() != '/') impl_->prefix += '/';
  return true;
}

bool FolderListing::Next(ListedEntry& entry) {
  if (!impl_->dir) return false;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno, cleared just before the
    // call, tells the two apart.
    errno = 0;
    struct dirent* d = readdir(impl_->dir);
    if (!d) {
      if (errno != 0) error_ = std::string("cannot list folder: ") + std::strerror(errno);
      return false;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    entry = ListedEntry{};
    entry.name = name;
    struct stat st;
    if (lstat((impl_->prefix + name).c_str(), &st) != 0) {
      // Gone since it was listed, or not to be examined: the walk reports it.
      entry.problem = std::strerror(errno);
      // The entry still counts as listed, with only its name and problem set, so a vanished file
      // reaches the walk instead of ending the listing.
      return true;
    }
    entry.kind = KindOf(st);
    entry.attributes = AttributesOf(st, entry.name);
    if (entry.kind == EntryKind::kFile) {
      entry.size = static_cast<uint64_t>(st.st_size);
      entry.written = WrittenOf(st);
    }
    if (entry.kind == EntryKind::kFolder) {
      entry.id = FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }
    return true;
  }
}

}  // namespace karvo::scan
