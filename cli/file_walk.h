// Walking folders and reading files for the command-line scanner, with the
// system's own calls (opendir/readdir on POSIX, FindFirstFileA on Windows;
// std::filesystem would import functions Windows XP lacks).
//
// API:
//   WalkPath(root, sink, skip)   every regular file under root, depth first
//   FileSource                   one open file: size, bounded sequential reads
//   DirectorySeparator()         "/" or "\"
//
// Symbolic links (and Windows reparse points) met inside a folder are not
// followed, and a folder already walked is not walked again, so no link or
// mount can lead the walk round in a loop. A root given by the caller is
// followed, whatever it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace karvo::scan {

char DirectorySeparator();

class WalkSink {
 public:
  virtual ~WalkSink() = default;
  // A regular file; `top` is true for a file named as a root.
  virtual void OnFile(const std::string& path, bool top) = 0;
  // A folder or file that cannot be listed or examined; the walk goes on.
  virtual void OnError(const std::string& path, const std::string& message) = 0;
  // Entries passed over on purpose (links, devices, skipped folders).
  virtual void OnSkipped(const std::string& path, const std::string& why) = 0;
};

// Folders the walk must leave out (e.g. the quarantine folder), named by
// any path that reaches them.
class FolderSet {
 public:
  FolderSet();
  ~FolderSet();
  FolderSet(const FolderSet&) = delete;
  FolderSet& operator=(const FolderSet&) = delete;
  // False when the folder does not exist (yet).
  bool Add(const std::string& path);
  struct Impl;

 private:
  friend void WalkPath(const std::string&, WalkSink&, const FolderSet*);
  std::unique_ptr<Impl> impl_;
};

void WalkPath(const std::string& root, WalkSink& sink, const FolderSet* skip = nullptr);

// A regular file opened for one front-to-back read.
class FileSource {
 public:
  FileSource() = default;
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens `path`; false with `error` set when it is missing, no regular file
  // or cannot be opened. With `no_links`, a symbolic link is refused (the
  // walk met the name as a file; what it points to is not followed).
  bool Open(const std::string& path, bool no_links, std::string& error);
  // The size when opened.
  uint64_t size() const { return size_; }
  // Up to `n` bytes; fewer only at the end of the file or on an error,
  // which `failed` then tells.
  size_t Read(uint8_t* out, size_t n, bool& failed);
  void Close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  uint64_t size_ = 0;
};

}  // namespace karvo::scan
